/*
 * Drives the purchase receipt and return pickers and line editors, both on their own and through
 * the receipt window's commands. Pickers stage goods as rows in a staging table read through
 * Staging::stagedRows. A picker's OK copies the staged rows into receipt lines, under the entry
 * number or under a fresh one, and canClose's question saves, discards or keeps what is staged.
 * Line editors price a single line, convert boxes to base units and check quantities before they
 * stage or write it. Window tests register the forms with FormRegistry, answer each modal form
 * through ModalScript, then read back lines, headers and the window's fields.
 */
#include "cgjh_support.h"
#include "classtree.h"
#include "goodseditoropening.h"
#include "ledger/staging.h"
#include "purchasepickers.h"

#include <QCheckBox>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// The pickers and line editors of the purchase receipt and return, driven
// by their commands on the fixture of the receipt window (goods G1 and G2,
// supplier 200001, operators admin and 张三, 2019-04-06).
class PurchasePickerTest : public CgjhTest
{
protected:
    // Adds G3 so that every picker lists three goods, and sets the search-on-enter parameter to 0
    // before each test; the search test filters by setText alone, with no Enter.
    void SetUp() override
    {
        CgjhTest::SetUp();
        makeGoods(u"G3"_s, u"垫圈"_s, u"个"_s, 3, 0);
        Session::state().paramSearchOnEnter = u"0"_s;
        run(u"update jxc_goods set g_cgpl=case g_sn when 'G1' then 9 when 'G2' then 5 else 1 end"_s);
    }

