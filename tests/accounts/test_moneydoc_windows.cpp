/*
 * Drives the receivable and payable money document windows TF_Yskdj, TF_Ysksk, TF_Yfkdj and
 * TF_Yfkfk. Documents are made with makeMoneyDocument, and each window is opened through
 * formActivate. Most tests reach the editor by replacing the window's openEditor with a lambda
 * that fills, saves or leaves the MoneyDocEditor and returns its result. Prints reach m_shown and
 * m_inputs through the ReportSeam hook, and message boxes and file dialogs are answered from the
 * fixture's m_messages and m_files queues. Outcomes are read back from jxc_ysyfk_dj, jxc_ysyfk and
 * the party balance. The last test runs the editor as a real modal through ModalScript instead.
 */
#include "apppaths.h"
#include "datagrid.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "ledger/commands.h"
#include "ledger/moneydocs.h"
#include "ledgerfixture.h"
#include "lookuppanel.h"
#include "modalscript.h"
#include "preview.h"
#include "report.h"
#include "reportseam.h"
#include "services/session.h"
#include "tf_yskdj.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The money document windows on a fresh account set (clock 2026-12-12,
// every right): customer 200001 学校, supplier 300001 纸厂.
class MoneyDocWindowTest : public LedgerTest
{
protected:
    // The hook keeps every template name in call order in m_shown, but only the latest inputs in
    // m_inputs.
    void SetUp() override
    {
        LedgerTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
        makeCustomer(u"200001"_s, u"学校"_s);
        makeSupplier(u"300001"_s, u"纸厂"_s);
        ReportSeam::setHook([this](const QString &name, const Report::Inputs &inputs) {
            m_shown << name;
            m_inputs = inputs;
        });
    }
    // The hook captures this, so it is cleared before the fixture is destroyed.
    void TearDown() override
    {
        ReportSeam::setHook({});
        LedgerTest::TearDown();
    }

    static void open(MoneyDocWindow &w) { static_cast<FormDialog &>(w).formActivate(); }

    // Walks the party panel's rows after showAll until the code matches, then chooses it.
    // ASSERT_TRUE and FAIL end only this helper.
    static void chooseParty(MoneyDocWindow &w, const QString &code)
    {
        LookupPanel *panel = w.partyPanel();
        panel->showAll();
        for (int row = 0; row < panel->shownRowCount(); ++row) {
            panel->grid()->setCurrentIndex(panel->grid()->model()->index(row, 0));
            if (panel->currentCode() == code) {
                ASSERT_TRUE(panel->choose());
                return;
            }
        }
        FAIL() << "no party " << code.toStdString();
    }

    // jxc_ysyfk_dj holds the money documents by number; the returned id is what Ledger::review
    // takes.
    qint64 idOf(const QString &number)
    {
        return value(u"select id from jxc_ysyfk_dj where gl_djh=?"_s, {number}).toLongLong();
    }

    QStringList m_shown;
    Report::Inputs m_inputs;
};

