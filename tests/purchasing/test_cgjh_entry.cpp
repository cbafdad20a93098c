// The entry tab of the purchase receipt window: the number's life, the
// date, barcode lines, the save with its settlement and review, the close.
#include "cgjh_support.h"

#include "db/datamodule.h"
#include "lookuppanel.h"
#include "services/text.h"

#include <QMenu>
#include <QPushButton>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

using EntryTest = CgjhTest;

// The number is built as "CJ" followed by the yymmdd date and a serial, here 190406 and 10001. It
// stays the same across openings until a save takes it.
TEST_F(EntryTest, TheSameNumberAtEveryOpeningUntilASaveThenTheNext)
{
    open();
    EXPECT_EQ(text(u"jsn"_s), u"CJ19040610001"_s);
    EXPECT_EQ(w().page()->currentIndex(), 0);
    EXPECT_EQ(child<QLineEdit>(u"tghs"_s)->text(), u"普通供货商"_s);
    EXPECT_EQ(w().partyCode(), u"100001"_s);
    // Nothing entered yet: the line commands are hidden.
    EXPECT_TRUE(w().button(u"btnModi"_s)->isHidden());
    EXPECT_TRUE(w().button(u"btnPrin"_s)->isHidden());

    scan(u"6901"_s);
    // A second formActivate reloads the unsaved line from the table, as it was stored under the
    // number for this operator, and keeps the number.
    w().formActivate();
    EXPECT_EQ(text(u"jsn"_s), u"CJ19040610001"_s);
    // The operator's unsaved line shows again.
    EXPECT_EQ(grid(u"cxGridView"_s)->rowCount(), 1);
    EXPECT_FALSE(w().button(u"btnModi"_s)->isHidden());

    save();
    EXPECT_EQ(m_messages.shown().last().text,
              u"单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的采购单，"
              u"可以在“待审核采\r\n\r\n购单”面板中，进行修改及审核操作！"_s);
    EXPECT_EQ(logNotes(), QStringList{u"增加未审核进货单CJ19040610001，共1种商品"_s});
    // A header reads number:status:due:paid. Status 0 is the unreviewed state, and paid equals due
    // (10) because the paid amount follows the amount due.
    EXPECT_EQ(headers(), QStringList{u"CJ19040610001:0:10:10"_s});
    EXPECT_EQ(text(u"jsn"_s), u"CJ19040610002"_s);
    EXPECT_EQ(grid(u"cxGridView"_s)->rowCount(), 0);
    EXPECT_TRUE(w().button(u"btnOK"_s)->isEnabled());
}

TEST_F(EntryTest, AnotherDayRenumbersOnLeavingTheDateAndTakesTheOwnLinesAlong)
{
    open();
    scan(u"6901"_s);
    // addLines writes a line straight to the table under today's number for 张三, outside the
    // window.
    addLines(u"CJ"_s, u"CJ19040610001"_s, {{u"G2"_s, 1, 5}}, u"张三"_s);
    w().dateEdit()->setValue(QDate(2019, 4, 3));
    // The renumbering happens on leaving the date box. Only the operator's own line moves to
    // CJ19040310001; 张三's line keeps the old number.
    w().dateCgExit();
    EXPECT_EQ(text(u"jsn"_s), u"CJ19040310001"_s);
    EXPECT_EQ(grid(u"cxGridView"_s)->rowCount(), 1);
    EXPECT_EQ(receiptLines(),
              (QStringList{u"CJ19040310001:G1:admin"_s, u"CJ19040610001:G2:张三"_s}));
    // Back to today: the day's number is held by the other operator's line.
    w().dateEdit()->setValue(QDate(2019, 4, 6));
    w().dateCgExit();
    // Returning to the 6th cannot reuse 10001, since 张三's line still holds it, so the next serial
    // 10002 is taken.
    EXPECT_EQ(text(u"jsn"_s), u"CJ19040610002"_s);
}

