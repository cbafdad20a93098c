// The sales window's entry tab, continued: the date box with the time of
// sale and the date at opening, the numbers an entry takes, the commands
// opened by key (and the not-yet message while a key is missing), the line
// editor chosen per line, the customer add editor's opener word, the entry
// print's variables and a failed write of a settling save.
#include "spxs_support.h"

#include "../report/test_engine_support.h"
#include "ledger/documents.h"
#include "modalscript.h"
#include "preview.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Fixture over SpxsTest that adds two helpers the entry tests share: reading the shown entry
// number and saving with the confirmation answered Yes.
class SpxsEntryTest : public SpxsTest
{
protected:
    // Reads the number from the gldjh label, so tests check the number the window shows. Its date
    // part follows the entry date: 2025-03-05 gives XS25030510001 and 2025-03-04 gives
    // XS25030410001.
    QString number() { return child<QLabel>(u"gldjh"_s)->text(); }
    void saveWithYes()
    {
        // The Yes is queued before btnOK runs so that it is waiting when the save asks its
        // question.
        m_messages.queue(Dialogs::Answer::Yes);
        w().runCommand(u"btnOK"_s);
    }
};

TEST_F(SpxsEntryTest, TheTimeOfSaleIsShownAndStoredWithTheTimeStampSetting)
{
    // With the stamp on, the date box carries the time and is 140 wide. entryDate() still returns
    // the day alone, and that day builds the number.
    Session::state().paramSaleTimeStamp = u"1"_s;
    open();
    auto *date = child<DateEdit>(u"dateCg"_s);
    EXPECT_EQ(date->valueText(), u"2025-03-05 10:00:00"_s);
    EXPECT_EQ(date->width(), 140);
    EXPECT_EQ(w().entryDate(), u"2025-03-05"_s);
    EXPECT_EQ(number(), u"XS25030510001"_s);
    scan(u"G4"_s);
    // The entry print's jhDate takes the full date and time from the box, not the bare day.
    EXPECT_EQ(w().entryPrintVariables().value(u"jhDate"_s), u"2025-03-05 10:00:00"_s);
    saveWithYes();
    // The stored sale date keeps the time, and the save moves the shown number on by one.
    EXPECT_EQ(value(u"select ls_xsrq from jxc_lsxsd"_s), u"2025-03-05 10:00:00"_s);
    EXPECT_EQ(number(), u"XS25030510002"_s);

    // Off: the day alone.
    Session::state().paramSaleTimeStamp = u"0"_s;
    // formActivate makes the window read the changed setting again. The next sale goes under
    // XS25030510002 with no time in its date.
    w().formActivate();
    scan(u"G5"_s);
    saveWithYes();
    EXPECT_EQ(value(u"select ls_xsrq from jxc_lsxsd where gl_djh='XS25030510002'"_s), u"2025-03-05"_s);
}

TEST_F(SpxsEntryTest, TheLastDocumentsDateStaysAfterASaveButNotWhenTheMenuOpensTheWindow)
{
    // Source 1 keeps the last saved document's date for the next entry. Opening from the menu
    // still starts at today.
    Session::state().paramDocDateSource = u"1"_s;
    w().setOpenedFromMenu(true);
    open();
    auto *date = child<DateEdit>(u"dateCg"_s);
    date->setValue(QDate(2025, 3, 4));
    // dateCgExit applies the edited date. The number is rebuilt for 2025-03-04 before anything is
    // scanned.
    w().dateCgExit();
    EXPECT_EQ(number(), u"XS25030410001"_s);
    scan(u"G4"_s);
    saveWithYes();
    EXPECT_EQ(row(u"select gl_djh, ls_xsrq from jxc_lsxsd"_s), u"XS25030410001 2025-03-04"_s);
    // After the save the entry keeps 2025-03-04, and the next number continues that day's series
    // at 10002.
    EXPECT_EQ(w().entryDate(), u"2025-03-04"_s);
    EXPECT_EQ(number(), u"XS25030410002"_s);

    // Opening from the menu again drops the kept date. The entry returns to today, and today's
    // series restarts at 10001.
    w().setOpenedFromMenu(true);
    w().formActivate();
    EXPECT_EQ(w().entryDate(), u"2025-03-05"_s);
    EXPECT_EQ(number(), u"XS25030510001"_s);

    // The system date setting starts every entry today.
    Session::state().paramDocDateSource = u"0"_s;
    // With source 0 the date typed into the box does not survive activation, and the entry date is
    // today again.
    date->setValue(QDate(2025, 3, 4));
    w().formActivate();
    EXPECT_EQ(w().entryDate(), u"2025-03-05"_s);
}

