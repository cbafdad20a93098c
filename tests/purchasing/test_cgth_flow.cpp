// The purchase return window end to end: its keys, the rights that govern
// it, a return from entry through the review dialog to cancel review, the
// shortage at review, the query views and list prints, the picker and line
// editor on the entry and the pending tab, and screenshots.
#include "cgth_support.h"

#include "ledger/commands.h"
#include "ledger/staging.h"
#include "lookuppanel.h"
#include "preview.h"
#include "purchasedialogs.h"
#include "purchasepickers.h"

#include <QRadioButton>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString pendingSaveQuestion =
    u"单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，可以在“待审核\r\n\r\n"
    u"单据”面板中，进行修改及审核操作！"_s;

class CgthFlowTest : public CgthTest
{
protected:
    // An entry of the lines for supplier 200001, shown as the picker leaves it.
    void enter(const QList<Line> &lines)
    {
        w().setParty(u"200001"_s, u"五金厂"_s);
        addLines(u"CT"_s, w().entryNumber(), lines);
        w().openGridViewData(w().entryNumber());
        w().updateBottomJe();
    }
    void showQuery(int view)
    {
        w().page()->setCurrentIndex(DocumentWindow::QueryTab);
        child<QRadioButton>(QStringList{u"rDjb"_s, u"rHzb"_s, u"rMxb"_s}.at(view))->click();
    }
    double supplierBalance() { return partyBalanceField(u"ghs"_s, u"200001"_s); }
};

// F9 edits the focused supplier whether the panel shows or not, F5 saves on
// every tab and also while the supplier panel shows (it has no confirm key),
// F2 runs the query from any tab, Esc hides the panel, then closes.
TEST_F(CgthFlowTest, KeysSaveQueryEditTheSupplierAndClose)
{
    const OpenedLog &modify = standIn(u"TF_Ghsgl_Modi"_s);
    const qint64 supplierId = value(u"select id from jxc_ghsxx where ghs_sn='200001'"_s).toLongLong();
    open();
    LookupPanel *panel = w().partyPanel();
    auto *box = child<QLineEdit>(u"tghs"_s);
    box->setText(u"五金"_s);
    QTest::keyClick(box, Qt::Key_End);
    ASSERT_TRUE(panel->isVisible());
    ASSERT_EQ(panel->shownRowCount(), 1);

    QTest::keyClick(box, Qt::Key_F9);
    EXPECT_EQ(modify.count, 1);
    EXPECT_EQ(modify.recordId, supplierId);
    // F5 is the save: the panel chooses nothing.
    QTest::keyClick(box, Qt::Key_F5);
    EXPECT_EQ(m_messages.texts(), QStringList{u"单据中没有业务发生，不能保存！"_s});
    EXPECT_EQ(w().partyCode(), u"100001"_s);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(w().isVisible());

    // The panel closed: F9 still edits the focused supplier, from any tab.
    QTest::keyClick(grid(u"cxGridView"_s)->view(), Qt::Key_F9);
    EXPECT_EQ(modify.count, 2);
    EXPECT_EQ(modify.recordId, supplierId);
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    QTest::keyClick(grid(u"cxGrid21View"_s)->view(), Qt::Key_F9);
    EXPECT_EQ(modify.count, 3);

    // F5 on the pending tab saves the entry.
    w().page()->setCurrentIndex(DocumentWindow::EntryTab);
    enter({{u"G1"_s, 3, 10}});
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    QTest::keyClick(grid(u"cxGrid21View"_s)->view(), Qt::Key_F5);
    EXPECT_EQ(m_messages.texts(), QStringList{pendingSaveQuestion});
    EXPECT_EQ(headers(), QStringList{u"CT19040610001:0:-30:-30:1"_s});

    // F2 on the entry tab runs the query of reviewed returns.
    ASSERT_TRUE(Ledger::review(u"CT"_s, headerIdOf(u"CT19040610001"_s)).done());
    w().page()->setCurrentIndex(DocumentWindow::EntryTab);
    EXPECT_EQ(grid(u"cxGrid2View"_s)->rowCount(), 0);
    QTest::keyClick(grid(u"cxGridView"_s)->view(), Qt::Key_F2);
    EXPECT_EQ(column(grid(u"cxGrid2View"_s), u"djh"_s), QStringList{u"CT19040610001"_s});

    // Esc without a panel closes the window.
    QTest::keyClick(grid(u"cxGridView"_s)->view(), Qt::Key_Escape);
    EXPECT_FALSE(w().isVisible());
}

