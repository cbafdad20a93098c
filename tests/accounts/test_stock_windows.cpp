/*
 * Drives the stock query window and the stock detail window against a small posted ledger, and
 * checks what they list, draw, print and export. The fixture posts and reviews three documents for
 * A-01 through post(), registers the forms afresh, and sends every print to a hook that records
 * the report name and its inputs. Each test opens a window with formActivate() before reading its
 * grid. Grids are read only through their shown rows, so filters count. Message answers and file
 * dialogs come from queued fixture answers, and modal windows are handled by a ModalScript keyed
 * by form name.
 */
#include "accounts.h"
#include "apppaths.h"
#include "datagrid.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "formregistry.h"
#include "gridlayout.h"
#include "ledger/commands.h"
#include "ledger/kinds.h"
#include "ledgerfixture.h"
#include "modalscript.h"
#include "reportseam.h"
#include "services/session.h"
#include "tf_jxcmx.h"
#include "tf_kccx.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QLineEdit>
#include <QSpinBox>

using namespace Qt::Literals::StringLiterals;

namespace {

// 库存查询 and 进销存明细表 in December 2026 (the clock's month), every right:
// G1 stock 3 under its minimum 5, G2 stock 5 at its minimum, G0 stock 0,
// and the imported goods "A-01" with a receipt, a sale and a later receipt
// this month.
class StockWindowTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
        Session::State &s = Session::state();
        // Both price rights start on, so cost and sale columns and the print button are available;
        // later tests turn one off to see them hidden.
        s.rightShowCost = u"1"_s;
        s.rightShowSalePrice = u"1"_s;
        s.paramAllowZeroStockIssue = u"1"_s;
        makeGoods(u"G0"_s, u"垫片"_s);
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 2, 3);
        makeGoods(u"G2"_s, u"螺母"_s, u"个"_s, 2, 5);
        makeGoods(u"A-01"_s, u"扳手"_s);
        Db::Tx tx;
        // The minimum of 5 is committed before any posting, so the windows read it: G1's stock of
        // 3 is under it and G2's 5 equals it.
        Db::execSql(u"update jxc_goods set g_zdkc=5 where g_sn in ('G1','G2')"_s);
        tx.commit();
        // Posting order gives A-01 a running stock of 10 after this receipt, 6 after the sale of 4
        // and 11 after the second receipt of 5; the detail tests rely on these three rows.
        m_receipt = post({.kind = u"CJ"_s, .date = u"2026-12-02"_s,
                          .lines = {{.goods = u"A-01"_s, .qty = 10, .price = 10}}});
        m_sale = post({.kind = u"XS"_s, .date = u"2026-12-05"_s,
                       .lines = {{.goods = u"A-01"_s, .qty = 4, .price = 20}}});
        post({.kind = u"CJ"_s, .date = u"2026-12-08"_s,
              .lines = {{.goods = u"A-01"_s, .qty = 5, .price = 10}}});
        // Clearing before registering gives each test new form instances from the registry, so no
        // form state carries over from an earlier test.
        FormRegistry::instance().clear();
        Accounts::registerForms();
        // The hook replaces real printing: it appends each report name and keeps the last inputs
        // so tests can check datasets and variables.
        ReportSeam::setHook([this](const QString &name, const Report::Inputs &inputs) {
            m_printed << name;
            m_inputs = inputs;
        });
    }

    void TearDown() override
    {
        // Resetting the hook drops the lambda that captures this fixture, so a later print cannot
        // reach a destroyed test object.
        ReportSeam::setHook({});
        FormRegistry::instance().clear();
        LedgerTest::TearDown();
    }

    // Creates the document, finds its id in the kind's header table by its number, answers yes to
    // every question the review check raises, and reviews it, expecting success; the number is
    // returned for later locate calls.
    QString post(const Document &d)
    {
        const QString number = makeDocument(d);
        const Ledger::Kind &k = Ledger::kind(d.kind);
        const qint64 id = value(u"select id from "_s + k.header + u" where gl_djh=?"_s, {number}).toLongLong();
        const Ledger::Answers yes = Ledger::Answers::allOf(Ledger::checkReview(d.kind, id));
        EXPECT_TRUE(Ledger::review(d.kind, id, {std::nullopt, yes}).done());
        return number;
    }

    static void open(FormDialog &w) { w.formActivate(); }

    // A missing child is recorded as a non-fatal failure that names it, and nullptr is returned.
    template<class T>
    static T *child(QWidget &w, const QString &name)
    {
        T *found = w.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // Only shown rows are read, in display order, so rows a filter removed are left out.
    static QStringList column(const DataGrid &grid, const QString &field)
    {
        QStringList out;
        for (int row : grid.shownRows())
            out << grid.text(row, field);
        return out;
    }

    QString m_receipt, m_sale;
    QStringList m_printed;
    Report::Inputs m_inputs;
};

