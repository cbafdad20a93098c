// The sales window's query tab: the three views over a range, profit by the
// price right, cancel review and the whole-document return from the
// document view only, list prints, and the customer list of the pending and
// query tabs.
#include "spxs_support.h"

#include "../report/test_engine_support.h"
#include "ledger/commands.h"
#include "modalscript.h"
#include "preview.h"

#include <QRadioButton>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

class SpxsQueryTest : public SpxsTest
{
protected:
    void SetUp() override
    {
        SpxsTest::SetUp();
        // The end of the month, in the evening: found by a range ending on the 31st.
        m_late = makeDocument({u"XS"_s, u"2025-03-31"_s, u"C1"_s,
                               {{u"G1"_s, 2, 38, 12, u"箱"_s}, {u"G1"_s, 3, 3.5}}});
        run(u"update jxc_lsxsd set ls_xsrq='2025-03-31 18:00:00' where gl_djh='%1'"_s.arg(m_late));
        reviewSale(m_late);
        m_early = makeDocument({u"XS"_s, u"2025-03-02"_s, u"C2"_s, {{u"G4"_s, 1, 50}}});
        reviewSale(m_early);
    }
    void reviewSale(const QString &number)
    {
        const Ledger::Outcome o = Ledger::review(u"XS"_s, headerIdOf(number));
        ASSERT_TRUE(o.done()) << o.refusal.toStdString();
    }
    void showQuery()
    {
        open();
        w().page()->setCurrentIndex(DocumentWindow::QueryTab);
        child<DateEdit>(u"tdate11"_s)->setValue(QDate(2025, 3, 1));
        child<DateEdit>(u"tdate12"_s)->setValue(QDate(2025, 3, 31));
        w().runCommand(u"btnSearch1"_s);
    }
    QStringList documents() { return column(u"cxGrid11View"_s, u"djh"_s); }

    QString m_late;
    QString m_early;
};

TEST_F(SpxsQueryTest, TheViewsCoverTheWholeLastDayAndCountBaseUnits)
{
    showQuery();
    EXPECT_EQ(w().page()->tabText(DocumentWindow::QueryTab), u"商品销售查询"_s);
    EXPECT_EQ(documents(), (QStringList{m_late, m_early}));
    EXPECT_EQ(child<QLabel>(u"khmsg"_s)->text(), m_late + u" 零售甲"_s);
    // The ledger rows count the base unit.
    EXPECT_EQ(column(u"cxGrid12View"_s, u"sl"_s), (QStringList{u"24"_s, u"3"_s}));
    EXPECT_EQ(grid(u"cxGrid11View"_s)->footerText(u"kh_name"_s), u"记录数：2"_s);
    saveScreenshot(w(), u"spxs_query_documents"_s);

    // The summary counts the base unit: 2 boxes of 12 and 3 pieces.
    child<QRadioButton>(u"rHzb"_s)->click();
    EXPECT_EQ(column(u"cxGrid33View"_s, u"g_sn"_s), (QStringList{u"G1"_s, u"G4"_s}));
    EXPECT_EQ(column(u"cxGrid33View"_s, u"sl"_s), (QStringList{u"27"_s, u"1"_s}));
    EXPECT_EQ(column(u"cxGrid34View"_s, u"gl_djh"_s), (QStringList{m_late, m_late}));
    EXPECT_EQ(grid(u"cxGrid33View"_s)->footerText(u"g_sn"_s), u"记录数：2"_s);
    saveScreenshot(w(), u"spxs_query_summary"_s);

    // The detail view lists by date: the early sale, entered last, comes first.
    child<QRadioButton>(u"rMxb"_s)->click();
    EXPECT_EQ(column(u"cxGrid5View"_s, u"gl_djh"_s), (QStringList{m_early, m_late, m_late}));
    // Its profit: amount less cost (G4 50 at 20 is 30, 60%).
    DataGrid *detail = grid(u"cxGrid5View"_s);
    ASSERT_EQ(detail->rowCount(), 3);
    // The detail view's first footer cell is the caption alone.
    EXPECT_EQ(detail->footerText(u"gl_kdrq"_s), u"记录数："_s);
    const int g4 = detail->shownRows().first();
    EXPECT_EQ(detail->text(g4, u"g_sn"_s), u"G4"_s);
    EXPECT_EQ(detail->value(g4, u"lr"_s).toDouble(), 30);
    EXPECT_EQ(detail->value(g4, u"lrl"_s).toDouble(), 60);
    EXPECT_TRUE(detail->isColumnAllowed(u"lr"_s));
    saveScreenshot(w(), u"spxs_query_detail"_s);

    // A range ending the day before leaves the evening sale out.
    child<DateEdit>(u"tdate12"_s)->setValue(QDate(2025, 3, 30));
    child<QRadioButton>(u"rDjb"_s)->click();
    EXPECT_EQ(documents(), QStringList{m_early});
}

TEST_F(SpxsQueryTest, ProfitAndAmountsHideWithoutTheSalePriceRight)
{
    Session::state().rightShowSalePrice = u"0"_s;
    showQuery();
    EXPECT_FALSE(grid(u"cxGrid5View"_s)->isColumnAllowed(u"lr"_s));
    EXPECT_FALSE(grid(u"cxGrid11View"_s)->isColumnAllowed(u"yfje"_s));
    EXPECT_FALSE(w().button(u"btn_Prin3"_s)->isEnabled());
    EXPECT_FALSE(w().button(u"btn_Prin"_s)->isEnabled());
}