// Only the review (cggl 4) and cancel review (cggl 13) positions govern the
// window: entering, deleting, re-dating and adding goods are open to all,
// and the receipt's positions change nothing.
TEST_F(CgthFlowTest, OnlyReviewAndCancelReviewRightsGovernTheWindow)
{
    makeDocument({.kind = u"CT"_s, .date = u"2019-04-05"_s, .partner = u"200001"_s, .lines = {{u"G1"_s, 1, 10}}});
    const struct
    {
        QString cggl;
        bool review, cancel;
    } cases[] = {
        {rightString({3}), false, false},
        {rightString({3, 4}), true, false},
        {rightString({3, 13}), false, true},
        {rightString({4, 13}), true, true},
        {rightString({1, 2, 12, 16, 17}), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cggl.toStdString());
        makeRole(u"100009"_s, {c.cggl, {}, {}, {}, {}, {}});
        makeOperator(u"李四"_s, u"100009"_s);
        loginAs(u"李四"_s);
        Session::state().rightShowCost = u"1"_s;
        open();
        EXPECT_EQ(w().commandEnabled(u"btn_Check"_s), c.review);
        EXPECT_EQ(w().commandEnabled(u"btn_UnChk"_s), c.cancel);
        for (const QString &open : {u"btnOK"_s, u"btnAddOld"_s, u"btn_Dele"_s, u"btn_Date"_s,
                                    u"btn_ChaKan2"_s, u"btn_Prin2"_s, u"btn_Prin"_s, u"btn_Export"_s})
            EXPECT_TRUE(w().commandEnabled(open)) << open.toStdString();
        w().page()->setCurrentIndex(DocumentWindow::PendingTab);
        ASSERT_EQ(grid(u"cxGrid21View"_s)->rowCount(), 1);
        EXPECT_EQ(w().commandEnabled(u"reviewOne"_s), c.review);
        EXPECT_TRUE(w().commandEnabled(u"btnAdd"_s));
        EXPECT_TRUE(w().commandEnabled(u"btnTab2Modi"_s));
        EXPECT_TRUE(w().commandEnabled(u"btnDele"_s));
        w().close();
        run(u"delete from jxc_role where r_sn='100009'"_s);
        run(u"delete from jxc_admin where a_name='李四'"_s);
    }
}

