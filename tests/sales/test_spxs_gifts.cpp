// Gifts on a sale: the gift picker's giveaway goods, its refusals and quick
// pick, the gift editor's checks and writes (price and amount 0, the cost at
// the sale's date), the quick-add form's new goods, the sales window's
// 添加赠品 on both tabs and its editor of gift lines, the review that keeps
// gifts out of the customer's quotes, and failed writes of a gift OK copy.
#include "spxs_support.h"

#include "classtree.h"
#include "giftpickers.h"
#include "salespickers.h"
#include "ledger/commands.h"
#include "ledger/staging.h"
#include "modalscript.h"
#include "services/text.h"

#include <QMenu>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;

namespace {

// The confirmation asked when a gift quantity goes above the stock. Both the editor checks and the
// quick-add flow expect it.
const QString giftQuestion = u"库存数量小于赠送数量，赠送后将产生负库存，继续赠送吗?"_s;

// Beside the sales fixture: G3 纸杯 (giveaway, stock 10 at 2.5), G7 赠品袋
// (giveaway, no stock), G8 钥匙扣 (giveaway, stock 0.5 at 4); sold most G8,
// then G3, then G7.
class SpxsGiftTest : public SpxsTest
{
protected:
    // The settings are fixed so that picking waits for explicit commands, goods notes show and
    // customer history stays off. Only G3 and G8 get opening stock.
    void SetUp() override
    {
        SpxsTest::SetUp();
        Session::State &s = Session::state();
        s.paramSearchOnEnter = u"0"_s;
        s.paramPickOnDoubleClick = u"0"_s;
        s.paramShowGoodsNote = u"1"_s;
        s.paramShowCustomerHistory = u"0"_s;
        makeGoods(u"G3"_s, u"纸杯"_s, u"个"_s, 2.5, 10);
        makeGoods(u"G7"_s, u"赠品袋"_s, u"个"_s, 0, 0);
        makeGoods(u"G8"_s, u"钥匙扣"_s, u"个"_s, 4, 0.5);
        // g_iszp=1 marks the three goods as giveaway goods, and g_sptm is set to each goods' own
        // code.
        run(u"update jxc_goods set g_iszp=1, g_sptm=g_sn where g_sn in ('G3','G7','G8')"_s);
        run(u"update jxc_goods set g_xspl=5 where g_sn='G8'"_s);
        run(u"update jxc_goods set g_xspl=3 where g_sn='G3'"_s);
        run(u"update jxc_goods set g_xspl=1 where g_sn='G7'"_s);
        addOpeningRow(u"G3"_s, u"2025-01-01"_s, 10, 2.5);
        addOpeningRow(u"G8"_s, u"2025-01-01"_s, 0.5, 4);
    }

