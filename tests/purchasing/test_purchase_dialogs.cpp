// The purchase members of the review and date change dialogs, alone and
// opened from the pending tab of the purchase receipt window.
#include "cgjh_support.h"

#include "db/numbers.h"
#include "purchasedialogs.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using Purchasing::TF_Cgjh_Check;
using Purchasing::TF_Cgjh_Import;
using Purchasing::TF_Cgth_Check;
using Purchasing::TF_ModiDateJh;

// Fixture built on CgjhTest whose helpers find dialog children by object name and read stored rows
// back as flat text, so each test can compare a whole header or ledger row with one string.
class PurchaseDialogsTest : public CgjhTest
{
protected:
    // Finds a child by object name; a missing child records a non-fatal failure that names it, and
    // findChild's result is returned as it is.
    template<class T>
    static T *in(QWidget &w, const QString &name)
    {
        T *found = w.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // Binds number as the only query parameter and joins the first result row's cells with single
    // spaces, in select order, so "1 30 25 0 1 200" lines up with the select list. No row gives
    // "(none)"; rows after the first are ignored.
    QString headerRow(const QString &sql, const QString &number)
    {
        const Db::Rows rows = Db::openQuerySelect(sql, {number});
        if (rows.isEmpty())
            return u"(none)"_s;
        QStringList values;
        for (int c = 0; c < rows.columns().size(); ++c)
            values << Db::valueText(rows.cell(0, c));
        return values.join(u' ');
    }

    // Looks up a return header by its document number; order by id with limit 1 picks the earliest
    // header when several share the number.
    qint64 returnIdOf(const QString &number)
    {
        return value(u"select id from jxc_thd where gl_djh=? order by id limit 1"_s, {number})
            .toLongLong();
    }
};

// Each case makes a receipt due 30 (2 × 10 for G1 plus 2 × 5 for G2), types a paid amount and a
// settlement, and checks the stored header and ledger. At settlement 1 the due stays 30 beside 25
// paid. At settlement 0 the due becomes the paid amount, 24 of 30, and paying exactly 30 leaves 30
// and 30.
TEST_F(PurchaseDialogsTest, ReceiptReviewStoresWhatTheDialogHolds)
{
    struct Case
    {
        const char *name;
        double paid;
        int settlement;
        QString header; // j_status j_yfje j_sfje j_yhje j_jsfs length(j_note)
        QString ledger; // k_yfje k_sfje
    };
    // Every case expects j_yhje 0 and a stored note length of 200, though the note typed below has
    // 250 characters.
    const Case cases[] = {
        {"rest to the account", 25, 1, u"1 30 25 0 1 200"_s, u"30 25"_s},
        {"at the amount paid, the lines spread", 24, 0, u"1 24 24 0 0 200"_s, u"24 24"_s},
        {"at the amount paid = due settles nothing", 30, 0, u"1 30 30 0 0 200"_s, u"30 30"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document per case, so one case's review cannot carry its status into the next
        // case.
        const QString n =
            makeDocument({u"CJ"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 2, 10}, {u"G2"_s, 2, 5}}});
        TF_Cgjh_Check dialog;
        dialog.setHeaderId(headerIdOf(n));
        dialog.formActivate();
        EXPECT_EQ(in<QLabel>(dialog, u"gl_djh"_s)->text(), n);
        EXPECT_EQ(in<QLabel>(dialog, u"ghs_name"_s)->text(), u"五金厂"_s);
        EXPECT_EQ(in<QLabel>(dialog, u"sh_yfje"_s)->text(), u"￥30.00"_s);
        auto *combo = in<QComboBox>(dialog, u"comJsfs"_s);
        EXPECT_EQ(combo->itemText(0), u"按实付款结算"_s);
        // The combo opens on index 1, so only the cases with settlement 0 change it.
        EXPECT_EQ(combo->currentIndex(), 1);
        in<MoneyEdit>(dialog, u"tsfje"_s)->setValue(c.paid);
        combo->setCurrentIndex(c.settlement);
        in<QPlainTextEdit>(dialog, u"tnote"_s)->setPlainText(QString(250, u'n'));
        // The ASSERT stops the case when OK produced no outcome, before any row is read back.
        dialog.btnOKClick();
        ASSERT_TRUE(dialog.outcome().has_value());
        EXPECT_TRUE(dialog.outcome()->done());
        EXPECT_EQ(headerRow(u"select j_status, j_yfje, j_sfje, j_yhje, j_jsfs, length(j_note) "
                            u"from jxc_jhd where gl_djh=?"_s,
                            n),
                  c.header);
        EXPECT_EQ(headerRow(u"select k_yfje, k_sfje from jxc_ysyfk where gl_djh=?"_s, n), c.ledger);
    }
    // Checked once, after the loop: none of the three reviews may show a message.
    EXPECT_EQ(m_messages.texts(), QStringList());
}