// Saved, reviewed in the review dialog at 25 received back of 30, shown in
// 单据表, un-reviewed only there, and deleted while pending: the four log
// lines of the return.
TEST_F(CgthFlowTest, AReturnGoesFromTheEntryThroughTheReviewDialogToCancelReview)
{
    registerForm<Purchasing::TF_Cgth_Check>(u"TF_Cgth_Check"_s, FormRegistry::Lifetime::PerUse);
    // 20 of G1 in the stock ledger.
    makeDocument({.kind = u"CJ"_s, .date = u"2019-04-01"_s, .partner = u"100001"_s, .lines = {{u"G1"_s, 20, 10}}});
    ASSERT_TRUE(Ledger::review(u"CJ"_s, value(u"select id from jxc_jhd"_s).toLongLong()).done());
    const double balance = supplierBalance();
    const double stock = number(u"select g_kc from jxc_goods where g_sn='G1'"_s);
    ASSERT_EQ(stock, 20);
    open();
    enter({{u"G1"_s, 3, 10}});
    save();
    const QString n = u"CT19040610001"_s;
    EXPECT_EQ(headers(), QStringList{n + u":0:-30:-30:1"_s});

    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    ASSERT_EQ(grid(u"cxGrid21View"_s)->rowCount(), 1);
    QString due;
    double paidShown = 0;
    ModalScript script({{u"TF_Cgth_Check"_s, [&](QWidget *dialog) {
                             due = dialog->findChild<QLabel *>(u"sh_yfje"_s)->text();
                             auto *paid = dialog->findChild<MoneyEdit *>(u"tsfje"_s);
                             paidShown = paid->value();
                             paid->setValue(25);
                             saveScreenshot(*dialog, u"cgth_review_dialog"_s);
                             QTest::keyClick(dialog, Qt::Key_F5);
                         }}});
    w().runCommand(u"reviewOne"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(due, u"￥30.00"_s);
    EXPECT_EQ(paidShown, 30);
    EXPECT_EQ(headers(), QStringList{n + u":1:-30:-25:1"_s});
    EXPECT_EQ(grid(u"cxGrid21View"_s)->rowCount(), 0);
    EXPECT_DOUBLE_EQ(supplierBalance(), balance - 5);
    EXPECT_DOUBLE_EQ(number(u"select g_kc from jxc_goods where g_sn='G1'"_s), stock - 3);

    // 单据表 shows the amounts positive; cancel review only from there.
    showQuery(0);
    DataGrid *documents = grid(u"cxGrid2View"_s);
    ASSERT_EQ(documents->rowCount(), 1);
    EXPECT_EQ(documents->currentText(u"yfje"_s), u"30"_s);
    EXPECT_EQ(documents->currentText(u"sfje"_s), u"25"_s);
    EXPECT_EQ(documents->currentText(u"wfje"_s), u"-5"_s);
    EXPECT_EQ(text(u"gname"_s), n + u"  五金厂"_s);
    showQuery(2);
    m_messages.clear();
    w().runCommand(u"btn_UnChk"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"取消审核只能在单据表进行！"_s});
    EXPECT_EQ(headers(), QStringList{n + u":1:-30:-25:1"_s});
    showQuery(0);
    for (int i = 0; i < 3; ++i)
        m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btn_UnChk"_s);
    EXPECT_EQ(headers(), QStringList{n + u":0:-30:-25:1"_s});
    EXPECT_DOUBLE_EQ(supplierBalance(), balance);
    EXPECT_DOUBLE_EQ(number(u"select g_kc from jxc_goods where g_sn='G1'"_s), stock);
    EXPECT_EQ(documents->rowCount(), 0);

    // Deleted while pending.
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    ASSERT_EQ(grid(u"cxGrid21View"_s)->rowCount(), 1);
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btn_Dele"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"您确定要删除“待审核”单据吗！"_s});
    EXPECT_EQ(headers(), QStringList());
    EXPECT_EQ(returnLines(), QStringList());
    // After the receipt's own review line.
    EXPECT_EQ(logNotes().mid(1), (QStringList{u"增加未审核退货单CT19040610001，共1种商品"_s,
                                       u"采购退货单CT19040610001通过审核，共1种商品"_s,
                                       u"取消审核采购退货单：CT19040610001"_s,
                                       u"删除采购退货单：CT19040610001"_s}));
}

