/*
 * Exercises ReportWindow through ProbeWindow and StatisticsWindow. ProbeWindow adds dates, one
 * customer party box with its lookup panel, a query button and a single grid. It appends
 * partyFilter() to queried on every query, so each query's filter can be read back in order. The
 * StatisticsWindow test builds a document list view and a summary view. ReportSeam's hook collects
 * each print's template name and inputs instead of printing. The fixture clears the hook after
 * every test.
 */
#include "datagrid.h"
#include "ledgerfixture.h"
#include "lookuppanel.h"
#include "apppaths.h"
#include "db/sql.h"
#include "db/tx.h"
#include "reportseam.h"
#include "reportwindow.h"
#include "statisticswindow.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A report window as the money and ledger windows build it: customers
// only, in id order; the code is kept when the box is emptied, Esc hides an
// open panel and F5 chooses. Each query records the party it filters by.
class ProbeWindow : public ReportWindow
{
public:
    ProbeWindow()
    {
        // Dates, party box, query button and view are added in this order before the window is
        // shown.
        addDates();
        ReportPartyBox box;
        box.label = u"客户："_s;
        box.side = Reports::PartySide::Customers;
        box.withDepartments = false;
        box.order = Reports::PartyOrder::ById;
        box.filterFields = {u"name"_s, u"shortcode"_s};
        box.boxName = u"tKhName"_s;
        box.panelName = u"RzPanel_Kh"_s;
        // With emptyBoxClears false, emptying the box leaves partyCode() at the last chosen code,
        // though the query then filters by nothing.
        box.emptyBoxClears = false;
        box.escHidesPanel = true;
        box.f5Chooses = true;
        addPartyBox(box);
        addQueryButton();
        ReportView view;
        view.gridName = u"cxGrid1"_s;
        view.columns = {{u"code"_s, u"编号"_s}};
        addView(view);
    }

    QStringList queried;

protected:
    // Records the filter instead of loading rows, so the test can count queries and see which
    // party each one used.
    void query() override { queried << partyFilter(); }
};

class ReportFrameTest : public LedgerTest
{
protected:
    void TearDown() override
    {
        // The hook lambda captures a vector local to a test by reference. Clearing the hook keeps
        // later prints from calling into it after that vector is gone.
        ReportSeam::setHook({});
        LedgerTest::TearDown();
    }
};

