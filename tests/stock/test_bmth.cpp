// The requisition return window on the document frame: the outstanding
// tab's list, whole return and write-off, the save of a return with its
// department and negative amount, the line chooser and editor against the
// source requisition lines, the print log and the department write-back;
// screenshots of the four tabs, the chooser and the editor.

#include "apppaths.h"
#include "clock.h"
#include "datagrid.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "ledger/requisitionreturns.h"
#include "ledgerfixture.h"
#include "services/session.h"
#include "edits.h"
#include "formregistry.h"
#include "lookuppickers.h"
#include "modalscript.h"
#include "preview.h"
#include "stockpickers.h"
#include "tf_bmly.h"
#include "tf_bmth.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTableView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// G1 螺丝 120 at 2.00, G2 螺母 10 at 5.00; department 100002 生产部;
// no review on save, costs shown.
class BmthTest : public LedgerTest
{
protected:
    // Every test starts from the same fixture. Costs are shown and no review or print happens on
    // save. G1 holds 120 at 2 and G2 holds 10 at 5, each built from an opening row dated
    // 2026-01-01. Department 100002 is renamed so tests can pick it by name in the combo.
    void SetUp() override
    {
        LedgerTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
        Session::State &s = Session::state();
        s.rightShowCost = u"1"_s;
        s.paramReviewOnSave = u"0"_s;
        s.paramRoundTotals = u"0"_s;
        s.paramPrintOnSave = u"0"_s;
        s.paramUseColour = u"1"_s;
        s.paramShowGoodsNote = u"1"_s;
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 2, 120);
        addOpeningRow(u"G1"_s, u"2026-01-01"_s, 120, 2);
        makeGoods(u"G2"_s, u"螺母"_s, u"个"_s, 5, 10);
        addOpeningRow(u"G2"_s, u"2026-01-01"_s, 10, 5);
        // Department 100002 is the one the requisitions are made for, so its combo text must be
        // 生产部 for chooseDepartment and the locked-department checks to match.
        run(u"update jxc_dept set de_name='生产部' where de_sn='100002'"_s);
        // Operator B belongs to department 100001. The tests use it to own entry lines apart from
        // admin's and to edit pending lines under another login.
        makeOperator(u"B"_s, u"100001"_s);
        // The window is built only after goods, stock and department exist, so whatever it loads
        // when constructed already sees them.
        m_window = std::make_unique<TF_Bmth>();
    }

    void TearDown() override
    {
        // The window is destroyed before the ledger fixture's own teardown runs, so nothing in it
        // outlives the fixture's state.
        m_window.reset();
        LedgerTest::TearDown();
    }

    TF_Bmth &w() { return *m_window; }

    void open()
    {
        // formActivate loads the window's data and entry before it is shown; tests call open after
        // their requisitions exist so the outstanding list includes them.
        w().formActivate();
        w().show();
    }

    void run(const QString &sql, const QVariantList &params = {})
    {
        // Each statement runs in its own transaction and is committed at once, so the window's
        // later queries see the change.
        Db::Tx tx;
        Db::execSql(sql, params);
        tx.commit();
    }

    QString requisition(const QList<Line> &lines)
    {
        // The requisition is dated today for department 100002. It is looked up by its number and
        // then reviewed, because only a reviewed requisition's lines can be returned. The document
        // number is returned.
        const QString n = makeDocument({u"LY"_s, Clock::todayText(),
                                        u"100002"_s, lines});
        const qint64 id = value(u"select id from jxc_bmlyd where gl_djh=?"_s, {n}).toLongLong();
        EXPECT_TRUE(Ledger::reviewStockDocument(u"LY"_s, n, id).done());
        return n;
    }

    void click(const QString &name)
    {
        auto *b = w().findChild<QPushButton *>(name);
        // ASSERT_NE returns from this helper on a missing button, so the click is never made on
        // null. The test itself carries on.
        ASSERT_NE(b, nullptr);
        b->click();
    }

    QStringList entry()
    {
        QStringList out;
        // Each line of the current entry is rendered in id order as operator, goods, quantity,
        // amount and source requisition. A line with no source ends in a space, e.g. "B G2 2 10 ".
        for (const Db::Row r : Db::openQuerySelect(
                 u"select * from jxc_bmlysp where gl_djh=? order by id"_s, {w().entryNumber()}))
            out << QStringList{r.text(u"a_name"_s), r.text(u"g_sn"_s), r.text(u"ly_sl"_s),
                               Db::numberText(r.number(u"ly_zje"_s)), r.text(u"gl_djh2"_s)}
                       .join(u' ');
        return out;
    }

    void chooseDepartment(const QString &name)
    {
        auto *dept = w().findChild<QComboBox *>(u"comDept"_s);
        // findText gives -1 for an unknown name, and setCurrentIndex(-1) leaves the combo with no
        // selection rather than failing.
        dept->setCurrentIndex(dept->findText(name));
    }

    std::unique_ptr<TF_Bmth> m_window;
};

