// The sales window's pending tab: the list, re-totals, deletes and date
// changes by header id, review all, and the review and date change dialogs.
#include "spxs_support.h"

#include "../report/test_engine_support.h"
#include "ledger/commands.h"
#include "modalscript.h"
#include "preview.h"
#include "readability.h"
#include "salesdialogs.h"
#include "skins.h"

#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyle>

using namespace Qt::Literals::StringLiterals;
using Sales::TF_ModiDateXs;
using Sales::TF_Spxs_Check;

namespace {

class SpxsPendingTest : public SpxsTest
{
protected:
    // Opens the window before switching tabs, because the page widget that holds the pending tab
    // only exists once open() has run.
    void showPending()
    {
        open();
        w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    }
    // Returns the gl_djh column of the pending list grid in the order it is shown, so tests
    // compare both which sales are listed and their order.
    QStringList listed() { return column(u"cxGrid2View"_s, u"gl_djh"_s); }
    // G4, G5 and G6 at 50, 30 and 20 for C1, dated 2025-03-05.
    QString threeLines(double paid, int settlement)
    {
        // Returns the number of a sale whose lines add up to 50 + 30 + 20 = 100, so the caller
        // picks only the paid amount and the settlement; threeLines(60, 1), for example, leaves an
        // unpaid rest of 100 − 60 = 40.
        return makeDocument({u"XS"_s, u"2025-03-05"_s, u"C1"_s,
                             {{u"G4"_s, 1, 50}, {u"G5"_s, 1, 30}, {u"G6"_s, 1, 20}},
                             unset, paid, settlement});
    }
    void reviewSale(const QString &number)
    {
        // Reviews through the ledger rather than the window, so a test can then put a pending copy
        // under the number of an already reviewed sale; a refusal stops the test and prints its
        // text.
        const Ledger::Outcome o = Ledger::review(u"XS"_s, headerIdOf(number));
        ASSERT_TRUE(o.done()) << o.refusal.toStdString();
    }
    template<class T>
    T *in(QWidget &dialog, const QString &name)
    {
        // Records a failure that names the widget when the dialog has no child of that type and
        // name, and returns null in that case.
        T *found = dialog.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
};

// Sale a and sale b belong to different operators and different customers, so the list is checked
// to show every operator's pending sales; the unpaid rest of a is 100 − 60 = 40.
TEST_F(SpxsPendingTest, TheListShowsEveryOperatorsPendingSalesWithTheirUnpaidRest)
{
    const QString a = threeLines(60, 1);
    const QString b = makeDocument({u"XS"_s, u"2025-03-05"_s, u"C2"_s, {{u"G1"_s, 2, 3.5}},
                                    unset, unset, 1, u"送货上门"_s, {}, u"B"_s});
    showPending();
    EXPECT_EQ(w().page()->tabText(DocumentWindow::PendingTab), u"待审核销售单"_s);
    EXPECT_EQ(listed(), (QStringList{a, b}));
    EXPECT_EQ(column(u"cxGrid2View"_s, u"wfje"_s), (QStringList{u"40"_s, u"0"_s}));
    EXPECT_EQ(child<QLabel>(u"ghsname"_s)->text(), u"零售甲"_s);
    EXPECT_EQ(column(u"cxGrid3View"_s, u"g_sn"_s), (QStringList{u"G4"_s, u"G5"_s, u"G6"_s}));

    // The key box searches number and note, the party box the customer.
    child<QLineEdit>(u"tchkKey"_s)->setText(u"送货"_s);
    // btnSearch2 applies both boxes; with only the key box filled, the match comes from b's note
    // text, which neither number contains.
    w().runCommand(u"btnSearch2"_s);
    EXPECT_EQ(listed(), QStringList{b});
    child<QLineEdit>(u"tchkKey"_s)->clear();
    child<QLineEdit>(u"tGhsName"_s)->setText(u"零售"_s);
    w().runCommand(u"btnSearch2"_s);
    EXPECT_EQ(listed(), QStringList{a});
    // The all-customers entry in the party box works as no customer filter, so both sales come
    // back.
    child<QLineEdit>(u"tGhsName"_s)->setText(u"全部客户"_s);
    w().runCommand(u"btnSearch2"_s);
    EXPECT_EQ(listed(), (QStringList{a, b}));
    EXPECT_EQ(child<QLabel>(u"lExplain2"_s)->text(), u"“待审核”的销售单不会使库存减少，"_s);
    saveScreenshot(w(), u"spxs_pending"_s);
    auto *box = child<QLineEdit>(u"tGhsName"_s);
    box->setText(u"乙"_s);
    // Key_End in the party box opens the second party panel listing the matching customers; F5
    // then takes the match into the box and filters the list down to b.
    QTest::keyClick(box, Qt::Key_End);
    ASSERT_TRUE(w().secondPartyPanel()->isVisible());
    saveScreenshot(w(), u"spxs_pending_customer_list"_s);
    QTest::keyClick(box, Qt::Key_F5);
    EXPECT_EQ(box->text(), u"批发乙"_s);
    EXPECT_EQ(listed(), QStringList{b});
}

// In every skin the pending tab's blue explanation and party label and the
// entry's red number keep their colour and read on the window (4.5:1), and
// the barcode panel's two handles show on the panel: each has a shape of
// pixels at 3:1 against it.
TEST_F(SpxsPendingTest, NotesNumberAndBarcodeHandlesReadInEverySkin)
{
    using namespace Readability;
    // One pending sale is needed so that the party label has text to measure.
    threeLines(60, 1);
    // The guard puts back an empty style sheet and the style's standard palette when the test
    // ends, so the skins applied in the loop do not carry into later tests.
    AppPaths::installShipped(u":/shipped"_s);
    const auto plain = qScopeGuard([] {
        qApp->setStyleSheet(QString());
        qApp->setPalette(qApp->style()->standardPalette());
    });
    showPending();
    // Collects every lExplainN label; the party label is added after it, and its text must not be
    // empty or there would be no ink to measure.
    QList<QLabel *> notes = w().findChildren<QLabel *>(QRegularExpression(u"^lExplain\\d+$"_s));
    ASSERT_FALSE(notes.isEmpty());
    notes << child<QLabel>(u"ghsname"_s);
    ASSERT_FALSE(notes.constLast()->text().isEmpty());
    auto *number = child<QLabel>(u"gldjh"_s);
    QWidget *panel = w().barcodePanel();
    const QList<QLabel *> handles = {child<QLabel>(u"img_Tm"_s), child<QLabel>(u"img_Move"_s)};
    // Grabs the label as drawn, takes its background colour, then the text colour found against
    // that background, and requires 4.5:1 contrast and the expected hue; the failure message names
    // the skin, the label and both colours.
    const auto reads = [](const std::string &where, QLabel *label, Hue hue) {
        const QImage image = onScreen(label);
        const QColor back = ground(image);
        const QColor text = ink(image, back);
        EXPECT_GE(contrast(text, back), 4.5) << where << ' ' << text.name().toStdString() << " on "
                                             << back.name().toStdString();
        EXPECT_TRUE(hasHue(text, hue)) << where << ' ' << text.name().toStdString();
    };
    for (const QString &name : Skins::names()) {
        Skins::apply(name);
        // After a skin is applied, the tab is shown again and pending events are processed, so the
        // labels are repainted in the new skin before they are grabbed.
        w().page()->setCurrentIndex(DocumentWindow::PendingTab);
        QApplication::processEvents();
        for (QLabel *note : std::as_const(notes))
            reads(name.toStdString() + ' ' + note->objectName().toStdString(), note, Hue::Blue);
        if (name == u"DarkSide"_s || name == u"HighContrast"_s)
            saveScreenshot(w(), u"spxs_pending_"_s + name);

        // The entry tab holds the red number label and the barcode panel; the panel must be
        // visible there for its pixels to be grabbed.
        w().page()->setCurrentIndex(DocumentWindow::EntryTab);
        QApplication::processEvents();
        ASSERT_TRUE(panel->isVisible());
        reads(name.toStdString() + " gldjh", number, Hue::Red);
        // Each handle must have at least 40 pixels at 3:1 against the panel's background, which is
        // measured once per skin.
        const QColor back = ground(onScreen(panel));
        for (QLabel *handle : handles)
            EXPECT_GE(pixelsStandingOut(onScreen(handle), back, 3.0), 40)
                << name.toStdString() << ' ' << handle->objectName().toStdString();
        if (name == u"HighContrast"_s)
            saveScreenshot(w(), u"spxs_entry_"_s + name);
    }
}

TEST_F(SpxsPendingTest, ReTotallingLeavesTheDiscountLineOutOfTheDueAndKeepsAPaidRestWhenItMay)
{
    // Each case sets the settlement and the paid-default parameter; header holds due:paid after a
    // line of 20 was added to a three-line sale of 100.
    const struct
    {
        const char *name;
        int settlement;
        QString paidDefault;
        QString header; // due:paid after a line of 20 was added
    } cases[] = {
        {"at the paid amount, discount line of -10", 0, u"1"_s, u"120:110"_s},
        {"rest to the account, paid defaults to zero: due only", 1, u"1"_s, u"120:60"_s},
        {"rest to the account, paid follows the due", 1, u"0"_s, u"120:120"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown and SetUp give each case fresh books, because the cases change a session
        // parameter and each adds its own sale.
        TearDown();
        SetUp();
        Session::state().paramSalePaidDefault = c.paidDefault;
        // In the first case the paid amount is 90 and the discount line of −10 brings the lines to
        // 90, so paid starts out equal to the line sum.
        const QString n = threeLines(c.settlement == 0 ? 90 : 60, c.settlement);
        if (c.settlement == 0)
            addLines(u"XS"_s, n, {{u"00000000"_s, 1, -10}});
        // After this line, case one gives a due of 50 + 30 + 20 + 20 = 120 with the discount line
        // left out, and a paid of 120 − 10 = 110; case two keeps the paid at 60; case three's paid
        // follows the due to 120.
        addLines(u"XS"_s, n, {{u"G1"_s, 1, 20}});
        showPending();
        ASSERT_EQ(listed(), QStringList{n});
        // The header text is number:status:due:paid, so status 0 shows the sale is still pending
        // after the re-total.
        w().updateCheckShdjYfje();
        EXPECT_EQ(headers(), QStringList{n + u":0:"_s + c.header});
        // The re-total must not move the list's current row away from the sale.
        EXPECT_EQ(grid(u"cxGrid2View"_s)->currentText(u"gl_djh"_s), n);
    }
}

TEST_F(SpxsPendingTest, DeletesAndDateChangesActOnThePendingHeaderOnlyNotOnAReviewedSaleOfItsNumber)
{
    // Registers the date dialog so that btn_Date opens it.
    registerForm<TF_ModiDateXs>(u"TF_ModiDateXs"_s);
    // The reviewed sale: header, lines and ledger rows.
    const QString reviewedState =
        u"select h.id, h.ls_xsrq, h.ls_status, (select group_concat(g_sn) from jxc_lsxssp l "
        u"where l.gl_djh=h.gl_djh and l.g_sn='G4'), (select group_concat(gl_sl) from jxc_goodslist g "
        u"where g.gl_djh=h.gl_djh) from jxc_lsxsd h where h.gl_djh=? and h.ls_status=1"_s;
    // The reviewed sale is dated the 4th and is captured with its header, its G4 line and its
    // ledger quantities, so it can be compared after each action.
    const QString n = makeDocument({u"XS"_s, u"2025-03-04"_s, u"C1"_s, {{u"G4"_s, 1, 50}}});
    reviewSale(n);
    const QString before = row(reviewedState, {n});
    // Operator B's pending sale under the same number.
    const auto copy = [&] {
        makeDocument({u"XS"_s, u"2025-03-04"_s, u"C1"_s, {{u"G5"_s, 1, 30}}, unset, unset, 1, {}, n,
                      u"B"_s});
    };
    copy();
    showPending();
    ASSERT_EQ(listed(), QStringList{n});

    // The scripted dialog sets the 3rd and saves with F5.
    ModalScript script({{u"TF_ModiDateXs"_s, [](QWidget *dialog) {
                             dialog->findChild<DateEdit *>(u"dateCg"_s)->setValue(QDate(2025, 3, 3));
                             QTest::keyClick(dialog, Qt::Key_F5);
                         }}});
    w().runCommand(u"btn_Date"_s);
    EXPECT_TRUE(script.done());
    // Only the pending header changes: the reviewed row is unchanged, and the status 0 header and
    // the list both show the 3rd.
    EXPECT_EQ(row(reviewedState, {n}), before);
    EXPECT_EQ(row(u"select ls_xsrq from jxc_lsxsd where ls_status=0"_s), u"2025-03-03"_s);
    EXPECT_EQ(column(u"cxGrid2View"_s, u"ls_xsrq"_s), QStringList{u"2025-03-03"_s});

    // Deleted: the reviewed sale stays.
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btn_Dele"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"您确定要删除“待审核”单据吗！"_s});
    copy();
    // btnSearch2 reloads the list so the new copy is listed before it is deleted.
    w().runCommand(u"btnSearch2"_s);
    ASSERT_EQ(listed(), QStringList{n});
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btn_Dele"_s);
    // The reviewed sale is unchanged, no status 0 header remains, and the log records a deletion
    // of a sale numbered for the 4th.
    EXPECT_EQ(row(reviewedState, {n}), before);
    EXPECT_EQ(value(u"select count(*) from jxc_lsxsd where ls_status=0"_s), u"0"_s);
    EXPECT_TRUE(logNotes().last().startsWith(u"删除商品销售单：XS250304"_s));
    EXPECT_EQ(listed(), QStringList());
}

TEST_F(SpxsPendingTest, DeletingTheLastLineTakesTheHeader)
{
    // Two lines, 50 and 30; each btnDele deletes the focused line of the pending sale after a Yes.
    const QString n = makeDocument({u"XS"_s, u"2025-03-05"_s, u"C1"_s, {{u"G4"_s, 1, 50}, {u"G5"_s, 1, 30}}});
    showPending();
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnDele"_s);
    // With G4 gone, the header is re-totalled to 30:30 and stays pending.
    EXPECT_EQ(headers(), QStringList{n + u":0:30:30"_s});
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnDele"_s);
    // Deleting the last line removes the header as well, and the add commands turn off because no
    // pending sale is left to add to.
    EXPECT_EQ(headers(), QStringList());
    EXPECT_EQ(listed(), QStringList());
    EXPECT_FALSE(w().commandEnabled(u"btnAdd"_s));
    EXPECT_FALSE(w().commandEnabled(u"btnZpAdd2"_s));
}

// Deleting another operator's only line of a pending sale is deleting that
// sale: the right of 删除单据 (xsgl 17), its question and its log.
TEST_F(SpxsPendingTest, DeletingTheOnlyLineIsDeletingTheSale)
{
    // R1 lacks right 17 of xsgl and R2 has it; operator C gets R1 and operator D gets R2.
    makeRole(u"R1"_s, {.xsgl = rightString({1, 2, 16})});
    makeRole(u"R2"_s, {.xsgl = rightString({1, 2, 16, 17})});
    makeOperator(u"C"_s, u"R1"_s);
    makeOperator(u"D"_s, u"R2"_s);
    const struct
    {
        const char *name;
        QString operatorName;
        Dialogs::Answer answer;
        QStringList asked;
        bool deleted;
    } cases[] = {
        {"without the right", u"C"_s, Dialogs::Answer::Yes, {u"您没有权限进行删除单据！"_s}, false},
        {"with the right, No", u"D"_s, Dialogs::Answer::No, {u"您确定要删除“待审核”单据吗！"_s}, false},
        {"with the right, Yes", u"D"_s, Dialogs::Answer::Yes, {u"您确定要删除“待审核”单据吗！"_s}, true},
    };
    // The sale belongs to operator B, so the C and D cases both delete another operator's line.
    const QString n = makeDocument({u"XS"_s, u"2025-03-05"_s, u"C1"_s, {{u"G4"_s, 1, 50}}, unset, unset,
                                    1, {}, {}, u"B"_s});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case logs in again and takes the log before acting, so only the notes this case
        // adds are compared.
        loginAs(c.operatorName);
        const QStringList before = logNotes();
        showPending();
        ASSERT_EQ(listed(), QStringList{n});
        m_messages.clear();
        m_messages.queue(c.answer);
        // Without the right, the refusal is the only message and the queued Yes is never asked
        // for; with the right, No keeps the header at 50:50 and its one line.
        w().runCommand(u"btnDele"_s);
        EXPECT_EQ(m_messages.texts(), c.asked);
        if (c.deleted) {
            EXPECT_EQ(headers(), QStringList());
            EXPECT_EQ(value(u"select count(*) from jxc_lsxssp"_s), u"0"_s);
            EXPECT_EQ(logNotes(), before + QStringList{u"删除商品销售单："_s + n});
            EXPECT_EQ(listed(), QStringList());
        } else {
            EXPECT_EQ(headers(), QStringList{n + u":0:50:50"_s});
            EXPECT_EQ(value(u"select count(*) from jxc_lsxssp"_s), u"1"_s);
            EXPECT_EQ(logNotes(), before);
        }
        // Closing the window makes the next case open a fresh one under the new operator.
        w().close();
    }
}

TEST_F(SpxsPendingTest, ReviewAllReviewsWhatItMayAndShowsEachRefusal)
{
    const QString ok = makeDocument({u"XS"_s, u"2025-03-05"_s, u"C1"_s, {{u"G4"_s, 1, 50}}});
    const QString counted = makeDocument({u"XS"_s, u"2025-03-05"_s, u"C1"_s, {{u"G1"_s, 2, 3.5}}});
    // The third sale asks for 3 of G2, which the refusal expected below reports as short of stock.
    const QString shortOf = makeDocument({u"XS"_s, u"2025-03-05"_s, u"C1"_s, {{u"G2"_s, 3, 10}}});
    // An unreviewed stock taking of G1 stands in the way of the second.
    makeDocument({u"PD"_s, u"2025-03-01"_s, {}, {{u"G1"_s, 0}}});
    showPending();
    ASSERT_EQ(listed(), (QStringList{ok, counted, shortOf}));
    m_messages.queue(Dialogs::Answer::Yes);
    // btn_Check asks one confirmation, then reports each sale it cannot review in list order; only
    // the first sale is reviewed and leaves the list.
    w().runCommand(u"btn_Check"_s);
    EXPECT_EQ(m_messages.texts(),
              (QStringList{u"您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）"_s,
                           LedgerTexts::unreviewedStocktake,
                           u"该单据中至少一种商品库存不足，\r\n\r\n“G2”：不能销售！"_s}));
    EXPECT_EQ(listed(), (QStringList{counted, shortOf}));
    EXPECT_EQ(value(u"select ls_status from jxc_lsxsd where gl_djh=?"_s, {ok}), u"1"_s);
}

TEST_F(SpxsPendingTest, ViewingPreviewsTheStoredSaleAndTheListPrintsAndExports)
{
    // n is the first listed row, and row 0 is made current so that viewing previews that sale.
    const QString n = threeLines(100, 1);
    makeDocument({u"XS"_s, u"2025-03-05"_s, u"C2"_s, {{u"G1"_s, 2, 3.5}}});
    showPending();
    grid(u"cxGrid2View"_s)->setCurrentRow(0);
    QList<QStringList> printed;
    // Collects every text of the preview's document and closes the preview, so the modal call
    // returns to the test.
    auto take = [&](QWidget *preview) {
        printed << EngineTest::allTexts(static_cast<TF_Preview *>(preview)->document());
        preview->close();
    };
    {
        ModalScript script({{u"TF_Preview"_s, take}});
        // btn_ChaKan previews the stored sale and btn_Prin previews the list; printed keeps them
        // in that order.
        w().runCommand(u"btn_ChaKan"_s);
        EXPECT_TRUE(script.done());
    }
    {
        ModalScript script({{u"TF_Preview"_s, take}});
        w().runCommand(u"btn_Prin"_s);
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(printed.size(), 2);
    // The stored sale: its number, customer and lines from the books.
    const QString sale = printed[0].join(u'|');
    EXPECT_TRUE(sale.contains(n)) << sale.toStdString();
    EXPECT_TRUE(sale.contains(u"零售甲"_s)) << sale.toStdString();
    EXPECT_TRUE(sale.contains(u"茶壶"_s)) << sale.toStdString();
    // After both commands, exactly one log note is expected.
    EXPECT_EQ(logNotes(), QStringList{u"打印商品销售单"_s});
    // The list: both pending sales.
    const QString list = printed[1].join(u'|');
    EXPECT_TRUE(list.contains(u"待审核销售单"_s)) << list.toStdString();
    EXPECT_TRUE(list.contains(u"批发乙"_s)) << list.toStdString();

    const QString file = home() + u"/pending.xlsx"_s;
    // The queued path answers the save-file dialog, so the export writes the file there.
    m_files.queue(file);
    w().runCommand(u"btn_Export"_s);
    EXPECT_TRUE(QFile::exists(file));
}

// ---- The review dialog -------------------------------------------------------------

TEST_F(SpxsPendingTest, TheReviewDialogSettlesAtThePaidAmountChosenThere)
{
    // balance sets paramDiscountBalance; header lists ls_yfje ls_sfje ls_yhje ls_jsfs after
    // settling at 180, and discount is the discount line's amount, or empty when there is none.
    const struct
    {
        const char *name;
        QString balance;
        QString header;     // ls_yfje ls_sfje ls_yhje ls_jsfs
        QString discount;   // the discount goods line's amount ("" none)
        QString receivable; // k_yfje k_sfje
    } cases[] = {
        {"discount line", u"1"_s, u"200 180 20 0"_s, u"-20"_s, u"180 180"_s},
        {"spread over the lines", u"0"_s, u"180 180 0 0"_s, {}, u"180 180"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Session::state().paramDiscountBalance = c.balance;
        // The lines add up to 2 × 50 + 2 × 30 + 40 = 200; settling 180 leaves 20, which either
        // goes to a −20 discount line with a due of 200, or is spread over the lines so the due
        // drops to 180.
        const QString n = makeDocument({u"XS"_s, u"2025-03-05"_s, u"C1"_s,
                                        {{u"G4"_s, 2, 50}, {u"G5"_s, 2, 30}, {u"G6"_s, 1, 40}},
                                        unset, 200, 1, QString(150, u'n')});
        TF_Spxs_Check dialog;
        // The header id must be set before formActivate, which loads the sale into the dialog.
        dialog.setHeaderId(headerIdOf(n));
        dialog.formActivate();
        EXPECT_EQ(dialog.windowTitle(), u"单据审核确认"_s);
        EXPECT_EQ(in<QLabel>(dialog, u"gl_djh"_s)->text(), n);
        EXPECT_EQ(in<QLabel>(dialog, u"ghs_name"_s)->text(), u"零售甲"_s);
        EXPECT_EQ(in<QLabel>(dialog, u"sh_yfje"_s)->text(), u"￥200.00"_s);
        auto *combo = in<QComboBox>(dialog, u"comJsfs"_s);
        // The combo opens at the stored settlement (1), and the 150-character note is loaded
        // whole; it is switched to settle at the paid amount.
        EXPECT_EQ(combo->currentIndex(), 1);
        EXPECT_EQ(in<QPlainTextEdit>(dialog, u"tnote"_s)->toPlainText().size(), 150);
        combo->setCurrentIndex(0);
        in<MoneyEdit>(dialog, u"tsfje"_s)->setValue(180);
        // btnOKClick sets outcome; a refusal text is printed when the review fails.
        dialog.btnOKClick();
        ASSERT_TRUE(dialog.outcome().has_value());
        EXPECT_TRUE(dialog.outcome()->done()) << dialog.outcome()->refusal.toStdString();
        EXPECT_EQ(row(u"select ls_yfje, ls_sfje, ls_yhje, ls_jsfs from jxc_lsxsd where gl_djh=?"_s, {n}),
                  c.header);
        EXPECT_EQ(value(u"select ls_zje from jxc_lsxssp where gl_djh=? and g_sn='00000000'"_s, {n}),
                  c.discount);
        EXPECT_EQ(row(u"select k_yfje, k_sfje from jxc_ysyfk where gl_djh=?"_s, {n}), c.receivable);
        EXPECT_EQ(value(u"select length(ls_note) from jxc_lsxsd where gl_djh=?"_s, {n}), u"150"_s);
        // Neither case shows a message, and the ledger row holds 180 due and 180 paid in both.
        EXPECT_EQ(m_messages.texts(), QStringList());
    }
}

TEST_F(SpxsPendingTest, TheReviewDialogsPrepaymentQuestionFollowsTheChosenSettlement)
{
    Session::state().paramWarnPrepayShort = u"1"_s;
    // The customer account row with an opening of −50 gives the prepayment balance of 50 that the
    // question states.
    run(u"insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_qcje,k_yfje,k_sfje,k_ljje) "
        u"values ('kh','C1','2025-03-01',-50,0,0,-50)"_s);
    const QString question =
        u"该客户当前的预付款余额为：50，\r\n\r\n不足以支付本单的金额。\r\n\r\n继续保存吗？"_s;
    const struct
    {
        const char *name;
        int stored;  // ls_jsfs as saved
        int chosen;  // the dialog's settlement
        QStringList asked;
        QString status;
    } cases[] = {
        {"switched to the account: asked, No", 0, 1, {question}, u"0"_s},
        {"switched to the paid amount: not asked", 1, 0, {}, u"1"_s},
    };
    // Each case makes its own sale of 100 without a reset; the dialog switches the settlement away
    // from the stored one and sets a paid amount of 20.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString n = threeLines(100, c.stored);
        TF_Spxs_Check dialog;
        dialog.setHeaderId(headerIdOf(n));
        dialog.formActivate();
        in<QComboBox>(dialog, u"comJsfs"_s)->setCurrentIndex(c.chosen);
        in<MoneyEdit>(dialog, u"tsfje"_s)->setValue(20);
        m_messages.clear();
        m_messages.queue(Dialogs::Answer::No);
        // Only the switch to the account asks about the short prepayment; answering No leaves the
        // sale pending (status 0), while the other case is reviewed (status 1).
        dialog.btnOKClick();
        EXPECT_EQ(m_messages.texts(), c.asked);
        EXPECT_EQ(value(u"select ls_status from jxc_lsxsd where gl_djh=?"_s, {n}), c.status);
    }
}

TEST_F(SpxsPendingTest, ReviewingACopyOfAReviewedNumberDeletesTheCopyAndPostsNothing)
{
    const QString n = makeDocument({u"XS"_s, u"2025-03-05"_s, u"C1"_s, {{u"G4"_s, 1, 50}}});
    reviewSale(n);
    // A pending copy under the reviewed number, with a G5 line.
    makeDocument({u"XS"_s, u"2025-03-05"_s, u"C1"_s, {{u"G5"_s, 1, 30}}, unset, unset, 1, {}, n});
    const QString ledgerBefore = value(u"select count(*) from jxc_goodslist"_s);
    TF_Spxs_Check dialog;
    dialog.setHeaderId(headerIdOf(n));
    dialog.formActivate();
    // The review is refused without any message; the copy's header is removed, and only the
    // reviewed header remains at status 1 with 50:50.
    dialog.btnOKClick();
    EXPECT_EQ(m_messages.texts(), QStringList());
    ASSERT_TRUE(dialog.outcome().has_value());
    EXPECT_FALSE(dialog.outcome()->done());
    EXPECT_EQ(headers(), QStringList{n + u":1:50:50"_s});
    // The ledger row count is unchanged, so the refused review posts nothing.
    EXPECT_EQ(value(u"select count(*) from jxc_goodslist"_s), ledgerBefore);
}

TEST_F(SpxsPendingTest, TheReviewDialogHidesTheAmountsWithoutThePriceRight)
{
    const QString n = threeLines(100, 1);
    // With rightShowSalePrice at 0, the due label and the paid edit are hidden, yet OK still
    // reviews at the prefilled amounts of 100:100.
    Session::state().rightShowSalePrice = u"0"_s;
    TF_Spxs_Check dialog;
    dialog.setHeaderId(headerIdOf(n));
    dialog.formActivate();
    dialog.show();
    EXPECT_FALSE(in<QLabel>(dialog, u"sh_yfje"_s)->isVisible());
    EXPECT_FALSE(in<MoneyEdit>(dialog, u"tsfje"_s)->isVisible());
    dialog.btnOKClick();
    EXPECT_EQ(headers(), QStringList{n + u":1:100:100"_s});
}

TEST_F(SpxsPendingTest, ThePopupReviewOpensTheDialogAndReloadsTheList)
{
    // PerUse registration makes the popup command open the dialog as a form, which the script then
    // drives.
    registerForm<TF_Spxs_Check>(u"TF_Spxs_Check"_s, FormRegistry::Lifetime::PerUse);
    const QString n = threeLines(100, 1);
    showPending();
    ASSERT_EQ(listed(), QStringList{n});
    auto *popup = w().findChild<QMenu *>(u"barPopupMenu2"_s);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->actions().first()->text(), u"单据审核(&W)"_s);
    // The script takes a screenshot and confirms with F5; after reviewOne the sale is reviewed and
    // the list is reloaded empty.
    ModalScript script({{u"TF_Spxs_Check"_s, [](QWidget *dialog) {
                             saveScreenshot(*dialog, u"spxs_review_dialog"_s);
                             QTest::keyClick(dialog, Qt::Key_F5);
                         }}});
    w().runCommand(u"reviewOne"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(headers(), QStringList{n + u":1:100:100"_s});
    EXPECT_EQ(listed(), QStringList());
}

// The dialog opens with the focus in 实收金额 and its number selected: what
// is typed is the amount received, not the prefilled one with digits added.
TEST_F(SpxsPendingTest, TheAmountTypedAsTheReviewDialogOpensReplacesThePrefilledOne)
{
    registerForm<TF_Spxs_Check>(u"TF_Spxs_Check"_s, FormRegistry::Lifetime::PerUse);
    // The paid amount is 50, so typing 100 must give 100, not the 50 with digits appended.
    const QString n = threeLines(50, 1);
    showPending();
    ModalScript script({{u"TF_Spxs_Check"_s, [](QWidget *dialog) {
                             QWidget *focus = QApplication::focusWidget();
                             // Focus must be on tsfje as the dialog opens; when it is elsewhere
                             // the check fails and the keys go to the dialog.
                             EXPECT_EQ(focus ? focus->objectName() : QString(), u"tsfje"_s);
                             QTest::keyClicks(focus ? focus : dialog, u"100"_s);
                             QTest::keyClick(dialog, Qt::Key_F5);
                         }}});
    w().runCommand(u"reviewOne"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(headers(), QStringList{n + u":1:100:100"_s});
}

// ---- The date change dialog ------------------------------------------------------------

TEST_F(SpxsPendingTest, TheDateDialogProposesTheDaysNumberAndKeepsTheCustomerAndTheTime)
{
    // Another sale of the 3rd holds XS25030310001 in the lines table only.
    addLines(u"XS"_s, u"XS25030310001"_s, {{u"G1"_s, 1, 3.5}});
    // The sale is given a time of day so the test can show that changing only the customer keeps
    // the stored text.
    const QString n = threeLines(100, 1);
    run(u"update jxc_lsxsd set ls_xsrq='2025-03-05 10:00:00' where gl_djh='%1'"_s.arg(n));
    // C1 is forbidden, but the dialog still shows the sale's own customer.
    run(u"update jxc_khxx set kh_forbid=1 where kh_sn='C1'"_s);
    TF_ModiDateXs dialog;
    dialog.setDocument(u"XS"_s, headerIdOf(n));
    dialog.formActivate();
    EXPECT_EQ(dialog.windowTitle(), u"修改开单日期"_s);
    auto *customer = in<QComboBox>(dialog, u"comKh"_s);
    EXPECT_EQ(customer->currentText(), u"零售甲"_s) << "a forbidden customer stays the sale's";
    auto *date = in<DateEdit>(dialog, u"dateCg"_s);
    auto *number = in<QLabel>(dialog, u"gldjh"_s);
    date->setValue(QDate(2025, 3, 3));
    // dateCgExit proposes a number for the chosen day; because XS25030310001 is already used in
    // the lines table, the 3rd gets …10002, and going back to the 5th gives n back.
    dialog.dateCgExit();
    EXPECT_EQ(number->text(), u"XS25030310002"_s);
    date->setValue(QDate(2025, 3, 5));
    dialog.dateCgExit();
    EXPECT_EQ(number->text(), n);
    saveScreenshot(dialog, u"spxs_date_dialog"_s);

    // Only the customer changes: the stored text, time included, stays.
    customer->setCurrentIndex(customer->findText(u"批发乙"_s));
    // Only the customer changed, so the number and the stored date text with its time stay, and
    // kh_sn becomes C2.
    dialog.btnSaveClick();
    EXPECT_EQ(row(u"select gl_djh, ls_xsrq, kh_sn from jxc_lsxsd"_s), n + u" 2025-03-05 10:00:00 C2"_s);

    // A new date is stored as the day; header and lines move to its number.
    dialog.formActivate();
    in<DateEdit>(dialog, u"dateCg"_s)->setValue(QDate(2025, 3, 4));
    dialog.btnSaveClick();
    ASSERT_TRUE(dialog.savedNumber().has_value());
    EXPECT_EQ(row(u"select gl_djh, ls_xsrq from jxc_lsxsd"_s), *dialog.savedNumber() + u" 2025-03-04"_s);
    EXPECT_EQ(value(u"select count(*) from jxc_lsxssp where gl_djh=?"_s, {*dialog.savedNumber()}), u"3"_s);
}

} // namespace
