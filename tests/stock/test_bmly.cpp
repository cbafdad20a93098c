// The requisition window on the document frame: scans at cost, the save with
// its department and total, the pending tab's reviews and deletes, the query
// and combined query tabs; its picker, line editor and date dialog; and
// screenshots of the four tabs, the barcode panel, the picker, the editor in
// 箱 and the date dialog.

#include "apppaths.h"
#include "clock.h"
#include "datagrid.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "formregistry.h"
#include "kitpicker.h"
#include "ledger/kitissue.h"
#include "ledger/commands.h"
#include "ledger/staging.h"
#include "ledgerfixture.h"
#include "lookuppickers.h"
#include "modalscript.h"
#include "services/session.h"
#include "stockdialogs.h"
#include "stockpickers.h"
#include "tf_bmly.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Stock from opening rows: G1 螺丝 120 at 2.00 (箱 ×12, barcode G1BOX, the
// unit row's g_pjjj 24.00), G2 螺母 10 at 5.00, G3 垫片 10 at 2.50 (箱 ×12,
// barcode G3BOX). Department 100002 is 生产部; operators admin and B.
// 2026-12-12, no review on save, costs shown.
class BmlyTest : public LedgerTest
{
protected:
    // Session flags are set before any goods exist and before the window is built, so whatever the
    // window reads when it is constructed or activated already sees them. Tests that need another
    // behaviour change a flag on the live session afterwards.
    void SetUp() override
    {
        LedgerTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
        Session::State &s = Session::state();
        // Cost right on: cost columns are shown. QueryViewsCancelAndTheCostRight turns it off and
        // then expects those columns hidden and print disabled.
        s.rightShowCost = u"1"_s;
        // With review on save off, a save leaves the document pending (ly_status 0).
        // ReviewOnSaveRefusedByAStockTakingLeavesTheDocumentPending sets it to "1".
        s.paramReviewOnSave = u"0"_s;
        s.paramAuxUnits = u"1"_s;
        // "0" makes an issue beyond stock a plain refusal. "1" turns the refusal into a yes/no
        // question, as the scan, review and picker cases show.
        s.paramAllowZeroStockIssue = u"0"_s;
        s.paramRoundTotals = u"0"_s;
        s.paramPrintOnSave = u"0"_s;
        s.paramNoPrintBeforeSave = u"0"_s;
        s.paramUseColour = u"1"_s;
        s.paramShowGoodsNote = u"1"_s;
        s.paramSearchOnEnter = u"0"_s;
        s.paramPickOnDoubleClick = u"0"_s;
        // G1 is priced at 2 and stocked at 120. The 箱 unit added next holds 12 of them, so a box
        // costs 12 × 2 = 24 and counts 12 in ly_zsl.
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 2, 120);
        addUnit(u"G1"_s, u"箱"_s, 12);
        addOpeningRow(u"G1"_s, u"2026-01-01"_s, 120, 2);
        makeGoods(u"G2"_s, u"螺母"_s, u"个"_s, 5, 10);
        addOpeningRow(u"G2"_s, u"2026-01-01"_s, 10, 5);
        makeGoods(u"G3"_s, u"垫片"_s, u"个"_s, 2.5, 10);
        addUnit(u"G3"_s, u"箱"_s, 12);
        addOpeningRow(u"G3"_s, u"2026-01-01"_s, 10, 2.5);
        // Gives every 箱 unit row a barcode of its goods code plus BOX (G1BOX, G3BOX) and a stored
        // average of 24. The editor shows that 24 when the line's unit is 箱.
        run(u"update jxc_goodsdw set g_sptm=g_sn||'BOX', g_pjjj=24 where dw_name='箱'"_s);
        // The combos and the pending list then show department 100002 as 生产部, which
        // chooseDepartment and several checks rely on.
        run(u"update jxc_dept set de_name='生产部' where de_sn='100002'"_s);
        // Operator B owns lines that must survive or force renumbering when admin works under the
        // same number.
        makeOperator(u"B"_s, u"100001"_s);
        m_window = std::make_unique<TF_Bmly>();
    }

    // The window is destroyed before the write hook is emptied and before the ledger fixture tears
    // down. Emptying the hook keeps one test's hook from carrying into the next.
    void TearDown() override
    {
        m_window.reset();
        Db::setWriteHook({});
        LedgerTest::TearDown();
    }

    TF_Bmly &w() { return *m_window; }

    // formActivate loads the entry before the window is shown. Calling open() again, as the
    // cost-right case does, re-reads the session flags.
    void open()
    {
        w().formActivate();
        w().show();
    }

    // Each statement runs in its own transaction, committed at once, so later reads on the default
    // connection see it.
    void run(const QString &sql, const QVariantList &params = {})
    {
        Db::Tx tx;
        Db::execSql(sql, params);
        tx.commit();
    }

    // EXPECT_NE is non-fatal: a missing child is reported with its object name, and nullptr is
    // returned.
    template<class T>
    static T *in(QWidget &form, const QString &name)
    {
        T *found = form.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    template<class T>
    T *child(const QString &name) { return in<T>(w(), name); }

    // Typing into tSptm and pressing Return is how every entry-tab line is added. One scan adds
    // one line of quantity 1 in the unit the code belongs to.
    void scan(const QString &code)
    {
        auto *box = child<QLineEdit>(u"tSptm"_s);
        box->setText(code);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Matches either the item data (the department code) or the visible text. The loop does not
    // stop, so the last match wins; with no match the combo is left as it was.
    void chooseDepartment(const QString &code)
    {
        auto *combo = child<QComboBox>(u"comDept"_s);
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemData(i).toString() == code || combo->itemText(i) == code)
                combo->setCurrentIndex(i);
        }
    }

    // "g_sn dw_name ly_sl ly_zsl ly_dj ly_zje" of the number's lines by id.
    QStringList lines(const QString &number)
    {
        // Prices and totals go through numberText, so 2.00 prints as 2 and 52.5 stays 52.5. A box
        // line reads "G1 箱 1 12 24 24": one box, 12 base units, price 24, total 24.
        QStringList out;
        for (const Db::Row r : Db::openQuerySelect(
                 u"select * from jxc_bmlysp where gl_djh=? order by id"_s, {number}))
            out << QStringList{r.text(u"g_sn"_s), r.text(u"dw_name"_s), r.text(u"ly_sl"_s),
                               r.text(u"ly_zsl"_s), Db::numberText(r.number(u"ly_dj"_s)),
                               Db::numberText(r.number(u"ly_zje"_s))}
                       .join(u' ');
        return out;
    }

    // When several headers share a number, this returns the lowest id.
    qint64 headerIdOf(const QString &number)
    {
        return value(u"select id from jxc_bmlyd where gl_djh=? order by id limit 1"_s, {number})
            .toLongLong();
    }

    // The gldjh label holds the number of the entry being edited, which moves on after a save or
    // on renumbering.
    QString entryNo() { return child<QLabel>(u"gldjh"_s)->text(); }

    std::unique_ptr<TF_Bmly> m_window;
};