TEST_F(EntryTest, ADateAfterTodayIsAskedOnceAndNoPutsTodayBack)
{
    const QString question = u"您选择的日期：2019-04-08，\r\n\r\n大于计算机的当前日期：2019-04-06，"
                             u"\r\n\r\n确认继续吗？"_s;
    open();
    scan(u"6901"_s);

    // No: today again, and leaving the box keeps today's number.
    m_messages.queue(Dialogs::Answer::No);
    w().dateEdit()->setValue(QDate(2019, 4, 8));
    // dateCgChange raises the question once. No restores today's date, so leaving the box keeps
    // number 10001.
    w().dateCgChange();
    EXPECT_EQ(m_messages.texts(), QStringList{question});
    EXPECT_EQ(w().entryDate(), u"2019-04-06"_s);
    w().dateCgExit();
    EXPECT_EQ(text(u"jsn"_s), u"CJ19040610001"_s);

    // Yes: the date stays, a second change event of the same choice asks
    // nothing, and the number follows the date.
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    w().dateEdit()->setValue(QDate(2019, 4, 8));
    w().dateCgChange();
    // The second change event for the same date asks nothing again, so exactly one question is
    // recorded.
    w().dateCgChange();
    EXPECT_EQ(m_messages.texts(), QStringList{question});
    w().dateCgExit();
    EXPECT_EQ(w().entryDate(), u"2019-04-08"_s);
    EXPECT_EQ(text(u"jsn"_s), u"CJ19040810001"_s);
    EXPECT_EQ(receiptLines(), QStringList{u"CJ19040810001:G1:admin"_s});
}

TEST_F(EntryTest, F5InTheDateBoxSavesUnderTheNumberOfTheDateShown)
{
    open();
    scan(u"6901"_s);
    DateEdit *date = w().dateEdit();
    date->setFocus();
    // Typed, not yet left: no change event has run.
    date->setValue(QDate(2019, 4, 5));
    m_messages.queue(Dialogs::Answer::Yes);
    // F5 saves from the date box with no change event run. The header, its date and the line all
    // take the number for the 5th, the date shown.
    QTest::keyClick(date, Qt::Key_F5);
    EXPECT_EQ(headers(), QStringList{u"CJ19040510001:0:10:10"_s});
    EXPECT_EQ(value(u"select j_jhrq from jxc_jhd"_s), u"2019-04-05"_s);
    EXPECT_EQ(receiptLines(), QStringList{u"CJ19040510001:G1:admin"_s});
}

TEST_F(EntryTest, AnotherOperatorsLinesUnderTheNumberSendTheSaveToAFreshNumber)
{
    open();
    scan(u"6901"_s);
    addLines(u"CJ"_s, u"CJ19040610001"_s, {{u"G2"_s, 3, 5}}, u"张三"_s);
    // The due amount counts only the operator's own line, 1 × 10, and not 张三's 3 × 5.
    w().updateBottomJe();
    // The totals are the operator's own lines.
    EXPECT_EQ(w().dueEdit()->value(), 10);
    // The other operator's line holds 10001, so the save goes to 10002 and 张三's line is left as it
    // was.
    save();
    EXPECT_EQ(headers(), QStringList{u"CJ19040610002:0:10:10"_s});
    EXPECT_EQ(receiptLines(),
              (QStringList{u"CJ19040610002:G1:admin"_s, u"CJ19040610001:G2:张三"_s}));
    EXPECT_EQ(logNotes(), QStringList{u"增加未审核进货单CJ19040610002，共1种商品"_s});
}

TEST_F(EntryTest, BarcodeLinesInTheBaseUnitAndInAnAuxiliaryUnit)
{
    Session::state().paramAuxUnits = u"1"_s;
    // Adds a box unit of G1 with its own barcode 6902, a factor of 12 and a price of 118, which
    // scanning finds when auxiliary units are on.
    run(u"insert into jxc_goodsdw (g_sn, dw_name, g_sptm, g_zhxs, g_pjjj) "
        "values ('G1', '箱', '6902', 12, 118)"_s);
    open();
    scan(u"6901"_s);
    scan(u"6902"_s);
    // Scanning 6901 a second time adds a new row, not a merged one, and the last row added becomes
    // current.
    scan(u"6901"_s);
    DataGrid *lines = grid(u"cxGridView"_s);
    ASSERT_EQ(lines->rowCount(), 3);
    EXPECT_EQ(lines->text(0, u"dw_name"_s), u"个"_s);
    EXPECT_EQ(lines->text(0, u"jh_dj"_s), u"10"_s);
    EXPECT_EQ(lines->text(1, u"dw_name"_s), u"箱"_s);
    EXPECT_EQ(lines->text(1, u"jh_zsl"_s), u"12"_s);
    EXPECT_EQ(lines->text(1, u"jh_dj"_s), u"118"_s);
    EXPECT_EQ(lines->text(1, u"g_sptm"_s), u"6902"_s);
    EXPECT_EQ(lines->currentRow(), 2);
    // Due is 10 + 118 + 10 = 138, and paid follows it.
    EXPECT_EQ(w().dueEdit()->value(), 138);
    EXPECT_EQ(w().paidEdit()->value(), 138);
    EXPECT_EQ(child<QLineEdit>(u"tSptm"_s)->text(), QString());

    // An unknown barcode is reported, its text stays in the box for correction, and no row is
    // added.
    scan(u"nothing"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"没有找到与该条码匹配的商品，请检查！"_s});
    EXPECT_EQ(child<QLineEdit>(u"tSptm"_s)->text(), u"nothing"_s);
    EXPECT_EQ(lines->rowCount(), 3);
}

