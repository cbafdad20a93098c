// The production windows on the document frame: the receipt's scans and
// save, the return's signed documents through the shared picker, the
// reviews of both (the return's shortage), the pending and query tabs with
// their keys, prints and cancel review; the shared picker and line editor;
// screenshots of both windows' three tabs, the picker and the editor.

#include "apppaths.h"
#include "clock.h"
#include "datagrid.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "formregistry.h"
#include "ledger/commands.h"
#include "ledger/production.h"
#include "ledger/staging.h"
#include "ledgerfixture.h"
#include "lookuppickers.h"
#include "modalscript.h"
#include "preview.h"
#include "services/session.h"
#include "stockdialogs.h"
#include "stockpickers.h"
#include "templatenames.h"
#include "tf_scrk.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Stock from opening rows: G1 螺丝 120 at 2.00 (barcode 6901; 箱 ×12 with
// barcode G1BOX and the unit row's g_pjjj 24.00), G2 螺母 10 at 5.00, G3 垫片
// 10 at 2.50. Department 100002 is 生产部; operators admin and B.
// 2026-12-12, no review on save, costs shown.
class ScrkTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Loads the shipped resources before any window is built, because the forms and print
        // templates the tests open are read from them.
        AppPaths::installShipped(u":/shipped"_s);
        Session::State &s = Session::state();
        // These session switches pin the behaviour each test expects unless it changes them: costs
        // visible, saving leaves documents pending, auxiliary units on, no issue below zero stock,
        // totals not rounded, no printing on save, and search only by key or button.
        s.rightShowCost = u"1"_s;
        s.paramReviewOnSave = u"0"_s;
        s.paramAuxUnits = u"1"_s;
        s.paramAllowZeroStockIssue = u"0"_s;
        s.paramRoundTotals = u"0"_s;
        s.paramPrintOnSave = u"0"_s;
        s.paramNoPrintBeforeSave = u"0"_s;
        s.paramUseColour = u"1"_s;
        s.paramShowGoodsNote = u"1"_s;
        s.paramSearchOnEnter = u"0"_s;
        s.paramPickOnDoubleClick = u"0"_s;
        // Each goods gets a base unit; with its opening row this gives the stock and average cost
        // in the class comment, such as G1 at 120 units costing 2.
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 2, 120);
        // The box unit holds 12 base units, so one box line counts 12 toward stock and total
        // quantity.
        addUnit(u"G1"_s, u"箱"_s, 12);
        addOpeningRow(u"G1"_s, u"2026-01-01"_s, 120, 2);
        makeGoods(u"G2"_s, u"螺母"_s, u"个"_s, 5, 10);
        addOpeningRow(u"G2"_s, u"2026-01-01"_s, 10, 5);
        makeGoods(u"G3"_s, u"垫片"_s, u"个"_s, 2.5, 10);
        addOpeningRow(u"G3"_s, u"2026-01-01"_s, 10, 2.5);
        // Gives G1 a base barcode, so scanning 6901 adds one base unit.
        run(u"update jxc_goods set g_sptm='6901' where g_sn='G1'"_s);
        // Only the box unit row is changed: its barcode becomes the goods code plus BOX (G1BOX)
        // and its own average of 24 (12 × 2) becomes the price a box line takes.
        run(u"update jxc_goodsdw set g_sptm=g_sn||'BOX', g_pjjj=24 where dw_name='箱'"_s);
        run(u"update jxc_dept set de_name='生产部' where de_sn='100002'"_s);
        // Operator B gives the tests lines that belong to someone other than the logged-in
        // operator.
        makeOperator(u"B"_s, u"100001"_s);
        FormRegistry &forms = FormRegistry::instance();
        // The picker and line editor are registered by name so the windows can open them and
        // ModalScript can catch them by that name.
        forms.add<TF_Scrk_Add>(u"TF_Scrk_Add"_s);
        forms.add<TF_Scrk_Sele>(u"TF_Scrk_Sele"_s);
    }

    void TearDown() override
    {
        // The window is destroyed first, while its registered dialogs and the base fixture's
        // database still exist.
        m_window.reset();
        FormRegistry &forms = FormRegistry::instance();
        forms.remove(u"TF_Scrk_Add"_s);
        forms.remove(u"TF_Scrk_Sele"_s);
        LedgerTest::TearDown();
    }

    // Tests must call open before this, since it dereferences the window without a check.
    ProductionWindow &w() { return *m_window; }

    void open(const QString &kind = u"SC"_s)
    {
        // A window of the same kind is kept, so a second open only re-activates it; a different
        // kind replaces it, which destroys the old window. "SC" builds the receipt window and any
        // other kind builds the return window.
        if (!m_window || m_window->descriptor().kind != kind)
            m_window.reset(kind == u"SC"_s ? static_cast<ProductionWindow *>(new TF_Scrk)
                                          : new TF_Sctk);
        // Activation runs before show, so the entry number, combos and grids are filled when the
        // window first appears.
        w().formActivate();
        w().show();
    }

    void run(const QString &sql, const QVariantList &params = {})
    {
        // Each statement runs in its own transaction and is committed at once, so the window's
        // later queries see it.
        Db::Tx tx;
        Db::execSql(sql, params);
        tx.commit();
    }

    template<class T>
    static T *in(QWidget &form, const QString &name)
    {
        // A missing child fails the current test and reports the name, but nullptr is still
        // returned, so callers that use the result go on to crash.
        T *found = form.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    template<class T>
    T *child(const QString &name) { return in<T>(w(), name); }

    void scan(const QString &code)
    {
        // Barcode entry works through Return in the tSptm box, the way a scanner finishes a code.
        auto *box = child<QLineEdit>(u"tSptm"_s);
        box->setText(code);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // "g_sn dw_name sc_sl sc_zsl sc_dj sc_zje sc_flag" of the number's lines by id.
    QStringList lines(const QString &number)
    {
        // Lines come back in insert order, one string per line, so a test compares a whole
        // document in one assertion. Numbers go through Db::numberText, which is why 2.00 appears
        // as 2 and 2.50 as 2.5.
        QStringList out;
        for (const Db::Row r : Db::openQuerySelect(
                 u"select * from jxc_scrksp where gl_djh=? order by id"_s, {number}))
            out << QStringList{r.text(u"g_sn"_s), r.text(u"dw_name"_s), Db::numberText(r.number(u"sc_sl"_s)),
                               Db::numberText(r.number(u"sc_zsl"_s)), Db::numberText(r.number(u"sc_dj"_s)),
                               Db::numberText(r.number(u"sc_zje"_s)), r.text(u"sc_flag"_s)}
                       .join(u' ');
        return out;
    }

    qint64 headerIdOf(const QString &number)
    {
        // The lowest id is taken for the number, so if two headers shared a number the older one
        // would be returned.
        return value(u"select id from jxc_scrkd where gl_djh=? order by id limit 1"_s, {number})
            .toLongLong();
    }

    // The gldjh label shows the number the entry tab writes its lines under.
    QString entryNo() { return child<QLabel>(u"gldjh"_s)->text(); }

    // Picks every goods of the picker's list in one add command and copies.
    static void pickAll(QWidget *form)
    {
        // The form must be the GoodsPicker the window opened. All rows are selected, staged in one
        // add command, and then copied into the document by OK.
        auto *picker = static_cast<GoodsPicker *>(form);
        picker->goodsGrid()->selectAll();
        picker->btnSeleClick();
        picker->btnOKClick();
    }

    // Owns the window under test; open replaces it and TearDown releases it.
    std::unique_ptr<ProductionWindow> m_window;
};

TEST_F(ScrkTest, ScansTakeTheUnitsAverageCostAndTheSaveStoresTheTotalShown)
{
    open();
    // The number is built from the prefix, the fixture's date 2026-12-12 as 261212 and a
    // five-digit serial starting at 10001.
    EXPECT_EQ(entryNo(), u"SC26121210001"_s);
    EXPECT_TRUE(child<QWidget>(u"RzPanel_Tm"_s)->isVisible());
    EXPECT_EQ(child<QComboBox>(u"comDept"_s)->currentText(), u"默认部门"_s);
    // The box barcode gives a box line: quantity 1, total quantity 12, price 24 from the unit row
    // and total 24. The base barcode then gives a separate base-unit line of 1 at 2, so the bottom
    // total is 24 + 2 = 26.
    scan(u"G1BOX"_s);
    scan(u"6901"_s);
    EXPECT_EQ(lines(entryNo()), (QStringList{u"G1 箱 1 12 24 24 1"_s, u"G1 个 1 1 2 2 1"_s}));
    EXPECT_DOUBLE_EQ(child<MoneyEdit>(u"tsfje"_s)->value(), 26);
    // An unknown code adds no line and shows the not-found message.
    scan(u"NOPE"_s);
    EXPECT_EQ(m_messages.texts().last(), u"没有找到与该条码匹配的商品，请检查！"_s);

    // Refusals, then the pending save of the overtyped total.
    child<QComboBox>(u"comDept"_s)->setCurrentIndex(-1);
    m_messages.clear();
    w().runCommand(u"btnOK"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"请选择生产部门！"_s});
    child<QComboBox>(u"comDept"_s)->setCurrentIndex(child<QComboBox>(u"comDept"_s)->findText(u"生产部"_s));
    // The bottom total is typed over as 30, and that value, not the line sum of 26, is stored as
    // both header amounts.
    child<MoneyEdit>(u"tsfje"_s)->setValue(30);
    child<QLineEdit>(u"tnote"_s)->setText(u" 一批 "_s);
    m_messages.clear();
    // One Yes is queued for the confirmation the save asks before writing.
    m_messages.queue(Dialogs::Answer::Yes);
    // F5 saves from any tab.
    w().page()->setCurrentIndex(DocumentWindow::QueryTab);
    QTest::keyClick(&w(), Qt::Key_F5);
    EXPECT_EQ(m_messages.texts(),
              QStringList{u"单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，"
                          u"可以在“待审核\r\n\r\n单据”面板中，进行修改及审核操作！"_s});
    // The note is stored trimmed, the department is the chosen one, and status 0 means pending
    // because review on save is off.
    EXPECT_EQ(value(u"select sc_yfje||'/'||sc_sfje||'/'||sc_flag||'/'||de_sn||'/'||sc_note||'/'||sc_status "
                    u"from jxc_scrkd where gl_djh='SC26121210001'"_s),
              u"30.0/30.0/1/100002/一批/0"_s);
    EXPECT_EQ(logNotes().last(), u"增加未审核生产入库单SC26121210001，共2种商品"_s);
    // After a save the window moves to the next serial and goes back to the entry tab.
    EXPECT_EQ(entryNo(), u"SC26121210002"_s);
    EXPECT_EQ(w().page()->currentIndex(), int(DocumentWindow::EntryTab));
}