// The chooser and editor registered for a test, and taken out again.
class BmthFormsTest : public BmthTest
{
protected:
    void SetUp() override
    {
        // The chooser and editor are registered under the names that runCommand and ModalScript
        // look up. They are removed again before the base teardown so later tests start without
        // them.
        BmthTest::SetUp();
        FormRegistry &forms = FormRegistry::instance();
        forms.add<TF_Bmth_Add>(u"TF_Bmth_Add"_s);
        forms.add<TF_Bmth_Sele>(u"TF_Bmth_Sele"_s);
    }
    void TearDown() override
    {
        FormRegistry &forms = FormRegistry::instance();
        forms.remove(u"TF_Bmth_Add"_s);
        forms.remove(u"TF_Bmth_Sele"_s);
        BmthTest::TearDown();
    }
};

TEST_F(BmthTest, WholeReturnFillsTheEntryAndLocksTheDepartment)
{
    // G1 10 at 2 and G2 5 at 5. Setting G1's returned quantity to 4 leaves 6 of G1 and 5 of G2
    // outstanding, 11 in all.
    const QString r = requisition({{u"G1"_s, 10, 2}, {u"G2"_s, 5, 5}});
    run(u"update jxc_bmlysp set ly_hhsl=4 where gl_djh=? and g_sn='G1'"_s, {r});
    open();
    const QString number = w().entryNumber();
    ASSERT_TRUE(number.startsWith(u"LT"_s));
    // Admin enters G2 1 and B enters G2 2 on the same return before the whole return. This shows
    // which lines the whole return keeps.
    addLines(u"LT"_s, number, {{u"G2"_s, 1, 5}});
    addLines(u"LT"_s, number, {{u"G2"_s, 2, 5}}, u"B"_s);

    w().page()->setCurrentIndex(TF_Bmth::OutstandingTab);
    DataGrid *list = w().outstandingGrid();
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->currentText(u"gl_djh"_s), r);
    // dtsl is the requisition's outstanding quantity: (10 − 4) + 5 = 11.
    EXPECT_EQ(list->currentValue(u"dtsl"_s).toDouble(), 11);
    EXPECT_EQ(w().outstandingLinesGrid()->rowCount(), 2);
    saveScreenshot(w(), u"bmth_outstanding"_s);

    // After the whole return the entry holds B's line unchanged and admin's G1 6 (6 × 2 = 12) and
    // G2 5 (5 × 5 = 25). Admin's own G2 1 line is no longer expected.
    click(u"btn_Zdrk4"_s);
    EXPECT_EQ(w().page()->currentIndex(), 0);
    EXPECT_EQ(w().entryNumber(), number);
    EXPECT_EQ(entry(), (QStringList{u"B G2 2 10 "_s, u"admin G1 6 12 "_s + r,
                                    u"admin G2 5 25 "_s + r}));
    auto *dept = w().findChild<QComboBox *>(u"comDept"_s);
    EXPECT_EQ(dept->currentText(), u"生产部"_s);
    // With lines taken from a requisition, the department combo is locked to that requisition's
    // department.
    EXPECT_FALSE(dept->isEnabled());
    saveScreenshot(w(), u"bmth_entry"_s);

    // Saved: the header stores minus the operator's total (B's line stays
    // B's entry), and the pending list shows it so.
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnOK"_s);
    // The header holds minus admin's total only: −(12 + 25) = −37. B's 10 is left out.
    EXPECT_EQ(value(u"select ly_zje from jxc_bmlyd where ly_flag=-1"_s).toDouble(), -37);
    w().page()->setCurrentIndex(1);
    DataGrid *pending = w().grid(u"cxGrid2View"_s);
    ASSERT_EQ(pending->rowCount(), 1);
    EXPECT_EQ(pending->currentValue(u"ly_zje"_s).toDouble(), -37);
    saveScreenshot(w(), u"bmth_pending"_s);
    w().page()->setCurrentIndex(2);
    saveScreenshot(w(), u"bmth_query"_s);
}

