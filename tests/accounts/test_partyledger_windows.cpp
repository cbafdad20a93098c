/*
 * Tests the receivables and payables ledger windows against a seeded database. The fixture gives
 * customer 100002 an opening receivable, a sale and a collection, recomputes that party's
 * balances, and sends every report preview to a hook that records the template name and the last
 * inputs. Most tests open a window on March 2024 through openMarch, then check the detail and
 * summary grids, the lines panel, previews, printing, export, layouts, the recompute dialog and
 * the check boxes. The session rights, the report hook and the recompute opener are shared across
 * tests, so TearDown clears both hooks.
 */
#include "apppaths.h"
#include "balancerecalcdialog.h"
#include "datagrid.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "gridlayout.h"
#include "ledger/balances.h"
#include "ledgerfixture.h"
#include "reportseam.h"
#include "services/session.h"
#include "tf_yskgl.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// 应收款管理 over customer 100002: YS 100 on 2024-02-20, then on 03-05 a
// sale XS1 (two goods lines) due 50 and a collection SK1 of 30.
class PartyLedgerWindowTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
        Session::State &s = Session::state();
        // Sale prices start hidden. A sale previews through saleTemplateFile, which is why
        // DetailLinesPanelAndPreview expects spxs4.fr3.
        s.rightShowSalePrice = u"0"_s;
        s.saleTemplateFile = u"spxs4.fr3"_s;
        makeCustomer(u"100002"_s, u"学校"_s);
        makeGoods(u"G1"_s, u"螺丝"_s);
        makeGoods(u"G2"_s, u"螺母"_s);
        // The first amount is what is owed and the second what is paid. YS1 falls before March, so
        // in a March query it becomes the 期初应收 opening row rather than a movement.
        addPartyRow(u"kh"_s, u"100002"_s, u"2024-02-20"_s, 100, 0, 0, u"YS1"_s);
        // The generated document number is kept in m_xs, because the party row and both ledger
        // rows must carry it to link them to the sale.
        m_xs = makeDocument({u"XS"_s, u"2024-03-05"_s, u"100002"_s,
                             {{u"G1"_s, 2, 10}, {u"G2"_s, 3, 10}}});
        addPartyRow(u"kh"_s, u"100002"_s, u"2024-03-05"_s, 50, 0, 0, m_xs);
        addPartyRow(u"kh"_s, u"100002"_s, u"2024-03-05"_s, 0, 30, 0, u"SK1"_s);
        // The goods lines add up to the sale's 50 (2×10 + 3×10), which the lines panel's footers
        // check.
        addLedgerRow(u"xs"_s, u"2024-03-05"_s, u"G1"_s, 2, 10, m_xs);
        addLedgerRow(u"xs"_s, u"2024-03-05"_s, u"G2"_s, 3, 10, m_xs);
        Db::Tx tx;
        // The balances are recomputed only after every row exists, so the running balance on the
        // last March row is 100 + 50 − 30 = 120.
        Ledger::recalcPartyBalances(u"100002"_s, u"kh"_s, u"2000-01-01"_s);
        tx.commit();
        // The hook keeps every preview name but only the latest inputs, so tests clear m_previewed
        // before each check that counts previews.
        ReportSeam::setHook([this](const QString &name, const Report::Inputs &inputs) {
            m_previewed << name;
            m_inputs = inputs;
        });
    }

    void TearDown() override
    {
        // Both hooks capture this fixture, so they are reset before the fixture is destroyed.
        ReportSeam::setHook({});
        PartyLedgerWindow::setRecalcOpener({});
        LedgerTest::TearDown();
    }

    // formActivate runs the opening path, which resets the view and the boxes. The range is set
    // afterwards and the query runs last, so the grids hold March.
    static void openMarch(PartyLedgerWindow &w)
    {
        static_cast<FormDialog &>(w).formActivate();
        w.findChild<DateEdit *>(u"tdate11"_s)->setDate(QDate(2024, 3, 1));
        w.findChild<DateEdit *>(u"tdate12"_s)->setDate(QDate(2024, 3, 31));
        w.runQuery();
    }

    // Returns the first row whose gl_djh matches, or -1 when there is none. The result goes
    // straight into setCurrentRow.
    static int rowOf(const DataGrid &grid, const QString &number)
    {
        for (int r = 0; r < grid.rowCount(); ++r)
            if (grid.value(r, u"gl_djh"_s).toString() == number)
                return r;
        return -1;
    }

    QString m_xs;
    QStringList m_previewed;
    Report::Inputs m_inputs;
};