TEST_F(StockWindowTest, StockQueryDrawsLowStockRedAndFiltersByRange)
{
    TF_Kccx w;
    open(w);
    DataGrid &grid = *w.grid();
    EXPECT_EQ(column(grid, u"g_sn"_s), (QStringList{u"A-01"_s, u"G0"_s, u"G1"_s, u"G2"_s}));
    QStringList low;
    for (int row : grid.shownRows()) {
        // Low is strictly under the minimum: G1 with 3 under 5 is low, while G2 with 5 at its
        // minimum is not.
        if (w.isLow(row))
            low << grid.text(row, u"g_sn"_s);
    }
    EXPECT_EQ(low, QStringList{u"G1"_s});
    // In the listed order the third shown row is G1; its colour is read from model row 2, the same
    // position.
    const int g1 = grid.shownRows().at(2);
    EXPECT_EQ(grid.model()->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red))
        << grid.text(g1, u"g_sn"_s).toStdString();
    // The footer puts the count label under the code column and the count, 4, under the name
    // column.
    EXPECT_EQ(grid.footerText(u"g_sn"_s), u"记录数："_s);
    EXPECT_EQ(grid.footerText(u"g_name"_s), u"4"_s);
    w.resize(1200, 400);
    saveScreenshot(w, u"kccx"_s);

    // The box enables the range without a query; the query takes it.
    auto *ranged = child<QCheckBox>(w, u"chkKc"_s);
    EXPECT_FALSE(child<QSpinBox>(w, u"tkc1"_s)->isEnabled());
    ranged->setChecked(true);
    EXPECT_TRUE(child<QSpinBox>(w, u"tkc1"_s)->isEnabled());
    // Checking the box only enables the spin boxes; the grid keeps all 4 rows until runQuery
    // applies the range.
    EXPECT_EQ(grid.rowCount(), 4);
    w.runQuery();
    // With the spin boxes at their starting values only G0, whose stock is 0, falls in the range.
    EXPECT_EQ(column(grid, u"g_sn"_s), QStringList{u"G0"_s});

    // The next opening sets the range back.
    open(w);
    EXPECT_FALSE(ranged->isChecked());
    EXPECT_EQ(grid.rowCount(), 4);
}

TEST_F(StockWindowTest, TheDetailOfOneGoodsIsOpenedUnderItsNameAndForgottenAfterwards)
{
    auto *w = FormRegistry::instance().form<TF_Kccx>(u"TF_Kccx"_s);
    open(*w);
    w->keywordBox()->setText(u"A-01"_s);
    w->runQuery();
    ASSERT_EQ(column(*w->grid(), u"g_sn"_s), QStringList{u"A-01"_s});

    // Runs when TF_Jxcmx shows modally: the detail opened for A-01 carries the goods name in its
    // title, A-01 in its keyword box and chkJq checked, and lists its three documents in posting
    // order.
    ModalScript script({{u"TF_Jxcmx"_s, [this](QWidget *modal) {
        auto *detail = static_cast<TF_Jxcmx *>(modal);
        EXPECT_EQ(detail->windowTitle(), u"商品库存明细表(扳手)"_s);
        EXPECT_EQ(detail->keywordBox()->text(), u"A-01"_s);
        EXPECT_TRUE(child<QCheckBox>(*detail, u"chkJq"_s)->isChecked());
        EXPECT_EQ(column(*detail->grid(), u"dnote"_s),
                  (QStringList{u"采购入库单"_s, u"商品销售单"_s, u"采购入库单"_s}));
        detail->resize(1400, 400);
        saveScreenshot(*detail, u"jxcmx_from_kccx"_s);
        // Rejecting closes the modal, so click() returns and the script can report done.
        detail->reject();
    }}});
    child<QAbstractButton>(*w, u"btn_ChaKan"_s)->click();
    EXPECT_TRUE(script.done());

    // Opened again on its own, the detail has the default title, an empty keyword and chkJq
    // unchecked: nothing of the A-01 opening is kept.
    auto *detail = FormRegistry::instance().form<TF_Jxcmx>(u"TF_Jxcmx"_s);
    open(*detail);
    EXPECT_EQ(detail->windowTitle(), u"进销存明细表"_s);
    EXPECT_EQ(detail->keywordBox()->text(), QString());
    EXPECT_FALSE(child<QCheckBox>(*detail, u"chkJq"_s)->isChecked());
}