TEST_F(ScrkTest, ReviewOnSaveRaisesStockAndTheAverageOfABoxLine)
{
    // With review on save, the save reviews at once and changes stock and costs.
    Session::state().paramReviewOnSave = u"1"_s;
    // Two boxes at 30 each: total quantity 2 × 12 = 24 and total 60.
    addLines(u"SC"_s, u"SC26121210001"_s, {{u"G1"_s, 2, 30, 12, u"箱"_s}});
    // The counter is read before the save so the check does not depend on its starting value.
    const double counter = number(u"select g_cgpl from jxc_goods where g_sn='G1'"_s);
    open();
    EXPECT_EQ(lines(entryNo()), QStringList{u"G1 箱 2 24 30 60 1"_s});
    EXPECT_DOUBLE_EQ(child<MoneyEdit>(u"tsfje"_s)->value(), 60);
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnOK"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"单据保存后将直接审核，是否确认保存？\r\n\r\n"
                                              u"保存后如果有问题可以在“生产入库查询”中取消审核！"_s});
    EXPECT_EQ(value(u"select sc_yfje||'/'||sc_sfje||'/'||sc_status from jxc_scrkd"_s), u"60.0/60.0/1"_s);
    // Stock goes from 120 by 24 base units to 144.
    EXPECT_EQ(goodsState(u"G1"_s).stock, 144);
    // The new average is (120 × 2 + 60) / 144 = 300 / 144 ≈ 2.083, checked as 2.08.
    EXPECT_EQ(number(u"select g_pjjj from jxc_goods where g_sn='G1'"_s), 2.08);
    // The production cost per base unit is the box price divided by its factor: 30 / 12 = 2.5.
    EXPECT_EQ(number(u"select g_scjj from jxc_goods where g_sn='G1'"_s), 2.5);
    EXPECT_EQ(number(u"select g_cgpl from jxc_goods where g_sn='G1'"_s), counter + 1);
    EXPECT_EQ(logNotes().last(), u"生产入库单SC26121210001通过审核，共1种商品"_s);
}