TEST_F(PartyLedgerWindowTest, DetailLinesPanelAndPreview)
{
    {
        Db::Tx tx;
        // The discount is set before the window opens so the lines query reads 0.85. The panel
        // shows it to four places as 0.8500.
        Db::execSql(u"update jxc_goodslist set gl_dzl=0.85 where gl_djh=? and g_sn='G1'"_s, {m_xs});
        tx.commit();
    }
    TF_Yskgl w;
    openMarch(w);
    DataGrid *detail = w.grid(0);
    // There are three rows: the opening row, the sale and the collection.
    ASSERT_EQ(detail->rowCount(), 3);
    EXPECT_EQ(detail->value(0, u"k_djtxt"_s).toString(), u"期初应收"_s);
    EXPECT_FALSE(w.allBox()->isVisible());
    // Footer: the count and the three amounts, nothing under the balance.
    EXPECT_EQ(detail->footerText(u"k_ghskh"_s), u"记录数：3"_s);
    EXPECT_EQ(detail->footerSum(u"k_qcje"_s), 100);
    EXPECT_EQ(detail->footerSum(u"k_yfje"_s), 50);
    EXPECT_EQ(detail->footerSum(u"k_sfje"_s), 30);
    EXPECT_EQ(detail->footerText(u"k_ljje"_s), QString());
    // The balance column has no footer, but each row carries its running value: 100 + 50 − 30 =
    // 120 on the third row.
    EXPECT_EQ(detail->value(2, u"k_ljje"_s).toDouble(), 120);

    // The lines panel fills for the sale, stays empty for the collection.
    detail->setCurrentRow(rowOf(*detail, m_xs));
    // Selecting the sale fills the panel with its two goods lines: quantity 2 + 3 = 5, amount 20 +
    // 30 = 50.
    EXPECT_EQ(w.linesGrid()->rowCount(), 2);
    EXPECT_EQ(w.linesLabel()->text(), m_xs + u"  学校"_s);
    EXPECT_EQ(w.linesGrid()->footerText(u"g_sn"_s), u"记录数：2"_s);
    EXPECT_EQ(w.linesGrid()->footerSum(u"gl_sl"_s), 5);
    EXPECT_EQ(w.linesGrid()->footerSum(u"gl_zje"_s), 50);
    EXPECT_TRUE(w.linesGrid()->shownFields().contains(u"gl_dzl"_s));
    EXPECT_EQ(w.linesGrid()->displayText(0, u"gl_dzl"_s), u"0.8500"_s);
    w.viewDocument();
    EXPECT_EQ(m_previewed, QStringList{u"spxs4.fr3"_s});

    w.resize(1000, 900);
    w.show();
    saveScreenshot(w, u"yskgl_detail"_s);

    detail->setCurrentRow(rowOf(*detail, u"SK1"_s));
    EXPECT_EQ(w.linesGrid()->rowCount(), 0);
    EXPECT_TRUE(w.linesLabel()->text().isEmpty());
    // Neither the collection nor the opening row has goods lines, and viewing the opening row adds
    // no preview, so the count stays at 1.
    detail->setCurrentRow(0); // the opening row
    w.viewDocument();
    EXPECT_EQ(m_previewed.size(), 1);

    // The summary, with 所有客户 shown there only and unticked.
    w.findChild<QRadioButton *>(u"rHzb"_s)->setChecked(true);
    ASSERT_EQ(w.grid(1)->rowCount(), 1);
    const struct
    {
        const char *field;
        double value;
    } summary[] = {{"qcje", 100}, {"yfje", 50}, {"sfje", 30}, {"wfje", 120}};
    for (const auto &c : summary)
        EXPECT_EQ(w.grid(1)->value(0, QString::fromLatin1(c.field)).toDouble(), c.value) << c.field;
    EXPECT_TRUE(w.allBox()->isVisible());
    EXPECT_FALSE(w.allBox()->isChecked());
    saveScreenshot(w, u"yskgl_summary"_s);
}