TEST_F(MoneyDocWindowTest, ListFooterAndPopupFollowTheDocuments)
{
    const QString a = makeMoneyDocument(u"YS"_s, u"2026-12-01"_s, u"200001"_s, 100, u"一"_s);
    const QString b = makeMoneyDocument(u"YS"_s, u"2026-12-02"_s, u"100001"_s, 20.5);
    const QString c = makeMoneyDocument(u"YS"_s, u"2026-12-03"_s, u"200001"_s, 30);
    makeMoneyDocument(u"SK"_s, u"2026-12-03"_s, u"200001"_s, 9);
    // Only b is reviewed, which the popup checks below rely on.
    Ledger::review(u"YS"_s, idOf(b));

    TF_Yskdj w;
    open(w);
    DataGrid *g = w.grid();
    // The SK document is not a YS document, so three rows are listed, and the newest, c, is
    // current.
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->currentText(u"gl_djh"_s), c);
    EXPECT_EQ(g->footerText(u"gl_djh"_s), u"记录数：3"_s);
    // The footer sum is 100 + 20.5 + 30 = 150.5.
    EXPECT_EQ(g->footerSum(u"k_yfje"_s), 150.5);
    EXPECT_EQ(w.findChild<QLineEdit *>(u"tKhName1"_s)->placeholderText(), u"回车键开始查询"_s);

    // preparePopup sets the items from the current row. The same QAction objects are checked again
    // after the row changes.
    w.preparePopup();
    const QList<QAction *> items = w.popupMenu()->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_TRUE(items[1]->isEnabled());
    EXPECT_EQ(items[3]->text(), u"审核(&Z)"_s);
    // On the reviewed b, items 1 and 2 are off and item 3 turns into cancelling the review.
    g->locate(u"gl_djh"_s, b);
    w.preparePopup();
    EXPECT_FALSE(items[1]->isEnabled());
    EXPECT_FALSE(items[2]->isEnabled());
    EXPECT_EQ(items[3]->text(), u"取消审核(&Z)"_s);
    EXPECT_TRUE(items[3]->isEnabled());

    // A reviewed document is neither modified nor deleted.
    w.modify();
    w.remove();
    // Each refusal is shown as a message rather than passing silently.
    ASSERT_EQ(m_messages.shown().size(), 2);
    EXPECT_EQ(m_messages.shown()[0].text, u"该单据已审核，不能修改！"_s);
    EXPECT_EQ(m_messages.shown()[1].text, u"该单据已审核，不能删除！"_s);
    saveScreenshot(w, u"moneydoc_yskdj_list"_s);

    // The party filters the list.
    chooseParty(w, u"200001"_s);
    // Choosing 200001 leaves a and c.
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(w.findChild<QLineEdit *>(u"tKhName1"_s)->text(), u"学校"_s);

    // Without the review right review all is off and so is the popup's review.
    makeRole(u"200"_s, {.wlzk = rightString({1})});
    // Opening again after loginAs lets the window take the clerk's rights, and the popup is
    // prepared again for the same reason.
    makeOperator(u"clerk"_s, u"200"_s);
    loginAs(u"clerk"_s);
    open(w);
    w.preparePopup();
    EXPECT_FALSE(w.findChild<QPushButton *>(u"btn_Check"_s)->isEnabled());
    EXPECT_FALSE(items[3]->isEnabled());
}

TEST_F(MoneyDocWindowTest, ReviewAllReviewsTheListedNewestFirst)
{
    const QString a = makeMoneyDocument(u"YS"_s, u"2026-12-01"_s, u"200001"_s, 10);
    const QString b = makeMoneyDocument(u"YS"_s, u"2026-12-02"_s, u"200001"_s, 20);
    const QString c = makeMoneyDocument(u"YS"_s, u"2026-12-03"_s, u"200001"_s, 30);
    Ledger::review(u"YS"_s, idOf(b));
    TF_Yskdj w;
    open(w);
    // The one Yes answers the confirmation that reviewAll asks.
    m_messages.queue(Dialogs::Answer::Yes);
    w.reviewAll();
    ASSERT_FALSE(m_messages.shown().isEmpty());
    // Three documents are listed and b was already reviewed, so two succeed.
    EXPECT_EQ(m_messages.shown().last().text, u"审核完成，共 3 个单据，\r\n\r\n审核成功 2 个单据。"_s);
    // jxc_ysyfk rows get ids in the order of review, so c having a smaller id than a shows the
    // newest was done first.
    const qint64 newest = number(u"select id from jxc_ysyfk where gl_djh=?"_s, {c});
    const qint64 oldest = number(u"select id from jxc_ysyfk where gl_djh=?"_s, {a});
    EXPECT_LT(newest, oldest);
    // Once all three are reviewed, the balance is 10 + 20 + 30 = 60.
    EXPECT_EQ(partyBalanceField(u"kh"_s, u"200001"_s), 60);
}

