// The stock-taking window on the document frame: the entry's totals and its
// save with the stock-taking rule, the pending lines valued as the review
// posts them, review all collecting the void texts, and the bulk cancel after
// the latest reviewed stock taking; the count editor in each of its modes;
// screenshots of the three tabs, the picker, the editor and the import.

#include "apppaths.h"
#include "datagrid.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "ledger/checks.h"
#include "ledger/commands.h"
#include "ledger/stocktake.h"
#include "ledgerfixture.h"
#include "formregistry.h"
#include "modalscript.h"
#include "preview.h"
#include "services/text.h"
#include "services/session.h"
#include "stockdialogs.h"
#include "stockpickers.h"
#include "tf_kcpd.h"

#include <QFile>
#include <xlsxwriter.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QGroupBox>
#include <QLabel>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTableView>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Stock from opening rows: G1 120 at 2.00, G2 10 at 5.00, G3 10 at 2.50.
// 2026-12-12, no review on save, costs shown.
class KcpdTest : public LedgerTest
{
protected:
    // All three goods get their stock from opening rows dated 2026-01-01. The first test's number
    // shows the working date is 2026-12-12.
    void SetUp() override
    {
        LedgerTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
        Session::State &s = Session::state();
        s.rightShowCost = u"1"_s;
        s.paramReviewOnSave = u"0"_s;
        s.paramUseColour = u"1"_s;
        // paramNoPrintBeforeSave is 0 so previews can run on an unsaved entry.
        s.paramNoPrintBeforeSave = u"0"_s;
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 2, 120);
        addOpeningRow(u"G1"_s, u"2026-01-01"_s, 120, 2);
        makeGoods(u"G2"_s, u"螺母"_s, u"个"_s, 5, 10);
        addOpeningRow(u"G2"_s, u"2026-01-01"_s, 10, 5);
        makeGoods(u"G3"_s, u"垫片"_s, u"个"_s, 2.5, 10);
        addOpeningRow(u"G3"_s, u"2026-01-01"_s, 10, 2.5);
        m_window = std::make_unique<TF_Kcpd>();
    }

    void TearDown() override
    {
        m_window.reset();
        LedgerTest::TearDown();
    }

    TF_Kcpd &w() { return *m_window; }

    void open()
    {
        w().formActivate();
        w().show();
    }

    template<class T>
    T *child(const QString &name)
    {
        // EXPECT_NE, not ASSERT, is used here, so a missing child is reported and null is returned
        // to the caller.
        T *found = w().findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // The entry's document number is read from the header label gldjh.
    QString entryNo() { return child<QLabel>(u"gldjh"_s)->text(); }

    // Counts entered as the picker enters them, then shown.
    void count(const QList<std::pair<QString, double>> &counts)
    {
        // Each goods is staged at its book quantity, then its counted quantity is set to n. The
        // staged counts are copied into the entry, and the grid is reopened on the returned number
        // and re-totalled.
        for (const auto &[goods, n] : counts)
            Stocktake::setStagedCount(Stocktake::stageCount(goods), n);
        w().openGridViewData(Stocktake::copyCountsToEntry(entryNo(), w().entryDate()).number);
        w().updateBottomJe();
    }

    // Entered, saved and reviewed.
    QString posted(const Document &d)
    {
        const QString number = makeDocument(d);
        // The header table comes from the kind's description, so one helper serves PD, CJ and LY
        // documents.
        const Ledger::Kind &k = Ledger::kind(d.kind);
        const qint64 id = value(u"select id from "_s + k.header + u" where gl_djh=?"_s, {number})
                              .toLongLong();
        Ledger::ReviewInput input;
        // Every question the review check raises is answered yes, so review runs unattended.
        input.answers = Ledger::Answers::allOf(Ledger::checkReview(d.kind, id));
        EXPECT_TRUE(Ledger::review(d.kind, id, input).done()) << number.toStdString();
        return number;
    }

    QString status(const QString &number)
    {
        // pd_status is "0" for pending and "1" for reviewed, as the tests below compare.
        return value(u"select pd_status from jxc_kcpd where gl_djh=?"_s, {number});
    }

    std::unique_ptr<TF_Kcpd> m_window;
};