// The amounts read as in the windows: the set's money decimals, with the
// currency sign unless the set hides it.
TEST_F(PurchaseDialogsTest, ReviewShowsTheAmountsInTheMoneyFormatOfTheSet)
{
    // 2 × 46.2 gives 92.4, written with the set's decimals: 2 gives 92.40, 3 gives 92.400, 0 gives
    // 92; a hideSign of "1" drops the ￥.
    const QString n = makeDocument({u"CJ"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 2, 46.2}}});
    const struct
    {
        int decimals;
        const char *hideSign;
        QString shown;
    } cases[] = {{2, "0", u"￥92.40"_s}, {2, "1", u"92.40"_s}, {3, "0", u"￥92.400"_s}, {0, "1", u"92"_s}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // The settings change before each dialog is built and activated, so formActivate reads the
        // case's format.
        Session::state().paramMoneyDecimals = c.decimals;
        Session::state().paramHideCurrencySign = QString::fromLatin1(c.hideSign);
        TF_Cgjh_Check dialog;
        dialog.setHeaderId(headerIdOf(n));
        dialog.formActivate();
        // The due label and the paid edit both follow the format, and the paid edit opens at the
        // due amount.
        EXPECT_EQ(in<QLabel>(dialog, u"sh_yfje"_s)->text(), c.shown);
        EXPECT_EQ(in<MoneyEdit>(dialog, u"tsfje"_s)->text(), c.shown);
    }
}

TEST_F(PurchaseDialogsTest, ReturnReviewShowsAmountsPositiveAndAsksTheShortage)
{
    // G1 has 5 in stock; the return takes 6.
    const QString cj = makeDocument({u"CJ"_s, u"2019-04-01"_s, u"200001"_s, {{u"G1"_s, 5, 10}}});
    // Reviewing this receipt brings G1's stock to 5, which each return of 6 below exceeds.
    review(cj);
    // Only the start of the message is compared, so the text after the goods code is left open.
    const QString shortage = u"该单据中至少一种商品库存不足，\r\n\r\n“G1"_s;
    struct Case
    {
        const char *name;
        QString negativeStock;
        std::optional<Dialogs::Answer> answer;
        QString status;  // th_status th_sfje afterwards
    };
    // The return is 6 × 5 = 30 and is stored negative. Only a Yes stores the typed 25, as -25,
    // with status 1; a refusal or a No leaves status 0 and -30.
    const Case cases[] = {
        {"negative stock forbidden: refused", u"0"_s, std::nullopt, u"0 -30"_s},
        {"allowed, No: stays pending", u"1"_s, Dialogs::Answer::No, u"0 -30"_s},
        {"allowed, Yes: reviewed with the paid amount negated", u"1"_s, Dialogs::Answer::Yes,
         u"1 -25"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session::state().paramAllowZeroStockIssue = c.negativeStock;
        const QString ct = makeDocument({u"CT"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 6, 5}}});
        TF_Cgth_Check dialog;
        dialog.setHeaderId(returnIdOf(ct));
        dialog.formActivate();
        EXPECT_EQ(in<QLabel>(dialog, u"sh_yfje"_s)->text(), u"￥30.00"_s);
        // Shown positive, though the stored amount is -30.
        EXPECT_EQ(in<MoneyEdit>(dialog, u"tsfje"_s)->value(), 30);
        // The return review has no settlement combo, unlike the receipt review.
        EXPECT_EQ(dialog.findChild<QComboBox *>(u"comJsfs"_s), nullptr);
        in<MoneyEdit>(dialog, u"tsfje"_s)->setValue(25);
        // Cleared so that the single expected message belongs to this click alone.
        m_messages.clear();
        // The forbidden case queues no answer; its refusal is still the one message counted.
        if (c.answer)
            m_messages.queue(*c.answer);
        dialog.btnOKClick();
        ASSERT_EQ(m_messages.texts().size(), 1);
        EXPECT_TRUE(m_messages.texts()[0].startsWith(shortage));
        // Each case has its own return under its own number, so earlier cases' pending returns do
        // not affect the row read here.
        EXPECT_EQ(headerRow(u"select th_status, th_sfje from jxc_thd where gl_djh=?"_s, ct), c.status);
    }
}

