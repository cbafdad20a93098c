// 今日事件提醒: the low-stock page at every opening, the receivables page
// with its customer panel, keys, print and export.
#include "apppaths.h"
#include "datagrid.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledgerfixture.h"
#include "lookuppanel.h"
#include "reportseam.h"
#include "services/session.h"
#include "tf_kcbj.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Fixture for the reminders window. It sets up four goods with stock and minimum written directly,
// customers with balance rows for receivables, an emptied handOver, and prints captured into
// m_printed.
class RemindersTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
        // handOver carries the chosen customer between windows, so it is emptied here and in
        // TearDown to keep one test's choice out of the next.
        Session::handOver() = {};
        Session::state().paramUseColour = u"1"_s;
        // Each tuple is code, name, stock (g_kc), minimum (g_zdkc) and g_jy. The opening list
        // expects B (−1 against 0) then A (2 against 5). C, at its minimum, is not listed, and
        // neither is D, with g_jy 1.
        const QList<std::tuple<QString, QString, double, double, int>> goods = {
            {u"A"_s, u"甲"_s, 2, 5, 0}, {u"B"_s, u"乙"_s, -1, 0, 0}, {u"C"_s, u"丙"_s, 5, 5, 0},
            {u"D"_s, u"丁"_s, 0, 3, 1}};
        for (const auto &[code, name, stock, minimum, forbidden] : goods)
            makeGoods(code, name);
        makeCustomer(u"100002"_s, u"学校"_s);
        makeCustomer(u"100003"_s, u"工厂"_s);
        makeCustomer(u"100004"_s, u"停用户"_s);
        Db::Tx tx;
        // The stock figures are written after makeGoods, in the same transaction as the balances.
        for (const auto &[code, name, stock, minimum, forbidden] : goods)
            Db::execSql(u"update jxc_goods set g_kc=?,g_zdkc=?,g_jy=? where g_sn=?"_s,
                        {stock, minimum, forbidden, code});
        // Adds a customer row for the date, then sets its k_ljje, the figure the receivables page
        // lists.
        const auto balance = [this](const QString &customer, const QString &date, double ljje) {
            const qint64 id = addPartyRow(u"kh"_s, customer, date, 0, 0);
            Db::execSql(u"update jxc_ysyfk set k_ljje=? where id=?"_s, {ljje, id});
        };
        // The page expects 普通客户 (100001, latest 45) and 工厂 (100003, −20). 学校's latest row is 0,
        // and 100004 is marked kh_forbid below.
        balance(u"100002"_s, u"2026-12-01"_s, 30);
        balance(u"100002"_s, u"2026-12-02"_s, 0);   // settled since
        balance(u"100003"_s, u"2026-12-01"_s, -20); // paid in advance
        balance(u"100001"_s, u"2026-12-03"_s, 45);
        balance(u"100004"_s, u"2026-12-01"_s, 90);
        Db::execSql(u"update jxc_khxx set kh_forbid=1 where kh_sn='100004'"_s);
        tx.commit();
        ReportSeam::setHook([this](const QString &name, const Report::Inputs &inputs) {
            m_printed.push_back({name, inputs});
        });
    }
    void TearDown() override
    {
        ReportSeam::setHook({});
        Session::handOver() = {};
        LedgerTest::TearDown();
    }

    // Returns the values of the shown rows in display order, so filtered results compare as one
    // list.
    static QStringList column(const DataGrid &grid, const QString &field)
    {
        QStringList list;
        for (int row : grid.shownRows())
            list << grid.value(row, field).toString();
        return list;
    }
    static void key(QWidget &w, int k)
    {
        QTest::keyClick(&w, Qt::Key(k));
    }
    // Walks the panel's rows after showAll, making each one current until its code matches, then
    // chooses it. ASSERT_TRUE and FAIL end only this helper, so the caller carries on after a
    // failure.
    static void choose(LookupPanel &panel, const QString &code)
    {
        panel.showAll();
        for (int row = 0; row < panel.shownRowCount(); ++row) {
            panel.grid()->setCurrentIndex(panel.grid()->model()->index(row, 0));
            if (panel.currentCode() == code) {
                ASSERT_TRUE(panel.choose());
                return;
            }
        }
        FAIL() << "no customer " << code.toStdString();
    }

    struct Printed
    {
        QString templateName;
        Report::Inputs inputs;
    };
    std::vector<Printed> m_printed;
};