    // Parameters for a picker aimed at the entry XS25030510001 on 2025-03-05. The customer goes in
    // the supplier field.
    static GoodsPicker::Params entry(const QString &customer = u"C1"_s)
    {
        GoodsPicker::Params p;
        p.target = GoodsPicker::Target::Entry;
        p.number = u"XS25030510001"_s;
        p.date = u"2025-03-05"_s;
        p.supplier = customer;
        return p;
    }
    // The same entry and customer for a line editor. rowId addresses a staged row in StagedRow
    // mode and stays 0 for a new one.
    static LineEditor::Params editorParams(LineEditor::Mode mode, const QString &goods,
                                           qint64 rowId = 0)
    {
        LineEditor::Params p;
        p.mode = mode;
        p.goods = goods;
        p.rowId = rowId;
        p.number = u"XS25030510001"_s;
        p.date = u"2025-03-05"_s;
        p.supplier = u"C1"_s;
        return p;
    }
    template<class T>
    T *in(QWidget &form, const QString &name)
    {
        // A missing child records a failure that names it, and the null pointer is still returned.
        T *found = form.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static QStringList codes(const DataGrid *grid)
    {
        QStringList out;
        // Only the rows the grid currently shows are read, so filtered-out goods are not counted.
        for (int r : grid->shownRows())
            out << grid->text(r, u"g_sn"_s);
        return out;
    }
    // Each row of the statement as its fields joined by blanks.
    static QStringList rowTexts(const QString &sql, const Db::Params &params = {})
    {
        QStringList out;
        // Columns come in select order. An empty field leaves two blanks in a row, e.g. "0 0  (赠品)
        // " for G9, whose ts_cbj2 and t_ph are empty.
        const Db::Rows rows = Db::openQuerySelect(sql, params);
        for (const Db::Row &r : rows) {
            QStringList f;
            for (const QString &c : rows.columns())
                f << r.text(c);
            out << f.join(u' ');
        }
        return out;
    }
    // "g_sn ts_sl ts_dj ts_zje ts_dzl ts_zsl ts_cbj ts_zcb ts_cbj2 t_zp t_ph" of the staged rows.
    QStringList staged()
    {
        return rowTexts(u"select g_sn, ts_sl, ts_dj, ts_zje, ts_dzl, ts_zsl, ts_cbj, ts_zcb, ts_cbj2, "
                        u"t_zp, t_ph from jxc_tempspxf order by id"_s);
    }
    // "gl_djh g_sn a_name ls_sl ls_dj ls_zje ls_zhje ls_dzl ls_zsl ls_cbj ls_zcb t_zp" of the sale lines.
    QStringList saleLines()
    {
        return rowTexts(u"select gl_djh, g_sn, a_name, ls_sl, ls_dj, ls_zje, ls_zhje, ls_dzl, ls_zsl, "
                        u"ls_cbj, ls_zcb, t_zp from jxc_lsxssp order by id"_s);
    }
    void stageGift(const QString &goods, double qty, const QString &date = u"2025-03-05"_s)
    {
        Staging::addStagedRow(Staging::giftRow(goods, qty, date));
    }
    void typeQty(QWidget &editor, const QString &text)
    {
        // The quantity is typed as key clicks over the selected text, so the new value goes
        // through the edit's own key handling instead of setValue.
        auto *qty = in<QtyEdit>(editor, u"tsl"_s);
        qty->setFocus(Qt::OtherFocusReason);
        qty->selectAll();
        QTest::keyClicks(qty, text);
    }

};

// ---- Picker ----------------------------------------------------------------------

TEST_F(SpxsGiftTest, PickerListsOnlyGiveawayGoodsAndSearchesAsTyped)
{
    Session::State &s = Session::state();
    // Search on Enter is switched on here so that the searches below show that typing searches
    // anyway.
    s.paramSearchOnEnter = u"1"_s;
    TF_Spxs_Add2 picker;
    picker.setParams(entry());
    picker.formActivate();
    EXPECT_EQ(picker.windowTitle(), u"增加商品(商品赠送)"_s);
    DataGrid *list = in<DataGrid>(picker, u"cxGridView"_s);
    // With zero-stock issue off, G7 has no stock and is left out. The rest follow g_xspl, highest
    // first.
    EXPECT_EQ(codes(list), (QStringList{u"G8"_s, u"G3"_s}));
    s.paramAllowZeroStockIssue = u"1"_s;
    // showPage(0) reloads the list under the changed setting, so G7 now appears last.
    picker.showPage(0);
    EXPECT_EQ(codes(list), (QStringList{u"G8"_s, u"G3"_s, u"G7"_s}));
    // The class page: the giveaway goods of the class only (every goods of
    // the fixture is of the one class).
    picker.showPage(1);
    // The class page opens on G3's class, and its grid lists all three giveaway goods in the same
    // order.
    ASSERT_EQ(in<ClassTree>(picker, u"DBTreeView"_s)->currentCode(),
              value(u"select gc_sn from jxc_goods where g_sn='G3'"_s));
    EXPECT_EQ(codes(picker.goodsGrid()), (QStringList{u"G8"_s, u"G3"_s, u"G7"_s}));
    picker.showPage(0);

    // No customer filter, no default quantity, one row at a time.
    EXPECT_FALSE(in<QWidget>(picker, u"chkKh"_s)->isVisibleTo(&picker));
    EXPECT_FALSE(in<QWidget>(picker, u"tsl"_s)->isVisibleTo(&picker));
    EXPECT_EQ(list->view()->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(in<QLabel>(picker, u"Label5"_s)->text(), u"输入商品编号或名称查询："_s);
    // The new-goods command is an item of the lists' popup, not a button.
    EXPECT_FALSE(in<QWidget>(picker, u"btnAddNew"_s)->isVisibleTo(&picker));
    for (const QString &name : {u"cxGridView"_s, u"cxGridGoods2View"_s}) {
        QStringList items;
        // The popup is looked up as the grid's QMenu child, and its items are compared by text,
        // accelerators included.
        for (QAction *a : in<DataGrid>(picker, name)->findChild<QMenu *>()->actions())
            items << a->text();
        EXPECT_EQ(items, (QStringList{u"选中此商品(&V)"_s, u"添加新商品(&W)"_s})) << name.toStdString();
    }

    // Every change searches, although the parameter asks for Enter.
    auto *search = in<SearchBox>(picker, u"tkey"_s);
    search->setText(u"纸"_s);
    EXPECT_EQ(codes(list), QStringList{u"G3"_s});
    // Lower case and a trailing blank still find G8.
    search->setText(u"g8 "_s);
    EXPECT_EQ(codes(list), QStringList{u"G8"_s});
    search->clear();
    // Clearing the box brings back all three goods, since zero-stock issue is still on.
    EXPECT_EQ(codes(list).size(), 3);

    // Enter in the search box neither adds nor leaves the box.
    picker.show();
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    search->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(search->hasFocus());
    // Nothing is staged and no message is shown.
    EXPECT_TRUE(staged().isEmpty());
    EXPECT_TRUE(m_messages.texts().isEmpty());
}

TEST_F(SpxsGiftTest, StagedGridHasNoPopupAndSumsQuantityAndAmountWithoutALineCount)
{
    // The sales picker, beside it, shows what the gift picker leaves out.
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<GoodsPicker>()> make;
        // Popup items expected on the staged grid. An empty list means no popup opens.
        QStringList popup; // the staged grid's popup items; empty: none opens
        QString countFooter;
    };
    const Case cases[] = {
        {"gift picker", [] { return std::make_unique<TF_Spxs_Add2>(); }, {}, {}},
        {"sales picker", [] { return std::make_unique<TF_Spxs_Add>(); },
         {u"修改(&X)"_s, u"删除(&Y)"_s, u"删除全部(&Z)"_s}, u"记录数：2"_s},
    };
    // The member's editor stages a sale of G4 × 2 (100) and a gift of G3 × 3.
    KeyStandIn::Seen editor;
    // Whichever editor opens, it stages G4 × 2 at 50 (amount 100) and a G3 gift × 3 (amount 0).
    // The footers therefore read 5 and 100.
    const auto stageTwo = [this] {
        Staging::addStagedRow(Staging::saleRow(u"G4"_s, 2, u"C1"_s, u"2025-03-05"_s));
        stageGift(u"G3"_s, 3);
    };
    registerStandIn(u"TF_Spxs_Sele2"_s, editor, stageTwo);
    registerStandIn(u"TF_Spxs_Sele"_s, editor, stageTwo);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<GoodsPicker> picker = c.make();
        picker->setParams(entry());
        picker->formActivate();
        picker->show();
        picker->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(picker.get()));
        // G3 is located in the goods grid first, since btnSeleClick acts on the current row.
        ASSERT_TRUE(picker->goodsGrid()->locate(u"g_sn"_s, u"G3"_s));
        picker->btnSeleClick();
        DataGrid *stagedGrid = in<DataGrid>(*picker, u"cxGrid1"_s);
        ASSERT_EQ(stagedGrid->rowCount(), 2);
        EXPECT_EQ(stagedGrid->footerText(u"g_name"_s), c.countFooter);
        EXPECT_EQ(stagedGrid->footerText(u"ts_sl"_s),
                  Text::formatQty(5, Session::state().paramQtyDecimals));
        EXPECT_EQ(stagedGrid->footerText(u"ts_zje"_s),
                  Text::formatMoneySummary(100, Session::state().paramMoneyDecimals));