TEST_F(PurchaseDialogsTest, ReviewOpenedFromThePendingTabReloadsTheList)
{
    m_registered << u"TF_Cgjh_Check"_s;
    // Registered with the PerUse lifetime so that runCommand can open the dialog by name; the name
    // is also added to m_registered.
    FormRegistry::instance().add<TF_Cgjh_Check>(u"TF_Cgjh_Check"_s, FormRegistry::Lifetime::PerUse);
    const QString n = makeDocument({u"CJ"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 1, 10}}});
    open();
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    ASSERT_EQ(grid(u"cxGrid2View"_s)->rowCount(), 1);
    // ModalScript runs its lambda when the dialog named TF_Cgjh_Check opens modally; script.done()
    // then shows that the lambda ran.
    ModalScript script({{u"TF_Cgjh_Check"_s, [](QWidget *dialog) {
                             saveScreenshot(*dialog, u"review-dialog"_s);
                             QTest::keyClick(dialog, Qt::Key_F5);
                         }}});
    // The pending grid holds exactly one row, the document made above, and the command reviews it.
    w().runCommand(u"reviewOne"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(headers(), QStringList{n + u":1:10:10"_s});
    // Once reviewed, the document no longer belongs on the pending tab, so the reloaded grid is
    // empty.
    EXPECT_EQ(grid(u"cxGrid2View"_s)->rowCount(), 0);
}

// ---- Date change ----------------------------------------------------------------

TEST_F(PurchaseDialogsTest, DateDialogNumberFollowsTheDateAndFutureDatesAreAsked)
{
    // The fixture's current date is 2019-04-06, as the question text below shows; the number's
    // date part follows the chosen day, for example CJ19040610001 for that day.
    const QString n = makeDocument({u"CJ"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 1, 10}}});
    TF_ModiDateJh dialog;
    dialog.setDocument(u"CJ"_s, headerIdOf(n));
    dialog.formActivate();
    auto *number = in<QLabel>(dialog, u"gldjh"_s);
    auto *date = in<DateEdit>(dialog, u"dateCg"_s);
    EXPECT_EQ(number->text(), n);
    EXPECT_EQ(date->dateText(), u"2019-04-05"_s);

    // Tomorrow, answered No: today comes back, with today's number.
    m_messages.queue(Dialogs::Answer::No);
    date->setValue(QDate(2019, 4, 7));
    // Called directly to run the change handler on the value just set.
    dialog.dateCgChange();
    EXPECT_EQ(m_messages.texts(),
              QStringList{u"您选择的日期：2019-04-07，\r\n\r\n大于计算机的当前日期：2019-04-06，"
                          u"\r\n\r\n确认继续吗？"_s});
    // A No restores today, not the document's opening date, and the number is rebuilt for today.
    EXPECT_EQ(date->dateText(), u"2019-04-06"_s);
    EXPECT_EQ(number->text(), u"CJ19040610001"_s);

    // Another day when the date is left; the opening date brings the number back.
    date->setValue(QDate(2019, 4, 3));
    // Leaving the date box renumbers for the new day: 2019-04-03 gives CJ19040310001.
    dialog.dateCgExit();
    EXPECT_EQ(number->text(), u"CJ19040310001"_s);
    date->setValue(QDate(2019, 4, 5));
    dialog.dateCgExit();
    // Back on the opening date, the dialog gives back the document's own number n rather than a
    // fresh one for that day.
    EXPECT_EQ(number->text(), n);

    // Saved on the date shown, though the date box was not left.
    date->setValue(QDate(2019, 4, 2));
    saveScreenshot(dialog, u"date-change-dialog"_s);
    // Saving reads the date box itself, so 2019-04-02 is saved even though no exit handler ran.
    dialog.btnSaveClick();
    ASSERT_TRUE(dialog.savedNumber().has_value());
    EXPECT_EQ(*dialog.savedNumber(), u"CJ19040210001"_s);
    // The header moves to the new number with the new date and keeps supplier 200001; its G1 line
    // follows under admin.
    EXPECT_EQ(headerRow(u"select j_jhrq, ghs_sn from jxc_jhd where gl_djh=?"_s, u"CJ19040210001"_s),
              u"2019-04-02 200001"_s);
    EXPECT_EQ(receiptLines(), QStringList{u"CJ19040210001:G1:admin"_s});
}

