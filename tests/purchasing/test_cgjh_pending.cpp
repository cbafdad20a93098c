// The pending tab of the purchase receipt window: the list and its search,
// the lines, re-totals, deletes, review all, the second supplier panel.
#include "cgjh_support.h"

#include "lookuppanel.h"
#include "preview.h"

#include <QFile>
#include <QPushButton>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;

namespace {

class PendingTest : public CgjhTest
{
protected:
    void showPending()
    {
        open();
        w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    }
    DataGrid *list() { return grid(u"cxGrid2View"_s); }
    DataGrid *lines() { return grid(u"cxGrid3View"_s); }
    QStringList listed()
    {
        QStringList out;
        for (int row : list()->shownRows())
            out << list()->text(row, u"gl_djh"_s);
        return out;
    }
};

// Each case re-totals the same receipt: the edited G1 line gives 30 and the discount line takes 3
// off, so j_yfje is 30 and j_sfje is either the typed 15 or 30 − 3 = 27. The 15 survives only with
// settlement 1 and a paid default of "1".
TEST_F(PendingTest, ReTotallingFollowsTheLinesAndKeepsATypedPaidAmountOnlyWhenItMay)
{
    // G1 2 × 10 and a discount line of -3; the line editor then makes G1 30.
    const struct
    {
        int settlement;
        QString paidDefault;
        QString header; // j_yfje:j_sfje
    } cases[] = {
        {1, u"1"_s, u"30:15"_s}, // the rest to the account, paid defaults to zero: kept
        {1, u"0"_s, u"30:27"_s}, // otherwise the paid amount is every line
        {0, u"1"_s, u"30:27"_s},
    };
    for (const auto &c : cases) {
        // The trace joins settlement and paid default, e.g. "11" for the first case, so a failure
        // names its case.
        SCOPED_TRACE((QString::number(c.settlement) + c.paidDefault).toStdString());
        // Each case calls TearDown and SetUp by hand so the previous case's receipt is gone; the
        // ASSERT on listed() below depends on exactly one receipt being listed.
        TearDown();
        SetUp();
        // The paid default is set before the receipt is made and the window opens, so both see the
        // case's value.
        Session::state().paramPurchasePaidDefault = c.paidDefault;
        const QString n = makeDocument(
            {u"CJ"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 2, 10}}, unset, 15, c.settlement});
        addLines(u"CJ"_s, n, {{u"00000000"_s, 1, -3}});
        // The line total is changed straight in the table, so the header still holds the totals
        // from 2 × 10 and −3 until updateCheckShdjYfje re-reads the lines.
        run(u"update jxc_jhsp set jh_zje=30 where g_sn='G1'"_s);
        showPending();
        ASSERT_EQ(listed(), QStringList{n});
        w().updateCheckShdjYfje();
        EXPECT_EQ(headers(), QStringList{n + u":0:"_s + c.header});
        // The list keeps the same receipt current after re-totalling, and its row shows the new
        // 30. The grid is refreshed, not only the header row in the database.
        EXPECT_EQ(list()->currentText(u"gl_djh"_s), n);
        EXPECT_EQ(list()->currentText(u"j_yfje"_s), u"30"_s);
    }
}

TEST_F(PendingTest, ReviewAllReviewsEveryListedReceiptAndShowsEachRefusal)
{
    const QString a = makeDocument({u"CJ"_s, u"2019-04-04"_s, u"200001"_s, {{u"G2"_s, 1, 5}}});
    const QString b = makeDocument({u"CJ"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 2, 10}}});
    const QString c = makeDocument({u"CJ"_s, u"2019-04-05"_s, u"100001"_s, {{u"G2"_s, 3, 5}}});
    // An unreviewed stock taking of G1 stands in the way of b.
    makeDocument({u"PD"_s, u"2019-04-01"_s, {}, {{u"G1"_s, 0}}});
    showPending();
    // a, b and c are all pending and listed. The stock taking of G1 is a different kind and does
    // not appear in this list.
    ASSERT_EQ(listed(), (QStringList{a, b, c}));
    // A single Yes answers the confirmation. The refusal for b is shown without asking, which is
    // why exactly two texts are expected.
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btn_Check"_s);
    EXPECT_EQ(m_messages.texts(),
              (QStringList{u"您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）"_s,
                           u"还有未审核的库存盘点单，请先审核库存盘点单，\r\n\r\n在库存盘点单未审核之前不能审核任何单据！"_s}));
    // a and c are reviewed and leave the list while b stays, so one refusal does not stop the
    // others. G2's stock is 1 + 3 = 4 and G1's stock stays 0 because b was not reviewed.
    EXPECT_EQ(listed(), QStringList{b});
    EXPECT_EQ(goodsState(u"G2"_s).stock, 4);
    EXPECT_EQ(goodsState(u"G1"_s).stock, 0);

    // No reviews nothing.
    m_messages.clear();
    // With No the command still asks first but changes nothing, so b stays listed.
    m_messages.queue(Dialogs::Answer::No);
    w().runCommand(u"btn_Check"_s);
    EXPECT_EQ(listed(), QStringList{b});
}