TEST_F(KcpdTest, EntrySavesWithTheStocktakingRuleAndThePendingLinesShowWhatTheReviewPosts)
{
    open();
    // The first stock taking on 2026-12-12 gets this number.
    EXPECT_EQ(entryNo(), u"PD26121210001"_s);
    EXPECT_FALSE(child<QWidget>(u"tghs"_s)->isVisible());
    // Book quantities are 10 + 10 = 20 and counted ones are 8 + 10 = 18. The counted total is
    // computed and read-only.
    count({{u"G3"_s, 8}, {u"G2"_s, 10}});
    EXPECT_DOUBLE_EQ(child<MoneyEdit>(u"tkcsl"_s)->value(), 20);
    EXPECT_DOUBLE_EQ(child<MoneyEdit>(u"tpdsl"_s)->value(), 18);
    EXPECT_TRUE(child<MoneyEdit>(u"tpdsl"_s)->isReadOnly());
    saveScreenshot(w(), u"kcpd_entry"_s);

    // A later sale refuses before the question; removed, the save asks and stores.
    addLedgerRow(u"xs"_s, u"2026-12-12 10:15:00"_s, u"G1"_s, -1, 2);
    m_messages.clear();
    w().runCommand(u"btnOK"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"在【2026-12-12】日期之后已发生业务，不能盘点！"_s});
    {
        Db::Tx tx;
        Db::execSql(u"delete from jxc_goodslist where gl_flag='xs'"_s);
        tx.commit();
    }
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnOK"_s);
    // The stored header holds counted 18, book 20 and status 0 (pending).
    EXPECT_EQ(value(u"select pd_sl||'/'||kc_sl||'/'||pd_status from jxc_kcpd where gl_djh='PD26121210001'"_s),
              u"18.0/20.0/0"_s);
    EXPECT_EQ(logNotes().last(), u"增加库存盘点单PD26121210001，共2种商品"_s);

    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    DataGrid *lines = w().grid(u"cxGrid3View"_s);
    ASSERT_EQ(lines->rowCount(), 2);
    // Newest first: G2, then G3 with its loss.
    EXPECT_EQ(lines->text(1, u"g_sn"_s), u"G3"_s);
    // G3's difference is 8 − 10 = −2, valued at its average price 2.5, which gives a loss of −5.
    // The header row shows the same −2.
    EXPECT_DOUBLE_EQ(lines->value(1, u"cysl"_s).toDouble(), -2);
    EXPECT_DOUBLE_EQ(lines->value(1, u"g_pjjj"_s).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(lines->value(1, u"ykje"_s).toDouble(), -5);
    EXPECT_DOUBLE_EQ(w().grid(u"cxGrid2View"_s)->value(0, u"cysl"_s).toDouble(), -2);
    saveScreenshot(w(), u"kcpd_pending"_s);

    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btn_Check"_s);
    EXPECT_EQ(status(u"PD26121210001"_s), u"1"_s);
    // Review posts the count, so G3's stock becomes the counted 8.
    EXPECT_EQ(goodsState(u"G3"_s).stock, 8);

    w().page()->setCurrentIndex(DocumentWindow::QueryTab);
    EXPECT_EQ(w().grid(u"cxGrid31View"_s)->rowCount(), 1);
    // The footer reads 记录数：1 for the single reviewed document, and the detail view lists its two
    // lines.
    EXPECT_EQ(w().grid(u"cxGrid31View"_s)->footerText(u"djh"_s), u"记录数：1"_s);
    EXPECT_EQ(w().grid(u"cxGrid32View"_s)->rowCount(), 2);
    saveScreenshot(w(), u"kcpd_query"_s);
}