TEST_F(PurchaseDialogsTest, DateDialogKeepsAForbiddenSupplierAndExitSavesNothing)
{
    const QString n = makeDocument({u"CJ"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 1, 10}}});
    // The supplier is forbidden only after the document was made with it.
    run(u"update jxc_ghsxx set ghs_forbid=1 where ghs_sn='200001'"_s);
    // A second supplier of the same name must not be chosen in its place.
    makeSupplier(u"200002"_s, u"五金厂"_s);
    TF_ModiDateJh dialog;
    dialog.setDocument(u"CJ"_s, headerIdOf(n));
    dialog.formActivate();
    auto *combo = in<CodeCombo>(dialog, u"comGhs"_s);
    // The combo keeps the document's forbidden supplier by code, not the same-named 200002.
    EXPECT_EQ(combo->code(), u"200001"_s);

    dialog.btnExitClick();
    EXPECT_FALSE(dialog.savedNumber().has_value());

    // Reactivating after Exit reloads the document before the save.
    dialog.formActivate();
    in<DateEdit>(dialog, u"dateCg"_s)->setValue(QDate(2019, 4, 4));
    dialog.btnSaveClick();
    ASSERT_TRUE(dialog.savedNumber().has_value());
    EXPECT_EQ(headerRow(u"select j_jhrq, ghs_sn from jxc_jhd where gl_djh=?"_s, *dialog.savedNumber()),
              u"2019-04-04 200001"_s);

    // The same date keeps the number.
    dialog.formActivate();
    dialog.btnSaveClick();
    EXPECT_EQ(*dialog.savedNumber(), u"CJ19040410001"_s);
}

TEST_F(PurchaseDialogsTest, RedatingAPendingCopyLeavesTheReviewedDocumentIntact)
{
    // The reviewed header, its lines and its ledger rows.
    const QString reviewedState =
        u"select h.id, h.j_jhrq, h.j_status, (select group_concat(g_sn) from jxc_jhsp l "
        u"where l.gl_djh=h.gl_djh), (select group_concat(gl_sl) from jxc_goodslist g "
        u"where g.gl_djh=h.gl_djh) from jxc_jhd h where h.gl_djh=? and h.j_status=1"_s;
    // The reviewed document holds 2 of G1 at 10.
    const QString n = makeDocument({u"CJ"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 2, 10}}});
    review(n);
    // The snapshot is taken while the reviewed header is the only one under n.
    const QString reviewedBefore =
        headerRow(reviewedState,
                  n);
    // Another operator's pending document under the same number.
    makeDocument({u"CJ"_s, u"2019-04-05"_s, u"200001"_s, {{u"G2"_s, 1, 5}}, unset, unset, 1, {}, n,
                  u"张三"_s});
    // The copy is the header under n with status 0; the status filter in reviewedState keeps the
    // two headers apart.
    const qint64 copy =
        value(u"select id from jxc_jhd where gl_djh=? and j_status=0"_s, {n}).toLongLong();
    // An id of 0 means no pending copy was found, and redating would then test nothing.
    ASSERT_NE(copy, 0);

    TF_ModiDateJh dialog;
    dialog.setDocument(u"CJ"_s, copy);
    dialog.formActivate();
    in<DateEdit>(dialog, u"dateCg"_s)->setValue(QDate(2019, 4, 3));
    // Redating the copy takes it to a new number, while the reviewed header's date, status, lines
    // and quantities under n must read as they did before.
    dialog.btnSaveClick();
    ASSERT_TRUE(dialog.savedNumber().has_value());
    EXPECT_NE(*dialog.savedNumber(), n);
    EXPECT_EQ(headerRow(reviewedState,
                        n),
              reviewedBefore);
}