TEST_F(PartyLedgerWindowTest, LinesPanelSizing)
{
    // A 650 or 400 window height gives the minimum of 205, while a 900 height grows the panel to
    // 280.
    EXPECT_EQ(PartyLedgerWindow::linesPanelHeight(650), 205);
    EXPECT_EQ(PartyLedgerWindow::linesPanelHeight(900), 280);
    EXPECT_EQ(PartyLedgerWindow::linesPanelHeight(400), 205);
}

TEST_F(PartyLedgerWindowTest, RecomputeQueriesAgainOnlyWhenDone)
{
    TF_Yskgl w;
    openMarch(w);
    BalanceRecalcInput given;
    bool answer = false;
    // The opener stands in for the dialog. It writes a change the grid can only show after a
    // requery, and its answer controls whether that requery happens.
    PartyLedgerWindow::setRecalcOpener([&](const BalanceRecalcInput &input, QWidget *) {
        given = input;
        // A change the view shows only when it is read again.
        Db::Tx tx;
        Db::execSql(u"update jxc_ysyfk set k_note='x' where gl_djh='SK1'"_s);
        tx.commit();
        return answer;
    });
    w.recompute();
    EXPECT_EQ(given.side, u"kh"_s);
    // The dialog starts from the window's range start, and it gets no party name because none was
    // typed.
    EXPECT_EQ(given.from, u"2024-03-01"_s);
    EXPECT_TRUE(given.nameBox.isEmpty());
    // With a false answer the grid still shows the old note on SK1's row (row 2).
    EXPECT_NE(w.grid(0)->value(2, u"k_note"_s).toString(), u"x"_s);
    answer = true;
    w.recompute();
    EXPECT_EQ(w.grid(0)->value(2, u"k_note"_s).toString(), u"x"_s);
}

TEST_F(PartyLedgerWindowTest, RecomputeDialog)
{
    {
        // The arguments are the side, the typed name, the chosen code and the start date. With
        // neither name nor code, the label reads 所有客户.
        BalanceRecalcDialog d({u"kh"_s, {}, {}, u"2024-03-01"_s});
        EXPECT_EQ(d.findChild<QLabel *>(u"ghsname"_s)->text(), u"所有客户"_s);
        EXPECT_EQ(d.findChild<QLabel *>(u"ksrq"_s)->text(), u"2024-03-01"_s);
        d.show();
        saveScreenshot(d, u"yskgl_recompute"_s);
    }
    {
        // The label names the party chosen, whatever was typed.
        BalanceRecalcDialog d({u"kh"_s, u"学"_s, u"100002"_s, u"2024-03-01"_s});
        EXPECT_EQ(d.findChild<QLabel *>(u"ghsname"_s)->text(), u"学校"_s);
    }
    Db::Tx tx;
    // The stored balances are cleared and the party balance field is set to 5, so any write by a
    // recompute shows up.
    Db::execSql(u"update jxc_ysyfk set k_ljje=0"_s);
    Db::execSql(u"update jxc_khxx set kh_lwje=5"_s);
    tx.commit();
    {
        // No changes nothing.
        BalanceRecalcDialog d({u"kh"_s, {}, {}, u"2000-01-01"_s});
        // Answering No to the confirmation leaves the balance field at 5.
        m_messages.queue(Dialogs::Answer::No);
        d.btnSaveClick();
        EXPECT_FALSE(d.recomputed());
        EXPECT_EQ(partyBalanceField(u"kh"_s, u"100002"_s), 5);
    }
    {
        // Typed text without a chosen party: refused before the question.
        BalanceRecalcDialog d({u"kh"_s, u"学"_s, {}, u"2000-01-01"_s});
        // No answer is queued, because the missing choice is refused before any question is asked.
        d.btnSaveClick();
        EXPECT_FALSE(d.recomputed());
        EXPECT_EQ(m_messages.texts().last(), u"请选择客户！"_s);
    }
    {
        BalanceRecalcDialog d({u"kh"_s, {}, {}, u"2000-01-01"_s});
        m_messages.queue(Dialogs::Answer::Yes);
        d.btnSaveClick();
        EXPECT_TRUE(d.recomputed());
        EXPECT_EQ(m_messages.texts().last(), u"重新计算完成！"_s);
        // A Yes recomputes every customer: 100002 gets back 120, and 100001, which has no rows
        // here, ends at 0.
        EXPECT_EQ(partyBalanceField(u"kh"_s, u"100002"_s), 120);
        EXPECT_EQ(partyBalanceField(u"kh"_s, u"100001"_s), 0);
    }
}