TEST_F(KcpdTest, ReviewAllShowsTheVoidTextsOnceAfterTheOthersAreReviewed)
{
    // Two stock takings dated 03-09 and one dated 03-02 are pending. The cj row on 03-05 falls
    // after the early one.
    const QString late1 = makeDocument({.kind = u"PD"_s, .date = u"2026-03-09"_s,
                                        .lines = {{.goods = u"G1"_s, .qty = 100}}});
    const QString early = makeDocument({.kind = u"PD"_s, .date = u"2026-03-02"_s,
                                        .lines = {{.goods = u"G2"_s, .qty = 8}}});
    const QString late2 = makeDocument({.kind = u"PD"_s, .date = u"2026-03-09"_s,
                                        .lines = {{.goods = u"G3"_s, .qty = 9}}});
    addLedgerRow(u"cj"_s, u"2026-03-05"_s, u"G1"_s, 1, 2);
    // The void text for the early document is taken from the ledger so the window's message can be
    // compared with it.
    const QString voidText = Ledger::getPdMsg(early, u"2026-03-02"_s);
    ASSERT_FALSE(voidText.isEmpty());
    open();
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btn_Check"_s);
    // Two texts are shown, the question and, last, the void text. Both later documents are
    // reviewed and the early one stays pending.
    EXPECT_EQ(m_messages.texts().size(), 2);
    EXPECT_EQ(m_messages.texts().last(), voidText);
    EXPECT_EQ(status(late1), u"1"_s);
    EXPECT_EQ(status(late2), u"1"_s);
    EXPECT_EQ(status(early), u"0"_s);
}

TEST_F(KcpdTest, BulkCancelWalksTheLaterDocumentsNewestFirstAndCountsWhatItCancelled)
{
    // A stock taking on 03-01 is followed by a CJ on 03-02 and an LY on 03-03, all reviewed.
    const QString pd = posted({.kind = u"PD"_s, .date = u"2026-03-01"_s,
                               .lines = {{.goods = u"G2"_s, .qty = 10}}});
    const QString cj = posted({.kind = u"CJ"_s, .date = u"2026-03-02"_s,
                               .lines = {{.goods = u"G1"_s, .qty = 10, .price = 2}}});
    const QString ly = posted({.kind = u"LY"_s, .date = u"2026-03-03"_s, .partner = u"100002"_s,
                               .lines = {{.goods = u"G1"_s, .qty = 5, .price = 2}}});
    open();
    w().page()->setCurrentIndex(DocumentWindow::QueryTab);
    // The search date is moved back to 2026-01-01 so the 03-01 stock taking falls in range.
    child<DateEdit>(u"tdate31"_s)->setValue(QDate(2026, 1, 1));
    w().runCommand(u"btnSearch3"_s);
    ASSERT_EQ(w().grid(u"cxGrid31View"_s)->rowCount(), 1);

    m_messages.clear();
    m_messages.queue(Dialogs::Answer::Yes);
    w().btnUnChkAllClick();
    // The question names the latest reviewed stock taking and its date. The result reports 2
    // cancelled, the CJ and the LY.
    EXPECT_EQ(m_messages.texts(),
              (QStringList{u"您的操作将取消审核最后一笔库存盘点单：\r\n\r\n单号："_s + pd
                               + u"，开单日期：2026-03-01，\r\n\r\n之后的所有其他业务单据，确认吗？"_s,
                           u"取消审核完成，共2个单据，\r\n\r\n取消审核 2 个单据。"_s}));
    EXPECT_EQ(value(u"select ly_status from jxc_bmlyd where gl_djh=?"_s, {ly}), u"0"_s);
    // The cancelled CJ and LY leave no ledger rows, the LY is pending again, and the stock taking
    // itself stays reviewed.
    EXPECT_EQ(value(u"select count(*) from jxc_goodslist where gl_djh in (?,?)"_s, {cj, ly}), u"0"_s);
    EXPECT_EQ(status(pd), u"1"_s);

    // Only in the document view; without the cancel right the button is off.
    w().setView(1);
    m_messages.clear();
    w().btnUnChkAllClick();
    EXPECT_EQ(m_messages.texts(), QStringList{u"取消审核操作只能在“单据表”进行。"_s});
}