TEST_F(PurchaseDialogsTest, DateChangeFromThePendingTabFollowsTheSavedNumberOnly)
{
    m_registered << u"TF_ModiDateJh"_s;
    // Registered with the registry's default lifetime, unlike the review dialog above.
    FormRegistry::instance().add<TF_ModiDateJh>(u"TF_ModiDateJh"_s);
    const QString n = makeDocument({u"CJ"_s, u"2019-04-05"_s, u"200001"_s, {{u"G1"_s, 1, 10}}});
    open();
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    // Inside the modal dialog the script sets 2019-04-01 and sends F5, after which the document is
    // saved under that day's number.
    ModalScript script({{u"TF_ModiDateJh"_s, [](QWidget *dialog) {
                             dialog->findChild<DateEdit *>(u"dateCg"_s)->setValue(QDate(2019, 4, 1));
                             QTest::keyClick(dialog, Qt::Key_F5);
                         }}});
    w().runCommand(u"btn_Date"_s);
    EXPECT_TRUE(script.done());
    // The pending grid's current row follows the saved number, CJ19040110001, and the only header
    // is under it; n itself is never compared, because the save replaces it.
    EXPECT_EQ(grid(u"cxGrid2View"_s)->currentText(u"gl_djh"_s), u"CJ19040110001"_s);
    EXPECT_EQ(headers(), QStringList{u"CJ19040110001:0:10:10"_s});
    (void)n;
}

// ---- Import -----------------------------------------------------------------------

// An import sheet under the template's titles: code, name, price, quantity, remark.
QString importSheet(const QString &folder, const QList<QStringList> &rows)
{
    // Writes an xlsx at folder/import.xlsx, replacing any earlier file there: row 0 holds the five
    // template titles and each given row goes one sheet row lower. The path is returned for the
    // file queue.
    const QString path = folder + u"/import.xlsx"_s;
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
    const QStringList titles{u"商品编号"_s, u"商品名称"_s, u"单价"_s, u"数量"_s, u"备注"_s};
    for (int c = 0; c < titles.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), titles[c].toUtf8().constData(), nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            bool number = false;
            // Cells that parse as numbers are written as numbers, so "1.5" is numeric; other
            // non-empty text such as "G1" becomes a string, and an empty entry leaves the cell
            // blank.
            const double value = rows[r][c].toDouble(&number);
            if (number)
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), value, nullptr);
            else if (!rows[r][c].isEmpty())
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c),
                                       rows[r][c].toUtf8().constData(), nullptr);
        }
    }
    // workbook_close writes the file; a failure is recorded, but the path is returned anyway.
    EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
    return path;
}

