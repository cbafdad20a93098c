// The sales returns window's query tab: the three views shown positive, the
// key that finds customers and numbers, the kept view, cancel review from
// the document view only, and the list prints.
#include "xsth_support.h"

#include "../report/test_engine_support.h"
#include "modalscript.h"
#include "preview.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// A return of 9.9 refunded 5 for C1 today, and one of 2 boxes and 3 pieces
// of G1 for C2 on 2025-03-31, both reviewed.
class XsthQueryTest : public XsthTest
{
protected:
    // Both returns are reviewed in SetUp, so the query tab has reviewed documents to list and
    // cancel review has something to undo.
    void SetUp() override
    {
        XsthTest::SetUp();
        // m_today has one line of 3 at 3.3, so 9.9 is due. The 5 paid leaves 4.9 unpaid, the
        // figures the first test checks.
        m_today = makeReturn(u"2025-03-05"_s, {{.goods = u"G4"_s, .qty = 3, .price = 3.3}}, 5);
        // The first G1 line is 2 boxes of 12 at 40 a box and the second is 3 pieces at 3.5. No
        // payment is given, and the customer is C2 instead of the default C1.
        m_late = makeReturn(u"2025-03-31"_s,
                            {{.goods = u"G1"_s, .qty = 2, .price = 40, .factor = 12, .unit = u"箱"_s},
                             {.goods = u"G1"_s, .qty = 3, .price = 3.5}},
                            unset, u"C2"_s);
        reviewReturn(m_today);
        reviewReturn(m_late);
    }
    // The range from 2025-03-01 to 2025-03-31 covers both returns. m_late lies on the last day, so
    // the end date must count inclusively.
    void showQuery()
    {
        showTab(DocumentWindow::QueryTab);
        part<DateEdit>(u"tdate1"_s)->setValue(QDate(2025, 3, 1));
        part<DateEdit>(u"tdate2"_s)->setValue(QDate(2025, 3, 31));
        x().runCommand(u"btnSearch2"_s);
    }
    // The numbers of the rows the document view shows, in the order shown.
    QStringList documents() { return xcolumn(u"cxGrid2View"_s, u"djh"_s); }

    QString m_today;
    QString m_late;
};

