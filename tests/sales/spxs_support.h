#pragma once

// The sales window's test fixture: the window over a small set of books.
#include "apppaths.h"
#include "clock.h"
#include "datagrid.h"
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "formregistry.h"
#include "ledgerfixture.h"
#include "lookuppanel.h"
#include "services/session.h"
#include "tf_spxs.h"

#include <QPushButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <tuple>

using namespace Qt::Literals::StringLiterals;


// A form that stands in for one opened by key: counts its openings, keeps
// the properties it was opened with, runs `onOpen` and closes itself.
class KeyStandIn : public FormDialog
{
public:
    struct Seen
    {
        int count = 0;
        QVariantMap properties;
    };
    KeyStandIn(const QString &key, Seen &seen, std::function<void()> onOpen = {})
        : m_seen(seen), m_onOpen(std::move(onOpen))
    {
        setObjectName(key);
    }
    void formActivate() override
    {
        ++m_seen.count;
        m_seen.properties.clear();
        for (const QByteArray &name : dynamicPropertyNames())
            m_seen.properties.insert(QString::fromUtf8(name), property(name.constData()));
        if (m_onOpen)
            m_onOpen();
        QTimer::singleShot(0, this, [this] { accept(); });
    }

private:
    Seen &m_seen;
    std::function<void()> m_onOpen;
};

// The books the sales window's and its pickers' tests stand on: clock
// 2025-03-05 10:00; customers C1 (retail, quote 3.3 for G1) and C2 (type
// 1002); G1 (个, g_sj 3.5, g_sj2 3.2, stock 100 at 2, barcode
// 6901000000011; 箱 ×12 with barcode 6901000000128 at 40 / 38), G2 (g_sj
// 10, stock 0.5 at 8), G4/G5/G6 (g_sj 50/30/20, stock 10 at 20/10/5); the
// settings both fixtures share. Each fixture adds what its tests need.
class SalesBooksTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        AppPaths::installShipped(u":/shipped"_s);
        Session::State &s = Session::state();
        s.rightShowSalePrice = u"1"_s;
        s.paramReviewOnSave = u"0"_s;
        s.paramDocDateSource = u"0"_s;
        s.paramSalePaidDefault = u"0"_s;
        s.paramAuxUnits = u"1"_s;
        s.paramSalePriceSource = u"1"_s;
        s.paramRoundTotals = u"0"_s;
        s.paramAllowZeroStockIssue = u"0"_s;
        makeGoods(u"G1"_s, u"杯子"_s, u"个"_s, 2, 100);
        makeGoods(u"G2"_s, u"茶叶"_s, u"个"_s, 8, 0.5);
        makeGoods(u"G4"_s, u"茶壶"_s, u"个"_s, 20, 10);
        makeGoods(u"G5"_s, u"茶盘"_s, u"个"_s, 10, 10);
        makeGoods(u"G6"_s, u"茶巾"_s, u"个"_s, 5, 10);
        makeCustomer(u"C1"_s, u"零售甲"_s);
        makeCustomer(u"C2"_s, u"批发乙"_s);
        run(u"update jxc_goods set g_sj=3.5, g_sj2=3.2, g_sptm='6901000000011' where g_sn='G1'"_s);
        for (const auto &[goods, price] : {std::pair{u"G2"_s, 10}, std::pair{u"G4"_s, 50},
                                           std::pair{u"G5"_s, 30}, std::pair{u"G6"_s, 20}})
            run(u"update jxc_goods set g_sj=%1 where g_sn='%2'"_s.arg(price).arg(goods));
        run(u"insert into jxc_goodsdw (g_sn,dw_name,g_zhxs,g_sptm,g_sj,g_sj2) "
            u"values ('G1','箱',12,'6901000000128',40,38)"_s);
        run(u"update jxc_khxx set kt_sn='1002' where kh_sn='C2'"_s);
        run(u"insert into jxc_khbj (kh_sn,g_sn,kb_dj) values ('C1','G1',3.3)"_s);
    }

    void TearDown() override
    {
        m_window.reset();
        for (const QString &key : std::as_const(m_registered))
            FormRegistry::instance().remove(key);
        Db::setWriteHook({});
        LedgerTest::TearDown();
    }

    void run(const QString &sql)
    {
        Db::Tx tx;
        Db::execSql(sql);
        tx.commit();
    }
    QString dump() { return TestDb::dump(Db::accountSet()); }

    // Runs `command` once per write it makes, failing that write; each run
    // must leave the books as they were. Then runs it without a failure.
    void failEachWrite(const std::function<void()> &prepare, const std::function<void()> &command)
    {
        for (int failing = 1;; ++failing) {
            SCOPED_TRACE(failing);
            prepare();
            const QString before = dump();
            int n = 0;
            bool failed = false;
            Db::setWriteHook([&](const QString &) {
                if (++n == failing) {
                    failed = true;
                    throw std::runtime_error("disk full");
                }
            });
            command();
            Db::setWriteHook({});
            if (!failed)
                return;
            EXPECT_EQ(dump(), before);
            ASSERT_LT(failing, 80);
        }
    }

    // Registers a form under `key` for this test.
    template<class T>
    void registerForm(const QString &key,
                      FormRegistry::Lifetime lifetime = FormRegistry::Lifetime::KeptForRun)
    {
        m_registered << key;
        FormRegistry::instance().add<T>(key, lifetime);
    }

    std::unique_ptr<TF_Spxs> m_window;
    QStringList m_registered;
};