// A return taking more than the stock: refused without negative stock,
// asked with it (review all and review on save alike).
TEST_F(CgthFlowTest, AShortageAtReviewIsRefusedOrAskedByTheNegativeStockSetting)
{
    const QString shortage = u"该单据中至少一种商品库存不足，\r\n\r\n“G1"_s;
    const struct
    {
        const char *name;
        bool onSave;
        QString allowNegative;
        std::optional<Dialogs::Answer> answer;
        QString status;
    } cases[] = {
        {"review all, refused", false, u"0"_s, std::nullopt, u"0"_s},
        {"review all, asked, No", false, u"1"_s, Dialogs::Answer::No, u"0"_s},
        {"review all, asked, Yes", false, u"1"_s, Dialogs::Answer::Yes, u"1"_s},
        {"on save, refused", true, u"0"_s, std::nullopt, u"0"_s},
        {"on save, asked, Yes", true, u"1"_s, Dialogs::Answer::Yes, u"1"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        m_messages.clear();
        Session::State &s = Session::state();
        s.paramAllowZeroStockIssue = c.allowNegative;
        s.paramReviewOnSave = c.onSave ? u"1"_s : u"0"_s;
        open();
        enter({{u"G1"_s, 25, 10}});
        m_messages.queue(Dialogs::Answer::Yes);
        if (c.onSave && c.answer)
            m_messages.queue(*c.answer);
        w().runCommand(u"btnOK"_s);
        if (!c.onSave) {
            w().page()->setCurrentIndex(DocumentWindow::PendingTab);
            m_messages.queue(Dialogs::Answer::Yes);
            if (c.answer)
                m_messages.queue(*c.answer);
            w().runCommand(u"btn_Check"_s);
        }
        EXPECT_TRUE(m_messages.allAnswered());
        const QStringList shown = m_messages.texts();
        EXPECT_EQ(std::count_if(shown.cbegin(), shown.cend(),
                                [&](const QString &t) { return t.startsWith(shortage); }),
                  1)
            << shown.join(u'|').toStdString();
        ASSERT_EQ(headers().size(), 1);
        EXPECT_EQ(headers().first().section(u':', 1, 1), c.status);
    }
}

// The query of reviewed returns: 2 箱 of 12 count 24 in 汇总表, a return on
// the range's last day is in all three views, quantities show positive, and
// each view and the pending list print over their own list template.
TEST_F(CgthFlowTest, TheQueryViewsFindTheRangeEndAndPrintTheirLists)
{
    addUnit(u"G1"_s, u"箱"_s, 12);
    makeSupplier(u"200002"_s, u"木材行"_s);
    // Stock in the ledger to return from.
    makeDocument({.kind = u"CJ"_s,
                  .date = u"2019-01-02"_s,
                  .partner = u"200001"_s,
                  .lines = {{u"G1"_s, 100, 10}, {u"G2"_s, 100, 5}}});
    ASSERT_TRUE(Ledger::review(u"CJ"_s, value(u"select id from jxc_jhd"_s).toLongLong()).done());
    const QString onEnd = makeDocument({.kind = u"CT"_s,
                                        .date = u"2019-04-06"_s,
                                        .partner = u"200001"_s,
                                        .lines = {{u"G1"_s, 2, 120, 12, u"箱"_s}}});
    const QString onStart = makeDocument(
        {.kind = u"CT"_s, .date = u"2019-03-01"_s, .partner = u"200002"_s, .lines = {{u"G2"_s, 4, 5}}});
    const QString before = makeDocument(
        {.kind = u"CT"_s, .date = u"2019-02-28"_s, .partner = u"200001"_s, .lines = {{u"G1"_s, 1, 10}}});
    for (const QString &n : {before, onStart, onEnd})
        ASSERT_TRUE(Ledger::review(u"CT"_s, headerIdOf(n)).done()) << n.toStdString();
    makeDocument({.kind = u"CT"_s, .date = u"2019-04-05"_s, .partner = u"200001"_s, .lines = {{u"G2"_s, 1, 5}}});
    open();

    showQuery(0);
    DataGrid *documents = grid(u"cxGrid2View"_s);
    EXPECT_EQ(column(documents, u"djh"_s), (QStringList{onEnd, onStart}));
    EXPECT_EQ(column(documents, u"yfje"_s), (QStringList{u"240"_s, u"20"_s}));
    EXPECT_EQ(column(grid(u"cxGrid3View"_s), u"th_sl"_s), QStringList{u"2"_s});

    showQuery(1);
    DataGrid *summary = grid(u"cxGrid4View"_s);
    EXPECT_EQ(column(summary, u"g_sn"_s), (QStringList{u"G1"_s, u"G2"_s}));
    EXPECT_EQ(column(summary, u"sl"_s), (QStringList{u"24"_s, u"4"_s}));
    summary->setCurrentRow(0);
    w().setGoodsList();
    EXPECT_EQ(text(u"gname2"_s), u"螺丝"_s);
    EXPECT_EQ(column(grid(u"cxGrid1View"_s), u"gl_djh"_s), QStringList{onEnd});
    EXPECT_EQ(column(grid(u"cxGrid1View"_s), u"sl"_s), QStringList{u"24"_s});

    showQuery(2);
    DataGrid *detail = grid(u"cxGrid5View"_s);
    // In ledger order (the order of review).
    EXPECT_EQ(column(detail, u"gl_djh"_s), (QStringList{onStart, onEnd}));
    EXPECT_EQ(column(detail, u"sl"_s), (QStringList{u"4"_s, u"24"_s}));
    EXPECT_EQ(column(detail, u"zje"_s), (QStringList{u"20"_s, u"240"_s}));

    // The key box takes a supplier or a number.
    child<QLineEdit>(u"tchkKey"_s)->setText(u"木材"_s);
    w().runCommand(u"btnSearch2"_s);
    EXPECT_EQ(column(detail, u"gl_djh"_s), QStringList{onStart});
    child<QLineEdit>(u"tchkKey"_s)->clear();

    // Each view prints its rows under its dataset, the pending list too.
    struct Printed
    {
        QString name;
        int rows = -1;
    };
    QList<Printed> printed;
    auto take = [&](QWidget *preview) {
        auto *p = static_cast<TF_Preview *>(preview);
        const Report::Document &d = p->document();
        if (d.dataRows.isEmpty())
            printed << Printed{};
        else
            printed << Printed{d.dataRows.first().name, int(d.dataRows.first().rows.size())};
        p->close();
    };
    for (int view = 0; view < 3; ++view) {
        showQuery(view);
        ModalScript script({{u"TF_Preview"_s, take}});
        w().runCommand(u"btn_Prin"_s);
        EXPECT_TRUE(script.done());
    }
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    {
        ModalScript script({{u"TF_Preview"_s, take}});
        w().runCommand(u"btn_Prin2"_s);
        EXPECT_TRUE(script.done());
    }
    QStringList names;
    QList<int> rows;
    for (const Printed &p : printed) {
        names << p.name;
        rows << p.rows;
    }
    EXPECT_EQ(names, (QStringList{u"cgthdjb"_s, u"cgthhzb"_s, u"cgthmxb"_s, u"cgthdsh"_s}));
    EXPECT_EQ(rows, (QList<int>{2, 2, 2, 1}));
}

// The return's goods picker and line editor work on the entry (the lines
// under the entry number) and on the pending tab (the focused return,
// re-totalled negated); with no pending return 新增商品 adds nothing.
TEST_F(CgthFlowTest, ThePickerAndLineEditorWorkOnTheEntryAndThePendingTab)
{
    registerForm<TF_Cgth_Add>(u"TF_Cgth_Add"_s);
    registerForm<TF_Cgth_Sele>(u"TF_Cgth_Sele"_s);
    open();
    w().setParty(u"200001"_s, u"五金厂"_s);
    GoodsPicker::Params given;
    ModalScript pick({{u"TF_Cgth_Add"_s, [&](QWidget *form) {
                           auto *picker = static_cast<GoodsPicker *>(form);
                           given = picker->params();
                           Staging::addStagedRow(Staging::pickedRow(u"G1"_s, 3));
                           picker->btnOKClick();
                       }}});
    w().runCommand(u"btnAddOld"_s);
    EXPECT_TRUE(pick.done());
    EXPECT_EQ(given.target, GoodsPicker::Target::Entry);
    EXPECT_EQ(given.supplier, u"200001"_s);
    EXPECT_EQ(returnLines(), QStringList{u"CT19040610001:G1:3:30:admin"_s});
    EXPECT_EQ(w().dueEdit()->value(), 30);
    EXPECT_FALSE(child<QLineEdit>(u"tghs"_s)->isEnabled());

    auto typeQuantity = [](QWidget *form, const QString &qty) {
        auto *edit = form->findChild<QtyEdit *>(u"tsl"_s);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, qty);
    };
    ModalScript modify({{u"TF_Cgth_Sele"_s, [&](QWidget *form) {
                             auto *editor = static_cast<LineEditor *>(form);
                             EXPECT_EQ(editor->params().mode, LineEditor::Mode::EntryLine);
                             typeQuantity(form, u"2"_s);
                             editor->btnOKClick();
                         }}});
    w().runCommand(u"btnModi"_s);
    EXPECT_TRUE(modify.done());
    EXPECT_EQ(returnLines(), QStringList{u"CT19040610001:G1:2:20:admin"_s});
    EXPECT_EQ(w().dueEdit()->value(), 20);
    save();
    const QString n = u"CT19040610001"_s;
    EXPECT_EQ(headers(), QStringList{n + u":0:-20:-20:1"_s});

    // The pending tab: a line added to and a line changed in the focused return.
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    ASSERT_EQ(grid(u"cxGrid21View"_s)->rowCount(), 1);
    ModalScript pickPending({{u"TF_Cgth_Add"_s, [&](QWidget *form) {
                                  auto *picker = static_cast<GoodsPicker *>(form);
                                  given = picker->params();
                                  Staging::addStagedRow(Staging::pickedRow(u"G2"_s, 2));
                                  picker->btnOKClick();
                              }}});
    w().runCommand(u"btnAdd"_s);
    EXPECT_TRUE(pickPending.done());
    EXPECT_EQ(given.target, GoodsPicker::Target::Pending);
    EXPECT_EQ(given.headerId, headerIdOf(n));
    EXPECT_EQ(headers(), QStringList{n + u":0:-30:-30:1"_s});
    DataGrid *lines = grid(u"cxGrid22View"_s);
    ASSERT_EQ(lines->rowCount(), 2);
    EXPECT_EQ(grid(u"cxGrid21View"_s)->currentText(u"th_yfje"_s), u"-30"_s);

    run(u"update jxc_thsp set a_name='张三' where g_sn='G1'"_s);
    w().btnSearch2Click();
    lines->locate(u"g_sn"_s, u"G1"_s);
    ModalScript modifyPending({{u"TF_Cgth_Sele"_s, [&](QWidget *form) {
                                    auto *editor = static_cast<LineEditor *>(form);
                                    EXPECT_EQ(editor->params().mode, LineEditor::Mode::PendingLine);
                                    typeQuantity(form, u"4"_s);
                                    editor->btnOKClick();
                                }}});
    w().runCommand(u"btnTab2Modi"_s);
    EXPECT_TRUE(modifyPending.done());
    EXPECT_EQ(returnLines(), (QStringList{n + u":G1:4:40:admin"_s, n + u":G2:2:10:admin"_s}));
    EXPECT_EQ(headers(), QStringList{n + u":0:-50:-50:1"_s});
    EXPECT_EQ(lines->currentText(u"g_sn"_s), u"G1"_s);
    saveScreenshot(w(), u"cgth_pending_after_picker"_s);

    // The return deleted, nothing is focused: 新增商品 opens nothing.
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btn_Dele"_s);
    ASSERT_EQ(grid(u"cxGrid21View"_s)->rowCount(), 0);
    w().runCommand(u"btnAdd"_s);
    EXPECT_EQ(returnLines(), QStringList());
}