TEST_F(XsthQueryTest, TheThreeViewsShowTheReturnsPositiveToTheEndOfTheRange)
{
    showQuery();
    // The later return comes first, so the list runs newest first.
    EXPECT_EQ(documents(), (QStringList{m_late, m_today}));
    DataGrid *g = xgrid(u"cxGrid2View"_s);
    g->locate(u"djh"_s, m_today);
    // The located row is m_today: due 9.9, paid 5 and unpaid 9.9 - 5 = 4.9, all shown as positive
    // amounts.
    EXPECT_EQ(g->currentText(u"yfje"_s), u"9.9"_s);
    EXPECT_EQ(g->currentText(u"sfje"_s), u"5"_s);
    EXPECT_EQ(g->currentText(u"wfje"_s), u"4.9"_s);
    EXPECT_EQ(g->currentText(u"yhje"_s), u"0"_s);
    EXPECT_EQ(g->currentText(u"u_name"_s), QString());
    EXPECT_EQ(g->footerText(u"djh"_s), u"记录数：2"_s);
    // The label follows the current row and joins its number and customer name with two spaces.
    EXPECT_EQ(part<QLabel>(u"gname"_s)->text(), m_today + u"  零售甲"_s);
    // The lines grid follows the current document, here m_today's single line of 3.
    EXPECT_EQ(xcolumn(u"cxGrid3View"_s, u"th_sl"_s), QStringList{u"3"_s});
    saveScreenshot(x(), u"xsth_query_documents"_s);

    // The summary counts the base unit: 2 boxes of 12 and 3 pieces.
    part<QRadioButton>(u"rHzb"_s)->click();
    EXPECT_EQ(xcolumn(u"cxGrid4View"_s, u"g_sn"_s), (QStringList{u"G1"_s, u"G4"_s}));
    // G1 adds up to 2 × 12 + 3 = 27 pieces, and its amount is 2 × 40 + 3 × 3.5 = 80 + 10.5 = 90.5.
    EXPECT_EQ(xcolumn(u"cxGrid4View"_s, u"sl"_s), (QStringList{u"27"_s, u"3"_s}));
    EXPECT_EQ(xcolumn(u"cxGrid4View"_s, u"zje"_s), (QStringList{u"90.5"_s, u"9.9"_s}));
    EXPECT_EQ(xgrid(u"cxGrid4View"_s)->footerText(u"g_sn"_s), u"记录数：2"_s);
    // The lower grid lists the lines of the current summary row, G1 first. Both lines come from
    // m_late, and the box line reads as 24 pieces.
    EXPECT_EQ(xcolumn(u"cxGrid1View"_s, u"gl_djh"_s), (QStringList{m_late, m_late}));
    EXPECT_EQ(xcolumn(u"cxGrid1View"_s, u"sl"_s), (QStringList{u"24"_s, u"3"_s}));
    saveScreenshot(x(), u"xsth_query_summary"_s);

    part<QRadioButton>(u"rMxb"_s)->click();
    // The detail view gives one row for each line of each return, three in all, and each amount is
    // its quantity times its price.
    EXPECT_EQ(xcolumn(u"cxGrid5View"_s, u"gl_djh"_s), (QStringList{m_today, m_late, m_late}));
    EXPECT_EQ(xcolumn(u"cxGrid5View"_s, u"zje"_s), (QStringList{u"9.9"_s, u"80"_s, u"10.5"_s}));
    EXPECT_EQ(xgrid(u"cxGrid5View"_s)->footerText(u"gl_kdrq"_s), u"记录数：3"_s);
    saveScreenshot(x(), u"xsth_query_detail"_s);

    // A range ending the day before leaves the late return out of every view.
    part<DateEdit>(u"tdate2"_s)->setValue(QDate(2025, 3, 30));
    // Each view is selected in turn and must hold only m_today's share: one document, one goods
    // and one line.
    for (const auto &[radio, gridName] :
         {std::pair{u"rDjb"_s, u"cxGrid2View"_s}, std::pair{u"rHzb"_s, u"cxGrid4View"_s},
          std::pair{u"rMxb"_s, u"cxGrid5View"_s}}) {
        part<QRadioButton>(radio)->click();
        EXPECT_EQ(xgrid(gridName)->rowCount(), 1) << radio.toStdString();
    }
}

TEST_F(XsthQueryTest, TheKeyFindsCustomersAndNumbersInEveryView)
{
    showQuery();
    struct Case
    {
        const char *name;
        QString key;
        int documents;
        int goods;
        int rows;
    };
    // The name key matches only C2, giving its one return, one goods and two lines. C1, and the
    // last six characters of m_today's number, each find m_today alone.
    const Case cases[] = {
        {"customer name", u"批发"_s, 1, 1, 2},
        {"customer code", u"C1"_s, 1, 1, 1},
        {"number", m_today.right(6), 1, 1, 1},
        {"neither", u"无此"_s, 0, 0, 0},
    };
    // The key is set before each radio click and the counts are read straight after, so selecting
    // a view applies the key without a search command.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        part<QLineEdit>(u"tchkKey"_s)->setText(c.key);
        part<QRadioButton>(u"rDjb"_s)->click();
        EXPECT_EQ(xgrid(u"cxGrid2View"_s)->rowCount(), c.documents);
        part<QRadioButton>(u"rHzb"_s)->click();
        EXPECT_EQ(xgrid(u"cxGrid4View"_s)->rowCount(), c.goods);
        part<QRadioButton>(u"rMxb"_s)->click();
        EXPECT_EQ(xgrid(u"cxGrid5View"_s)->rowCount(), c.rows);
    }
}

