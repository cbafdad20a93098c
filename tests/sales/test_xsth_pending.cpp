// The sales returns window's pending tab: the list as stored, the line
// commands on the pending return with its re-total, the deletes, the date
// change, review all and the review of one.
#include "xsth_support.h"

#include "../report/test_engine_support.h"
#include "modalscript.h"
#include "preview.h"
#include "reviewdialog.h"
#include "salesdialogs.h"

#include <QMenu>

using namespace Qt::Literals::StringLiterals;
using Sales::TF_ModiDateXs;

namespace {

class XsthPendingTest : public XsthTest
{
protected:
    // Switches to the pending tab, which loads the list of stored unreviewed returns.
    void showPending() { showTab(DocumentWindow::PendingTab); }
    // The numbers of the pending list, in the order shown.
    QStringList listed() { return xcolumn(u"cxGrid21View"_s, u"gl_djh"_s); }
};

TEST_F(XsthPendingTest, TheListShowsEveryOperatorsReturnsAsStoredAndSearchesByNumberNoteAndCustomer)
{
    // The last argument is the stored refund: a due of 9.9 with 5 refunded.
    const QString a = makeReturn(u"2025-03-05"_s, {{.goods = u"G1"_s, .qty = 3, .price = 3.3}}, 5);
    const QString b = makeDocument({.kind = u"XT"_s,
                                    .date = u"2025-03-04"_s,
                                    .partner = u"C2"_s,
                                    .lines = {{u"G4"_s, 1, 50}},
                                    .note = u"破损"_s,
                                    .operatorName = u"B"_s});
    showPending();
    // By date, then number.
    EXPECT_EQ(listed(), (QStringList{b, a}));
    // Stored values are shown negated. wfje is th_yfje − th_sfje: for a, -9.9 − (-5) = -4.9, and
    // for b, -50 − (-50) = 0.
    EXPECT_EQ(xcolumn(u"cxGrid21View"_s, u"th_yfje"_s), (QStringList{u"-50"_s, u"-9.9"_s}));
    EXPECT_EQ(xcolumn(u"cxGrid21View"_s, u"th_sfje"_s), (QStringList{u"-50"_s, u"-5"_s}));
    EXPECT_EQ(xcolumn(u"cxGrid21View"_s, u"wfje"_s), (QStringList{u"0"_s, u"-4.9"_s}));
    EXPECT_EQ(xcolumn(u"cxGrid21View"_s, u"kh_name"_s), (QStringList{u"批发乙"_s, u"零售甲"_s}));
    // The line grid follows the focused return, which is b, the first row.
    EXPECT_EQ(xcolumn(u"cxGrid22View"_s, u"g_sn"_s), QStringList{u"G4"_s});
    EXPECT_TRUE(x().commandEnabled(u"btnAdd"_s));
    saveScreenshot(x(), u"xsth_pending"_s);

    struct Case
    {
        const char *name;
        QString key;
        QString party;
        QStringList found;
    };
    // The number is matched on its last seven characters. Names match in part, codes match
    // exactly. "XS" matches no return.
    const Case cases[] = {
        {"number", a.right(7), {}, {a}},
        {"note", u"破损"_s, {}, {b}},
        {"customer name", {}, u"零售"_s, {a}},
        {"customer code", {}, u"C2"_s, {b}},
        {"nothing", u"XS"_s, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields are set in every case, so each case replaces the previous filter completely.
        part<QLineEdit>(u"tSptxt"_s)->setText(c.key);
        part<QLineEdit>(u"tGhsName"_s)->setText(c.party);
        x().runCommand(u"btnSearch3"_s);
        EXPECT_EQ(listed(), c.found);
    }
    // The last case left "XS" in the key. The list comes back empty, and the line commands turn
    // off with no return under the cursor.
    x().runCommand(u"btnSearch3"_s);
    EXPECT_FALSE(x().commandEnabled(u"btnAdd"_s));
    EXPECT_FALSE(x().commandEnabled(u"btnTab2Modi"_s));
    EXPECT_FALSE(x().commandEnabled(u"btnDele"_s));
}

TEST_F(XsthPendingTest, TheListRunsByDateBeforeNumber)
{
    const QString a = makeReturn(u"2025-03-05"_s, {{u"G4"_s, 1, 50}});
    // A number of a later day than the return's date.
    const QString b = makeDocument({.kind = u"XT"_s, .date = u"2025-03-03"_s, .partner = u"C1"_s,
                                    .lines = {{u"G5"_s, 1, 30}}, .number = u"XT25030510002"_s});
    showPending();
    EXPECT_EQ(listed(), (QStringList{b, a}));
}

TEST_F(XsthPendingTest, LineCommandsWorkOnThePendingReturnAndItsReTotalKeepsATypedRefund)
{
    struct Case
    {
        const char *name;
        QString paidDefault;
        QString header;
    };
    // Adding G4 at 50 to a due of 9.9 gives 59.9. Under "0" the refund follows that total. Under
    // "1" the stored refund of 5 is kept.
    const Case cases[] = {
        {"refund follows the due", u"0"_s, u"-59.9 -59.9"_s},
        {"refund typed", u"1"_s, u"-59.9 -5"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets the fixture, so both start from an empty database.
        TearDown();
        SetUp();
        Session::state().paramSalePaidDefault = c.paidDefault;
        const QString n = makeReturn(u"2025-03-04"_s, {{.goods = u"G1"_s, .qty = 3, .price = 3.3}}, 5);
        const qint64 id = returnIdOf(n);
        KeyStandIn::Seen picker;
        KeyStandIn::Seen editor;
        // When opened, the counting form writes G4 into the pending return, the way the picker
        // would.
        registerStandIn(u"TF_Xsth_Add"_s, picker, [&] {
            Documents::addPendingLines(u"XT"_s, id, lineInputs(u"XT"_s, {{u"G4"_s, 1, 50}}, u"2025-03-04"_s));
        });
        registerStandIn(u"TF_Xsth_Sele"_s, editor);
        showPending();
        x().runCommand(u"btnAdd"_s);
        ASSERT_EQ(picker.count, 1);
        // Here the picker gets the pending return's real header id, where the entry tab passes 0.
        EXPECT_EQ(picker.properties.value(u"headerId"_s).toLongLong(), id);
        EXPECT_EQ(row(u"select th_yfje, th_sfje from jxc_xsthd"_s), c.header);
        EXPECT_EQ(xcolumn(u"cxGrid22View"_s, u"g_sn"_s), (QStringList{u"G1"_s, u"G4"_s}));
        EXPECT_EQ(xcolumn(u"cxGrid21View"_s, u"th_yfje"_s), QStringList{u"-59.9"_s});

        xgrid(u"cxGrid22View"_s)->setCurrentRow(1);
        x().runCommand(u"btnTab2Modi"_s);
        ASSERT_EQ(editor.count, 1);
        EXPECT_EQ(editor.properties.value(u"headerId"_s).toLongLong(), id);
        // The editor gets the id of the line under the cursor, which is G4, row 1.
        EXPECT_EQ(editor.properties.value(u"lineId"_s).toLongLong(),
                  value(u"select id from jxc_xsthsp where g_sn='G4'"_s).toLongLong());
        // The editor's line stays under the cursor.
        EXPECT_EQ(xgrid(u"cxGrid22View"_s)->currentText(u"g_sn"_s), u"G4"_s);
    }
}

TEST_F(XsthPendingTest, DeletingTheLastLineTakesTheReturnAndDeletingTheReturnIsLogged)
{
    const QString n = makeReturn(u"2025-03-05"_s, {{u"G4"_s, 1, 50}, {u"G5"_s, 1, 30}});
    showPending();
    m_messages.queue(Dialogs::Answer::Yes);
    x().runCommand(u"btnDele"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"您确定要删除当前选中的商品吗！"_s});
    // With the cursor on the first line, G4's 50 goes and the header drops to -30.
    EXPECT_EQ(returnHeaders(), QStringList{n + u":0:-30:-30:1"_s});
    m_messages.queue(Dialogs::Answer::Yes);
    // Deleting the last remaining line removes the return itself.
    x().runCommand(u"btnDele"_s);
    EXPECT_EQ(returnHeaders(), QStringList());
    EXPECT_EQ(listed(), QStringList());

    const QString m = makeReturn(u"2025-03-05"_s, {{u"G4"_s, 1, 50}});
    // Refreshes the list so that the new return is under the cursor.
    x().runCommand(u"btnSearch3"_s);
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::No);
    x().runCommand(u"btn_Dele"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"您确定要删除“待审核”单据吗！"_s});
    // No leaves the return where it was.
    EXPECT_EQ(listed(), QStringList{m});
    m_messages.queue(Dialogs::Answer::Yes);
    x().runCommand(u"btn_Dele"_s);
    EXPECT_EQ(returnHeaders(), QStringList());
    EXPECT_EQ(value(u"select count(*) from jxc_xsthsp"_s), u"0"_s);
    EXPECT_EQ(logNotes().last(), u"删除顾客退货单："_s + m);
}