    // Finds a child by object name, recording a non-fatal failure that names it when none exists.
    template<class T>
    T *in(QWidget &form, const QString &name)
    {
        T *found = form.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // Params aimed at the receipt window's entry, with the fixture's number, date and supplier;
    // the number can be overridden.
    GoodsPicker::Params entryTarget(const QString &number = u"CJ19040610001"_s)
    {
        GoodsPicker::Params p;
        p.target = GoodsPicker::Target::Entry;
        p.number = number;
        p.date = u"2019-04-06"_s;
        p.supplier = u"200001"_s;
        return p;
    }

    // Types into a number field as a user does, so that its typed-text
    // handlers run.
    void type(QWidget &form, NumberEdit *edit, const QString &text)
    {
        // Key clicks only reach a window that is active, so the form is shown and awaited first.
        if (!form.isVisible()) {
            form.show();
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        }
        edit->setFocus(Qt::OtherFocusReason);
        // Selecting all first makes the keys replace the value: an edit holding 1 that is typed
        // "7" reads 7, not 17.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Each staged row as code@quantity, for example "G2@2", sorted so that the order of staging
    // does not matter.
    QStringList stagedGoods()
    {
        QStringList out;
        for (const Db::Row r : Staging::stagedRows())
            out << r.text(u"g_sn"_s) + u'@' + r.text(u"ts_sl"_s);
        out.sort();
        return out;
    }
};

TEST_F(PurchasePickerTest, ReceiptPickerAsksOnceForGoodsAlreadyOnTheReceipt)
{
    struct Case
    {
        const char *name;
        Dialogs::Answer answer;
        QStringList staged;
    };
    const Case cases[] = {
        {"No stages the others", Dialogs::Answer::No, {u"G2@2"_s, u"G3@2"_s}},
        {"Yes stages all", Dialogs::Answer::Yes, {u"G1@2"_s, u"G2@2"_s, u"G3@2"_s}},
    };
    // G1 is already on the entry under the default number, so selecting all three goods raises the
    // duplicate question.
    addLines(u"CJ"_s, u"CJ19040610001"_s, {{u"G1"_s, 1, 10}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TF_Cgjh_Add picker;
        picker.setParams(entryTarget());
        picker.formActivate();
        DataGrid *list = in<DataGrid>(picker, u"cxGridView"_s);
        ASSERT_EQ(list->rowCount(), 3);
        in<QtyEdit>(picker, u"tsl"_s)->setValue(2);
        list->selectAll();
        m_messages.clear();
        // One answer covers the whole selection, as the single expected message shows.
        m_messages.queue(c.answer);
        picker.btnSeleClick();
        EXPECT_EQ(m_messages.texts(), QStringList{u"该商品已添加，需要重复添加吗？"_s});
        EXPECT_EQ(stagedGoods(), c.staged);
        // cxGrid1 lists the staged rows, one per staged goods.
        EXPECT_EQ(in<DataGrid>(picker, u"cxGrid1"_s)->rowCount(), c.staged.size());
        if (c.answer == Dialogs::Answer::Yes)
            saveScreenshot(picker, u"cgjh_add_staged"_s);

        // A default quantity of 0 is refused for several goods.
        in<QtyEdit>(picker, u"tsl"_s)->setValue(0);
        m_messages.clear();
        picker.btnSeleClick();
        EXPECT_EQ(m_messages.texts(), QStringList{u"默认添加数量必须大于0！"_s});
        EXPECT_EQ(stagedGoods(), c.staged);
        // canClose asks about the unsaved staging, and No discards it, so the next case and the
        // check after the loop start from an empty staging table.
        m_messages.queue(Dialogs::Answer::No);
        EXPECT_TRUE(picker.canClose());
    }
    EXPECT_TRUE(Staging::stagedRows().isEmpty());
}

TEST_F(PurchasePickerTest, ReceiptPickerListsTheSuppliersReviewedGoodsAndAClassPage)
{
    // G2 is on a reviewed receipt of 200001; G3 appears only on a pending one.
    const QString reviewed = makeDocument({u"CJ"_s, u"2019-04-01"_s, u"200001"_s, {{u"G2"_s, 1, 5}}});
    review(reviewed);
    makeDocument({u"CJ"_s, u"2019-04-02"_s, u"200001"_s, {{u"G3"_s, 1, 3}}});
    TF_Cgjh_Add picker;
    picker.setParams(entryTarget());
    picker.formActivate();
    // With chkGhs checked, only goods from this supplier's reviewed receipts are listed: G2, but
    // not G3.
    in<QCheckBox>(picker, u"chkGhs"_s)->click();
    DataGrid *list = in<DataGrid>(picker, u"cxGridView"_s);
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->text(0, u"g_sn"_s), u"G2"_s);
    in<QCheckBox>(picker, u"chkGhs"_s)->click();
    // Unchecking lists all three again, with the count 3 in the g_name footer.
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->footerText(u"g_sn"_s), u"合计："_s);
    EXPECT_EQ(list->footerText(u"g_name"_s), u"3"_s);

    // The search filters the shown page by any of its fields.
    auto *search = in<SearchBox>(picker, u"tkey"_s);
    // "垫" matches only G3's name; "g" matches all three codes, so the match ignores case.
    search->setText(u"垫"_s);
    EXPECT_EQ(list->shownRowCount(), 1);
    search->setText(u"g"_s);
    EXPECT_EQ(list->shownRowCount(), 3);

    // The class page shows the goods of the first leaf class.
    picker.showPage(1);
    EXPECT_EQ(picker.goodsGrid()->objectName(), u"cxGridGoods2View"_s);
    const QString classCode = in<ClassTree>(picker, u"DBTreeView"_s)->currentCode();
    EXPECT_FALSE(classCode.isEmpty());
    // The page's row count must equal goodsList over receiptGoodsFilter for the tree's current
    // class code.
    EXPECT_EQ(picker.goodsGrid()->rowCount(),
              Staging::goodsList(Staging::receiptGoodsFilter({}, false, classCode)).count());

    // With double-click picking, a double click stages the goods at the
    // default quantity without the editor.
    Session::state().paramPickOnDoubleClick = u"1"_s;
    search->clear();
    DataGrid *classList = picker.goodsGrid();
    ASSERT_GT(classList->shownRowCount(), 0);
    in<QtyEdit>(picker, u"tsl"_s)->setValue(4);
    classList->setCurrentRow(classList->shownRows().first());
    // Emitted directly, as the grid's double-click signal; the goods is staged at the 4 set in
    // tsl.
    emit classList->rowDoubleClicked(classList->currentRow());
    EXPECT_EQ(stagedGoods(), QStringList{classList->currentText(u"g_sn"_s) + u"@4"_s});
    saveScreenshot(picker, u"cgjh_add_class_page"_s);
}

TEST_F(PurchasePickerTest, PickerKeysWorkWithTheFocusInTheSearchBox)
{
    TF_Cgjh_Add picker;
    picker.setParams(entryTarget());
    picker.formActivate();
    picker.show();
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    auto *search = in<SearchBox>(picker, u"tkey"_s);
    search->setFocus(Qt::OtherFocusReason);
    DataGrid *list = in<DataGrid>(picker, u"cxGridView"_s);
    list->selectAll();
    // With the focus in the search box, F8 stages the three selected goods, Delete asks and, after
    // Yes, removes one, and F5 closes the picker and writes the remaining two as receipt lines.
    QTest::keyClick(search, Qt::Key_F8);
    EXPECT_EQ(stagedGoods().size(), 3);
    m_messages.queue(Dialogs::Answer::Yes);
    QTest::keyClick(search, Qt::Key_Delete);
    EXPECT_EQ(stagedGoods().size(), 2);
    QTest::keyClick(search, Qt::Key_F5);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(receiptLines().size(), 2);
    EXPECT_EQ(m_messages.texts(), QStringList{u"您确定要删除当前选中的商品吗！"_s});
}

TEST_F(PurchasePickerTest, ReceiptPickerOkCopiesUnderTheEntryNumberOrAFreshOne)
{
    // Only another operator's lines hold the entry number: the copy moves
    // to a fresh number, which the window takes.
    addLines(u"CJ"_s, u"CJ19040610001"_s, {{u"G2"_s, 1, 5}}, u"张三"_s);
    open();
    TF_Cgjh_Add picker;
    picker.setParams(entryTarget());
    picker.formActivate();
    // OK with nothing staged copies nothing and leaves 张三's G2 line alone.
    picker.btnOKClick();
    EXPECT_FALSE(picker.result().copied);
    EXPECT_EQ(receiptLines(), QStringList{u"CJ19040610001:G2:张三"_s});

    picker.formActivate();
    // Staged directly, without going through the list.
    Staging::addStagedRow(Staging::pickedRow(u"G1"_s, 3));
    Staging::addStagedRow(Staging::pickedRow(u"G3"_s, 1));
    picker.btnOKClick();
    EXPECT_TRUE(picker.result().copied);
    // Number 10001 is held only by 张三's line, so the copy goes to CJ19040610002, and the staging
    // table is emptied afterwards.
    EXPECT_EQ(picker.result().number, u"CJ19040610002"_s);
    EXPECT_EQ(receiptLines(), (QStringList{u"CJ19040610001:G2:张三"_s, u"CJ19040610002:G1:admin"_s,
                                           u"CJ19040610002:G3:admin"_s}));
    EXPECT_TRUE(Staging::stagedRows().isEmpty());
}

TEST_F(PurchasePickerTest, PickerCloseQuestionKeepsSavesOrDiscards)
{
    addLines(u"CJ"_s, u"CJ19040610001"_s, {{u"G2"_s, 1, 5}});
    const QStringList before = receiptLines();
    TF_Cgjh_Add picker;
    picker.setParams(entryTarget());
    picker.formActivate();
    Staging::addStagedRow(Staging::pickedRow(u"G1"_s, 1));

    // Cancel keeps the picker open with its staged row; No closes it and drops the row, leaving
    // the lines unchanged; Yes writes the staged G1 beside the G2 line. The same question is asked
    // all three times.
    m_messages.queue(Dialogs::Answer::Cancel);
    EXPECT_FALSE(picker.canClose());
    EXPECT_EQ(Staging::stagedRows().count(), 1);
    m_messages.queue(Dialogs::Answer::No);
    EXPECT_TRUE(picker.canClose());
    EXPECT_EQ(receiptLines(), before);
    EXPECT_TRUE(Staging::stagedRows().isEmpty());

    Staging::addStagedRow(Staging::pickedRow(u"G1"_s, 1));
    m_messages.queue(Dialogs::Answer::Yes);
    EXPECT_TRUE(picker.canClose());
    EXPECT_EQ(receiptLines().size(), 2);
    EXPECT_EQ(m_messages.texts(), QStringList(3, u"当前单据还未保存，是否保存？"_s));
}

TEST_F(PurchasePickerTest, PendingTargetAddsToTheFocusedDocumentAndRetotals)
{
    const QString number = makeDocument({u"CJ"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 1, 10}}});
    TF_Cgjh_Add picker;
    GoodsPicker::Params p;
    // Pending target: the goods go to the header given by headerId, not to the entry.
    p.target = GoodsPicker::Target::Pending;
    p.headerId = headerIdOf(number);
    p.supplier = u"200001"_s;
    picker.setParams(p);
    picker.formActivate();
    Staging::addStagedRow(Staging::pickedRow(u"G2"_s, 2));
    picker.btnOKClick();
    EXPECT_TRUE(picker.result().copied);
    EXPECT_EQ(receiptLines(), (QStringList{number + u":G1:admin"_s, number + u":G2:admin"_s}));
    // 1 × 10 for G1 plus 2 × 5 for G2 gives the new due of 20.
    EXPECT_EQ(value(u"select j_yfje from jxc_jhd where gl_djh=?"_s, {number}), u"20"_s);
}