TEST_F(XsthQueryTest, EnterInTheKeyBoxRunsTheQueryAndTypingOpensNoCustomerList)
{
    showQuery();
    auto *key = part<QLineEdit>(u"tchkKey"_s);
    key->setFocus();
    // Typing C2 must not open the customer list and must not filter yet; both returns stay listed
    // until Return runs the query.
    QTest::keyClicks(key, u"C2"_s);
    EXPECT_FALSE(x().secondPartyPanel()->isVisible());
    EXPECT_EQ(documents().size(), 2);
    QTest::keyClick(key, Qt::Key_Return);
    // After Return only C2's return is left, and the key keeps its text.
    EXPECT_EQ(documents(), QStringList{m_late});
    EXPECT_EQ(key->text(), u"C2"_s);

    x().page()->setCurrentIndex(DocumentWindow::PendingTab);
    // Typing into the pending tab's customer box opens no customer list either.
    QTest::keyClicks(part<QLineEdit>(u"tGhsName"_s), u"C1"_s);
    EXPECT_FALSE(x().secondPartyPanel()->isVisible());
}

TEST_F(XsthQueryTest, CancelReviewRunsFromTheDocumentViewOnlyAndTheTabKeepsItsView)
{
    showQuery();
    // From the summary view, cancel review only shows its message and leaves both returns listed.
    part<QRadioButton>(u"rHzb"_s)->click();
    m_messages.clear();
    x().runCommand(u"btn_UnChk"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"取消审核只能在单据表进行！"_s});
    EXPECT_EQ(documents().size(), 2);

    part<QRadioButton>(u"rDjb"_s)->click();
    xgrid(u"cxGrid2View"_s)->locate(u"djh"_s, m_late);
    m_messages.clear();
    // Answering No to the confirmation leaves the return reviewed.
    m_messages.queue(Dialogs::Answer::No);
    x().runCommand(u"btn_UnChk"_s);
    EXPECT_EQ(m_messages.texts(),
              QStringList{u"您的操作将取消当前选中的已审核单据：%1，确认吗？"_s.arg(m_late)});
    EXPECT_EQ(documents().size(), 2);
    m_messages.queue(Dialogs::Answer::Yes);
    // Yes cancels m_late. It leaves the query list, G1's stock drops back to 100 as the 27
    // returned pieces go out again, and no jxc_goodslist rows remain under its number.
    x().runCommand(u"btn_UnChk"_s);
    EXPECT_EQ(documents(), QStringList{m_today});
    EXPECT_DOUBLE_EQ(goodsState(u"G1"_s).stock, 100);
    EXPECT_EQ(value(u"select count(*) from jxc_goodslist where gl_djh=?"_s, {m_late}), u"0"_s);

    // The pending tab lists it again; back on the query tab the detail view
    // chosen last is shown again, its key emptied.
    part<QRadioButton>(u"rMxb"_s)->click();
    // The key is filled before leaving the tab, so the check on coming back shows that it was
    // emptied.
    part<QLineEdit>(u"tchkKey"_s)->setText(u"零售"_s);
    x().page()->setCurrentIndex(DocumentWindow::PendingTab);
    EXPECT_EQ(xcolumn(u"cxGrid21View"_s, u"gl_djh"_s), QStringList{m_late});
    x().page()->setCurrentIndex(DocumentWindow::QueryTab);
    EXPECT_TRUE(part<QRadioButton>(u"rMxb"_s)->isChecked());
    // View index 2 is the detail view. A fresh formActivate resets it to 0, the document view.
    EXPECT_EQ(x().currentView(), 2);
    EXPECT_EQ(part<QLineEdit>(u"tchkKey"_s)->text(), QString());
    // With the key emptied, the detail view again holds only m_today's one line.
    EXPECT_EQ(xgrid(u"cxGrid5View"_s)->rowCount(), 1);
    // A new opening starts on the document view.
    x().formActivate();
    x().page()->setCurrentIndex(DocumentWindow::QueryTab);
    EXPECT_TRUE(part<QRadioButton>(u"rDjb"_s)->isChecked());
    EXPECT_EQ(x().currentView(), 0);
}

