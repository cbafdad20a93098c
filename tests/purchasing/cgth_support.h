#pragma once

#include "cgjh_support.h"
#include "tf_cgth.h"

#include <memory>

// The purchase return window on a fresh account set, the clock at
// 2019-04-06 10:00, logged in as "admin" with every right: goods G1 (螺丝,
// average cost 10, 20 in stock) and G2 (螺母, 5, 20 in stock), supplier
// 200001 (五金厂) besides the built-in 100001, and a second operator 张三.
// No review on save, the amount received following the total, prices shown.
class CgthTest : public LedgerTest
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
        s.paramPrintOnSave = QStringLiteral("0");
        s.paramNoPrintBeforeSave = QStringLiteral("0");
        s.paramRoundTotals = QStringLiteral("0");
        s.paramAllowZeroStockIssue = QStringLiteral("0");
        s.paramReturnSupplierGoodsOnly = QStringLiteral("0");
        s.paramSearchOnEnter = QStringLiteral("0");
        s.paramPurchasePriceSource = QStringLiteral("0");
        makeGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("个"), 10, 20);
        makeGoods(QStringLiteral("G2"), QStringLiteral("螺母"), QStringLiteral("个"), 5, 20);
        makeSupplier(QStringLiteral("200001"), QStringLiteral("五金厂"));
        makeOperator(QStringLiteral("张三"), QStringLiteral("100001"));
        m_window = std::make_unique<TF_Cgth>();
    }

    void TearDown() override
    {
        m_window.reset();
        for (const QString &key : m_registered)
            FormRegistry::instance().remove(key);
        Session::handOver().returnDocNumber.clear();
        LedgerTest::TearDown();
    }

    TF_Cgth &w() { return *m_window; }
    void open()
    {
        w().formActivate();
        w().show();
    }
    // Saves the entry, answering Yes to the save's question.
    void save()
    {
        m_messages.queue(Dialogs::Answer::Yes);
        w().runCommand(QStringLiteral("btnOK"));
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
    QString text(const QString &name)
    {
        auto *l = child<QLabel>(name);
        return l ? l->text() : QString();
    }
    DataGrid *grid(const QString &name)
    {
        DataGrid *g = w().grid(name);
        EXPECT_NE(g, nullptr) << name.toStdString();
        return g;
    }
    QStringList column(DataGrid *g, const QString &field)
    {
        QStringList out;
        for (int row : g->shownRows())
            out << g->text(row, field);
        return out;
    }
    // "gl_djh:th_status:th_yfje:th_sfje:th_jsfs" of every return header, by id.
    QStringList headers()
    {
        QStringList out;
        for (const Db::Row &r : Db::openQuerySelect(
                 QStringLiteral("select gl_djh, th_status, th_yfje, th_sfje, th_jsfs from jxc_thd order by id")))
            out << QStringList{r.text(QStringLiteral("gl_djh")), r.text(QStringLiteral("th_status")),
                               r.text(QStringLiteral("th_yfje")), r.text(QStringLiteral("th_sfje")),
                               r.text(QStringLiteral("th_jsfs"))}
                       .join(u':');
        return out;
    }
    // "gl_djh:g_sn:th_sl:th_zje:a_name" of every return line, by id.
    QStringList returnLines()
    {
        QStringList out;
        for (const Db::Row &r : Db::openQuerySelect(
                 QStringLiteral("select gl_djh, g_sn, th_sl, th_zje, a_name from jxc_thsp order by id")))
            out << QStringList{r.text(QStringLiteral("gl_djh")), r.text(QStringLiteral("g_sn")),
                               r.text(QStringLiteral("th_sl")), r.text(QStringLiteral("th_zje")),
                               r.text(QStringLiteral("a_name"))}
                       .join(u':');
        return out;
    }
    qint64 headerIdOf(const QString &n)
    {
        return value(QStringLiteral("select id from jxc_thd where gl_djh=? order by id limit 1"), {n})
            .toLongLong();
    }
    // A stand-in window under `key` that records what it was opened with.
    OpenedLog &standIn(const QString &key)
    {
        OpenedLog &log = m_opened[key];
        m_registered << key;
        FormRegistry::instance().add(key, [key, &log](QWidget *) -> FormDialog * {
            return new StandInForm(key, log, {});
        });
        return log;
    }
    // Registers the real form under its key for this test.
    template<class T>
    void registerForm(const QString &key, FormRegistry::Lifetime lifetime = FormRegistry::Lifetime::KeptForRun)
    {
        m_registered << key;
        FormRegistry::instance().add<T>(key, lifetime);
    }

    std::unique_ptr<TF_Cgth> m_window;
    QStringList m_registered;
    std::map<QString, OpenedLog> m_opened;
};