TEST_F(KcpdTest, ImportShowsItsCaptionItsNoteOnExactCodesAndItsReviewTitle)
{
    TF_Kcpd_Import import;
    EXPECT_EQ(import.windowTitle(), u"盘点数据导入"_s);
    auto *first = import.findChild<QWidget *>(u"RzPanel3"_s);
    ASSERT_NE(first, nullptr);
    QStringList lines;
    // Only labels visible within the dialog are collected, so hidden ones cannot satisfy the
    // checks.
    for (const QLabel *label : first->findChildren<QLabel *>())
        if (label->isVisibleTo(&import))
            lines << label->text();
    for (const QString &line : {u"操作说明："_s, u"1、编辑处理您要导入的Excel文件。格式必须和"_s,
                                u"中的数据格式一致。"_s, u"否则，会导致导入操作失败。"_s,
                                u"注：只能导入商品编号准确的信息"_s})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    EXPECT_NE(first->findChild<QAbstractButton *>(u"urlExcel"_s), nullptr);
    auto *second = import.findChild<QWidget *>(u"RzPanel4"_s);
    ASSERT_NE(second, nullptr);
    const QList<QGroupBox *> groups = second->findChildren<QGroupBox *>();
    // The second page has exactly one group box, titled for the data to import.
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0]->title(), u"选择要导入的 数据"_s);
}

TEST_F(KcpdTest, ImportCopiesTheImportableCountsAndTheWindowShowsThem)
{
    // A1 holds 7 in stock; A2 and A3 hold none.
    makeGoods(u"A1"_s, u"甲"_s, u"个"_s, 1, 7);
    makeGoods(u"A2"_s, u"乙"_s, u"个"_s, 1, 0);
    makeGoods(u"A3"_s, u"丙"_s, u"个"_s, 1, 0);
    const QString path = home() + u"/counts.xlsx"_s;
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(ws, 0, 0, "盘点数量", nullptr);
    worksheet_write_string(ws, 0, 1, "商品编号", nullptr);
    // Six data rows follow the header row, codes in column 1 and counts in column 0. A1 gets 5, A2
    // nothing, A3 −1, XX 0, a second A1 3 and the last A2 the text "abc".
    const char *codes[] = {"A1", "A2", "A3", "XX", "A1", "A2"};
    for (int r = 0; r < 6; ++r)
        worksheet_write_string(ws, lxw_row_t(r + 1), 1, codes[r], nullptr);
    worksheet_write_number(ws, 1, 0, 5, nullptr);
    worksheet_write_number(ws, 3, 0, -1, nullptr);
    worksheet_write_number(ws, 4, 0, 0, nullptr);
    worksheet_write_number(ws, 5, 0, 3, nullptr);
    worksheet_write_string(ws, 6, 0, "abc", nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    open();
    TF_Kcpd_Import import;
    import.setDocument(entryNo(), w().entryDate());
    import.formActivate();
    import.show();
    saveScreenshot(import, u"kcpd_import_first"_s);
    // The queued path answers the file dialog that btnOpenClick opens.
    m_files.queue(path);
    import.btnOpenClick();
    import.btnNext3Click();
    saveScreenshot(import, u"kcpd_import_second"_s);
    m_messages.clear();
    import.btnImportClick();
    // Of six records one is imported and five fail. The totals show the imported one is A1 at 5
    // against its book 7.
    EXPECT_EQ(m_messages.texts(),
              QStringList{u"导入完毕\r\n\r\n共6条记录\r\n\r\n成功导入1条\r\n\r\n失败5条"_s});
    EXPECT_EQ(import.importedNumber(), std::optional<QString>(entryNo()));
    w().openGridViewData(entryNo());
    w().updateBottomJe();
    EXPECT_DOUBLE_EQ(child<MoneyEdit>(u"tpdsl"_s)->value(), 5);
    EXPECT_DOUBLE_EQ(child<MoneyEdit>(u"tkcsl"_s)->value(), 7);
}

} // namespace

