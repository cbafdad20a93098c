// The sales returns window's entry tab: its parts, the save with its header
// stored negated, the refund against the paid-amount default, the keys, the
// customer lock and the whole-document return of a sale.
#include "xsth_support.h"

#include "../report/test_engine_support.h"
#include "ledger/checks.h"
#include "modalscript.h"
#include "preview.h"
#include "sales.h"

#include <QMenu>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString pendingQuestion = TF_Xsth::makeDescriptor().pendingSaveQuestion;

// Once registerForms has added the window's name, it is removed again, so openX below does not
// find that registration left in place.
TEST_F(XsthTest, TheWindowIsRegisteredAndNamesItsPartsAsTheReturnsOwn)
{
    Sales::registerForms();
    EXPECT_TRUE(FormRegistry::instance().contains(u"TF_Xsth"_s));
    FormRegistry::instance().remove(u"TF_Xsth"_s);
    openX();
    EXPECT_EQ(x().windowTitle(), u"顾客退货"_s);
    EXPECT_EQ(x().page()->tabText(0), u"销售退货"_s);
    EXPECT_EQ(x().page()->tabText(1), u"待审核退货单"_s);
    EXPECT_EQ(x().page()->tabText(2), u"退货查询"_s);
    // Each part must be found exactly once, so a duplicated object name fails the check just as a
    // missing one does.
    for (const QString &name :
         {u"gldjh"_s, u"tkh"_s, u"btnSeleGhs"_s, u"dateCg"_s, u"btnAddOld"_s, u"btnModi"_s, u"btnDel"_s,
          u"btnPrin"_s, u"lysje"_s, u"lFlag"_s, u"tssje"_s, u"tnote"_s, u"btnOK"_s, u"btnCancel"_s,
          u"RzPanelKh"_s, u"btnKhOK"_s, u"btnKhModi"_s, u"btnKhExit"_s, u"tSptxt"_s, u"tGhsName"_s,
          u"btnSearch3"_s, u"btnAdd"_s, u"btnTab2Modi"_s, u"btnDele"_s, u"btn_ChaKan2"_s, u"btn_Dele"_s,
          u"btn_Check"_s, u"btn_Date"_s, u"btn_Prin2"_s, u"btn_Export"_s, u"btn_Exit2"_s, u"tdate1"_s,
          u"tdate2"_s, u"btnMenu"_s, u"tchkKey"_s, u"btnSearch2"_s, u"rDjb"_s, u"rHzb"_s, u"rMxb"_s,
          u"gname"_s, u"gname2"_s, u"btn_ChaKan"_s, u"btn_Search"_s, u"btn_UnChk"_s, u"btn_Export3"_s,
          u"btn_Exit"_s})
        EXPECT_EQ(x().findChildren<QWidget *>(name).size(), 1) << name.toStdString();
    // The customer grid is looked up inside the party panel rather than on the window as a whole.
    EXPECT_EQ(x().partyPanel()->findChildren<QWidget *>(u"cxGridKhView"_s).size(), 1);
    // The query's menu: on the document view, the goods' rows and the detail
    // view, not on the goods of the summary.
    for (const auto &[menu, present] :
         {std::pair{u"barPopupMenu4_1"_s, true}, std::pair{u"barPopupMenu4_2"_s, false},
          std::pair{u"barPopupMenu4_2b"_s, true}, std::pair{u"barPopupMenu4_3"_s, true}})
        EXPECT_EQ(x().findChild<QMenu *>(menu) != nullptr, present) << menu.toStdString();
    // Both extra customer-selector buttons exist but stay hidden, unlike btnSeleGhs on the entry
    // tab.
    for (const QString &name : {u"btnSeleGhs2"_s, u"btnSeleGhs3"_s})
        EXPECT_TRUE(part<QToolButton>(name)->isHidden()) << name.toStdString();
    for (const QString &name : {u"cxGridView"_s, u"cxGrid21View"_s, u"cxGrid22View"_s, u"cxGrid2View"_s,
                                u"cxGrid3View"_s, u"cxGrid4View"_s, u"cxGrid1View"_s, u"cxGrid5View"_s})
        EXPECT_NE(x().grid(name), nullptr) << name.toStdString();
    // The panel modifies customers and adds none; the settlement is fixed.
    EXPECT_TRUE(x().partyPanel()->button(LookupButton::Add)->isHidden());
    // The settlement choice has no combo box. Its fixed text is found by scanning every label for
    // an exact match, because no object name is checked for it.
    EXPECT_EQ(x().findChildren<QComboBox *>(u"comJsfs"_s).size(), 0);
    bool fixedText = false;
    for (const QLabel *l : x().findChildren<QLabel *>())
        fixedText = fixedText || l->text() == u"余款记入应付帐款"_s;
    EXPECT_TRUE(fixedText);
    EXPECT_EQ(x().button(u"btn_Date"_s)->text(), u"更改"_s);
    // Today's number, the default customer, and the range from the first
    // day of the previous month.
    EXPECT_EQ(entryNumber(), u"XT25030510001"_s);
    EXPECT_EQ(part<QLineEdit>(u"tkh"_s)->text(), u"普通客户"_s);
    EXPECT_EQ(part<DateEdit>(u"tdate1"_s)->valueText(), u"2025-02-01"_s);
    EXPECT_EQ(part<DateEdit>(u"tdate2"_s)->valueText(), u"2025-03-05"_s);
    // lFlag stays hidden on an empty return; the save test shows it appearing once a line is
    // entered.
    EXPECT_TRUE(part<QLabel>(u"lFlag"_s)->isHidden());
    saveScreenshot(x(), u"xsth_entry_empty"_s);
}