        QTableView *view = stagedGrid->view();
        const QPoint at = view->visualRect(view->model()->index(0, 0)).center();
        // A right press and release at the centre of the first cell raises a popup if the grid has
        // one.
        QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at);
        QStringList items;
        // With no popup open, activePopupWidget gives null and items stays empty, which matches
        // the gift picker's case.
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions())
                items << a->text();
            menu->close();
        }
        EXPECT_EQ(items, c.popup);
        picker->hide();
    }
    EXPECT_EQ(editor.count, 2);
}

TEST_F(SpxsGiftTest, AddCommandRefusesAStagedGoodsAndOneWithoutStock)
{
    struct Case
    {
        const char *name;
        const char *allowZero;
        const char *goods;
        bool twice;       // the command ran once before on the same goods
        bool onTheSale;   // the goods is a line of the sale already
        QString shown;    // "" none
        bool editorOpened;
    };
    const Case cases[] = {
        {"the same goods twice", "1", "G3", true, false, u"该商品已加入，不能重复加入！"_s, false},
        {"a line of the sale is no duplicate", "0", "G3", false, true, {}, true},
        {"no stock refused", "0", "G7", false, false, u"库存为零不能销售！"_s, false},
        {"no stock with negative stock allowed", "1", "G7", false, false, {}, true},
        {"stock below 1 passes", "0", "G8", false, false, {}, true},
    };
    // The gift editor stages the goods it was opened for.
    KeyStandIn::Seen editor;
    QString goods;
    registerStandIn(u"TF_Spxs_Sele2"_s, editor, [&] { stageGift(goods, 1); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Sale lines are cleared for each case, so only the onTheSale case has a G3 line.
        run(u"delete from jxc_lsxssp"_s);
        if (c.onTheSale)
            addLines(u"XS"_s, u"XS25030510001"_s, {{u"G3"_s, 1, 5}});
        // The list is loaded with every giveaway goods in it.
        Session::state().paramAllowZeroStockIssue = u"1"_s;
        TF_Spxs_Add2 picker;
        picker.setParams(entry());
        picker.formActivate();
        Session::state().paramAllowZeroStockIssue = QString::fromLatin1(c.allowZero);
        goods = QString::fromLatin1(c.goods);
        DataGrid *list = in<DataGrid>(picker, u"cxGridView"_s);
        ASSERT_TRUE(list->locate(u"g_sn"_s, goods));
        // The first click stages the goods. The click under test then hits the duplicate check and
        // stages nothing more.
        if (c.twice)
            picker.btnSeleClick();
        m_messages.clear();
        const int before = editor.count;
        picker.btnSeleClick();
        EXPECT_EQ(m_messages.texts(), c.shown.isEmpty() ? QStringList{} : QStringList{c.shown});
        EXPECT_EQ(editor.count - before, c.editorOpened ? 1 : 0);
        EXPECT_EQ(staged().size(), c.twice || c.editorOpened ? 1 : 0);
    }
}

TEST_F(SpxsGiftTest, QuickPickStagesOneWithTheCostTwiceWithoutADuplicateTest)
{
    struct Case
    {
        const char *name;
        const char *allowZero;
        const char *goods;
        int clicks;
        QList<Dialogs::Answer> answers;
        QStringList shown;
        QStringList staged;
    };
    // One quick-picked G3: quantity 1, price and amount 0, total quantity 1, and cost 2.5 in
    // ts_cbj, ts_zcb and ts_cbj2.
    const QString g3 = u"G3 1 0 0 1 1 2.5 2.5 2.5 (赠品) "_s;
    const Case cases[] = {
        {"twice the same goods", "0", "G3", 2, {}, {}, {g3, g3}},
        {"stock below 1 refused", "0", "G8", 1, {}, {u"库存数量小于出库数量，不能出库！"_s}, {}},
        {"stock below 1 asked, No", "1", "G8", 1, {Dialogs::Answer::No}, {TF_Spxs::stockShortQuestion}, {}},
        {"stock below 1 asked, Yes", "1", "G8", 1, {Dialogs::Answer::Yes}, {TF_Spxs::stockShortQuestion},
         {u"G8 1 0 0 1 1 4 4 4 (赠品) "_s}},
    };
    Session::state().paramPickOnDoubleClick = u"1"_s;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session::state().paramAllowZeroStockIssue = QString::fromLatin1(c.allowZero);
        TF_Spxs_Add2 picker;
        picker.setParams(entry());
        picker.formActivate();
        DataGrid *list = in<DataGrid>(picker, u"cxGridView"_s);
        ASSERT_TRUE(list->locate(u"g_sn"_s, QString::fromLatin1(c.goods)));
        m_messages.clear();
        for (Dialogs::Answer a : c.answers)
            m_messages.queue(a);
        for (int i = 0; i < c.clicks; ++i)
            emit list->rowDoubleClicked(list->currentRow());
        EXPECT_EQ(m_messages.texts(), c.shown);
        EXPECT_EQ(staged(), c.staged);
        EXPECT_EQ(in<DataGrid>(picker, u"cxGrid1"_s)->rowCount(), c.staged.size());
        // Staging is emptied between cases because staged() reads every staged row.
        run(u"delete from jxc_tempspxf"_s);
    }
}