TEST_F(PurchasePickerTest, ReceiptEditorPricesAmountsAndUnits)
{
    Session::State &s = Session::state();
    // Aux units on, with a box of 12 G1 priced at 120.5.
    s.paramAuxUnits = u"1"_s;
    addUnit(u"G1"_s, u"箱"_s, 12);
    run(u"update jxc_goodsdw set g_pjjj=120.5 where g_sn='G1' and dw_name='箱'"_s);

    struct Case
    {
        const char *name;
        const char *roundTotals;
        const char *unit;  // "" = the base unit
        const char *price; // typed; "" = as loaded
        const char *qty;
        const char *amount; // typed; "" = computed
        double storedPrice, storedQty, storedAmount, baseQty;
    };
    // Typed amount 50 over quantity 4 gives price 12.5. Two boxes at 120.5 give 241, or 24 base
    // units (2 × 12). With rounding and 0 total decimals, 2.5 × 3 = 7.5 is stored as 8.
    const Case cases[] = {
        {"amount typed gives the price", "0", "", "0", "4", "50", 12.5, 4, 50, 4},
        {"box price of the unit", "0", "箱", "", "2", "", 120.5, 2, 241, 24},
        {"totals rounded to units", "1", "", "2.5", "3", "", 2.5, 3, 8, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s.paramRoundTotals = QString::fromLatin1(c.roundTotals);
        s.paramTotalDecimals = u"0"_s;
        // Cleared so that each case leaves exactly one staged row to check.
        run(u"delete from jxc_tempspxf"_s);
        TF_Cgjh_Sele editor;
        LineEditor::Params p;
        p.mode = LineEditor::Mode::NewStagedRow;
        p.goods = u"G1"_s;
        p.supplier = u"200001"_s;
        editor.setParams(p);
        editor.formActivate();
        const QString unit = QString::fromUtf8(c.unit);
        if (!unit.isEmpty()) {
            auto *combo = in<QComboBox>(editor, u"comDw"_s);
            combo->setCurrentIndex(combo->findText(unit));
            // setCurrentIndex does not emit activated, which is a user-only signal, so the test
            // raises it so that the editor switches unit.
            emit combo->activated(combo->currentIndex());
            EXPECT_EQ(in<QLabel>(editor, u"dwname"_s)->text(), unit);
        }
        if (*c.price)
            type(editor, in<MoneyEdit>(editor, u"tgpjjj"_s), QString::fromLatin1(c.price));
        type(editor, in<QtyEdit>(editor, u"tsl"_s), QString::fromLatin1(c.qty));
        if (*c.amount)
            type(editor, in<MoneyEdit>(editor, u"tzje"_s), QString::fromLatin1(c.amount));
        editor.btnOKClick();
        const Db::Rows rows = Staging::stagedRows();
        ASSERT_EQ(rows.count(), 1);
        EXPECT_EQ(rows[0].number(u"ts_dj"_s), c.storedPrice);
        EXPECT_EQ(rows[0].number(u"ts_sl"_s), c.storedQty);
        EXPECT_EQ(rows[0].number(u"ts_zje"_s), c.storedAmount);
        EXPECT_EQ(rows[0].number(u"ts_zsl"_s), c.baseQty);
        EXPECT_TRUE(editor.result().written);
    }
}

TEST_F(PurchasePickerTest, ReceiptEditorRefusesQuantityZeroAndKeepsTheLastQuantity)
{
    TF_Cgjh_Sele editor;
    LineEditor::Params p;
    // Only the goods is set; no mode is given.
    p.goods = u"G1"_s;
    editor.setParams(p);
    editor.formActivate();
    EXPECT_EQ(in<QtyEdit>(editor, u"tsl"_s)->value(), 1);
    type(editor, in<QtyEdit>(editor, u"tsl"_s), u"0"_s);
    editor.btnOKClick();
    EXPECT_EQ(m_messages.texts(), QStringList{u"数量不能为0！"_s});
    EXPECT_TRUE(Staging::stagedRows().isEmpty());
    type(editor, in<QtyEdit>(editor, u"tsl"_s), u"7"_s);
    editor.btnOKClick();
    // Reactivated, the editor opens at 7, the last quantity accepted, instead of 1.
    editor.formActivate();
    EXPECT_EQ(in<QtyEdit>(editor, u"tsl"_s)->value(), 7);
}

TEST_F(PurchasePickerTest, ReceiptEditorHistoryAndAPendingLineEdit)
{
    Session::State &s = Session::state();
    s.paramShowSupplierHistory = u"1"_s;
    s.paramAuxUnits = u"1"_s;
    addUnit(u"G1"_s, u"箱"_s, 12);
    // Eleven receipts of 200001 with G1 quantities 1 to 11, all at 10.
    for (int i = 1; i <= 11; ++i)
        makeDocument({u"CJ"_s, u"2019-04-01"_s, u"200001"_s, {{u"G1"_s, double(i), 10}}});
    // Another supplier's line of 99, which must not appear in this supplier's history.
    makeDocument({u"CJ"_s, u"2019-04-01"_s, u"100001"_s, {{u"G1"_s, 99, 10}}});
    const QString pending = makeDocument(
        {u"CJ"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 1, 10}, {u"G2"_s, 1, 5}}, unset, unset, 1,
         {}, {}, u"张三"_s});
    const qint64 headerId = headerIdOf(pending);
    const qint64 line = lineIds(u"CJ"_s, pending).first();

    TF_Cgjh_Sele editor;
    LineEditor::Params p;
    p.mode = LineEditor::Mode::PendingLine;
    p.rowId = line;
    p.headerId = headerId;
    p.supplier = u"200001"_s;
    editor.setParams(p);
    editor.formActivate();
    DataGrid *history = in<DataGrid>(editor, u"cxGrid1"_s);
    // Twelve G1 lines of 200001 exist (eleven plus the pending one), but only ten are shown.
    ASSERT_EQ(history->rowCount(), 10);
    EXPECT_EQ(history->value(0, u"jh_sl"_s).toDouble(), 1); // the pending receipt's own line
    saveScreenshot(editor, u"cgjh_sele_history"_s);

    // A history row gives price and quantity in the base unit.
    auto *combo = in<QComboBox>(editor, u"comDw"_s);
    // The box unit is chosen before the pick; picking a history row puts the base unit back.
    combo->setCurrentIndex(1);
    history->setCurrentRow(1);
    // Row 1 gives quantity 11 at price 10.
    emit history->rowDoubleClicked(1);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(in<QtyEdit>(editor, u"tsl"_s)->value(), 11);
    editor.btnOKClick();
    // The edited line passes from 张三 to admin, and the header is re-totalled: 11 × 10 for G1 plus
    // 1 × 5 for G2 gives 115.
    EXPECT_EQ(value(u"select a_name from jxc_jhsp where id=?"_s, {line}), u"admin"_s);
    EXPECT_EQ(number(u"select jh_sl from jxc_jhsp where id=?"_s, {line}), 11);
    EXPECT_EQ(number(u"select j_yfje from jxc_jhd where id=?"_s, {headerId}), 115);
}

