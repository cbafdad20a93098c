// 销售毛利统计表 and 发货成本统计 over documents posted as their windows post
// them: both views, the rights of their columns, the class box and printing.
#include "apppaths.h"
#include "classtree.h"
#include "datagrid.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "ledger/kinds.h"
#include "ledgerfixture.h"
#include "reportseam.h"
#include "services/session.h"
#include "services/text.h"
#include "tf_xsmltj.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Fixture for both statistics windows. Each right and parameter it touches is set to "1", two
// goods and customer 100002 are made, and every print is captured into m_printed instead of being
// produced, so tests can check the template name and inputs.
class CostStatisticsTest : public LedgerTest
{
protected:
    // The base SetUp runs first so the ledger exists before goods, the customer and session values
    // are written. A test that needs a right withheld overwrites it after this.
    void SetUp() override
    {
        LedgerTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
        Session::State &s = Session::state();
        s.rightShowCost = u"1"_s;
        s.rightShowSalePrice = u"1"_s;
        s.paramUseColour = u"1"_s;
        s.paramShowGoodsNote = u"1"_s;
        s.paramAllowZeroStockIssue = u"1"_s;
        makeGoods(u"G1"_s, u"螺丝"_s);
        makeGoods(u"G2"_s, u"螺母"_s);
        makeCustomer(u"100002"_s, u"学校"_s, u"北街1号"_s);
        ReportSeam::setHook([this](const QString &name, const Report::Inputs &inputs) {
            m_printed.push_back({name, inputs});
        });
    }
    // The hook lambda captures this, so it is cleared before the fixture goes away. Otherwise a
    // print in a later test would push into a destroyed m_printed.
    void TearDown() override
    {
        ReportSeam::setHook({});
        LedgerTest::TearDown();
    }

    // Makes the document and finds its header id by number; if the number repeats, the highest id
    // wins. It then reviews the document so the statistics can see it, and returns the number.
    QString posted(const Document &document)
    {
        const QString number = makeDocument(document);
        // The header table comes from the kind's descriptor, so the one query serves XS, XT and LY
        // alike.
        const qint64 id = value(u"select id from "_s + Ledger::kind(document.kind).header
                                    + u" where gl_djh=? order by id desc limit 1"_s,
                                {number})
                              .toLongLong();
        // Trade kinds are reviewed with every question checkReview raises answered. Other kinds,
        // such as the requisition, take the stock review by number and id.
        if (Ledger::kind(document.kind).family == Ledger::Family::Trade)
            EXPECT_TRUE(Ledger::review(document.kind, id,
                                       {{}, Ledger::Answers::allOf(Ledger::checkReview(document.kind, id))})
                            .done());
        else
            EXPECT_TRUE(Ledger::reviewStockDocument(document.kind, number, id).done());
        return number;
    }

    // A sale of 10 at 5 with cost 3 and a return of 2 of it, and a
    // requisition of 3 at the average cost 3.
    void postTheMonth()
    {
        // The opening stock of 100 at 3 gives G1 the average cost 3 that the requisition is later
        // priced at.
        addOpeningRow(u"G1"_s, u"2026-11-01"_s, 100, 3);
        posted({u"XS"_s, u"2026-12-03"_s, u"100002"_s, {{u"G1"_s, 10, 5, 1, {}, 1, 3}}});
        posted({u"XT"_s, u"2026-12-05"_s, u"100002"_s, {{u"G1"_s, 2, 5, 1, {}, 1, 3}}});
        posted({u"LY"_s, u"2026-12-06"_s, u"100003"_s, {{u"G1"_s, 3, 3}}});
    }

    // Opening is formActivate reached through FormDialog. Calling it again is a second opening,
    // which the class-filter test uses to see the window reset.
    static void open(StatisticsWindow &w) { static_cast<FormDialog &>(w).formActivate(); }
    // Clicking the radio by object name switches views through the same path a user's click takes.
    // rDjb is then read through grid 0 and rHzb through grid 1.
    static void showView(StatisticsWindow &w, const QString &radio)
    {
        w.findChild<QRadioButton *>(radio)->click();
    }
    static QString footer(const DataGrid &grid, const QString &field)
    {
        return grid.footerText(field);
    }

    struct Printed
    {
        QString templateName;
        Report::Inputs inputs;
    };
    // The hook fills this in call order, so back() is the latest print and size() counts the
    // prints since SetUp.
    std::vector<Printed> m_printed;
};