TEST_F(PurchaseDialogsTest, ImportPanelsReadReviewAndCopyIntoTheEntry)
{
    TF_Cgjh_Import dialog;
    dialog.setDocument(u"CJ19040610001"_s, u"2019-04-06"_s);
    dialog.formActivate();
    auto *next = in<QPushButton>(dialog, u"btnNext3"_s);
    // Next stays disabled until a sheet has been read.
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), u"采购单据导入"_s);

    // Nothing read: nothing to import.
    dialog.btnImportClick();
    EXPECT_EQ(m_messages.texts(), QStringList{u"模板中没有数据，不能进行导入操作！"_s});

    // A file that is no spreadsheet.
    m_messages.clear();
    // A file with an xlsx name but plain-text contents: reading it fails, and Next stays disabled.
    const QString bad = home() + u"/bad.xlsx"_s;
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no sheet");
    file.close();
    // The queued path is the file that btnOpenClick reads.
    m_files.queue(bad);
    dialog.btnOpenClick();
    EXPECT_EQ(m_messages.texts(),
              QStringList{u"您没有安装Excel或导入文件不是Excel，不能进行导入操作！"_s});
    EXPECT_FALSE(next->isEnabled());

    m_messages.clear();
    // Three rows: G1 and G2 exist and G9 does not; G2 is given a name other than its stored one.
    m_files.queue(importSheet(home(), {{u"G1"_s, u"螺丝"_s, u"2"_s, u"3"_s, u"甲"_s},
                                       {u"G9"_s, u"没有"_s, u"1"_s, u"1"_s, {}},
                                       {u"G2"_s, u"别名"_s, u"1.5"_s, u"2"_s, {}}}));
    // Shown first so that the grid can report isVisible; a child of a window never shown reports
    // false.
    dialog.show();
    dialog.btnOpenClick();
    EXPECT_TRUE(next->isEnabled());
    saveScreenshot(dialog, u"import-first-panel"_s);
    dialog.btnNext3Click();
    auto *grid = in<DataGrid>(dialog, u"cxGrid4View"_s);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->rowCount(), 3);
    // Row 1, G9, carries the unknown-goods note in the review grid.
    EXPECT_EQ(grid->text(1, u"ts_note"_s), u"商品不存在"_s);
    saveScreenshot(dialog, u"import-second-panel"_s);

    // Of the 3 records, 2 are imported and 1 fails, the G9 row.
    dialog.btnImportClick();
    EXPECT_EQ(m_messages.texts(),
              QStringList{u"导入完毕\r\n\r\n共3条记录\r\n\r\n成功导入2条\r\n\r\n失败1条\r\n\r\n"
                          u"重复的商品不能导入！"_s});
    ASSERT_TRUE(dialog.importedNumber().has_value());
    // Nothing else holds CJ19040610001 here, so the import keeps that number, with G1 and G2
    // written under admin.
    EXPECT_EQ(*dialog.importedNumber(), u"CJ19040610001"_s);
    EXPECT_EQ(receiptLines(), (QStringList{u"CJ19040610001:G1:admin"_s, u"CJ19040610001:G2:admin"_s}));
}

TEST_F(PurchaseDialogsTest, ImportFromTheEntryShowsTheNumberItsLinesWentUnder)
{
    m_registered << u"TF_Cgjh_Import"_s;
    FormRegistry::instance().add<TF_Cgjh_Import>(u"TF_Cgjh_Import"_s);
    open();
    // The entry number before the import.
    const QString entry = text(u"jsn"_s);
    // Another operator's lines hold the entry's number.
    addLines(u"CJ"_s, entry, {{u"G1"_s, 1, 10}}, u"张三"_s);
    m_files.queue(importSheet(home(), {{u"G2"_s, u"螺母"_s, u"5"_s, u"2"_s, {}}}));
    // F2 and F5 are sent to the modal import dialog; after them, the queued G2 sheet has been
    // imported.
    ModalScript script({{u"TF_Cgjh_Import"_s, [](QWidget *dialog) {
                             QTest::keyClick(dialog, Qt::Key_F2);
                             QTest::keyClick(dialog, Qt::Key_F5);
                         }}});
    w().runCommand(u"btnImport"_s);
    EXPECT_TRUE(script.done());
    const QString moved = text(u"jsn"_s);
    // The entry moved to a new number because 张三's G1 line keeps the old one; the window's grid
    // lists only the moved entry's G2.
    EXPECT_NE(moved, entry);
    EXPECT_EQ(grid(u"cxGridView"_s)->rowCount(), 1);
    EXPECT_EQ(receiptLines(), (QStringList{entry + u":G1:张三"_s, moved + u":G2:admin"_s}));
}

} // namespace