TEST_F(MoneyDocWindowTest, AddThroughTheEditorReviewsOnSaveByItsId)
{
    TF_Ysksk w;
    open(w);
    // No party chosen yet.
    w.add();
    // add refuses with a message until a party is chosen.
    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_EQ(m_messages.shown()[0].text, u"请选择客户！"_s);

    chooseParty(w, u"200001"_s);
    // The clerk's rights and review on save apply to the editor opened after this; k_checker below
    // shows the save reviewed as the clerk.
    makeRole(u"200"_s, {.wlzk = rightString({2})});
    makeOperator(u"clerk"_s, u"200"_s);
    loginAs(u"clerk"_s);
    Session::state().paramReviewOnSave = u"1"_s;

    // The editor, dated outside the listed range.
    bool shot = false;
    // The editor runs inside this lambda, and add receives the result it returns. Until the date
    // changes, the number label follows the clock date 2026-12-12.
    w.openEditor = [&](MoneyDocEditor &editor) {
        editor.formActivate();
        EXPECT_EQ(editor.windowTitle(), u"增加收款"_s);
        EXPECT_EQ(editor.findChild<QLabel *>(u"lblName"_s)->text(), u"学校"_s);
        EXPECT_EQ(editor.findChild<QLabel *>(u"lblBalance"_s)->text(), QString());
        EXPECT_EQ(editor.findChild<QLabel *>(u"gldjh"_s)->text(), u"SK26121210001"_s);
        // Zero is refused and the editor stays.
        editor.save();
        EXPECT_EQ(m_messages.shown().last().text, u"收款不能为0！"_s);
        EXPECT_FALSE(editor.result().saved);
        // Dating it 2026-10-05 moves the saved number to that day (SK26100510001), and the note is
        // saved trimmed.
        editor.findChild<DateEdit *>(u"dateCg"_s)->setValueText(u"2026-10-05"_s);
        editor.findChild<MoneyEdit *>(u"tgsj"_s)->setValue(40);
        editor.findChild<QLineEdit *>(u"tnote"_s)->setText(u"  现金 "_s);
        if (!shot) {
            saveScreenshot(editor, u"moneydoc_sk_editor_adding"_s);
            shot = true;
        }
        editor.save();
        return editor.result();
    };
    w.add();
    const Db::Rows rows = Db::openQuerySelect(
        u"select gl_djh, k_rq, k_check, k_checker, k_note from jxc_ysyfk_dj"_s);
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows[0].text(u"gl_djh"_s), u"SK26100510001"_s);
    EXPECT_EQ(rows[0].integer(u"k_check"_s), 1);
    EXPECT_EQ(rows[0].text(u"k_checker"_s), u"clerk"_s);
    EXPECT_EQ(rows[0].text(u"k_note"_s), u"现金"_s);
    // The receipt of 40, reviewed on save, takes the customer's balance to −40.
    EXPECT_EQ(partyBalanceField(u"kh"_s, u"200001"_s), -40);
}

TEST_F(MoneyDocWindowTest, EditorShowsThePartysBalanceAsMoney)
{
    const QString a = makeMoneyDocument(u"YS"_s, u"2026-12-01"_s, u"200001"_s, 92.4);
    // Reviewing the 92.4 receivable makes it the customer's balance, which the label shows as
    // money with two decimals.
    Ledger::review(u"YS"_s, idOf(a));
    TF_Ysksk w;
    open(w);
    chooseParty(w, u"200001"_s);
    QString shown;
    w.openEditor = [&](MoneyDocEditor &editor) {
        editor.formActivate();
        shown = editor.findChild<QLabel *>(u"lblBalance"_s)->text();
        return editor.result();
    };
    w.add();
    EXPECT_EQ(shown, u"￥92.40"_s);
}