TEST_F(PartyLedgerWindowTest, LayoutPopupSavesTheDetailLayoutAndTheNextOpeningRestoresIt)
{
    TF_Yskgl w;
    openMarch(w);
    DataGrid *detail = w.grid(0);
    w.prepareLayoutMenu();
    // With no layout edit armed, the popup offers only the define item.
    EXPECT_EQ(w.layoutItem()->text(), u"定义列表布局(&B)"_s);
    ASSERT_EQ(w.layoutMenu()->actions(), QList<QAction *>{w.layoutItem()});

    // The tip's 确定 armed the save; the user sized and hid columns.
    Session::handOver().layoutEditing = u"1"_s;
    w.prepareLayoutMenu();
    EXPECT_EQ(w.layoutItem()->text(), u"保存当前列表布局(&B)"_s);
    detail->setColumnWidth(u"k_note"_s, 321);
    detail->setColumnVisible(u"k_djtxt"_s, false);
    const QList<Grid::ColumnState> saved = detail->columnStates();
    w.layoutItem()->trigger();
    EXPECT_EQ(m_messages.texts().last(), u"布局调整成功！"_s);
    // The layout is saved under the key yskgl, and the flag is cleared so the next popup shows the
    // define item again.
    EXPECT_TRUE(QFile::exists(GridLayout::layoutFile(u"yskgl"_s)));
    EXPECT_EQ(Session::handOver().layoutEditing, QString());

    // Changed again, then the next opening brings the saved layout back.
    detail->setColumnWidth(u"k_note"_s, 50);
    detail->setColumnVisible(u"k_djtxt"_s, true);
    // Reopening reapplies the saved widths and hidden columns over the changes made since the
    // save.
    openMarch(w);
    EXPECT_EQ(detail->columnStates(), saved);
    EXPECT_FALSE(detail->shownFields().contains(u"k_djtxt"_s));

    // The payables keep a layout of their own.
    TF_Yfkgl payables;
    // The payables window reads its own key, so k_djtxt, hidden in the receivables layout, stays
    // shown there.
    openMarch(payables);
    EXPECT_TRUE(payables.grid(0)->shownFields().contains(u"k_djtxt"_s));
}