TEST_F(XsthPendingTest, TheDateChangeRenumbersTheReturnAndTakesItsNewCustomer)
{
    registerForm<TF_ModiDateXs>(u"TF_ModiDateXs"_s);
    const QString n = makeReturn(u"2025-03-05"_s, {{u"G4"_s, 1, 50}});
    showPending();
    // The script picks another date and another customer, then accepts with F5.
    ModalScript script({{u"TF_ModiDateXs"_s, [](QWidget *dialog) {
                             dialog->findChild<DateEdit *>(u"dateCg"_s)->setValue(QDate(2025, 3, 3));
                             auto *customers = dialog->findChild<QComboBox *>(u"comKh"_s);
                             customers->setCurrentIndex(customers->findText(u"批发乙"_s));
                             QTest::keyClick(dialog, Qt::Key_F5);
                         }}});
    x().runCommand(u"btn_Date"_s);
    EXPECT_TRUE(script.done());
    // The return gets that day's first number, and its lines follow the header.
    EXPECT_EQ(row(u"select gl_djh, th_xsrq, kh_sn from jxc_xsthd"_s), u"XT25030310001 2025-03-03 C2"_s);
    EXPECT_EQ(value(u"select gl_djh from jxc_xsthsp"_s), u"XT25030310001"_s);
    EXPECT_EQ(listed(), QStringList{u"XT25030310001"_s});
    // The header label picks up the new customer after the dialog closes.
    EXPECT_EQ(part<QLabel>(u"ghsname"_s)->text(), u"批发乙"_s);
    EXPECT_NE(n, u"XT25030310001"_s);
}