TEST_F(CgthFlowTest, ScreenshotsOfTheThreeTabsAndAWholeDocumentReturn)
{
    Session::state().paramUseColour = u"1"_s;
    Session::state().paramShowGoodsNote = u"1"_s;
    const QString reviewed = makeDocument({.kind = u"CT"_s,
                                           .date = u"2019-04-02"_s,
                                           .partner = u"200001"_s,
                                           .lines = {{u"G1"_s, 2, 10}, {u"G2"_s, 4, 5}},
                                           .paid = 25,
                                           .note = u"质量问题"_s});
    ASSERT_TRUE(Ledger::review(u"CT"_s, headerIdOf(reviewed)).done());
    makeDocument({.kind = u"CT"_s, .date = u"2019-04-05"_s, .partner = u"200001"_s, .lines = {{u"G2"_s, 3, 5}}});
    const QString receipt = makeDocument({.kind = u"CJ"_s,
                                          .date = u"2019-04-03"_s,
                                          .partner = u"200001"_s,
                                          .lines = {{u"G1"_s, 5, 10}, {u"G2"_s, 6, 5}},
                                          .note = u"四月第一批"_s});
    ASSERT_TRUE(Ledger::review(u"CJ"_s, value(u"select id from jxc_jhd"_s).toLongLong()).done());

    open();
    w().resize(1100, 680);
    enter({{u"G1"_s, 3, 10}});
    child<QLineEdit>(u"tnote"_s)->setText(u"包装破损"_s);
    saveScreenshot(w(), u"cgth_entry"_s);
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    saveScreenshot(w(), u"cgth_pending"_s);
    for (int view = 0; view < 3; ++view) {
        showQuery(view);
        saveScreenshot(w(), u"cgth_query_"_s + QStringList{u"rDjb"_s, u"rHzb"_s, u"rMxb"_s}.at(view));
    }
    EXPECT_EQ(grid(u"cxGrid2View"_s)->rowCount(), 1);

    // The whole-document return of the receipt, at the next opening.
    m_messages.queue(Dialogs::Answer::No);
    w().close();
    Session::handOver().returnDocNumber = receipt;
    open();
    EXPECT_EQ(grid(u"cxGridView"_s)->rowCount(), 2);
    EXPECT_EQ(w().dueEdit()->value(), 80);
    EXPECT_EQ(child<QLineEdit>(u"tnote"_s)->text(), u"四月第一批"_s);
    saveScreenshot(w(), u"cgth_whole_return"_s);
}