// The opening number is LY, the fixture day 261212, then 10001. The barcode panel RzPanel_Tm is
// visible because auxiliary units are on.
TEST_F(BmlyTest, ScansAddALineAtCostPerUnit)
{
    open();
    EXPECT_EQ(entryNo(), u"LY26121210001"_s);
    EXPECT_TRUE(child<QWidget>(u"RzPanel_Tm"_s)->isVisible());
    scan(u"G1"_s);
    scan(u"G1BOX"_s);
    scan(u"G1"_s);
    // Repeated scans of G1 are not merged: each becomes its own line. The total is 2 + 24 + 2 =
    // 28.
    EXPECT_EQ(lines(entryNo()), (QStringList{u"G1 个 1 1 2 2"_s, u"G1 箱 1 12 24 24"_s,
                                            u"G1 个 1 1 2 2"_s}));
    EXPECT_DOUBLE_EQ(child<MoneyEdit>(u"tsfje"_s)->value(), 28);
    saveScreenshot(w(), u"bmly_barcode_panel"_s);

    scan(u"NOPE"_s);
    // An unknown barcode adds no line and only reports.
    EXPECT_EQ(m_messages.texts().last(), u"没有找到与该条码匹配的商品，请检查！"_s);

    // G3 has 10 in stock: a box of 12 is refused, or asked about.
    struct Case
    {
        const char *name;
        const char *allowZero;
        std::optional<Dialogs::Answer> answer;
        QString text;
        int added;
    };
    // G3 has 10 in stock, so one box of 12 is short. Flag "0" refuses with no question. Flag "1"
    // asks, and only Yes adds the line.
    const Case cases[] = {
        {"refused", "0", std::nullopt, u"库存数量小于领用数量，不能出库！"_s, 0},
        {"asked, No", "1", Dialogs::Answer::No, u"库存数量小于领用数量，领用后将产生负库存，继续领用吗?"_s, 0},
        {"asked, Yes", "1", Dialogs::Answer::Yes, u"库存数量小于领用数量，领用后将产生负库存，继续领用吗?"_s, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is changed without reopening the window, so it is read at scan time.
        Session::state().paramAllowZeroStockIssue = QString::fromLatin1(c.allowZero);
        // The count is taken on each pass because the Yes case grows the entry.
        const int before = lines(entryNo()).size();
        // Only the asking cases queue an answer; the refusal pops no question.
        if (c.answer)
            m_messages.queue(*c.answer);
        scan(u"G3BOX"_s);
        EXPECT_EQ(m_messages.texts().last(), c.text);
        EXPECT_EQ(lines(entryNo()).size(), before + c.added);
    }
}

// Save checks run in order: an empty entry first, then a missing department, then the question
// about pending status.
TEST_F(BmlyTest, SaveRefusesThenStoresTheOvertypedTotalUnderTheOpeningDaysNumber)
{
    open();
    m_messages.clear();
    w().runCommand(u"btnOK"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"单据中没有业务发生，不能保存！"_s});

    scan(u"G1"_s);
    scan(u"G2"_s);
    // Index -1 clears the department so the second check is reached with lines present.
    child<QComboBox>(u"comDept"_s)->setCurrentIndex(-1);
    m_messages.clear();
    w().runCommand(u"btnOK"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"请选择领用部门！"_s});

    chooseDepartment(u"100002"_s);
    // Date 2026-12-10 and total 6.5 are overtyped, while the lines sum to 7. The stored ly_zje is
    // the typed 6.5, and the number keeps the opening day 261212.
    child<DateEdit>(u"dateCg"_s)->setValue(QDate(2026, 12, 10));
    child<MoneyEdit>(u"tsfje"_s)->setValue(6.5);
    child<QLineEdit>(u"tnote"_s)->setText(u"急用"_s);
    m_messages.clear();
    // Yes answers the question whose text starts with 单据保存后处于“未审核”状态.
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnOK"_s);
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.texts().first().startsWith(u"单据保存后处于“未审核”状态"_s));
    // ly_status 0 because review on save is off; ly_flag is stored as 1.
    EXPECT_EQ(value(u"select gl_djh||' '||de_sn||' '||ly_rq||' '||ly_zje||' '||ly_note||' '||ly_status"
                    u"||' '||ly_flag from jxc_bmlyd"_s),
              u"LY26121210001 100002 2026-12-10 6.5 急用 0 1"_s);
    EXPECT_EQ(logNotes().last(), u"增加未审核部门领用单LY26121210001，共2种商品"_s);
    // A fresh entry.
    EXPECT_EQ(entryNo(), u"LY26121210002"_s);
    EXPECT_EQ(w().grid(u"cxGridView"_s)->rowCount(), 0);
}