TEST_F(PartyLedgerWindowTest, PayablesPreviewByTheCostRightPrintBothViewsAndExport)
{
    makeSupplier(u"300001"_s, u"纸厂"_s);
    const QString cj =
        makeDocument({u"CJ"_s, u"2024-03-06"_s, u"300001"_s, {{u"G1"_s, 4, 15}}});
    addPartyRow(u"ghs"_s, u"300001"_s, u"2024-02-10"_s, 25, 0, 0, u"YF1"_s);
    addPartyRow(u"ghs"_s, u"300001"_s, u"2024-03-06"_s, 60, 0, 0, cj);
    addPartyRow(u"ghs"_s, u"300001"_s, u"2024-03-08"_s, 0, 40, 0, u"FK1"_s);
    addLedgerRow(u"cj"_s, u"2024-03-06"_s, u"G1"_s, 4, 15, cj);
    {
        Db::Tx tx;
        Ledger::recalcPartyBalances(u"300001"_s, u"ghs"_s, u"2000-01-01"_s);
        tx.commit();
    }

    TF_Yfkgl w;
    openMarch(w);
    DataGrid *detail = w.grid(0);
    ASSERT_EQ(detail->rowCount(), 3);
    EXPECT_EQ(detail->value(0, u"k_djtxt"_s).toString(), u"期初应付"_s);
    // The payables balance is 25 + 60 − 40 = 45.
    EXPECT_EQ(detail->value(2, u"k_ljje"_s).toDouble(), 45);
    EXPECT_EQ(w.findChild<QLabel *>(u"lblNote"_s)->text(),
              u"说明：期末应付为负数表示我方在该供货商那里有预存款。"_s);
    EXPECT_EQ(w.zeroBox()->text(), u"期末应付为零的供货商不显示"_s);

    // The receipt's lines, without the customers' discount column.
    detail->setCurrentRow(rowOf(*detail, cj));
    ASSERT_EQ(w.linesGrid()->rowCount(), 1);
    EXPECT_EQ(w.linesLabel()->text(), cj + u"  纸厂"_s);
    EXPECT_FALSE(w.linesGrid()->shownFields().contains(u"gl_dzl"_s));

    // The receipt previews with or without its costs by the cost right.
    const struct
    {
        const char *right;
        QString templateName;
    } previews[] = {{"1", u"cgjh"_s}, {"0", u"cgjh2"_s}};
    for (const auto &c : previews) {
        SCOPED_TRACE(c.right);
        Session::state().rightShowCost = QString::fromLatin1(c.right);
        m_previewed.clear();
        w.viewDocument();
        EXPECT_EQ(m_previewed, QStringList{c.templateName});
        // A double click on the row is the same.
        m_previewed.clear();
        emit detail->rowDoubleClicked(detail->currentRow());
        EXPECT_EQ(m_previewed, QStringList{c.templateName});
    }
    w.resize(1000, 900);
    w.show();
    saveScreenshot(w, u"yfkgl_detail"_s);

    // A payment previews nothing.
    m_previewed.clear();
    detail->setCurrentRow(rowOf(*detail, u"FK1"_s));
    w.viewDocument();
    EXPECT_TRUE(m_previewed.isEmpty());

    // 打印: each view through its own template and dataset, with the range.
    const struct
    {
        const char *view;
        QString templateName, dataset;
        int rows;
    } prints[] = {{"rMxb", u"yfkmxb"_s, u"yfkmxb"_s, 3}, {"rHzb", u"yfkhzb"_s, u"frxDBDataset2"_s, 1}};
    for (const auto &c : prints) {
        SCOPED_TRACE(c.view);
        w.findChild<QRadioButton *>(QString::fromLatin1(c.view))->setChecked(true);
        m_previewed.clear();
        w.findChild<QAbstractButton *>(u"btn_Prin"_s)->click();
        ASSERT_EQ(m_previewed, QStringList{c.templateName});
        ASSERT_EQ(m_inputs.datasets.size(), 1);
        EXPECT_EQ(m_inputs.datasets[0].name, c.dataset);
        EXPECT_EQ(m_inputs.datasets[0].rows.size(), c.rows);
        EXPECT_EQ(m_inputs.variables.value(u"date1"_s), u"2024-03-01"_s);
        EXPECT_EQ(m_inputs.variables.value(u"date2"_s), u"2024-03-31"_s);
    }
    EXPECT_EQ(w.grid(1)->value(0, u"qcje"_s).toDouble(), 25);
    EXPECT_EQ(w.grid(1)->value(0, u"wfje"_s).toDouble(), 45);
    saveScreenshot(w, u"yfkgl_summary"_s);

    // 导出 writes the shown view; an empty view exports nothing.
    const QString file = home() + u"/yfkhzb.xlsx"_s;
    // The queued file answers the save dialog. The later check compares caption counts to show
    // that an empty view never opens that dialog.
    m_files.queue(file);
    w.findChild<QAbstractButton *>(u"btn_Export"_s)->click();
    EXPECT_TRUE(QFile::exists(file));
    w.findChild<DateEdit *>(u"tdate11"_s)->setDate(QDate(2025, 1, 1));
    w.findChild<DateEdit *>(u"tdate12"_s)->setDate(QDate(2025, 1, 31));
    w.runQuery();
    ASSERT_EQ(w.grid(1)->rowCount(), 0);
    const int asked = int(m_files.captions().size());
    w.findChild<QAbstractButton *>(u"btn_Export"_s)->click();
    EXPECT_EQ(m_files.captions().size(), asked);
}