TEST_F(RemindersTest, OpensOnTheLowStockPageListingTheLowestStockFirst)
{
    TF_Kcbj w;
    w.resize(900, 500);
    w.show();
    // Page 1 is made current before the opening to show that opening returns to page 0.
    w.pages()->setCurrentIndex(1);
    static_cast<FormDialog &>(w).formActivate();
    EXPECT_EQ(w.pages()->currentIndex(), 0);
    EXPECT_EQ(column(*w.lowStockGrid(), u"g_sn"_s), (QStringList{u"B"_s, u"A"_s}));
    saveScreenshot(w, u"kcbj_low_stock"_s);

    auto *keyword = w.findChild<QLineEdit *>(u"tkey"_s);
    keyword->setText(u"甲"_s);
    // F2 in the keyword box reruns the low-stock query with 甲, which leaves only A.
    key(*keyword, Qt::Key_F2);
    EXPECT_EQ(column(*w.lowStockGrid(), u"g_sn"_s), QStringList{u"A"_s});

    w.findChild<QAbstractButton *>(u"btn_Prin3"_s)->click();
    ASSERT_EQ(m_printed.size(), 1u);
    EXPECT_EQ(m_printed.front().templateName, u"kcbjb"_s);
    ASSERT_EQ(m_printed.front().inputs.datasets.size(), 1);
    EXPECT_EQ(m_printed.front().inputs.datasets.front().name, u"frxDBDataset3"_s);
    // The low-stock print passes one dataset and no variables.
    EXPECT_TRUE(m_printed.front().inputs.variables.isEmpty());

    // Export works on an empty list too.
    keyword->setText(u"没有这种商品"_s);
    w.queryLowStock();
    ASSERT_EQ(w.lowStockGrid()->rowCount(), 0);
    const QString file = home() + u"/low.xlsx"_s;
    // The export's save dialog is answered with this path. The file existing afterwards shows that
    // an empty list is still written.
    m_files.queue(file);
    w.findChild<QAbstractButton *>(u"btn_Export3"_s)->click();
    EXPECT_TRUE(QFile::exists(file));

    // The opening empties the keyword.
    static_cast<FormDialog &>(w).formActivate();
    EXPECT_EQ(keyword->text(), QString());
}

TEST_F(RemindersTest, ReceivablesListEachCustomersLatestBalanceAndFollowThePanel)
{
    // A customer chosen before the window opens survives the opening but does not filter the first
    // listing.
    Session::handOver().selCustomerSN = u"100003"_s; // an earlier choice, kept
    TF_Kcbj w;
    w.resize(900, 500);
    w.show();
    static_cast<FormDialog &>(w).formActivate();
    EXPECT_EQ(Session::handOver().selCustomerSN, u"100003"_s);
    w.pages()->setCurrentIndex(1);
    DataGrid &grid = *w.receivablesGrid();
    EXPECT_EQ(column(grid, u"kh_name"_s), (QStringList{u"普通客户"_s, u"工厂"_s}));
    // The column index comes from shownFields, since only shown fields are in the view. Row 0 is
    // 普通客户 with 45.
    const QModelIndex owed = grid.view()->model()->index(0, grid.shownFields().indexOf(u"k_ljje"_s));
    EXPECT_EQ(owed.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    // A name typed but never chosen filters by the customer chosen before.
    auto *box = w.findChild<QLineEdit *>(u"tKhName"_s);
    box->setText(u"学校"_s);
    // F2 queries with 100003 still chosen in handOver, so only 工厂 is listed although 学校 is typed.
    key(*box, Qt::Key_F2);
    EXPECT_EQ(column(grid, u"kh_name"_s), QStringList{u"工厂"_s});

    // Typing shows the panel and unticks 查询全部客户; Esc only hides it.
    w.allCustomers()->setChecked(true);
    box->setFocus();
    // A key typed with 查询全部客户 ticked shows the panel and unticks the box.
    QTest::keyClick(box, Qt::Key_A);
    EXPECT_TRUE(w.customerPanel()->isVisible());
    EXPECT_FALSE(w.allCustomers()->isChecked());
    saveScreenshot(w, u"kcbj_receivables_panel"_s);
    key(*box, Qt::Key_Escape);
    EXPECT_FALSE(w.customerPanel()->isVisible());
    // Esc with the panel up hides only the panel, and the window stays open.
    EXPECT_TRUE(w.isVisible());

    // Choosing sets the box, handOver and the list together.
    choose(*w.customerPanel(), u"100001"_s);
    EXPECT_EQ(box->text(), u"普通客户"_s);
    EXPECT_EQ(Session::handOver().selCustomerSN, u"100001"_s);
    EXPECT_EQ(column(grid, u"kh_name"_s), QStringList{u"普通客户"_s});

    // 查询全部客户 clears the choice; a typed name then lists nothing.
    w.customerPanel()->showAll();
    // The panel is shown first so that the click can be seen to hide it again.
    w.allCustomers()->click();
    EXPECT_EQ(box->text(), QString());
    EXPECT_EQ(Session::handOver().selCustomerSN, QString());
    EXPECT_FALSE(w.customerPanel()->isVisible());
    EXPECT_EQ(grid.rowCount(), 2);
    box->setText(u"学校"_s);
    // With no customer chosen, a typed name that was never chosen matches nothing, while 全部客户
    // lists all.
    w.queryReceivables();
    EXPECT_EQ(grid.rowCount(), 0);
    box->setText(u"全部客户"_s);
    w.queryReceivables();
    EXPECT_EQ(grid.rowCount(), 2);
    saveScreenshot(w, u"kcbj_receivables"_s);

    // Showing the page again empties the box and lists all.
    box->setText(u"学校"_s);
    // Leaving page 1 and coming back reruns its opening: the box is emptied and every row is
    // listed.
    w.pages()->setCurrentIndex(0);
    w.pages()->setCurrentIndex(1);
    EXPECT_EQ(box->text(), QString());
    EXPECT_EQ(grid.rowCount(), 2);

    // F5 chooses only while the panel shows; Esc with it hidden closes.
    w.customerPanel()->showAll();
    // F5 with the panel showing chooses its current customer and hides the panel. Esc, with the
    // panel then hidden, closes the window.
    key(*box, Qt::Key_F5);
    EXPECT_FALSE(w.customerPanel()->isVisible());
    EXPECT_FALSE(box->text().isEmpty());
    key(*box, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