// The sales window over the sales books, its goods with their own codes as
// barcodes (G2, G4, G5, G6) and opening rows under their stock; the
// settings of saving and settling.
class SpxsTest : public SalesBooksTest
{
protected:
    void SetUp() override
    {
        SalesBooksTest::SetUp();
        Session::State &s = Session::state();
        s.paramDiscountBalance = u"1"_s;
        s.paramDefaultSettlement = u"0"_s;
        s.paramPrintOnSave = u"0"_s;
        s.paramWarnPrepayShort = u"0"_s;
        run(u"update jxc_goods set g_sptm=g_sn where g_sn in ('G2','G4','G5','G6')"_s);
        // Opening rows under the stock, so that reviews walk the ledger from it.
        for (const auto &[goods, stock, cost] : {std::tuple{u"G1"_s, 100.0, 2.0}, std::tuple{u"G2"_s, 0.5, 8.0},
                                                 std::tuple{u"G4"_s, 10.0, 20.0}, std::tuple{u"G5"_s, 10.0, 10.0},
                                                 std::tuple{u"G6"_s, 10.0, 5.0}})
            addOpeningRow(goods, u"2025-01-01"_s, stock, cost);
        m_window = std::make_unique<TF_Spxs>();
    }

    TF_Spxs &w() { return *m_window; }
    void open()
    {
        w().formActivate();
        w().show();
    }
    template<class T>
    T *child(const QString &name)
    {
        T *found = w().findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void scan(const QString &code)
    {
        auto *box = child<QLineEdit>(u"tSptm"_s);
        box->setText(code);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // "g_sn ls_dj dw_name ls_zsl ls_cbj" of the lines, by id.
    QStringList lines()
    {
        QStringList out;
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select g_sn, ls_dj, dw_name, ls_zsl, ls_cbj from jxc_lsxssp order by id"_s)) {
            QStringList f;
            for (const QString &c : {u"g_sn"_s, u"ls_dj"_s, u"dw_name"_s, u"ls_zsl"_s, u"ls_cbj"_s})
                f << r.text(c);
            out << f.join(u' ');
        }
        return out;
    }

    DataGrid *grid(const QString &name)
    {
        DataGrid *g = w().grid(name);
        EXPECT_NE(g, nullptr) << name.toStdString();
        return g;
    }
    // The grid's column over its shown rows.
    QStringList column(const QString &gridName, const QString &field)
    {
        QStringList out;
        DataGrid *g = grid(gridName);
        for (int row : g->shownRows())
            out << g->text(row, field);
        return out;
    }
    qint64 headerIdOf(const QString &number, int status = 0)
    {
        return value(u"select id from jxc_lsxsd where gl_djh=? and ls_status=?"_s,
                     {number, status})
            .toLongLong();
    }
    // "<number>:<status>:<due>:<paid>" of every sale header, by id.
    QStringList headers()
    {
        QStringList out;
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select gl_djh, ls_status, ls_yfje, ls_sfje from jxc_lsxsd order by id"_s))
            out << QStringList{r.text(u"gl_djh"_s), r.text(u"ls_status"_s), r.text(u"ls_yfje"_s),
                               r.text(u"ls_sfje"_s)}
                       .join(u':');
        return out;
    }
    // The values of a one-row query, joined by blanks.
    QString row(const QString &sql, const Db::Params &params = {})
    {
        const Db::Rows rows = Db::openQuerySelect(sql, params);
        if (rows.isEmpty())
            return {};
        QStringList out;
        for (int c = 0; c < rows.columns().size(); ++c)
            out << rows[0].text(rows.columns().at(c));
        return out.join(u' ');
    }
    // Registers a stand-in under `key` for this test.
    void registerStandIn(const QString &key, KeyStandIn::Seen &seen, std::function<void()> onOpen = {})
    {
        m_registered << key;
        FormRegistry::instance().add(key, [key, &seen, onOpen](QWidget *) -> FormDialog * {
            return new KeyStandIn(key, seen, onOpen);
        });
    }
};