// The lines of a purchase show their prices with the cost right, those of
// a sale with the sale price right, as the query tabs of their windows do;
// the other right changes nothing. What is hidden is neither on screen nor
// in an export of the lines.
TEST_F(PartyLedgerWindowTest, LinePricesFollowTheRightOfTheirSide)
{
    makeSupplier(u"300001"_s, u"纸厂"_s);
    const QString cj = makeDocument({u"CJ"_s, u"2024-03-06"_s, u"300001"_s, {{u"G1"_s, 4, 15}}});
    addPartyRow(u"ghs"_s, u"300001"_s, u"2024-03-06"_s, 60, 0, 0, cj);
    addLedgerRow(u"cj"_s, u"2024-03-06"_s, u"G1"_s, 4, 15, cj);
    {
        Db::Tx tx;
        Ledger::recalcPartyBalances(u"300001"_s, u"ghs"_s, u"2000-01-01"_s);
        tx.commit();
    }
    const struct
    {
        const char *name;
        bool cost, sale;
    } rights[] = {{"without the cost right", false, true},
                  {"without the sale price right", true, false},
                  {"with both", true, true}};
    for (const auto &r : rights) {
        Session::state().rightShowCost = r.cost ? u"1"_s : u"0"_s;
        Session::state().rightShowSalePrice = r.sale ? u"1"_s : u"0"_s;
        // The windows are rebuilt for each rights case. Each side's prices follow only its own
        // right: sale prices for receivables and cost for payables.
        TF_Yskgl receivables;
        TF_Yfkgl payables;
        const struct
        {
            const char *window;
            PartyLedgerWindow *w;
            QString number;
            bool allowed;
        } windows[] = {{"应收款管理", &receivables, m_xs, r.sale}, {"应付款管理", &payables, cj, r.cost}};
        for (const auto &c : windows) {
            SCOPED_TRACE(std::string(r.name) + " " + c.window);
            openMarch(*c.w);
            c.w->grid(0)->setCurrentRow(rowOf(*c.w->grid(0), c.number));
            DataGrid *lines = c.w->linesGrid();
            ASSERT_GE(lines->rowCount(), 1);
            EXPECT_EQ(lines->isColumnShown(u"gl_dj"_s), c.allowed);
            EXPECT_EQ(lines->isColumnShown(u"gl_zje"_s), c.allowed);
            EXPECT_TRUE(lines->isColumnShown(u"gl_sl"_s));
            // The export titles are checked as well, so a hidden price column cannot leak into an
            // exported file.
            const QStringList exported = lines->exportGrid().titles;
            EXPECT_EQ(exported.contains(u"单价"_s), c.allowed);
            EXPECT_EQ(exported.contains(u"总金额"_s), c.allowed);
            EXPECT_TRUE(exported.contains(u"数量"_s));
        }
    }
}

