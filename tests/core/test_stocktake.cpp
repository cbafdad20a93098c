/*
 * Tests the stock-taking workflow: counts are staged at the book quantity, copied into an entry
 * document, saved as a pending document, listed, and reviewed into the ledger. It also covers the
 * date checks that refuse a save, the goods picker, count edits, and import from a spreadsheet.
 * `enter` stages and copies counts the way the window does, and `save` saves the entry under a
 * header date. `counts` and `row` turn result rows into comparable text, and `withOperator` runs a
 * step as another session operator. Most tests follow the order enter, then save, then review, and
 * some restart the fixture per case.
 */
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/checks.h"
#include "ledger/commands.h"
#include "ledger/documents.h"
#include "ledger/stocktake.h"
#include "ledgerfixture.h"
#include "services/session.h"

#include <QFile>

#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Stock from opening rows: G1 120 at 2.00, G2 10 at 5.00, G3 10 at 2.50.
class StocktakeTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // The goods record and its opening row get the same quantity and price, so book stock and
        // the average cost agree from the start.
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 2, 120);
        addOpeningRow(u"G1"_s, u"2026-01-01"_s, 120, 2);
        makeGoods(u"G2"_s, u"螺母"_s, u"个"_s, 5, 10);
        addOpeningRow(u"G2"_s, u"2026-01-01"_s, 10, 5);
        makeGoods(u"G3"_s, u"垫片"_s, u"个"_s, 2.5, 10);
        addOpeningRow(u"G3"_s, u"2026-01-01"_s, 10, 2.5);
    }

    // The window's path: staged at the book quantity, counted, copied.
    QString enter(const QString &number, const QList<std::pair<QString, double>> &counts)
    {
        for (const auto &[goods, count] : counts)
            EXPECT_TRUE(Stocktake::setStagedCount(Stocktake::stageCount(goods), count));
        // Callers use the returned number, because a copy can land under a number other than the
        // one asked for.
        return Stocktake::copyCountsToEntry(number, u"2026-03-05"_s).number;
    }

    Documents::Saved save(const QString &number, const QString &date = u"2026-03-05"_s)
    {
        Documents::HeaderInput h;
        h.date = date;
        // The default date matches the date the save checks below test against.
        return Stocktake::saveStocktake(number, h);
    }

    // "goods pd_sl kc_sl cysl g_pjjj ykje" per row.
    static QStringList counts(const Db::Rows &rows)
    {
        QStringList out;
        for (const Db::Row row : rows) {
            QStringList v;
            for (const QString &c : {u"g_sn"_s, u"pd_sl"_s, u"kc_sl"_s, u"cysl"_s, u"g_pjjj"_s,
                                     u"ykje"_s})
                v << row.text(c);
            out << v.join(u' ');
        }
        return out;
    }

    // The first row's columns as text, joined by " ".
    static QString row(const QString &sql, const Db::Params &params)
    {
        const Db::Rows rows = Db::openQuerySelect(sql, params);
        QStringList out;
        // The `isEmpty` test in the loop condition makes an empty result yield "".
        for (int c = 0; !rows.isEmpty() && c < rows.columnCount(); ++c)
            out << rows[0].text(rows.columns()[c]);
        return out.join(u' ');
    }

    void withOperator(const QString &name, const std::function<void()> &f)
    {
        const QString saved = Session::state().curOperatorName;
        Session::state().curOperatorName = name;
        f();
        // Restores the previous operator, so later steps run as the fixture's operator, who is
        // checked as "admin" below.
        Session::state().curOperatorName = saved;
    }
};