// The pending tab: the date change dialog re-dates and renumbers the return;
// deleting lines re-totals it negated, and the last line takes the header
// with it without a log line.
TEST_F(CgthFlowTest, PendingReturnsAreRedatedAndLoseTheirLines)
{
    registerForm<Purchasing::TF_ModiDateJh>(u"TF_ModiDateJh"_s);
    makeDocument({.kind = u"CT"_s,
                  .date = u"2019-04-05"_s,
                  .partner = u"200001"_s,
                  .lines = {{u"G1"_s, 1, 10}, {u"G2"_s, 2, 5}}});
    open();
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    ModalScript script({{u"TF_ModiDateJh"_s, [](QWidget *dialog) {
                             dialog->findChild<DateEdit *>(u"dateCg"_s)->setValue(QDate(2019, 4, 1));
                             QTest::keyClick(dialog, Qt::Key_F5);
                         }}});
    w().runCommand(u"btn_Date"_s);
    EXPECT_TRUE(script.done());
    const QString n = u"CT19040110001"_s;
    EXPECT_EQ(grid(u"cxGrid21View"_s)->currentText(u"gl_djh"_s), n);
    EXPECT_EQ(value(u"select th_thrq from jxc_thd"_s), u"2019-04-01"_s);

    DataGrid *lines = grid(u"cxGrid22View"_s);
    ASSERT_EQ(lines->rowCount(), 2);
    lines->locate(u"g_sn"_s, u"G1"_s);
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnDele"_s);
    EXPECT_EQ(headers(), QStringList{n + u":0:-10:-10:1"_s});
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnDele"_s);
    EXPECT_EQ(headers(), QStringList());
    EXPECT_EQ(grid(u"cxGrid21View"_s)->rowCount(), 0);
    // The last line was the return: it is logged as a deleted return.
    EXPECT_EQ(logNotes(), QStringList{u"删除采购退货单："_s + n});
}