TEST_F(SpxsEntryTest, AnotherOperatorsUnsavedLinesSendTheFirstScanToTheNextNumber)
{
    // Operator B's unsaved G5 line holds XS25030510001. The window opens on that number with an
    // empty grid because the line is not its own.
    addLines(u"XS"_s, u"XS25030510001"_s, {{u"G5"_s, 1, 30}}, u"B"_s);
    open();
    EXPECT_EQ(number(), u"XS25030510001"_s);
    EXPECT_EQ(grid(u"cxGridView"_s)->rowCount(), 0);
    scan(u"G4"_s);
    // The first scan finds the number taken and moves the entry to 10002. The G4 line goes there
    // and B's G5 line stays under 10001.
    EXPECT_EQ(number(), u"XS25030510002"_s);
    EXPECT_EQ(value(u"select gl_djh from jxc_lsxssp where g_sn='G4'"_s), u"XS25030510002"_s);
    EXPECT_EQ(value(u"select gl_djh from jxc_lsxssp where g_sn='G5'"_s), u"XS25030510001"_s);
}

TEST_F(SpxsEntryTest, KeyedCommandsOpenTheirFormsOrTellTheyAreNotThereYet)
{
    open();
    EXPECT_EQ(w().button(u"btnAddNew"_s)->text(), u"材料套料出库(F3)"_s);
    EXPECT_EQ(w().button(u"btnInOut"_s)->text(), u"单据导入"_s);
    EXPECT_EQ(w().button(u"btnZpAdd"_s)->text(), u"添加赠品"_s);
    scan(u"G4"_s);
    // Before any form is registered under a command's key, each of the three commands only shows
    // the not-provided message.
    for (const QString &command : {u"btnAddNew"_s, u"btnInOut"_s, u"btnZpAdd"_s}) {
        SCOPED_TRACE(command.toStdString());
        m_messages.clear();
        w().runCommand(command);
        EXPECT_EQ(m_messages.texts(), QStringList{u"该功能尚未提供！"_s});
    }

    // Registered, each opens its key with the entry.
    const struct
    {
        QString command;
        QString key;
        int sendKey;
    } cases[] = {
        {u"btnAddNew"_s, u"TF_Spxs_Clsele"_s, Qt::Key_F3},
        {u"btnInOut"_s, u"TF_Spxs_Import"_s, 0},
        {u"btnZpAdd"_s, u"TF_Spxs_Add2"_s, 0},
    };
    KeyStandIn::Seen seen[3];
    for (int i = 0; i < 3; ++i)
        registerStandIn(cases[i].key, seen[i]);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].command.toStdString());
        m_messages.clear();
        // btnAddNew is reached through its F3 shortcut on the window. Cases with sendKey 0 run
        // their command by name.
        if (cases[i].sendKey)
            QTest::keyClick(&w(), Qt::Key(cases[i].sendKey));
        else
            w().runCommand(cases[i].command);
        EXPECT_EQ(seen[i].count, 1);
        EXPECT_EQ(m_messages.texts(), QStringList());
    }
    // The F3 form receives the entry's current number as documentNumber.
    EXPECT_EQ(seen[0].properties.value(u"documentNumber"_s).toString(), u"XS25030510001"_s);
    // The gift form opened from the entry gets headerId 0, since the entry has no saved header
    // yet.
    EXPECT_EQ(seen[2].properties.value(u"headerId"_s).toLongLong(), 0);
}