TEST_F(XsthPendingTest, TheDateDialogKeepsAForbiddenCustomerAndTheNumberOfAnUnchangedDate)
{
    registerForm<TF_ModiDateXs>(u"TF_ModiDateXs"_s);
    // unset leaves the refund at its default. C2 is forbidden only after the return exists.
    const QString n = makeReturn(u"2025-03-05"_s, {{u"G4"_s, 1, 50}}, unset, u"C2"_s);
    run(u"update jxc_khxx set kh_forbid=1 where kh_sn='C2'"_s);
    showPending();
    QString offered;
    ModalScript script({{u"TF_ModiDateXs"_s, [&](QWidget *dialog) {
                             offered = dialog->findChild<QComboBox *>(u"comKh"_s)->currentText();
                             QTest::keyClick(dialog, Qt::Key_F5);
                         }}});
    x().runCommand(u"btn_Date"_s);
    EXPECT_TRUE(script.done());
    // The dialog still shows the return's forbidden customer, where the entry lookup would leave
    // it out.
    EXPECT_EQ(offered, u"批发乙"_s);
    EXPECT_EQ(row(u"select gl_djh, th_xsrq, kh_sn from jxc_xsthd"_s), n + u" 2025-03-05 C2"_s);
    EXPECT_EQ(value(u"select gl_djh from jxc_xsthsp"_s), n);
}

TEST_F(XsthPendingTest, ThePendingReTotalCountsTheDiscountLine)
{
    Session::state().paramSalePaidDefault = u"0"_s;
    const QString n = makeReturn(u"2025-03-05"_s, {{u"G4"_s, 1, 50}, {u"G5"_s, 1, 30}, {u"00000000"_s, 1, -5}});
    showPending();
    ASSERT_TRUE(xgrid(u"cxGrid22View"_s)->locate(u"g_sn"_s, u"G5"_s));
    m_messages.queue(Dialogs::Answer::Yes);
    x().runCommand(u"btnDele"_s);
    // 50 + 30 − 5 = 75. Deleting G5 leaves 50 − 5 = 45, and the refund follows under default "0".
    EXPECT_EQ(returnHeaders(), QStringList{n + u":0:-45:-45:1"_s});
}