TEST_F(PurchasePickerTest, ReturnPickerAsksOnceForGoodsWithoutStock)
{
    Session::State &s = Session::state();
    s.paramReturnSupplierGoodsOnly = u"0"_s;
    s.paramPurchasePriceSource = u"0"_s;
    s.paramAllowZeroStockIssue = u"1"_s;
    TF_Cgth_Add picker;
    GoodsPicker::Params p;
    p.supplier = u"200001"_s;
    picker.setParams(p);
    picker.formActivate();
    // The supplier filter is hidden on the return picker.
    EXPECT_FALSE(in<QCheckBox>(picker, u"chkGhs"_s)->isVisibleTo(&picker));
    DataGrid *list = in<DataGrid>(picker, u"cxGridView"_s);
    // All three goods are listed without stock, because negative stock is allowed here.
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->footerText(u"g_sn"_s), u"合计数量"_s);
    EXPECT_EQ(list->footerText(u"g_name"_s), u"3"_s);
    list->selectAll();
    // One answer covers every selected goods without stock.
    m_messages.queue(Dialogs::Answer::Yes);
    picker.btnSeleClick();
    EXPECT_EQ(m_messages.texts(),
              QStringList{u"库存数量小于退货数量，退货后将产生负库存，继续退货吗?"_s});
    EXPECT_EQ(stagedGoods(), (QStringList{u"G1@1"_s, u"G2@1"_s, u"G3@1"_s}));
    EXPECT_EQ(number(u"select ts_dj from jxc_tempspxf where g_sn='G1'"_s), 10);
    EXPECT_EQ(in<DataGrid>(picker, u"cxGrid1"_s)->footerText(u"g_name"_s), u"记录数：3"_s);
    saveScreenshot(picker, u"cgth_add_staged"_s);

    // Negative stock not allowed: goods without stock are not listed.
    m_messages.queue(Dialogs::Answer::No);
    EXPECT_TRUE(picker.canClose());
    s.paramAllowZeroStockIssue = u"0"_s;
    // With negative stock forbidden and none of the goods in stock, the reactivated list is empty.
    picker.formActivate();
    EXPECT_EQ(list->rowCount(), 0);
}

