/*
 * Checks the stock summary window and the repricing dialog against four ledger rows posted in
 * SetUp. G1 carries 5 at 10 into December, receives 10 at 10 and sells 4 at 20 with a cost of 10;
 * G2 carries 3 at 4 and has no December movement. Tests open the window with formActivate() and
 * read codes from the shown rows. They see prints through the report hook, and messages and file
 * dialogs through queued fixture answers. Rights are set in the session state before a window is
 * built and opened.
 */
#include "apppaths.h"
#include "datagrid.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "ledgerfixture.h"
#include "reportseam.h"
#include "services/session.h"
#include "services/text.h"
#include "tf_jxchz.h"
#include "tf_jxctj_tb.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace {

// 进销存汇总表 in December 2026 (the clock's month): G1 with 5 at 10 from
// November, a receipt of 10 at 10 and a sale of 4 at 20 (cost 10) in
// December; G2 with 3 at 4 from November and nothing since.
class SummaryWindowTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
        Session::State &s = Session::state();
        s.rightShowCost = u"1"_s;
        s.rightShowSalePrice = u"1"_s;
        makeGoods(u"G1"_s, u"螺丝"_s);
        makeGoods(u"G2"_s, u"螺母"_s);
        postLedgerRow(u"cj"_s, u"2026-11-10"_s, u"G1"_s, 5, 10);
        postLedgerRow(u"cj"_s, u"2026-11-11"_s, u"G2"_s, 3, 4);
        postLedgerRow(u"cj"_s, u"2026-12-05"_s, u"G1"_s, 10, 10);
        Db::Tx tx;
        // The sale and its cost update share one transaction; the update sets unit cost 10 and
        // total cost 40 for the 4 units sold.
        const qint64 sale = postLedgerRow(u"xs"_s, u"2026-12-06"_s, u"G1"_s, 4, 20);
        Db::execSql(u"update jxc_goodslist set gl_cbj=10,gl_zcb=40 where id=?"_s, {sale});
        tx.commit();
        // Prints go to this hook, which keeps the report names and the last inputs instead of
        // producing output.
        ReportSeam::setHook([this](const QString &name, const Report::Inputs &inputs) {
            m_printed << name;
            m_inputs = inputs;
        });
    }

    void TearDown() override
    {
        // Clearing the hook drops the lambda that captures this fixture before the fixture goes
        // away.
        ReportSeam::setHook({});
        LedgerTest::TearDown();
    }

    static void open(FormDialog &w) { w.formActivate(); }

    template<class T>
    static T *child(QWidget &w, const QString &name)
    {
        T *found = w.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    static QStringList codes(const DataGrid &grid)
    {
        QStringList out;
        for (int row : grid.shownRows())
            out << grid.text(row, u"g_sn"_s);
        return out;
    }

    QStringList m_printed;
    Report::Inputs m_inputs;
};

TEST_F(SummaryWindowTest, OpeningSummarisesTheMonthAndTheBoxesQueryAgain)
{
    TF_Jxchz w;
    open(w);
    // The window opens with chkBq checked, which lists only G1, the goods that moved this month,
    // and with chkCbj unchecked, so out amounts use sale prices.
    EXPECT_EQ(child<QCheckBox>(w, u"chkBq"_s)->isChecked(), true);
    EXPECT_EQ(child<QCheckBox>(w, u"chkCbj"_s)->isChecked(), false);
    EXPECT_FALSE(child<QCheckBox>(w, u"chkBq"_s)->isHidden());
    DataGrid &grid = *w.grid();
    EXPECT_EQ(codes(grid), QStringList{u"G1"_s});
    // Footers for G1 alone: opening 5 × 10 = 50, in 10, out 4 × 20 = 80 at sale price, closing 5 +
    // 10 − 4 = 11 worth 110.
    const struct
    {
        QString field;
        QString footer;
    } footers[] = {
        {u"g_sn"_s, u"记录数："_s},
        {u"g_name"_s, u"1"_s},
        {u"gl_kc"_s, Text::formatQty(5, 2)},
        {u"gl_kczje"_s, Text::formatMoneySummary(50, 2)},
        {u"rksl"_s, Text::formatQty(10, 2)},
        {u"ckzje"_s, Text::formatMoneySummary(80, 2)},
        {u"glkc"_s, Text::formatQty(11, 2)},
        {u"glkczje"_s, Text::formatMoneySummary(110, 2)},
    };
    for (const auto &f : footers) {
        SCOPED_TRACE(f.field.toStdString());
        EXPECT_EQ(grid.footerText(f.field), f.footer);
    }
    w.resize(1200, 400);
    saveScreenshot(w, u"jxchz"_s);

    // Checking chkCbj switches the out amount to cost, 4 × 10 = 40.
    child<QCheckBox>(w, u"chkCbj"_s)->setChecked(true);
    EXPECT_EQ(grid.footerText(u"ckzje"_s), Text::formatMoneySummary(40, 2));
    // Unchecking chkBq also lists G2, which has stock but no December movement.
    child<QCheckBox>(w, u"chkBq"_s)->setChecked(false);
    EXPECT_EQ(codes(grid), (QStringList{u"G1"_s, u"G2"_s}));

    // The keyword box is emptied and both boxes set back at the next opening.
    w.keywordBox()->setText(u"G2"_s);
    // Reactivating empties the keyword and restores both boxes, so the query lists only G1 again.
    open(w);
    EXPECT_EQ(w.keywordBox()->text(), QString());
    EXPECT_EQ(child<QCheckBox>(w, u"chkBq"_s)->isChecked(), true);
    EXPECT_EQ(child<QCheckBox>(w, u"chkCbj"_s)->isChecked(), false);
    EXPECT_EQ(codes(grid), QStringList{u"G1"_s});
}