TEST_F(SpxsEntryTest, APendingSalesGiftCommandFollowsTheAddCommand)
{
    KeyStandIn::Seen gifts;
    registerStandIn(u"TF_Spxs_Add2"_s, gifts);
    // makeDocument leaves a saved sale for C1 that is listed on the pending tab. btnZpAdd2 passes
    // that sale's header id.
    const QString n = makeDocument({u"XS"_s, u"2025-03-05"_s, u"C1"_s, {{u"G4"_s, 1, 50}}});
    open();
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    EXPECT_TRUE(w().commandEnabled(u"btnZpAdd2"_s));
    w().runCommand(u"btnZpAdd2"_s);
    EXPECT_EQ(gifts.count, 1);
    EXPECT_EQ(gifts.properties.value(u"headerId"_s).toLongLong(), headerIdOf(n));

    // Without the right to add goods to pending sales both are off.
    makeRole(u"100009"_s, {{}, rightString({1, 2})});
    makeOperator(u"李四"_s, u"100009"_s);
    loginAs(u"李四"_s);
    // The window is opened again after logging in, so the pending tab's commands follow the new
    // operator's role.
    open();
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    EXPECT_FALSE(w().commandEnabled(u"btnAdd"_s));
    EXPECT_FALSE(w().commandEnabled(u"btnZpAdd2"_s));
}

TEST_F(SpxsEntryTest, AGiftLineOpensTheGiftLineEditorAndAnyOtherTheLineEditor)
{
    KeyStandIn::Seen editor, giftEditor;
    registerStandIn(u"TF_Spxs_Sele"_s, editor);
    registerStandIn(u"TF_Spxs_Sele2"_s, giftEditor);
    open();
    scan(u"G4"_s);
    Documents::LineInput gift;
    gift.goods = u"G5"_s;
    gift.qty = 1;
    gift.gift = u"(赠品)"_s;
    // The gift line is written straight through Documents::addEntryLines with the gift mark.
    // openGridViewData then reloads the grid so it shows both lines.
    Documents::addEntryLines(u"XS"_s, number(), w().entryDate(), {gift});
    w().openGridViewData(number());
    DataGrid *lines = grid(u"cxGridView"_s);
    ASSERT_EQ(lines->rowCount(), 2);
    // Row 1 is the G5 gift and row 0 the scanned G4. Each btnModi must open the editor that
    // matches the mark of the current row.
    lines->setCurrentRow(1);
    w().runCommand(u"btnModi"_s);
    lines->setCurrentRow(0);
    w().runCommand(u"btnModi"_s);
    EXPECT_EQ(giftEditor.count, 1);
    EXPECT_EQ(editor.count, 1);
    // The ordinary editor receives the database id of the G4 line as lineId.
    EXPECT_EQ(editor.properties.value(u"lineId"_s).toLongLong(),
              value(u"select id from jxc_lsxssp where g_sn='G4'"_s).toLongLong());
}

TEST_F(SpxsEntryTest, TheCustomerAddEditorGetsTheSalesOpenerWord)
{
    KeyStandIn::Seen added;
    registerStandIn(u"TF_Khgl_Add"_s, added);
    open();
    w().partyPanel()->showPanel();
    // Adding a customer from the party panel opens TF_Khgl_Add with origin "xs". The button keeps
    // the object name btnKhAdd.
    w().partyPanel()->button(LookupButton::Add)->click();
    EXPECT_EQ(added.count, 1);
    EXPECT_EQ(added.properties.value(u"origin"_s).toString(), u"xs"_s);
    EXPECT_EQ(w().partyPanel()->button(LookupButton::Add)->objectName(), u"btnKhAdd"_s);

    // F2 in the open panel filters by its search box and adds no goods.
    KeyStandIn::Seen picker;
    registerStandIn(u"TF_Spxs_Add"_s, picker);
    w().partyPanel()->searchBox()->setText(u"批发"_s);
    // While the panel is shown, F2 is taken as a search in its box (one row matches) and the goods
    // picker does not open.
    QTest::keyClick(&w(), Qt::Key_F2);
    EXPECT_EQ(picker.count, 0);
    EXPECT_EQ(w().partyPanel()->shownRowCount(), 1);
    w().partyPanel()->hidePanel();
    // With the panel hidden, the same F2 opens TF_Spxs_Add.
    QTest::keyClick(&w(), Qt::Key_F2);
    EXPECT_EQ(picker.count, 1);
}