// B's line is put under the window's current number before admin's first scan. That scan moves
// admin to a different number, and B's line stays under LY26121210001 with a_name B.
TEST_F(BmlyTest, AnotherOperatorsLinesUnderTheNumberForceAFreshOne)
{
    open();
    addLines(u"LY"_s, u"LY26121210001"_s, {{u"G2"_s, 1, 5}}, u"B"_s);
    scan(u"G1"_s);
    const QString moved = entryNo();
    EXPECT_NE(moved, u"LY26121210001"_s);
    chooseDepartment(u"100002"_s);
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnOK"_s);
    EXPECT_EQ(lines(moved), QStringList{u"G1 个 1 1 2 2"_s});
    EXPECT_EQ(value(u"select count(*) from jxc_bmlyd where gl_djh=?"_s, {moved}), u"1"_s);
    EXPECT_EQ(value(u"select a_name from jxc_bmlysp where gl_djh='LY26121210001'"_s), u"B"_s);
}

// The stocktake dated 2026-12-01 covers G1. The save still happens, but its review is refused:
// first comes the pending note mentioning 部门领用查询, then the stocktake text. The document stays at
// status 0 and G1's stock at 120.
TEST_F(BmlyTest, ReviewOnSaveRefusedByAStockTakingLeavesTheDocumentPending)
{
    Session::state().paramReviewOnSave = u"1"_s;
    makeDocument({u"PD"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 120}}});
    open();
    scan(u"G1"_s);
    chooseDepartment(u"100002"_s);
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnOK"_s);
    ASSERT_EQ(m_messages.texts().size(), 2);
    EXPECT_TRUE(m_messages.texts().first().contains(u"“部门领用查询”中取消审核"_s));
    EXPECT_EQ(m_messages.texts().at(1), LedgerTexts::unreviewedStocktake);
    EXPECT_EQ(value(u"select ly_status from jxc_bmlyd"_s), u"0"_s);
    EXPECT_EQ(goodsState(u"G1"_s).stock, 120);
}

// The entry holds G1 个, G2 and G1 箱 from admin, plus B's G1 ×4 at 2 under the same number.
TEST_F(BmlyTest, EntryDeleteTakesTheOperatorsLinesOfTheGoodsOnly)
{
    open();
    scan(u"G1"_s);
    scan(u"G2"_s);
    scan(u"G1BOX"_s);
    addLines(u"LY"_s, entryNo(), {{u"G1"_s, 4, 2}}, u"B"_s);
    DataGrid *g = w().grid(u"cxGridView"_s);
    // Row 0 is the first scanned goods, G1.
    g->setCurrentRow(0);
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnDel"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"您确定要删除当前选中的产品吗！"_s});
    // The delete removed both of admin's G1 lines, the 个 and the 箱, but kept B's G1 line and the
    // G2 line. The grid shows one row.
    EXPECT_EQ(lines(entryNo()), (QStringList{u"G2 个 1 1 5 5"_s, u"G1 个 4 4 2 8"_s}));
    EXPECT_EQ(g->rowCount(), 1);
}