TEST_F(SummaryWindowTest, RightsHideAmountsTheCostBoxAndThePrint)
{
    const struct
    {
        const char *name;
        QString cost;
        QString sale;
        bool costShown;
        bool saleShown;
    } cases[] = {
        {"both", u"1"_s, u"1"_s, true, true},
        {"no sale price", u"1"_s, u"0"_s, true, false},
        {"no cost", u"0"_s, u"1"_s, false, true},
    };
    // Each case builds a new window after setting both rights: without cost the three cost amounts
    // and chkCbj are hidden, without sale price the out amount is hidden, and printing needs both
    // rights.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Session::state().rightShowCost = c.cost;
        Session::state().rightShowSalePrice = c.sale;
        TF_Jxchz w;
        open(w);
        for (const QString &field : {u"gl_kczje"_s, u"rkzje"_s, u"glkczje"_s})
            EXPECT_EQ(w.grid()->isColumnShown(field), c.costShown) << field.toStdString();
        EXPECT_EQ(w.grid()->isColumnShown(u"ckzje"_s), c.saleShown);
        EXPECT_EQ(!child<QCheckBox>(w, u"chkCbj"_s)->isHidden(), c.costShown);
        EXPECT_EQ(child<QAbstractButton>(w, u"btn_Prin"_s)->isEnabled(), c.costShown && c.saleShown);
    }
}

TEST_F(SummaryWindowTest, PrintsTheListAndExportsEvenWhenEmpty)
{
    TF_Jxchz w;
    open(w);
    child<QAbstractButton>(w, u"btn_Prin"_s)->click();
    ASSERT_EQ(m_printed, QStringList{u"jxchzb"_s});
    ASSERT_EQ(m_inputs.datasets.size(), 1);
    EXPECT_EQ(m_inputs.datasets[0].name, u"jxchzb"_s);
    EXPECT_EQ(m_inputs.datasets[0].rows.size(), 1);
    // The print variables carry the first and last date of the queried period.
    EXPECT_EQ(m_inputs.variables.value(u"date1"_s), u"2026-12-01"_s);
    EXPECT_EQ(m_inputs.variables.value(u"date2"_s), u"2026-12-12"_s);

    w.keywordBox()->setText(u"无此商品"_s);
    w.runQuery();
    ASSERT_EQ(w.grid()->rowCount(), 0);
    m_files.queue(QString()); // the user cancels the save dialog
    child<QAbstractButton>(w, u"btn_Export"_s)->click();
    // One caption shows the save dialog was still offered with no rows.
    EXPECT_EQ(m_files.captions().size(), 1);
    // Nothing to print on an empty list.
    child<QAbstractButton>(w, u"btn_Prin"_s)->click();
    // Print with no rows sends nothing, so the count stays at the one earlier print.
    EXPECT_EQ(m_printed.size(), 1);
}

TEST_F(SummaryWindowTest, RepricingAsksThenRunsAndIsAcceptedOnlyAfterARun)
{
    TF_Jxctj_Tb d;
    d.formActivate();
    EXPECT_EQ(child<DateEdit>(d, u"tdate1"_s)->dateText(), u"2026-11-01"_s);
    saveScreenshot(d, u"jxctj_tb"_s);
    const QString question = u"价格同步会修改数据，\r\n\r\n并且不可恢复。现在是否同步？"_s;

    // The sale's cost 10 is already the cost of its date: make it 7.
    {
        Db::Tx tx;
        // Setting the sale's unit cost to 7 gives the sync a difference to correct.
        Db::execSql(u"update jxc_goodslist set gl_cbj=7 where gl_flag='xs'"_s);
        tx.commit();
    }
    // Answering No to the warning leaves the dialog rejected and the stored cost at 7.
    m_messages.queue(Dialogs::Answer::No);
    d.btnSaveClick();
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    EXPECT_EQ(m_messages.texts(), QStringList{question});
    EXPECT_EQ(number(u"select gl_cbj from jxc_goodslist where gl_flag='xs'"_s), 7);

    m_messages.clear();
    // After a new activation, Yes runs the sync, reports completion, accepts the dialog and sets
    // the cost back to 10, the price of both receipts.
    d.formActivate();
    m_messages.queue(Dialogs::Answer::Yes);
    d.btnSaveClick();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(m_messages.texts(), (QStringList{question, u"单价同步完成！"_s}));
    EXPECT_EQ(number(u"select gl_cbj from jxc_goodslist where gl_flag='xs'"_s), 10);
}

} // namespace
