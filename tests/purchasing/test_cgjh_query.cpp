// The query tab of the purchase receipt window: its three views, cancel
// review, list prints, the whole-document return; and screenshots of the
// three tabs.
#include "cgjh_support.h"

#include "commands.h"
#include "datepreset.h"
#include "lookuppanel.h"
#include "preview.h"
#include "purchasing.h"
#include "tf_main.h"

#include <QRadioButton>
#include <QStackedWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// The fixture adds a 箱 unit of 12 for G1 and a second supplier. It makes three reviewed receipts
// (04-02, 04-06, 04-07), one pending receipt dated 04-03, and a reviewed return of G1 dated 04-05.
class QueryTest : public CgjhTest
{
protected:
    void SetUp() override
    {
        CgjhTest::SetUp();
        // With 12 to a 箱, the 2 箱 line of m_onEnd counts as 24 base units.
        addUnit(u"G1"_s, u"箱"_s, 12);
        makeSupplier(u"200002"_s, u"木材行"_s);
        // On the range's last day: 2 箱 × 12 and 3 个 of G1 from 五金厂.
        m_onEnd = makeDocument({u"CJ"_s, u"2019-04-06"_s, u"200001"_s,
                                {{u"G1"_s, 2, 120, 12, u"箱"_s}, {u"G1"_s, 3, 10}}});
        m_other = makeDocument({u"CJ"_s, u"2019-04-02"_s, u"200002"_s, {{u"G2"_s, 4, 5}}});
        // After the range, and one still pending.
        m_later = makeDocument({u"CJ"_s, u"2019-04-07"_s, u"200001"_s, {{u"G1"_s, 1, 10}}});
        m_pending = makeDocument({u"CJ"_s, u"2019-04-03"_s, u"200001"_s, {{u"G2"_s, 9, 5}}});
        // m_pending is not reviewed, so the query views leave it out and the pending tab still
        // lists it.
        for (const QString &n : {m_onEnd, m_other, m_later})
            review(n);
        // A return of G1 to 五金厂 inside the range.
        makeDocument({u"CT"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 1, 10}}});
        // The return is reviewed through Ledger directly, using the id of the single row in
        // jxc_thd. The ASSERT stops the test before any view is checked if that review fails.
        ASSERT_TRUE(
            Ledger::review(u"CT"_s, value(u"select id from jxc_thd"_s).toLongLong()).done());
    }

    void showQuery()
    {
        open();
        w().page()->setCurrentIndex(DocumentWindow::QueryTab);
    }
    // Values are collected from the shown rows in display order, so filtered-out rows are skipped.
    QStringList column(DataGrid *g, const QString &field)
    {
        QStringList out;
        for (int row : g->shownRows())
            out << g->text(row, field);
        return out;
    }

    QString m_onEnd, m_other, m_later, m_pending;
};

TEST_F(QueryTest, TheDocumentViewListsTheRangesReviewedReceiptsWithTheirLedgerRows)
{
    showQuery();
    EXPECT_EQ(child<DateEdit>(u"tdate1"_s)->dateText(), u"2019-04-01"_s);
    EXPECT_EQ(child<DateEdit>(u"tdate2"_s)->dateText(), u"2019-04-06"_s);
    EXPECT_TRUE(child<QRadioButton>(u"rDjb"_s)->isChecked());
    EXPECT_TRUE(child<QWidget>(u"RzPanel_Djb"_s)->isVisible());
    EXPECT_FALSE(child<QWidget>(u"RzPanel_Hzb"_s)->isVisible());
    DataGrid *documents = grid(u"cxGrid1View"_s);
    // Newest first; the receipt dated on the range's end is inside.
    EXPECT_EQ(column(documents, u"djh"_s), (QStringList{m_onEnd, m_other}));
    EXPECT_EQ(documents->footerText(u"ghs_name"_s), u"记录数：2"_s);
    // djmsg shows the current document's number and supplier, so the first row, m_onEnd, is
    // current on opening.
    EXPECT_EQ(text(u"djmsg"_s), m_onEnd + u" 五金厂"_s);
    // 24 is 2 箱 × 12 in base units; 3 is the line entered in base units.
    EXPECT_EQ(column(grid(u"cxGrid11View"_s), u"sl"_s), (QStringList{u"24"_s, u"3"_s}));

    documents->setCurrentRow(1);
    EXPECT_EQ(column(grid(u"cxGrid11View"_s), u"g_sn"_s), QStringList{u"G2"_s});

    // The supplier box filters; all time reaches the later receipt.
    child<QLineEdit>(u"tGhsname3"_s)->setText(u"五金"_s);
    child<DatePresetButton>(u"btnMenu1"_s)->applyPreset(DatePresets::Preset::AllTime);
    // The box keeps only 五金厂's receipts, so m_other drops out; all time brings in m_later.
    EXPECT_EQ(column(documents, u"djh"_s), (QStringList{m_later, m_onEnd}));
    EXPECT_EQ(child<DateEdit>(u"tdate2"_s)->dateText(), u"9999-12-31"_s);
}