TEST_F(XsthTest, TheSaveStoresTheHeaderNegatedAndTheRefundAsTheDefaultSays)
{
    struct Case
    {
        // Reported through SCOPED_TRACE, so a failure names the case it came from.
        const char *name;
        // Written into paramSalePaidDefault before the window opens; "0" and "1" are the only
        // values tried.
        QString paidDefault;
        // The refund expected once the single 3 × 3.3 line is entered.
        double refundAfterAdding;
        // The stored header as returnHeaders formats it: the number, then the due and the refund,
        // both negated.
        QString header;
    };
    // Both cases have a due of 3 × 3.3 = 9.9. With "0" the refund copies the due, so -9.9 is
    // stored twice. With "1" the refund stays at 0, so the header holds -9.9 and 0.
    const Case cases[] = {
        {"refund follows the due", u"0"_s, 9.9, u"XT25030510001:0:-9.9:-9.9:1"_s},
        {"refund typed", u"1"_s, 0, u"XT25030510001:0:-9.9:0:1"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh fixture, because both expect the first number of the day,
        // XT25030510001.
        TearDown();
        SetUp();
        Session::state().paramSalePaidDefault = c.paidDefault;
        // Printing on save is a setting of the other documents: no return prints.
        Session::state().paramPrintOnSave = u"1"_s;
        openX();
        x().setParty(u"C1"_s, u"零售甲"_s);
        enter({{.goods = u"G1"_s, .qty = 3, .price = 3.3}});
        // 3 × 3.3 = 9.9. EXPECT_DOUBLE_EQ allows for the rounding of that product.
        EXPECT_DOUBLE_EQ(x().dueEdit()->value(), 9.9);
        EXPECT_DOUBLE_EQ(x().paidEdit()->value(), c.refundAfterAdding);
        // The customer is locked while the return has lines.
        EXPECT_FALSE(part<QLineEdit>(u"tkh"_s)->isEnabled());
        EXPECT_TRUE(part<QToolButton>(u"btnSeleGhs"_s)->isHidden());
        EXPECT_FALSE(part<QLabel>(u"lFlag"_s)->isHidden());
        // Cleared so that the check after saveX sees only the messages of the save itself.
        m_messages.clear();
        saveX();
        // Exactly one message, the pending question, even with paramPrintOnSave set.
        EXPECT_EQ(m_messages.texts(), QStringList{pendingQuestion});
        EXPECT_EQ(returnHeaders(), QStringList{c.header});
        // The line keeps its quantity and total positive; only the header carries the sign.
        EXPECT_EQ(row(u"select th_sl, th_zje, th_dzl, a_name from jxc_xsthsp"_s), u"3 9.9 1 admin"_s);
        EXPECT_EQ(logNotes(), QStringList{u"增加未审核顾客退货单XT25030510001，共1种商品"_s});
        // A fresh return: the next number, the default customer unlocked.
        EXPECT_EQ(entryNumber(), u"XT25030510002"_s);
        EXPECT_TRUE(part<QLineEdit>(u"tkh"_s)->isEnabled());
        // Code 100001 is the default customer whose name filled tkh when the window opened.
        EXPECT_EQ(x().partyCode(), u"100001"_s);
    }
}

// Adding lines leaves the refund at 0 under paidDefault "1", but deleting one sets the refund to
// what remains. With 9.9 + 50 = 59.9, deleting G4 leaves 9.9 in both fields.
TEST_F(XsthTest, DeletingALinePutsTheRemainingDueIntoTheRefundWhateverTheDefault)
{
    Session::state().paramSalePaidDefault = u"1"_s;
    openX();
    x().setParty(u"C1"_s, u"零售甲"_s);
    enter({{.goods = u"G1"_s, .qty = 3, .price = 3.3}, {.goods = u"G4"_s, .qty = 1, .price = 50}});
    EXPECT_DOUBLE_EQ(x().dueEdit()->value(), 59.9);
    EXPECT_DOUBLE_EQ(x().paidEdit()->value(), 0);
    // Row 1 is the second line entered, G4 at 50.
    xgrid(u"cxGridView"_s)->setCurrentRow(1);
    // Answers Yes to the delete confirmation checked just below.
    m_messages.queue(Dialogs::Answer::Yes);
    x().runCommand(u"btnDel"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"您确定要删除当前选中的商品吗！"_s});
    EXPECT_DOUBLE_EQ(x().dueEdit()->value(), 9.9);
    EXPECT_DOUBLE_EQ(x().paidEdit()->value(), 9.9);
}