TEST_F(ReportFrameTest, TheMoneyWindowsKeepTheCodeForAnEmptiedBoxAndTheirPanelTakesEscAndF5)
{
    // 100009 is created before 100003, so id order (100001, 100009, 100003) differs from code
    // order.
    makeCustomer(u"100009"_s, u"后加客户"_s);
    makeCustomer(u"100003"_s, u"学校"_s);
    ProbeWindow w;
    w.show();
    static_cast<FormDialog &>(w).formActivate();
    // Activation runs one query with no party chosen, which gives a single empty filter.
    EXPECT_EQ(w.queried, QStringList{QString()});

    // In id order, without departments.
    LookupModel *model = w.partyPanel()->lookupModel();
    QStringList codes;
    for (int row = 0; row < model->rowCount(); ++row)
        codes << model->code(row);
    // The first code belongs to the account set's existing customer, and the two created here
    // follow in creation order, not code order.
    EXPECT_EQ(codes, (QStringList{u"100001"_s, u"100009"_s, u"100003"_s}));

    auto *box = w.findChild<QLineEdit *>(u"tKhName"_s);
    box->setFocus();
    box->setText(u"学校"_s);
    // Releasing a key in the box filters the panel by the typed text and shows it, so the panel
    // holds only the matching customer.
    QTest::keyClick(box, Qt::Key_End); // a key released in the box filters the panel
    ASSERT_TRUE(w.partyPanel()->isVisible());
    // F5 takes the panel's chosen row. The code becomes 100003, the box keeps the typed name, and
    // a query runs with that code.
    QTest::keyClick(box, Qt::Key_F5);
    EXPECT_EQ(w.partyCode(), u"100003"_s);
    EXPECT_EQ(box->text(), u"学校"_s);
    EXPECT_EQ(w.queried.last(), u"100003"_s);

    // Emptied: the query lists every party, the code stays for the commands.
    box->clear();
    // F2 runs the query. With the box emptied it filters by no party.
    QTest::keyClick(box, Qt::Key_F2);
    EXPECT_EQ(w.queried.last(), QString());
    EXPECT_EQ(w.partyCode(), u"100003"_s);

    // Esc hides the open panel first, then closes the window.
    w.partyPanel()->showAll();
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(w.partyPanel()->isVisible());
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(ReportFrameTest, ASummaryViewRunsItsOwnStatementAndPrintsItsOwnTemplate)
{
    // Makes the shipped print templates available under the application paths.
    AppPaths::installShipped(u":/shipped"_s);
    {
        Db::Tx tx;
        // One outgoing document with flag xs and number prefix XS, matching partnerFlags and
        // viewedPrefixes, so the list view shows exactly one row.
        Db::execSql(u"insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ghs_sn,gl_sl) "
                    "values ('xs','XS1','2026-12-05','G1','100001',3)"_s);
        tx.commit();
    }
    std::vector<std::pair<QString, Report::Inputs>> printed;
    // Each print lands in printed as a template name and its inputs.
    ReportSeam::setHook([&](const QString &name, const Report::Inputs &inputs) {
        printed.emplace_back(name, inputs);
    });

    StatisticsDescriptor d;
    d.caption = u"汇总测试"_s;
    d.party.label = u"客户/部门："_s;
    d.party.side = Reports::PartySide::Customers;
    d.partnerFlags = {u"xs"_s};
    // The second kind filters by document flag ly, and the first, with no flag, shows all
    // documents.
    d.kinds = {{u"所有单据(&X)"_s, {}}, {u"部门领用单(&Y)"_s, u"ly"_s}};
    d.list.radioName = u"rDjb"_s;
    d.list.gridName = u"cxGrid1"_s;
    d.list.columns = StatisticsColumns::movement(u"出库日期"_s, Grid::NoRight, false);
    d.list.templateName = u"cktjb"_s;
    d.list.dataset = u"cktjb"_s;
    // titleVariable makes the list view's print carry the caption as its title variable.
    d.titleVariable = true;
    d.viewedPrefixes = {u"XS"_s};
    StatisticsSummary summary;
    summary.view.radioName = u"rHzb"_s;
    summary.view.gridName = u"cxGrid2"_s;
    summary.view.columns = {{u"code"_s, u"编号"_s}};
    summary.view.templateName = u"rktjb"_s;
    summary.view.dataset = u"hz"_s;
    QList<QString> summaryParties;
    // Records the party of each summary query and returns two fixed rows, so the summary grid's
    // row count and printed dataset can be checked.
    summary.rows = [&](const Reports::LedgerRowQuery &q) {
        summaryParties << q.party;
        return Db::Rows({u"code"_s}, {{u"A"_s}, {u"B"_s}});
    };
    d.summary = summary;

    StatisticsWindow w(d);
    static_cast<FormDialog &>(w).formActivate();
    ASSERT_EQ(w.grid(0)->rowCount(), 1);
    // The summary is not queried on activation, only when its view is chosen.
    EXPECT_TRUE(summaryParties.isEmpty());

    w.findChild<QRadioButton *>(u"rHzb"_s)->setChecked(true);
    // Checking the summary's radio switches to view 1 and runs its rows callback once.
    EXPECT_EQ(w.currentView(), 1);
    EXPECT_EQ(summaryParties.size(), 1);
    EXPECT_EQ(w.grid(1)->rowCount(), 2);
    // The kind filter and the document view do nothing on the summary.
    w.filterKind(1);
    EXPECT_EQ(w.grid(0)->shownRowCount(), 1);
    w.viewDocument();
    EXPECT_TRUE(printed.empty());
    // Prints with the summary's own template and dataset, the two rows, and no title variable.
    w.printView();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].first, u"rktjb"_s);
    EXPECT_EQ(printed[0].second.datasets[0].name, u"hz"_s);
    EXPECT_EQ(printed[0].second.datasets[0].rows.size(), 2);
    EXPECT_FALSE(printed[0].second.variables.contains(u"title"_s));

    // Back on the document list: its print carries the title.
    w.findChild<QRadioButton *>(u"rDjb"_s)->setChecked(true);
    // Switching back to the list's radio makes the next print use the list's template, with the
    // caption as title.
    w.printView();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[1].first, u"cktjb"_s);
    EXPECT_EQ(printed[1].second.variables.value(u"title"_s), u"汇总测试"_s);
}

} // namespace