TEST_F(BmlyTest, PendingReviewsOneByQuestionAndAllWithRefusals)
{
    // shortDoc asks for 50 of G2 while only 10 are in stock; a and c fit.
    const QString a = makeDocument({u"LY"_s, u"2026-12-01"_s, u"100002"_s, {{u"G1"_s, 5, 2}}});
    const QString shortDoc = makeDocument({u"LY"_s, u"2026-12-02"_s, u"100002"_s, {{u"G2"_s, 50, 5}}});
    const QString c = makeDocument({u"LY"_s, u"2026-12-03"_s, u"100001"_s, {{u"G2"_s, 2, 5}}});
    open();
    w().page()->setCurrentIndex(TF_Bmly::PendingTab);
    DataGrid *list = w().grid(u"cxGrid2View"_s);
    ASSERT_EQ(list->rowCount(), 3);
    // The supplier field tGhsName is hidden on the pending tab.
    EXPECT_FALSE(child<QWidget>(u"tGhsName"_s)->isVisibleTo(&w()));
    EXPECT_EQ(list->currentText(u"de_name"_s), u"生产部"_s);

    // Review one: the question, no dialog.
    list->setCurrentRow(0);
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    // reviewOne asks once and opens no dialog. Yes reviews a and takes 5 from G1: 120 − 5 = 115.
    w().runCommand(u"reviewOne"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"您确定要审核当前选中的单据吗！"_s});
    EXPECT_EQ(value(u"select ly_status from jxc_bmlyd where gl_djh=?"_s, {a}), u"1"_s);
    EXPECT_EQ(goodsState(u"G1"_s).stock, 115);
    ASSERT_EQ(list->rowCount(), 2);

    // Review all: the short one refused and left pending, the other reviewed.
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    // btn_Check asks once, then reviews each pending document. It reports the G2 shortage and
    // leaves shortDoc pending. The report is checked as a prefix of the shortage text.
    w().runCommand(u"btn_Check"_s);
    ASSERT_EQ(m_messages.texts().size(), 2);
    EXPECT_EQ(m_messages.texts().at(1), LedgerTexts::shortage(u"G2"_s, u"”：不能领用！"_s).left(
                                            m_messages.texts().at(1).size()));
    EXPECT_EQ(value(u"select ly_status from jxc_bmlyd where gl_djh=?"_s, {shortDoc}), u"0"_s);
    EXPECT_EQ(value(u"select ly_status from jxc_bmlyd where gl_djh=?"_s, {c}), u"1"_s);
    EXPECT_EQ(list->rowCount(), 1);

    // Negative stock allowed: the question, No leaves it pending.
    Session::state().paramAllowZeroStockIssue = u"1"_s;
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    m_messages.queue(Dialogs::Answer::No);
    w().runCommand(u"reviewOne"_s);
    EXPECT_EQ(m_messages.texts().size(), 2);
    EXPECT_EQ(value(u"select ly_status from jxc_bmlyd where gl_djh=?"_s, {shortDoc}), u"0"_s);
    saveScreenshot(w(), u"bmly_pending"_s);

    // 删除单据 logs.
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    // btn_Dele3 deletes the whole pending document after its own question and logs the number.
    w().runCommand(u"btn_Dele3"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"您确定要删除“待审核”单据吗！"_s});
    EXPECT_EQ(value(u"select count(*) from jxc_bmlyd where gl_djh=?"_s, {shortDoc}), u"0"_s);
    EXPECT_EQ(logNotes().last(), u"删除部门领用单："_s + shortDoc);
}

// A purchase of 120 at 3 on 2026-06-01 averages with 120 at 2 to 2.5 from that day on. The pending
// document of 2026-03-01 still costs G1 at 2.
TEST_F(BmlyTest, PendingLineCommandsCostAtThePendingDateAndTheLastLineTakesTheHeader)
{
    // The cost moves to 2.5 on 2026-06-01.
    postLedgerRow(u"cj"_s, u"2026-06-01"_s, u"G1"_s, 120, 3);
    const QString n = makeDocument({u"LY"_s, u"2026-03-01"_s, u"100002"_s, {{u"G2"_s, 1, 5}}});
    open();
    w().page()->setCurrentIndex(TF_Bmly::PendingTab);
    // 新增商品 through the picker: staged at the cost of the pending date.
    TF_Bmly_Add picker;
    GoodsPicker::Params p;
    p.target = GoodsPicker::Target::Pending;
    p.headerId = headerIdOf(n);
    // pendingDate is the date of the selected pending document, so the picker costs at 2026-03-01
    // and not today.
    p.date = w().pendingDate();
    EXPECT_EQ(p.date, u"2026-03-01"_s);
    picker.setParams(p);
    picker.formActivate();
    DataGrid *list = in<DataGrid>(picker, u"cxGridView"_s);
    ASSERT_TRUE(list->locate(u"g_sn"_s, u"G1"_s));
    // Quick pick by double click stages at the cost of the date.
    Session::state().paramPickOnDoubleClick = u"1"_s;
    // With quick pick on, a double click stages the row. btnOKClick then writes it under the
    // header, and the header total becomes 5 + 2 = 7.
    emit list->rowDoubleClicked(list->currentRow());
    picker.btnOKClick();
    EXPECT_EQ(lines(n), (QStringList{u"G2 个 1 1 5 5"_s, u"G1 个 1 1 2 2"_s}));
    EXPECT_EQ(number(u"select ly_zje from jxc_bmlyd where gl_djh=?"_s, {n}), 7);

    // 删除商品 down to the last line takes the header.
    w().runCommand(u"btnSearch3"_s);
    DataGrid *docLines = w().grid(u"cxGrid4View"_s);
    for (int i = 0; i < 2; ++i) {
        docLines->setCurrentRow(0);
        m_messages.queue(Dialogs::Answer::Yes);
        w().runCommand(u"btnDele"_s);
    }
    EXPECT_EQ(value(u"select count(*) from jxc_bmlyd"_s), u"0"_s);
}