TEST_F(XsthTest, TheDueIsTheOperatorsOwnLinesTheDiscountLineIncluded)
{
    openX();
    x().setParty(u"C1"_s, u"零售甲"_s);
    addLines(u"XT"_s, u"XT25030510001"_s, {{u"G5"_s, 1, 30}}, u"B"_s);
    enter({{.goods = u"G4"_s, .qty = 1, .price = 50}, {.goods = u"00000000"_s, .qty = 1, .price = -5}});
    EXPECT_EQ(xcolumn(u"cxGridView"_s, u"g_sn"_s), (QStringList{u"G4"_s, u"00000000"_s}));
    EXPECT_DOUBLE_EQ(x().dueEdit()->value(), 45);
}

TEST_F(XsthTest, SavingRefusesWithoutLinesOrCustomerAndAddingGoodsAsksForACustomerOnEveryTab)
{
    // Counts how often the form registered as TF_Xsth_Add is opened, and keeps the properties it
    // was given.
    KeyStandIn::Seen picker;
    registerStandIn(u"TF_Xsth_Add"_s, picker);
    openX();
    // An empty return is refused before the customer is even checked.
    x().runCommand(u"btnOK"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"单据中没有业务发生，不能保存！"_s});

    x().setParty({}, {});
    // On every tab F2 asks for a customer while none is set. The picker count stays at 0 across
    // all three.
    for (int tab : {DocumentWindow::EntryTab, DocumentWindow::PendingTab, DocumentWindow::QueryTab}) {
        x().page()->setCurrentIndex(tab);
        m_messages.clear();
        QTest::keyClick(&x(), Qt::Key_F2);
        EXPECT_EQ(m_messages.texts(), QStringList{u"请选择客户！"_s}) << tab;
    }
    EXPECT_EQ(picker.count, 0);

    // F2 opens the picker on the return being entered, whatever the tab.
    x().setParty(u"C1"_s, u"零售甲"_s);
    QTest::keyClick(&x(), Qt::Key_F2);
    EXPECT_EQ(picker.count, 1);
    EXPECT_EQ(picker.properties.value(u"documentKind"_s).toString(), u"XT"_s);
    EXPECT_EQ(picker.properties.value(u"documentNumber"_s).toString(), u"XT25030510001"_s);
    // headerId 0: the return being entered has no stored header yet. The pending tab passes the
    // real id.
    EXPECT_EQ(picker.properties.value(u"headerId"_s).toLongLong(), 0);

    enter({{.goods = u"G4"_s, .qty = 1, .price = 50}});
    x().page()->setCurrentIndex(DocumentWindow::EntryTab);
    x().setParty({}, {});
    m_messages.clear();
    x().runCommand(u"btnOK"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"请选择客户！"_s});
    // The refused save stores nothing, although a line was entered.
    EXPECT_EQ(returnHeaders(), QStringList());
}