TEST_F(MoneyDocWindowTest, ModifyAndVoucherOfTheCurrentDocument)
{
    const QString a = makeMoneyDocument(u"YF"_s, u"2026-12-01"_s, u"300001"_s, 100, u"旧"_s);
    TF_Yfkdj w;
    open(w);
    w.openEditor = [&](MoneyDocEditor &editor) {
        editor.formActivate();
        EXPECT_EQ(editor.windowTitle(), u"修改应付款"_s);
        EXPECT_EQ(editor.findChild<QLabel *>(u"gldjh"_s)->text(), a);
        // The label follows the date: another day's next number, its own on its day.
        auto *date = editor.findChild<DateEdit *>(u"dateCg"_s);
        const struct
        {
            QString date, number;
        } days[] = {{u"2026-12-05"_s, u"YF26120510001"_s}, {u"2026-12-01"_s, a}};
        // 2026-12-05 gets that day's next number, and going back to 2026-12-01 restores a's own.
        for (const auto &d : days) {
            date->setValueText(d.date);
            // The test emits changed itself after each setValueText, and the label is recomputed
            // from it.
            emit date->changed();
            EXPECT_EQ(editor.findChild<QLabel *>(u"gldjh"_s)->text(), d.number) << d.date.toStdString();
        }
        EXPECT_EQ(editor.findChild<MoneyEdit *>(u"tgsj"_s)->value(), 100);
        EXPECT_EQ(editor.findChild<QLineEdit *>(u"tnote"_s)->text(), u"旧"_s);
        editor.findChild<MoneyEdit *>(u"tgsj"_s)->setValue(120);
        editor.save();
        return editor.result();
    };
    w.modify();
    EXPECT_EQ(number(u"select k_yfje from jxc_ysyfk_dj where gl_djh=?"_s, {a}), 120);
    // The log note names the supplier and the new amount, 120.
    EXPECT_EQ(logNotes().last(), u"修改未审核应付款，供货商：纸厂，金额：120"_s);

    w.viewVoucher();
    ASSERT_EQ(m_shown, QStringList{u"ysyfyfk"_s});
    EXPECT_EQ(m_inputs.variables.value(u"ysyfje"_s), u"120"_s);
    // yf is 120 written in Chinese capital numerals, while ysyfje is the plain figure.
    EXPECT_EQ(m_inputs.variables.value(u"yf"_s), u"壹佰贰拾元整"_s);
    ASSERT_EQ(m_inputs.datasets.size(), 1);
    EXPECT_EQ(m_inputs.datasets[0].name, u"ysyfkd"_s);
    // The voucher as the preview shows it.
    TF_Preview preview(
        Report::render(Report::loadTemplate(Report::templatePath(u"ysyfyfk"_s)), m_inputs),
        u"应付款单"_s);
    // The captured template and inputs are rendered into a preview only for the screenshot.
    preview.resize(900, 700);
    saveScreenshot(preview, u"moneydoc_yf_voucher_preview"_s);

    // Delete asks the kind's question.
    m_messages.queue(Dialogs::Answer::Yes);
    // The Yes answers the kind's delete question, and the one row is gone afterwards.
    w.remove();
    EXPECT_EQ(m_messages.shown().last().text, u"您确定要删除该应付款信息吗！"_s);
    EXPECT_EQ(w.grid()->rowCount(), 0);
}