TEST_F(PurchasePickerTest, ReturnEditorChecksTheBaseQuantityAgainstStock)
{
    Session::State &s = Session::state();
    s.paramAuxUnits = u"1"_s;
    addUnit(u"G1"_s, u"箱"_s, 12);
    // Stock 20: two boxes are 24 base units and exceed it, while a bare 2 would not, so the check
    // runs on the base quantity.
    run(u"update jxc_goods set g_kc=20 where g_sn='G1'"_s);
    struct Case
    {
        const char *name;
        const char *allowZero;
        std::optional<Dialogs::Answer> answer;
        QString shown;
        bool staged;
    };
    const Case cases[] = {
        {"refused", "0", std::nullopt, u"库存数量小于退货数量，不能退货！"_s, false},
        {"asked, No", "1", Dialogs::Answer::No, u"库存数量小于退货数量，退货后将产生负库存，继续退货吗?"_s, false},
        {"asked, Yes", "1", Dialogs::Answer::Yes, u"库存数量小于退货数量，退货后将产生负库存，继续退货吗?"_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s.paramAllowZeroStockIssue = QString::fromLatin1(c.allowZero);
        run(u"delete from jxc_tempspxf"_s);
        m_messages.clear();
        if (c.answer)
            m_messages.queue(*c.answer);
        TF_Cgth_Sele editor;
        LineEditor::Params p;
        p.goods = u"G1"_s;
        editor.setParams(p);
        editor.formActivate();
        // The amount edit is hidden on the return editor.
        EXPECT_FALSE(in<MoneyEdit>(editor, u"tzje"_s)->isVisibleTo(&editor));
        auto *combo = in<QComboBox>(editor, u"comDw"_s);
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        type(editor, in<QtyEdit>(editor, u"tsl"_s), u"2"_s);
        editor.btnOKClick();
        EXPECT_EQ(m_messages.texts(), QStringList{c.shown});
        EXPECT_EQ(Staging::stagedRows().count(), c.staged ? 1 : 0);
        if (c.staged) {
            EXPECT_EQ(number(u"select ts_zsl from jxc_tempspxf"_s), 24);
            saveScreenshot(editor, u"cgth_sele"_s);
        }
    }
}

TEST_F(PurchasePickerTest, ReturnEditorRefusesQuantityNotAboveZero)
{
    TF_Cgth_Sele editor;
    LineEditor::Params p;
    p.goods = u"G1"_s;
    editor.setParams(p);
    editor.formActivate();
    type(editor, in<QtyEdit>(editor, u"tsl"_s), u"0"_s);
    editor.btnOKClick();
    EXPECT_EQ(m_messages.texts(), QStringList{u"退货数量不能为0或负数！"_s});
}

} // namespace