TEST_F(XsthTest, TheCustomerPanelTakesF5EscAndF9AndTheWindowSavesWithF5)
{
    KeyStandIn::Seen modify;
    registerStandIn(u"TF_Khgl_Modi"_s, modify);
    // A forbidden customer is never offered.
    run(u"update jxc_khxx set kh_forbid=1 where kh_sn='C2'"_s);
    openX();
    QStringList offered;
    for (const Db::Row &r : x().partyPanel()->lookupModel()->rows())
        offered << r.text(u"kh_sn"_s);
    EXPECT_EQ(offered, (QStringList{u"100001"_s, u"C1"_s}));
    // F9 without the panel runs nothing.
    QTest::keyClick(&x(), Qt::Key_F9);
    EXPECT_EQ(modify.count, 0);

    x().runCommand(u"btnSeleGhs"_s);
    part<QToolButton>(u"btnSeleGhs"_s)->click();
    // Stops the test here, because the key checks below need the panel open.
    ASSERT_TRUE(x().partyPanel()->isVisible());
    x().partyPanel()->filter(u"零售甲"_s);
    saveScreenshot(x(), u"xsth_entry_customer"_s);
    QTest::keyClick(&x(), Qt::Key_F9);
    EXPECT_EQ(modify.count, 1);
    // While the panel is shown, F5 takes the filtered customer and closes the panel instead of
    // saving.
    QTest::keyClick(&x(), Qt::Key_F5);
    EXPECT_FALSE(x().partyPanel()->isVisible());
    EXPECT_EQ(x().partyCode(), u"C1"_s);
    EXPECT_EQ(part<QLineEdit>(u"tkh"_s)->text(), u"零售甲"_s);

    part<QToolButton>(u"btnSeleGhs"_s)->click();
    // Esc closes only the panel; the window stays visible.
    QTest::keyClick(&x(), Qt::Key_Escape);
    EXPECT_FALSE(x().partyPanel()->isVisible());
    EXPECT_TRUE(x().isVisible());

    enter({{.goods = u"G4"_s, .qty = 1, .price = 50}});
    m_messages.queue(Dialogs::Answer::Yes);
    // With the panel closed, F5 saves. The queued Yes answers the question that follows the save.
    QTest::keyClick(&x(), Qt::Key_F5);
    EXPECT_EQ(returnHeaders(), QStringList{u"XT25030510001:0:-50:-50:1"_s});
}