TEST_F(StocktakeTest, ListsShowTheDifferenceValuedAtTheAverageCostAsTheReviewPostsIt)
{
    const QString pd = enter(u"PD26030510001"_s, {{u"G3"_s, 8}, {u"G2"_s, 10}});
    const QStringList expected{u"G3 8 10 -2 2.5 -5"_s, u"G2 10 10 0 5 0"_s};
    // Lines come back in entry order: G3 was counted first.
    EXPECT_EQ(counts(Stocktake::entryCounts(pd)), expected);
    const Documents::Saved saved = save(pd);

    const Db::Rows pending = Stocktake::pendingDocuments({});
    ASSERT_EQ(pending.count(), 1);
    EXPECT_EQ(pending[0].text(u"gl_djh"_s), pd);
    EXPECT_EQ(pending[0].text(u"pd_sl"_s) + u" "_s + pending[0].text(u"kc_sl"_s) + u" "_s
                  + pending[0].text(u"cysl"_s),
              u"18 20 -2"_s);
    EXPECT_TRUE(Stocktake::pendingDocuments(u"XX"_s).isEmpty());
    // Newest first.
    EXPECT_EQ(counts(Stocktake::documentCounts(pd)), (QStringList{expected[1], expected[0]}));

    // Review posts the difference: G3's stock becomes the counted 8, and the ledger amount is -2
    // at 2.5, which is -5.
    const Ledger::Outcome outcome = Ledger::reviewStockDocument(u"PD"_s, pd, saved.headerId);
    ASSERT_TRUE(outcome.done());
    EXPECT_EQ(goodsState(u"G3"_s).stock, 8);
    EXPECT_EQ(value(u"select gl_zje from jxc_goodslist where gl_djh=? and g_sn='G3'"_s, {pd}),
              u"-5"_s);
    EXPECT_TRUE(Stocktake::pendingDocuments({}).isEmpty());

    // The last argument matches part of the document number.
    const Db::Rows reviewed = Stocktake::reviewedDocuments(u"2026-03-01"_s, u"2026-03-05"_s, u"0305"_s);
    ASSERT_EQ(reviewed.count(), 1);
    EXPECT_EQ(reviewed[0].text(u"cysl"_s), u"-2"_s);
    EXPECT_TRUE(Stocktake::reviewedDocuments(u"2026-03-06"_s, u"2026-03-31"_s, {}).isEmpty());
    // The detail view: line order within the document; the key matches goods.
    EXPECT_EQ(counts(Stocktake::reviewedCounts(u"2026-03-05"_s, u"2026-03-05"_s, {})),
              (QStringList{u"G3 8 10 -2 2.5 -5"_s, u"G2 10 10 0 5 0"_s}));
    // The key matches the goods name here: "垫" is part of G3's name.
    EXPECT_EQ(counts(Stocktake::reviewedCounts(u"2026-03-05"_s, u"2026-03-05"_s, u"垫"_s)),
              QStringList{u"G3 8 10 -2 2.5 -5"_s});
    EXPECT_EQ(Stocktake::reviewedCounts(u"2026-03-05"_s, u"2026-03-05"_s, {})[0].text(u"pd_checker"_s),
              u"admin"_s);
}

// 盈亏金额 rounds like the posted amount at any money decimals.
TEST_F(StocktakeTest, GainOrLossRoundsToTheMoneyDecimals)
{
    Db::Tx tx;
    // An average cost of 3.456 makes the -2 difference worth -6.912 before rounding.
    Db::execSql(u"update jxc_goods set g_pjjj=3.456 where g_sn='G3'"_s);
    tx.commit();
    for (const auto &[decimals, shown] : {std::pair{2, u"-6.91"_s}, std::pair{3, u"-6.912"_s},
                                          std::pair{0, u"-7"_s}}) {
        SCOPED_TRACE(decimals);
        // With 2 decimals this gives -6.91, with 3 it gives -6.912, and with 0 it gives -7.
        Session::state().paramMoneyDecimals = decimals;
        // Each number of decimals gets its own document, so each entry holds only G3 and row 0 is
        // that line.
        const QString pd = u"PD2603050100"_s + QString::number(decimals);
        Stocktake::setStagedCount(Stocktake::stageCount(u"G3"_s), 8);
        Stocktake::copyCountsToEntry(pd, u"2026-03-05"_s);
        EXPECT_EQ(Stocktake::entryCounts(pd)[0].text(u"ykje"_s), shown);
    }
}