TEST_F(QueryTest, TheSummaryCountsBaseUnitsAndItsLowerGridHoldsReceiptsAndReturns)
{
    // G1 created after G2: the summary still goes by code.
    run(u"update jxc_goods set id=id+1000 where g_sn='G1'"_s);
    showQuery();
    child<QRadioButton>(u"rHzb"_s)->click();
    EXPECT_TRUE(child<QWidget>(u"RzPanel_Hzb"_s)->isVisible());
    DataGrid *summary = grid(u"cxGrid21View"_s);
    EXPECT_EQ(column(summary, u"g_sn"_s), (QStringList{u"G1"_s, u"G2"_s}));
    // 27 is 24 + 3 base units and 270 is 2 × 120 + 3 × 10. The reviewed return of one G1 is not
    // taken off either figure.
    EXPECT_EQ(summary->text(0, u"sl"_s), u"27"_s);
    EXPECT_EQ(summary->text(0, u"zje"_s), u"270"_s);
    EXPECT_EQ(text(u"gname"_s), u"螺丝"_s);
    DataGrid *rows = grid(u"cxGrid22View"_s);
    // The lower grid holds G1's two receipt lines and the return line, marked cj and ct.
    EXPECT_EQ(column(rows, u"gl_flag"_s), (QStringList{u"cj"_s, u"cj"_s, u"ct"_s}));

    // A return's row is not previewed from here.
    rows->setCurrentRow(2);
    w().runCommand(u"btn_Chakan3"_s);
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(logNotes().filter(u"打印"_s), QStringList());
    // A receipt's row is.
    rows->setCurrentRow(0);
    ModalScript script({{u"TF_Preview"_s, [](QWidget *preview) { preview->close(); }}});
    w().runCommand(u"btn_Chakan3"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(logNotes().filter(u"打印"_s), QStringList{u"打印采购进货单"_s});

    child<QRadioButton>(u"rMxb"_s)->click();
    // The detail view lists one row per receipt line: two for m_onEnd and one for m_other.
    EXPECT_EQ(column(grid(u"cxGrid35View"_s), u"gl_djh"_s), (QStringList{m_onEnd, m_onEnd, m_other}));
}

TEST_F(QueryTest, CancelReviewOnlyInTheDocumentViewAndTheReceiptReturnsToPending)
{
    showQuery();
    child<QRadioButton>(u"rHzb"_s)->click();
    w().runCommand(u"btn_UnChk"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"取消审核只能在单据表进行！"_s});
    // The status is still 1, so the refused command undid nothing.
    EXPECT_EQ(value(u"select j_status from jxc_jhd where gl_djh=?"_s, {m_other}), u"1"_s);

    child<QRadioButton>(u"rDjb"_s)->click();
    grid(u"cxGrid1View"_s)->locate(u"djh"_s, m_other);
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btn_UnChk"_s);
    EXPECT_EQ(m_messages.texts(),
              QStringList{u"您的操作将取消当前选中的已审核单据：%1，确认吗？"_s.arg(m_other)});
    EXPECT_EQ(column(grid(u"cxGrid1View"_s), u"djh"_s), QStringList{m_onEnd});
    // m_other's review had added 4 of G2; cancelling takes the stock back to 0.
    EXPECT_EQ(goodsState(u"G2"_s).stock, 0);

    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    // m_other is back among the pending receipts, listed before m_pending.
    EXPECT_EQ(column(grid(u"cxGrid2View"_s), u"gl_djh"_s), (QStringList{m_other, m_pending}));
}