TEST_F(ScrkTest, ReturnThroughThePickerIsSignedAndItsShortageRefusedOrAsked)
{
    // The return window opens on its own ST serial and has no barcode panel.
    open(u"ST"_s);
    EXPECT_EQ(entryNo(), u"ST26121210001"_s);
    EXPECT_FALSE(child<QWidget>(u"RzPanel_Tm"_s)->isVisible());
    // F2 adds from any tab; the picker writes -1 under the return's number.
    w().page()->setCurrentIndex(DocumentWindow::QueryTab);
    {
        // The script plays the picker: it checks that the picker was given the return's kind,
        // stages G2 and accepts.
        ModalScript script({{u"TF_Scrk_Add"_s, [](QWidget *form) {
                                 auto *picker = static_cast<GoodsPicker *>(form);
                                 EXPECT_EQ(picker->documentKind(), u"ST"_s);
                                 Staging::addStagedRow(Production::stagedRow(u"G2"_s));
                                 picker->btnOKClick();
                             }}});
        // F2 opens the picker even though the query tab is current.
        QTest::keyClick(&w(), Qt::Key_F2);
        EXPECT_TRUE(script.done());
    }
    // The return's line is stored with flag -1, while its quantities and total stay positive.
    EXPECT_EQ(lines(u"ST26121210001"_s), QStringList{u"G2 个 1 1 5 5 -1"_s});
    // The line is raised to 12 units and 60 directly in the table. The grid is then reloaded and
    // the bottom total recomputed so the save stores 60.
    run(u"update jxc_scrksp set sc_sl=12, sc_zsl=12, sc_zje=60 where gl_djh='ST26121210001'"_s);
    w().openGridViewData(entryNo());
    w().updateBottomJe();
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnOK"_s);
    // The return names the receipts' query too.
    EXPECT_EQ(logNotes().last(), u"增加次品返工商品ST26121210001，共1种商品"_s);
    // The header carries an empty ghs_sn and flag -1.
    EXPECT_EQ(value(u"select ghs_sn||'/'||sc_flag from jxc_scrkd"_s), u"/-1"_s);

    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    DataGrid *pending = w().grid(u"cxGrid2View"_s);
    ASSERT_EQ(pending->rowCount(), 1);
    // The pending list shows the return's amount negated, so 60 appears as -60.
    EXPECT_EQ(pending->currentText(u"sc_yfje"_s), u"-60"_s);

    // 新增商品 from the pending tab: -1 under the pending number, re-totalled.
    {
        // Adding from the pending tab writes under the pending document's number, not the entry
        // number.
        ModalScript script({{u"TF_Scrk_Add"_s, [](QWidget *form) {
                                 auto *picker = static_cast<GoodsPicker *>(form);
                                 Staging::addStagedRow(Production::stagedRow(u"G3"_s));
                                 picker->btnOKClick();
                             }}});
        w().runCommand(u"btnAdd"_s);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(lines(u"ST26121210001"_s), (QStringList{u"G2 个 12 12 5 60 -1"_s, u"G3 个 1 1 2.5 2.5 -1"_s}));
    // The pending amount is re-totalled: 60 + 2.5 = 62.5, shown as -62.5.
    EXPECT_EQ(pending->currentText(u"sc_yfje"_s), u"-62.5"_s);
    {
        // Row 1 is the G3 line just added; deleting it brings the total back to -60.
        w().grid(u"cxGrid3View"_s)->setCurrentRow(1);
        m_messages.queue(Dialogs::Answer::Yes);
        w().runCommand(u"btnDele"_s);
    }
    EXPECT_EQ(pending->currentText(u"sc_yfje"_s), u"-60"_s);

    // Review one: refused without negative stock, asked with it.
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"reviewOne"_s);
    EXPECT_EQ(m_messages.texts(),
              (QStringList{u"您确定要审核当前选中的单据吗！"_s,
                           LedgerTexts::shortage(u"G2"_s, u"”：不能退货！"_s)}));
    EXPECT_EQ(pending->rowCount(), 1);
    // With issue below zero allowed, the shortage becomes a question. The second Yes goes on,
    // stock falls to 10 − 12 = -2 and the pending list empties.
    Session::state().paramAllowZeroStockIssue = u"1"_s;
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"reviewOne"_s);
    EXPECT_EQ(m_messages.texts().last(), LedgerTexts::shortage(u"G2"_s, u"”：退货将会出现负库存，是否继续？"_s));
    EXPECT_EQ(pending->rowCount(), 0);
    EXPECT_EQ(goodsState(u"G2"_s).stock, -2);

    // The views show the return signed.
    w().page()->setCurrentIndex(DocumentWindow::QueryTab);
    DataGrid *docs = w().grid(u"cxGrid31View"_s);
    ASSERT_EQ(docs->rowCount(), 1);
    EXPECT_EQ(docs->currentText(u"zsl"_s), u"-12"_s);
    EXPECT_EQ(docs->currentText(u"zje"_s), u"-60"_s);
    EXPECT_EQ(docs->currentText(u"scnote"_s), u"退库单"_s);
    // View 1 is the summary by department and goods. Its label joins the department name and the
    // goods name with two hyphens.
    w().setView(1);
    EXPECT_EQ(w().grid(u"cxGrid33View"_s)->currentText(u"zsl"_s), u"-12"_s);
    EXPECT_EQ(w().grid(u"cxGrid34View"_s)->currentText(u"sczje"_s), u"-60"_s);
    EXPECT_EQ(child<QLabel>(u"lName"_s)->text(), u"默认部门--螺母"_s);
    EXPECT_EQ(child<QLabel>(u"lDisp"_s)->text(), u"商品名称编号："_s);
    // View 2 is the detail view, which also shows the signed quantity.
    w().setView(2);
    EXPECT_EQ(w().grid(u"cxGrid35View"_s)->currentText(u"gl_sl"_s), u"-12"_s);
}