TEST_F(MoneyDocWindowTest, PartyPanelKeysChooseHideAndHoldTheQuery)
{
    makeMoneyDocument(u"YS"_s, u"2026-12-01"_s, u"200001"_s, 10);
    makeMoneyDocument(u"YS"_s, u"2026-12-02"_s, u"100001"_s, 20);
    TF_Yskdj w;
    w.resize(1000, 600);
    w.show();
    open(w);
    auto *box = w.findChild<QLineEdit *>(u"tKhName1"_s);
    LookupPanel *panel = w.partyPanel();
    ASSERT_EQ(w.grid()->rowCount(), 2);

    // Typed text shows the panel at the key's release.
    box->setText(u"学"_s);
    QTest::keyClick(box, Qt::Key_End);
    ASSERT_TRUE(panel->isVisible());
    // F2 waits while the panel is open: a document entered now stays unlisted.
    makeMoneyDocument(u"YS"_s, u"2026-12-03"_s, u"200001"_s, 30);
    // This document is made after the last query, so it shows whether F2 queries again.
    QTest::keyClick(box, Qt::Key_F2);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(w.grid()->rowCount(), 2);
    // Esc hides the panel only.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(w.isVisible());
    // Hiding the panel chooses nothing, so partyCode stays empty.
    EXPECT_EQ(w.partyCode(), QString());

    // F5 chooses the party the panel shows, and the list follows it.
    box->setText(u"学校"_s);
    QTest::keyClick(box, Qt::Key_End);
    ASSERT_TRUE(panel->isVisible());
    QTest::keyClick(box, Qt::Key_F5);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(box->text(), u"学校"_s);
    EXPECT_EQ(w.partyCode(), u"200001"_s);
    // Two rows remain: 200001's documents of Dec 1 and Dec 3, the latter now listed, while
    // 100001's drops out.
    EXPECT_EQ(w.grid()->rowCount(), 2);

    // With the panel hidden F2 queries and Esc closes.
    makeMoneyDocument(u"YS"_s, u"2026-12-04"_s, u"200001"_s, 40);
    QTest::keyClick(w.grid()->view(), Qt::Key_F2);
    // The Dec 4 document joins, giving three rows.
    EXPECT_EQ(w.grid()->rowCount(), 3);
    QTest::keyClick(w.grid()->view(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MoneyDocWindowTest, ListPrintCarriesTheQueryDatesAndExportWritesTheList)
{
    TF_Yfkfk w;
    open(w);
    ASSERT_EQ(w.grid()->rowCount(), 0);
    // An empty list exports nothing.
    w.findChild<QAbstractButton *>(u"btn_Export"_s)->click();
    // No file dialog is raised for an empty list.
    EXPECT_TRUE(m_files.captions().isEmpty());

    makeMoneyDocument(u"FK"_s, u"2026-10-15"_s, u"300001"_s, 70);
    makeMoneyDocument(u"FK"_s, u"2026-11-20"_s, u"300001"_s, 30);
    makeMoneyDocument(u"FK"_s, u"2026-12-02"_s, u"300001"_s, 5);
    w.findChild<DateEdit *>(u"tdate11"_s)->setDate(QDate(2026, 10, 1));
    w.findChild<DateEdit *>(u"tdate12"_s)->setDate(QDate(2026, 11, 30));
    // The range 2026-10-01 to 2026-11-30 keeps the Oct 15 and Nov 20 documents and drops the Dec 2
    // one.
    w.runQuery();
    ASSERT_EQ(w.grid()->rowCount(), 2);

    w.findChild<QAbstractButton *>(u"btn_Prin"_s)->click();
    ASSERT_EQ(m_shown, QStringList{u"fkdjb"_s});
    // The print carries the query dates as yyyy-MM-dd and only the listed rows.
    EXPECT_EQ(m_inputs.variables.value(u"date1"_s), u"2026-10-01"_s);
    EXPECT_EQ(m_inputs.variables.value(u"date2"_s), u"2026-11-30"_s);
    ASSERT_EQ(m_inputs.datasets.size(), 1);
    EXPECT_EQ(m_inputs.datasets[0].name, u"frxDBDataset1"_s);
    EXPECT_EQ(m_inputs.datasets[0].rows.size(), 2);

    const QString file = home() + u"/fkdjb.xlsx"_s;
    m_files.queue(file);
    // The save dialog is answered with this path.
    w.findChild<QAbstractButton *>(u"btn_Export"_s)->click();
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(MoneyDocWindowTest, AnEmptyListIgnoresEveryRowCommand)
{
    TF_Ysksk w;
    open(w);
    ASSERT_EQ(w.grid()->rowCount(), 0);
    bool editorOpened = false;
    // The stub only records that the editor was reached.
    w.openEditor = [&](MoneyDocEditor &editor) {
        editorOpened = true;
        return editor.result();
    };
    // Each row command runs on the empty list, and none may raise a message, a print or the
    // editor.
    const struct
    {
        const char *name;
        std::function<void()> run;
    } commands[] = {
        {"modify", [&] { w.modify(); }},
        {"delete", [&] { w.remove(); }},
        {"voucher", [&] { w.viewVoucher(); }},
        {"review all", [&] { w.reviewAll(); }},
        {"review one", [&] { w.reviewOrCancel(); }},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.name);
        c.run();
        EXPECT_TRUE(m_messages.shown().isEmpty());
        EXPECT_TRUE(m_shown.isEmpty());
        EXPECT_FALSE(editorOpened);
    }
    EXPECT_FALSE(w.popupMenu()->isVisible());
    // A popup request on an empty list does not show the menu.
    emit w.grid()->popupRequested(QPoint(10, 10));
    EXPECT_FALSE(w.popupMenu()->isVisible());
}

TEST_F(MoneyDocWindowTest, TheChosenPartyOutlivesAnEmptiedBoxAndADoubleClickModifies)
{
    makeMoneyDocument(u"SK"_s, u"2026-12-01"_s, u"200001"_s, 10);
    const QString other = makeMoneyDocument(u"SK"_s, u"2026-12-02"_s, u"100001"_s, 20);
    TF_Ysksk w;
    open(w);
    chooseParty(w, u"200001"_s);
    ASSERT_EQ(w.grid()->rowCount(), 1);

    // Emptied, the box lists every party; 增加 still adds for the one chosen.
    w.findChild<QLineEdit *>(u"tKhName1"_s)->clear();
    // With the box cleared, every party's documents are listed, but the choice is kept.
    w.runQuery();
    EXPECT_EQ(w.grid()->rowCount(), 2);
    QString addingFor;
    w.openEditor = [&](MoneyDocEditor &editor) {
        editor.formActivate();
        addingFor = editor.findChild<QLabel *>(u"lblName"_s)->text();
        return editor.result();
    };
    w.add();
    EXPECT_EQ(addingFor, u"学校"_s);

    // Text typed but never chosen filters by the party chosen before.
    w.findChild<QLineEdit *>(u"tKhName1"_s)->setText(u"普通"_s);
    w.runQuery();
    ASSERT_EQ(w.grid()->rowCount(), 1);
    // Only 200001's row remains, although 普通 is typed.
    EXPECT_EQ(w.grid()->currentText(u"k_ghskh"_s), u"200001"_s);

    // A double click is 修改 of the row.
    w.findChild<QLineEdit *>(u"tKhName1"_s)->clear();
    w.runQuery();
    w.grid()->locate(u"gl_djh"_s, other);
    QString modifying;
    w.openEditor = [&](MoneyDocEditor &editor) {
        editor.formActivate();
        modifying = editor.findChild<QLabel *>(u"gldjh"_s)->text();
        return editor.result();
    };
    // The double click on other's row opens the modify editor on it.
    emit w.grid()->rowDoubleClicked(w.grid()->currentRow());
    EXPECT_EQ(modifying, other);
}

TEST_F(MoneyDocWindowTest, EscLeavesTheEditorWithoutSavingAndF5Saves)
{
    // With review on save, a saved document also writes its jxc_ysyfk row, so both counts move
    // together.
    Session::state().paramReviewOnSave = u"1"_s;
    TF_Yfkdj w;
    open(w);
    chooseParty(w, u"300001"_s);
    // The same window is reused: the count stays 0 after Esc and becomes 1 after F5.
    const struct
    {
        Qt::Key key;
        int documents;
    } cases[] = {{Qt::Key_Escape, 0}, {Qt::Key_F5, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.key));
        w.openEditor = [&](MoneyDocEditor &editor) {
            editor.formActivate();
            editor.show();
            editor.findChild<MoneyEdit *>(u"tgsj"_s)->setValue(66);
            QTest::keyClick(editor.findChild<QLineEdit *>(u"tnote"_s), c.key);
            // Either key closes the editor.
            EXPECT_FALSE(editor.isVisible());
            return editor.result();
        };
        w.add();
        EXPECT_EQ(number(u"select count(*) from jxc_ysyfk_dj"_s), c.documents);
        EXPECT_EQ(number(u"select count(*) from jxc_ysyfk"_s), c.documents);
    }
    // Only the F5 save of 66 reaches the supplier's balance.
    EXPECT_EQ(partyBalanceField(u"ghs"_s, u"300001"_s), 66);
}

// Each editor, adding and modifying, opens as a user meets it with the
// focus in the amount, so that an amount typed at once and F5 save it.
TEST_F(MoneyDocWindowTest, EveryEditorOpensInTheAmountAndTakesWhatIsTyped)
{
    const struct
    {
        QString kind, party;
        // make builds a new window for each pass.
        std::function<std::unique_ptr<MoneyDocWindow>()> make;
    } kinds[] = {
        {u"YS"_s, u"200001"_s, [] { return std::make_unique<TF_Yskdj>(); }},
        {u"SK"_s, u"200001"_s, [] { return std::make_unique<TF_Ysksk>(); }},
        {u"YF"_s, u"300001"_s, [] { return std::make_unique<TF_Yfkdj>(); }},
        {u"FK"_s, u"300001"_s, [] { return std::make_unique<TF_Yfkfk>(); }},
    };
    for (const auto &k : kinds) {
        for (const bool adding : {true, false}) {
            SCOPED_TRACE(k.kind.toStdString() + (adding ? " adding" : " modifying"));
            {
                // The table is emptied on each pass, so the one row checked belongs to this pass.
                Db::Tx tx;
                Db::execSql(u"delete from jxc_ysyfk_dj"_s);
                tx.commit();
            }
            // Modifying needs an existing document of 100 to open on.
            if (!adding)
                makeMoneyDocument(k.kind, u"2026-12-01"_s, k.party, 100);
            const std::unique_ptr<MoneyDocWindow> w = k.make();
            open(*w);
            chooseParty(*w, k.party);
            QString focused;
            // ModalScript runs the lambda when the form named by the descriptor's editor appears.
            // The lambda records which widget has focus, then types 25 and presses F5 there.
            ModalScript script({{w->descriptor().editor.formName, [&](QWidget *editor) {
                                     QWidget *focus = QApplication::focusWidget();
                                     focused = focus ? focus->objectName() : QString();
                                     if (focus) {
                                         QTest::keyClicks(focus, u"25"_s);
                                         QTest::keyClick(focus, Qt::Key_F5);
                                     }
                                     // If F5 did not close the editor, it is rejected so that the
                                     // modal call returns and the checks below report the failure.
                                     if (editor->isVisible())
                                         static_cast<QDialog *>(editor)->reject();
                                 }}});
            if (adding)
                w->add();
            else
                w->modify();
            EXPECT_TRUE(script.done());
            EXPECT_EQ(focused, u"tgsj"_s);
            // YS and YF keep the amount in k_yfje, SK and FK in k_sfje. One row of 25 means typing
            // replaced the amount, which is 100 when modifying, rather than being appended to it.
            const QString column = k.kind == u"YS"_s || k.kind == u"YF"_s ? u"k_yfje"_s : u"k_sfje"_s;
            EXPECT_EQ(Db::openQuerySelect(u"select "_s + column + u" from jxc_ysyfk_dj"_s).count(), 1);
            EXPECT_EQ(number(u"select "_s + column + u" from jxc_ysyfk_dj"_s), 25);
        }
    }
}

} // namespace