TEST_F(QueryTest, AListPrintHoldsTheRowsTheFilteredGridShows)
{
    showQuery();
    DataGrid *documents = grid(u"cxGrid1View"_s);
    documents->setHeaderFilter(u"ghs_name"_s, u"木材行"_s);
    int printed = -1;
    ModalScript script({{u"TF_Preview"_s, [&](QWidget *preview) {
                             auto *p = static_cast<TF_Preview *>(preview);
                             printed = int(p->document().dataRows.first().rows.size());
                             p->close();
                         }}});
    w().runCommand(u"btn_Prin3"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(printed, 1);
    // The grid keeps the user's filter and every row read.
    EXPECT_EQ(documents->shownRowCount(), 1);
    EXPECT_EQ(documents->rowCount(), 2);
    // The next query starts unfiltered.
    w().runCommand(u"btnSearch1"_s);
    EXPECT_FALSE(documents->isFiltered());

    const QString file = home() + u"/query.xlsx"_s;
    m_files.queue(file);
    w().runCommand(u"btn_Export3"_s);
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(QueryTest, TheWholeDocumentReturnOnlyFromTheDocumentViewAndCancelAtTheCloseClearsIt)
{
    showQuery();
    child<QRadioButton>(u"rMxb"_s)->click();
    w().runCommand(u"btn_Zdth"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"整单退货只能在单据表进行！"_s});
    EXPECT_EQ(Session::handOver().returnDocNumber, QString());

    // With an unsaved entry the close asks; Cancel keeps the window and
    // takes the return back.
    w().page()->setCurrentIndex(DocumentWindow::EntryTab);
    // The scan puts a line on the entry tab, so the window holds an unsaved document when the
    // return is asked for.
    scan(u"6901"_s);
    w().page()->setCurrentIndex(DocumentWindow::QueryTab);
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Cancel);
    w().runCommand(u"btn_Zdth"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"当前单据还未保存，是否保存？"_s});
    EXPECT_TRUE(w().isVisible());
    EXPECT_EQ(Session::handOver().returnDocNumber, QString());

    // Without a right of the purchase returns the command is off.
    makeRole(u"100009"_s, {rightString({1, 2, 12}), {}, {}, {}, {}, rightString({12})});
    makeOperator(u"李四"_s, u"100009"_s);
    loginAs(u"李四"_s);
    // The window is opened again after the new login so the new rights are applied.
    open();
    EXPECT_FALSE(w().button(u"btn_Zdth"_s)->isEnabled());
}

// The number waits in returnDocNumber after the window closed: the main
// window's activation, which clears it, does not run when a modal window
// closes.
TEST_F(QueryTest, TheWholeDocumentReturnHandsTheNumberOverThroughTheMainWindow)
{
    // Product info and the account set are set up before TF_Main is built, because the main window
    // depends on them.
    Session::initProductInfo();
    Session::State &s = Session::state();
    s.curDbFileName = u"jxc.db"_s;
    s.curAccountSetName = u"总店"_s;
    // The last document's date: the menu still opens the window on today.
    s.paramDocDateSource = u"1"_s;
    Purchasing::registerForms();
    m_registered << u"TF_Cgjh"_s;
    TF_Main main;
    main.setFormRegistry(FormRegistry::instance());

    QString date;
    // The script runs while TF_Cgjh is open modally. It reads the entry date, locates m_other in
    // the document view and starts the whole-document return.
    ModalScript script({{u"TF_Cgjh"_s, [&](QWidget *window) {
                             auto *cgjh = static_cast<TF_Cgjh *>(window);
                             date = cgjh->entryDate();
                             cgjh->page()->setCurrentIndex(DocumentWindow::QueryTab);
                             cgjh->grid(u"cxGrid1View"_s)->locate(u"djh"_s, m_other);
                             cgjh->runCommand(u"btn_Zdth"_s);
                         }}});
    // The menu command opens TF_Cgjh modally, so the script above runs before this call returns.
    main.runCommand(u"btn_Menu1_Btn1"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(date, u"2019-04-06"_s);
    EXPECT_EQ(Session::handOver().returnDocNumber, m_other);
    // A WindowActivate event sent to the main window, even with events processed, leaves the
    // number in place; only activate() clears it.
    QEvent activated(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&main, &activated);
    QCoreApplication::processEvents();
    EXPECT_EQ(Session::handOver().returnDocNumber, m_other);
    main.activate();
    EXPECT_EQ(Session::handOver().returnDocNumber, QString());
}

TEST_F(QueryTest, ScreenshotsOfTheThreeTabsAndTheViews)
{
    // G1's jxc_goodsdw rows get the barcode 6902 scanned below and a price of 118.
    run(u"update jxc_goodsdw set g_sptm='6902', g_pjjj=118 where g_sn='G1'"_s);
    Session::state().paramAuxUnits = u"1"_s;
    open();
    w().resize(1100, 680);
    scan(u"6901"_s);
    scan(u"6902"_s);
    child<QLineEdit>(u"tnote"_s)->setText(u"第一批到货"_s);
    saveScreenshot(w(), u"cgjh_entry"_s);
    // The barcode panel is still visible after the two scans.
    EXPECT_TRUE(w().barcodePanel()->isVisible());

    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    saveScreenshot(w(), u"cgjh_pending"_s);

    w().page()->setCurrentIndex(DocumentWindow::QueryTab);
    for (const QString &view : {u"rDjb"_s, u"rHzb"_s, u"rMxb"_s}) {
        child<QRadioButton>(view)->click();
        saveScreenshot(w(), u"cgjh_query_"_s + view);
    }
    // The last view clicked is rMxb, which leaves currentView at 2.
    EXPECT_EQ(w().currentView(), 2);
}

} // namespace
