// The sales window's goods picker and line editor: lists, staging with the
// customer's price and the sale's cost, the add command's questions, the OK
// copy into the entry or a pending sale, the editor's prices, discount rate,
// ordered checks and writes, and the window's commands that open them.
#include "apppaths.h"
#include "classtree.h"
#include "clock.h"
#include "datagrid.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "formregistry.h"
#include "goodspictures.h"
#include "ledger/staging.h"
#include "ledgerfixture.h"
#include "modalscript.h"
#include "salespickers.h"
#include "spxs_support.h"
#include "services/session.h"
#include "tf_price.h"
#include "tf_spxs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// The sales books (spxs_support.h) with level prices, discounts and an
// editable sale price on; sold most G4, G5, G2.
class SalesPickerTest : public SalesBooksTest
{
protected:
    // Sets the parameters after the base SetUp so they replace its values; the g_xspl counts rank
    // G4 (9), G5 (8) and G2 (7) for the best-selling order.
    void SetUp() override
    {
        SalesBooksTest::SetUp();
        Session::State &s = Session::state();
        s.paramAllowSalePriceEdit = u"1"_s;
        s.paramDiscounts = u"1"_s;
        s.paramLevelPrices = u"1"_s;
        s.paramSearchOnEnter = u"0"_s;
        s.paramPickOnDoubleClick = u"0"_s;
        s.paramShowCustomerHistory = u"0"_s;
        s.paramMinDiscount = u"0"_s;
        run(u"update jxc_goods set g_xspl=7 where g_sn='G2'"_s);
        run(u"update jxc_goods set g_xspl=9 where g_sn='G4'"_s);
        run(u"update jxc_goods set g_xspl=8 where g_sn='G5'"_s);
    }