TEST_F(StocktakeTest, SaveRefusesLaterStocktakesAndLaterBusinessAgainInsideItsTransaction)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        QString refusal; // "" saved
    };
    const QString later = u"在【2026-03-05】日期之后已有盘点单，不能再次盘点！"_s;
    const QString business = u"在【2026-03-05】日期之后已发生业务，不能盘点！"_s;
    const std::vector<Case> cases{
        {"a later pending stock taking comes first",
         [&] {
             makeDocument({.kind = u"PD"_s, .date = u"2026-03-06"_s, .lines = {{.goods = u"G1"_s, .qty = 1}}});
             addLedgerRow(u"cj"_s, u"2026-03-07"_s, u"G1"_s, 1, 2);
         },
         later},
        {"a ledger row later on the same day",
         [&] { addLedgerRow(u"xs"_s, u"2026-03-05 10:15:00"_s, u"G1"_s, -1, 2); }, business},
        {"a ledger row of the same plain date",
         [&] { addLedgerRow(u"ly"_s, u"2026-03-05"_s, u"G1"_s, -1, 2); }, {}},
        {"a stock taking of the same day",
         [&] {
             makeDocument({.kind = u"PD"_s, .date = u"2026-03-05"_s, .lines = {{.goods = u"G1"_s, .qty = 1}}});
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Restarting the fixture per case keeps rows from one case out of the next.
        TearDown();
        SetUp();
        // Counts are entered before `arrange` writes, just as a window would stage before another
        // workstation posts.
        const QString pd = enter(u"PD26030510009"_s, {{u"G3"_s, 8}});
        {
            Db::Tx tx;
            c.arrange();
            tx.commit();
        }
        // The check returns the refusal text, or "" when saving may proceed.
        EXPECT_EQ(Ledger::checkStocktakeSave(u"2026-03-05"_s), c.refusal);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(save(pd).number, pd);
            continue;
        }
        // The window checked before another workstation wrote: the save
        // itself refuses and writes nothing.
        try {
            save(pd);
            ADD_FAILURE() << "saved";
        } catch (const Ledger::Refusal &r) {
            EXPECT_EQ(r.text(), c.refusal);
        }
        // No header row for the number exists after a refused save.
        EXPECT_EQ(value(u"select count(*) from jxc_kcpd where gl_djh=?"_s, {pd}), u"0"_s);
    }
}

TEST_F(StocktakeTest, PickerListsEnabledGoodsBestSellingFirstAndFindsDuplicatesOnTheTarget)
{
    makeGoods(u"G4"_s, u"停用"_s);
    makeGoods(u"00000000"_s, u"折扣"_s);
    Db::Tx tx;
    Db::execSql(u"update jxc_goods set g_jy=1 where g_sn='G4'"_s);
    Db::execSql(u"update jxc_goods set g_xspl=5 where g_sn='G2'"_s);
    Db::execSql(u"update jxc_goods set g_xspl=9 where g_sn='G3'"_s);
    tx.commit();
    QStringList listed;
    for (const Db::Row row : Stocktake::pickerGoods())
        listed << row.text(u"g_sn"_s) + u":"_s + row.text(u"kc_sl"_s);
    // G4 (g_jy=1) and 00000000 are left out. The rest sort by g_xspl from highest, G3's 9 then
    // G2's 5, and kc_sl shows the book stock.
    EXPECT_EQ(listed, (QStringList{u"G3:10"_s, u"G2:10"_s, u"G1:120"_s}));

    // Entry: the operator's own lines of the number, and the staging.
    const QString pd = enter(u"PD26030510001"_s, {{u"G1"_s, 100}});
    withOperator(u"B"_s, [&] { addLines(u"PD"_s, pd, {{.goods = u"G2"_s, .qty = 1}}, u"B"_s); });
    EXPECT_TRUE(Stocktake::isCounted(u"G1"_s, pd));
    // Operator B's line on the same number does not count as counted for the current operator.
    EXPECT_FALSE(Stocktake::isCounted(u"G2"_s, pd));
    Stocktake::stageCount(u"G3"_s);
    // Staging alone is enough for a goods to count as counted.
    EXPECT_TRUE(Stocktake::isCounted(u"G3"_s, pd));

    // Pending: every line of the focused document.
    const QString other = makeDocument({.kind = u"PD"_s, .date = u"2026-03-04"_s,
                                        .lines = {{.goods = u"G2"_s, .qty = 1}},
                                        .operatorName = u"B"_s});
    const qint64 header = value(u"select id from jxc_kcpd where gl_djh=?"_s, {other}).toLongLong();
    // Given a header id, the check reads that pending document's lines, whatever their operator.
    EXPECT_TRUE(Stocktake::isCounted(u"G2"_s, {}, header));
    EXPECT_FALSE(Stocktake::isCounted(u"G1"_s, {}, header));
}