TEST_F(BmlyTest, QueryViewsCancelAndTheCostRight)
{
    // One box of G1 at 24 (12 base units) and 2 of G2 at 5.
    const QString a = makeDocument({u"LY"_s, u"2026-12-12"_s, u"100002"_s,
                                    {{u"G1"_s, 1, 24, 12, u"箱"_s}, {u"G2"_s, 2, 5}}});
    ASSERT_TRUE(Ledger::review(u"LY"_s, headerIdOf(a)).done());
    open();
    w().page()->setCurrentIndex(TF_Bmly::QueryTab);
    DataGrid *docs = w().grid(u"cxGrid11View"_s);
    ASSERT_EQ(docs->rowCount(), 1); // the range end, today, is inside
    // zsl sums the quantities in their own units: 1 box + 2 = 3, not 12 + 2.
    EXPECT_EQ(docs->currentText(u"zsl"_s), u"3"_s);
    EXPECT_EQ(docs->footerText(u"djh"_s), u"记录数：1"_s);
    EXPECT_EQ(w().grid(u"cxGrid12View"_s)->rowCount(), 2);

    // 取消审核 outside the document view.
    w().setView(1);
    EXPECT_EQ(w().grid(u"cxGrid21View"_s)->rowCount(), 2);
    EXPECT_EQ(w().grid(u"cxGrid21View"_s)->footerText(u"de_name"_s), u"记录数：2"_s);
    EXPECT_EQ(w().grid(u"cxGrid22View"_s)->rowCount(), 1);
    m_messages.clear();
    w().runCommand(u"btn_UnChk"_s);
    // Cancelling review is refused outside the document view, with no question asked.
    EXPECT_EQ(m_messages.texts(), QStringList{u"取消审核只能在单据表进行！"_s});

    // The department filter.
    auto *dept = child<QComboBox>(u"comDeptcx"_s);
    EXPECT_EQ(dept->itemText(0), u"所有部门"_s);
    // Takes 普通部门 if it is listed, else the item after 所有部门. The row count expected is 2 only if
    // that item is 生产部; index 0 restores all departments.
    dept->setCurrentIndex(dept->findText(u"普通部门"_s) >= 0 ? dept->findText(u"普通部门"_s) : 1);
    w().runCommand(u"btnSearch2"_s);
    EXPECT_EQ(w().grid(u"cxGrid21View"_s)->rowCount(), dept->currentText() == u"生产部"_s ? 2 : 0);
    dept->setCurrentIndex(0);

    // Cancel in the document view.
    w().setView(0);
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    // In the document view the cancel asks, sets status 0 and logs the number.
    w().runCommand(u"btn_UnChk"_s);
    EXPECT_EQ(value(u"select ly_status from jxc_bmlyd"_s), u"0"_s);
    EXPECT_EQ(logNotes().last(), u"取消审核部门领用单："_s + a);

    // Without the cost right: no cost column and no query print.
    Session::state().rightShowCost = u"0"_s;
    // Reopening applies the cleared cost right: cost columns hide in the entry, query and combined
    // grids, and query print is disabled.
    open();
    EXPECT_FALSE(w().grid(u"cxGridView"_s)->isColumnShown(u"ly_dj"_s));
    EXPECT_FALSE(w().grid(u"cxGrid11View"_s)->isColumnShown(u"zje"_s));
    EXPECT_FALSE(w().combinedGrid()->isColumnShown(u"ly_zje"_s));
    EXPECT_FALSE(w().button(u"btn_Prin"_s)->isEnabled());
}

TEST_F(BmlyTest, CombinedQueryAndScreenshotsOfTheFourTabs)
{
    // One reviewed document on 12-05 with two goods and one pending document on 12-06.
    const QString a = makeDocument({u"LY"_s, u"2026-12-05"_s, u"100002"_s,
                                    {{u"G1"_s, 3, 2}, {u"G2"_s, 2, 5}}});
    ASSERT_TRUE(Ledger::review(u"LY"_s, headerIdOf(a)).done());
    makeDocument({u"LY"_s, u"2026-12-06"_s, u"100002"_s, {{u"G1"_s, 1, 2}}});
    open();
    // A fixed size keeps the screenshots of each tab comparable.
    w().resize(1100, 700);
    scan(u"G1"_s);
    saveScreenshot(w(), u"bmly_entry"_s);
    w().page()->setCurrentIndex(TF_Bmly::PendingTab);
    saveScreenshot(w(), u"bmly_pending_tab"_s);
    w().page()->setCurrentIndex(TF_Bmly::QueryTab);
    saveScreenshot(w(), u"bmly_query"_s);
    w().page()->setCurrentIndex(TF_Bmly::CombinedTab);
    DataGrid *g = w().combinedGrid();
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->currentText(u"ly_hhsl"_s), u"0"_s);
    child<QLineEdit>(u"tKey4"_s)->setText(u"螺母"_s);
    // F2 runs the combined search with the key 螺母 and narrows the grid to one row.
    QTest::keyClick(&w(), Qt::Key_F2);
    EXPECT_EQ(g->rowCount(), 1);
    saveScreenshot(w(), u"bmly_combined"_s);
}