TEST_F(PartyLedgerWindowTest, CheckBoxesQueryAgainAndResetByViewAndOpening)
{
    // 100003 has only a receivable before March, 100004 a balance of 0.
    makeCustomer(u"100003"_s, u"商场"_s);
    makeCustomer(u"100004"_s, u"工厂"_s);
    // 100003 has only an opening receivable of 80, and 100004 goes 15 − 15 = 0 within March, so
    // each box drops a different party.
    addPartyRow(u"kh"_s, u"100003"_s, u"2024-01-10"_s, 80, 0, 0, u"YS3"_s);
    addPartyRow(u"kh"_s, u"100004"_s, u"2024-03-10"_s, 15, 0, 0, u"YS4"_s);
    addPartyRow(u"kh"_s, u"100004"_s, u"2024-03-11"_s, 0, 15, 0, u"SK4"_s);
    {
        Db::Tx tx;
        for (const QString &code : {u"100003"_s, u"100004"_s})
            Ledger::recalcPartyBalances(code, u"kh"_s, u"2000-01-01"_s);
        tx.commit();
    }
    TF_Yskgl w;
    openMarch(w);
    EXPECT_EQ(w.zeroBox()->text(), u"期末应收为零的客户不显示"_s);
    EXPECT_EQ(w.allBox()->text(), u"所有客户"_s);
    // Lists each party code once, in the order it first appears, because the detail grid repeats a
    // party on each of its rows.
    const auto codes = [](const DataGrid &g) {
        QStringList out;
        for (int r = 0; r < g.rowCount(); ++r)
            if (!out.contains(g.value(r, u"k_ghskh"_s).toString()))
                out << g.value(r, u"k_ghskh"_s).toString();
        return out;
    };
    EXPECT_EQ(codes(*w.grid(0)), (QStringList{u"100002"_s, u"100003"_s, u"100004"_s}));
    // A click on 期末应收为零… queries again: 100004 ends at 0.
    w.zeroBox()->click();
    EXPECT_EQ(codes(*w.grid(0)), (QStringList{u"100002"_s, u"100003"_s}));

    w.findChild<QRadioButton *>(u"rHzb"_s)->setChecked(true);
    EXPECT_TRUE(w.zeroBox()->isChecked());
    // In the summary, the zero box stays ticked from the detail view, and only 100002 is listed
    // until 所有客户 is ticked, which brings back 100003.
    EXPECT_EQ(codes(*w.grid(1)), QStringList{u"100002"_s});
    w.allBox()->click();
    EXPECT_EQ(codes(*w.grid(1)), (QStringList{u"100002"_s, u"100003"_s}));
    // Choosing a view unticks 所有客户 and hides it outside 汇总表.
    w.findChild<QRadioButton *>(u"rMxb"_s)->setChecked(true);
    EXPECT_FALSE(w.allBox()->isChecked());
    EXPECT_FALSE(w.allBox()->isVisibleTo(&w));
    w.findChild<QRadioButton *>(u"rHzb"_s)->setChecked(true);
    EXPECT_FALSE(w.allBox()->isChecked());
    EXPECT_TRUE(w.allBox()->isVisibleTo(&w));
    EXPECT_EQ(codes(*w.grid(1)), QStringList{u"100002"_s});

    // The next opening starts on 明细表 with both boxes unticked.
    openMarch(w);
    EXPECT_EQ(w.currentView(), 0);
    EXPECT_FALSE(w.zeroBox()->isChecked());
    EXPECT_FALSE(w.allBox()->isChecked());
    EXPECT_EQ(codes(*w.grid(0)), (QStringList{u"100002"_s, u"100003"_s, u"100004"_s}));
}

} // namespace