namespace {

TEST_F(PurchasePickerTest, ReceiptWindowOpensItsPickerAndEditorWithTheEntry)
{
    for (const QString &key : {u"TF_Cgjh_Add"_s, u"TF_Cgjh_Sele"_s})
        m_registered << key;
    FormRegistry::instance().add<TF_Cgjh_Add>(u"TF_Cgjh_Add"_s);
    FormRegistry::instance().add<TF_Cgjh_Sele>(u"TF_Cgjh_Sele"_s);
    // Another operator's lines hold the entry number: the picker's copy
    // moves the entry to a fresh number, and the window follows it.
    addLines(u"CJ"_s, u"CJ19040610001"_s, {{u"G2"_s, 1, 5}}, u"张三"_s);
    open();
    // The window's supplier becomes the params' supplier.
    w().setParty(u"200001"_s, u"五金厂"_s);

    GoodsPicker::Params given;
    ModalScript pick({{u"TF_Cgjh_Add"_s, [&](QWidget *form) {
                           auto *picker = static_cast<GoodsPicker *>(form);
                           // Captures the params the window hands the picker before OK closes it.
                           given = picker->params();
                           Staging::addStagedRow(Staging::pickedRow(u"G1"_s, 3));
                           picker->btnOKClick();
                       }}});
    w().runCommand(u"btnAddOld"_s);
    EXPECT_TRUE(pick.done());
    EXPECT_EQ(given.target, GoodsPicker::Target::Entry);
    EXPECT_EQ(given.supplier, u"200001"_s);
    EXPECT_EQ(given.number, u"CJ19040610001"_s);
    EXPECT_EQ(receiptLines(),
              (QStringList{u"CJ19040610001:G2:张三"_s, u"CJ19040610002:G1:admin"_s}));
    // The window follows the copy to CJ19040610002, showing its one line with a due of 30 (3 ×
    // 10).
    EXPECT_EQ(w().entryNumber(), u"CJ19040610002"_s);
    ASSERT_EQ(grid(u"cxGridView"_s)->rowCount(), 1);
    EXPECT_EQ(w().dueEdit()->value(), 30);

    // 修改 edits the entry line under the cursor.
    LineEditor::Params edited;
    ModalScript modify({{u"TF_Cgjh_Sele"_s, [&](QWidget *form) {
                             auto *editor = static_cast<LineEditor *>(form);
                             edited = editor->params();
                             auto *qty = editor->findChild<QtyEdit *>(u"tsl"_s);
                             qty->setFocus(Qt::OtherFocusReason);
                             qty->selectAll();
                             QTest::keyClicks(qty, u"5"_s);
                             editor->btnOKClick();
                         }}});
    // btnModi opens the editor in EntryLine mode; 5 × 10 gives 50 for the line, and the window's
    // due follows.
    w().runCommand(u"btnModi"_s);
    EXPECT_TRUE(modify.done());
    EXPECT_EQ(edited.mode, LineEditor::Mode::EntryLine);
    EXPECT_EQ(number(u"select jh_sl from jxc_jhsp where gl_djh='CJ19040610002'"_s), 5);
    EXPECT_EQ(number(u"select jh_zje from jxc_jhsp where gl_djh='CJ19040610002'"_s), 50);
    EXPECT_EQ(w().dueEdit()->value(), 50);
}

} // namespace