TEST_F(ScrkTest, KeysAndEntryGridDifferBetweenTheTwoWindows)
{
    // The receipt: F2 adds on the entry tab, searches pending, nothing on the query tab.
    open();
    // Each case is a tab and whether F2 on that tab should open the picker.
    struct Case
    {
        int tab;
        bool picker;
    };
    for (const Case c : {Case{DocumentWindow::EntryTab, true}, Case{DocumentWindow::PendingTab, false},
                         Case{DocumentWindow::QueryTab, false}}) {
        SCOPED_TRACE(c.tab);
        w().page()->setCurrentIndex(c.tab);
        // The script closes any picker at once; done() only tells whether one was opened.
        ModalScript script({{u"TF_Scrk_Add"_s, [](QWidget *form) { form->close(); }}});
        QTest::keyClick(&w(), Qt::Key_F2);
        // The short wait lets any queued dialog open before done() is read.
        QTest::qWait(30);
        EXPECT_EQ(script.done(), c.picker);
    }
    // The receipt window has a popup menu on its entry lines.
    EXPECT_NE(w().findChild<QMenu *>(u"barPopupMenu1"_s), nullptr);

    // The return: no popup on the entry lines and no double click.
    open(u"ST"_s);
    addLines(u"ST"_s, entryNo(), {{u"G2"_s, 1, 5}});
    w().openGridViewData(entryNo());
    w().setButtons();
    ModalScript script({{u"TF_Scrk_Sele"_s, [](QWidget *form) { form->close(); }}});
    // A double click on a return line opens no editor, but the modify command does.
    emit w().grid(u"cxGridView"_s)->rowDoubleClicked(0);
    QTest::qWait(30);
    EXPECT_FALSE(script.done());
    EXPECT_EQ(w().findChild<QMenu *>(u"barPopupMenu1"_s), nullptr);
    w().runCommand(u"btnModi"_s);
    EXPECT_TRUE(script.done());
}

TEST_F(ScrkTest, LeavingTheDateStepsOverANumberAnotherOperatorsLinesHold)
{
    // Operator B already holds lines under the 10 December receipt number 10001.
    addLines(u"SC"_s, u"SC26121010001"_s, {{u"G3"_s, 1, 2.5}}, u"B"_s);
    open();
    scan(u"G1"_s);
    auto *date = child<DateEdit>(u"dateCg"_s);
    date->setValue(QDate(2026, 12, 10));
    // Leaving the date field renumbers the entry. Because B's lines hold 10001, the current lines
    // move to 10002 and B's lines stay where they were.
    w().dateCgExit();
    EXPECT_EQ(entryNo(), u"SC26121010002"_s);
    EXPECT_EQ(lines(u"SC26121010002"_s), QStringList{u"G1 个 1 1 2 2 1"_s});
    EXPECT_EQ(lines(u"SC26121010001"_s), QStringList{u"G3 个 1 1 2.5 2.5 1"_s});

    // A day after today is asked about; No goes back to today.
    date->setValue(QDate(2026, 12, 20));
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::No);
    w().dateCgChange();
    EXPECT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.texts().first().startsWith(u"您选择的日期：2026-12-20"_s));
    w().dateCgExit();
    EXPECT_EQ(entryNo(), u"SC26121210001"_s);
}

TEST_F(ScrkTest, PrintsReadTheReceiptsLinesAndAStoredReturnItsOwnTemplate)
{
    // A stored return document is made so its own print can be checked later.
    const QString st = makeDocument({u"ST"_s, u"2026-12-12"_s, u"100002"_s, {{u"G2"_s, 1, 5}}});
    open();
    scan(u"G1"_s);
    QString title;
    // The preview is caught to record its title and is closed so the test goes on.
    ModalScript entry({{u"TF_Preview"_s, [&title](QWidget *preview) {
                            title = preview->windowTitle();
                            preview->close();
                        }}});
    w().findChild<QAction *>(u"btnPrin_X"_s)->trigger();
    EXPECT_TRUE(entry.done());
    EXPECT_EQ(title, Report::TemplateNames::reportTitle(u"scrkd"_s));

    ModalScript stored({{u"TF_Preview"_s, [&title](QWidget *preview) {
                             title = preview->windowTitle();
                             preview->close();
                         }}});
    // Printing a stored document by number uses that document's own kind, here the return
    // template, even from the receipt window.
    w().setPrinPara(st, DocumentWindow::PrintSource::Stored, Report::Mode::Preview);
    EXPECT_TRUE(stored.done());
    EXPECT_EQ(title, Report::TemplateNames::reportTitle(u"sctkd"_s));

    // The return's entry print reads the receipts' lines and logs as they do.
    open(u"ST"_s);
    addLines(u"ST"_s, entryNo(), {{u"G2"_s, 1, 5}});
    w().openGridViewData(entryNo());
    w().setButtons();
    ModalScript returnEntry({{u"TF_Preview"_s, [&title](QWidget *preview) {
                                  title = preview->windowTitle();
                                  preview->close();
                              }}});
    // The return's entry print uses the return template. Its log note is the receipt's print note,
    // like the two prints before it, so three equal notes are expected.
    w().findChild<QAction *>(u"btnPrin_X"_s)->trigger();
    EXPECT_TRUE(returnEntry.done());
    EXPECT_EQ(title, Report::TemplateNames::reportTitle(u"sctkd"_s));
    EXPECT_EQ(logNotes().filter(u"打印"_s),
              (QStringList{u"打印生产入库单"_s, u"打印生产入库单"_s, u"打印生产入库单"_s}));
}

