// The sales window's entry tab: opening, barcode lines priced for the
// customer and checked against stock, the customer panel, the save with its
// settlement and prepayment question, review on save; screenshots.
#include "spxs_support.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The fixed clock of 2025-03-05 shows as 250305 in the first number. The default customer 普通客户
// stands under code 100001.
TEST_F(SpxsTest, OpensOnTheDaysNumberWithTheDefaultCustomerAndItsThreeTabs)
{
    open();
    EXPECT_EQ(w().windowTitle(), u"商品销售"_s);
    EXPECT_EQ(child<QLabel>(u"gldjh"_s)->text(), u"XS25030510001"_s);
    EXPECT_EQ(child<QLineEdit>(u"tkh"_s)->text(), u"普通客户"_s);
    EXPECT_EQ(w().partyCode(), u"100001"_s);
    EXPECT_TRUE(w().page()->isTabVisible(DocumentWindow::EntryTab));
    EXPECT_TRUE(w().page()->isTabVisible(DocumentWindow::PendingTab));
    EXPECT_TRUE(w().page()->isTabVisible(DocumentWindow::QueryTab));
    EXPECT_EQ(child<DateEdit>(u"dateCg"_s)->valueText(), u"2025-03-05"_s);
    auto *settlement = child<QComboBox>(u"comJsfs"_s);
    // Index 1 of the settlement list puts the rest on the receivable account, and later tests pick
    // it by that index.
    EXPECT_EQ(settlement->itemText(1), u"余款记入应收帐"_s);
    EXPECT_NE(child<MoneyEdit>(u"tssje"_s), nullptr);
    EXPECT_TRUE(w().barcodePanel()->isVisible());
    // An opening without a save keeps the number.
    w().formActivate();
    EXPECT_EQ(child<QLabel>(u"gldjh"_s)->text(), u"XS25030510001"_s);
}

TEST_F(SpxsTest, ScannedLinesArePricedForTheCustomerAndCheckedAgainstStock)
{
    open();
    // C2's type 1002 takes G1 at its g_sj2 prices: 3.2 a piece and 38 a box. C1's own quote of 3.3
    // wins over both.
    w().setParty(u"C2"_s, u"批发乙"_s);
    scan(u"6901000000011"_s);
    scan(u"6901000000128"_s);
    w().setParty(u"C1"_s, u"零售甲"_s);
    scan(u"6901000000011"_s);
    // Each line reads g_sn, price, unit, quantity and cost. The box counts 12 pieces at a cost of
    // 12 × 2 = 24.
    EXPECT_EQ(lines(), (QStringList{u"G1 3.2 个 1 2"_s, u"G1 38 箱 12 24"_s, u"G1 3.3 个 1 2"_s}));
    // Due is 3.2 + 38 + 3.3 = 44.5, and paid follows it.
    EXPECT_DOUBLE_EQ(w().dueEdit()->value(), 44.5);
    EXPECT_DOUBLE_EQ(w().paidEdit()->value(), 44.5);
    EXPECT_EQ(m_messages.texts(), QStringList());
    saveScreenshot(w(), u"spxs_entry"_s);

    scan(u"00000000"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"没有找到与该条码匹配的商品，请检查！"_s});
    m_messages.clear();
    // The fixture sets G2's barcode to its own code. Its stock of 0.5 is under one piece, so the
    // line is refused.
    scan(u"G2"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{TF_Spxs::stockShort});
    EXPECT_EQ(lines().count(), 3);

    // With negative stock allowed it asks.
    Session::state().paramAllowZeroStockIssue = u"1"_s;
    m_messages.clear();
    // The queued No declines the first scan and the Yes takes the second. Both scans ask, but only
    // one line is added.
    m_messages.queue(Dialogs::Answer::No);
    scan(u"G2"_s);
    EXPECT_EQ(lines().count(), 3);
    m_messages.queue(Dialogs::Answer::Yes);
    scan(u"G2"_s);
    EXPECT_EQ(m_messages.texts(), (QStringList{TF_Spxs::stockShortQuestion, TF_Spxs::stockShortQuestion}));
    EXPECT_EQ(lines().count(), 4);

    // A box takes 12 of the stock: 5 in stock refuses it.
    Session::state().paramAllowZeroStockIssue = u"0"_s;
    // G1 drops to 5 in stock, which is under the 12 pieces a box takes.
    run(u"update jxc_goods set g_kc=5 where g_sn='G1'"_s);
    m_messages.clear();
    scan(u"6901000000128"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{TF_Spxs::stockShort});
    EXPECT_EQ(lines().count(), 4);
}