TEST_F(CostStatisticsTest, GrossProfitListAndSummaryNetTheReturn)
{
    postTheMonth();
    TF_Xsmltj w;
    w.resize(1200, 600);
    w.show();
    open(w);
    // The document list is the view checked at opening.
    EXPECT_TRUE(w.findChild<QRadioButton *>(u"rDjb"_s)->isChecked());
    DataGrid &list = *w.grid(0);
    ASSERT_EQ(list.rowCount(), 2); // the requisition is not a sale
    const QStringList listSums = {footer(list, u"gl_sl"_s), footer(list, u"gl_zje"_s),
                                  footer(list, u"gl_zcb"_s), footer(list, u"gl_lr"_s)};
    // The sale of 10 less the return of 2 nets 8. Amounts are 50 − 10 = 40, cost at 3 each is 30 −
    // 6 = 24, and profit is 40 − 24 = 16.
    EXPECT_EQ(listSums, (QStringList{Text::formatQty(8, 2), u"40.00"_s, u"24.00"_s, u"16.00"_s}));
    // ck_name shows the third value given to makeCustomer, not the customer's name.
    EXPECT_EQ(list.currentText(u"ck_name"_s), u"北街1号"_s);
    saveScreenshot(w, u"xsmltj_documents"_s);

    showView(w, u"rHzb"_s);
    DataGrid &summary = *w.grid(1);
    // One customer gives one summary row, and its four totals must equal the list's, so both views
    // net the return.
    ASSERT_EQ(summary.rowCount(), 1);
    EXPECT_EQ(summary.value(0, u"kh_name"_s).toString(), u"学校"_s);
    EXPECT_EQ((QStringList{footer(summary, u"zsl"_s), footer(summary, u"zje"_s),
                           footer(summary, u"glzcb"_s), footer(summary, u"zlr"_s)}),
              listSums);
    saveScreenshot(w, u"xsmltj_summary"_s);

    // In the summary, 查看单据 and the kind filter do nothing; the number
    // popup copies the document list's current number.
    w.findChild<QAbstractButton *>(u"btn_ChaKan"_s)->click();
    EXPECT_TRUE(m_printed.empty());
    w.filterKind(2);
    EXPECT_EQ(list.shownRows().size(), 2);
    w.copyNumber();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), list.currentText(u"gl_djh"_s));
    // Printing from the summary picks the summary template, not the list's.
    w.printView();
    ASSERT_EQ(m_printed.size(), 1u);
    EXPECT_EQ(m_printed.back().templateName, u"xsmlhzb"_s);

    showView(w, u"rDjb"_s);
    EXPECT_EQ(list.rowCount(), 2);
    w.filterKind(2); // 顾客退货单
    // Of the sale and the return, only the return is left shown.
    EXPECT_EQ(list.shownRows().size(), 1);
}

TEST_F(CostStatisticsTest, IssueCostListsRequisitionsWithoutCostAndPrintsItsTitle)
{
    postTheMonth();
    TF_Fhcb w;
    open(w);
    DataGrid &list = *w.grid(0);
    // Unlike the gross-profit list, this list also holds the requisition: sale, return and
    // requisition.
    ASSERT_EQ(list.rowCount(), 3);
    const int ly = list.shownRows().first(); // newest first
    EXPECT_EQ(list.value(ly, u"gl_flag"_s).toString(), u"ly"_s);
    // The requisition carries a price of 3 and an amount of 3 × 3 = 9, but no cost, while the
    // trade rows do carry one.
    EXPECT_EQ(list.value(ly, u"gl_dj"_s).toDouble(), 3);
    EXPECT_EQ(list.value(ly, u"gl_zje"_s).toDouble(), 9);
    EXPECT_TRUE(list.value(ly, u"gl_cbj"_s).isNull());
    EXPECT_TRUE(list.value(ly, u"gl_zcb"_s).isNull());
    w.printView();
    ASSERT_EQ(m_printed.size(), 1u);
    EXPECT_EQ(m_printed.back().templateName, u"fhcbdjb"_s);
    // Only the list print passes a title variable; the summary print below must not.
    EXPECT_EQ(m_printed.back().inputs.variables.value(u"title"_s), u"发货成本统计"_s);

    showView(w, u"rHzb"_s);
    DataGrid &summary = *w.grid(1);
    // There are two parties: 学校 for the sale and the return, and the requisition's party 100003,
    // listed as 设备部.
    ASSERT_EQ(summary.rowCount(), 2);
    EXPECT_EQ(summary.value(0, u"ghs_name"_s).toString(), u"学校"_s);
    // 24 equals the net 8 units at the cost 3, not 40 at the sale price 5 as in the gross-profit
    // summary.
    EXPECT_EQ(summary.value(0, u"zje"_s).toDouble(), 24);
    EXPECT_EQ(summary.value(1, u"ghs_name"_s).toString(), u"设备部"_s);
    EXPECT_EQ(summary.value(1, u"zsl"_s).toDouble(), 3);
    // The requisition row has a quantity but, like its list row, no amount.
    EXPECT_TRUE(summary.value(1, u"zje"_s).isNull());
    w.printView();
    ASSERT_EQ(m_printed.size(), 2u);
    EXPECT_EQ(m_printed.back().templateName, u"fhcbhzb"_s);
    EXPECT_FALSE(m_printed.back().inputs.variables.contains(u"title"_s));
}