TEST_F(StocktakeTest, CopiesSkipGoodsOnTheTargetAndKeepTheBookQuantityOfStaging)
{
    makeGoods(u"G5"_s, u"负库存"_s, u"个"_s, 1, -3);
    const QString pd = enter(u"PD26030510001"_s, {{u"G1"_s, 100}});
    // G1 again (already on the entry) and G5 at its negative book quantity.
    Stocktake::stageCount(u"G1"_s);
    Stocktake::stageCount(u"G5"_s);
    // G1 is already on the entry, so its second staging is skipped. G5 is copied with count and
    // book quantity both -3.
    EXPECT_EQ(Stocktake::copyCountsToEntry(pd, u"2026-03-05"_s).number, pd);
    EXPECT_EQ(counts(Stocktake::entryCounts(pd)),
              (QStringList{u"G1 100 120 -20 2 -40"_s, u"G5 -3 -3 0 1 0"_s}));
    // The copy empties the staging table.
    EXPECT_EQ(value(u"select count(*) from jxc_tempspxf"_s), u"0"_s);

    // Into a pending document; the header re-totals.
    const Documents::Saved saved = save(pd);
    Stocktake::stageCount(u"G5"_s);
    // G5 is already on the document and is skipped; only G3 at 7 is added.
    Stocktake::setStagedCount(Stocktake::stageCount(u"G3"_s), 7);
    const Documents::Pending pending = Stocktake::copyCountsToPending(saved.headerId);
    EXPECT_EQ(pending.number, pd);
    // The header re-totals to 100 + (-3) + 7 = 104 counted against 120 + (-3) + 10 = 127 on the
    // book.
    EXPECT_EQ(row(u"select pd_sl, kc_sl from jxc_kcpd where id=?"_s, {saved.headerId}),
              u"104 127"_s);
}

TEST_F(StocktakeTest, CountEditsKeepTheBookQuantity)
{
    const QString pd = enter(u"PD26030510001"_s, {{u"G3"_s, 8}});
    const qint64 line = value(u"select id from jxc_kcpdsp where gl_djh=?"_s, {pd}).toLongLong();
    EXPECT_TRUE(Stocktake::setEntryCount(line, 0));
    // A count of 0 against 10 gives -10, worth -25 at 2.5, and the book quantity stays 10.
    EXPECT_EQ(counts(Stocktake::entryCounts(pd)), QStringList{u"G3 0 10 -10 2.5 -25"_s});
    // Operator B may not edit an entry line that belongs to the current operator.
    withOperator(u"B"_s, [&] { EXPECT_FALSE(Stocktake::setEntryCount(line, 3)); });

    const Documents::Saved saved = save(pd);
    withOperator(u"B"_s, [&] {
        // A pending document's line can be edited by another operator, and the line then carries
        // that operator's name.
        EXPECT_EQ(Stocktake::setPendingCount(saved.headerId, line, 12).number, pd);
    });
    EXPECT_EQ(row(u"select a_name, pd_sl, kc_sl from jxc_kcpdsp where id=?"_s, {line}),
              u"B 12 10"_s);
    // The header totals follow the edited line.
    EXPECT_EQ(row(u"select pd_sl, kc_sl from jxc_kcpd where id=?"_s, {saved.headerId}),
              u"12 10"_s);
}

// ---- Import ---------------------------------------------------------------------

class StocktakeImportTest : public StocktakeTest
{
protected:
    void SetUp() override
    {
        StocktakeTest::SetUp();
        // A1 has book stock 7 and A2 and A3 have 0. All three are at price 1, so value equals
        // quantity.
        makeGoods(u"A1"_s, u"甲"_s, u"个"_s, 1, 7);
        makeGoods(u"A2"_s, u"乙"_s, u"个"_s, 1, 0);
        makeGoods(u"A3"_s, u"丙"_s, u"个"_s, 1, 0);
    }

    // Rows of (count, code) under the template's titles; a count given as
    // text is written as text, else as a number; "" leaves the cell empty.
    QString xlsx(const QList<std::pair<QString, QString>> &rows)
    {
        const QString path = home() + u"/counts.xlsx"_s;
        lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
        // The first row carries the titles the template expects above the count and code columns.
        worksheet_write_string(ws, 0, 0, "盘点数量", nullptr);
        worksheet_write_string(ws, 0, 1, "商品编号", nullptr);
        for (int r = 0; r < rows.size(); ++r) {
            const auto &[count, code] = rows[r];
            bool number = false;
            const double value = count.toDouble(&number);
            if (number)
                worksheet_write_number(ws, lxw_row_t(r + 1), 0, value, nullptr);
            else if (!count.isEmpty())
                worksheet_write_string(ws, lxw_row_t(r + 1), 0, count.toUtf8().constData(), nullptr);
            if (!code.isEmpty())
                worksheet_write_string(ws, lxw_row_t(r + 1), 1, code.toUtf8().constData(), nullptr);
        }
        // The file is written only when the workbook closes, so the close must succeed before the
        // path is read.
        EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
        return path;
    }