TEST_F(PendingTest, DeletingTheLastLineDeletesTheReceipt)
{
    const QString n = makeDocument(
        {u"CJ"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 2, 10}, {u"G2"_s, 1, 5}}});
    showPending();
    EXPECT_EQ(text(u"ghsname"_s), u"五金厂"_s);
    ASSERT_EQ(lines()->rowCount(), 2);
    // Row 0 is the G1 line. Once it is deleted the header's 5:5 is G2's 1 × 5 alone.
    lines()->setCurrentRow(0);
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnDele"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"您确定要删除当前选中的商品吗！"_s});
    EXPECT_EQ(lines()->rowCount(), 1);
    EXPECT_EQ(headers(), QStringList{n + u":0:5:5"_s});

    // The second delete removes the last line, and with it the receipt header and its list row.
    // The window then has nothing current, so the line delete and modify commands are turned off.
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnDele"_s);
    EXPECT_EQ(headers(), QStringList());
    EXPECT_EQ(listed(), QStringList());
    EXPECT_EQ(lines()->rowCount(), 0);
    EXPECT_FALSE(w().button(u"btnDele"_s)->isEnabled());
    EXPECT_FALSE(w().button(u"btnTab2Modi"_s)->isEnabled());
}

TEST_F(PendingTest, DeletingAPendingReceiptSharingItsNumberLeavesTheReviewedOneIntact)
{
    const QString n = makeDocument({u"CJ"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 2, 10}}});
    review(n);
    // Another operator's copy under the same number, still pending.
    makeDocument({.kind = u"CJ"_s, .date = u"2019-04-05"_s, .partner = u"100001"_s,
                  .lines = {{u"G2"_s, 4, 5}}, .number = n, .operatorName = u"张三"_s});
    // The ledger text is captured before the window opens so it can be compared after the delete.
    const QString ledgerBefore = ledgerText(u"G1"_s);
    showPending();
    // Only the pending copy is listed, even though the reviewed receipt has the same number.
    ASSERT_EQ(listed(), QStringList{n});
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btn_Dele"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"您确定要删除“待审核”单据吗！"_s});
    // The reviewed header keeps status 1 and its 20:20 totals, and its only line is still G1 by
    // admin. The ledger and G1's stock of 2 are unchanged, so the delete touched only the pending
    // copy.
    EXPECT_EQ(headers(), QStringList{n + u":1:20:20"_s});
    EXPECT_EQ(receiptLines(), QStringList{n + u":G1:admin"_s});
    EXPECT_EQ(ledgerText(u"G1"_s), ledgerBefore);
    EXPECT_EQ(goodsState(u"G1"_s).stock, 2);
    ASSERT_EQ(logNotes().size(), 2);
    // The last log note records the deletion. The size check makes sure exactly one note was added
    // after the earlier one.
    EXPECT_TRUE(logNotes().last().startsWith(u"删除采购进货单：CJ190405"_s));
    EXPECT_EQ(listed(), QStringList());
}