// Session B's role holds right 3 but not the one that enables btn_Check. Even so, the save itself
// reviews the return.
TEST_F(XsthTest, ReviewOnSaveReviewsWithoutTheRightAndAStockTakingLeavesTheReturnPending)
{
    Session::state().paramReviewOnSave = u"1"_s;
    makeRole(u"100002"_s, {.xsgl = rightString({3})});
    makeOperator(u"B"_s, u"100002"_s);
    loginAs(u"B"_s);
    openX();
    EXPECT_FALSE(x().button(u"btn_Check"_s)->isEnabled());
    x().setParty(u"C1"_s, u"零售甲"_s);
    enter({{.goods = u"G1"_s, .qty = 3, .price = 3.3}});
    m_messages.clear();
    saveX();
    EXPECT_EQ(m_messages.texts(), QStringList{TF_Xsth::makeDescriptor().reviewOnSaveQuestion});
    // Review on save turns the second field to 1. G1's stock rises by the 3 returned and reaches
    // 103.
    EXPECT_EQ(returnHeaders(), QStringList{u"XT25030510001:1:-9.9:-9.9:1"_s});
    EXPECT_EQ(goodsState(u"G1"_s).stock, 103);

    // An unreviewed stock taking: the return is saved, the refusal shown.
    makeDocument({.kind = u"PD"_s, .date = u"2025-03-01"_s, .lines = {{u"G1"_s, 0}}});
    x().setParty(u"C1"_s, u"零售甲"_s);
    enter({{.goods = u"G1"_s, .qty = 1, .price = 3.3}});
    m_messages.clear();
    saveX();
    EXPECT_EQ(m_messages.texts(),
              (QStringList{TF_Xsth::makeDescriptor().reviewOnSaveQuestion, LedgerTexts::unreviewedStocktake}));
    // The second return (1 × 3.3) is stored unreviewed, and the next entry number still moves on
    // to 10003.
    EXPECT_EQ(returnHeaders().last(), u"XT25030510002:0:-3.3:-3.3:1"_s);
    EXPECT_EQ(entryNumber(), u"XT25030510003"_s);
}

TEST_F(XsthTest, LeavingTheDateRenumbersTheEntryAndClosingWithNoDeletesOnlyTheOwnLines)
{
    openX();
    x().setParty(u"C1"_s, u"零售甲"_s);
    enter({{.goods = u"G4"_s, .qty = 1, .price = 50}});
    addLines(u"XT"_s, u"XT25030510001"_s, {{u"G5"_s, 1, 30}}, u"B"_s);
    // setValue alone does not renumber; the renumbering happens on dateCgExit.
    x().dateEdit()->setValue(QDate(2025, 3, 3));
    x().dateCgExit();
    EXPECT_EQ(entryNumber(), u"XT25030310001"_s);
    // B's G5 line stays under the old number, and only the operator's own G4 moves.
    EXPECT_EQ(xcolumn(u"cxGridView"_s, u"g_sn"_s), QStringList{u"G4"_s});

    // A date after today is asked about; No goes back to today.
    m_messages.queue(Dialogs::Answer::No);
    x().dateEdit()->setValue(QDate(2025, 3, 9));
    x().dateCgChange();
    x().dateCgExit();
    ASSERT_FALSE(m_messages.texts().isEmpty());
    EXPECT_EQ(m_messages.texts().last(),
              u"您选择的日期：2025-03-09，\r\n\r\n大于计算机的当前日期：2025-03-05，\r\n\r\n确认继续吗？"_s);
    EXPECT_EQ(x().entryDate(), u"2025-03-05"_s);
    // Back on today, the number is 10002, because B's line still holds 10001.
    EXPECT_EQ(entryNumber(), u"XT25030510002"_s);

    // A hand-over number is set before closing, to check that closing clears it.
    Session::handOver().returnDocNumber = u"XS25030510001"_s;
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::No);
    x().close();
    EXPECT_EQ(m_messages.texts(), QStringList{u"当前单据还未保存，是否保存？"_s});
    // Answering No deletes only this operator's lines. B's G5 line is the one row left.
    EXPECT_EQ(value(u"select group_concat(g_sn || ':' || a_name) from jxc_xsthsp"_s), u"G5:B"_s);
    EXPECT_EQ(Session::handOver().returnDocNumber, QString());
}