TEST_F(SpxsGiftTest, NewGoodsFromTheQuickAddFormGoStraightToTheGiftEditor)
{
    // Left without saving: nothing more happens.
    KeyStandIn::Seen quickAdd;
    KeyStandIn::Seen standInEditor;
    registerStandIn(u"TF_Spxs_Sele2"_s, standInEditor);
    registerStandIn(u"TF_Cgjh_Goods_Add"_s, quickAdd);
    TF_Spxs_Add2 picker;
    picker.setParams(entry());
    picker.formActivate();
    // A code is left in the hand-over value before the click, to show what the quick-add form
    // receives.
    Session::handOver().passValue = u"G3"_s;
    picker.btnAddNewClick();
    EXPECT_EQ(quickAdd.count, 1);
    // Closing the form without a new code opens no editor and stages nothing.
    EXPECT_EQ(standInEditor.count, 0);
    EXPECT_TRUE(staged().isEmpty());

    // Saved: the form's code opens the gift editor for a new row.
    FormRegistry::instance().remove(u"TF_Spxs_Sele2"_s);
    FormRegistry::instance().remove(u"TF_Cgjh_Goods_Add"_s);
    registerForm<TF_Spxs_Sele2>(u"TF_Spxs_Sele2"_s);
    QString passedIn = u"unset"_s;
    registerStandIn(u"TF_Cgjh_Goods_Add"_s, quickAdd, [&] {
        passedIn = Session::handOver().passValue;
        makeGoods(u"G9"_s, u"新赠品"_s);
        Session::handOver().passValue = u"G9"_s;
    });
    LineEditor::Params given;
    ModalScript script({{u"TF_Spxs_Sele2"_s, [&](QWidget *form) {
                             auto *editor = static_cast<LineEditor *>(form);
                             given = editor->params();
                             // G9 has no stock, so OK asks the gift question. The queued Yes lets
                             // it stage.
                             m_messages.queue(Dialogs::Answer::Yes);
                             editor->btnOKClick();
                         }}});
    Session::handOver().passValue = u"G3"_s;
    picker.btnAddNewClick();
    EXPECT_TRUE(script.done());
    // The quick-add form found the hand-over value empty, so the picker clears it before opening
    // the form.
    EXPECT_TRUE(passedIn.isEmpty());
    EXPECT_EQ(given.mode, LineEditor::Mode::NewStagedRow);
    EXPECT_EQ(given.goods, u"G9"_s);
    // G9 has no stock: the gift asked before it went negative.
    EXPECT_EQ(m_messages.texts(), QStringList{giftQuestion});
    // G9 is staged at cost 0, with ts_cbj2 and t_ph empty.
    EXPECT_EQ(staged(), QStringList{u"G9 1 0 0 1 1 0 0  (赠品) "_s});
    // The hand-over value is empty again once the editor has taken G9.
    EXPECT_TRUE(Session::handOver().passValue.isEmpty());
}