namespace {

TEST_F(KcpdTest, PickerRefusesCountedGoodsOnceAndStagesAtTheBookQuantity)
{
    // G5 is made with a stock of −3 to show how a negative book quantity is staged.
    makeGoods(u"G5"_s, u"负库存"_s, u"个"_s, 1, -3);
    open();
    count({{u"G1"_s, 100}, {u"G2"_s, 10}, {u"G3"_s, 8}});
    TF_Kcpd_Add picker;
    GoodsPicker::Params p;
    p.number = entryNo();
    p.date = w().entryDate();
    picker.setParams(p);
    picker.formActivate();
    picker.show();
    DataGrid *list = picker.goodsGrid();
    EXPECT_EQ(list->footerText(u"g_sn"_s), u"记录数："_s);
    // The footer puts the label under g_sn and the row count under g_name.
    EXPECT_EQ(list->footerText(u"g_name"_s), QString::number(list->rowCount()));
    // Select the three counted goods: one notice, nothing staged.
    const auto select = [list](const QStringList &goods) {
        QTableView *v = list->view();
        v->clearSelection();
        for (int r = 0; r < v->model()->rowCount(); ++r) {
            const QModelIndex index = v->model()->index(r, 0);
            if (goods.contains(index.data().toString()))
                v->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    };
    select({u"G1"_s, u"G2"_s, u"G3"_s});
    m_messages.clear();
    // All three selected goods are already counted, so one notice is shown and nothing is staged.
    picker.btnSeleClick();
    EXPECT_EQ(m_messages.texts(), QStringList{Stocktake::Texts::duplicate});
    EXPECT_EQ(value(u"select count(*) from jxc_tempspxf"_s), u"0"_s);

    // G5 with another multi-selected: staged at its negative book quantity.
    select({u"G5"_s, u"G1"_s});
    picker.btnSeleClick();
    // With G5 and the counted G1 selected, G5 is staged with both counted and book quantity at −3,
    // and the staged query returns G5's row.
    EXPECT_EQ(value(u"select g_sn||' '||ts_sl||' '||ts_dj from jxc_tempspxf"_s), u"G5 -3.0 -3.0"_s);
    saveScreenshot(picker, u"kcpd_picker"_s);
    picker.btnOKClick();
    EXPECT_EQ(picker.result().number, entryNo());
    // OK copies the staging into the entry, and G5's entry line keeps −3 for both quantities.
    EXPECT_EQ(value(u"select pd_sl||' '||kc_sl from jxc_kcpdsp where g_sn='G5'"_s), u"-3.0 -3.0"_s);
}

} // namespace

namespace {

TEST_F(KcpdTest, CountEditorTakesCountsOfZeroOrMoreAndNeverChangesTheBookQuantity)
{
    makeGoods(u"G5"_s, u"负库存"_s, u"个"_s, 1, -3);
    open();
    count({{u"G1"_s, 100}});
    const qint64 entryLine = value(u"select id from jxc_kcpdsp where g_sn='G1'"_s).toLongLong();
    // G5 is staged directly so the StagedRow cases edit a row whose book quantity is −3.
    const qint64 staged = Stocktake::stageCount(u"G5"_s);
    const QString stagedRow = u"select ts_sl||' '||ts_dj from jxc_tempspxf where id=%1"_s.arg(staged);
    TF_Kcpd_Sele editor;
    editor.show();
    struct Case
    {
        const char *name;
        LineEditor::Mode mode;
        QString goods;
        qint64 row;
        double shown;
        double typed;
        QString refusal;
        QString sql; // counted and book quantity afterwards
        QString after;
    };
    // A new count for G3 starts at its stock of 10 and takes 8. A negative count is refused and
    // the row stays −3/−3. A count of 0 is taken. The entry line goes from 100 to 90 with book 120
    // unchanged.
    const QList<Case> cases = {
        {"a new count starts at the stock", LineEditor::Mode::NewStagedRow, u"G3"_s, 0, 10, 8, {},
         u"select ts_sl||' '||ts_dj from jxc_tempspxf where g_sn='G3'"_s, u"8.0 10.0"_s},
        {"a negative count is refused", LineEditor::Mode::StagedRow, {}, staged, -3, -1,
         Stocktake::Texts::negative, stagedRow, u"-3.0 -3.0"_s},
        {"a count of 0 is taken", LineEditor::Mode::StagedRow, {}, staged, -3, 0, {}, stagedRow,
         u"0.0 -3.0"_s},
        {"an entry line", LineEditor::Mode::EntryLine, {}, entryLine, 100, 90, {},
         u"select pd_sl||' '||kc_sl from jxc_kcpdsp where id=%1"_s.arg(entryLine), u"90.0 120.0"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LineEditor::Params p;
        p.mode = c.mode;
        p.goods = c.goods;
        p.rowId = c.row;
        p.number = entryNo();
        editor.setParams(p);
        editor.formActivate();
        auto *tsl = editor.findChild<QtyEdit *>(u"tsl"_s);
        EXPECT_EQ(tsl->value(), c.shown);
        // The screenshot is taken before typing, in the negative case only, so one image shows the
        // staged row's editor.
        if (c.mode == LineEditor::Mode::StagedRow && c.typed < 0)
            saveScreenshot(editor, u"kcpd_editor"_s);
        tsl->setValue(c.typed);
        m_messages.clear();
        editor.btnOKClick();
        EXPECT_EQ(m_messages.texts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        EXPECT_EQ(value(c.sql), c.after);
    }
}

TEST_F(KcpdTest, APendingCountChangedByAnotherOperatorIsTheirsAndReTotalled)
{
    makeOperator(u"B"_s, u"100001"_s);
    FormRegistry::instance().add<TF_Kcpd_Sele>(u"TF_Kcpd_Sele"_s);
    open();
    // Admin saves counts of G1 100 and G3 8. Then B focuses the pending G1 line and edits it
    // through the registered editor.
    count({{u"G1"_s, 100}, {u"G3"_s, 8}});
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnOK"_s);
    loginAs(u"B"_s);
    w().page()->setCurrentIndex(1);
    ASSERT_TRUE(w().grid(u"cxGrid3View"_s)->locate(u"g_sn"_s, u"G1"_s));
    ModalScript script({{u"TF_Kcpd_Sele"_s, [](QWidget *form) {
                             auto *editor = static_cast<TF_Kcpd_Sele *>(form);
                             editor->findChild<QtyEdit *>(u"tsl"_s)->setValue(90);
                             editor->btnOKClick();
                         }}});
    w().runCommand(u"btnTab2Modi"_s);
    EXPECT_TRUE(script.done());
    FormRegistry::instance().remove(u"TF_Kcpd_Sele"_s);
    EXPECT_EQ(value(u"select pd_sl||' '||kc_sl||' '||a_name from jxc_kcpdsp where g_sn='G1'"_s),
              u"90.0 120.0 B"_s);
    // The line becomes B's at 90. The header is re-totalled to counted 90 + 8 = 98 against book
    // 120 + 10 = 130.
    EXPECT_EQ(value(u"select pd_sl||' '||kc_sl from jxc_kcpd"_s), u"98.0 130.0"_s);
}

// 明细表 offers no cancel review; 单据表 offers it by the right again, each
// time its popup opens.
TEST_F(KcpdTest, TheDetailViewsPopupNeverOffersTheCancelReview)
{
    open();
    w().page()->setCurrentIndex(2);
    // Returns the cancel-review action of the named popup menu, or null if the menu has none.
    const auto unChk = [this](const QString &menu) {
        for (QAction *a : child<QMenu>(menu)->actions()) {
            if (a->objectName() == u"btnRUnChk"_s)
                return a;
        }
        return static_cast<QAction *>(nullptr);
    };
    child<QAbstractButton>(u"rMxb3"_s)->click();
    // The popup's enabled state is set each time it opens, so each view's popup is requested
    // before its action is checked.
    emit w().grid(u"cxGrid35View"_s)->popupRequested({});
    EXPECT_FALSE(unChk(u"barPopupMenu4_2"_s)->isEnabled());
    child<QAbstractButton>(u"rDjb3"_s)->click();
    emit w().grid(u"cxGrid31View"_s)->popupRequested({});
    EXPECT_TRUE(unChk(u"barPopupMenu4_1"_s)->isEnabled());
}

// The entry's totals are quantities; the import's 单价 is a sale price.
TEST_F(KcpdTest, TotalsShowQuantitiesAndTheImportShowsSalePricesByTheRight)
{
    open();
    count({{u"G1"_s, 100}});
    // Both totals are quantity edits, and their text is the value formatted as a quantity with the
    // edit's decimals.
    for (const QString &name : {u"tkcsl"_s, u"tpdsl"_s}) {
        auto *total = child<MoneyEdit>(name);
        EXPECT_EQ(total->kind(), NumberEdit::Kind::Quantity);
        EXPECT_EQ(total->text(), Text::formatQty(total->value(), total->decimals()));
    }
    // The import grid's ts_dj column is allowed only when the sale-price right is on.
    for (const bool right : {false, true}) {
        Session::state().rightShowSalePrice = right ? u"1"_s : u"0"_s;
        TF_Kcpd_Import import;
        import.setDocument(entryNo(), w().entryDate());
        import.formActivate();
        EXPECT_EQ(import.findChild<DataGrid *>(u"cxGrid4View"_s)->isColumnAllowed(u"ts_dj"_s), right);
    }
}

// The date dialog shows the number the date would take and the one of
// opening again; Esc changes nothing, 保存 moves header and lines.
TEST_F(KcpdTest, TheDateDialogProposesTheNumberOfTheDateAndSavesOnlyWhenAsked)
{
    const QString number = u"PD24010510003"_s;
    // The stored number is the third of 2024-01-05, and the document has one line.
    makeDocument({.kind = u"PD"_s, .date = u"2024-01-05"_s, .lines = {{u"G1"_s, 100}}, .number = number});
    const qint64 id = value(u"select id from jxc_kcpd where gl_djh=?"_s, {number}).toLongLong();
    const QString stored = u"select gl_djh||' '||pd_rq||' '||(select group_concat(gl_djh) from "
                           u"jxc_kcpdsp) from jxc_kcpd"_s;
    TF_ModiDate dialog;
    auto *label = dialog.findChild<QLabel *>(u"gldjh"_s);
    auto *date = dialog.findChild<DateEdit *>(u"dateCg"_s);
    for (const bool save : {false, true}) {
        dialog.setDocument(u"PD"_s, id);
        dialog.formActivate();
        EXPECT_EQ(label->text(), number);
        date->setValue(QDate(2024, 1, 7));
        // Leaving the date field proposes the number the new date would take. Returning to the
        // stored date shows the stored number again.
        dialog.dateCgExit();
        EXPECT_EQ(label->text(), u"PD24010710001"_s);
        date->setValue(QDate(2024, 1, 5));
        dialog.dateCgExit();
        EXPECT_EQ(label->text(), number);
        date->setValue(QDate(2024, 1, 7));
        dialog.dateCgExit();
        if (!save) {
            // Esc leaves no saved number, and the header and line still carry the old number and
            // date.
            dialog.btnExitClick();
            EXPECT_FALSE(dialog.savedNumber().has_value());
            EXPECT_EQ(value(stored), number + u" 2024-01-05 "_s + number);
            continue;
        }
        dialog.show();
        saveScreenshot(dialog, u"kcpd_date_dialog"_s);
        // Saving moves the header and its line to the proposed number and the new date.
        dialog.btnSaveClick();
        EXPECT_EQ(dialog.savedNumber(), std::optional<QString>(u"PD24010710001"_s));
        EXPECT_EQ(value(stored), u"PD24010710001 2024-01-07 PD24010710001"_s);
    }
}

// 打印 on the pending tab and in both views of the query tab previews the
// list it stands under, titled as the template window names it, with the
// counted lines.
TEST_F(KcpdTest, PrintPreviewsThePendingListAndBothQueryViewsWithTheirCounts)
{
    // The reviewed stock taking of 12-11 has two lines; the pending one of 12-12 has one.
    const QString done = posted({u"PD"_s, u"2026-12-11"_s, {}, {Line{u"G1"_s, 118}, Line{u"G2"_s, 11}}});
    const QString pending = makeDocument({u"PD"_s, u"2026-12-12"_s, {}, {Line{u"G3"_s, 7}}});
    open();

    struct Case
    {
        int tab;
        QString view;     // the query tab's radio button
        QString command;
        QString title;
        QString dataset;
        QString numberField;
        QStringList numbers;
        QString screenshot;
    };
    // Each case names the tab, the query view, the print command, the expected title, the dataset
    // to read and its number column. The detail view lists the reviewed document once per line.
    const Case cases[] = {
        {DocumentWindow::PendingTab, {}, u"btn_Prin"_s, u"库存盘点待审核"_s, u"kcpddsh"_s, u"gl_djh"_s,
         {pending}, u"kcpd_pending_list_preview"_s},
        {DocumentWindow::QueryTab, u"rDjb3"_s, u"btn_Prin4"_s, u"库存盘点单据表"_s, u"kcpddjb"_s, u"djh"_s,
         {done}, u"kcpd_documents_list_preview"_s},
        {DocumentWindow::QueryTab, u"rMxb3"_s, u"btn_Prin4"_s, u"库存盘点明细表"_s, u"kcpdmxb"_s, u"gl_djh"_s,
         {done, done}, u"kcpd_detail_list_preview"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        w().page()->setCurrentIndex(c.tab);
        if (!c.view.isEmpty())
            child<QAbstractButton>(c.view)->click();
        QString title;
        int pages = 0;
        QStringList numbers;
        ModalScript script({{u"TF_Preview"_s, [&](QWidget *shown) {
                                 auto *preview = static_cast<TF_Preview *>(shown);
                                 title = preview->windowTitle();
                                 pages = preview->pageCount();
                                 for (const Report::Dataset &d : preview->document().dataRows) {
                                     if (d.name != c.dataset)
                                         continue;
                                     // The number column's index is found by name, so the
                                     // dataset's column order does not matter.
                                     const int column = int(d.columns.indexOf(c.numberField));
                                     for (const QVariantList &row : d.rows)
                                         numbers << row.value(column).toString();
                                 }
                                 preview->setZoom(Report::Zoom::FitWidth);
                                 saveScreenshot(*preview, c.screenshot);
                                 preview->close();
                             }}});
        w().runCommand(c.command);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(pages, 1);
        EXPECT_EQ(numbers, c.numbers);
    }
    // Nothing else should have been shown across the three previews; if something was, its texts
    // are printed with the failure.
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.texts().join(u'\n').toStdString();
}

} // namespace