TEST_F(XsthTest, AFailedWriteAnywhereInASaveLeavesTheBooksAsTheyWere)
{
    openX();
    x().setParty(u"C1"_s, u"零售甲"_s);
    // Another operator's line under the number: the save moves the entry too.
    addLines(u"XT"_s, u"XT25030510001"_s, {{u"G5"_s, 1, 30}}, u"B"_s);
    enter({{.goods = u"G1"_s, .qty = 3, .price = 3.3}, {.goods = u"G4"_s, .qty = 1, .price = 50}});
    // Snapshot of the whole database. Each failed attempt must leave the database equal to it.
    const QString before = dump();
    bool saved = false;
    // Attempt n throws on the nth write. The loop stops at the first save that finishes before
    // reaching its failing write, and 40 attempts is the upper bound.
    for (int failAt = 1; failAt < 40 && !saved; ++failAt) {
        SCOPED_TRACE(failAt);
        int writes = 0;
        bool failed = false;
        // Captures by reference, so writes and failed belong to this attempt alone.
        Db::setWriteHook([&](const QString &) {
            if (++writes == failAt) {
                failed = true;
                throw std::runtime_error("disk full");
            }
        });
        m_messages.clear();
        saveX();
        // Removed straight after the save, so the hook never counts writes outside it.
        Db::setWriteHook({});
        if (failed) {
            EXPECT_EQ(dump(), before);
            EXPECT_EQ(m_messages.texts().last(), u"disk full"_s);
            EXPECT_EQ(xgrid(u"cxGridView"_s)->rowCount(), 2);
            // The window keeps both lines and an enabled OK after the failure, so the save can be
            // tried again.
            EXPECT_TRUE(x().button(u"btnOK"_s)->isEnabled());
        } else {
            saved = true;
        }
    }
    EXPECT_TRUE(saved);
    // 9.9 + 50 = 59.9. The number is 10002, because B's line holds 10001 and the save moves the
    // entry off it.
    EXPECT_EQ(returnHeaders(), QStringList{u"XT25030510002:0:-59.9:-59.9:1"_s});
}

TEST_F(XsthTest, TheEntryPreviewsAsTheDocumentBeingEnteredWithTheCustomerAndAmounts)
{
    // A telephone number is set for C1 so that the preview can be checked for the customer's
    // details.
    run(u"update jxc_khxx set kh_tele='555-0101' where kh_sn='C1'"_s);
    openX();
    x().setParty(u"C1"_s, u"零售甲"_s);
    enter({{.goods = u"G1"_s, .qty = 3, .price = 3.3}});
    part<QLineEdit>(u"tnote"_s)->setText(u"包装破损"_s);
    QStringList texts;
    // The script runs when TF_Preview opens. It reads every text of the document, then closes the
    // preview so that trigger returns.
    ModalScript script({{u"TF_Preview"_s, [&](QWidget *preview) {
                             texts = EngineTest::allTexts(static_cast<TF_Preview *>(preview)->document());
                             preview->close();
                         }}});
    x().findChild<QAction *>(u"btnPrin_X"_s)->trigger();
    EXPECT_TRUE(script.done());
    const QString printed = texts.join(u'|');
    // The number, the customer, the phone, the note, the goods name and the amount 9.9 in words
    // must all appear somewhere in the joined texts.
    for (const QString &expected : {u"XT25030510001"_s, u"零售甲"_s, u"555-0101"_s, u"包装破损"_s, u"杯子"_s,
                                    u"玖元玖角"_s})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << " in " << printed.toStdString();
    EXPECT_EQ(logNotes(), QStringList{u"打印顾客退货单"_s});
    // Previewing logs a print note but saves nothing.
    EXPECT_EQ(returnHeaders(), QStringList());
}