// The entry previews the operator's lines with the window's fields; the
// pending and query tabs preview the stored return, with prices or without.
TEST_F(CgthFlowTest, TheEntryAndStoredReturnsPreviewOverTheReturnTemplates)
{
    const QString stored = makeDocument(
        {.kind = u"CT"_s, .date = u"2019-04-05"_s, .partner = u"200001"_s, .lines = {{u"G2"_s, 2, 5}}});
    open();
    enter({{u"G1"_s, 3, 10}});
    addLines(u"CT"_s, w().entryNumber(), {{u"G2"_s, 1, 5}}, u"张三"_s);
    EXPECT_EQ(w().entryPrintVariables().value(u"yf"_s), u"叁拾元整"_s);
    EXPECT_EQ(w().entryPrintVariables().value(u"ghsName"_s), u"五金厂"_s);
    QList<int> rows;
    auto take = [&](QWidget *preview) {
        auto *p = static_cast<TF_Preview *>(preview);
        rows << (p->document().dataRows.isEmpty() ? -1 : int(p->document().dataRows.first().rows.size()));
        p->close();
    };
    {
        ModalScript script({{u"TF_Preview"_s, take}});
        w().runCommand(u"btnPrin_X"_s);
        EXPECT_TRUE(script.done());
    }
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    {
        ModalScript script({{u"TF_Preview"_s, take}});
        w().runCommand(u"btn_ChaKan2"_s);
        EXPECT_TRUE(script.done());
    }
    // Reviewed, and seen again by an operator who may not see costs.
    ASSERT_TRUE(Ledger::review(u"CT"_s, headerIdOf(stored)).done());
    Session::state().rightShowCost = u"0"_s;
    showQuery(0);
    ASSERT_EQ(grid(u"cxGrid2View"_s)->rowCount(), 1);
    {
        ModalScript script({{u"TF_Preview"_s, take}});
        w().runCommand(u"btn_ChaKan"_s);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(rows, (QList<int>{1, 1, 1}));
    EXPECT_EQ(logNotes().count(u"打印采购退货单"_s), 3);
}

} // namespace