TEST_F(BmlyTest, PickerAsksOnceForAShortBatchAndStagesAtCost)
{
    Session::State &s = Session::state();
    s.paramAllowZeroStockIssue = u"1"_s;
    // With G2 and G3 at zero stock, only G1 can be issued without going negative.
    run(u"update jxc_goods set g_kc=0 where g_sn in ('G2','G3')"_s);
    TF_Bmly_Add picker;
    GoodsPicker::Params p;
    // The entry is dated two days back; its number keeps its own day.
    p.number = u"LY26121210001"_s;
    p.date = u"2026-12-10"_s;
    // followDate false keeps the number on its own day while costs use 2026-12-10.
    p.followDate = false;
    picker.setParams(p);
    picker.formActivate();
    DataGrid *list = in<DataGrid>(picker, u"cxGridView"_s);
    ASSERT_EQ(list->rowCount(), 3);
    // The footer puts the word in the code column and the count, 3, in the name column.
    EXPECT_EQ(list->footerText(u"g_sn"_s), u"记录数"_s);
    EXPECT_EQ(list->footerText(u"g_name"_s), u"3"_s);
    list->selectAll();
    m_messages.queue(Dialogs::Answer::No);
    // Selecting all three asks a single question for the short batch, not one per short goods. No
    // stages only G1, at its cost of 2.
    picker.btnSeleClick();
    EXPECT_EQ(m_messages.texts(),
              QStringList{u"领用数量不能大于库存数量，领用后将产生负库存，继续领用吗?"_s});
    const Db::Rows staged = Staging::stagedRows();
    ASSERT_EQ(staged.count(), 1);
    EXPECT_EQ(staged[0].text(u"g_sn"_s), u"G1"_s);
    EXPECT_DOUBLE_EQ(staged[0].number(u"ts_dj"_s), 2);
    picker.resize(1100, 640);
    saveScreenshot(picker, u"bmly_picker"_s);
    picker.btnOKClick();
    EXPECT_EQ(lines(u"LY26121210001"_s), QStringList{u"G1 个 1 1 2 2"_s});

    // Without negative stock the short goods are not offered.
    s.paramAllowZeroStockIssue = u"0"_s;
    // Reactivating with the flag at "0" drops the zero-stock goods from the list, leaving G1.
    picker.formActivate();
    EXPECT_EQ(list->rowCount(), 1);
}

TEST_F(BmlyTest, EditorCostsABoxAtTwelveAndUnitsTakeTheirStoredAverage)
{
    // One line of 2 boxes of G1 at 24 under the fixture's number.
    addLines(u"LY"_s, u"LY26121210001"_s, {{u"G1"_s, 2, 24, 12, u"箱"_s}});
    const qint64 line = lineIds(u"LY"_s, u"LY26121210001"_s).first();
    TF_Bmly_Sele editor;
    LineEditor::Params p;
    p.mode = LineEditor::Mode::EntryLine;
    p.rowId = line;
    p.number = u"LY26121210001"_s;
    p.date = u"2026-12-12"_s;
    editor.setParams(p);
    editor.formActivate();
    auto *price = in<MoneyEdit>(editor, u"tgpjjj"_s);
    auto *unit = in<QComboBox>(editor, u"comDw"_s);
    EXPECT_EQ(unit->currentText(), u"箱"_s);
    EXPECT_DOUBLE_EQ(price->value(), 24);
    editor.show();
    saveScreenshot(editor, u"bmly_editor_box"_s);

    unit->setCurrentIndex(unit->findText(u"个"_s));
    emit unit->activated(unit->currentIndex());
    // Switching to 个 costs the base unit at 2, and going back to 箱 restores the stored 24, so the
    // price follows the chosen unit.
    EXPECT_DOUBLE_EQ(price->value(), 2);
    unit->setCurrentIndex(unit->findText(u"箱"_s));
    emit unit->activated(unit->currentIndex());
    EXPECT_DOUBLE_EQ(price->value(), 24);

    // Quantity 0, then beyond stock: 11 箱 = 132 > 120.
    auto *qty = in<QtyEdit>(editor, u"tsl"_s);
    qty->setValue(0);
    editor.btnOKClick();
    EXPECT_EQ(m_messages.texts().last(), u"数量不能为0，重新输入！"_s);
    qty->setValue(11);
    editor.btnOKClick();
    EXPECT_EQ(m_messages.texts().last(), u"库存数量小于销售数量，不能出库！"_s);
    qty->setValue(3);
    editor.btnOKClick();
    EXPECT_EQ(lines(u"LY26121210001"_s), QStringList{u"G1 箱 3 36 24 72"_s});
}

