// The sales return's goods picker, line editor and review dialog, opened
// standalone with the parameters the returns window hands them: the goods a
// customer may bring back, staging at quantity 1 and the customer's price,
// the OK copy into the return's lines, the editor's one check and its
// writes, and the review with the refund shown and stored by its sign.
#include "spxs_support.h"
#include "xsth_support.h"

#include "classtree.h"
#include "db/numbers.h"
#include "dialogs.h"
#include "errors.h"
#include "ledger/staging.h"
#include "modalscript.h"
#include "sales.h"
#include "tf_price.h"
#include "xsthdialogs.h"
#include "xsthpickers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>

namespace {

using Sales::TF_Xsth_Check;

// Each row of the statement as its fields joined by blanks.
QStringList rowTexts(const QString &sql, const Db::Params &params = {})
{
    // Each column's text is joined with a single blank in the statement's column order, so an
    // empty field still leaves its blank; that is why an empty g_xlh ends the expected return
    // lines with a trailing space.
    QStringList out;
    const Db::Rows rows = Db::openQuerySelect(sql, params);
    for (const Db::Row &r : rows) {
        QStringList f;
        for (const QString &c : rows.columns())
            f << r.text(c);
        out << f.join(u' ');
    }
    return out;
}

// "gl_djh g_sn a_name th_sl th_dj th_zje th_zhje th_dzl th_zsl th_cbj th_zcb g_xlh" of the
// return lines, by id.
QStringList returnLines()
{
    // Ordered by id, so lines appear in insertion order and tests can compare whole lists or take
    // first() and last().
    return rowTexts(u"select gl_djh, g_sn, a_name, th_sl, th_dj, th_zje, th_zhje, th_dzl, th_zsl, "
                    u"th_cbj, th_zcb, g_xlh from jxc_xsthsp order by id"_s);
}

// The goods codes of the grid's shown rows.
QStringList codes(const DataGrid *grid)
{
    // Uses shownRows, so rows hidden by a search or filter are left out and the result is what the
    // user would see.
    QStringList out;
    for (int r : grid->shownRows())
        out << grid->text(r, u"g_sn"_s);
    return out;
}

// Selects the rows of these goods codes in the goods grid.
void select(DataGrid *grid, const QStringList &goods)
{
    // The old selection is cleared first, so repeated calls never pile up rows. Rows are matched
    // on the text of model column 0. Select|Rows adds each whole matching row to the selection, so
    // several goods can be selected together.
    QAbstractItemModel *model = grid->view()->model();
    grid->view()->clearSelection();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (goods.contains(model->index(r, 0).data().toString()))
            grid->view()->selectionModel()->select(
                model->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// SpxsTest's books with G3 纸杯 (g_sj 1.5, stock 10 at 2.5), returns limited
// to the goods the customer bought, prices editable, level prices on.
class XsthDialogsTest : public SpxsTest
{
protected:
    // The settings are strings "1" or "0". SpxsTest::SetUp must run first so that the goods and
    // books these settings act on already exist.
    void SetUp() override
    {
        SpxsTest::SetUp();
        Session::State &s = Session::state();
        s.paramAllowSalePriceEdit = u"1"_s;
        s.paramLevelPrices = u"1"_s;
        s.paramReturnCustomerGoodsOnly = u"1"_s;
        s.paramSearchOnEnter = u"0"_s;
        s.paramPickOnDoubleClick = u"0"_s;
        s.paramShowCustomerHistory = u"0"_s;
        s.paramShowGoodsNote = u"1"_s;
        makeGoods(u"G3"_s, u"纸杯"_s, u"个"_s, 2.5, 10);
        // This sets G3's sale price to 1.5. That is the price G3 is staged at when its amount is
        // rounded in the staging test.
        run(u"update jxc_goods set g_sj=1.5 where g_sn='G3'"_s);
        // The opening row gives G3 a stock of 10 at a cost of 2.5. That 2.5 later rounds to a
        // total cost of 3 when totals have 0 decimals.
        addOpeningRow(u"G3"_s, u"2025-01-01"_s, 10, 2.5);
    }

    // EXPECT rather than ASSERT: a missing child is reported by name, but the helper still
    // returns, so the caller gets nullptr.
    template<class T>
    static T *in(QWidget &form, const QString &name)
    {
        T *found = form.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // The customer goes into the supplier field, and an entry target carries no header id: it is
    // keyed by the return number being entered.
    static GoodsPicker::Params entry(const QString &customer = u"C1"_s,
                                     const QString &number = u"XT25030510001"_s)
    {
        GoodsPicker::Params p;
        p.target = GoodsPicker::Target::Entry;
        p.number = number;
        p.date = u"2025-03-05"_s;
        p.supplier = customer;
        return p;
    }
    // A pending target is keyed by the header id looked up from the number. The caller passes the
    // date and customer so they match that saved return.
    GoodsPicker::Params pending(const QString &number, const QString &customer, const QString &date)
    {
        GoodsPicker::Params p;
        p.target = GoodsPicker::Target::Pending;
        p.headerId = returnIdOf(number);
        p.date = date;
        p.supplier = customer;
        return p;
    }
    // rowId stays 0 for modes that create a new staged row. Modes that edit an existing row or
    // line must pass its id.
    static LineEditor::Params editorParams(LineEditor::Mode mode, const QString &customer = u"C1"_s,
                                           const QString &goods = u"G1"_s, qint64 rowId = 0)
    {
        LineEditor::Params p;
        p.mode = mode;
        p.goods = goods;
        p.rowId = rowId;
        p.number = u"XT25030510001"_s;
        p.date = u"2025-03-05"_s;
        p.supplier = customer;
        return p;
    }

    // Takes the lowest id because more than one header can carry the same number, as the review
    // failure test arranges.
    qint64 returnIdOf(const QString &number)
    {
        return value(u"select id from jxc_xsthd where gl_djh=? order by id limit 1"_s, {number})
            .toLongLong();
    }

    // The index is set in code and then activated is emitted by hand, because setting the index
    // alone does not emit activated. The editor's reaction to a unit choice hangs on activated.
    void chooseUnit(QWidget &form, const QString &unit)
    {
        auto *combo = in<QComboBox>(form, u"comDw"_s);
        combo->setCurrentIndex(combo->findText(unit));
        emit combo->activated(combo->currentIndex());
    }

    // "g_sn ts_sl ts_dj ts_zje ts_dzl ts_cbj ts_zcb" of the staged rows, by id.
    QStringList staged()
    {
        // Ordered by id, so staging the same goods twice shows up as two separate rows in order.
        return rowTexts(u"select g_sn, ts_sl, ts_dj, ts_zje, ts_dzl, ts_cbj, ts_zcb from jxc_tempspxf "
                        u"order by id"_s);
    }

};

// ---- Registration and the returns window's words -----------------------------------

TEST_F(XsthDialogsTest, TheFormsAreRegisteredAndTheWindowsWordsNameTheirTargets)
{
    Sales::registerForms();
    m_registered << u"TF_Xsth_Add"_s << u"TF_Xsth_Sele"_s << u"TF_Xsth_Check"_s;
    auto *picker = FormRegistry::instance().form<TF_Xsth_Add>(u"TF_Xsth_Add"_s);
    auto *editor = FormRegistry::instance().form<TF_Xsth_Sele>(u"TF_Xsth_Sele"_s);
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(editor, nullptr);
    // The review dialog is made for each use: no kept form.
    EXPECT_TRUE(FormRegistry::instance().contains(u"TF_Xsth_Check"_s));
    // A per-use form is registered under its key but has no kept instance, so asking the registry
    // for it throws.
    EXPECT_THROW(FormRegistry::instance().form(u"TF_Xsth_Check"_s), std::logic_error);

    // The returns window's words map to picker targets: the entry word to Entry, the pending word
    // to Pending.
    EXPECT_EQ(picker->targetOf(u"xsth"_s), GoodsPicker::Target::Entry);
    EXPECT_EQ(picker->targetOf(u"xsth_wsh"_s), GoodsPicker::Target::Pending);
    const std::pair<QString, LineEditor::Mode> modes[] = {
        {u"xsth_add"_s, LineEditor::Mode::NewStagedRow},
        {u"xsth_modi"_s, LineEditor::Mode::StagedRow},
        {u"xsth"_s, LineEditor::Mode::EntryLine},
        {u"xsth_modish"_s, LineEditor::Mode::PendingLine},
    };
    for (const auto &[word, mode] : modes)
        EXPECT_EQ(editor->modeOf(word), mode) << word.toStdString();
    // A word from another window has no editor mode.
    EXPECT_EQ(editor->modeOf(u"spxs_add"_s), std::nullopt);
}

// ---- Picker ----------------------------------------------------------------------

TEST_F(XsthDialogsTest, PickerOffersTheGoodsOfAnySaleToTheCustomerOrEveryEnabledGoods)
{
    // g_jy=1 on G6 keeps it out of the listing, even when every goods is offered.
    run(u"update jxc_goods set g_jy=1 where g_sn='G6'"_s);
    TF_Xsth_Add picker;
    picker.setParams(entry(u"C2"_s));
    picker.formActivate();
    EXPECT_EQ(picker.windowTitle(), u"增加商品(销售退货)"_s);
    // The checkbox and quantity edit are hidden: this picker stages at quantity 1 and asks for
    // nothing.
    EXPECT_FALSE(picker.findChild<QCheckBox *>()->isVisibleTo(&picker));
    EXPECT_FALSE(in<QtyEdit>(picker, u"tsl"_s)->isVisibleTo(&picker));
    DataGrid *list = in<DataGrid>(picker, u"cxGridView"_s);
    // C2 has no sales yet, so with customer-only returns both the list page and the class page
    // start empty.
    EXPECT_TRUE(codes(list).isEmpty());
    picker.showPage(1);
    EXPECT_TRUE(codes(picker.goodsGrid()).isEmpty());

    // An unreviewed sale of C2 with G2 (stock 0.5) and the gift G3; another
    // customer's sale of G4 does not count.
    makeDocument({u"XS"_s, u"2025-03-01"_s, u"C2"_s,
                  {{u"G2"_s, 1, 10}, {.goods = u"G3"_s, .qty = 1, .price = 0, .gift = u"(赠品)"_s}}});
    makeDocument({u"XS"_s, u"2025-03-01"_s, u"C1"_s, {{u"G4"_s, 1, 50}}});
    // Showing the page again re-runs the query, so the sales made after activation now count.
    picker.showPage(0);
    // An unreviewed sale counts, and so does the gift line G3 at price 0. C1's sale of G4 is not
    // offered to C2.
    EXPECT_EQ(codes(list), (QStringList{u"G2"_s, u"G3"_s}));

    // Switched off: every enabled goods but the discount goods, by creation.
    Session::state().paramReturnCustomerGoodsOnly = u"0"_s;
    picker.showPage(0);
    // Every other goods, in creation order: G3 comes last because SetUp makes it after SpxsTest's
    // goods.
    EXPECT_EQ(codes(list), (QStringList{u"G1"_s, u"G2"_s, u"G4"_s, u"G5"_s, u"G3"_s}));
}

// The staged rows' group carries its name, and the guide labels count the
// steps the picker has without a gap: the new-goods step only where the
// picker offers its button.
TEST_F(XsthDialogsTest, PickerNamesItsStagedGroupAndNumbersItsStepsWithoutAGap)
{
    // No params are set; building the form alone must produce the staged group and its grid.
    TF_Xsth_Add picker;
    auto *group = picker.findChild<QGroupBox *>(u"RzGroupBox_Sele"_s);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), u"所选商品"_s);
    EXPECT_NE(group->findChild<DataGrid *>(u"cxGrid1"_s), nullptr);

    struct Case
    {
        const char *name;
        QString newGoodsForm;
        QString listNewGoodsCaption;
        QStringList steps;
    };
    // The step count follows the descriptor. A new-goods form with no popup caption adds a third
    // step for its button. With a popup caption, the new-goods entry moves into the list popup and
    // only two steps remain.
    const Case cases[] = {
        {"no new goods", {}, {}, {u"步骤一："_s, u"步骤二："_s}},
        {"new goods button", u"TF_Spxxgl_Add"_s, {}, {u"步骤一："_s, u"步骤二："_s, u"步骤三："_s}},
        {"new goods in the popup", u"TF_Spxxgl_Add"_s, u"添加新商品(&W)"_s, {u"步骤一："_s, u"步骤二："_s}},
    };
    for (const Case &c : cases) {
        // Works on a copy of the descriptor, so the cases do not change the one TF_Xsth_Add uses.
        GoodsPickerDescriptor d = TF_Xsth_Add::descriptor();
        d.newGoodsForm = c.newGoodsForm;
        d.listNewGoodsCaption = c.listNewGoodsCaption;
        GoodsPicker member(d);
        QStringList steps;
        for (const QLabel *label : member.findChildren<QLabel *>())
            if (label->text().startsWith(u"步骤"_s))
                steps << label->text();
        // Sorted on both sides because findChildren does not give the on-screen order.
        steps.sort();
        QStringList expected = c.steps;
        expected.sort();
        EXPECT_EQ(steps, expected) << c.name;
        // The staged rows' step is the last one.
        const QList<QLabel *> staged = member.findChildren<QGroupBox *>(u"RzGroupBox_Sele"_s)
                                           .value(0)
                                           ->findChildren<QLabel *>();
        QStringList stagedSteps;
        for (const QLabel *label : staged)
            if (label->text().startsWith(u"步骤"_s))
                stagedSteps << label->text();
        // Only the last step's label lies inside the staged group: three steps put 步骤三 there, two
        // put 步骤二.
        EXPECT_EQ(stagedSteps, QStringList{c.steps.constLast()}) << c.name;
    }
}

TEST_F(XsthDialogsTest, PickerClassPageListsTheClassChosenInTheTreeOrTheClassGrid)
{
    // Turned off so the class page lists goods by class alone, not by the customer's sales.
    Session::state().paramReturnCustomerGoodsOnly = u"0"_s;
    const int root = value(u"select gc_key from jxc_goodsclass where gc_pid=0 order by gc_key limit 1"_s)
                         .toInt();
    // The new class keys start above the current maximum, so they never collide with existing
    // classes.
    const int top = value(u"select max(gc_key) from jxc_goodsclass"_s).toInt() + 1;
    // 茶具 has a subclass 杯类: the tree cannot choose it, the class grid can.
    run(u"insert into jxc_goodsclass (gc_key,gc_pid,gc_name,gc_sn,gc_jm,gc_cid) values "
        u"(%1,%2,'茶具','2000','CJ',%1), (%3,%1,'杯类','2001','BL',%3)"_s.arg(top)
            .arg(root)
            .arg(top + 1));
    // G4 sits directly in 茶具; G1 and G3 sit in its subclass 杯类.
    run(u"update jxc_goods set gc_sn='2000' where g_sn='G4'"_s);
    run(u"update jxc_goods set gc_sn='2001' where g_sn in ('G1','G3')"_s);
    TF_Xsth_Add picker;
    picker.setParams(entry());
    picker.formActivate();
    picker.showPage(1);
    auto *classPages = in<QTabWidget>(picker, u"cxPageClass"_s);
    EXPECT_EQ(classPages->tabText(0), u"分类列表"_s);
    EXPECT_EQ(classPages->tabText(1), u"操作历史"_s);

    auto *tree = in<ClassTree>(picker, u"DBTreeView"_s);
    // Selecting the leaf 杯类 in the tree lists only that class's goods.
    ASSERT_TRUE(tree->selectKey(top + 1));
    EXPECT_EQ(codes(picker.goodsGrid()), (QStringList{u"G1"_s, u"G3"_s}));
    saveScreenshot(picker, u"xsth_add_class_tree"_s);

    classPages->setCurrentIndex(1);
    DataGrid *classes = in<DataGrid>(picker, u"cxGridGClassView"_s);
    ASSERT_TRUE(classes->locate(u"gc_name"_s, u"茶具"_s));
    // locate only moves the current row, so the click signal is emitted by hand. Choosing 茶具 in
    // the grid then lists G4 alone, not the goods of its subclass.
    emit classes->rowClicked(classes->currentRow());
    EXPECT_EQ(codes(picker.goodsGrid()), QStringList{u"G4"_s});
    saveScreenshot(picker, u"xsth_add_class_grid"_s);
    // The root is not listed.
    EXPECT_FALSE(classes->locate(u"gc_pid"_s, u"0"_s));

    // A click in the tree chooses again, also on the class it showed.
    classPages->setCurrentIndex(0);
    // Clicking the tree's current item, whose selection has not changed, still lists that class
    // again.
    emit tree->clicked(tree->currentIndex());
    EXPECT_EQ(codes(picker.goodsGrid()), (QStringList{u"G1"_s, u"G3"_s}));
}

TEST_F(XsthDialogsTest, PickerStagesEachSelectedRowAtQuantityOneWithoutAQuestion)
{
    // C1 has bought all three goods, so each one is offered under customer-only returns.
    makeDocument({u"XS"_s, u"2025-03-01"_s, u"C1"_s,
                  {{u"G1"_s, 1, 3.3}, {u"G2"_s, 1, 10}, {u"G3"_s, 1, 1.5}}});
    // G1 already on the return being entered.
    addLines(u"XT"_s, u"XT25030510001"_s, {{u"G1"_s, 1, 3.3}});
    // Totals rounded to 0 decimals, so the amounts and total costs in the expected rows are whole
    // numbers.
    Session::state().paramRoundTotals = u"1"_s;
    Session::state().paramTotalDecimals = u"0"_s;
    TF_Xsth_Add picker;
    picker.setParams(entry());
    picker.formActivate();
    DataGrid *list = in<DataGrid>(picker, u"cxGridView"_s);
    // The same three rows are staged twice. Each round adds fresh rows rather than asking about or
    // merging duplicates, and G1 already being on the entry does not block it.
    for (int round = 0; round < 2; ++round) {
        select(list, {u"G1"_s, u"G2"_s, u"G3"_s});
        picker.btnSeleClick();
    }
    EXPECT_TRUE(m_messages.texts().isEmpty());
    // The customer's quote for G1; amounts and total costs by the rounded totals.
    const QStringList once{u"G1 1 3.3 3 1 2 2"_s, u"G2 1 10 10 1 8 8"_s, u"G3 1 1.5 2 1 2.5 3"_s};
    EXPECT_EQ(staged(), once + once);
    DataGrid *stagedGrid = in<DataGrid>(picker, u"cxGrid1"_s);
    EXPECT_EQ(stagedGrid->rowCount(), 6);
    saveScreenshot(picker, u"xsth_add_staged"_s);
}

TEST_F(XsthDialogsTest, PickerSingleAddOpensTheEditorWithTheReturnsCustomerAndDate)
{
    // The editor is registered so the picker can open it by key for a single add.
    registerForm<TF_Xsth_Sele>(u"TF_Xsth_Sele"_s);
    const QString n = makeDocument({u"XT"_s, u"2025-03-01"_s, u"C2"_s, {{u"G6"_s, 1, 20}}});
    Session::state().paramReturnCustomerGoodsOnly = u"0"_s;
    TF_Xsth_Add picker;
    picker.setParams(pending(n, u"C2"_s, u"2025-03-01"_s));
    picker.formActivate();
    DataGrid *list = in<DataGrid>(picker, u"cxGridView"_s);
    // With one located row, the add button opens the editor for that goods instead of staging rows
    // at quantity 1.
    list->locate(u"g_sn"_s, u"G1"_s);
    LineEditor::Params given;
    // ModalScript runs this handler when the editor's modal loop starts, reads the parameters the
    // picker gave it, and accepts.
    ModalScript script({{u"TF_Xsth_Sele"_s, [&](QWidget *form) {
                             auto *editor = static_cast<LineEditor *>(form);
                             given = editor->params();
                             editor->btnOKClick();
                         }}});
    picker.btnSeleClick();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(given.mode, LineEditor::Mode::NewStagedRow);
    EXPECT_EQ(given.goods, u"G1"_s);
    EXPECT_EQ(given.supplier, u"C2"_s);
    EXPECT_EQ(given.date, u"2025-03-01"_s);
    // C2's level price; no question although the goods is staged again.
    EXPECT_EQ(staged(), QStringList{u"G1 1 3.2 3.2 1 2 2"_s});
}

TEST_F(XsthDialogsTest, PickerEnterSearchesInPlaceAndF8Adds)
{
    Session::state().paramReturnCustomerGoodsOnly = u"0"_s;
    Session::state().paramSearchOnEnter = u"1"_s;
    TF_Xsth_Add picker;
    picker.setParams(entry());
    picker.formActivate();
    // The window is shown and activated so that focus and key clicks reach the widgets.
    picker.show();
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    auto *search = in<SearchBox>(picker, u"tkey"_s);
    EXPECT_EQ(in<QLabel>(picker, u"Label5"_s)->text(), u"输入商品编号或名称,回车查询："_s);
    search->setFocus(Qt::OtherFocusReason);
    // Typed: no search before the Enter.
    search->setText(u"茶"_s);
    // Typing alone filters nothing while search-on-Enter is set: all six goods are still shown.
    EXPECT_EQ(picker.goodsGrid()->shownRowCount(), 6);
    // Return runs the search and leaves focus in the search box, so another search can be typed
    // straight away.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(search->hasFocus());
    EXPECT_EQ(codes(picker.goodsGrid()), (QStringList{u"G2"_s, u"G4"_s, u"G5"_s, u"G6"_s}));

    // Keys in the list add nothing; F8 runs the add command.
    DataGrid *list = picker.goodsGrid();
    select(list, {u"G4"_s, u"G5"_s});
    list->view()->setFocus(Qt::OtherFocusReason);
    // With pick-on-double-click off, Return in the list adds nothing. F8 stages each selected row.
    QTest::keyClick(list->view(), Qt::Key_Return);
    EXPECT_TRUE(staged().isEmpty());
    QTest::keyClick(list->view(), Qt::Key_F8);
    EXPECT_EQ(staged().size(), 2);
    EXPECT_TRUE(m_messages.texts().isEmpty());
}

TEST_F(XsthDialogsTest, PickerClosingWithStagedRowsAsksToKeepThem)
{
    const QString question = u"当前单据还未保存，是否保存？"_s;
    struct Case
    {
        const char *name;
        Dialogs::Answer answer;
        bool closes;
        int stagedAfter;
        int linesAfter;
    };
    // Yes copies the staged row into the return lines and closes. No discards the staging and
    // closes. Cancel keeps the picker open and the staging as it was.
    const Case cases[] = {
        {"Yes copies", Dialogs::Answer::Yes, true, 0, 1},
        {"No drops the staging", Dialogs::Answer::No, true, 0, 0},
        {"Cancel stays", Dialogs::Answer::Cancel, false, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The return lines are cleared every round, so each case's line count starts from zero.
        run(u"delete from jxc_xsthsp"_s);
        TF_Xsth_Add picker;
        picker.setParams(entry());
        picker.formActivate();
        Staging::addStagedRow(Staging::saleRow(u"G1"_s, 1, u"C1"_s, u"2025-03-05"_s));
        m_messages.clear();
        // The answer is queued before canClose asks, and the check below confirms exactly one
        // question was asked.
        m_messages.queue(c.answer);
        EXPECT_EQ(picker.canClose(), c.closes);
        EXPECT_EQ(m_messages.texts(), QStringList{question});
        EXPECT_EQ(staged().size(), c.stagedAfter);
        EXPECT_EQ(returnLines().size(), c.linesAfter);
    }
}

TEST_F(XsthDialogsTest, PickerOkCopiesIntoTheReturnsLinesWithTheAmountTwiceAndTheSerial)
{
    // Only another operator's unsaved line holds the entry's number.
    addLines(u"XT"_s, u"XT25030510001"_s, {{u"G6"_s, 1, 20}}, u"张三"_s);
    TF_Xsth_Add picker;
    picker.setParams(entry());
    picker.formActivate();
    Staging::addStagedRow(Staging::saleRow(u"G1"_s, 1, u"C1"_s, u"2025-03-05"_s));
    Staging::addStagedRow(Staging::saleRow(u"G2"_s, 1, u"C1"_s, u"2025-03-05"_s));
    // A serial set on a staged row is carried into the line's g_xlh.
    run(u"update jxc_tempspxf set g_xlh='SN-7' where g_sn='G2'"_s);
    picker.btnOKClick();
    EXPECT_TRUE(picker.result().copied);
    EXPECT_EQ(picker.result().number, u"XT25030510002"_s);
    // Each line stores its amount twice (th_zje and th_zhje) and the current operator as a_name.
    // The other operator's line is left untouched.
    EXPECT_EQ(returnLines(), (QStringList{
                                 u"XT25030510001 G6 张三 1 20 20 20 1 1 5 5 "_s,
                                 u"XT25030510002 G1 admin 1 3.3 3.3 3.3 1 1 2 2 "_s,
                                 u"XT25030510002 G2 admin 1 10 10 10 1 1 8 8 SN-7"_s,
                             }));
    // A successful copy empties the staging.
    EXPECT_TRUE(staged().isEmpty());

    // OK with nothing staged adds nothing.
    picker.formActivate();
    picker.btnOKClick();
    EXPECT_EQ(returnLines().size(), 3);
}

TEST_F(XsthDialogsTest, PickerOkOnAPendingReturnAddsUnderItAndRetotalsNegated)
{
    const QString n = makeDocument({u"XT"_s, u"2025-03-01"_s, u"C2"_s, {{u"G6"_s, 1, 20}}});
    TF_Xsth_Add picker;
    picker.setParams(pending(n, u"C2"_s, u"2025-03-01"_s));
    picker.formActivate();
    Staging::addStagedRow(Staging::saleRow(u"G1"_s, 1, u"C2"_s, u"2025-03-01"_s));
    picker.btnOKClick();
    EXPECT_TRUE(picker.result().copied);
    // The line is added under the pending return's own number rather than a new entry number.
    EXPECT_EQ(returnLines().last(), n + u" G1 admin 1 3.2 3.2 3.2 1 1 2 2 "_s);
    // The header is re-totalled from all its lines and stored negated: -(20 + 3.2) = -23.2.
    EXPECT_EQ(value(u"select th_yfje from jxc_xsthd where gl_djh=?"_s, {n}), u"-23.2"_s);
}

TEST_F(XsthDialogsTest, AFailedWriteOfTheOkCopyLeavesTheBooksAsTheyWere)
{
    const QString n = makeDocument({u"XT"_s, u"2025-03-01"_s, u"C1"_s, {{u"G6"_s, 1, 20}}});
    addLines(u"XT"_s, u"XT25030510001"_s, {{u"G6"_s, 1, 20}}, u"张三"_s);
    for (const bool toPending : {false, true}) {
        SCOPED_TRACE(toPending);
        TF_Xsth_Add picker;
        const GoodsPicker::Params p = toPending ? pending(n, u"C1"_s, u"2025-03-01"_s) : entry();
        // The first lambda prepares each attempt by staging G1 and G5; the second performs the OK
        // copy whose writes are made to fail.
        failEachWrite(
            [&] {
                picker.setParams(p);
                picker.formActivate();
                Staging::addStagedRow(Staging::saleRow(u"G1"_s, 1, u"C1"_s, p.date));
                Staging::addStagedRow(Staging::saleRow(u"G5"_s, 1, u"C1"_s, p.date));
                m_messages.clear();
            },
            [&] { picker.btnOKClick(); });
        // Whatever the outcome, no staged rows are left behind.
        EXPECT_TRUE(staged().isEmpty());
    }
    // The totals show each target ended with exactly one copy of the two goods: the pending
    // header's due counts G6 plus the two goods once, and the next entry number has two lines,
    // with no partial copy left over.
    EXPECT_EQ(value(u"select th_yfje from jxc_xsthd where gl_djh=?"_s, {n}), u"-53.3"_s);
    EXPECT_EQ(value(u"select count(*) from jxc_xsthsp where gl_djh='XT25030510002'"_s), u"2"_s);
}

// ---- Editor ----------------------------------------------------------------------

TEST_F(XsthDialogsTest, EditorOpensAtTheCustomersPriceWithoutRateTotalOrPicture)
{
    struct Case
    {
        const char *customer;
        double opening; // xsth_add
        double boxPrice; // after choosing 箱
    };
    // Each customer opens at its own price and gets its own box price once 箱 is chosen.
    const Case cases[] = {{"C2", 3.2, 38}, {"C1", 3.3, 40}, {"100001", 3.5, 40}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.customer);
        TF_Xsth_Sele editor;
        editor.setParams(editorParams(LineEditor::Mode::NewStagedRow, QString::fromLatin1(c.customer)));
        editor.formActivate();
        EXPECT_EQ(editor.windowTitle(), u"商品信息(销售退货)"_s);
        EXPECT_EQ(in<MoneyEdit>(editor, u"tgsj"_s)->value(), c.opening);
        EXPECT_EQ(in<QtyEdit>(editor, u"tsl"_s)->value(), 1);
        // The rate and total edits are hidden, the picture button is never created, and the price
        // chooser button is shown.
        for (const QString &hidden : {u"tdzl"_s, u"tzje"_s})
            EXPECT_FALSE(in<QWidget>(editor, hidden)->isVisibleTo(&editor)) << hidden.toStdString();
        EXPECT_EQ(editor.findChild<QPushButton *>(u"btnPic"_s), nullptr);
        EXPECT_TRUE(in<QPushButton>(editor, u"btnSpsj"_s)->isVisibleTo(&editor));
        chooseUnit(editor, u"箱"_s);
        EXPECT_EQ(in<MoneyEdit>(editor, u"tgsj"_s)->value(), c.boxPrice);
    }
    // The caption is checked on an editor with no params, so it comes from building the form.
    TF_Xsth_Sele editor;
    bool captioned = false;
    for (QLabel *label : editor.findChildren<QLabel *>())
        captioned = captioned || label->text() == u"退货单价："_s;
    EXPECT_TRUE(captioned);
}

TEST_F(XsthDialogsTest, EditorHistoryShowsTheTenLatestSalesOfTheReturnsCustomerOrOfAll)
{
    // Eleven sales of G1 to C1 on one date with quantities 1 to 11, then one later sale to C2 of
    // 99.
    for (int i = 1; i <= 11; ++i)
        makeDocument({u"XS"_s, u"2025-03-01"_s, u"C1"_s, {{u"G1"_s, double(i), 3.3}}});
    makeDocument({u"XS"_s, u"2025-03-02"_s, u"C2"_s, {{u"G1"_s, 99, 3.2}}});
    struct Case
    {
        const char *name;
        const char *customerOnly; // paramShowCustomerHistory
        const char *customer;
        QStringList quantities;   // ls_sl of the shown rows, newest first
    };
    // C1's ten newest sales come newest first, so the sale of 1 falls outside the limit of ten.
    const QStringList c1{u"11"_s, u"10"_s, u"9"_s, u"8"_s, u"7"_s, u"6"_s, u"5"_s, u"4"_s, u"3"_s, u"2"_s};
    // With customer-only history, C1 and C2 each see only their own sales. With it off, C2's later
    // 99 comes first and nine of C1's sales fill the ten.
    const Case cases[] = {
        {"the entry's customer", "1", "C1", c1},
        {"a pending return's customer", "1", "C2", {u"99"_s}},
        {"every customer", "0", "C1", QStringList{u"99"_s} + c1.mid(0, 9)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session::state().paramShowCustomerHistory = QString::fromLatin1(c.customerOnly);
        TF_Xsth_Sele editor;
        editor.setParams(editorParams(LineEditor::Mode::NewStagedRow, QString::fromLatin1(c.customer)));
        editor.formActivate();
        DataGrid *history = in<DataGrid>(editor, u"cxGridView"_s);
        ASSERT_NE(history, nullptr);
        QStringList shown;
        for (int r = 0; r < history->rowCount(); ++r)
            shown << history->text(r, u"ls_sl"_s);
        EXPECT_EQ(shown, c.quantities);
    }
    // The unit and note captions by their names.
    TF_Xsth_Sele editor;
    EXPECT_EQ(in<QLabel>(editor, u"lDw"_s)->text(), u"单位："_s);
    EXPECT_EQ(in<QLabel>(editor, u"Label6"_s)->text(), u"备注："_s);
}

TEST_F(XsthDialogsTest, EditorRefusesOnlyAZeroQuantityAndStoresTheLineWithItsCost)
{
    Session::State &s = Session::state();
    struct Case
    {
        const char *name;
        const char *roundTotals; // paramRoundTotals with 0 total decimals
        const char *unit;
        double price;            // 0 = as opened (C1's quote 3.3)
        double qty;
        QStringList shown;
        QString stored; // "ts_sl ts_dj ts_zje ts_dzl ts_zsl ts_cbj ts_zcb g_sptm"; "" = nothing
    };
    // Only quantity 0 is refused. -1 stores an amount of -3.3 and a total cost of -2. A price of
    // 10.005 is stored as 10.01. 3×3.33 = 9.99 rounds to 10. A box of 12 units: 2 boxes are 24
    // units at a box cost of 24, a total cost of 48, with the box's barcode. A quantity of 500 is
    // accepted with no stock check.
    const Case cases[] = {
        {"quantity 0", "0", "", 0, 0, {u"数量不能为0！"_s}, {}},
        {"a negative quantity", "0", "", 0, -1, {}, u"-1 3.3 -3.3 1 -1 2 -2 6901000000011"_s},
        {"price to the money decimals", "0", "", 10.005, 1, {}, u"1 10.01 10.01 1 1 2 2 6901000000011"_s},
        {"rounded totals", "1", "", 3.33, 3, {}, u"3 3.33 10 1 3 2 6 6901000000011"_s},
        {"a unit of 12, its barcode and cost", "0", "箱", 0, 2, {},
         u"2 40 80 1 24 24 48 6901000000128"_s},
        // Far above the stock: no stock test.
        {"no stock test", "0", "", 0, 500, {}, u"500 3.3 1650 1 500 2 1000 6901000000011"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s.paramRoundTotals = QString::fromLatin1(c.roundTotals);
        s.paramTotalDecimals = u"0"_s;
        // Staging is cleared before each case so the stored row checked is only this case's.
        run(u"delete from jxc_tempspxf"_s);
        m_messages.clear();
        TF_Xsth_Sele editor;
        editor.setParams(editorParams(LineEditor::Mode::NewStagedRow));
        editor.formActivate();
        if (*c.unit)
            chooseUnit(editor, QString::fromUtf8(c.unit));
        // A price of 0 in the table means the price the editor opened with is kept.
        if (c.price != 0)
            in<MoneyEdit>(editor, u"tgsj"_s)->setValue(c.price);
        in<QtyEdit>(editor, u"tsl"_s)->setValue(c.qty);
        editor.btnOKClick();
        EXPECT_EQ(m_messages.texts(), c.shown);
        EXPECT_EQ(rowTexts(u"select ts_sl, ts_dj, ts_zje, ts_dzl, ts_zsl, ts_cbj, ts_zcb, g_sptm "
                           u"from jxc_tempspxf"_s),
                  c.stored.isEmpty() ? QStringList{} : QStringList{c.stored});
        // written is set exactly when a row was stored.
        EXPECT_EQ(editor.result().written, !c.stored.isEmpty());
    }
}

TEST_F(XsthDialogsTest, EditorWritesTheStagedRowTheEntryLineAndThePendingLine)
{
    // G1's cost: 2 until a receipt on 2025-03-03 brings it to 3.
    postLedgerRow(u"cj"_s, u"2025-03-03"_s, u"G1"_s, 100, 4);
    // A pending return by another operator, dated 2025-03-01, which is before the receipt, so its
    // G1 cost is still 2.
    const QString n = makeDocument({u"XT"_s, u"2025-03-01"_s, u"C1"_s,
                                    {{u"G1"_s, 1, 3.3}, {u"G6"_s, 1, 20}}, unset, unset, 1, {}, {},
                                    u"张三"_s});
    addLines(u"XT"_s, u"XT25030510001"_s, {{u"G1"_s, 1, 3.3}});
    Staging::addStagedRow(Staging::saleRow(u"G1"_s, 1, u"C1"_s, u"2025-03-05"_s));
    const qint64 stagedRow = value(u"select id from jxc_tempspxf"_s).toLongLong();
    const qint64 entryLine = lineIds(u"XT"_s, u"XT25030510001"_s).first();
    const qint64 pendingLine = lineIds(u"XT"_s, n).first();

    TF_Xsth_Sele editor;
    // The staged row: its values are loaded, the unit's price and cost at the entry's date.
    editor.setParams(editorParams(LineEditor::Mode::StagedRow, u"C1"_s, {}, stagedRow));
    editor.formActivate();
    EXPECT_EQ(in<MoneyEdit>(editor, u"tgsj"_s)->value(), 3.3);
    chooseUnit(editor, u"箱"_s);
    in<QtyEdit>(editor, u"tsl"_s)->setValue(2);
    in<QLineEdit>(editor, u"tnote"_s)->setText(u" 破损 "_s);
    editor.btnOKClick();
    // 箱 at 40 × 2 = 80. 2 boxes are 24 units. The box cost is 12 × 3 = 36 at the entry's date
    // after the receipt, and 36 × 2 = 72. The note is stored trimmed in t_ph.
    EXPECT_EQ(rowTexts(u"select ts_sl, ts_dj, ts_zje, ts_zsl, dw_name, ts_cbj, ts_zcb, t_ph "
                       u"from jxc_tempspxf"_s),
              QStringList{u"2 40 80 24 箱 36 72 破损"_s});

    // The entry's line.
    editor.setParams(editorParams(LineEditor::Mode::EntryLine, u"C1"_s, {}, entryLine));
    editor.formActivate();
    in<QtyEdit>(editor, u"tsl"_s)->setValue(3);
    editor.btnOKClick();
    // The entry's date falls after the receipt, so the cost is 3: 3 × 3 = 9. Both amounts are 3 ×
    // 3.3 = 9.9.
    EXPECT_EQ(returnLines().last(), u"XT25030510001 G1 admin 3 3.3 9.9 9.9 1 3 3 9 "_s);

    // 张三's line of the pending return: the cost at the return's date, the
    // editing operator's line afterwards, the return re-totalled negated.
    LineEditor::Params p = editorParams(LineEditor::Mode::PendingLine, u"C1"_s, {}, pendingLine);
    // The pending mode needs the header id and the return's own date, which sets the cost date.
    p.headerId = returnIdOf(n);
    p.date = u"2025-03-01"_s;
    editor.setParams(p);
    editor.formActivate();
    in<QtyEdit>(editor, u"tsl"_s)->setValue(2);
    editor.btnOKClick();
    // The cost at 2025-03-01 is 2, so 2 × 2 = 4. The line now carries the editing operator.
    EXPECT_EQ(returnLines().first(), n + u" G1 admin 2 3.3 6.6 6.6 1 2 2 4 "_s);
    // -(6.6 + 20) = -26.6: the header's due is re-totalled over both lines and negated.
    EXPECT_EQ(value(u"select th_yfje from jxc_xsthd where gl_djh=?"_s, {n}), u"-26.6"_s);
    saveScreenshot(editor, u"xsth_sele"_s);
}

TEST_F(XsthDialogsTest, EditorPriceChooserOpensWithTheReturnsWordAndFillsThePrice)
{
    registerForm<TF_Xsth_Sele>(u"TF_Xsth_Sele"_s);
    registerForm<TF_Price>(u"TF_Price"_s);
    // Gives G1 a third price of 2.9 for the chooser to pick with choose(3).
    run(u"update jxc_goods set g_sj3=2.9 where g_sn='G1'"_s);
    double chosen = 0;
    QString shownGoods;
    FormDialog *editor = nullptr;
    ModalScript script({{u"TF_Xsth_Sele"_s,
                         [&](QWidget *form) {
                             // The click is queued so it runs inside the editor's modal loop,
                             // after the script handler returns.
                             QTimer::singleShot(0, in<QPushButton>(*form, u"btnSpsj"_s),
                                                &QPushButton::click);
                         }},
                        {u"TF_Price"_s, [&](QWidget *form) {
                             shownGoods = in<QLabel>(*form, u"gsn"_s)->text() + u' '
                                          + in<QLabel>(*form, u"gname"_s)->text();
                             // The chooser writes into the editor its word names.
                             static_cast<TF_Price *>(form)->choose(3);
                             // The chooser has already written into the editor. The read and the
                             // OK are queued so they run once the chooser has closed.
                             QTimer::singleShot(0, editor, [&] {
                                 chosen = in<MoneyEdit>(*editor, u"tgsj"_s)->value();
                                 static_cast<LineEditor *>(editor)->btnOKClick();
                             });
                         }}});
    // The setup callback sets the params before the registry shows the editor modally.
    FormRegistry::instance().open(u"TF_Xsth_Sele"_s, [&](FormDialog &form) {
        editor = &form;
        static_cast<LineEditor &>(form).setParams(editorParams(LineEditor::Mode::NewStagedRow));
    });
    EXPECT_TRUE(script.done());
    // The editor's chooser word resolves back to the editor's registry key, which is how the
    // chooser finds the form to fill.
    EXPECT_EQ(TF_Price::targetKey(TF_Xsth_Sele::priceChooserWord), u"TF_Xsth_Sele"_s);
    EXPECT_EQ(shownGoods, u"G1 杯子"_s);
    EXPECT_EQ(chosen, 2.9);
    EXPECT_EQ(staged(), QStringList{u"G1 1 2.9 2.9 1 2 2"_s});
}

// ---- Review dialog -----------------------------------------------------------------

TEST_F(XsthDialogsTest, ReviewShowsTheAmountsPositiveAndStoresTheRefundNegated)
{
    struct Case
    {
        const char *name;
        QList<Line> lines;
        double storedPaid; // as the window stores it, positive
        QString shown;     // sh_yfje and tssje
        double refund;
        QString header;    // th_status th_yfje th_sfje th_jsfs
        QString receivable; // k_djlx k_yfje k_sfje
        QString balance;
    };
    // The due of 9.9 is shown positive as ￥9.90 and the stored paid of 9.9 is shown as well. A
    // refund of 5 is stored as th_sfje -5 against a due of -9.9, and the balance is -9.9 + 5 =
    // -4.9. The second case: a due of 50 and a refund of 30 give -50 and -30, and a balance of
    // -20.
    const Case cases[] = {
        {"refund below the due", {{u"G1"_s, 3, 3.3}}, 9.9, u"￥9.90 9.9"_s, 5, u"1 -9.9 -5 1"_s,
         u"XT -9.9 -5"_s, u"-4.9"_s},
        {"nothing refunded when saved", {{u"G4"_s, 1, 50}}, 0, u"￥50.00 0"_s, 30, u"1 -50 -30 1"_s,
         u"XT -50 -30"_s, u"-20"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The books are rebuilt per case because a review changes the header, the receivables and
        // the balance.
        TearDown();
        SetUp();
        const QString n = makeDocument({u"XT"_s, u"2025-03-05"_s, u"C1"_s, c.lines, unset, c.storedPaid});
        TF_Xsth_Check dialog;
        dialog.setHeaderId(returnIdOf(n));
        dialog.formActivate();
        EXPECT_EQ(dialog.windowTitle(), u"单据审核确认"_s);
        EXPECT_EQ(in<QLabel>(dialog, u"gl_djh"_s)->text(), n);
        EXPECT_EQ(in<QLabel>(dialog, u"ghs_name"_s)->text(), u"零售甲"_s);
        EXPECT_EQ(in<QLabel>(dialog, u"sh_rq"_s)->text(), u"2025-03-05"_s);
        auto *paid = in<MoneyEdit>(dialog, u"tssje"_s);
        EXPECT_EQ(in<QLabel>(dialog, u"sh_yfje"_s)->text() + u' ' + Db::numberText(paid->value()),
                  c.shown);
        // There is no settlement-method combo, yet th_jsfs is stored as 1.
        EXPECT_EQ(dialog.findChild<QComboBox *>(u"comJsfs"_s), nullptr);
        QStringList texts;
        for (QLabel *label : dialog.findChildren<QLabel *>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(u"余款记入应收帐款"_s));
        EXPECT_TRUE(texts.contains(u"应付金额："_s));
        EXPECT_TRUE(texts.contains(u"实付金额："_s));
        if (c.storedPaid != 0)
            saveScreenshot(dialog, u"xsth_check"_s);
        paid->setValue(c.refund);
        // The note is stored trimmed, with its ASCII apostrophe turned into ‘.
        in<QPlainTextEdit>(dialog, u"tnote"_s)->setPlainText(u" 退回'(坏) "_s);
        dialog.btnOKClick();
        ASSERT_TRUE(dialog.outcome().has_value());
        EXPECT_TRUE(dialog.outcome()->done());
        EXPECT_TRUE(m_messages.texts().isEmpty());
        EXPECT_EQ(row(u"select th_status, th_yfje, th_sfje, th_jsfs from jxc_xsthd where gl_djh=?"_s, {n}),
                  c.header);
        EXPECT_EQ(value(u"select th_note from jxc_xsthd where gl_djh=?"_s, {n}), u"退回‘(坏)"_s);
        EXPECT_EQ(row(u"select k_djlx, k_yfje, k_sfje from jxc_ysyfk where gl_djh=?"_s, {n}),
                  c.receivable);
        EXPECT_EQ(Db::numberText(partyBalanceField(u"kh"_s, u"C1"_s)), c.balance);
    }
}

TEST_F(XsthDialogsTest, ReviewPostsTheReturnIntoTheStockLedger)
{
    const QString n = makeDocument({u"XT"_s, u"2025-03-05"_s, u"C1"_s, {{u"G1"_s, 3, 3.3}}});
    TF_Xsth_Check dialog;
    dialog.setHeaderId(returnIdOf(n));
    dialog.formActivate();
    in<MoneyEdit>(dialog, u"tssje"_s)->setValue(5);
    dialog.btnOKClick();
    ASSERT_TRUE(dialog.outcome().has_value() && dialog.outcome()->done());
    // The ledger row is negative: -3 units, an amount of -9.9, a total cost of -6 (3 × 2), and a
    // profit of -9.9 + 6 = -3.9.
    EXPECT_EQ(row(u"select gl_sl, gl_zje, gl_zcb, gl_lr from jxc_goodslist where gl_flag='xt'"_s),
              u"-3 -9.9 -6 -3.9"_s);
    // The returned 3 units raise G1's stock to 103.
    EXPECT_EQ(goodsState(u"G1"_s).stock, 103);
}

TEST_F(XsthDialogsTest, ReviewIsRefusedWhileAStockTakingStandsInTheWay)
{
    const QString n = makeDocument({u"XT"_s, u"2025-03-05"_s, u"C1"_s, {{u"G1"_s, 3, 3.3}}});
    // An unreviewed count of G1 dated before the return.
    makeDocument({u"PD"_s, u"2025-03-04"_s, {}, {{u"G1"_s, 100}}});
    // A full dump is taken so any change at all to the books would show.
    const QString before = dump();
    TF_Xsth_Check dialog;
    dialog.setHeaderId(returnIdOf(n));
    dialog.formActivate();
    in<MoneyEdit>(dialog, u"tssje"_s)->setValue(5);
    dialog.btnOKClick();
    // Only the stocktake message is shown, no outcome is set, and the dump is unchanged.
    EXPECT_EQ(m_messages.texts(), QStringList{LedgerTexts::unreviewedStocktake});
    EXPECT_FALSE(dialog.outcome().has_value());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dump(), before);
}

TEST_F(XsthDialogsTest, AFailedWriteOfAReviewLeavesTheBooksAsTheyWere)
{
    const QString n = makeDocument({u"XT"_s, u"2025-03-05"_s, u"C1"_s,
                                    {{u"G1"_s, 3, 3.3}, {u"G4"_s, 1, 50}}});
    // An unreviewed copy of the number, which the review removes.
    makeDocument({u"XT"_s, u"2025-03-05"_s, u"C1"_s, {}, 0, 0, 1, {}, n});
    TF_Xsth_Check dialog;
    failEachWrite(
        [&] {
            dialog.setHeaderId(returnIdOf(n));
            dialog.formActivate();
            in<MoneyEdit>(dialog, u"tssje"_s)->setValue(20);
            m_messages.clear();
        },
        // As the application's backstop hands a failure to the error handler.
        [&] { Errors::guard([&] { dialog.btnOKClick(); }); });
    ASSERT_TRUE(dialog.outcome().has_value());
    EXPECT_TRUE(dialog.outcome()->done());
    // After the attempts the return is reviewed once: -(9.9 + 50) = -59.9 due and -20 paid.
    EXPECT_EQ(rowTexts(u"select th_status, th_yfje, th_sfje from jxc_xsthd where gl_djh=?"_s, {n}),
              QStringList{u"1 -59.9 -20"_s});
    // The stock rose by exactly 3, so no failed attempt left a partial posting.
    EXPECT_EQ(goodsState(u"G1"_s).stock, 103);
}

// ---- The returns window opening the three dialogs ---------------------------------

// The returns window with the three dialogs registered by their keys.
class XsthWindowDialogsTest : public XsthTest
{
protected:
    void SetUp() override
    {
        XsthTest::SetUp();
        Session::State &s = Session::state();
        s.paramAllowSalePriceEdit = u"1"_s;
        s.paramLevelPrices = u"1"_s;
        s.paramReturnCustomerGoodsOnly = u"0"_s;
        registerForm<TF_Xsth_Add>(u"TF_Xsth_Add"_s);
        registerForm<TF_Xsth_Sele>(u"TF_Xsth_Sele"_s);
        // The review dialog is registered per use, so the window gets a new one each time it opens
        // it.
        registerForm<TF_Xsth_Check>(u"TF_Xsth_Check"_s, FormRegistry::Lifetime::PerUse);
    }
};

TEST_F(XsthWindowDialogsTest, ThePendingTabAddsEditsAndReviewsThroughTheDialogs)
{
    // G1's cost: 2 until a receipt on 2025-03-03 brings it to 3; the pending
    // return is dated before it.
    postLedgerRow(u"cj"_s, u"2025-03-03"_s, u"G1"_s, 100, 4);
    const QString n = makeDocument({u"XT"_s, u"2025-03-01"_s, u"C2"_s, {{u"G6"_s, 1, 20}}, unset, unset,
                                    1, {}, {}, u"张三"_s});
    openX();
    // The pending tab makes btnAdd open the picker on the pending return rather than on the entry.
    x().page()->setCurrentIndex(DocumentWindow::PendingTab);

    // 新增商品: the picker on the pending return; one goods through the editor.
    GoodsPicker::Params picked;
    LineEditor::Params staging;
    GoodsPicker *picker = nullptr;
    // The picker locates G1 and queues its add, so the editor opens inside the picker's modal
    // loop. The editor sets quantity 2 and accepts, then queues the picker's OK.
    ModalScript add({{u"TF_Xsth_Add"_s,
                      [&](QWidget *form) {
                          picker = static_cast<GoodsPicker *>(form);
                          picked = picker->params();
                          picker->goodsGrid()->locate(u"g_sn"_s, u"G1"_s);
                          QTimer::singleShot(0, picker, [&] { picker->btnSeleClick(); });
                      }},
                     {u"TF_Xsth_Sele"_s, [&](QWidget *form) {
                          auto *editor = static_cast<LineEditor *>(form);
                          staging = editor->params();
                          editor->findChild<QtyEdit *>(u"tsl"_s)->setValue(2);
                          editor->btnOKClick();
                          QTimer::singleShot(0, picker, [&] { picker->btnOKClick(); });
                      }}});
    x().runCommand(u"btnAdd"_s);
    ASSERT_TRUE(add.done());
    EXPECT_EQ(picked.target, GoodsPicker::Target::Pending);
    EXPECT_EQ(picked.supplier, u"C2"_s);
    EXPECT_EQ(picked.date, u"2025-03-01"_s);
    EXPECT_EQ(staging.mode, LineEditor::Mode::NewStagedRow);
    EXPECT_EQ(staging.date, u"2025-03-01"_s);
    // C2's level price and the cost at the return's date.
    EXPECT_EQ(returnLines().last(), n + u" G1 admin 2 3.2 6.4 6.4 1 2 2 4 "_s);
    // -(20 + 6.4) = -26.4.
    EXPECT_EQ(value(u"select th_yfje from jxc_xsthd where gl_djh=?"_s, {n}), u"-26.4"_s);

    // 修改商品 on 张三's line: the editing operator takes it, re-totalled.
    DataGrid *lines = xgrid(u"cxGrid22View"_s);
    ASSERT_EQ(lines->rowCount(), 2);
    ASSERT_TRUE(lines->locate(u"g_sn"_s, u"G6"_s));
    LineEditor::Params edited;
    ModalScript modify({{u"TF_Xsth_Sele"_s, [&](QWidget *form) {
                             auto *editor = static_cast<LineEditor *>(form);
                             edited = editor->params();
                             editor->findChild<QtyEdit *>(u"tsl"_s)->setValue(3);
                             editor->btnOKClick();
                         }}});
    // Editing the other operator's G6 line opens the editor in pending-line mode at the return's
    // date.
    x().runCommand(u"btnTab2Modi"_s);
    ASSERT_TRUE(modify.done());
    EXPECT_EQ(edited.mode, LineEditor::Mode::PendingLine);
    EXPECT_EQ(edited.date, u"2025-03-01"_s);
    // 3 × 20 = 60, at a cost of 5, gives 15. The line passes to the editing operator.
    EXPECT_EQ(returnLines().first(), n + u" G6 admin 3 20 60 60 1 3 5 15 "_s);
    // -(60 + 6.4) = -66.4.
    EXPECT_EQ(value(u"select th_yfje from jxc_xsthd where gl_djh=?"_s, {n}), u"-66.4"_s);

    // 审核单据(&Z): the dialog shows the return positive and reviews it.
    QString shown;
    ModalScript review({{u"TF_Xsth_Check"_s, [&](QWidget *form) {
                             shown = form->findChild<QLabel *>(u"sh_yfje"_s)->text() + u' '
                                     + Db::numberText(form->findChild<MoneyEdit *>(u"tssje"_s)->value());
                             form->findChild<MoneyEdit *>(u"tssje"_s)->setValue(40);
                             static_cast<TF_Xsth_Check *>(form)->btnOKClick();
                         }}});
    x().runCommand(u"reviewOne"_s);
    ASSERT_TRUE(review.done());
    // The review dialog shows the negated due as positive: ￥66.40.
    EXPECT_EQ(shown, u"￥66.40 66.4"_s);
    // Status 1, a due of -66.4, -40 paid, and settlement 1.
    EXPECT_EQ(returnHeaders(), QStringList{n + u":1:-66.4:-40:1"_s});
    // The balance is -66.4 + 40 = -26.4.
    EXPECT_EQ(Db::numberText(partyBalanceField(u"kh"_s, u"C2"_s)), u"-26.4"_s);
    // Once reviewed, the return leaves the pending tab's grid.
    EXPECT_EQ(xgrid(u"cxGrid21View"_s)->rowCount(), 0);
    EXPECT_TRUE(m_messages.texts().isEmpty());
}

TEST_F(XsthWindowDialogsTest, TheEntryTabAddsTheCustomersGoodsThroughThePicker)
{
    // Customer-only is on again, so the picker lists only what C1 has bought.
    Session::state().paramReturnCustomerGoodsOnly = u"1"_s;
    makeDocument({u"XS"_s, u"2025-03-01"_s, u"C1"_s, {{u"G1"_s, 5, 3.3}, {u"G2"_s, 1, 10}}});
    openX();
    // Setting the party before F2 is what gives the picker C1 as its customer.
    x().setParty(u"C1"_s, u"零售甲"_s);
    QStringList listed;
    ModalScript add({{u"TF_Xsth_Add"_s, [&](QWidget *form) {
                          auto *picker = static_cast<GoodsPicker *>(form);
                          listed = codes(picker->goodsGrid());
                          select(picker->goodsGrid(), {u"G1"_s, u"G2"_s});
                          picker->btnSeleClick();
                          picker->btnOKClick();
                      }}});
    QTest::keyClick(&x(), Qt::Key_F2);
    ASSERT_TRUE(add.done());
    EXPECT_EQ(listed, (QStringList{u"G1"_s, u"G2"_s}));
    EXPECT_EQ(returnLines(), (QStringList{u"XT25030510001 G1 admin 1 3.3 3.3 3.3 1 1 2 2 "_s,
                                          u"XT25030510001 G2 admin 1 10 10 10 1 1 8 8 "_s}));
    // The window shows the due positive: 3.3 + 10 = 13.3.
    EXPECT_DOUBLE_EQ(x().dueEdit()->value(), 13.3);
    EXPECT_EQ(xgrid(u"cxGridView"_s)->rowCount(), 2);
}

} // namespace