    QStringList verdicts()
    {
        QStringList out;
        // ts_dzl is the verdict code, 0 for importable and 2 for refused, and ts_note is its text.
        for (const Db::Row row : TemplateImport::reviewRows())
            out << row.text(u"g_sn"_s) + u" "_s + row.text(u"ts_dzl"_s) + u" "_s + row.text(u"ts_note"_s);
        return out;
    }
};

TEST_F(StocktakeImportTest, LastFailingCheckDecidesAndOnlyImportableRowsAreCopied)
{
    const QString pd = u"PD26030510001"_s;
    const TemplateImport::ReadResult read = TemplateImport::readFile(
        Stocktake::importDescriptor(pd),
        xlsx({{u"5"_s, u"A1"_s}, {u""_s, u"A2"_s}, {u"-1"_s, u"A3"_s}, {u"0"_s, u"XX"_s},
              {u"3"_s, u"A1"_s}, {u"abc"_s, u"A2"_s}, {u""_s, u"XX"_s}, {u"1"_s, u"00000000"_s}}));
    // The row "" with XX fails both the quantity and the code check, and the code message shows,
    // so the last failing check decides. A1's second row is refused as a duplicate within the
    // sheet.
    EXPECT_EQ(verdicts(), (QStringList{u"A1 0 可顺利导入"_s, u"A2 2 数量不能为空"_s,
                                       u"A3 2 数量不能为负数"_s, u"XX 2 商品编号不正确"_s,
                                       u"A1 2 该商品已存在"_s, u"A2 2 数量不是数字"_s,
                                       u"XX 2 商品编号不正确"_s, u"00000000 2 商品编号不正确"_s}));
    // The summary takes a total and a failure count and reports the difference as successes: 6 - 5
    // = 1.
    EXPECT_EQ(TemplateImport::summaryText(Stocktake::importDescriptor(pd), {6, 5}),
              u"导入完毕\r\n\r\n共6条记录\r\n\r\n成功导入1条\r\n\r\n失败5条"_s);
    EXPECT_EQ(read.read, 8);
    // 8 rows were read and 7 refused, leaving only the first A1 row.
    EXPECT_EQ(read.failed, 7);

    // The book quantity is the one read with the sheet.
    Db::Tx tx;
    // Raising the book stock after reading does not change the import, which still uses the 7 read
    // with the sheet.
    Db::execSql(u"update jxc_goods set g_kc=9 where g_sn='A1'"_s);
    tx.commit();
    const TemplateImport::Imported imported = Stocktake::importCounts(pd, u"2026-03-05"_s);
    EXPECT_EQ(imported.number, pd);
    EXPECT_EQ(imported.lines, 1);
    // A1 counted 5 against 7 gives -2, worth -2 at 1.
    EXPECT_EQ(counts(Stocktake::entryCounts(pd)), QStringList{u"A1 5 7 -2 1 -2"_s});
    // The import leaves the staging table empty.
    EXPECT_EQ(value(u"select count(*) from jxc_tempspxf"_s), u"0"_s);

    // A goods already on the operator's lines is a second count of it.
    TemplateImport::readFile(Stocktake::importDescriptor(pd), xlsx({{u"4"_s, u"A1"_s}}));
    EXPECT_EQ(verdicts(), QStringList{u"A1 2 该商品已存在"_s});
}

TEST_F(StocktakeImportTest, ImportsUnderAFreshNumberWhenAnotherOperatorHoldsIt)
{
    const QString pd = u"PD26030510001"_s;
    withOperator(u"B"_s, [&] { addLines(u"PD"_s, pd, {{.goods = u"G1"_s, .qty = 1}}, u"B"_s); });
    TemplateImport::readFile(Stocktake::importDescriptor(pd), xlsx({{u"4"_s, u"A1"_s}}));
    // B holds lines under `pd`, so the current operator's import goes to another number.
    const TemplateImport::Imported imported = Stocktake::importCounts(pd, u"2026-03-05"_s);
    EXPECT_NE(imported.number, pd);
    // The lines are read under the returned number: A1 counted 4 against 7 gives -3.
    EXPECT_EQ(counts(Stocktake::entryCounts(imported.number)), QStringList{u"A1 4 7 -3 1 -3"_s});
}

} // namespace