TEST_F(XsthPendingTest, ReviewAllReviewsTheReturnsAStockTakingDoesNotBlock)
{
    const QString a = makeReturn(u"2025-03-05"_s, {{.goods = u"G4"_s, .qty = 1, .price = 50}});
    const QString b = makeReturn(u"2025-03-05"_s, {{.goods = u"G1"_s, .qty = 3, .price = 3.3}});
    // c: a due of 10 with a refund of 4.
    const QString c = makeReturn(u"2025-03-05"_s, {{.goods = u"G2"_s, .qty = 1, .price = 10}}, 4);
    // An unreviewed stock taking of G1 stands in the way of the second.
    makeDocument({.kind = u"PD"_s, .date = u"2025-03-01"_s, .lines = {{u"G1"_s, 0}}});
    showPending();
    ASSERT_EQ(listed(), (QStringList{a, b, c}));
    m_messages.queue(Dialogs::Answer::Yes);
    x().runCommand(u"btn_Check"_s);
    EXPECT_EQ(m_messages.texts(),
              (QStringList{u"您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）"_s,
                           LedgerTexts::unreviewedStocktake}));
    // Only b, which holds G1, is held back. a and c are reviewed in the same run.
    EXPECT_EQ(listed(), QStringList{b});
    // Each keeps its stored refund; G2 comes back from half a piece.
    EXPECT_EQ(row(u"select k_djlx, k_yfje, k_sfje from jxc_ysyfk where gl_djh=?"_s, {c}), u"XT -10 -4"_s);
    // G2 rises from 0.5 by the one returned, G4 rises by one to 11, and G1 is untouched.
    EXPECT_DOUBLE_EQ(goodsState(u"G2"_s).stock, 1.5);
    EXPECT_DOUBLE_EQ(goodsState(u"G4"_s).stock, 11);
    EXPECT_DOUBLE_EQ(goodsState(u"G1"_s).stock, 100);
}

TEST_F(XsthPendingTest, TheReviewOfOneOpensTheReviewDialogOnTheFocusedReturnWithTheRight)
{
    const QString a = makeReturn(u"2025-03-05"_s, {{u"G4"_s, 1, 50}});
    const QString b = makeReturn(u"2025-03-05"_s, {{u"G5"_s, 1, 30}});
    // The review dialog's shape stands in for the return's own, made per use.
    int made = 0;
    // The fixture's list of registered names now includes this one.
    m_registered << u"TF_Xsth_Check"_s;
    // PerUse builds a new dialog each time the review is opened, so made counts the openings.
    FormRegistry::instance().add(
        u"TF_Xsth_Check"_s,
        [&made](QWidget *) -> FormDialog * {
            ++made;
            Frames::ReviewMember m{u"TF_Xsth_Check"_s, u"XT"_s, u"应收金额："_s, u"实收金额："_s, {},
                                   u"余款记入应收帐款"_s};
            return new Frames::ReviewDialog(m);
        },
        FormRegistry::Lifetime::PerUse);
    showPending();
    xgrid(u"cxGrid21View"_s)->locate(u"gl_djh"_s, b);
    auto *item = x().findChild<QAction *>(u"btnRCheck"_s);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), u"审核单据(&Z)"_s);
    {
        // F5 accepts the dialog with its defaults. The script finishing shows that it opened.
        ModalScript script({{u"TF_Xsth_Check"_s, [](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_F5); }}});
        item->trigger();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(made, 1);
    // Only the focused return b is reviewed, and a stays listed.
    EXPECT_EQ(value(u"select th_status from jxc_xsthd where gl_djh=?"_s, {b}), u"1"_s);
    EXPECT_EQ(listed(), QStringList{a});

    // Without the review right neither review runs.
    makeRole(u"100002"_s, {.xsgl = rightString({3, 13})});
    makeOperator(u"B"_s, u"100002"_s);
    loginAs(u"B"_s);
    showPending();
    EXPECT_FALSE(x().commandEnabled(u"btn_Check"_s));
    EXPECT_FALSE(x().commandEnabled(u"reviewOne"_s));
    // Changing and deleting an unreviewed return needs no further right.
    for (const QString &command :
         {u"btnAdd"_s, u"btnTab2Modi"_s, u"btnDele"_s, u"btn_Dele"_s, u"btn_Date"_s})
        EXPECT_TRUE(x().commandEnabled(command)) << command.toStdString();
    // Running the command directly still builds no dialog.
    x().runCommand(u"reviewOne"_s);
    EXPECT_EQ(made, 1);
}