TEST_F(BmlyTest, EditingAPendingLineCostsItAtTheDocumentDateAndTakesItsOwner)
{
    // G1 costs 2 before 2026-06-01 and 2.50 after, so the March document takes 2.
    postLedgerRow(u"cj"_s, u"2026-06-01"_s, u"G1"_s, 120, 3); // cost 2.00 before, 2.50 after
    // B owns the single line, priced at 9.
    const QString n = makeDocument({u"LY"_s, u"2026-03-01"_s, u"100002"_s, {{u"G1"_s, 1, 9}},
                                    unset, unset, 1, {}, {}, u"B"_s});
    const qint64 line = lineIds(u"LY"_s, n).first();
    TF_Bmly_Sele editor;
    LineEditor::Params p;
    p.mode = LineEditor::Mode::PendingLine;
    p.rowId = line;
    p.headerId = headerIdOf(n);
    p.date = u"2026-03-01"_s;
    editor.setParams(p);
    editor.formActivate();
    // The stored price 9 is not loaded: the cost at the document's date.
    EXPECT_DOUBLE_EQ(in<MoneyEdit>(editor, u"tgpjjj"_s)->value(), 2);
    in<QtyEdit>(editor, u"tsl"_s)->setValue(4);
    // Four at 2 gives 8. The line passes to the editing operator, and the header total follows the
    // edit.
    editor.btnOKClick();
    EXPECT_EQ(lines(n), QStringList{u"G1 个 4 4 2 8"_s});
    EXPECT_EQ(value(u"select a_name from jxc_bmlysp where id=?"_s, {line}), u"admin"_s);
    EXPECT_EQ(number(u"select ly_zje from jxc_bmlyd where gl_djh=?"_s, {n}), 8);
}