TEST_F(XsthQueryTest, CancelReviewTakingTheGoodsOutAgainRefusesOrAsksWhenTheStockIsShort)
{
    // A sale takes every piece of G1 the late return brought back.
    const QString sale = makeDocument({.kind = u"XS"_s, .date = u"2025-03-31"_s, .partner = u"C2"_s,
                                       .lines = {{u"G1"_s, 127, 3.5}}});
    ASSERT_TRUE(Ledger::review(u"XS"_s, headerIdOf(sale)).done());
    struct Case
    {
        const char *name;
        QString allowNegative;
        QStringList texts;
        bool cancelled;
    };
    const QString confirm = u"您的操作将取消当前选中的已审核单据：%1，确认吗？"_s.arg(m_late);
    // The refused case runs first, so m_late is still reviewed when the asked case cancels it.
    const Case cases[] = {
        {"refused", u"0"_s, {LedgerTexts::shortage(u"G1"_s, u"”：不能出库！"_s)}, false},
        {"asked", u"1"_s, {LedgerTexts::shortage(u"G1"_s, u"”：出库将会出现负库存，是否继续？"_s), confirm}, true},
    };
    showQuery();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With the parameter at 0, cancel review stops at the shortage message. With 1, it warns
        // of negative stock, and the two Yes answers pass that question and then the confirmation.
        Session::state().paramAllowZeroStockIssue = c.allowNegative;
        xgrid(u"cxGrid2View"_s)->locate(u"djh"_s, m_late);
        m_messages.clear();
        m_messages.queue(Dialogs::Answer::Yes);
        m_messages.queue(Dialogs::Answer::Yes);
        x().runCommand(u"btn_UnChk"_s);
        EXPECT_EQ(m_messages.texts(), c.texts);
        EXPECT_EQ(documents().contains(m_late), !c.cancelled);
    }
    // Only the asked case took the 27 pieces out again, so the stock is 0 - 27 = -27.
    EXPECT_DOUBLE_EQ(goodsState(u"G1"_s).stock, -27);
}