TEST_F(SpxsQueryTest, CancelReviewAndTheWholeReturnOnlyFromTheDocumentView)
{
    showQuery();
    for (const QString &view : {u"rHzb"_s, u"rMxb"_s}) {
        child<QRadioButton>(view)->click();
        m_messages.clear();
        w().runCommand(u"btn_UnChk"_s);
        w().runCommand(u"btn_Zdth"_s);
        EXPECT_EQ(m_messages.texts(),
                  (QStringList{u"取消审核只能在单据表进行！"_s, u"整单退货只能在单据表进行！"_s}));
    }
    EXPECT_EQ(Session::handOver().returnDocNumber, QString());

    // In the document view the cancel takes the sale back to pending.
    child<QRadioButton>(u"rDjb"_s)->click();
    grid(u"cxGrid11View"_s)->locate(u"djh"_s, m_early);
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btn_UnChk"_s);
    EXPECT_EQ(m_messages.texts(),
              QStringList{u"您的操作将取消当前选中的已审核单据：%1，确认吗？"_s.arg(m_early)});
    EXPECT_EQ(documents(), QStringList{m_late});
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    EXPECT_EQ(column(u"cxGrid2View"_s, u"gl_djh"_s), QStringList{m_early});
}

TEST_F(SpxsQueryTest, TheWholeReturnHandsTheFocusedNumberOverAndCancelAtTheCloseTakesItBack)
{
    showQuery();
    grid(u"cxGrid11View"_s)->locate(u"djh"_s, m_early);
    // An unsaved entry: the close asks, Cancel keeps the window.
    w().page()->setCurrentIndex(DocumentWindow::EntryTab);
    scan(u"G4"_s);
    ASSERT_EQ(grid(u"cxGridView"_s)->rowCount(), 1) << m_messages.texts().join(u'|').toStdString();
    w().page()->setCurrentIndex(DocumentWindow::QueryTab);
    grid(u"cxGrid11View"_s)->locate(u"djh"_s, m_early);
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Cancel);
    w().runCommand(u"btn_Zdth"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"当前单据还未保存，是否保存？"_s});
    EXPECT_TRUE(w().isVisible());
    EXPECT_EQ(Session::handOver().returnDocNumber, QString());

    m_messages.queue(Dialogs::Answer::No);
    w().runCommand(u"btn_Zdth"_s);
    EXPECT_FALSE(w().isVisible());
    EXPECT_EQ(Session::handOver().returnDocNumber, m_early);
    Session::handOver().returnDocNumber.clear();
}

TEST_F(SpxsQueryTest, TheDocumentListPrintIsTitledByTheCustomerBox)
{
    showQuery();
    const auto printed = [&] {
        QStringList texts;
        ModalScript script({{u"TF_Preview"_s, [&](QWidget *preview) {
                                 texts = EngineTest::allTexts(static_cast<TF_Preview *>(preview)->document());
                                 preview->close();
                             }}});
        w().runCommand(u"btn_Prin3"_s);
        EXPECT_TRUE(script.done());
        return texts;
    };
    EXPECT_TRUE(printed().contains(u"所有客户销售单据"_s));
    child<QLineEdit>(u"tKhName1"_s)->setText(u"零售甲"_s);
    w().runCommand(u"btnSearch1"_s);
    const QStringList texts = printed();
    EXPECT_TRUE(texts.contains(u"零售甲销售单据"_s)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(u"日期：2025-03-01 至 2025-03-31"_s)) << texts.join(u'|').toStdString();
}

TEST_F(SpxsQueryTest, TheCustomerListFiltersTakesACustomerAndRunsTheTabsQuery)
{
    showQuery();
    LookupPanel *list = w().secondPartyPanel();
    EXPECT_EQ(list->objectName(), u"RzPanel_Kh2"_s);
    auto *box = child<QLineEdit>(u"tKhName1"_s);
    box->setText(u"批发"_s);
    QTest::keyClick(box, Qt::Key_End);
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->shownRowCount(), 1);
    saveScreenshot(w(), u"spxs_query_customer_list"_s);
    // The query tab's chooser only shows the list: the filter stays.
    list->hidePanel();
    child<QToolButton>(u"btnGhsSele"_s)->click();
    EXPECT_EQ(list->shownRowCount(), 1);
    QTest::keyClick(box, Qt::Key_F5);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(box->text(), u"批发乙"_s);
    EXPECT_EQ(documents(), QStringList{m_early});

    // "全部客户" filters as if empty; the pending tab's chooser clears the filter.
    box->setText(u"全部客户"_s);
    QTest::keyClick(box, Qt::Key_End);
    const int all = list->shownRowCount();
    EXPECT_GE(all, 3);
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    EXPECT_FALSE(list->isVisible());
    auto *pendingBox = child<QLineEdit>(u"tGhsName"_s);
    pendingBox->setText(u"零售"_s);
    QTest::keyClick(pendingBox, Qt::Key_End);
    EXPECT_EQ(list->shownRowCount(), 1);
    child<QToolButton>(u"btnSearchGhs"_s)->click();
    EXPECT_EQ(list->shownRowCount(), all);
    QTest::keyClick(pendingBox, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(w().isVisible());
}

} // namespace