TEST_F(XsthPendingTest, AFailedWriteAnywhereInAReviewLeavesTheBooksAsTheyWere)
{
    // Back-dated before a sale of G4, so that the review walks a later row.
    makeReturn(u"2025-03-03"_s, {{u"G4"_s, 2, 50}, {u"G1"_s, 3, 3.3}}, 60);
    const QString sale = makeDocument({.kind = u"XS"_s, .date = u"2025-03-04"_s, .partner = u"C1"_s,
                                       .lines = {{u"G4"_s, 1, 50}}});
    ASSERT_TRUE(Ledger::review(u"XS"_s, headerIdOf(sale)).done());
    showPending();
    const QString before = dump();
    bool reviewed = false;
    int failAt = 1;
    // As in the save test, attempt n fails on the nth write, up to 80 attempts.
    for (; failAt < 80 && !reviewed; ++failAt) {
        SCOPED_TRACE(failAt);
        int writes = 0;
        bool failed = false;
        Db::setWriteHook([&](const QString &) {
            if (++writes == failAt) {
                failed = true;
                throw std::runtime_error("disk full");
            }
        });
        m_messages.clear();
        m_messages.queue(Dialogs::Answer::Yes);
        x().runCommand(u"btn_Check"_s);
        Db::setWriteHook({});
        if (failed) {
            EXPECT_EQ(dump(), before);
            EXPECT_EQ(m_messages.texts().last(), u"disk full"_s);
            // The failed return stays listed, so the next attempt finds it again.
            EXPECT_EQ(listed().size(), 1);
        } else {
            reviewed = true;
        }
    }
    EXPECT_TRUE(reviewed);
    // The loop leaves failAt one past the attempt that succeeded, so the first success came at
    // attempt 10 or later. The review makes at least nine writes before finishing.
    EXPECT_GT(failAt, 10);
    EXPECT_EQ(listed(), QStringList());
    // The stored amounts come out negated: a due of 109.9 and a refund of 60.
    EXPECT_EQ(row(u"select k_yfje, k_sfje from jxc_ysyfk where k_djlx='XT'"_s), u"-109.9 -60"_s);
}

TEST_F(XsthPendingTest, ViewingPreviewsTheStoredReturnAndTheListPrintsTheLastSearch)
{
    const QString n = makeReturn(u"2025-03-05"_s, {{u"G4"_s, 1, 50}});
    makeReturn(u"2025-03-05"_s, {{u"G5"_s, 1, 30}}, unset, u"C2"_s);
    showPending();
    // Filters to the first return's customer, so the list print must leave the other one out.
    part<QLineEdit>(u"tGhsName"_s)->setText(u"零售甲"_s);
    x().runCommand(u"btnSearch3"_s);
    QList<QStringList> printed;
    auto take = [&](QWidget *preview) {
        printed << EngineTest::allTexts(static_cast<TF_Preview *>(preview)->document());
        preview->close();
    };
    // The same script takes both previews. The first shows the focused return, the second shows
    // the list from the last search.
    for (const QString &command : {u"btn_ChaKan2"_s, u"btn_Prin2"_s}) {
        ModalScript script({{u"TF_Preview"_s, take}});
        x().runCommand(command);
        EXPECT_TRUE(script.done()) << command.toStdString();
    }
    ASSERT_EQ(printed.size(), 2);
    const QString document = printed[0].join(u'|');
    EXPECT_TRUE(document.contains(n)) << document.toStdString();
    EXPECT_TRUE(document.contains(u"茶壶"_s)) << document.toStdString();
    // Only the preview of the document logs a print note; printing the list adds none.
    EXPECT_EQ(logNotes(), QStringList{u"打印顾客退货单"_s});
    const QString list = printed[1].join(u'|');
    EXPECT_TRUE(list.contains(u"待审核顾客退货单"_s)) << list.toStdString();
    EXPECT_TRUE(list.contains(u"零售甲"_s)) << list.toStdString();
    EXPECT_FALSE(list.contains(u"批发乙"_s)) << list.toStdString();
}

} // namespace
