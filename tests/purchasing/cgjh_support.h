#pragma once

#include "apppaths.h"
#include "clock.h"
#include "datagrid.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "formregistry.h"
#include "ledgerfixture.h"
#include "modalscript.h"
#include "services/session.h"
#include "tf_cgjh.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

// What a stand-in window was opened with.
struct OpenedLog
{
    int count = 0;
    qint64 headerId = 0;
    qint64 lineId = 0;
    qint64 recordId = 0;
    QString number;
};

// The purchase receipt window on a fresh account set, the clock at
// 2019-04-06 10:00, logged in as "admin" with every right: goods G1 (螺丝,
// 个, average cost 10, barcode 6901) and G2 (螺母, 个, average cost 5),
// supplier 200001 (五金厂) besides the built-in 100001 (普通供货商), and a
// second operator 张三. The settings: no review on save, the document date
// today, the amount paid following the amount due, the rest to the account
// by default, prices shown.
class CgjhTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        Clock::setFixed(QDateTime(QDate(2019, 4, 6), QTime(10, 0)));
        AppPaths::installShipped(QStringLiteral(":/shipped"));
        Session::State &s = Session::state();
        s.rightShowCost = QStringLiteral("1");
        s.paramReviewOnSave = QStringLiteral("0");
        s.paramDocDateSource = QStringLiteral("0");
        s.paramPurchasePaidDefault = QStringLiteral("0");
        s.paramDiscountBalance = QStringLiteral("0");
        s.paramDefaultSettlement = QStringLiteral("1");
        s.paramAuxUnits = QStringLiteral("0");
        s.paramPurchasePriceSource = QStringLiteral("0");
        s.paramPrintOnSave = QStringLiteral("0");
        s.paramNoPrintBeforeSave = QStringLiteral("0");
        s.paramRoundTotals = QStringLiteral("0");
        s.paramUseColour = QStringLiteral("1");
        s.paramShowGoodsNote = QStringLiteral("1");
        makeGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("个"), 10, 0);
        makeGoods(QStringLiteral("G2"), QStringLiteral("螺母"), QStringLiteral("个"), 5, 0);
        run(QStringLiteral("update jxc_goods set g_sptm='6901' where g_sn='G1'"));
        makeSupplier(QStringLiteral("200001"), QStringLiteral("五金厂"));
        makeOperator(QStringLiteral("张三"), QStringLiteral("100001"));
        m_window = std::make_unique<TF_Cgjh>();
    }

    void TearDown() override
    {
        m_window.reset();
        for (const QString &key : m_registered)
            FormRegistry::instance().remove(key);
        Db::setWriteHook({});
        LedgerTest::TearDown();
    }

    TF_Cgjh &w() { return *m_window; }

    // Opens the window as the main window does: the opening routine, then shown.
    void open()
    {
        w().formActivate();
        w().show();
    }

    void run(const QString &sql, const QVariantList &params = {})
    {
        Db::Tx tx;
        Db::execSql(sql, params);
        tx.commit();
    }

    template<class T>
    T *child(const QString &name)
    {
        T *found = w().findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QString text(const QString &label) { return child<QLabel>(label)->text(); }
    DataGrid *grid(const QString &name)
    {
        DataGrid *g = w().grid(name);
        EXPECT_NE(g, nullptr) << name.toStdString();
        return g;
    }

    // Scans a barcode into the entry.
    void scan(const QString &code)
    {
        auto *box = child<QLineEdit>(QStringLiteral("tSptm"));
        box->setText(code);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Saves the entry, answering Yes to the save's question.
    void save()
    {
        m_messages.queue(Dialogs::Answer::Yes);
        w().runCommand(QStringLiteral("btnOK"));
    }

    // A stand-in window under `key`: records the properties it was opened
    // with, runs `onOpen`, and closes itself once it shows.
    using Opened = OpenedLog;
    Opened &standIn(const QString &key, std::function<void()> onOpen = {});

    // "gl_djh:j_status:j_yfje:j_sfje" of every receipt header, by id.
    QStringList headers()
    {
        QStringList out;
        for (const Db::Row &r : Db::openQuerySelect(
                 QStringLiteral("select gl_djh, j_status, j_yfje, j_sfje from jxc_jhd order by id")))
            out << r.text(QStringLiteral("gl_djh")) + u':' + r.text(QStringLiteral("j_status")) + u':'
                    + r.text(QStringLiteral("j_yfje")) + u':' + r.text(QStringLiteral("j_sfje"));
        return out;
    }
    // "gl_djh:g_sn:a_name" of every receipt line, by id.
    QStringList receiptLines()
    {
        QStringList out;
        for (const Db::Row &r : Db::openQuerySelect(
                 QStringLiteral("select gl_djh, g_sn, a_name from jxc_jhsp order by id")))
            out << r.text(QStringLiteral("gl_djh")) + u':' + r.text(QStringLiteral("g_sn")) + u':'
                    + r.text(QStringLiteral("a_name"));
        return out;
    }
    qint64 headerIdOf(const QString &number)
    {
        return value(QStringLiteral("select id from jxc_jhd where gl_djh=? order by id limit 1"),
                     {number})
            .toLongLong();
    }
    void review(const QString &number)
    {
        const Ledger::Outcome o = Ledger::review(QStringLiteral("CJ"), headerIdOf(number));
        ASSERT_TRUE(o.done()) << o.refusal.toStdString();
    }

    std::unique_ptr<TF_Cgjh> m_window;
    QStringList m_registered;
    std::map<QString, Opened> m_opened;
};

// Closes itself once shown.
class StandInForm : public FormDialog
{
public:
    StandInForm(const QString &key, OpenedLog &log, std::function<void()> onOpen)
        : m_log(log), m_onOpen(std::move(onOpen))
    {
        setObjectName(key);
    }
    void formActivate() override
    {
        ++m_log.count;
        m_log.headerId = property("headerId").toLongLong();
        m_log.lineId = property("lineId").toLongLong();
        m_log.recordId = property("recordId").toLongLong();
        m_log.number = property("documentNumber").toString();
        if (m_onOpen)
            m_onOpen();
        QTimer::singleShot(0, this, [this] { accept(); });
    }

private:
    OpenedLog &m_log;
    std::function<void()> m_onOpen;
};

inline CgjhTest::Opened &CgjhTest::standIn(const QString &key, std::function<void()> onOpen)
{
    Opened &log = m_opened[key];
    m_registered << key;
    FormRegistry::instance().add(key, [key, &log, onOpen](QWidget *) -> FormDialog * {
        return new StandInForm(key, log, onOpen);
    });
    return log;
}