TEST_F(BmthTest, WriteOffAsksAndTakesTheRequisitionOffTheList)
{
    // One G2 line of 10 at 5 is outstanding, and the write-off acts on it.
    const QString r = requisition({{u"G2"_s, 10, 5}});
    open();
    w().page()->setCurrentIndex(TF_Bmth::OutstandingTab);
    ASSERT_EQ(w().outstandingGrid()->rowCount(), 1);

    // Answering No to the question leaves the requisition on the list.
    m_messages.queue(Dialogs::Answer::No);
    click(u"btn_Qxck"_s);
    EXPECT_EQ(w().outstandingGrid()->rowCount(), 1);
    m_messages.queue(Dialogs::Answer::Yes);
    const QString stockBefore = value(u"select g_kc from jxc_goods where g_sn='G2'"_s);
    // After Yes, the whole outstanding quantity of 10 is written to ly_qxsl and the list and its
    // lines empty. G2's stock is unchanged because a write-off moves no goods.
    click(u"btn_Qxck"_s);
    EXPECT_EQ(w().outstandingGrid()->rowCount(), 0);
    EXPECT_EQ(w().outstandingLinesGrid()->rowCount(), 0);
    EXPECT_EQ(value(u"select ly_qxsl from jxc_bmlysp where gl_djh=?"_s, {r}).toDouble(), 10);
    EXPECT_EQ(value(u"select g_kc from jxc_goods where g_sn='G2'"_s), stockBefore);
    // Only the first 12 characters of the last message are compared, which is enough to tell the
    // write-off question apart.
    EXPECT_EQ(m_messages.texts().last().left(12), u"您的操作将取消当前单据所有"_s.left(12));
}