TEST_F(ScrkTest, PendingAndQueryTabsOfTheReceiptWithCancelAndScreenshots)
{
    // Three documents: a is reviewed, b and c stay pending, and c alone is under the default
    // department 100001.
    const QString a = makeDocument({u"SC"_s, u"2026-12-05"_s, u"100002"_s, {{u"G1"_s, 3, 2}, {u"G2"_s, 2, 5}}});
    ASSERT_TRUE(Ledger::review(u"SC"_s, headerIdOf(a)).done());
    const QString b = makeDocument({u"SC"_s, u"2026-12-06"_s, u"100002"_s, {{u"G3"_s, 4, 2.5}}});
    const QString c = makeDocument({u"SC"_s, u"2026-12-07"_s, u"100001"_s, {{u"G2"_s, 1, 5}}});
    open();
    w().resize(1100, 700);
    // One box line is scanned so the entry screenshot shows a line.
    scan(u"G1BOX"_s);
    saveScreenshot(w(), u"scrk_entry"_s);

    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    DataGrid *pending = w().grid(u"cxGrid2View"_s);
    EXPECT_EQ(pending->rowCount(), 2);
    // On the pending tab the date button reads 更改.
    EXPECT_EQ(w().button(u"btn_Date"_s)->text(), u"更改"_s);
    saveScreenshot(w(), u"scrk_pending"_s);
    // Searching c's number with F2 leaves one row, which the delete command then removes.
    child<QLineEdit>(u"tchkKey"_s)->setText(c);
    QTest::keyClick(&w(), Qt::Key_F2);
    EXPECT_EQ(pending->rowCount(), 1);
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btn_Dele"_s);
    EXPECT_EQ(logNotes().last(), u"删除生产入库单："_s + c);
    child<QLineEdit>(u"tchkKey"_s)->clear();
    // With the key cleared the search finds only b, and reviewing it empties the pending list.
    w().runCommand(u"btnSearch2"_s);
    ASSERT_EQ(pending->rowCount(), 1);
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btn_Check"_s);
    EXPECT_EQ(pending->rowCount(), 0);

    w().page()->setCurrentIndex(DocumentWindow::QueryTab);
    DataGrid *docs = w().grid(u"cxGrid31View"_s);
    // The query now holds a and b. For a, the total quantity is 3 + 2 = 5 and its detail grid
    // holds its 2 lines.
    EXPECT_EQ(docs->rowCount(), 2);
    EXPECT_EQ(child<QLabel>(u"lDisp"_s)->text(), u"单据编号信息："_s);
    ASSERT_TRUE(docs->locate(u"djh"_s, a));
    EXPECT_EQ(docs->currentText(u"zsl"_s), u"5"_s);
    EXPECT_EQ(w().grid(u"cxGrid32View"_s)->rowCount(), 2);
    saveScreenshot(w(), u"scrk_query"_s);

    // The department filter.
    auto *dept = child<QComboBox>(u"comDeptcx"_s);
    EXPECT_EQ(dept->itemText(0), u"所有部门"_s);
    // Every document here is under department 100002, so filtering by the default department finds
    // none. Index 0 is the all-departments entry and brings them back.
    dept->setCurrentIndex(dept->findText(u"默认部门"_s));
    w().runCommand(u"btnSearch3"_s);
    EXPECT_EQ(docs->rowCount(), 0);
    dept->setCurrentIndex(0);
    w().runCommand(u"btnSearch3"_s);

    // Cancel review outside the document view, then in it.
    child<QRadioButton>(u"rHzb3"_s)->click();
    m_messages.clear();
    w().runCommand(u"btn_UnChk"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"取消审核只能在单据表进行！"_s});
    child<QRadioButton>(u"rDjb3"_s)->click();
    ASSERT_TRUE(docs->locate(u"djh"_s, b));
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btn_UnChk"_s);
    // Cancelling review sets b back to status 0 and removes it from the reviewed list.
    EXPECT_EQ(value(u"select sc_status from jxc_scrkd where gl_djh=?"_s, {b}), u"0"_s);
    EXPECT_EQ(logNotes().last(), u"取消审核生产入库单："_s + b);
    EXPECT_EQ(docs->rowCount(), 1);

    // Without the cost right: no cost columns, no pending or query print.
    Session::state().rightShowCost = u"0"_s;
    open();
    EXPECT_FALSE(w().grid(u"cxGridView"_s)->isColumnShown(u"sc_zje"_s));
    EXPECT_FALSE(w().grid(u"cxGrid31View"_s)->isColumnShown(u"zje"_s));
    EXPECT_FALSE(w().button(u"btn_Prin"_s)->isEnabled());
    EXPECT_FALSE(w().button(u"btn_Prin4"_s)->isEnabled());
}

TEST_F(ScrkTest, ScreenshotsOfTheReturnsTabsWithSignedTotals)
{
    // One reviewed return of G1, 3 × 2 = 6, and one pending return of G3, 4 × 2.5 = 10, give the
    // signed -6 and -10 below.
    const QString a = makeDocument({u"ST"_s, u"2026-12-05"_s, u"100002"_s, {{u"G1"_s, 3, 2}}});
    ASSERT_TRUE(Ledger::review(u"ST"_s, headerIdOf(a)).done());
    makeDocument({u"ST"_s, u"2026-12-06"_s, u"100002"_s, {{u"G3"_s, 4, 2.5}}});
    open(u"ST"_s);
    w().resize(1100, 700);
    // A G2 line on the entry tab makes the entry screenshot show data.
    addLines(u"ST"_s, entryNo(), {{u"G2"_s, 2, 5}});
    w().openGridViewData(entryNo());
    w().updateBottomJe();
    saveScreenshot(w(), u"sctk_entry"_s);
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    EXPECT_EQ(w().grid(u"cxGrid2View"_s)->currentText(u"sc_yfje"_s), u"-10"_s);
    saveScreenshot(w(), u"sctk_pending"_s);
    w().page()->setCurrentIndex(DocumentWindow::QueryTab);
    EXPECT_EQ(w().grid(u"cxGrid31View"_s)->currentText(u"zje"_s), u"-6"_s);
    saveScreenshot(w(), u"sctk_query"_s);
}

TEST_F(ScrkTest, PickerStagesEveryGoodsAtItsAverageCost)
{
    // The picker is built here without a window; setParams gives it the return's number, date and
    // kind before activation loads its list.
    TF_Scrk_Add picker;
    GoodsPicker::Params p;
    p.number = u"ST26121210001"_s;
    p.date = u"2026-12-12"_s;
    p.kind = u"ST"_s;
    picker.setParams(p);
    picker.formActivate();
    DataGrid *list = picker.goodsGrid();
    ASSERT_EQ(list->rowCount(), 3);
    // The key box does not filter as it is typed.
    EXPECT_FALSE(in<SearchBox>(picker, u"tkey"_s)->filterEnabled());
    // The caption alone under the code, the count under the name.
    EXPECT_EQ(list->footerText(u"g_sn"_s), u"记录数"_s);
    EXPECT_EQ(list->footerText(u"g_name"_s), u"3"_s);

    // The editor opened from the return's picker is the return's.
    ModalScript script({{u"TF_Scrk_Sele"_s, [](QWidget *form) {
                             EXPECT_EQ(form->windowTitle(), u"生产退库商品设置"_s);
                             form->close();
                         }}});
    ASSERT_TRUE(list->locate(u"g_sn"_s, u"G2"_s));
    picker.btnSeleClick();
    EXPECT_TRUE(script.done());
    EXPECT_FALSE(Staging::hasStagedRows());

    // Three goods selected stage three lines at their average cost.
    list->selectAll();
    picker.btnSeleClick();
    QStringList staged;
    for (const Db::Row r : Staging::stagedRows())
        staged << r.text(u"g_sn"_s) + u' ' + Db::numberText(r.number(u"ts_dj"_s)) + u' '
                      + Db::numberText(r.number(u"ts_sl"_s));
    // Staged rows are sorted because their order is not the order checked.
    staged.sort();
    EXPECT_EQ(staged, (QStringList{u"G1 2 1"_s, u"G2 5 1"_s, u"G3 2.5 1"_s}));
    EXPECT_EQ(in<DataGrid>(picker, u"cxGrid1"_s)->footerText(u"g_name"_s), u"记录数3"_s);
    picker.resize(1100, 640);
    saveScreenshot(picker, u"scrk_picker"_s);

    // OK copies the staged lines under the return number, and each gets flag -1.
    picker.btnOKClick();
    EXPECT_EQ(lines(u"ST26121210001"_s).size(), 3);
    for (const QString &line : lines(u"ST26121210001"_s))
        EXPECT_TRUE(line.endsWith(u" -1"_s)) << line.toStdString();
}