// ---- Editor ----------------------------------------------------------------------

TEST_F(SpxsGiftTest, EditorTakesQuantityAndNoteAndStoresTheGiftAtItsCost)
{
    // An earlier sale on 2025-03-01 with G3 marked as a gift. It is the one row of the editor's
    // history grid.
    makeDocument({u"XS"_s, u"2025-03-01"_s, u"C1"_s, {{u"G3"_s, 2, 0, 1, {}, 1, unset, u"(赠品)"_s}}});
    TF_Spxs_Sele2 editor;
    editor.setParams(editorParams(LineEditor::Mode::NewStagedRow, u"G3"_s));
    editor.formActivate();
    // The goods' latest sales, gifts among them.
    EXPECT_EQ(in<DataGrid>(editor, u"cxGrid1"_s)->rowCount(), 1);
    EXPECT_EQ(editor.windowTitle(), u"商品信息(商品赠送)"_s);
    // Neither price nor amount, rate, unit or price chooser.
    for (MoneyEdit *edit : editor.findChildren<MoneyEdit *>())
        EXPECT_FALSE(edit->isVisibleTo(&editor)) << edit->objectName().toStdString();
    for (const QString &name : {u"tdzl"_s, u"comDw"_s, u"btnSpsj"_s})
        EXPECT_FALSE(in<QWidget>(editor, name)->isVisibleTo(&editor)) << name.toStdString();
    EXPECT_EQ(editor.findChild<QWidget *>(u"btnPic"_s), nullptr);
    EXPECT_TRUE(in<QWidget>(editor, u"tnote"_s)->isVisibleTo(&editor));
    EXPECT_EQ(in<QtyEdit>(editor, u"tsl"_s)->value(), 1);
    // gkc shows G3's stock of 10 from the opening row.
    EXPECT_EQ(in<QLabel>(editor, u"gkc"_s)->text(), u"10"_s);
    in<QtyEdit>(editor, u"tsl"_s)->setValue(3);
    // The blanks around the note are trimmed when it is stored.
    in<QLineEdit>(editor, u"tnote"_s)->setText(u" 开业赠送 "_s);
    saveScreenshot(editor, u"spxs_sele2"_s);
    editor.btnOKClick();
    EXPECT_TRUE(editor.result().written);
    EXPECT_TRUE(m_messages.texts().isEmpty());
    // Quantity 3 at cost 2.5 gives a total cost of 7.5. Price and amount stay 0.
    EXPECT_EQ(staged(), QStringList{u"G3 3 0 0 1 3 2.5 7.5  (赠品) 开业赠送"_s});
    EXPECT_EQ(value(u"select ts_note from jxc_tempspxf"_s), u"开业赠送"_s);

    // A staged row opened again shows its quantity and note.
    editor.setParams(editorParams(LineEditor::Mode::StagedRow, {},
                                  value(u"select id from jxc_tempspxf"_s).toLongLong()));
    editor.formActivate();
    EXPECT_EQ(in<QtyEdit>(editor, u"tsl"_s)->value(), 3);
    EXPECT_EQ(in<QLineEdit>(editor, u"tnote"_s)->text(), u"开业赠送"_s);
}