TEST_F(BmthFormsTest, AReturnEnteredThroughTheChooserIsUndoneByItsUnreview)
{
    const QString r = requisition({{u"G2"_s, 10, 5}});
    // The source line id is kept to check that the editor and the saved return line point back to
    // it.
    const qint64 source = value(u"select id from jxc_bmlysp where gl_djh=?"_s, {r}).toLongLong();
    open();
    chooseDepartment(u"生产部"_s);
    // The editor opens from inside the chooser: its own script runs there.
    const auto edit = [&](QWidget *form) {
        auto *editor = static_cast<TF_Bmth_Sele *>(form);
        EXPECT_EQ(editor->sourceLine(), source);
        EXPECT_EQ(editor->findChild<QLabel *>(u"tlysl"_s)->text(), u"10"_s);
        EXPECT_EQ(editor->findChild<QLabel *>(u"thhsl"_s)->text(), u"0"_s);
        EXPECT_EQ(editor->findChild<QLabel *>(u"tgldjh"_s)->text(), r);
        auto *qty = editor->findChild<QtyEdit *>(u"tsl"_s);
        // The editor proposes the whole remaining quantity, 10 − 0 = 10. The test lowers it to 4.
        EXPECT_EQ(qty->value(), 10);
        qty->setValue(4);
        saveScreenshot(*editor, u"bmth_editor"_s);
        editor->btnOKClick();
    };
    ModalScript script({{u"TF_Bmth_Add"_s, [&](QWidget *form) {
                             auto *picker = static_cast<TF_Bmth_Add *>(form);
                             DataGrid *list = picker->goodsGrid();
                             EXPECT_EQ(list->rowCount(), 1);
                             EXPECT_EQ(list->text(0, u"gl_djh"_s), r);
                             // The footer shows a record count: the label sits under g_sn and the
                             // count, 1, under g_name.
                             EXPECT_EQ(list->footerText(u"g_sn"_s), u"记录数"_s);
                             EXPECT_EQ(list->footerText(u"g_name"_s), u"1"_s);
                             list->view()->selectRow(0);
                             ModalScript inner({{u"TF_Bmth_Sele"_s, edit}});
                             picker->btnSeleClick();
                             EXPECT_TRUE(inner.done());
                             saveScreenshot(*picker, u"bmth_chooser"_s);
                             picker->btnOKClick();
                         }}});
    w().runCommand(u"btnAddOld"_s);
    EXPECT_TRUE(script.done());
    const QString number = w().entryNumber();
    // The saved return line carries 4 at 5 = 20, the source number and line id, and flag −1.
    EXPECT_EQ(value(u"select ly_sl||' '||ly_zje||' '||gl_djh2||' '||id2||' '||ly_flag from jxc_bmlysp "
                    u"where gl_djh=?"_s,
                    {number}),
              u"4.0 20.0 %1 %2 -1"_s.arg(r).arg(source));
    EXPECT_FALSE(w().findChild<QComboBox *>(u"comDept"_s)->isEnabled());

    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnOK"_s);
    // Saving stores the header amount as minus the line total, −20. The pending row shows the same
    // amount and a quantity of 4.
    EXPECT_EQ(value(u"select ly_zje from jxc_bmlyd where gl_djh=?"_s, {number}).toDouble(), -20);
    w().page()->setCurrentIndex(1);
    DataGrid *pending = w().grid(u"cxGrid2View"_s);
    ASSERT_EQ(pending->rowCount(), 1);
    EXPECT_EQ(pending->currentValue(u"ly_zje"_s).toDouble(), -20);
    EXPECT_EQ(pending->currentValue(u"zsl"_s).toDouble(), 4);

    const qint64 id = value(u"select id from jxc_bmlyd where gl_djh=?"_s, {number}).toLongLong();
    // Reviewing the return adds 4 to the source line's returned quantity. It also raises G2's
    // stock from 0 (all 10 were requisitioned) to 4.
    ASSERT_TRUE(Ledger::reviewStockDocument(u"LT"_s, number, id).done());
    EXPECT_EQ(value(u"select ly_hhsl from jxc_bmlysp where id=?"_s, {source}).toDouble(), 4);
    EXPECT_EQ(value(u"select g_kc from jxc_goods where g_sn='G2'"_s).toDouble(), 4);
    w().page()->setCurrentIndex(TF_Bmth::OutstandingTab);
    DataGrid *list = w().outstandingGrid();
    ASSERT_EQ(list->rowCount(), 1);
    // The requisition stays outstanding with 10 taken, 4 returned and 10 − 4 = 6 left.
    EXPECT_EQ((QList<double>{list->currentValue(u"zsl"_s).toDouble(), list->currentValue(u"hhsl"_s).toDouble(),
                             list->currentValue(u"dtsl"_s).toDouble()}),
              (QList<double>{10, 4, 6}));

    // Cancelling the review with every check answered yes undoes both effects: the returned
    // quantity goes back to 0 and G2's stock goes back to 0.
    const Ledger::Check check = Ledger::checkCancelReview(number);
    ASSERT_FALSE(check.refused()) << check.refusal.toStdString();
    ASSERT_TRUE(Ledger::cancelReview(number, Ledger::Answers::allOf(check)).done());
    EXPECT_EQ(value(u"select ly_hhsl from jxc_bmlysp where id=?"_s, {source}).toDouble(), 0);
    EXPECT_EQ(value(u"select g_kc from jxc_goods where g_sn='G2'"_s).toDouble(), 0);
}