TEST_F(EntryTest, TheSaveSettlesByTheSettlementChosenAndTheDiscountBalance)
{
    // Two lines, 10 + 20: due 30, paid 25.
    const struct
    {
        int settlement;
        QString balance;
        QStringList headers;
        QString discountLine; // the discount goods' amount, "" none
    } cases[] = {
        {0, u"0"_s, {u"CJ19040610001:0:25:25"_s}, {}},
        {0, u"1"_s, {u"CJ19040610001:0:30:25"_s}, u"-5"_s},
        {1, u"0"_s, {u"CJ19040610001:0:30:25"_s}, {}},
        {1, u"1"_s, {u"CJ19040610001:0:30:25"_s}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((QString::number(c.settlement) + c.balance).toStdString());
        // TearDown and SetUp run per case, so each case starts on a fresh account set with number
        // 10001 again.
        TearDown();
        SetUp();
        Session::state().paramDiscountBalance = c.balance;
        // G2 gets barcode 6903 and an average cost of 20, so the two scanned lines total 10 + 20 =
        // 30 against 25 paid.
        run(u"update jxc_goods set g_sptm='6903', g_pjjj=20 where g_sn='G2'"_s);
        open();
        scan(u"6901"_s);
        scan(u"6903"_s);
        child<QComboBox>(u"comJsfs"_s)->setCurrentIndex(c.settlement);
        w().paidEdit()->setValue(25);
        save();
        EXPECT_EQ(headers(), c.headers);
        EXPECT_EQ(value(u"select j_jsfs from jxc_jhd"_s), QString::number(c.settlement));
        // "00000000" is the discount goods. With settlement 0 and discount balance 1 it gets a
        // line of 25 − 30 = −5, and the header keeps due 30. With discount balance 0 the header's
        // due becomes 25 and no discount line is written.
        EXPECT_EQ(value(u"select jh_zje from jxc_jhsp where g_sn='00000000'"_s), c.discountLine);
        EXPECT_EQ(value(u"select sum(jh_zje) from jxc_jhsp"_s), c.settlement == 0 ? u"25"_s : u"30"_s);
    }
}

TEST_F(EntryTest, ReviewOnSaveReviewsWithoutTheRightAndAStocktakingLeavesTheReceiptPending)
{
    Session::state().paramReviewOnSave = u"1"_s;
    const QString question = u"单据保存后将直接审核，是否确认保存？\r\n\r\n"
                             u"保存后如果有问题可以在“采购入库查询”中取消审核！"_s;
    // Without the review right (cggl 2): the setting says the right is ignored.
    makeRole(u"100009"_s, {rightString({1}), {}, {}, {}, {}, rightString({12})});
    // The role built here has no review right, yet the save still reviews: status 1, stock of G1
    // at 1, and a review log note.
    makeOperator(u"李四"_s, u"100009"_s);
    loginAs(u"李四"_s);
    Session::state().rightShowCost = u"1"_s;
    open();
    scan(u"6901"_s);
    save();
    EXPECT_EQ(m_messages.texts(), QStringList{question});
    EXPECT_EQ(headers(), QStringList{u"CJ19040610001:1:10:10"_s});
    EXPECT_EQ(goodsState(u"G1"_s).stock, 1);
    EXPECT_EQ(logNotes(), QStringList{u"进货单CJ19040610001通过审核，共1种商品"_s});

    // An unreviewed stock taking of the goods refuses the review: saved, pending.
    makeDocument({u"PD"_s, u"2019-04-05"_s, {}, {{u"G1"_s, 4}}});
    m_messages.clear();
    scan(u"6901"_s);
    save();
    ASSERT_EQ(m_messages.texts().size(), 2);
    EXPECT_EQ(m_messages.texts().at(1),
              u"还有未审核的库存盘点单，请先审核库存盘点单，\r\n\r\n在库存盘点单未审核之前不能审核任何单据！"_s);
    EXPECT_EQ(headers(), (QStringList{u"CJ19040610001:1:10:10"_s, u"CJ19040610002:0:10:10"_s}));
    EXPECT_EQ(logNotes().size(), 1);
    // Both saves took a number, so the entry moves on to 10003.
    EXPECT_EQ(text(u"jsn"_s), u"CJ19040610003"_s);
}

TEST_F(EntryTest, TheSaveRefusesAnEmptyEntryOrNoSupplierAndNoChangesNothing)
{
    open();
    w().runCommand(u"btnOK"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"单据中没有业务发生，不能保存！"_s});
    scan(u"6901"_s);
    // A supplier box holding only spaces counts as no supplier.
    child<QLineEdit>(u"tghs"_s)->setText(u"  "_s);
    m_messages.clear();
    w().runCommand(u"btnOK"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"请选择供货商！"_s});
    child<QLineEdit>(u"tghs"_s)->setText(u"五金"_s);
    // Answering No to the save question writes nothing and keeps the scanned line in the entry.
    m_messages.queue(Dialogs::Answer::No);
    w().runCommand(u"btnOK"_s);
    EXPECT_EQ(headers(), QStringList());
    EXPECT_EQ(grid(u"cxGridView"_s)->rowCount(), 1);
}