TEST_F(ScrkTest, EditorTotalsPricesAndUnits)
{
    TF_Scrk_Sele editor;
    LineEditor::Params p;
    // A new staged row for G1 starts at its base unit, its average 2 and quantity 1. The quantity
    // field takes no minus sign.
    p.mode = LineEditor::Mode::NewStagedRow;
    p.goods = u"G1"_s;
    editor.setParams(p);
    editor.formActivate();
    editor.show();
    EXPECT_EQ(editor.windowTitle(), u"生产入库商品设置"_s);
    auto *price = in<MoneyEdit>(editor, u"tgpjjj"_s);
    auto *qty = in<QtyEdit>(editor, u"tsl"_s);
    auto *total = in<MoneyEdit>(editor, u"tzje"_s);
    auto *unit = in<QComboBox>(editor, u"comDw"_s);
    EXPECT_DOUBLE_EQ(price->value(), 2);
    EXPECT_DOUBLE_EQ(qty->value(), 1);
    EXPECT_TRUE(qty->refusesMinus());

    // A typed total gives the price; the total stays as typed.
    qty->setValue(4);
    // The total field reacts to typing only after it has focus, so a focus-in event is sent first.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(total, &focusIn);
    total->selectAll();
    QTest::keyClicks(total, u"30"_s);
    // A typed total of 30 over quantity 4 gives price 30 / 4 = 7.5, and the total keeps the text
    // typed.
    EXPECT_DOUBLE_EQ(price->value(), 7.5);
    EXPECT_EQ(total->text(), u"30"_s);

    // Totals rounded to 0 decimals.
    Session::state().paramRoundTotals = u"1"_s;
    Session::state().paramTotalDecimals = u"0"_s;
    struct Case
    {
        double price;
        double qty;
        double total;
    };
    // With totals rounded to 0 decimals: 2.35 × 3 = 7.05 becomes 7, and 2.5 × 1 = 2.5 becomes 3.
    for (const Case c : {Case{2.35, 3, 7}, Case{2.5, 1, 3}}) {
        price->setValue(c.price);
        qty->setValue(c.qty);
        // The change signal is emitted by hand because setValue alone does not recompute the total
        // here.
        emit qty->changed(c.qty);
        EXPECT_DOUBLE_EQ(total->value(), c.total) << c.price;
    }
    Session::state().paramRoundTotals = u"0"_s;

    // The box takes its unit row's average; OK stores its factor.
    unit->setCurrentIndex(unit->findText(u"箱"_s));
    // Choosing the box unit takes its unit row's average of 24 as the price.
    emit unit->activated(unit->currentIndex());
    EXPECT_DOUBLE_EQ(price->value(), 24);
    qty->setValue(0);
    // A zero quantity is refused with a message and nothing is staged.
    editor.btnOKClick();
    EXPECT_EQ(m_messages.texts().last(), u"数量不能为0！"_s);
    qty->setValue(2);
    emit qty->changed(2);
    saveScreenshot(editor, u"scrk_editor"_s);
    editor.btnOKClick();
    // Two boxes are staged with factor 12, total quantity 2 × 12 = 24, total 2 × 24 = 48 and the
    // box's own barcode.
    const Db::Rows staged = Staging::stagedRows();
    ASSERT_EQ(staged.count(), 1);
    EXPECT_EQ(staged[0].text(u"dw_name"_s), u"箱"_s);
    EXPECT_EQ(staged[0].number(u"g_zhxs"_s), 12);
    EXPECT_EQ(staged[0].number(u"ts_zsl"_s), 24);
    EXPECT_EQ(staged[0].number(u"ts_zje"_s), 48);
    EXPECT_EQ(staged[0].text(u"g_sptm"_s), u"G1BOX"_s);

    // A pending line changed becomes the editing operator's.
    const QString n = makeDocument({u"SC"_s, u"2026-12-05"_s, u"100002"_s, {{u"G2"_s, 1, 5}}, unset, unset, 1,
                                    {}, {}, u"B"_s});
    LineEditor::Params q;
    // In pending-line mode the editor loads the stored line by id and the header by id.
    q.mode = LineEditor::Mode::PendingLine;
    q.rowId = lineIds(u"SC"_s, n).first();
    q.headerId = headerIdOf(n);
    q.kind = u"SC"_s;
    editor.setParams(q);
    editor.formActivate();
    EXPECT_DOUBLE_EQ(price->value(), 5);
    qty->setValue(3);
    emit qty->changed(3);
    // Quantity 3 at 5 rewrites the line to 15 and re-totals the header to 15.
    editor.btnOKClick();
    EXPECT_EQ(lines(n), QStringList{u"G2 个 3 3 5 15 1"_s});
    EXPECT_EQ(value(u"select a_name from jxc_scrksp where gl_djh=?"_s, {n}), u"admin"_s);
    EXPECT_EQ(number(u"select sc_yfje from jxc_scrkd where gl_djh=?"_s, {n}), 15);
}