TEST_F(SpxsEntryTest, ThePreviewOfTheEntryShowsItsOwnLinesAndCustomer)
{
    open();
    w().setParty(u"C1"_s, u"零售甲"_s);
    scan(u"G4"_s);
    QStringList texts;
    // The script handles the modal TF_Preview when it appears. It collects every text of the
    // rendered document and closes the preview so that runCommand can return.
    ModalScript script({{u"TF_Preview"_s, [&](QWidget *preview) {
                             texts = EngineTest::allTexts(static_cast<TF_Preview *>(preview)->document());
                             preview->close();
                         }}});
    w().runCommand(u"btnPrin_X"_s);
    // done() confirms the preview really opened and was handled.
    EXPECT_TRUE(script.done());
    const QString shown = texts.join(u'|');
    EXPECT_TRUE(shown.contains(u"零售甲"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"茶壶"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"XS25030510001"_s)) << shown.toStdString();
    // Previewing keeps the entry.
    EXPECT_EQ(grid(u"cxGridView"_s)->rowCount(), 1);
    EXPECT_EQ(w().partyCode(), u"C1"_s);
}

TEST_F(SpxsEntryTest, TheEntryPrintWritesTheAmountsInCapitalsFromTheRoundedSum)
{
    open();
    Documents::LineInput a;
    a.goods = u"G4"_s;
    a.qty = 1;
    // In double arithmetic 0.7 + 0.1 is not exactly 0.8. The expected 0.8 and 捌角 show that the
    // printed figures come from the rounded sum.
    a.price = 0.7;
    Documents::LineInput b = a;
    b.goods = u"G5"_s;
    b.price = 0.1;
    Documents::addEntryLines(u"XS"_s, number(), w().entryDate(), {a, b});
    w().openGridViewData(number());
    // updateBottomJe recomputes the bottom amounts from the reloaded lines. The print variables
    // are read from them afterwards.
    w().updateBottomJe();
    const QMap<QString, QString> v = w().entryPrintVariables();
    EXPECT_EQ(v.value(u"xxyf"_s), u"0.8"_s);
    EXPECT_EQ(v.value(u"yf"_s), u"捌角"_s);
    EXPECT_EQ(v.value(u"sf"_s), u"捌角"_s);
    // No party is set, so khName falls back to 普通客户.
    EXPECT_EQ(v.value(u"khName"_s), u"普通客户"_s);
    EXPECT_EQ(v.value(u"jhDate"_s), u"2025-03-05"_s);
}

TEST_F(SpxsEntryTest, ReviewOnSaveAsksThePrepaymentQuestionAgainAndNoLeavesTheSalePending)
{
    Session::State &s = Session::state();
    s.paramReviewOnSave = u"1"_s;
    s.paramWarnPrepayShort = u"1"_s;
    // An opening balance row for C1 makes the prepayment check report a balance of 50, which is
    // short of this sale.
    run(u"insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_qcje,k_yfje,k_sfje,k_ljje) "
        u"values ('kh','C1','2025-03-01',-50,0,0,-50)"_s);
    const QString question =
        u"该客户当前的预付款余额为：50，\r\n\r\n不足以支付本单的金额。\r\n\r\n继续保存吗？"_s;
    open();
    w().setParty(u"C1"_s, u"零售甲"_s);
    scan(u"G4"_s);
    scan(u"G5"_s);
    // Settlement index 1 with nothing paid makes the save raise the prepayment question.
    child<QComboBox>(u"comJsfs"_s)->setCurrentIndex(1);
    w().paidEdit()->setValue(0);
    // The three answers are taken in the order the questions come: prepayment, save, then
    // prepayment again at the review.
    m_messages.queue(Dialogs::Answer::Yes); // the prepayment at saving
    m_messages.queue(Dialogs::Answer::Yes); // the save
    m_messages.queue(Dialogs::Answer::No);  // the prepayment at the review
    w().runCommand(u"btnOK"_s);
    EXPECT_EQ(m_messages.texts(),
              (QStringList{question, TF_Spxs::makeDescriptor().reviewOnSaveQuestion, question}));
    // The No at the second prepayment question stops only the review. The sale stays saved and
    // pending, and the number moves on.
    EXPECT_EQ(headers(), QStringList{u"XS25030510001:0:80:0"_s});
    EXPECT_EQ(number(), u"XS25030510002"_s);
}