TEST_F(EntryTest, AFailingSaveLeavesTheBooksAndTheEntryAsTheyWere)
{
    Session::state().paramDiscountBalance = u"1"_s;
    open();
    // Two scans of G1 make due 20. With settlement 0, discount balance on and 15 paid, the save
    // writes a discount line too.
    scan(u"6901"_s);
    scan(u"6901"_s);
    child<QComboBox>(u"comJsfs"_s)->setCurrentIndex(0);
    w().paidEdit()->setValue(15);
    const QString before = TestDb::dump(Db::accountSet());
    // The discount goods' line is the last write of the save.
    Db::setWriteHook([](const QString &sql) {
        // The hook throws on the line insert, which ends the save part way through.
        if (sql.contains(u"insert into jxc_jhsp"_s))
            throw std::runtime_error("disk full");
    });
    save();
    Db::setWriteHook({});
    // The dump taken before the save must match exactly, so every write the save made before the
    // failure is rolled back.
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
    // Two messages: the save question, then the text of the thrown error.
    ASSERT_EQ(m_messages.shown().size(), 2);
    EXPECT_EQ(m_messages.shown().at(1).text, u"disk full"_s);
    EXPECT_EQ(text(u"jsn"_s), u"CJ19040610001"_s);
    EXPECT_EQ(grid(u"cxGridView"_s)->rowCount(), 2);
    EXPECT_EQ(w().paidEdit()->value(), 15);
    EXPECT_TRUE(w().button(u"btnOK"_s)->isEnabled());
}

TEST_F(EntryTest, TheCloseQuestionCancelKeepsAndNoDeletesOnlyTheOwnLines)
{
    open();
    scan(u"6901"_s);
    addLines(u"CJ"_s, u"CJ19040610001"_s, {{u"G2"_s, 1, 5}}, u"张三"_s);
    m_messages.queue(Dialogs::Answer::Cancel);
    // Cancel at the close question keeps the window open and the unsaved line in place.
    w().close();
    EXPECT_TRUE(w().isVisible());
    EXPECT_EQ(m_messages.texts(), QStringList{u"当前单据还未保存，是否保存？"_s});
    EXPECT_EQ(grid(u"cxGridView"_s)->rowCount(), 1);

    m_messages.queue(Dialogs::Answer::No);
    w().close();
    EXPECT_FALSE(w().isVisible());
    // No closes the window and deletes only the operator's own unsaved line. 张三's line stays.
    EXPECT_EQ(receiptLines(), QStringList{u"CJ19040610001:G2:张三"_s});
}