TEST_F(ScrkTest, ListPrintsOfBothWindowsUseTheirOwnTemplates)
{
    // Each kind gets one pending and one reviewed document, so every list print below has exactly
    // one data row.
    for (const QString &kind : {u"SC"_s, u"ST"_s}) {
        makeDocument({kind, u"2026-12-06"_s, u"100002"_s, {{u"G3"_s, 1, 2.5}}});
        const QString reviewed = makeDocument({kind, u"2026-12-05"_s, u"100002"_s, {{u"G1"_s, 1, 2}}});
        ASSERT_TRUE(Ledger::review(kind, headerIdOf(reviewed)).done());
    }
    struct Case
    {
        QString kind;
        int tab;
        int view;
        QString command;
        QString title;
    };
    // Each case names the tab, the query view, the print command and the template that view prints
    // with.
    const Case cases[] = {
        {u"SC"_s, DocumentWindow::PendingTab, 0, u"btn_Prin"_s, u"scrkdsh"_s},
        {u"SC"_s, DocumentWindow::QueryTab, 0, u"btn_Prin4"_s, u"scrkdjb"_s},
        {u"SC"_s, DocumentWindow::QueryTab, 1, u"btn_Prin4"_s, u"scrkhzb"_s},
        {u"SC"_s, DocumentWindow::QueryTab, 2, u"btn_Prin4"_s, u"scrkmxb"_s},
        {u"ST"_s, DocumentWindow::PendingTab, 0, u"btn_Prin"_s, u"sctkdsh"_s},
        {u"ST"_s, DocumentWindow::QueryTab, 0, u"btn_Prin4"_s, u"sctkdjb"_s},
        {u"ST"_s, DocumentWindow::QueryTab, 1, u"btn_Prin4"_s, u"sctkhzb"_s},
        {u"ST"_s, DocumentWindow::QueryTab, 2, u"btn_Prin4"_s, u"sctkmxb"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        open(c.kind);
        w().page()->setCurrentIndex(c.tab);
        if (c.tab == DocumentWindow::QueryTab)
            w().setView(c.view);
        QString title;
        int rows = -1;
        // The preview's first data band is counted to check that the printed rows follow the grid.
        ModalScript script({{u"TF_Preview"_s, [&](QWidget *preview) {
                                 auto *p = static_cast<TF_Preview *>(preview);
                                 title = p->windowTitle();
                                 rows = int(p->document().dataRows.first().rows.size());
                                 p->close();
                             }}});
        w().runCommand(c.command);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(title, Report::TemplateNames::reportTitle(c.title));
        EXPECT_EQ(rows, 1);
    }
}

TEST_F(ScrkTest, ReviewAndCancelFollowEachWindowsRights)
{
    // The right strings are passed as they stand; each row gives the expected enabled state of the
    // review and cancel buttons for that window.
    const struct
    {
        QString kind;
        QString cggl;
        bool review, cancel;
    } cases[] = {
        {u"SC"_s, rightString({5, 6, 14}), true, true},
        {u"SC"_s, rightString({5, 8, 15}), false, false},
        {u"ST"_s, rightString({7, 8, 15}), true, true},
        {u"ST"_s, rightString({7, 6, 14}), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.kind + u' ' + c.cggl).toStdString());
        // The role and operator are made fresh in each case and deleted at its end, so the same
        // role code and name can be reused.
        makeRole(u"100009"_s, {c.cggl, {}, {}, {}, {}, {}});
        makeOperator(u"李四"_s, u"100009"_s);
        loginAs(u"李四"_s);
        // Logging in replaces the session state, so the cost right is set again before the window
        // opens.
        Session::state().rightShowCost = u"1"_s;
        open(c.kind);
        EXPECT_EQ(w().button(u"btn_Check"_s)->isEnabled(), c.review);
        EXPECT_EQ(w().button(u"btn_UnChk"_s)->isEnabled(), c.cancel);
        run(u"delete from jxc_role where r_sn='100009'"_s);
        run(u"delete from jxc_admin where a_name='李四'"_s);
    }
}

TEST_F(ScrkTest, TheDateDialogRedatesAPendingReceiptWithItsLines)
{
    FormRegistry &forms = FormRegistry::instance();
    // The date dialog is registered only for this test and removed at its end.
    forms.add<TF_ModiDateLy>(u"TF_ModiDateLy"_s);
    const QString n = makeDocument({u"SC"_s, u"2026-12-05"_s, u"100002"_s, {{u"G1"_s, 2, 2}}});
    open();
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    ModalScript script({{u"TF_ModiDateLy"_s, [](QWidget *form) {
                             auto *dialog = static_cast<TF_ModiDateLy *>(form);
                             // Leaving the dialog's date field renumbers from the new day, which
                             // gives SC26120810001. The note is then set and saved.
                             dialog->findChild<DateEdit *>(u"dateCg"_s)->setValue(QDate(2026, 12, 8));
                             dialog->dateCgExit();
                             dialog->findChild<QLineEdit *>(u"tnote"_s)->setText(u"改期"_s);
                             dialog->btnSaveClick();
                         }}});
    w().runCommand(u"btn_Date"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(value(u"select gl_djh||' '||sc_rq||' '||sc_note||' '||sc_flag from jxc_scrkd"_s),
              u"SC26120810001 2026-12-08 改期 1"_s);
    // The lines move with the header to the new number, and the old number keeps none.
    EXPECT_EQ(lines(u"SC26120810001"_s), QStringList{u"G1 个 2 2 2 4 1"_s});
    EXPECT_EQ(lines(n), QStringList());
    EXPECT_EQ(w().grid(u"cxGrid2View"_s)->currentText(u"gl_djh"_s), u"SC26120810001"_s);
    forms.remove(u"TF_ModiDateLy"_s);
}

TEST_F(ScrkTest, TheDepartmentListWritesBackIntoTheReturnWindowOnly)
{
    FormRegistry &forms = FormRegistry::instance();
    // The department list is registered as a lookup picker so choosing the last combo item can
    // open it.
    forms.add(u"TF_Dept"_s, [](QWidget *owner) -> FormDialog * {
        return new LookupPicker(LookupPicker::kind(u"TF_Dept"_s), owner);
    });
    forms.add<TF_Scrk>(u"TF_Scrk"_s);
    forms.add<TF_Sctk>(u"TF_Sctk"_s);
    auto *receipt = forms.form<TF_Scrk>(u"TF_Scrk"_s);
    auto *ret = forms.form<TF_Sctk>(u"TF_Sctk"_s);
    receipt->formActivate();
    ret->formActivate();
    ret->show();
    auto *combo = in<QComboBox>(*ret, u"comDept"_s);
    const int add = combo->findText(u"添加新部门..."_s);
    // The add-new item is the combo's last entry.
    ASSERT_EQ(add, combo->count() - 1);
    ModalScript script({{u"TF_Dept"_s, [](QWidget *w) {
                             auto *picker = static_cast<LookupPicker *>(w);
                             // The picker is told it was called from the return window, and its OK
                             // writes the chosen department back there.
                             EXPECT_EQ(picker->callerWord(), u"sctk"_s);
                             ASSERT_TRUE(picker->grid()->locate(u"de_name"_s, u"生产部"_s));
                             picker->runAction(u"btnOK"_s);
                         }}});
    combo->setCurrentIndex(add);
    emit combo->activated(add);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(combo->currentText(), u"生产部"_s);
    EXPECT_EQ(ret->partyCode(), u"100002"_s);
    // The receipt window's own combo is left unchanged.
    EXPECT_EQ(in<QComboBox>(*receipt, u"comDept"_s)->currentText(), u"默认部门"_s);
    forms.remove(u"TF_Scrk"_s);
    forms.remove(u"TF_Sctk"_s);
    forms.remove(u"TF_Dept"_s);
}

TEST_F(ScrkTest, BothWindowsNameTheirPartsAlike)
{
    for (const QString &kind : {u"SC"_s, u"ST"_s}) {
        SCOPED_TRACE(kind.toStdString());
        open(kind);
        for (const QString &name :
             {u"gldjh"_s, u"comDept"_s, u"dateCg"_s, u"btnAddOld"_s, u"btnModi"_s, u"btnDel"_s, u"btnPrin"_s,
              u"cxGridView"_s, u"tsfje"_s, u"tnote"_s, u"btnOK"_s, u"btnCancel"_s, u"btn_ChaKan"_s,
              u"btn_Dele"_s, u"btn_Exit"_s, u"btn_Prin"_s, u"btn_Check"_s, u"btn_Export"_s, u"btn_Date"_s,
              u"tchkKey"_s, u"btnSearch2"_s, u"btnAdd"_s, u"btnTab2Modi"_s, u"btnDele"_s, u"tdate31"_s,
              u"tdate32"_s, u"btnMenu3"_s, u"comDeptcx"_s, u"tkey3"_s, u"lDisp"_s, u"btnSearch3"_s,
              u"rDjb3"_s, u"rHzb3"_s, u"rMxb3"_s, u"btn_Exit4"_s, u"btn_Prin4"_s, u"btn_Export4"_s,
              u"btn_ChaKan4"_s, u"btn_UnChk"_s})
            EXPECT_NE(w().findChild<QWidget *>(name), nullptr) << name.toStdString();
        // The tab captions and window title are the only parts that differ between the two kinds.
        const QStringList tabs{w().page()->tabText(0), w().page()->tabText(1), w().page()->tabText(2)};
        const QStringList expected = kind == u"SC"_s
            ? QStringList{u"生产入库单"_s, u"待审核入库单"_s, u"生产入库查询"_s}
            : QStringList{u"次品返工"_s, u"待审核单据"_s, u"次品返工查询"_s};
        EXPECT_EQ(tabs, expected);
        EXPECT_EQ(w().windowTitle(), kind == u"SC"_s ? u"生产入库"_s : u"次品返工"_s);
        // Both keep a 100-character limit on the note, and the key box does not filter as it is
        // typed.
        EXPECT_FALSE(child<FilteredLineEdit>(u"tchkKey"_s)->filterEnabled());
        EXPECT_EQ(child<FilteredLineEdit>(u"tnote"_s)->maxLength(), 100);
        // Only the return titles its entry tab.
        auto *title = w().findChild<QLabel *>(u"lTitle"_s);
        // Only the return window has an lTitle label, and it sits on its entry tab.
        if (kind == u"SC"_s) {
            EXPECT_EQ(title, nullptr);
        } else {
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->text(), u"次品返工"_s);
            w().page()->setCurrentIndex(DocumentWindow::EntryTab);
            EXPECT_TRUE(child<QWidget>(u"cxTab1"_s)->isAncestorOf(title));
            EXPECT_TRUE(title->isVisible());
        }
    }
}