TEST_F(SpxsEntryTest, AFailedWriteAnywhereInAScanLeavesTheBooksAsTheyWere)
{
    // Another operator's line under the number: the scan also moves the entry.
    addLines(u"XS"_s, u"XS25030510001"_s, {{u"G5"_s, 1, 30}}, u"B"_s);
    open();
    const QString before = dump();
    bool added = false;
    // Each pass fails the failAt-th database write of the scan, trying positions 1, 2, 3 and so
    // on. The first pass with no failure ends the loop, so a scan must finish within 19 writes.
    for (int failAt = 1; failAt < 20 && !added; ++failAt) {
        SCOPED_TRACE(failAt);
        int writes = 0;
        bool failed = false;
        // The hook counts every write and throws on the chosen one. failed records whether this
        // pass reached that write.
        Db::setWriteHook([&](const QString &) {
            if (++writes == failAt) {
                failed = true;
                throw std::runtime_error("disk full");
            }
        });
        scan(u"6901000000128"_s);
        // The hook is cleared before the next dump and the next pass, so those writes run
        // normally.
        Db::setWriteHook({});
        if (failed) {
            // A failure at any point, including the renumbering away from operator B's line, must
            // leave the whole database and the shown number as they were.
            EXPECT_EQ(dump(), before);
            EXPECT_EQ(number(), u"XS25030510001"_s);
        } else {
            added = true;
        }
    }
    EXPECT_TRUE(added);
    EXPECT_EQ(number(), u"XS25030510002"_s);
    // The successful scan puts the barcode's goods G1 under the moved number, in unit 箱 with a
    // total quantity of 12.
    EXPECT_EQ(row(u"select gl_djh, dw_name, ls_zsl from jxc_lsxssp where g_sn='G1'"_s),
              u"XS25030510002 箱 12"_s);
}

TEST_F(SpxsEntryTest, AFailedWriteAnywhereInASettlingSaveLeavesTheBooksAsTheyWere)
{
    open();
    w().setParty(u"C1"_s, u"零售甲"_s);
    scan(u"G4"_s);
    scan(u"G5"_s);
    scan(u"G6"_s);
    auto *settlement = child<QComboBox>(u"comJsfs"_s);
    const QString before = dump();
    bool saved = false;
    for (int failAt = 1; failAt < 40 && !saved; ++failAt) {
        SCOPED_TRACE(failAt);
        // Settlement and payment are set again on each pass, so every attempt saves the same 90
        // paid.
        settlement->setCurrentIndex(0);
        w().paidEdit()->setValue(90);
        int writes = 0;
        bool failed = false;
        Db::setWriteHook([&](const QString &) {
            if (++writes == failAt) {
                failed = true;
                throw std::runtime_error("disk full");
            }
        });
        m_messages.clear();
        saveWithYes();
        Db::setWriteHook({});
        if (failed) {
            EXPECT_EQ(dump(), before);
            // The exception's text is the last message shown, and the three lines stay in the grid
            // for another try.
            EXPECT_EQ(m_messages.texts().last(), u"disk full"_s);
            EXPECT_EQ(grid(u"cxGridView"_s)->rowCount(), 3);
        } else {
            saved = true;
        }
    }
    EXPECT_TRUE(saved);
    // The sale is due 100 and paid 90.
    EXPECT_EQ(row(u"select ls_yfje, ls_sfje from jxc_lsxsd"_s), u"100 90"_s);
    // A line for goods 00000000 holds -10, the difference between due and paid.
    EXPECT_EQ(value(u"select ls_zje from jxc_lsxssp where g_sn='00000000'"_s), u"-10"_s);
}

} // namespace