TEST_F(SpxsTest, AFailedWriteOfAScannedLineLeavesTheBooksAsTheyWere)
{
    open();
    const QString before = dump();
    int n = 0;
    // Only the first write fails, and the message shows the exception's text.
    Db::setWriteHook([&](const QString &) {
        if (++n == 1)
            throw std::runtime_error("disk full");
    });
    scan(u"6901000000011"_s);
    Db::setWriteHook({});
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(m_messages.texts(), QStringList{u"disk full"_s});
    // The scanned code stays in the box after the failure.
    EXPECT_EQ(w().findChild<QLineEdit *>(u"tSptm"_s)->text(), u"6901000000011"_s);
}

TEST_F(SpxsTest, SaveSettlesAtThePaidAmountAndReviewsOnSave)
{
    Session::state().paramReviewOnSave = u"1"_s;
    open();
    w().setParty(u"C1"_s, u"零售甲"_s);
    // G4, G5 and G6 are 50 + 30 + 20 = 100 due.
    scan(u"G4"_s);
    scan(u"G5"_s);
    scan(u"G6"_s);
    w().paidEdit()->setValue(90);
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnOK"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{TF_Spxs::makeDescriptor().reviewOnSaveQuestion});
    EXPECT_EQ(value(u"select ls_yfje from jxc_lsxsd"_s), u"100"_s);
    EXPECT_EQ(value(u"select ls_sfje from jxc_lsxsd"_s), u"90"_s);
    // Paying 90 of 100 records the gap of 10 as discount, and the receivable row takes the 90.
    EXPECT_EQ(value(u"select ls_yhje from jxc_lsxsd"_s), u"10"_s);
    // The queued Yes to the review question leaves the header reviewed, with status 1.
    EXPECT_EQ(value(u"select ls_status from jxc_lsxsd"_s), u"1"_s);
    EXPECT_EQ(value(u"select k_yfje from jxc_ysyfk where k_ghskh='C1'"_s), u"90"_s);
    EXPECT_EQ(logNotes(), QStringList{u"审核销售单XS25030510001，共3种商品"_s});
    // The save moves the window on to the next number.
    EXPECT_EQ(child<QLabel>(u"gldjh"_s)->text(), u"XS25030510002"_s);
}

TEST_F(SpxsTest, SaveRefusesWithoutCustomerAndAsksWhenThePrepaymentFallsShort)
{
    open();
    scan(u"G4"_s);
    scan(u"G5"_s);
    scan(u"G6"_s);
    // Text of blanks only counts as no customer.
    child<QLineEdit>(u"tkh"_s)->setText(u"  "_s);
    w().runCommand(u"btnOK"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"请选择客户！"_s});

    // An opening balance of −50 is a prepayment of 50 for C1.
    run(u"insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_qcje,k_yfje,k_sfje,k_ljje) "
        u"values ('kh','C1','2025-03-01',-50,0,0,-50)"_s);
    Session::state().paramWarnPrepayShort = u"1"_s;
    w().setParty(u"C1"_s, u"零售甲"_s);
    // On account with 20 paid, the rest of 80 exceeds the 50 prepaid, so the save asks. Answering
    // No leaves the books unchanged.
    child<QComboBox>(u"comJsfs"_s)->setCurrentIndex(1);
    w().paidEdit()->setValue(20);
    const QString before = dump();
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::No);
    w().runCommand(u"btnOK"_s);
    EXPECT_EQ(m_messages.texts(),
              QStringList{u"该客户当前的预付款余额为：50，\r\n\r\n不足以支付本单的金额。\r\n\r\n继续保存吗？"_s});
    EXPECT_EQ(dump(), before);

    // A rest of 50 is covered: only the save's own question.
    w().paidEdit()->setValue(50);
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnOK"_s);
    EXPECT_EQ(m_messages.texts().count(), 1);
    // Settlement index 1 is saved as ls_jsfs 1.
    EXPECT_EQ(value(u"select ls_jsfs from jxc_lsxsd"_s), u"1"_s);
    EXPECT_EQ(value(u"select ls_sfje from jxc_lsxsd"_s), u"50"_s);
}

TEST_F(SpxsTest, TheCustomerPanelTakesTheCustomerOnF5WithoutSaving)
{
    open();
    // C2 is forbidden before the reopen, so the panel's list leaves it out.
    run(u"update jxc_khxx set kh_forbid=1 where kh_sn='C2'"_s);
    w().formActivate();
    auto *box = child<QLineEdit>(u"tkh"_s);
    box->setText(u"零售"_s);
    QTest::keyClick(box, Qt::Key_End);
    LookupPanel *panel = w().partyPanel();
    ASSERT_TRUE(panel->isVisible());
    // Only 零售甲 matches the typed text.
    EXPECT_EQ(panel->shownRowCount(), 1);
    saveScreenshot(w(), u"spxs_customer_panel"_s);
    // F5 takes the highlighted customer into the box and the party code, without saving or showing
    // a message.
    QTest::keyClick(box, Qt::Key_F5);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(box->text(), u"零售甲"_s);
    EXPECT_EQ(w().partyCode(), u"C1"_s);
    EXPECT_EQ(m_messages.texts(), QStringList());
    // The forbidden customer is not listed.
    box->setText(u"批发"_s);
    QTest::keyClick(box, Qt::Key_End);
    EXPECT_EQ(panel->shownRowCount(), 0);
    // Escape hides the panel while the window stays open.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(w().isVisible());
}

} // namespace

