// The requisition return window on the document frame: the outstanding
// tab's list, whole return and write-off, the save of a return with its
// department and negative amount, and screenshots of the four tabs.

#include "clock.h"
#include "apppaths.h"
#include "datagrid.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "ledgerfixture.h"
#include "services/session.h"
#include "tf_bmth.h"

#include <QComboBox>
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
        run(u"update jxc_dept set de_name='生产部' where de_sn='100002'"_s);
        makeOperator(u"B"_s, u"100001"_s);
        m_window = std::make_unique<TF_Bmth>();
    }

    void TearDown() override
    {
        m_window.reset();
        LedgerTest::TearDown();
    }

    TF_Bmth &w() { return *m_window; }

    void open()
    {
        w().formActivate();
        w().show();
    }

    void run(const QString &sql, const QVariantList &params = {})
    {
        Db::Tx tx;
        Db::execSql(sql, params);
        tx.commit();
    }

    QString requisition(const QList<Line> &lines)
    {
        const QString n = makeDocument({u"LY"_s, Clock::todayText(),
                                        u"100002"_s, lines});
        const qint64 id = value(u"select id from jxc_bmlyd where gl_djh=?"_s, {n}).toLongLong();
        EXPECT_TRUE(Ledger::reviewStockDocument(u"LY"_s, n, id).done());
        return n;
    }

    void click(const QString &name)
    {
        auto *b = w().findChild<QPushButton *>(name);
        ASSERT_NE(b, nullptr);
        b->click();
    }

    QStringList entry()
    {
        QStringList out;
        for (const Db::Row r : Db::openQuerySelect(
                 u"select * from jxc_bmlysp where gl_djh=? order by id"_s, {w().entryNumber()}))
            out << QStringList{r.text(u"a_name"_s), r.text(u"g_sn"_s), r.text(u"ly_sl"_s),
                               Db::numberText(r.number(u"ly_zje"_s)), r.text(u"gl_djh2"_s)}
                       .join(u' ');
        return out;
    }

    std::unique_ptr<TF_Bmth> m_window;
};

TEST_F(BmthTest, WholeReturnFillsTheEntryAndLocksTheDepartment)
{
    const QString r = requisition({{u"G1"_s, 10, 2}, {u"G2"_s, 5, 5}});
    run(u"update jxc_bmlysp set ly_hhsl=4 where gl_djh=? and g_sn='G1'"_s, {r});
    open();
    const QString number = w().entryNumber();
    ASSERT_TRUE(number.startsWith(u"LT"_s));
    addLines(u"LT"_s, number, {{u"G2"_s, 1, 5}});
    addLines(u"LT"_s, number, {{u"G2"_s, 2, 5}}, u"B"_s);

    w().page()->setCurrentIndex(TF_Bmth::OutstandingTab);
    DataGrid *list = w().outstandingGrid();
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->currentText(u"gl_djh"_s), r);
    EXPECT_EQ(list->currentValue(u"dtsl"_s).toDouble(), 11);
    EXPECT_EQ(w().outstandingLinesGrid()->rowCount(), 2);
    saveScreenshot(w(), u"bmth_outstanding"_s);

    click(u"btn_Zdrk4"_s);
    EXPECT_EQ(w().page()->currentIndex(), 0);
    EXPECT_EQ(w().entryNumber(), number);
    EXPECT_EQ(entry(), (QStringList{u"B G2 2 10 "_s, u"admin G1 6 12 "_s + r,
                                    u"admin G2 5 25 "_s + r}));
    auto *dept = w().findChild<QComboBox *>(u"comDept"_s);
    EXPECT_EQ(dept->currentText(), u"生产部"_s);
    EXPECT_FALSE(dept->isEnabled());
    saveScreenshot(w(), u"bmth_entry"_s);

    // Saved: the header stores minus the operator's total (B's line stays
    // B's entry), and the pending list shows it so.
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnOK"_s);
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
    const QString r = requisition({{u"G2"_s, 10, 5}});
    open();
    w().page()->setCurrentIndex(TF_Bmth::OutstandingTab);
    ASSERT_EQ(w().outstandingGrid()->rowCount(), 1);

    m_messages.queue(Dialogs::Answer::No);
    click(u"btn_Qxck"_s);
    EXPECT_EQ(w().outstandingGrid()->rowCount(), 1);
    m_messages.queue(Dialogs::Answer::Yes);
    const QString stockBefore = value(u"select g_kc from jxc_goods where g_sn='G2'"_s);
    click(u"btn_Qxck"_s);
    EXPECT_EQ(w().outstandingGrid()->rowCount(), 0);
    EXPECT_EQ(w().outstandingLinesGrid()->rowCount(), 0);
    EXPECT_EQ(value(u"select ly_qxsl from jxc_bmlysp where gl_djh=?"_s, {r}).toDouble(), 10);
    EXPECT_EQ(value(u"select g_kc from jxc_goods where g_sn='G2'"_s), stockBefore);
    EXPECT_EQ(m_messages.texts().last().left(12), u"您的操作将取消当前单据所有"_s.left(12));
}

} // namespace