// A source line of 1 box of 12: the editor weighs the quantity in boxes.
TEST_F(BmthTest, TheEditorKeepsToWhatRemainsOfTheSourceLineInItsUnit)
{
    // Line fields here are goods, quantity 1, price 24, factor 12 and unit 箱, so one box holds 12
    // pieces.
    const QString r = requisition({{u"G1"_s, 1, 24, 12, u"箱"_s}});
    const qint64 source = value(u"select id from jxc_bmlysp where gl_djh=?"_s, {r}).toLongLong();
    TF_Bmth_Sele editor;
    struct Case
    {
        double qty;
        QString refusal;
        QString staged; // g_sn ts_sl ts_zsl g_zhxs dw_name t_zp, "" = nothing
    };
    // Returning 2 boxes exceeds the 1 left, and 0 is refused. Returning 1 stages 1 box as 12
    // pieces at factor 12, tagged with the source number.
    const QList<Case> cases = {
        {2, u"退回数量不能大于剩余数量！"_s, {}},
        {0, u"数量不能为0，重新输入！"_s, {}},
        {1, {}, u"G1 1.0 12.0 12.0 箱 "_s + r},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.qty);
        Db::Tx tx;
        // The staged table is emptied before each case so the final query reads only what this
        // case staged.
        Db::execSql(u"delete from jxc_tempspxf"_s);
        tx.commit();
        LineEditor::Params p;
        // NewStagedRow with rowId set to the source line makes the editor stage a new return line
        // against that requisition line.
        p.mode = LineEditor::Mode::NewStagedRow;
        p.rowId = source;
        editor.setParams(p);
        editor.formActivate();
        EXPECT_EQ(editor.findChild<QLabel *>(u"lDw2"_s)->text(), u"箱"_s);
        editor.findChild<QtyEdit *>(u"tsl"_s)->setValue(c.qty);
        // Messages are cleared after setup so only the refusal from this click is compared.
        m_messages.clear();
        editor.btnOKClick();
        EXPECT_EQ(m_messages.texts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        EXPECT_EQ(value(u"select g_sn||' '||ts_sl||' '||ts_zsl||' '||g_zhxs||' '||dw_name||' '||t_zp "
                        u"from jxc_tempspxf"_s),
                  c.staged);
    }
}

// 修改 of an entry line keeps its source; 修改商品 of a pending line makes
// the editing operator its owner and re-totals the return.
TEST_F(BmthTest, TheEditorRewritesEntryAndPendingLinesAgainstTheirSource)
{
    const QString r = requisition({{u"G2"_s, 10, 5}});
    const qint64 source = value(u"select id from jxc_bmlysp where gl_djh=?"_s, {r}).toLongLong();
    open();
    chooseDepartment(u"生产部"_s);
    // 6 of G2 at 5 are staged and copied into the entry without the chooser. The grid is then
    // reopened on the entry's number and its bottom totals recomputed.
    RequisitionReturns::stage(source, 6, 5);
    w().openGridViewData(RequisitionReturns::copyStagedToEntry(w().entryNumber(), w().entryDate()).number);
    w().updateBottomJe();
    const QString number = w().entryNumber();
    // This is the entry's single line, which both editor modes below rewrite.
    const qint64 lineId = value(u"select id from jxc_bmlysp where gl_djh=?"_s, {number}).toLongLong();

    TF_Bmth_Sele editor;
    LineEditor::Params p;
    p.mode = LineEditor::Mode::EntryLine;
    p.rowId = lineId;
    p.number = number;
    editor.setParams(p);
    editor.formActivate();
    // EntryLine mode shows the line's own quantity, 6. Changing it to 5 gives 5 × 5 = 25 and keeps
    // the source id, the source number and admin as owner.
    EXPECT_EQ(editor.findChild<QtyEdit *>(u"tsl"_s)->value(), 6);
    editor.findChild<QtyEdit *>(u"tsl"_s)->setValue(5);
    editor.btnOKClick();
    w().openGridViewData(number);
    w().updateBottomJe();
    EXPECT_EQ(value(u"select ly_sl||' '||ly_zje||' '||id2||' '||gl_djh2||' '||a_name from jxc_bmlysp "
                    u"where id=?"_s,
                    {lineId}),
              u"5.0 25.0 %1 %2 admin"_s.arg(source).arg(r));

    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnOK"_s);
    const qint64 header = value(u"select id from jxc_bmlyd where gl_djh=?"_s, {number}).toLongLong();
    EXPECT_EQ(value(u"select ly_zje from jxc_bmlyd where id=?"_s, {header}).toDouble(), -25);

    // The pending edit runs as B. It reuses p, so rowId and number still name the saved line and
    // the return. headerId is what lets the header be re-totalled.
    loginAs(u"B"_s);
    p.mode = LineEditor::Mode::PendingLine;
    p.headerId = header;
    editor.setParams(p);
    editor.formActivate();
    editor.findChild<QtyEdit *>(u"tsl"_s)->setValue(3);
    editor.btnOKClick();
    // After the edit the line belongs to B with 3, and the header becomes −(3 × 5) = −15.
    EXPECT_EQ(value(u"select ly_sl||' '||a_name from jxc_bmlysp where id=?"_s, {lineId}), u"3.0 B"_s);
    EXPECT_EQ(value(u"select ly_zje from jxc_bmlyd where id=?"_s, {header}).toDouble(), -15);
}