// ---- Whole-document return ------------------------------------------------------

class XsthWholeTest : public XsthTest
{
protected:
    // SA1's sale: G4, G5, G6 at 50, 30, 20 for C1, settled at 90 paid with
    // the discount on the lines' side, reviewed.
    QString settledSale()
    {
        // The setting puts the difference between due and paid on the lines' side. That is why the
        // return shows a -10 line of 00000000.
        Session::state().paramDiscountBalance = u"1"_s;
        QList<Documents::LineInput> lines = lineInputs(
            u"XS"_s, {{u"G4"_s, 1, 50}, {u"G5"_s, 1, 30}, {u"G6"_s, 1, 20}}, u"2025-03-05"_s);
        const Documents::Added added =
            Documents::addEntryLines(u"XS"_s, u"XS25030510001"_s, u"2025-03-05"_s, lines);
        Documents::HeaderInput h;
        h.date = u"2025-03-05"_s;
        h.partner = u"C1"_s;
        // Lines of 50 + 30 + 20 give a due of 100. With 90 paid, 10 is left over.
        h.due = 100;
        h.paid = 90;
        h.settlement = 0;
        const Documents::Saved saved = Documents::saveSale(added.number, h);
        const Ledger::Outcome o = Ledger::review(u"XS"_s, saved.headerId);
        // A refused review reports the ledger's refusal text.
        EXPECT_TRUE(o.done()) << o.refusal.toStdString();
        return saved.number;
    }
};

TEST_F(XsthWholeTest, AReturnedSaleComesOverWithItsCustomerLockedAndRefundsWhatItCollected)
{
    const QString sale = settledSale();
    // The customer's balance after the reviewed sale. The return, once reviewed, must bring it
    // back to this value.
    const double balance = partyBalanceField(u"kh"_s, u"C1"_s);
    Session::handOver().returnDocNumber = sale;
    openX();
    // Opening reads the hand-over number and clears it, so the sale is taken only once.
    EXPECT_EQ(Session::handOver().returnDocNumber, QString());
    EXPECT_EQ(x().partyCode(), u"C1"_s);
    EXPECT_EQ(part<QLineEdit>(u"tkh"_s)->text(), u"零售甲"_s);
    EXPECT_FALSE(part<QLineEdit>(u"tkh"_s)->isEnabled());
    EXPECT_TRUE(part<QToolButton>(u"btnSeleGhs"_s)->isHidden());
    EXPECT_EQ(xcolumn(u"cxGridView"_s, u"g_sn"_s),
              (QStringList{u"G4"_s, u"G5"_s, u"G6"_s, u"00000000"_s}));
    EXPECT_EQ(xcolumn(u"cxGridView"_s, u"th_zje"_s), (QStringList{u"50"_s, u"30"_s, u"20"_s, u"-10"_s}));
    EXPECT_EQ(value(u"select group_concat(distinct a_name) from jxc_xsthsp"_s), u"admin"_s);
    // 50 + 30 + 20 − 10 = 90, which is what the sale collected. The refund equals the due.
    EXPECT_DOUBLE_EQ(x().dueEdit()->value(), 90);
    EXPECT_DOUBLE_EQ(x().paidEdit()->value(), 90);
    saveScreenshot(x(), u"xsth_whole_return"_s);

    saveX();
    EXPECT_EQ(returnHeaders(), QStringList{u"XT25030510001:0:-90:-90:1"_s});
    // Review with 90 refunded and settlement 1. The refund matches the due of 90, so the
    // customer's balance ends where the sale left it.
    const Ledger::Outcome o = Ledger::review(u"XT"_s, returnIdOf(u"XT25030510001"_s),
                                             Ledger::ReviewInput{Ledger::ReviewDialogInput{.paid = 90, .settlement = 1}, {}});
    ASSERT_TRUE(o.done()) << o.refusal.toStdString();
    EXPECT_DOUBLE_EQ(partyBalanceField(u"kh"_s, u"C1"_s), balance);
}