    template<class T>
    T *in(QWidget &form, const QString &name)
    {
        T *found = form.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // The entry target carries the entry's number, date and customer; the customer goes in the
    // supplier field.
    static GoodsPicker::Params entry(const QString &customer = u"C1"_s,
                                     const QString &number = u"XS25030510001"_s)
    {
        GoodsPicker::Params p;
        p.target = GoodsPicker::Target::Entry;
        p.number = number;
        p.date = u"2025-03-05"_s;
        p.supplier = customer;
        return p;
    }
    // Builds editor parameters for one mode; rowId names the line being edited, and 0 is used for
    // a new staged row.
    static LineEditor::Params editorParams(LineEditor::Mode mode, const QString &customer,
                                           const QString &goods = u"G1"_s, qint64 rowId = 0)
    {
        LineEditor::Params p;
        p.mode = mode;
        p.goods = goods;
        p.rowId = rowId;
        p.number = u"XS25030510001"_s;
        p.date = u"2025-03-05"_s;
        p.supplier = customer;
        return p;
    }

    // Selects the rows of these goods codes in the goods grid.
    void select(DataGrid *grid, const QStringList &codes)
    {
        // Compares column 0 of each row with the codes; the selection is cleared first so earlier
        // rows stay unselected.
        QAbstractItemModel *model = grid->view()->model();
        grid->view()->clearSelection();
        for (int r = 0; r < model->rowCount(); ++r) {
            if (codes.contains(model->index(r, 0).data().toString()))
                grid->view()->selectionModel()->select(
                    model->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    static QStringList codes(const DataGrid *grid)
    {
        QStringList out;
        // Reads the g_sn column of the rows the grid shows, in their shown order.
        for (int r : grid->shownRows())
            out << grid->text(r, u"g_sn"_s);
        return out;
    }

    // Types into an edit as a user does, so that its typed-text handlers run.
    void type(QWidget &form, QLineEdit *edit, const QString &text)
    {
        // Key clicks need an active window, so the form is shown and waited for once; selectAll
        // makes the typed text replace the edit's contents.
        if (!form.isVisible()) {
            form.show();
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        }
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void chooseUnit(QWidget &form, const QString &unit)
    {
        auto *combo = in<QComboBox>(form, u"comDw"_s);
        combo->setCurrentIndex(combo->findText(unit));
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
        // handlers that a user's choice of unit would run.
        emit combo->activated(combo->currentIndex());
    }

    // "g_sn ts_sl ts_dj ts_zje ts_dzl ts_cbj ts_zcb" of the staged rows, by id.
    QStringList staged()
    {
        // One string per staged row in id order, the fields joined by blanks, so cases can spell
        // out whole rows.
        return rowTexts(u"select g_sn, ts_sl, ts_dj, ts_zje, ts_dzl, ts_cbj, ts_zcb from jxc_tempspxf "
                        u"order by id"_s);
    }
    // "gl_djh g_sn a_name ls_sl ls_dj ls_zje ls_zhje ls_dzl ls_cbj ls_zcb" of the sale lines, by id.
    QStringList saleLines()
    {
        return rowTexts(u"select gl_djh, g_sn, a_name, ls_sl, ls_dj, ls_zje, ls_zhje, ls_dzl, ls_cbj, "
                        u"ls_zcb from jxc_lsxssp order by id"_s);
    }
    // Each row of the statement as its fields joined by blanks.
    static QStringList rowTexts(const QString &sql)
    {
        QStringList out;
        // Fields are read in the statement's column order, so the select list fixes the layout of
        // each string.
        const Db::Rows rows = Db::openQuerySelect(sql);
        for (const Db::Row &r : rows) {
            QStringList f;
            for (const QString &column : rows.columns())
                f << r.text(column);
            out << f.join(u' ');
        }
        return out;
    }
    qint64 headerIdOf(const QString &number)
    {
        // Takes the lowest id holding the number, so it picks the earliest header when more than
        // one header has that number.
        return value(u"select id from jxc_lsxsd where gl_djh=? order by id limit 1"_s, {number})
            .toLongLong();
    }

};

// ---- Picker ----------------------------------------------------------------------

TEST_F(SalesPickerTest, PickerListsEnabledGoodsBestSellingFirstAndTheCustomersReviewedSales)
{
    // G6 is disabled and the discount goods 00000000 has stock, yet neither may be listed; G1,
    // with no sales count set here, comes after G4, G5 and G2.
    run(u"update jxc_goods set g_jy=1 where g_sn='G6'"_s);
    makeGoods(u"00000000"_s, u"折让"_s);
    run(u"update jxc_goods set g_kc=5 where g_sn='00000000'"_s);
    TF_Spxs_Add picker;
    picker.setParams(entry());
    picker.formActivate();
    EXPECT_EQ(picker.windowTitle(), u"增加商品(商品销售)"_s);
    DataGrid *list = in<DataGrid>(picker, u"cxGridView"_s);
    EXPECT_EQ(codes(list), (QStringList{u"G4"_s, u"G5"_s, u"G2"_s, u"G1"_s}));
    // The count is captioned under the code and shown under the name.
    EXPECT_EQ(list->footerText(u"g_sn"_s), u"商品数："_s);
    EXPECT_EQ(list->footerText(u"g_name"_s), u"4"_s);

    // Goods without stock show only when negative stock is allowed.
    run(u"update jxc_goods set g_kc=0 where g_sn='G2'"_s);
    // showPage(0) reloads the list; G2 without stock disappears and comes back once zero-stock
    // issue is allowed.
    picker.showPage(0);
    EXPECT_EQ(codes(list), (QStringList{u"G4"_s, u"G5"_s, u"G1"_s}));
    Session::state().paramAllowZeroStockIssue = u"1"_s;
    picker.showPage(0);
    EXPECT_EQ(codes(list), (QStringList{u"G4"_s, u"G5"_s, u"G2"_s, u"G1"_s}));

    // The tick box: goods of the customer's reviewed sales only.
    auto *customerOnly = in<QCheckBox>(picker, u"chkKh"_s);
    EXPECT_EQ(customerOnly->text(), u"只显示当前客户的商品信息"_s);
    // C1's sale of G5 is still pending, so the customer-only list is empty until setStatus reviews
    // it; C2's reviewed G4 sale never shows for C1.
    makeDocument({u"XS"_s, u"2025-03-01"_s, u"C1"_s, {{u"G5"_s, 1, 30}}});
    customerOnly->click();
    EXPECT_TRUE(codes(list).isEmpty());
    setStatus(u"XS"_s, value(u"select gl_djh from jxc_lsxsd"_s), 1);
    makeDocument({u"XS"_s, u"2025-03-01"_s, u"C2"_s, {{u"G4"_s, 1, 50}}, unset, unset, 1, {}, {}, {}});
    setStatus(u"XS"_s, value(u"select gl_djh from jxc_lsxsd where kh_sn='C2'"_s), 1);
    picker.showPage(0);
    EXPECT_EQ(codes(list), QStringList{u"G5"_s});

    // The class page lists exactly the chosen class.
    customerOnly->click();
    run(u"update jxc_goods set gc_sn='other' where g_sn='G4'"_s);
    picker.showPage(1);
    const QString classCode = in<ClassTree>(picker, u"DBTreeView"_s)->currentCode();
    QStringList expected;
    // The expected list is built with the class filter and order that the test expects; G4 was
    // moved to another class so it must be missing.
    for (const Db::Row &r : Db::openQuerySelect(
             u"select g_sn from jxc_goods where gc_sn=? and coalesce(g_jy,0)=0 and g_sn<>'00000000' "
             u"order by g_xspl desc, id"_s,
             {classCode}))
        expected << r.text(u"g_sn"_s);
    EXPECT_FALSE(expected.contains(u"G4"_s));
    EXPECT_EQ(codes(picker.goodsGrid()), expected);
}

TEST_F(SalesPickerTest, PickerAddsAtTheCustomersPriceAfterOneQuestionPerCommand)
{
    struct Case
    {
        const char *name;
        const char *allowZero;
        QList<Dialogs::Answer> answers;
        QStringList shown;
        QStringList staged;
    };
    const QString duplicate = u"该商品已添加，需要重复添加吗？"_s;
    // G4 is already on the entry, so the duplicate question comes first; in case one, No skips G4
    // and G2 is refused, so only G5 is staged: 2 × 30 = 60 at a cost of 10, giving 20.
    const Case cases[] = {
        {"negative stock refused, No to the duplicate", "0", {Dialogs::Answer::No},
         {duplicate, u"库存数量小于销售数量，不能销售！"_s},
         {u"G5 2 30 60 1 10 20"_s}},
        {"negative stock asked, Yes to both", "1", {Dialogs::Answer::Yes, Dialogs::Answer::Yes},
         {duplicate, TF_Spxs::stockShortQuestion},
         {u"G4 2 50 100 1 20 40"_s, u"G5 2 30 60 1 10 20"_s, u"G2 2 10 20 1 8 16"_s}},
    };
    addLines(u"XS"_s, u"XS25030510001"_s, {{u"G4"_s, 1, 50}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session::state().paramAllowZeroStockIssue = QString::fromLatin1(c.allowZero);
        TF_Spxs_Add picker;
        picker.setParams(entry());
        picker.formActivate();
        in<QtyEdit>(picker, u"tsl"_s)->setValue(2);
        select(in<DataGrid>(picker, u"cxGridView"_s), {u"G4"_s, u"G5"_s, u"G2"_s});
        m_messages.clear();
        for (Dialogs::Answer a : c.answers)
            m_messages.queue(a);
        picker.btnSeleClick();
        EXPECT_EQ(m_messages.texts(), c.shown);
        EXPECT_EQ(staged(), c.staged);
        // The staged grid shows as many rows as the table holds.
        EXPECT_EQ(in<DataGrid>(picker, u"cxGrid1"_s)->rowCount(), c.staged.size());

        // A default quantity of 0 is refused before any goods are staged.
        in<QtyEdit>(picker, u"tsl"_s)->setValue(0);
        m_messages.clear();
        picker.btnSeleClick();
        EXPECT_EQ(m_messages.texts(), QStringList{u"默认添加数量必须大于0！"_s});

        m_messages.queue(Dialogs::Answer::No);
        // Closing with staged rows asks whether to save them; No discards them, so the table is
        // empty.
        EXPECT_TRUE(picker.canClose());
        EXPECT_EQ(m_messages.texts().last(), u"所选商品还未保存，是否保存？"_s);
        EXPECT_TRUE(staged().isEmpty());
    }
}

TEST_F(SalesPickerTest, PickerQuickPickStagesTheFocusedGoodsAtTheDefaultQuantity)
{
    Session::state().paramPickOnDoubleClick = u"1"_s;
    TF_Spxs_Add picker;
    picker.setParams(entry(u"C2"_s));
    picker.formActivate();
    DataGrid *list = in<DataGrid>(picker, u"cxGridView"_s);
    in<QtyEdit>(picker, u"tsl"_s)->setValue(3);
    list->locate(u"g_sn"_s, u"G1"_s);
    // A double-click stages the focused G1 at the default 3 and at C2's level price of 3.2: 3 ×
    // 3.2 = 9.6, with a cost of 3 × 2 = 6.
    emit list->rowDoubleClicked(list->currentRow());
    // Customer C2 is of level 2.
    EXPECT_EQ(staged(), QStringList{u"G1 3 3.2 9.6 1 2 6"_s});
    EXPECT_EQ(in<DataGrid>(picker, u"cxGrid1"_s)->currentText(u"g_sj"_s).isEmpty(), false);

    in<QtyEdit>(picker, u"tsl"_s)->setValue(0);
    // With the default quantity at 0 the double-click is refused and adds no second row.
    emit list->rowDoubleClicked(list->currentRow());
    EXPECT_EQ(m_messages.texts(), QStringList{u"默认添加数量必须大于0！"_s});
    EXPECT_EQ(staged().size(), 1);
}

TEST_F(SalesPickerTest, PickerSingleAddOpensTheEditorForANewRowOfTheCustomer)
{
    registerForm<TF_Spxs_Sele>(u"TF_Spxs_Sele"_s);
    TF_Spxs_Add picker;
    picker.setParams(entry(u"C2"_s));
    picker.formActivate();
    DataGrid *list = in<DataGrid>(picker, u"cxGridView"_s);
    list->locate(u"g_sn"_s, u"G1"_s);
    LineEditor::Params given;
    // The script keeps the parameters given to the editor and confirms with the values it opened
    // with.
    ModalScript script({{u"TF_Spxs_Sele"_s, [&](QWidget *form) {
                             auto *editor = static_cast<LineEditor *>(form);
                             given = editor->params();
                             editor->btnOKClick();
                         }}});
    picker.btnSeleClick();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(given.mode, LineEditor::Mode::NewStagedRow);
    EXPECT_EQ(given.goods, u"G1"_s);
    EXPECT_EQ(given.supplier, u"C2"_s);
    EXPECT_EQ(given.date, u"2025-03-05"_s);
    // Confirming unchanged stages one G1 at C2's 3.2.
    EXPECT_EQ(staged(), QStringList{u"G1 1 3.2 3.2 1 2 2"_s});
}

TEST_F(SalesPickerTest, PickerKeysActWithTheFocusInTheSearchBox)
{
    TF_Spxs_Add picker;
    picker.setParams(entry());
    picker.formActivate();
    picker.show();
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    // Two rows are staged directly, then the staged grid is loaded, so Delete has a focused staged
    // row to remove.
    Staging::addStagedRow(Staging::saleRow(u"G4"_s, 1, u"C1"_s, u"2025-03-05"_s));
    Staging::addStagedRow(Staging::saleRow(u"G5"_s, 1, u"C1"_s, u"2025-03-05"_s));
    picker.showPage(0);
    in<DataGrid>(picker, u"cxGrid1"_s)->setRows(Staging::stagedRows());
    auto *search = in<SearchBox>(picker, u"tkey"_s);
    search->setFocus(Qt::OtherFocusReason);

    // Enter in the search box moves to the list and adds nothing.
    QTest::keyClick(search, Qt::Key_Return);
    // Enter only moves focus to the goods list; the staged count stays at 2.
    EXPECT_TRUE(picker.goodsGrid()->view()->hasFocus());
    EXPECT_EQ(staged().size(), 2);

    search->setFocus(Qt::OtherFocusReason);
    m_messages.queue(Dialogs::Answer::Yes);
    QTest::keyClick(search, Qt::Key_Delete);
    EXPECT_EQ(m_messages.texts(), QStringList{u"您确定要删除当前选中的商品吗！"_s});
    EXPECT_EQ(staged().size(), 1);
}

TEST_F(SalesPickerTest, PickerOkCopiesUnderAFreshNumberWhenAnotherOperatorHoldsTheEntrys)
{
    // Another operator's unsaved line holds the entry's number, so OK copies under the next
    // number, …10002.
    addLines(u"XS"_s, u"XS25030510001"_s, {{u"G6"_s, 1, 20}}, u"张三"_s);
    TF_Spxs_Add picker;
    picker.setParams(entry());
    picker.formActivate();
    in<QtyEdit>(picker, u"tsl"_s)->setValue(2);
    select(in<DataGrid>(picker, u"cxGridView"_s), {u"G4"_s, u"G5"_s});
    picker.btnSeleClick();
    saveScreenshot(picker, u"spxs_add_staged"_s);
    picker.showPage(1);
    saveScreenshot(picker, u"spxs_add_class_page"_s);
    picker.btnOKClick();
    EXPECT_TRUE(picker.result().copied);
    EXPECT_EQ(picker.result().number, u"XS25030510002"_s);
    // The other operator's line stays under …10001, and the picked lines are written for admin at
    // 2 × 50 = 100 and 2 × 30 = 60.
    EXPECT_EQ(saleLines(), (QStringList{
                               u"XS25030510001 G6 张三 1 20 20 20 1 5 5"_s,
                               u"XS25030510002 G4 admin 2 50 100 100 1 20 40"_s,
                               u"XS25030510002 G5 admin 2 30 60 60 1 10 20"_s,
                           }));
    EXPECT_TRUE(staged().isEmpty());
}

TEST_F(SalesPickerTest, PickerOkOnAPendingSaleAddsUnderItAndRetotals)
{
    const QString number = makeDocument({u"XS"_s, u"2025-03-04"_s, u"C1"_s, {{u"G6"_s, 1, 20}}});
    TF_Spxs_Add picker;
    GoodsPicker::Params p;
    p.target = GoodsPicker::Target::Pending;
    // The pending target is identified by header id, not by number.
    p.headerId = headerIdOf(number);
    p.date = u"2025-03-04"_s;
    p.supplier = u"C1"_s;
    picker.setParams(p);
    picker.formActivate();
    Staging::addStagedRow(Staging::saleRow(u"G5"_s, 2, u"C1"_s, p.date));
    picker.btnOKClick();
    EXPECT_TRUE(picker.result().copied);
    EXPECT_EQ(saleLines().last(), number + u" G5 admin 2 30 60 60 1 10 20"_s);
    // The G5 line of 2 × 30 = 60 joins the pending sale's line of 20, and the due is re-totalled
    // to 80.
    EXPECT_EQ(value(u"select ls_yfje from jxc_lsxsd where gl_djh=?"_s, {number}), u"80"_s);
}

TEST_F(SalesPickerTest, AFailedWriteOfAnOkCopyLeavesTheBooksAsTheyWere)
{
    const QString pending = makeDocument({u"XS"_s, u"2025-03-04"_s, u"C1"_s, {{u"G6"_s, 1, 20}}});
    addLines(u"XS"_s, u"XS25030510001"_s, {{u"G6"_s, 1, 20}}, u"张三"_s);
    for (const bool toPending : {false, true}) {
        SCOPED_TRACE(toPending);
        TF_Spxs_Add picker;
        GoodsPicker::Params p = entry();
        if (toPending) {
            p.target = GoodsPicker::Target::Pending;
            p.headerId = headerIdOf(pending);
        }
        // The first callable prepares the picker and staging, and the second performs the OK;
        // after each target the staging table is empty.
        failEachWrite(
            [&] {
                picker.setParams(p);
                picker.formActivate();
                Staging::addStagedRow(Staging::saleRow(u"G4"_s, 1, u"C1"_s, p.date));
                Staging::addStagedRow(Staging::saleRow(u"G5"_s, 2, u"C1"_s, p.date));
                m_messages.clear();
            },
            [&] { picker.btnOKClick(); });
        EXPECT_TRUE(staged().isEmpty());
    }
    // The final counts show one full copy per target: the pending due is 20 + 50 + 60 = 130, and
    // the fresh number holds two lines.
    EXPECT_EQ(value(u"select ls_yfje from jxc_lsxsd where gl_djh=?"_s, {pending}), u"130"_s);
    EXPECT_EQ(value(u"select count(*) from jxc_lsxssp where gl_djh='XS25030510002'"_s), u"2"_s);
}

// ---- Editor ----------------------------------------------------------------------

TEST_F(SalesPickerTest, EditorOpensAtTheCustomersPriceAndAUnitAtItsLevelPrice)
{
    struct Case
    {
        const char *customer;
        double opening;  // spxs_add
        double boxPrice; // after choosing 箱
    };
    // Each customer opens G1 at a different price; choosing the 箱 unit switches to that unit's
    // price, and the total follows at a quantity of 1.
    const Case cases[] = {{"C2", 3.2, 38}, {"C1", 3.3, 40}, {"100001", 3.5, 40}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.customer);
        TF_Spxs_Sele editor;
        editor.setParams(editorParams(LineEditor::Mode::NewStagedRow, QString::fromLatin1(c.customer)));
        editor.formActivate();
        EXPECT_EQ(editor.windowTitle(), u"商品信息(商品销售)"_s);
        EXPECT_EQ(in<MoneyEdit>(editor, u"tgsj"_s)->value(), c.opening);
        EXPECT_EQ(in<QtyEdit>(editor, u"tsl"_s)->value(), 1);
        EXPECT_EQ(in<QtyEdit>(editor, u"tdzl"_s)->value(), 1);
        EXPECT_EQ(in<MoneyEdit>(editor, u"tzje"_s)->value(), c.opening);
        chooseUnit(editor, u"箱"_s);
        EXPECT_EQ(in<MoneyEdit>(editor, u"tgsj"_s)->value(), c.boxPrice);
        EXPECT_EQ(in<MoneyEdit>(editor, u"tzje"_s)->value(), c.boxPrice);
    }
}

TEST_F(SalesPickerTest, EditorTypedTotalGivesTheRateAndIsStored)
{
    addLines(u"XS"_s, u"XS25030510001"_s, {{u"G1"_s, 1, 100}});
    const qint64 line = lineIds(u"XS"_s, u"XS25030510001"_s).first();
    // With the rate hidden the rate is derived and stored all the same.
    for (const char *discounts : {"1", "0"}) {
        SCOPED_TRACE(discounts);
        Session::state().paramDiscounts = QString::fromLatin1(discounts);
        TF_Spxs_Sele editor;
        editor.setParams(editorParams(LineEditor::Mode::EntryLine, u"C1"_s, {}, line));
        editor.formActivate();
        EXPECT_EQ(in<QtyEdit>(editor, u"tdzl"_s)->isVisibleTo(&editor), *discounts == '1');
        EXPECT_EQ(in<MoneyEdit>(editor, u"tgsj"_s)->value(), 100);
        type(editor, in<QtyEdit>(editor, u"tsl"_s), u"2"_s);
        EXPECT_EQ(in<MoneyEdit>(editor, u"tzje"_s)->value(), 200);
        type(editor, in<MoneyEdit>(editor, u"tzje"_s), u"180"_s);
        EXPECT_DOUBLE_EQ(in<QtyEdit>(editor, u"tdzl"_s)->value(), 0.9);
        EXPECT_EQ(in<MoneyEdit>(editor, u"tzje"_s)->value(), 180);
        editor.btnOKClick();
        EXPECT_TRUE(editor.result().written);
        // The stored line keeps the unit price 100 and the rate 0.9, with a cost of 2 each, giving
        // 4.
        EXPECT_EQ(saleLines(), QStringList{u"XS25030510001 G1 admin 2 100 180 180 0.9 2 4"_s});
        // Resets the line so the second pass starts from the same quantity, rate and amount.
        run(u"update jxc_lsxssp set ls_sl=1, ls_dzl=1, ls_zje=100"_s);
    }
}

TEST_F(SalesPickerTest, EditorChecksInOrderAndStoresTheLineWithItsCost)
{
    Session::State &s = Session::state();
    s.paramMinDiscount = u"0.8"_s;
    run(u"update jxc_goods set g_kc=20 where g_sn='G1'"_s);
    const QString lowest = u"商品的最低折扣为：“0.8”，\r\n\r\n打折率不能低于最低折扣！"_s;
    const QString stockQuestion = TF_Spxs::stockShortQuestion;
    const QString belowAverage = u"打折后售价小于进价，继续销售吗?"_s;
    const QString belowCost = u"该商品销售价格低于其成本价格，是否继续销售?"_s;
    struct Case
    {
        const char *name;
        const char *allowZero;
        const char *unit;
        const char *price, *qty, *rate, *total; // typed; "" = as opened
        QList<Dialogs::Answer> answers;
        QStringList shown;
        QString stored; // "ts_sl ts_dj ts_zje ts_dzl ts_zsl ts_cbj ts_zcb"; "" = nothing
    };
    // Each case types only the fields that are not empty; stored lists ts_sl ts_dj ts_zje ts_dzl
    // ts_zsl ts_cbj ts_zcb, or is empty when nothing may be written.
    const Case cases[] = {
        {"rate 0", "0", "", "", "", "0", "", {}, {u"打折率错误，重新输入！"_s}, {}},
        {"quantity 0", "0", "", "", "0", "", "", {}, {u"数量不能为0，重新输入！"_s}, {}},
        {"below the lowest discount", "0", "", "", "", "0.75", "", {}, {lowest}, {}},
        {"the lowest discount passes", "0", "", "10", "", "0.8", "", {}, {},
         u"1 10 8 0.8 1 2 2"_s},
        {"stock refused", "0", "箱", "", "2", "", "", {}, {TF_Spxs::stockShort}, {}},
        {"stock asked, No", "1", "箱", "", "2", "", "", {Dialogs::Answer::No}, {stockQuestion}, {}},
        {"stock asked, Yes", "1", "箱", "", "2", "", "", {Dialogs::Answer::Yes}, {stockQuestion},
         u"2 40 80 1 24 24 48"_s},
        {"negative quantity", "0", "", "", "-1", "", "", {}, {}, u"-1 3.3 -3.3 1 -1 2 -2"_s},
        {"below average, No", "0", "", "1.5", "", "", "", {Dialogs::Answer::No}, {belowAverage}, {}},
        {"price from the total", "0", "", "0", "5", "", "50",
         {Dialogs::Answer::Yes, Dialogs::Answer::Yes}, {belowAverage, belowCost},
         u"5 10 50 1 5 2 10"_s},
        {"price to the money decimals", "0", "", "0", "5", "", "50.03",
         {Dialogs::Answer::Yes, Dialogs::Answer::Yes}, {belowAverage, belowCost},
         u"5 10.01 50.03 1 5 2 10"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s.paramAllowZeroStockIssue = QString::fromLatin1(c.allowZero);
        // The staged table is emptied so that each case reads only its own row.
        run(u"delete from jxc_tempspxf"_s);
        m_messages.clear();
        for (Dialogs::Answer a : c.answers)
            m_messages.queue(a);
        TF_Spxs_Sele editor;
        editor.setParams(editorParams(LineEditor::Mode::NewStagedRow, u"C1"_s));
        editor.formActivate();
        if (*c.unit)
            chooseUnit(editor, QString::fromUtf8(c.unit));
        if (*c.price)
            type(editor, in<MoneyEdit>(editor, u"tgsj"_s), QString::fromLatin1(c.price));
        if (*c.qty)
            type(editor, in<QtyEdit>(editor, u"tsl"_s), QString::fromLatin1(c.qty));
        if (*c.rate)
            type(editor, in<QtyEdit>(editor, u"tdzl"_s), QString::fromLatin1(c.rate));
        if (*c.total)
            type(editor, in<MoneyEdit>(editor, u"tzje"_s), QString::fromLatin1(c.total));
        editor.btnOKClick();
        EXPECT_EQ(m_messages.texts(), c.shown);
        const QStringList rows =
            rowTexts(u"select ts_sl, ts_dj, ts_zje, ts_dzl, ts_zsl, ts_cbj, ts_zcb from jxc_tempspxf"_s);
        EXPECT_EQ(rows, c.stored.isEmpty() ? QStringList{} : QStringList{c.stored});
        // written must agree with whether a row was stored.
        EXPECT_EQ(editor.result().written, !c.stored.isEmpty());
    }
}

TEST_F(SalesPickerTest, EditorWithoutTheSalePriceRightStillChecksAndStoresThePrice)
{
    Session::State &s = Session::state();
    s.rightShowSalePrice = u"0"_s;
    TF_Spxs_Sele editor;
    editor.setParams(editorParams(LineEditor::Mode::NewStagedRow, u"C2"_s));
    editor.formActivate();
    // Without the right, price, total and rate are hidden, yet OK still stores C2's price of 3.2.
    for (const QString &name : {u"tgsj"_s, u"tzje"_s, u"tdzl"_s})
        EXPECT_FALSE(in<QWidget>(editor, name)->isVisibleTo(&editor)) << name.toStdString();
    EXPECT_FALSE(in<QPushButton>(editor, u"btnSpsj"_s)->isVisibleTo(&editor));
    editor.btnOKClick();
    EXPECT_EQ(staged(), QStringList{u"G1 1 3.2 3.2 1 2 2"_s});

    // With the right but without price editing the price is read-only.
    s.rightShowSalePrice = u"1"_s;
    s.paramAllowSalePriceEdit = u"0"_s;
    // formActivate reapplies the rights; with the right but without price editing, the price and
    // the price-chooser button are turned off.
    editor.formActivate();
    EXPECT_FALSE(in<MoneyEdit>(editor, u"tgsj"_s)->isEnabled());
    EXPECT_FALSE(in<QPushButton>(editor, u"btnSpsj"_s)->isEnabled());
}

TEST_F(SalesPickerTest, EditorHistoryShowsTheLatestSalesAndADoubleClickTakesItsPrice)
{
    Session::state().paramShowCustomerHistory = u"1"_s;
    // Eleven sales of G1 to C1, the i-th being i units at 3 + i/10, and a later sale to C2 that
    // the customer filter must hide.
    for (int i = 1; i <= 11; ++i)
        makeDocument({u"XS"_s, u"2025-03-01"_s, u"C1"_s, {{u"G1"_s, double(i), 3 + i / 10.0}}});
    makeDocument({u"XS"_s, u"2025-03-02"_s, u"C2"_s, {{u"G1"_s, 99, 9}}});
    TF_Spxs_Sele editor;
    editor.setParams(editorParams(LineEditor::Mode::NewStagedRow, u"C1"_s));
    editor.formActivate();
    DataGrid *history = in<DataGrid>(editor, u"cxGrid1"_s);
    // Only the 10 latest show, newest first, so row 0 is the sale of 11.
    ASSERT_EQ(history->rowCount(), 10);
    EXPECT_EQ(history->value(0, u"ls_sl"_s).toDouble(), 11);
    EXPECT_EQ(history->text(0, u"ls_xsrq"_s), u"2025-03-01"_s);

    chooseUnit(editor, u"箱"_s);
    type(editor, in<QtyEdit>(editor, u"tsl"_s), u"3"_s);
    history->setCurrentRow(1);
    // Row 1 is the sale of 10 at 3 + 10/10 = 4; taking it returns the unit to the base 个 and keeps
    // the typed quantity, so 3 × 4 = 12.
    emit history->rowDoubleClicked(1);
    EXPECT_EQ(in<QComboBox>(editor, u"comDw"_s)->currentIndex(), 0);
    EXPECT_EQ(in<QLabel>(editor, u"dwname"_s)->text(), u"个"_s);
    EXPECT_EQ(in<MoneyEdit>(editor, u"tgsj"_s)->value(), 4);
    EXPECT_EQ(in<QtyEdit>(editor, u"tsl"_s)->value(), 3);
    EXPECT_EQ(in<MoneyEdit>(editor, u"tzje"_s)->value(), 12);
    saveScreenshot(editor, u"spxs_sele_history"_s);
    // Typing a total still gives the rate after a history price.
    type(editor, in<MoneyEdit>(editor, u"tzje"_s), u"6"_s);
    // A typed total of 6 on 12 gives a rate of 0.5.
    EXPECT_DOUBLE_EQ(in<QtyEdit>(editor, u"tdzl"_s)->value(), 0.5);

    // Without the customer filter every customer's sales show.
    Session::state().paramShowCustomerHistory = u"0"_s;
    editor.formActivate();
    // With the filter off, C2's later sale of 99 comes first.
    EXPECT_EQ(history->value(0, u"ls_sl"_s).toDouble(), 99);
}

TEST_F(SalesPickerTest, EditorPriceChooserAndPictureOpenByKey)
{
    registerForm<TF_Spxs_Sele>(u"TF_Spxs_Sele"_s);
    registerForm<TF_Price>(u"TF_Price"_s);
    registerForm<TF_Spxxgl_Pic2>(u"TF_Spxxgl_Pic2"_s);
    QDir().mkpath(AppPaths::root() + u"/picture"_s);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(AppPaths::root() + u"/picture/G1.jpg"_s));
    // g_sj3 gives G1 a third price of 2.9 for the chooser to offer; the picture file makes
    // hasPicture true.
    run(u"update jxc_goods set g_sj3=2.9 where g_sn='G1'"_s);

    bool picture = false;
    double chosen = 0;
    double total = 0;
    // The editor is not active again under the offscreen platform once a
    // dialog of its own closed: its next steps are queued from the dialogs.
    FormDialog *editor = nullptr;
    ModalScript script({{u"TF_Spxs_Sele"_s,
                         [&](QWidget *form) {
                             // The chooser is modal: click once this step has returned.
                             QTimer::singleShot(0, in<QPushButton>(*form, u"btnSpsj"_s),
                                                &QPushButton::click);
                         }},
                        {u"TF_Price"_s,
                         [&](QWidget *form) {
                             static_cast<TF_Price *>(form)->choose(3);
                             QTimer::singleShot(0, editor, [&] {
                                 chosen = in<MoneyEdit>(*editor, u"tgsj"_s)->value();
                                 total = in<MoneyEdit>(*editor, u"tzje"_s)->value();
                                 in<QPushButton>(*editor, u"btnPic"_s)->click();
                             });
                         }},
                        {u"TF_Spxxgl_Pic2"_s,
                         [&](QWidget *form) {
                             picture = static_cast<TF_Spxxgl_Pic2 *>(form)->hasPicture();
                             static_cast<QDialog *>(form)->reject();
                             QTimer::singleShot(0, editor,
                                                [&] { static_cast<LineEditor *>(editor)->btnOKClick(); });
                         }}});
    // The init callback stores the editor before the script's steps run, so the queued lambdas
    // reach it.
    FormRegistry::instance().open(u"TF_Spxs_Sele"_s, [&](FormDialog &form) {
        editor = &form;
        static_cast<LineEditor &>(form).setParams(editorParams(LineEditor::Mode::NewStagedRow, u"C1"_s));
    });
    EXPECT_TRUE(script.done());
    // Choosing price 3 sets the price and the total to 2.9 at a quantity of 1, and this is what is
    // staged.
    EXPECT_EQ(chosen, 2.9);
    EXPECT_EQ(total, 2.9);
    EXPECT_TRUE(picture);
    EXPECT_TRUE(m_messages.texts().isEmpty());
    EXPECT_EQ(staged(), QStringList{u"G1 1 2.9 2.9 1 2 2"_s});
}

TEST_F(SalesPickerTest, EditorOfAPendingLineTakesItsOperatorAndRetotals)
{
    // The pending sale is another operator's, with G1 at 3.5 and G6 at 20.
    const QString number = makeDocument({u"XS"_s, u"2025-03-04"_s, u"C1"_s,
                                         {{u"G1"_s, 1, 3.5}, {u"G6"_s, 1, 20}}, unset, unset, 1,
                                         {}, {}, u"张三"_s});
    const qint64 line = lineIds(u"XS"_s, number).first();
    TF_Spxs_Sele editor;
    LineEditor::Params p = editorParams(LineEditor::Mode::PendingLine, u"C1"_s, {}, line);
    p.headerId = headerIdOf(number);
    p.date = u"2025-03-04"_s;
    editor.setParams(p);
    editor.formActivate();
    type(editor, in<QtyEdit>(editor, u"tsl"_s), u"4"_s);
    editor.btnOKClick();
    // Editing to 4 × 3.5 = 14 gives the line to admin and re-totals the due to 14 + 20 = 34.
    EXPECT_EQ(saleLines().first(), number + u" G1 admin 4 3.5 14 14 1 2 8"_s);
    EXPECT_EQ(value(u"select a_name from jxc_lsxssp where id=?"_s, {line}), u"admin"_s);
    EXPECT_EQ(value(u"select ls_yfje from jxc_lsxsd where gl_djh=?"_s, {number}), u"34"_s);
}

TEST_F(SalesPickerTest, AFailedWriteOfALineLeavesTheBooksAsTheyWere)
{
    const QString number = makeDocument({u"XS"_s, u"2025-03-04"_s, u"C1"_s, {{u"G1"_s, 1, 3.5}}});
    addLines(u"XS"_s, u"XS25030510001"_s, {{u"G1"_s, 1, 3.5}});
    const qint64 pendingLine = lineIds(u"XS"_s, number).first();
    const qint64 entryLine = lineIds(u"XS"_s, u"XS25030510001"_s).first();
    struct Case
    {
        const char *name;
        LineEditor::Mode mode;
        qint64 line;
        qint64 headerId;
    };
    // The three modes write to different places: the entry line, the pending line with its header,
    // and the staging table.
    const Case cases[] = {
        {"entry line", LineEditor::Mode::EntryLine, entryLine, 0},
        {"pending line", LineEditor::Mode::PendingLine, pendingLine, headerIdOf(number)},
        {"new staged row", LineEditor::Mode::NewStagedRow, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TF_Spxs_Sele editor;
        failEachWrite(
            [&] {
                LineEditor::Params p = editorParams(c.mode, u"C1"_s, u"G1"_s, c.line);
                p.headerId = c.headerId;
                editor.setParams(p);
                editor.formActivate();
                in<QtyEdit>(editor, u"tsl"_s)->setValue(3);
                m_messages.clear();
            },
            [&] { editor.btnOKClick(); });
        // written is true after each case's last OK.
        EXPECT_TRUE(editor.result().written);
    }
}

// ---- The sales window's commands ------------------------------------------------

TEST_F(SalesPickerTest, SalesWindowOpensThePickerAndTheEditorsByKey)
{
    registerForm<TF_Spxs_Add>(u"TF_Spxs_Add"_s);
    registerForm<TF_Spxs_Sele>(u"TF_Spxs_Sele"_s);
    // Only another operator's unsaved line holds the entry's number.
    addLines(u"XS"_s, u"XS25030510001"_s, {{u"G6"_s, 1, 20}}, u"张三"_s);
    m_window = std::make_unique<TF_Spxs>();
    TF_Spxs &w = *m_window;
    w.formActivate();
    w.show();
    // C2 is the party, so the picker prices G1 at 3.2, and 2 × 3.2 = 6.4 becomes the due.
    w.setParty(u"C2"_s, u"批发乙"_s);

    GoodsPicker::Params given;
    ModalScript pick({{u"TF_Spxs_Add"_s, [&](QWidget *form) {
                           auto *picker = static_cast<GoodsPicker *>(form);
                           given = picker->params();
                           Staging::addStagedRow(Staging::saleRow(u"G1"_s, 2, u"C2"_s, u"2025-03-05"_s));
                           picker->btnOKClick();
                       }}});
    w.runCommand(u"btnAddOld"_s);
    EXPECT_TRUE(pick.done());
    EXPECT_EQ(given.target, GoodsPicker::Target::Entry);
    EXPECT_EQ(given.supplier, u"C2"_s);
    EXPECT_EQ(given.number, u"XS25030510001"_s);
    EXPECT_EQ(given.date, u"2025-03-05"_s);
    EXPECT_EQ(w.dueEdit()->value(), 6.4);
    // The copy went under a fresh number, which the window shows.
    EXPECT_EQ(w.entryNumber(), u"XS25030510002"_s);
    EXPECT_EQ(in<QLabel>(w, u"gldjh"_s)->text(), u"XS25030510002"_s);

    LineEditor::Params edited;
    ModalScript modify({{u"TF_Spxs_Sele"_s, [&](QWidget *form) {
                             auto *editor = static_cast<LineEditor *>(form);
                             edited = editor->params();
                             auto *qty = editor->findChild<QtyEdit *>(u"tsl"_s);
                             qty->setFocus(Qt::OtherFocusReason);
                             qty->selectAll();
                             QTest::keyClicks(qty, u"5"_s);
                             editor->btnOKClick();
                         }}});
    w.runCommand(u"btnModi"_s);
    EXPECT_TRUE(modify.done());
    EXPECT_EQ(edited.mode, LineEditor::Mode::EntryLine);
    EXPECT_EQ(edited.supplier, u"C2"_s);
    EXPECT_EQ(w.dueEdit()->value(), 16);
    saveScreenshot(w, u"spxs_entry_after_picker"_s);

    // A gift line goes to the gift editor, not part of the program yet.
    run(u"update jxc_lsxssp set t_zp='(赠品)'"_s);
    w.openGridViewData(w.entryNumber());
    m_messages.clear();
    w.runCommand(u"btnModi"_s);
    // A line marked as a gift is not edited here; btnModi shows the not-yet text instead.
    EXPECT_EQ(m_messages.texts(), QStringList{FormRegistry::notYetText()});
}

TEST_F(SalesPickerTest, PendingTabAddsAndEditsForTheFocusedSale)
{
    registerForm<TF_Spxs_Add>(u"TF_Spxs_Add"_s);
    registerForm<TF_Spxs_Sele>(u"TF_Spxs_Sele"_s);
    // The pending sale is another operator's, for C2, dated the 4th, with a single G6 line of 20.
    const QString n = makeDocument({u"XS"_s, u"2025-03-04"_s, u"C2"_s, {{u"G6"_s, 1, 20}}, unset,
                                    unset, 1, {}, {}, u"张三"_s});
    m_window = std::make_unique<TF_Spxs>();
    TF_Spxs &w = *m_window;
    w.formActivate();
    w.show();
    w.page()->setCurrentIndex(DocumentWindow::PendingTab);
    ASSERT_EQ(in<DataGrid>(w, u"cxGrid2View"_s)->rowCount(), 1);

    GoodsPicker::Params given;
    ModalScript pick({{u"TF_Spxs_Add"_s, [&](QWidget *form) {
                           auto *picker = static_cast<GoodsPicker *>(form);
                           given = picker->params();
                           Staging::addStagedRow(
                               Staging::saleRow(u"G1"_s, 2, given.supplier, given.date));
                           picker->btnOKClick();
                       }}});
    w.runCommand(u"btnAdd"_s);
    EXPECT_TRUE(pick.done());
    EXPECT_EQ(given.target, GoodsPicker::Target::Pending);
    EXPECT_EQ(given.headerId, headerIdOf(n));
    EXPECT_EQ(given.supplier, u"C2"_s);
    EXPECT_EQ(given.date, u"2025-03-04"_s);
    // The added G1 line of 2 × 3.2 = 6.4 re-totals the due to 20 + 6.4 = 26.4.
    EXPECT_EQ(value(u"select ls_yfje from jxc_lsxsd where gl_djh=?"_s, {n}), u"26.4"_s);

    // 修改商品 on 张三's line: the editor's operator takes it, re-totalled.
    DataGrid *lines = in<DataGrid>(w, u"cxGrid3View"_s);
    ASSERT_EQ(lines->rowCount(), 2);
    // Row 0 is the G6 line; 3 × 20 = 60 gives a due of 60 + 6.4 = 66.4, and the line passes to
    // admin.
    lines->setCurrentRow(0);
    LineEditor::Params edited;
    ModalScript modify({{u"TF_Spxs_Sele"_s, [&](QWidget *form) {
                             auto *editor = static_cast<LineEditor *>(form);
                             edited = editor->params();
                             auto *qty = editor->findChild<QtyEdit *>(u"tsl"_s);
                             qty->setFocus(Qt::OtherFocusReason);
                             qty->selectAll();
                             QTest::keyClicks(qty, u"3"_s);
                             editor->btnOKClick();
                         }}});
    w.runCommand(u"btnTab2Modi"_s);
    EXPECT_TRUE(modify.done());
    EXPECT_EQ(edited.mode, LineEditor::Mode::PendingLine);
    EXPECT_EQ(edited.supplier, u"C2"_s);
    EXPECT_EQ(rowTexts(u"select g_sn, a_name, ls_sl, ls_zje from jxc_lsxssp order by id"_s),
              (QStringList{u"G6 admin 3 60"_s, u"G1 admin 2 6.4"_s}));
    EXPECT_EQ(value(u"select ls_yfje from jxc_lsxsd where gl_djh=?"_s, {n}), u"66.4"_s);
    saveScreenshot(w, u"spxs_pending_after_picker"_s);
}

} // namespace