TEST_F(BmlyTest, DateDialogRenumbersMovesTheLinesAndLeavesAReviewedSharerAlone)
{
    // The fixed clock puts today on 2024-03-20, while the documents are dated earlier in March.
    Clock::setFixed(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    makeDocument({u"LY"_s, u"2024-03-12"_s, u"100002"_s, {{u"G2"_s, 1, 5}}, unset, unset, 1, {},
                  u"LY24031210001"_s});
    const QString n = u"LY24031510002"_s;
    makeDocument({u"LY"_s, u"2024-03-15"_s, u"100002"_s, {{u"G1"_s, 2, 2}}, unset, unset, 1,
                  u"旧备注"_s, n});
    // A reviewed document carrying the same number.
    makeDocument({u"LY"_s, u"2024-03-15"_s, u"100001"_s, {{u"G2"_s, 3, 5}}, unset, unset, 1, {},
                  n, u"B"_s});
    const qint64 reviewedId =
        value(u"select max(id) from jxc_bmlyd where gl_djh=?"_s, {n}).toLongLong();
    // The highest id under n is marked reviewed, so the dialog edits the lower-id pending header.
    run(u"update jxc_bmlyd set ly_status=1 where id=?"_s, {reviewedId});
    const qint64 pendingId = value(u"select min(id) from jxc_bmlyd where gl_djh=?"_s, {n}).toLongLong();

    TF_ModiDateLy dialog;
    dialog.setDocument(u"LY"_s, pendingId);
    dialog.formActivate();
    auto *label = in<QLabel>(dialog, u"gldjh"_s);
    auto *date = in<DateEdit>(dialog, u"dateCg"_s);
    auto *dept = in<QComboBox>(dialog, u"comDept"_s);
    EXPECT_EQ(label->text(), n);
    EXPECT_EQ(dept->currentText(), u"生产部"_s);
    // The dialog's department combo has no item for adding a department.
    EXPECT_EQ(dept->findText(u"添加新部门..."_s), -1);
    date->setValue(QDate(2024, 3, 12));
    // dateCgExit is called directly because the test never moves focus. Moving to 03-12, where
    // 10001 is taken, gives 10002; returning to 03-15 restores n.
    dialog.dateCgExit();
    EXPECT_EQ(label->text(), u"LY24031210002"_s);
    date->setValue(QDate(2024, 3, 15));
    dialog.dateCgExit();
    EXPECT_EQ(label->text(), n);
    date->setValue(QDate(2024, 3, 12));
    dialog.dateCgExit();
    in<QLineEdit>(dialog, u"tnote"_s)->setText(u"改期"_s);
    dialog.show();
    saveScreenshot(dialog, u"bmly_date_dialog"_s);
    // Only the pending header and its G1 line move to the new number and date. The reviewed header
    // sharing n keeps its number, date and G2 line.
    dialog.btnSaveClick();
    EXPECT_EQ(value(u"select gl_djh||' '||ly_rq||' '||ly_note from jxc_bmlyd where id=?"_s, {pendingId}),
              u"LY24031210002 2024-03-12 改期"_s);
    EXPECT_EQ(value(u"select gl_djh||' '||ly_rq from jxc_bmlyd where id=?"_s, {reviewedId}),
              n + u" 2024-03-15"_s);
    EXPECT_EQ(lines(u"LY24031210002"_s), QStringList{u"G1 个 2 2 2 4"_s});
    EXPECT_EQ(lines(n), QStringList{u"G2 个 3 3 5 15"_s});
}

TEST_F(BmlyTest, TheAddDepartmentItemOpensTheDepartmentListWhichWritesBack)
{
    FormRegistry &forms = FormRegistry::instance();
    // The department list opens as a LookupPicker, so the window's add item has a form to open.
    forms.add(u"TF_Dept"_s, [](QWidget *owner) -> FormDialog * {
        return new LookupPicker(LookupPicker::kind(u"TF_Dept"_s), owner);
    });
    forms.add<TF_Bmly>(u"TF_Bmly"_s);
    auto *window = forms.form<TF_Bmly>(u"TF_Bmly"_s);
    window->formActivate();
    window->show();
    auto *combo = in<QComboBox>(*window, u"comDept"_s);
    EXPECT_EQ(combo->currentText(), u"默认部门"_s);
    const int add = combo->findText(u"添加新部门..."_s);
    // 添加新部门... is the last item of the combo.
    ASSERT_EQ(add, combo->count() - 1);

    // ModalScript answers the modal picker: it checks the caller word, picks 生产部 and confirms.
    // done() shows it ran.
    ModalScript script({{u"TF_Dept"_s, [](QWidget *w) {
        auto *picker = static_cast<LookupPicker *>(w);
        EXPECT_EQ(picker->callerWord(), u"bmly"_s);
        ASSERT_TRUE(picker->grid()->locate(u"de_name"_s, u"生产部"_s));
        picker->runAction(u"btnOK"_s);
    }}});
    combo->setCurrentIndex(add);
    emit combo->activated(add);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(combo->currentText(), u"生产部"_s);

    // A save takes the department written back.
    QLineEdit *box = window->findChild<QLineEdit *>(u"tSptm"_s);
    box->setText(u"G2"_s);
    QTest::keyClick(box, Qt::Key_Return);
    m_messages.queue(Dialogs::Answer::Yes);
    // The saved header carries 100002, the code of the department written back.
    window->runCommand(u"btnOK"_s);
    EXPECT_EQ(value(u"select de_sn from jxc_bmlyd"_s), u"100002"_s);
    // Both registrations are removed so later tests do not find these forms.
    forms.remove(u"TF_Bmly"_s);
    forms.remove(u"TF_Dept"_s);
}

// Without a kit picker registered, F3 reports the not-yet text.
TEST_F(BmlyTest, TheKitCommandTellsItIsNotThereYet)
{
    open();
    m_messages.clear();
    QTest::keyClick(&w(), Qt::Key_F3);
    EXPECT_EQ(m_messages.texts(), QStringList{FormRegistry::notYetText()});
}


// Twenty-one kits need 21 × 2 = 42 of G1 and 21 × 0.5 = 10.5 of G2. That is more G2 than the 10 in
// stock, hence the question. The kit's own stock of 1 is not subtracted.
TEST_F(BmlyTest, TheKitRequisitionIssuesTheIngredientsAtCostAfterTheQuestion)
{
    // Kit K1 五金套件 (own stock 1): G1 ×2 and G2 ×0.5; 21 kits want 10.5 of G2's 10.
    makeGoods(u"K1"_s, u"五金套件"_s, u"套"_s, 0, 1);
    run(u"update jxc_goods set g_tssp=1 where g_sn='K1'"_s);
    run(u"insert into jxc_plxx (g_sn, pl_gsn, pl_sl, a_name) values "
        u"('K1','G1',2,''), ('K1','G2',0.5,'')"_s);
    FormRegistry &forms = FormRegistry::instance();
    // Registering the kit picker under its key lets F3 open it this time.
    forms.add<TF_Spxs_Clsele>(KitPicker::formKey);
    open();
    scan(u"G3"_s);
    auto *note = child<QLineEdit>(u"tnote"_s);
    const struct
    {
        const char *name;
        Dialogs::Answer answer;
        QStringList lines;
    } cases[] = {
        {"No keeps the entry", Dialogs::Answer::No, {u"G3 个 1 1 2.5 2.5"_s}},
        {"Yes replaces it", Dialogs::Answer::Yes,
         {u"G1 个 42 42 2 84"_s, u"G2 个 10.5 10.5 5 52.5"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        m_messages.queue(c.answer);
        bool costShown = false;
        bool salePriceShown = true;
        // The script runs on each F3 and records the grid columns through the captured flags. It
        // sets 21 kits, and F5 in the kit grid confirms.
        ModalScript script({{KitPicker::formKey, [&](QWidget *form) {
                                 auto *picker = static_cast<TF_Spxs_Clsele *>(form);
                                 costShown = picker->kitGrid()->isColumnShown(u"g_pjjj"_s);
                                 salePriceShown = picker->kitGrid()->isColumnShown(u"g_sj"_s);
                                 picker->findChild<QtyEdit *>(u"tsl"_s)->setValue(21);
                                 saveScreenshot(*picker, u"bmly_kit_picker"_s);
                                 QTest::keyClick(picker->kitGrid()->view(), Qt::Key_F5);
                             }}});
        QTest::keyClick(&w(), Qt::Key_F3);
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(costShown);
        EXPECT_FALSE(salePriceShown);
        // Each pass asks the shortage question exactly once. No keeps the G3 line; Yes replaces it
        // with the ingredients at cost.
        EXPECT_EQ(m_messages.texts(), QStringList{KitIssue::shortQuestion});
        EXPECT_EQ(lines(entryNo()), c.lines);
    }
    // After Yes the note names the kit and its count, and the total is 84 + 52.5 = 136.5.
    EXPECT_EQ(note->text(), u"五金套件：【数量：21】  配料领用出库。"_s);
    EXPECT_DOUBLE_EQ(child<MoneyEdit>(u"tsfje"_s)->value(), 136.5);
    forms.remove(KitPicker::formKey);
}

} // namespace