TEST_F(ScrkTest, ListFootersCountTheRowsAfterTheirCaptionButTheDetailView)
{
    for (const QString &kind : {u"SC"_s, u"ST"_s}) {
        SCOPED_TRACE(kind.toStdString());
        // Each kind gets one reviewed document with 2 lines and two pending ones, so the pending
        // list counts 2 and the reviewed list 1.
        const QString a = makeDocument({kind, u"2026-12-05"_s, u"100002"_s, {{u"G1"_s, 3, 2}, {u"G2"_s, 2, 5}}});
        ASSERT_TRUE(Ledger::review(kind, headerIdOf(a)).done());
        makeDocument({kind, u"2026-12-06"_s, u"100002"_s, {{u"G3"_s, 4, 2.5}}});
        makeDocument({kind, u"2026-12-07"_s, u"100001"_s, {{u"G2"_s, 1, 5}}});
        open(kind);
        w().page()->setCurrentIndex(DocumentWindow::PendingTab);
        // The pending search runs so its lines grid follows the current pending document.
        w().runCommand(u"btnSearch2"_s);
        w().page()->setCurrentIndex(DocumentWindow::QueryTab);
        const struct
        {
            QString view; // the radio showing the grid; "" = the pending tab's
            QString grid;
            QString field;
            QString footer;
        } cases[] = {{{}, u"cxGrid2View"_s, u"gl_djh"_s, u"记录数：2"_s},
                     {{}, u"cxGrid3View"_s, u"gl_djh"_s, u"记录数：1"_s},
                     {u"rDjb3"_s, u"cxGrid31View"_s, u"djh"_s, u"记录数：1"_s},
                     {u"rDjb3"_s, u"cxGrid32View"_s, u"g_sn"_s, u"记录数：2"_s},
                     {u"rHzb3"_s, u"cxGrid33View"_s, u"de_name"_s, u"记录数：2"_s},
                     {u"rMxb3"_s, u"cxGrid35View"_s, u"gl_djh"_s, u"记录数："_s}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.grid.toStdString());
            if (!c.view.isEmpty())
                child<QRadioButton>(c.view)->click();
            DataGrid *grid = w().grid(c.grid);
            ASSERT_GT(grid->rowCount(), 0);
            EXPECT_EQ(grid->footerText(c.field), c.footer);
        }
    }
}

TEST_F(ScrkTest, ClosingWithLinesAsksAndNoDiscardsTheOperatorsLines)
{
    open(u"ST"_s);
    const QString n = entryNo();
    // Admin's G2 line and B's G3 line share the entry number.
    addLines(u"ST"_s, n, {{u"G2"_s, 1, 5}});
    addLines(u"ST"_s, n, {{u"G3"_s, 1, 2.5}}, u"B"_s);
    w().openGridViewData(n);
    struct Case
    {
        Dialogs::Answer answer;
        bool closes;
        QStringList left;
    };
    // Cancel keeps the window open with both lines. No closes and deletes only the current
    // operator's lines, leaving B's G3 line.
    const Case cases[] = {
        {Dialogs::Answer::Cancel, false, {u"G2 个 1 1 5 5 -1"_s, u"G3 个 1 1 2.5 2.5 -1"_s}},
        {Dialogs::Answer::No, true, {u"G3 个 1 1 2.5 2.5 -1"_s}},
    };
    for (const Case &c : cases) {
        m_messages.clear();
        m_messages.queue(c.answer);
        EXPECT_EQ(w().canClose(), c.closes);
        EXPECT_EQ(m_messages.texts(), QStringList{u"当前单据还未保存，是否保存？"_s});
        EXPECT_EQ(lines(n), c.left);
    }
}

} // namespace