TEST_F(PendingTest, TheSearchAndTheSecondSupplierPanel)
{
    makeSupplier(u"200002"_s, u"木材行"_s);
    const QString a = makeDocument(
        {u"CJ"_s, u"2019-04-04"_s, u"200001"_s, {{u"G1"_s, 1, 10}}, unset, unset, 1, u"加急"_s});
    const QString b = makeDocument({u"CJ"_s, u"2019-04-05"_s, u"200002"_s, {{u"G2"_s, 1, 5}}});
    showPending();
    auto *party = child<QLineEdit>(u"tGhsName"_s);
    auto *key = child<QLineEdit>(u"tchkKey"_s);

    // Typing a supplier shows the panel filtered; F2 searches.
    party->setText(u"木材"_s);
    // End opens the supplier panel filtered by the box's text. Only 木材行 matches 木材, so it shows
    // one row.
    QTest::keyClick(party, Qt::Key_End);
    LookupPanel *panel = w().secondPartyPanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->shownRowCount(), 1);
    saveScreenshot(w(), u"cgjh_second_supplier_panel"_s);
    QTest::keyClick(party, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    // Escape only hides the panel; the receipt window stays open.
    EXPECT_TRUE(w().isVisible());
    // F2 searches with the typed text, so only b, the receipt of 200002, remains.
    QTest::keyClick(party, Qt::Key_F2);
    EXPECT_EQ(listed(), QStringList{b});

    // "查询全部供货商" lists every supplier's receipts.
    QTest::keyClick(party, Qt::Key_End);
    ASSERT_TRUE(panel->isVisible());
    // The All button closes the panel and puts 全部供货商 in the box, which lifts the supplier
    // condition: a and b are both listed.
    panel->button(LookupButton::All)->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(party->text(), u"全部供货商"_s);
    EXPECT_EQ(listed(), (QStringList{a, b}));
    // The panel shows every supplier for that text.
    QTest::keyClick(party, Qt::Key_End);
    // With 全部供货商 in the box the panel applies no filter and shows all three suppliers used here:
    // 200001, 100001 and 200002.
    EXPECT_EQ(panel->shownRowCount(), 3);
    // A chosen row searches at once.
    panel->grid()->setCurrentIndex(panel->grid()->model()->index(1, 0));
    QTest::keyClick(party, Qt::Key_F5);
    EXPECT_EQ(party->text(), u"五金厂"_s);
    EXPECT_EQ(listed(), QStringList{a});

    // The key searches number and note.
    party->clear();
    key->setText(u"加急"_s);
    w().runCommand(u"btnSearch2"_s);
    EXPECT_EQ(listed(), QStringList{a});
    // The key is six characters from inside b's number, after its two-letter prefix, so a part of
    // the number is enough to match.
    key->setText(b.mid(2, 6));
    w().runCommand(u"btnSearch2"_s);
    EXPECT_EQ(listed(), QStringList{b});

    // Leaving for the entry tab hides the panel.
    QTest::keyClick(party, Qt::Key_End);
    // Switching to the entry tab hides the panel that End has just opened.
    w().page()->setCurrentIndex(DocumentWindow::EntryTab);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(PendingTest, RightsEnableTheCommandsAndTheExplanationShows)
{
    makeDocument({u"CJ"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 1, 10}}});
    const struct
    {
        QString cggl;
        bool review, remove, addGoods;
    } cases[] = {
        {rightString({1, 2, 16, 17}), true, true, true},
        {rightString({1}), false, false, false},
        {rightString({1, 16}), false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cggl.toStdString());
        // The role carries the case's purchase right string followed by five empty right strings.
        makeRole(u"100009"_s, {c.cggl, {}, {}, {}, {}, {}});
        makeOperator(u"李四"_s, u"100009"_s);
        loginAs(u"李四"_s);
        // The cost right is off in every case, so printing and the price columns stay hidden
        // whatever the purchase rights are.
        Session::state().rightShowCost = u"0"_s;
        showPending();
        EXPECT_EQ(w().button(u"btn_Check"_s)->isEnabled(), c.review);
        EXPECT_EQ(w().button(u"btn_Dele"_s)->isEnabled(), c.remove);
        // Case three shows that right 16 alone enables adding goods, while review and delete stay
        // off without 2 and 17.
        EXPECT_EQ(w().button(u"btnAdd"_s)->isEnabled(), c.addGoods);
        // Without the cost right there is no price to print.
        EXPECT_FALSE(w().button(u"btn_Prin"_s)->isEnabled());
        EXPECT_FALSE(list()->isColumnShown(u"j_yfje"_s));
        EXPECT_FALSE(lines()->isColumnShown(u"jh_dj"_s));
        // The role and operator are removed after each case so the next case can create them again
        // under the same code and name.
        run(u"delete from jxc_role where r_sn='100009'"_s);
        run(u"delete from jxc_admin where a_name='李四'"_s);
    }
    QStringList explanation;
    // The four explanation labels are read in order, lExplain1 to lExplain4.
    for (int i = 1; i <= 4; ++i)
        explanation << text(u"lExplain%1"_s.arg(i));
    EXPECT_EQ(explanation, (QStringList{u"说明："_s, u"“待审核”的采购单只有变成“已审核”状态后，"_s,
                                        u"才能使库存量、账务等信息发生变化。“已审核”状态"_s,
                                        u"的单据不允许再修改，“待审核”的允许修改。"_s}));
}