namespace {

TEST_F(SpxsTest, TheEntryPrintAddsTheRestToTheDebtOnlyWhenItGoesOnTheAccount)
{
    // C1 already owes 30.
    run(u"insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_qcje,k_yfje,k_sfje,k_ljje) "
        u"values ('kh','C1','2025-03-01',30,0,0,30)"_s);
    open();
    w().setParty(u"C1"_s, u"零售甲"_s);
    scan(u"G4"_s);
    scan(u"G5"_s);
    scan(u"G6"_s);
    w().paidEdit()->setValue(90);
    auto *settlement = child<QComboBox>(u"comJsfs"_s);
    settlement->setCurrentIndex(0);
    // With settlement 0 the printed debt stays at the 30 already owed.
    EXPECT_EQ(w().entryPrintVariables().value(u"ljqkje"_s), u"30"_s);
    settlement->setCurrentIndex(1);
    // With settlement 1, the rest of 100 − 90 = 10 is added to the debt, giving 40.
    EXPECT_EQ(w().entryPrintVariables().value(u"ljqkje"_s), u"40"_s);
    EXPECT_EQ(w().entryPrintVariables().value(u"khName"_s), u"零售甲"_s);
}

} // namespace

namespace {

// Closes itself once shown, after running `onOpen`.
class StandIn : public FormDialog
{
public:
    // Writes its opening count and the recordId property it was opened with into the test's
    // variables, so the test can read them after the form closes.
    StandIn(const QString &key, int &count, qint64 &recordId, std::function<void()> onOpen)
        : m_count(count), m_recordId(recordId), m_onOpen(std::move(onOpen))
    {
        setObjectName(key);
    }
    void formActivate() override
    {
        ++m_count;
        m_recordId = property("recordId").toLongLong();
        if (m_onOpen)
            m_onOpen();
        // accept is queued for the event loop, so formActivate returns before the dialog closes.
        QTimer::singleShot(0, this, [this] { accept(); });
    }

private:
    int &m_count;
    qint64 &m_recordId;
    std::function<void()> m_onOpen;
};

TEST_F(SpxsTest, TheCustomerEditorsOpenByKeyAndTheListIsReadAgain)
{
    int added = 0, modified = 0;
    qint64 addedId = -1, modifiedId = 0;
    open();
    LookupPanel *panel = w().partyPanel();
    // Unregistered: the not-yet message.
    panel->showPanel();
    panel->button(LookupButton::Add)->click();
    EXPECT_EQ(m_messages.texts(), QStringList{u"该功能尚未提供！"_s});

    m_registered << u"TF_Khgl_Add"_s << u"TF_Khgl_Modi"_s;
    FormRegistry::instance().add(u"TF_Khgl_Add"_s, [&](QWidget *) -> FormDialog * {
        return new StandIn(u"TF_Khgl_Add"_s, added, addedId, [this] { makeCustomer(u"C3"_s, u"新客户"_s); });
    });
    FormRegistry::instance().add(u"TF_Khgl_Modi"_s, [&](QWidget *) -> FormDialog * {
        return new StandIn(u"TF_Khgl_Modi"_s, modified, modifiedId, {});
    });
    const int before = panel->shownRowCount();
    panel->button(LookupButton::Add)->click();
    EXPECT_EQ(added, 1);
    EXPECT_EQ(panel->shownRowCount(), before + 1);
    EXPECT_EQ(w().partyCode(), u"100001"_s) << "the new customer is not taken";

    auto *box = child<QLineEdit>(u"tkh"_s);
    box->setText(u"零售"_s);
    QTest::keyClick(box, Qt::Key_End);
    ASSERT_TRUE(panel->isVisible());
    // F9 opens the modify form on the highlighted customer and passes C1's row id as recordId.
    QTest::keyClick(box, Qt::Key_F9);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(modifiedId, value(u"select id from jxc_khxx where kh_sn='C1'"_s).toLongLong());
    // F8 runs nothing.
    m_messages.clear();
    // F8 opens neither form and shows no message.
    QTest::keyClick(box, Qt::Key_F8);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(m_messages.texts(), QStringList());
}

} // namespace