TEST_F(SpxsGiftTest, EditorRefusesQuantitiesNotAboveZeroAndAsksBeforeNegativeStock)
{
    struct Case
    {
        const char *name;
        const char *allowZero;
        double qty;
        QList<Dialogs::Answer> answers;
        QStringList shown;
        QString stored; // "" nothing
    };
    const QString notAbove0 = u"数量不能为0或负数，重新输入！"_s;
    const Case cases[] = {
        {"zero", "1", 0, {}, {notAbove0}, {}},
        {"negative", "1", -2, {}, {notAbove0}, {}},
        {"above the stock, No", "1", 11, {Dialogs::Answer::No}, {giftQuestion}, {}},
        // Asked, never refused, whatever negative stock allows.
        {"above the stock, Yes", "0", 11, {Dialogs::Answer::Yes}, {giftQuestion},
         u"G3 11 0 0 1 11 2.5 27.5  (赠品) "_s},
        {"the whole stock", "0", 10, {}, {}, u"G3 10 0 0 1 10 2.5 25  (赠品) "_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session::state().paramAllowZeroStockIssue = QString::fromLatin1(c.allowZero);
        run(u"delete from jxc_tempspxf"_s);
        m_messages.clear();
        for (Dialogs::Answer a : c.answers)
            m_messages.queue(a);
        TF_Spxs_Sele2 editor;
        editor.setParams(editorParams(LineEditor::Mode::NewStagedRow, u"G3"_s));
        editor.formActivate();
        in<QtyEdit>(editor, u"tsl"_s)->setValue(c.qty);
        editor.btnOKClick();
        EXPECT_EQ(m_messages.texts(), c.shown);
        EXPECT_EQ(staged(), c.stored.isEmpty() ? QStringList{} : QStringList{c.stored});
        // written is true only when a row was stored.
        EXPECT_EQ(editor.result().written, !c.stored.isEmpty());
    }
}

// ---- The sales window ------------------------------------------------------------

TEST_F(SpxsGiftTest, EntryGiftsAreAddedAtCostAndKeptOutOfTheCustomersQuotes)
{
    // The real picker and editor forms are registered, so the whole path from the command to the
    // sale lines runs.
    registerForm<TF_Spxs_Add2>(u"TF_Spxs_Add2"_s);
    registerForm<TF_Spxs_Sele2>(u"TF_Spxs_Sele2"_s);
    open();
    w().setParty(u"C1"_s, u"零售甲"_s);
    scan(u"G4"_s);

    GoodsPicker::Params given;
    QWidget *pickerForm = nullptr;
    ModalScript script(
        {{u"TF_Spxs_Add2"_s,
          [&](QWidget *form) {
              pickerForm = form;
              auto *picker = static_cast<GoodsPicker *>(form);
              given = picker->params();
              // The picker is handed G3 as its current row, and its gift editor is opened from
              // there.
              picker->goodsGrid()->locate(u"g_sn"_s, u"G3"_s);
              // The editor is modal: open it once this step has returned.
              QTimer::singleShot(0, picker, &GoodsPicker::btnSeleClick);
          }},
         {u"TF_Spxs_Sele2"_s, [&](QWidget *form) {
              auto *editor = static_cast<LineEditor *>(form);
              editor->findChild<QtyEdit *>(u"tsl"_s)->setValue(3);
              editor->btnOKClick();
              // The picker is not active again offscreen: its OK is queued.
              QTimer::singleShot(0, pickerForm, [&] {
                  saveScreenshot(*pickerForm, u"spxs_add2_staged"_s);
                  static_cast<GoodsPicker *>(pickerForm)->btnOKClick();
              });
          }}});
    w().runCommand(u"btnZpAdd"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(given.target, GoodsPicker::Target::Entry);
    EXPECT_EQ(given.supplier, u"C1"_s);
    EXPECT_EQ(given.number, u"XS25030510001"_s);
    // The gift is written at price and amount 0 with its cost, 3 × 2.5 = 7.5, and keeps the gift
    // mark.
    EXPECT_EQ(saleLines(), (QStringList{u"XS25030510001 G4 admin 1 50 50 50 1 1 20 20 "_s,
                                        u"XS25030510001 G3 admin 3 0 0 0 1 3 2.5 7.5 (赠品)"_s}));
    // The grid shows the gift mark appended to the goods name.
    EXPECT_EQ(column(u"cxGridView"_s, u"g_name"_s), (QStringList{u"茶壶"_s, u"纸杯(赠品)"_s}));
    // The amount due stays at G4's 50, since gifts add no amount.
    EXPECT_EQ(w().dueEdit()->value(), 50);

    // 修改 of the gift line: the gift editor, price and amount back to 0.
    run(u"update jxc_lsxssp set ls_dj=5, ls_zje=15 where g_sn='G3'"_s);
    w().openGridViewData(w().entryNumber());
    ASSERT_TRUE(grid(u"cxGridView"_s)->locate(u"g_sn"_s, u"G3"_s));
    LineEditor::Params edited;
    ModalScript modify({{u"TF_Spxs_Sele2"_s, [&](QWidget *form) {
                             auto *editor = static_cast<LineEditor *>(form);
                             edited = editor->params();
                             EXPECT_EQ(editor->findChild<QtyEdit *>(u"tsl"_s)->value(), 3);
                             typeQty(*editor, u"2"_s);
                             editor->btnOKClick();
                         }}});
    w().runCommand(u"btnModi"_s);
    EXPECT_TRUE(modify.done());
    EXPECT_EQ(edited.mode, LineEditor::Mode::EntryLine);
    // Quantity 2 at cost 2.5 gives 5, and the price and amount are 0 again.
    EXPECT_EQ(saleLines().last(), u"XS25030510001 G3 admin 2 0 0 0 1 2 2.5 5 (赠品)"_s);
    EXPECT_EQ(w().dueEdit()->value(), 50);
    saveScreenshot(w(), u"spxs_entry_with_gift"_s);

    // Reviewed: the sold goods sets the customer's quote, the gift does not.
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnOK"_s);
    const Ledger::Outcome o = Ledger::review(u"XS"_s, headerIdOf(u"XS25030510001"_s));
    ASSERT_TRUE(o.done()) << o.refusal.toStdString();
    // Quotes hold G4 at its sold 50 and no row for G3.
    EXPECT_EQ(rowTexts(u"select kh_sn, g_sn, kb_dj from jxc_khbj order by g_sn"_s),
              (QStringList{u"C1 G1 3.3"_s, u"C1 G4 50"_s}));
    // The review takes the 2 given away from G3's stock of 10.
    EXPECT_EQ(value(u"select g_kc from jxc_goods where g_sn='G3'"_s), u"8"_s);
}

TEST_F(SpxsGiftTest, PendingGiftsGoUnderTheFocusedSaleWhichIsRetotalled)
{
    registerForm<TF_Spxs_Add2>(u"TF_Spxs_Add2"_s);
    registerForm<TF_Spxs_Sele2>(u"TF_Spxs_Sele2"_s);
    const QString n = makeDocument({u"XS"_s, u"2025-03-04"_s, u"C2"_s, {{u"G4"_s, 1, 50}}, unset, unset,
                                    1, {}, {}, u"张三"_s});
    open();
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    ASSERT_EQ(grid(u"cxGrid2View"_s)->rowCount(), 1);

    GoodsPicker::Params given;
    ModalScript pick({{u"TF_Spxs_Add2"_s, [&](QWidget *form) {
                           auto *picker = static_cast<GoodsPicker *>(form);
                           given = picker->params();
                           // The gift is staged at the date the picker received, so its cost is
                           // that of the pending sale's date.
                           stageGift(u"G3"_s, 3, given.date);
                           picker->btnOKClick();
                       }}});
    w().runCommand(u"btnZpAdd2"_s);
    EXPECT_TRUE(pick.done());
    EXPECT_EQ(given.target, GoodsPicker::Target::Pending);
    EXPECT_EQ(given.headerId, headerIdOf(n));
    EXPECT_EQ(given.supplier, u"C2"_s);
    EXPECT_EQ(given.date, u"2025-03-04"_s);
    // The gift goes under the pending sale's own number at cost 7.5.
    EXPECT_EQ(saleLines().last(), n + u" G3 admin 3 0 0 0 1 3 2.5 7.5 (赠品)"_s);
    // The sale is retotalled but stays at 50, since the gift carries no amount.
    EXPECT_EQ(value(u"select ls_yfje from jxc_lsxsd where gl_djh=?"_s, {n}), u"50"_s);

    // 修改商品 of the gift line: the gift editor on the pending line.
    DataGrid *lines = grid(u"cxGrid3View"_s);
    ASSERT_TRUE(lines->locate(u"g_sn"_s, u"G3"_s));
    EXPECT_EQ(lines->currentText(u"g_name"_s), u"纸杯(赠品)"_s);
    LineEditor::Params edited;
    ModalScript modify({{u"TF_Spxs_Sele2"_s, [&](QWidget *form) {
                             auto *editor = static_cast<LineEditor *>(form);
                             edited = editor->params();
                             // Quantity 4 at cost 2.5 gives a total cost of 10. The sale's total
                             // is unchanged.
                             typeQty(*editor, u"4"_s);
                             editor->btnOKClick();
                         }}});
    w().runCommand(u"btnTab2Modi"_s);
    EXPECT_TRUE(modify.done());
    EXPECT_EQ(edited.mode, LineEditor::Mode::PendingLine);
    EXPECT_EQ(edited.headerId, headerIdOf(n));
    EXPECT_EQ(saleLines().last(), n + u" G3 admin 4 0 0 0 1 4 2.5 10 (赠品)"_s);
    EXPECT_EQ(value(u"select ls_yfje from jxc_lsxsd where gl_djh=?"_s, {n}), u"50"_s);
}

TEST_F(SpxsGiftTest, AFailedWriteOfAGiftOkCopyLeavesTheBooksAsTheyWere)
{
    const QString pending = makeDocument({u"XS"_s, u"2025-03-04"_s, u"C1"_s, {{u"G6"_s, 1, 20}}});
    // Another operator's line holds the entry's number: the copy renumbers.
    addLines(u"XS"_s, u"XS25030510001"_s, {{u"G6"_s, 1, 20}}, u"张三"_s);
    // The same failing copy is tried once for the entry and once for the pending sale.
    for (const bool toPending : {false, true}) {
        SCOPED_TRACE(toPending);
        TF_Spxs_Add2 picker;
        GoodsPicker::Params p = entry();
        if (toPending) {
            p.target = GoodsPicker::Target::Pending;
            p.headerId = headerIdOf(pending);
            p.date = u"2025-03-04"_s;
        }
        // The first step sets the picker up and stages the two gifts again before each attempt.
        // Only the OK click runs under the failing writes.
        failEachWrite(
            [&] {
                picker.setParams(p);
                picker.formActivate();
                stageGift(u"G3"_s, 3, p.date);
                stageGift(u"G8"_s, 1, p.date);
                m_messages.clear();
            },
            [&] { picker.btnOKClick(); });
        // The copy finally succeeds and empties the staging.
        EXPECT_TRUE(picker.result().copied);
        EXPECT_TRUE(staged().isEmpty());
    }
    // The entry's copy moves past the held 10001 to 10002. Both targets get G3 at 3 × 2.5 = 7.5
    // and G8 at 1 × 4 = 4.
    EXPECT_EQ(rowTexts(u"select gl_djh, g_sn, ls_zcb from jxc_lsxssp where t_zp='(赠品)' order by id"_s),
              (QStringList{u"XS25030510002 G3 7.5"_s, u"XS25030510002 G8 4"_s, pending + u" G3 7.5"_s,
                           pending + u" G8 4"_s}));
    // The pending sale's amount stays at its G6 line's 20.
    EXPECT_EQ(value(u"select ls_yfje from jxc_lsxsd where gl_djh=?"_s, {pending}), u"20"_s);
}

} // namespace