TEST_F(PendingTest, DialogsNotYetInTheProgramSayNotYetAndAPickerReTotals)
{
    const QString n = makeDocument({u"CJ"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 1, 10}}});
    showPending();
    // btnAdd gives the not-provided message here because no TF_Cgjh_Add form is registered yet.
    // Below, the same command opens one.
    for (const QString &command : {u"btnAdd"_s, u"btnTab2Modi"_s, u"btn_Date"_s, u"reviewOne"_s}) {
        SCOPED_TRACE(command.toStdString());
        // Messages are cleared for each command so every case checks exactly one text.
        m_messages.clear();
        w().runCommand(command);
        EXPECT_EQ(m_messages.texts(), QStringList{u"该功能尚未提供！"_s});
    }
    // The goods picker of a pending receipt gets its header; the receipt
    // is re-totalled afterwards.
    const OpenedLog &picker = standIn(u"TF_Cgjh_Add"_s, [this, n] {
        // The registered TF_Cgjh_Add action adds G2 2 × 5 to the receipt, as a goods picker would.
        addLines(u"CJ"_s, n, {{u"G2"_s, 2, 5}});
    });
    w().runCommand(u"btnAdd"_s);
    // The picker receives the header id of the current pending receipt.
    EXPECT_EQ(picker.headerId, headerIdOf(n));
    // After the picker closes, the receipt is re-totalled to 10 + 2 × 5 = 20 and the lines grid is
    // reloaded with two rows.
    EXPECT_EQ(headers(), QStringList{n + u":0:20:20"_s});
    EXPECT_EQ(lines()->rowCount(), 2);
}

TEST_F(PendingTest, ViewingPreviewsTheStoredReceiptAndTheListPrintsAndExports)
{
    const QString n = makeDocument(
        {u"CJ"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 1, 10}, {u"G2"_s, 2, 5}}});
    makeDocument({u"CJ"_s, u"2019-04-05"_s, u"100001"_s, {{u"G2"_s, 2, 5}}});
    showPending();
    list()->setCurrentRow(0);
    QList<int> printed;
    // take records the row count of the preview's first data group, or −1 when there is none, then
    // closes the preview so the modal call returns.
    auto take = [&](QWidget *preview) {
        auto *p = static_cast<TF_Preview *>(preview);
        printed << (p->document().dataRows.isEmpty() ? -1 : int(p->document().dataRows.first().rows.size()));
        p->close();
    };
    {
        // The script handles the TF_Preview modal window when it opens. done() checks that it
        // actually opened.
        ModalScript script({{u"TF_Preview"_s, take}});
        w().runCommand(u"btn_ChaKan"_s);
        EXPECT_TRUE(script.done());
    }
    // The list prints the rows the grid shows.
    list()->setHeaderFilter(u"ghs_name"_s, u"五金厂"_s);
    {
        ModalScript script({{u"TF_Preview"_s, take}});
        w().runCommand(u"btn_Prin"_s);
        EXPECT_TRUE(script.done());
    }
    // The view previews the stored receipt n with its two lines, and the list print holds the one
    // row left after filtering. The grid still has both rows read.
    EXPECT_EQ(printed, (QList<int>{2, 1}));
    EXPECT_EQ(list()->rowCount(), 2);
    // Only one print note is logged for the two previews.
    EXPECT_EQ(logNotes(), QStringList{u"打印采购进货单"_s});

    const QString file = home() + u"/pending.xlsx"_s;
    // The queued path answers the save dialog, so the export writes there without asking.
    m_files.queue(file);
    w().runCommand(u"btn_Export"_s);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(n.left(2), u"CJ"_s);
}

} // namespace