TEST_F(CostStatisticsTest, ColumnsAndPrintFollowTheRights)
{
    // Each case sets the two rights and names, for each view, the columns that must be hidden;
    // xsmltj picks TF_Xsmltj, otherwise TF_Fhcb. In fhcb, the cost right of "1" still leaves
    // gl_cbj and gl_zcb hidden from the list when the sale price right is "0".
    const struct
    {
        const char *cost;
        const char *salePrice;
        QStringList hiddenList, hiddenSummary;
        bool xsmltj;
    } cases[] = {
        {"1", "0", {u"gl_dj"_s, u"gl_zje"_s, u"gl_lr"_s}, {u"zje"_s, u"zlr"_s}, true},
        {"0", "1", {u"gl_cbj"_s, u"gl_zcb"_s, u"gl_lr"_s}, {u"glzcb"_s, u"zlr"_s}, true},
        {"0", "1", {u"gl_cbj"_s, u"gl_zcb"_s}, {u"zje"_s}, false},
        {"1", "0", {u"gl_dj"_s, u"gl_zje"_s, u"gl_cbj"_s, u"gl_zcb"_s}, {u"zje"_s}, false},
    };
    for (const auto &c : cases) {
        // The trace names the window and the two rights. For example, "xsmltj 10" means cost shown
        // and sale price withheld.
        SCOPED_TRACE(std::string(c.xsmltj ? "xsmltj " : "fhcb ") + c.cost + c.salePrice);
        Session::state().rightShowCost = QString::fromLatin1(c.cost);
        Session::state().rightShowSalePrice = QString::fromLatin1(c.salePrice);
        // A fresh window is made for each case and opened after the rights are set.
        std::unique_ptr<StatisticsWindow> w;
        if (c.xsmltj)
            w = std::make_unique<TF_Xsmltj>();
        else
            w = std::make_unique<TF_Fhcb>();
        open(*w);
        for (int view = 0; view < 2; ++view) {
            const QStringList &hidden = view == 0 ? c.hiddenList : c.hiddenSummary;
            for (const QString &field : w->grid(view)->fields()) {
                // Columns hidden by their own definition, and color_name and t_ph, are left out.
                // Every other column must be shown exactly when the case does not list it.
                if (!w->grid(view)->column(field).visible || field == u"color_name" || field == u"t_ph")
                    continue;
                EXPECT_EQ(w->grid(view)->isColumnShown(field), !hidden.contains(field))
                    << view << ' ' << field.toStdString();
            }
        }
        // Each case withholds one of the two rights, and in each the print button ends disabled.
        EXPECT_FALSE(w->findChild<QAbstractButton *>(u"btn_Prin"_s)->isEnabled());
    }
}

TEST_F(CostStatisticsTest, TheClassFilterKeepsExactlyTheChosenClassUntilTheNextOpening)
{
    {
        // A second class, 五金, with code 100001 is inserted and G2 is moved into it in one
        // transaction, so the two goods sit in different classes.
        Db::Tx tx;
        Db::execSql(u"insert into jxc_goodsclass (gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key) "
                    "values ('五金',2,3,'100001','WJ',3)"_s);
        Db::execSql(u"update jxc_goods set gc_sn='100001' where g_sn='G2'"_s);
        tx.commit();
    }
    // One sale of each good, so the filter's effect shows as one row against two.
    posted({u"XS"_s, u"2026-12-03"_s, u"100002"_s, {{u"G1"_s, 1, 5, 1, {}, 1, 3}}});
    posted({u"XS"_s, u"2026-12-04"_s, u"100002"_s, {{u"G2"_s, 1, 5, 1, {}, 1, 3}}});
    TF_Fhcb w;
    w.resize(1100, 600);
    w.show();
    open(w);
    QLineEdit *classBox = w.findChild<QLineEdit *>(u"tsplb"_s);
    // Clicking the box opens the class panel whose tree is looked up next.
    QTest::mouseClick(classBox, Qt::LeftButton);
    auto *tree = w.classPanel()->findChild<ClassTree *>();
    // A single click chooses in this window.
    ASSERT_TRUE(tree->selectByName(u"默认类别"_s));
    // The click lands at the centre of the selected item's rectangle, so the window sees a real
    // single click on it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->currentIndex()).center());
    EXPECT_EQ(classBox->text(), u"默认类别"_s);
    // The box shows the class name while the window keeps its code. Only G1's class survives the
    // filter, not G2's 五金.
    EXPECT_EQ(w.classCode(), u"1000"_s);
    ASSERT_EQ(w.grid(0)->rowCount(), 1);
    EXPECT_EQ(w.grid(0)->value(0, u"g_sn"_s).toString(), u"G1"_s);
    showView(w, u"rHzb"_s);
    // The summary obeys the same class.
    ASSERT_EQ(w.grid(1)->rowCount(), 1);

    // A second opening clears the box and the code, lists both goods again and returns to the list
    // view.
    open(w);
    EXPECT_EQ(classBox->text(), QString());
    EXPECT_EQ(w.grid(0)->rowCount(), 2);
    EXPECT_EQ(w.currentView(), 0);
}

} // namespace