namespace {

TEST_F(PurchasePickerTest, PendingTabPicksAndEditsForTheFocusedReceipt)
{
    for (const QString &key : {u"TF_Cgjh_Add"_s, u"TF_Cgjh_Sele"_s})
        m_registered << key;
    FormRegistry::instance().add<TF_Cgjh_Add>(u"TF_Cgjh_Add"_s);
    FormRegistry::instance().add<TF_Cgjh_Sele>(u"TF_Cgjh_Sele"_s);
    // A pending receipt by 张三 with 1 G1 at 10.
    const QString n = makeDocument({u"CJ"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 1, 10}},
                                    unset, unset, 1, {}, {}, u"张三"_s});
    open();
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    ASSERT_EQ(grid(u"cxGrid2View"_s)->rowCount(), 1);

    GoodsPicker::Params given;
    ModalScript pick({{u"TF_Cgjh_Add"_s, [&](QWidget *form) {
                           auto *picker = static_cast<GoodsPicker *>(form);
                           given = picker->params();
                           Staging::addStagedRow(Staging::pickedRow(u"G2"_s, 2));
                           picker->btnOKClick();
                       }}});
    w().runCommand(u"btnAdd"_s);
    EXPECT_TRUE(pick.done());
    EXPECT_EQ(given.target, GoodsPicker::Target::Pending);
    EXPECT_EQ(given.headerId, headerIdOf(n));
    EXPECT_EQ(given.supplier, u"200001"_s);
    // 1 × 10 for G1 plus 2 × 5 for G2 gives 20.
    EXPECT_EQ(headers(), QStringList{n + u":0:20:20"_s});
    DataGrid *lines = grid(u"cxGrid3View"_s);
    ASSERT_EQ(lines->rowCount(), 2);

    // 修改商品 on the 张三's line: the editor's operator takes it, re-totalled.
    lines->setCurrentRow(0);
    ModalScript modify({{u"TF_Cgjh_Sele"_s, [&](QWidget *form) {
                             auto *editor = static_cast<LineEditor *>(form);
                             EXPECT_EQ(editor->params().mode, LineEditor::Mode::PendingLine);
                             auto *qty = editor->findChild<QtyEdit *>(u"tsl"_s);
                             qty->setFocus(Qt::OtherFocusReason);
                             qty->selectAll();
                             QTest::keyClicks(qty, u"4"_s);
                             editor->btnOKClick();
                         }}});
    w().runCommand(u"btnTab2Modi"_s);
    EXPECT_TRUE(modify.done());
    EXPECT_EQ(receiptLines(), (QStringList{n + u":G1:admin"_s, n + u":G2:admin"_s}));
    // 4 × 10 for G1 plus 2 × 5 for G2 gives 50, and both lines are now admin's.
    EXPECT_EQ(headers(), QStringList{n + u":0:50:50"_s});
    saveScreenshot(w(), u"cgjh_pending_after_picker"_s);
}

} // namespace