TEST_F(StockWindowTest, TheSavedLayoutComesBackWhileRightsStillHidePrices)
{
    {
        TF_Kccx w;
        open(w);
        QList<Grid::ColumnState> states = w.grid()->columnStates();
        // After the swap g_name is first, and the width 222 goes to it, as the check after
        // reopening shows.
        std::swap(states[0], states[1]);
        states[0].width = 222;
        w.grid()->restoreColumnStates(states);
        GridLayout::saveGridLayout(TF_Kccx::layoutName, *w.grid());
        EXPECT_EQ(m_messages.texts(), QStringList{u"布局调整成功！"_s});
    }
    // With cost hidden, the next window still gets the saved order and width, but the four cost
    // columns stay hidden and printing is disabled.
    Session::state().rightShowCost = u"0"_s;
    TF_Kccx w;
    open(w);
    EXPECT_EQ(w.grid()->shownFields().mid(0, 2), (QStringList{u"g_name"_s, u"g_sn"_s}));
    EXPECT_EQ(w.grid()->columnWidth(u"g_name"_s), 222);
    for (const QString &field : {u"g_pjjj"_s, u"kcpjje"_s, u"g_jj"_s, u"hsje"_s})
        EXPECT_FALSE(w.grid()->isColumnShown(field)) << field.toStdString();
    EXPECT_FALSE(child<QAbstractButton>(w, u"btn_Prin"_s)->isEnabled());
}

TEST_F(StockWindowTest, ThePopupItemDefinesOrSavesTheLayout)
{
    TF_Kccx w;
    open(w);
    QAction *item = w.layoutMenu()->actions().at(0);
    // The item's text is set each time the grid asks for its popup, so the text is read after the
    // request.
    emit w.grid()->popupRequested(QPoint());
    EXPECT_EQ(item->text(), u"定义列表布局(&B)"_s);

    // Armed by the layout tip: the item saves the list's layout.
    Session::handOver().layoutEditing = u"1"_s;
    emit w.grid()->popupRequested(QPoint());
    EXPECT_EQ(item->text(), u"保存当前列表布局(&B)"_s);
    item->trigger();
    EXPECT_EQ(m_messages.texts(), QStringList{u"布局调整成功！"_s});
    // Triggering writes the layout file under the window's layout name and clears the flag, so the
    // next popup defines again.
    EXPECT_TRUE(QFile::exists(GridLayout::layoutFile(TF_Kccx::layoutName)));
    EXPECT_EQ(Session::handOver().layoutEditing, QString());
}

TEST_F(StockWindowTest, StockQueryPrintsTheShownRowsWithTheClass)
{
    TF_Kccx w;
    open(w);
    // Begins-with G keeps G0, G1 and G2, so the dataset carries the 3 shown rows rather than all 4
    // loaded ones.
    w.grid()->setFilter({{u"g_sn"_s, Grid::Criterion::Op::BeginsWith, u"G"_s}});
    child<QAbstractButton>(w, u"btn_Prin"_s)->click();
    ASSERT_EQ(m_printed, QStringList{u"kccx"_s});
    EXPECT_EQ(m_inputs.datasets[0].name, u"frxDB_Goods"_s);
    EXPECT_EQ(m_inputs.datasets[0].rows.size(), 3);
    EXPECT_EQ(m_inputs.variables.value(u"goodsclass"_s), u"所有类别"_s);

    // Export only with rows.
    w.keywordBox()->setText(u"无此商品"_s);
    w.runQuery();
    child<QAbstractButton>(w, u"btn_Export"_s)->click();
    // The query for an unknown goods leaves no rows, and export then opens no file dialog.
    EXPECT_TRUE(m_files.captions().isEmpty());
}

TEST_F(StockWindowTest, CancelReviewFromTheDetailRemovesTheRowsAndRecomputesLaterStock)
{
    TF_Jxcmx w;
    open(w);
    DataGrid &grid = *w.grid();
    ASSERT_EQ(column(grid, u"gl_kc"_s), (QStringList{u"10"_s, u"6"_s, u"11"_s}));
    ASSERT_TRUE(grid.locate(u"gl_djh"_s, m_sale));

    // No: nothing changes.
    m_messages.queue(Dialogs::Answer::No);
    child<QAbstractButton>(w, u"btn_Qxsh"_s)->click();
    EXPECT_EQ(m_messages.texts(),
              QStringList{u"您的操作将取消当前选中的已审核单据："_s + m_sale + u"，确认吗？"_s});
    EXPECT_EQ(grid.rowCount(), 3);

    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    child<QAbstractButton>(w, u"btn_Qxsh"_s)->click();
    EXPECT_EQ(column(grid, u"gl_djh"_s).contains(m_sale), false);
    // Removing the sale of 4 recomputes the later receipt's running stock from 11 to 10 + 5 = 15.
    EXPECT_EQ(column(grid, u"gl_kc"_s), (QStringList{u"10"_s, u"15"_s}));
    // The current row moves to the second shown row, the receipt that followed the sale.
    EXPECT_EQ(grid.currentRow(), grid.shownRows().at(1));
}