// 整单退回 of the chooser adds every outstanding line of the focused row's
// requisition to the entry, and the chooser closes.
TEST_F(BmthFormsTest, TheChoosersWholeReturnFillsTheEntry)
{
    // Row 1 of the chooser is the G2 line, yet the whole return adds both lines of its
    // requisition: G1 3 × 2 = 6 and G2 5 × 5 = 25.
    const QString r = requisition({{u"G1"_s, 3, 2}, {u"G2"_s, 5, 5}});
    open();
    chooseDepartment(u"生产部"_s);
    ModalScript script({{u"TF_Bmth_Add"_s, [](QWidget *form) {
                             auto *picker = static_cast<TF_Bmth_Add *>(form);
                             picker->goodsGrid()->view()->selectRow(1);
                             picker->btnZdrkClick();
                         }}});
    w().runCommand(u"btnAddOld"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(w().grid(u"cxGridView"_s)->rowCount(), 2);
    EXPECT_EQ(value(u"select group_concat(g_sn||' '||ly_sl||' '||ly_zje||' '||gl_djh2, ', ') from "
                    u"(select * from jxc_bmlysp where gl_djh=? order by id)"_s,
                    {w().entryNumber()}),
              u"G1 3.0 6.0 %1, G2 5.0 25.0 %1"_s.arg(r));
    EXPECT_FALSE(w().findChild<QComboBox *>(u"comDept"_s)->isEnabled());
}

// Previewing a return, entered or stored, reads it as a requisition and
// logs so.
TEST_F(BmthTest, PreviewsOfTheReturnLogARequisitionPrint)
{
    const QString r = requisition({{u"G2"_s, 10, 5}});
    const qint64 source = value(u"select id from jxc_bmlysp where gl_djh=?"_s, {r}).toLongLong();
    open();
    chooseDepartment(u"生产部"_s);
    // 2 of G2 are staged into the entry so both previews have a single data row.
    RequisitionReturns::stage(source, 2, 5);
    w().openGridViewData(RequisitionReturns::copyStagedToEntry(w().entryNumber(), w().entryDate()).number);
    w().updateBottomJe();
    QList<int> rows;
    // Each preview records the row count of its first dataset, or −1 if it has none, and closes so
    // the modal returns.
    auto take = [&](QWidget *preview) {
        auto *p = static_cast<TF_Preview *>(preview);
        rows << (p->document().dataRows.isEmpty() ? -1 : int(p->document().dataRows.first().rows.size()));
        p->close();
    };
    {
        ModalScript script({{u"TF_Preview"_s, take}});
        // The first preview is of the unsaved entry. After saving, the second is of the stored
        // return from the pending tab.
        w().runCommand(u"btnPrin_X"_s);
        EXPECT_TRUE(script.done());
    }
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnOK"_s);
    w().page()->setCurrentIndex(1);
    {
        ModalScript script({{u"TF_Preview"_s, take}});
        w().runCommand(u"btn_ChaKan3"_s);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(rows, (QList<int>{1, 1}));
    // Both previews log the requisition print note and neither logs a return print note.
    EXPECT_EQ(logNotes().count(u"打印部门领用单"_s), 2);
    EXPECT_EQ(logNotes().count(u"打印部门退回单"_s), 0);
}

// "添加新部门..." opens the department list, which writes the department
// back into this window's combo; the requisition window keeps its own.
TEST_F(BmthTest, TheAddDepartmentItemWritesBackIntoThisWindowOnly)
{
    // The fixture's own window is dropped so the only TF_Bmth is the one the registry creates,
    // since the write-back is tested through that form.
    m_window.reset();
    FormRegistry &forms = FormRegistry::instance();
    // The department form is a LookupPicker of the TF_Dept kind, built with the window that opened
    // it as owner.
    forms.add(u"TF_Dept"_s, [](QWidget *owner) -> FormDialog * {
        return new LookupPicker(LookupPicker::kind(u"TF_Dept"_s), owner);
    });
    forms.add<TF_Bmly>(u"TF_Bmly"_s);
    forms.add<TF_Bmth>(u"TF_Bmth"_s);
    auto *requisitions = forms.form<TF_Bmly>(u"TF_Bmly"_s);
    requisitions->formActivate();
    auto *window = forms.form<TF_Bmth>(u"TF_Bmth"_s);
    window->formActivate();
    window->show();
    auto *combo = window->findChild<QComboBox *>(u"comDept"_s);
    const QString before = requisitions->findChild<QComboBox *>(u"comDept"_s)->currentText();
    ASSERT_NE(before, u"生产部"_s);
    const int add = combo->findText(u"添加新部门..."_s);
    // The add-department item is the combo's last entry.
    ASSERT_EQ(add, combo->count() - 1);

    ModalScript script({{u"TF_Dept"_s, [](QWidget *w) {
                             auto *picker = static_cast<LookupPicker *>(w);
                             // The picker knows it was opened from this window. Locating 生产部 and
                             // pressing OK sends that department back.
                             EXPECT_EQ(picker->callerWord(), u"bmth"_s);
                             ASSERT_TRUE(picker->grid()->locate(u"de_name"_s, u"生产部"_s));
                             picker->runAction(u"btnOK"_s);
                         }}});
    combo->setCurrentIndex(add);
    // setCurrentIndex alone does not emit activated, which Qt emits only on user choice, so the
    // signal is emitted by hand to open the picker.
    emit combo->activated(add);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(combo->currentText(), u"生产部"_s);
    // The requisition window's own combo keeps the department it had before.
    EXPECT_EQ(requisitions->findChild<QComboBox *>(u"comDept"_s)->currentText(), before);
    forms.remove(u"TF_Bmth"_s);
    forms.remove(u"TF_Bmly"_s);
    forms.remove(u"TF_Dept"_s);
}

// Pending returns are not counted while entering: review all reviews the
// first of two returns of 6 from a line of 10 and refuses the second.
TEST_F(BmthTest, ReviewAllRefusesTheReturnThatWouldOverReturnItsSource)
{
    const QString r = requisition({{u"G2"_s, 10, 5}});
    const qint64 source = value(u"select id from jxc_bmlysp where gl_djh=?"_s, {r}).toLongLong();
    open();
    chooseDepartment(u"生产部"_s);
    QStringList numbers;
    // Two returns of 6 are entered and saved from the same line of 10. Entering them does not
    // count the other pending return.
    for (int i = 0; i < 2; ++i) {
        RequisitionReturns::stage(source, 6, 5);
        w().openGridViewData(RequisitionReturns::copyStagedToEntry(w().entryNumber(), w().entryDate()).number);
        w().updateBottomJe();
        numbers << w().entryNumber();
        m_messages.queue(Dialogs::Answer::Yes);
        w().runCommand(u"btnOK"_s);
    }
    ASSERT_NE(numbers[0], numbers[1]);
    w().page()->setCurrentIndex(1);
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    // Review all takes the returns in number order. The first brings the returned quantity to 6;
    // the second would make 12 > 10, so it stays unreviewed with the refusal as the last message.
    w().runCommand(u"btn_Check"_s);
    EXPECT_EQ(value(u"select group_concat(ly_status) from (select ly_status from jxc_bmlyd where "
                    u"ly_flag=-1 order by gl_djh)"_s),
              u"1,0"_s);
    EXPECT_EQ(value(u"select ly_hhsl from jxc_bmlysp where id=?"_s, {source}).toDouble(), 6);
    EXPECT_EQ(m_messages.texts().last(),
              u"单据中商品“G2”的退回数量大于领用单%1的剩余数量，不能审核！"_s.arg(r));
}

} // namespace