namespace {

// A goods add editor that reports the origin it was opened with and closes.
class GoodsEditorStandIn : public FormDialog, public GoodsEditorOpening
{
public:
    // Named after the registry key under which it is registered.
    explicit GoodsEditorStandIn(std::function<void(const QString &)> onOpen) : m_onOpen(std::move(onOpen))
    {
        setObjectName(u"TF_Spxxgl_Add"_s);
    }
    // Keeps the origin and ignores the id.
    void setOpening(const QString &origin, qint64) override { m_origin = origin; }
    // Runs the callback, then accepts on the next event-loop turn so that the accept lands inside
    // the modal run.
    void formActivate() override
    {
        m_onOpen(m_origin);
        QTimer::singleShot(0, this, [this] { accept(); });
    }

private:
    std::function<void(const QString &)> m_onOpen;
    QString m_origin;
};

TEST_F(PurchasePickerTest, NewGoodsGoesThroughTheEditorUnderTheEntryNumber)
{
    m_registered << u"TF_Cgjh_Sele"_s;
    FormRegistry::instance().add<TF_Cgjh_Sele>(u"TF_Cgjh_Sele"_s);
    // The goods add editor is opened with the origin "cgjh" and leaves the
    // new code in passValue.
    m_registered << u"TF_Spxxgl_Add"_s;
    int added = 0;
    QString origin;
    // The factory ignores the parent; the callback counts opens, records the origin, checks that
    // passValue is empty and leaves G3 in it.
    FormRegistry::instance().add(u"TF_Spxxgl_Add"_s, [&](QWidget *) -> FormDialog * {
        return new GoodsEditorStandIn([&](const QString &from) {
            ++added;
            origin = from;
            EXPECT_TRUE(Session::handOver().passValue.isEmpty());
            Session::handOver().passValue = u"G3"_s;
        });
    });
    addLines(u"CJ"_s, u"CJ19040610001"_s, {{u"G2"_s, 1, 5}}, u"张三"_s);
    open();
    w().setParty(u"200001"_s, u"五金厂"_s);
    LineEditor::Params given;
    ModalScript script({{u"TF_Cgjh_Sele"_s, [&](QWidget *form) {
                             auto *editor = static_cast<LineEditor *>(form);
                             given = editor->params();
                             editor->btnOKClick();
                         }}});
    w().runCommand(u"btnAddNew"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(added, 1);
    EXPECT_EQ(origin, u"cgjh"_s);
    // The line editor opens in NewGoodsLine mode for the code that the goods editor left.
    EXPECT_EQ(given.mode, LineEditor::Mode::NewGoodsLine);
    EXPECT_EQ(given.goods, u"G3"_s);
    // 张三's line holds 10001, so the new line goes under CJ19040610002, which the window takes.
    EXPECT_EQ(w().entryNumber(), u"CJ19040610002"_s);
    EXPECT_EQ(receiptLines(),
              (QStringList{u"CJ19040610001:G2:张三"_s, u"CJ19040610002:G3:admin"_s}));
    // passValue is empty again after the line editor has used it.
    EXPECT_TRUE(Session::handOver().passValue.isEmpty());
}

} // namespace