TEST_F(StockWindowTest, CancelReviewShowsTheRefusalAndIgnoresRowsOfNoStockKind)
{
    // This role lacks the right to cancel review of sales, so the click only shows the refusal.
    makeRole(u"100002"_s, {.xsgl = rightString({1, 2, 3}), .qtcz = rightString({12, 13})});
    makeOperator(u"clerk"_s, u"100002"_s);
    loginAs(u"clerk"_s);
    // An opening-stock row for G0 appears in the detail; cancel review on it shows no message and
    // changes no rows.
    addOpeningRow(u"G0"_s, u"2026-12-01"_s, 2, 1);

    TF_Jxcmx w;
    open(w);
    DataGrid &grid = *w.grid();
    const int before = grid.rowCount();
    ASSERT_TRUE(grid.locate(u"gl_djh"_s, m_sale));
    child<QAbstractButton>(w, u"btn_Qxsh"_s)->click();
    EXPECT_EQ(m_messages.texts(), QStringList{u"您没有取消审核商品销售单的权限！"_s});
    EXPECT_EQ(grid.rowCount(), before);

    m_messages.clear();
    ASSERT_TRUE(grid.locate(u"dnote"_s, u"期初数"_s));
    child<QAbstractButton>(w, u"btn_Qxsh"_s)->click();
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(grid.rowCount(), before);
}

TEST_F(StockWindowTest, PriceCheckRepricesAndListsAgainWhenItRan)
{
    {
        Db::Tx tx;
        // The sale's stored cost becomes 7 a unit, 28 for its 4 units, so the price check has
        // something to correct.
        Db::execSql(u"update jxc_goodslist set gl_cbj=7,gl_zcb=28 where gl_djh=?"_s, {m_sale});
        tx.commit();
    }
    TF_Jxcmx w;
    open(w);
    // With chkCbj checked the out-price column shows cost, here the 7 set above.
    child<QCheckBox>(w, u"chkCbj"_s)->setChecked(true);
    ASSERT_TRUE(w.grid()->locate(u"gl_djh"_s, m_sale));
    EXPECT_EQ(w.grid()->currentText(u"ckdj"_s), u"7"_s);

    // Yes answers the confirmation before the repricing dialog, whose script then clicks its save
    // button.
    m_messages.queue(Dialogs::Answer::Yes);
    ModalScript script({{u"TF_Jxctj_Tb"_s, [](QWidget *modal) {
        static_cast<QAbstractButton *>(modal->findChild<QAbstractButton *>(u"btnSave"_s))->click();
    }}});
    child<QAbstractButton>(w, u"btn_Jghd"_s)->click();
    EXPECT_TRUE(script.done());
    ASSERT_TRUE(w.grid()->locate(u"gl_djh"_s, m_sale));
    // After the run the list is queried again: the cost is back to 10 and the out amount is 4 × 10
    // = 40.
    EXPECT_EQ(w.grid()->currentText(u"ckdj"_s), u"10"_s);
    EXPECT_EQ(w.grid()->currentText(u"ckje"_s), u"40"_s);
}

TEST_F(StockWindowTest, DetailRightsHidePricesAndThePrint)
{
    Session::state().rightShowSalePrice = u"0"_s;
    TF_Jxcmx w;
    open(w);
    EXPECT_FALSE(w.grid()->isColumnShown(u"ckdj"_s));
    EXPECT_FALSE(w.grid()->isColumnShown(u"ckje"_s));
    EXPECT_TRUE(w.grid()->isColumnShown(u"rkje"_s));
    EXPECT_FALSE(child<QAbstractButton>(w, u"btn_Prin"_s)->isEnabled());

    Session::state().rightShowSalePrice = u"1"_s;
    // Reactivating reads the rights again, so printing works and sends the detail's three rows.
    open(w);
    child<QAbstractButton>(w, u"btn_Prin"_s)->click();
    ASSERT_EQ(m_printed, QStringList{u"jxcmxb"_s});
    EXPECT_EQ(m_inputs.datasets[0].name, u"jxcmxb"_s);
    EXPECT_EQ(m_inputs.datasets[0].rows.size(), 3);
}

} // namespace