TEST_F(EntryTest, TheSupplierPanelChoosesFiltersAndOpensTheModifyEditorOnItsRow)
{
    const OpenedLog &modify = standIn(u"TF_Ghsgl_Modi"_s);
    open();
    LookupPanel *panel = w().partyPanel();
    auto *box = child<QLineEdit>(u"tghs"_s);
    box->setText(u"五金"_s);
    // The End key brings up the supplier panel, filtered by the text typed, to one supplier.
    QTest::keyClick(box, Qt::Key_End);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->shownRowCount(), 1);
    saveScreenshot(w(), u"cgjh_supplier_panel"_s);

    // F8 names the add command but runs nothing.
    QTest::keyClick(box, Qt::Key_F8);
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_TRUE(panel->isVisible());
    QTest::keyClick(box, Qt::Key_F9);
    EXPECT_EQ(modify.count, 1);
    // F9 opens the modify form with the id of the supplier on the panel's current row.
    EXPECT_EQ(modify.recordId, value(u"select id from jxc_ghsxx where ghs_sn='200001'"_s).toLongLong());

    // F5 with the panel open chooses the row, fills the box with the supplier's full name and sets
    // the party code used by the save.
    QTest::keyClick(box, Qt::Key_F5);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(box->text(), u"五金厂"_s);
    EXPECT_EQ(w().partyCode(), u"200001"_s);
    scan(u"6901"_s);
    save();
    EXPECT_EQ(value(u"select ghs_sn from jxc_jhd"_s), u"200001"_s);
}

TEST_F(EntryTest, CommandsOfWindowsNotYetInTheProgramSayNotYet)
{
    open();
    // These commands each show the same not-provided message while no form is registered under
    // their key.
    for (const QString &command : {u"btnAddOld"_s, u"btnAddNew"_s, u"btnImport"_s}) {
        SCOPED_TRACE(command.toStdString());
        m_messages.clear();
        w().runCommand(command);
        EXPECT_EQ(m_messages.texts(), QStringList{u"该功能尚未提供！"_s});
    }
    // F2 and F9 on the entry tab run the two goods commands.
    m_messages.clear();
    QTest::keyClick(child<QLineEdit>(u"tnote"_s), Qt::Key_F2);
    QTest::keyClick(child<QLineEdit>(u"tnote"_s), Qt::Key_F9);
    EXPECT_EQ(m_messages.texts(), (QStringList{u"该功能尚未提供！"_s, u"该功能尚未提供！"_s}));
    // A picker that is part of the program gets the entry; the window then
    // shows the lines it added.
    const OpenedLog &picker = standIn(u"TF_Cgjh_Add"_s, [this] {
        addLines(u"CJ"_s, u"CJ19040610001"_s, {{u"G2"_s, 2, 5}});
    });
    w().runCommand(u"btnAddOld"_s);
    EXPECT_EQ(picker.number, u"CJ19040610001"_s);
    EXPECT_EQ(grid(u"cxGridView"_s)->rowCount(), 1);
    EXPECT_EQ(w().dueEdit()->value(), 10);
}

TEST_F(EntryTest, TheEntryPrintTakesTheWindowsFieldsAndTheOperatorsLines)
{
    run(u"update jxc_ghsxx set ghs_lxr='王工', ghs_tele='0571-1', ghs_address='滨江' "
        "where ghs_sn='200001'"_s);
    open();
    // The name is given with spaces around it, and ghsName holds it trimmed.
    w().setParty(u"200001"_s, u" 五金厂 "_s);
    scan(u"6901"_s);
    addLines(u"CJ"_s, u"CJ19040610001"_s, {{u"G2"_s, 3, 5}}, u"张三"_s);
    child<QLineEdit>(u"tnote"_s)->setText(u"急件"_s);
    w().paidEdit()->setValue(8.5);
    const QMap<QString, QString> v = w().entryPrintVariables();
    // The amounts cover only the operator's own line: xxyf is due 10, xxsf is the 8.5 paid, and yf
    // and sf are the same two amounts in capitals.
    const QMap<QString, QString> expected{
        {u"comName"_s, Session::state().companyName}, {u"comTele"_s, Session::state().companyTele},
        {u"comAddress"_s, Session::state().companyAddress}, {u"ghsName"_s, u"五金厂"_s},
        {u"ghsLxr"_s, u"王工"_s}, {u"ghsTele"_s, u"0571-1"_s}, {u"ghsAddress"_s, u"滨江"_s},
        {u"jhDate"_s, u"2019-04-06"_s}, {u"Note"_s, u"急件"_s}, {u"checker"_s, {}},
        {u"chkrq"_s, {}}, {u"xxyh"_s, {}}, {u"xxyf"_s, u"10"_s}, {u"xxsf"_s, u"8.5"_s},
        {u"yf"_s, u"壹拾元整"_s}, {u"sf"_s, Text::getAmountInCapitals(u"8.50"_s)}};
    EXPECT_EQ(v, expected);
    int rows = -1;
    ModalScript script({{u"TF_Preview"_s, [&](QWidget *preview) {
                             auto *p = static_cast<TF_Preview *>(preview);
                             if (!p->document().dataRows.isEmpty())
                                 rows = int(p->document().dataRows.first().rows.size());
                             p->close();
                         }}});
    // The preview is opened modally and closed by the script. Its first dataset holds one row, the
    // operator's own line, and the print is logged.
    ASSERT_TRUE(w().setPrinPara(u"CJ19040610001"_s, DocumentWindow::PrintSource::Entry,
                                Report::Mode::Preview));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(logNotes(), QStringList{u"打印采购进货单"_s});
}

} // namespace