TEST_F(XsthWholeTest, TheSalesWindowsWholeReturnOpensAsTheReturnOfTheFocusedSale)
{
    const QString sale = settledSale();
    open();
    w().page()->setCurrentIndex(DocumentWindow::QueryTab);
    grid(u"cxGrid11View"_s)->locate(u"djh"_s, sale);
    // The whole-return command hides the sales window and leaves the focused sale's number for the
    // returns window.
    w().runCommand(u"btn_Zdth"_s);
    EXPECT_FALSE(w().isVisible());
    openX();
    EXPECT_EQ(x().partyCode(), u"C1"_s);
    // Three goods lines plus the 00000000 line.
    EXPECT_EQ(xgrid(u"cxGridView"_s)->rowCount(), 4);
    EXPECT_EQ(Session::handOver().returnDocNumber, QString());
    // Closed without saving and opened again: an empty return, the sale was
    // taken once.
    m_messages.queue(Dialogs::Answer::No);
    x().close();
    openX();
    EXPECT_EQ(xgrid(u"cxGridView"_s)->rowCount(), 0);
}

TEST_F(XsthWholeTest, ASaleLineAtARateComesOverAtItsPriceAfterTheRate)
{
    const QString sale = makeDocument({.kind = u"XS"_s,
                                       .date = u"2025-03-05"_s,
                                       .partner = u"C1"_s,
                                       .lines = {{.goods = u"G4"_s, .qty = 2, .price = 100, .discount = 0.9}}});
    Session::handOver().returnDocNumber = sale;
    openX();
    // A price of 100 at rate 0.9 is stored as 90 with th_dzl 1, so 2 × 90 = 180 in both totals.
    EXPECT_EQ(row(u"select th_dj, th_dzl, th_sl, th_zje, th_zhje from jxc_xsthsp"_s), u"90 1 2 180 180"_s);
    EXPECT_DOUBLE_EQ(x().dueEdit()->value(), 180);
}

TEST_F(XsthWholeTest, ANumberNamingNoSaleOpensAnEmptyReturnAndIsForgotten)
{
    Session::handOver().returnDocNumber = u"XS25030599999"_s;
    const QString before = dump();
    openX();
    EXPECT_EQ(Session::handOver().returnDocNumber, QString());
    EXPECT_EQ(xgrid(u"cxGridView"_s)->rowCount(), 0);
    EXPECT_EQ(x().partyCode(), u"100001"_s);
    EXPECT_TRUE(part<QLineEdit>(u"tkh"_s)->isEnabled());
    // The unknown number is cleared, but nothing is written, and the default customer stays
    // unlocked.
    EXPECT_EQ(dump(), before);
}

TEST_F(XsthWholeTest, TheCopyTakesAFreshNumberWhenAnotherOperatorHoldsTheEntryNumber)
{
    const QString sale = makeDocument(
        {.kind = u"XS"_s, .date = u"2025-03-05"_s, .partner = u"C1"_s, .lines = {{u"G4"_s, 1, 50}}});
    // Operator B's line holds XT25030510001, so the copied sale takes 10002 and shows only its own
    // G4.
    addLines(u"XT"_s, u"XT25030510001"_s, {{u"G5"_s, 1, 30}}, u"B"_s);
    Session::handOver().returnDocNumber = sale;
    openX();
    EXPECT_EQ(entryNumber(), u"XT25030510002"_s);
    EXPECT_EQ(xcolumn(u"cxGridView"_s, u"g_sn"_s), QStringList{u"G4"_s});
}

} // namespace