TEST_F(XsthQueryTest, ADoubleClickPreviewsTheReturnOfTheDocumentOrOfAGoodsRowNotOfTheGoods)
{
    showQuery();
    struct Case
    {
        const char *name;
        QString radio;
        QString gridName;
        bool previews;
    };
    // Double-clicking a goods row of the summary previews nothing. The row grid under it, the
    // document view and the detail view each preview the return of the clicked row.
    const Case cases[] = {
        {"a return", u"rDjb"_s, u"cxGrid2View"_s, true},
        {"the goods of the summary", u"rHzb"_s, u"cxGrid4View"_s, false},
        {"a row of the goods", u"rHzb"_s, u"cxGrid1View"_s, true},
        {"a ledger row", u"rMxb"_s, u"cxGrid5View"_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        part<QRadioButton>(c.radio)->click();
        DataGrid *g = xgrid(c.gridName);
        ASSERT_GT(g->rowCount(), 0);
        g->setCurrentRow(0);
        QString previewed;
        // The script catches the modal preview, keeps its texts and closes it so the double click
        // returns. done() then tells whether a preview opened.
        ModalScript script({{u"TF_Preview"_s, [&](QWidget *preview) {
                                 previewed = EngineTest::allTexts(static_cast<TF_Preview *>(preview)->document())
                                                 .join(u'|');
                                 preview->close();
                             }}});
        emit g->rowDoubleClicked(0);
        EXPECT_EQ(script.done(), c.previews);
        if (c.previews)
            EXPECT_TRUE(previewed.contains(u"XT250"_s)) << previewed.toStdString();
    }
}

TEST_F(XsthQueryTest, CancelReviewNeedsItsRight)
{
    // The role's sales rights lack cancel review, so the command is disabled, and running it
    // anyway cancels nothing.
    makeRole(u"100002"_s, {.xsgl = rightString({3, 4})});
    makeOperator(u"B"_s, u"100002"_s);
    loginAs(u"B"_s);
    showQuery();
    EXPECT_FALSE(x().commandEnabled(u"btn_UnChk"_s));
    x().runCommand(u"btn_UnChk"_s);
    EXPECT_EQ(documents().size(), 2);
}

TEST_F(XsthQueryTest, AmountsAndListPrintsNeedTheSalePriceRight)
{
    // Without the sale price right, the amount columns are withheld, the amount label is hidden
    // and both list prints are disabled. On the entry tab the flag label and the paid amount box
    // stay hidden too.
    Session::state().rightShowSalePrice = u"0"_s;
    showQuery();
    EXPECT_FALSE(xgrid(u"cxGrid2View"_s)->isColumnAllowed(u"yfje"_s));
    EXPECT_FALSE(xgrid(u"cxGridView"_s)->isColumnAllowed(u"th_zje"_s));
    EXPECT_FALSE(part<QWidget>(u"lysje"_s)->isVisibleTo(&x()));
    EXPECT_FALSE(x().button(u"btn_Search"_s)->isEnabled());
    EXPECT_FALSE(x().button(u"btn_Prin2"_s)->isEnabled());
    x().page()->setCurrentIndex(DocumentWindow::EntryTab);
    x().setParty(u"C1"_s, u"零售甲"_s);
    enter({{u"G4"_s, 1, 50}});
    EXPECT_TRUE(part<QLabel>(u"lFlag"_s)->isHidden());
    EXPECT_TRUE(part<QWidget>(u"tssje"_s)->isHidden());
}

TEST_F(XsthQueryTest, EachViewPrintsItsListWithTheRangeAndViewingPreviewsTheReturn)
{
    showQuery();
    // Runs a print command, catches the preview it opens and returns all its texts joined by "|".
    // The check fails if no preview opened.
    const auto printed = [&](const QString &command) {
        QStringList texts;
        ModalScript script({{u"TF_Preview"_s, [&](QWidget *preview) {
                                 texts = EngineTest::allTexts(static_cast<TF_Preview *>(preview)->document());
                                 preview->close();
                             }}});
        x().runCommand(command);
        EXPECT_TRUE(script.done()) << command.toStdString();
        return texts.join(u'|');
    };
    for (const auto &[radio, title] :
         {std::pair{u"rDjb"_s, u"顾客退货单据表"_s}, std::pair{u"rHzb"_s, u"顾客退货汇总表"_s},
          std::pair{u"rMxb"_s, u"顾客退货明细表"_s}}) {
        part<QRadioButton>(radio)->click();
        const QString list = printed(u"btn_Search"_s);
        // Each list carries its own view's title and both ends of the range.
        EXPECT_TRUE(list.contains(title)) << list.toStdString();
        EXPECT_TRUE(list.contains(u"2025-03-01"_s)) << list.toStdString();
        EXPECT_TRUE(list.contains(u"2025-03-31"_s)) << list.toStdString();
    }
    part<QRadioButton>(u"rDjb"_s)->click();
    xgrid(u"cxGrid2View"_s)->locate(u"djh"_s, m_today);
    // Viewing the current document previews that return, with its number and customer.
    const QString document = printed(u"btn_ChaKan"_s);
    EXPECT_TRUE(document.contains(m_today)) << document.toStdString();
    EXPECT_TRUE(document.contains(u"零售甲"_s)) << document.toStdString();

    // The view shown exports to a spreadsheet.
    part<QRadioButton>(u"rHzb"_s)->click();
    const QString file = home() + u"/returns.xlsx"_s;
    // The queued file name answers the save dialog, so the export writes to that path without
    // prompting.
    m_files.queue(file);
    x().runCommand(u"btn_Export3"_s);
    EXPECT_TRUE(QFile::exists(file));
}

} // namespace