namespace {

using FrameTest = CgjhTest;

TEST_F(FrameTest, TheLastDocumentsDateStaysUnlessTheMenuOpensTheWindow)
{
    // With date source 1, an opening by another window keeps the date last shown and recomputes
    // the number for it.
    Session::state().paramDocDateSource = u"1"_s;
    open();
    w().dateEdit()->setValue(QDate(2019, 4, 3));
    // Opened again by another window: the date stays, its number follows.
    w().formActivate();
    EXPECT_EQ(w().entryDate(), u"2019-04-03"_s);
    EXPECT_EQ(text(u"jsn"_s), u"CJ19040310001"_s);
    // Opened from the menu: today, and the parameter is used up.
    w().setOpenedFromMenu(true);
    w().formActivate();
    EXPECT_EQ(w().entryDate(), u"2019-04-06"_s);
    EXPECT_FALSE(w().openedFromMenu());

    Session::state().paramDocDateSource = u"0"_s;
    // With date source 0, every opening resets the date to today.
    w().dateEdit()->setValue(QDate(2019, 4, 3));
    w().formActivate();
    EXPECT_EQ(w().entryDate(), u"2019-04-06"_s);
}

TEST_F(FrameTest, KeysGoToAnOpenPanelFirstAndEscClosesTheWindowOtherwise)
{
    open();
    auto *note = child<QLineEdit>(u"tnote"_s);
    w().partyPanel()->showAll();
    // Esc with a panel open closes only the panel, and the window stays.
    QTest::keyClick(note, Qt::Key_Escape);
    EXPECT_FALSE(w().partyPanel()->isVisible());
    EXPECT_TRUE(w().isVisible());
    // F5 with the panel open chooses its row and does not save.
    w().partyPanel()->showAll();
    QTest::keyClick(note, Qt::Key_F5);
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_FALSE(w().partyPanel()->isVisible());
    // F5 alone saves (here: nothing to save).
    QTest::keyClick(note, Qt::Key_F5);
    EXPECT_EQ(m_messages.texts(), QStringList{u"单据中没有业务发生，不能保存！"_s});
    QTest::keyClick(note, Qt::Key_Escape);
    EXPECT_FALSE(w().isVisible());
}

TEST_F(FrameTest, TheLowerPanelsAndTheBarcodePanelFollowTheHeight)
{
    open();
    auto *lower = child<QWidget>(u"RzPanel_Bott1"_s);
    const struct
    {
        int height, panel, barcodeTop;
    } cases[] = {{600, 245, 388}, {650, 245, 388}, {900, 320, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.height);
        w().resize(1000, c.height);
        w().formResize();
        EXPECT_EQ(lower->height(), c.panel);
        EXPECT_EQ(grid(u"cxGrid3View"_s)->height(), c.panel - 36);
        EXPECT_EQ(child<QWidget>(u"RzPanel_Bott2"_s)->height(), c.panel);
        EXPECT_EQ(w().barcodePanel()->x(), 16);
        // The barcode panel's top is checked only where a case gives one, here at 388 for the two
        // smaller heights.
        if (c.barcodeTop > 0) {
            EXPECT_EQ(w().barcodePanel()->y(), c.barcodeTop);
        }
    }
}

TEST_F(FrameTest, TheEntryPopupHidesAndShowsTheBarcodePanel)
{
    open();
    auto *popup = child<QMenu>(u"barPopupMenu1"_s);
    QAction *toggle = nullptr;
    for (QAction *a : popup->actions()) {
        if (a->objectName() == u"btnRTm"_s)
            toggle = a;
    }
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), u"隐藏条码输入面板(&Z)"_s);
    // Each trigger flips the panel's visibility and swaps the action's text between hide and show.
    toggle->trigger();
    EXPECT_FALSE(w().barcodePanel()->isVisible());
    EXPECT_EQ(toggle->text(), u"显示条码输入面板(&Z)"_s);
    toggle->trigger();
    EXPECT_TRUE(w().barcodePanel()->isVisible());
}

} // namespace
