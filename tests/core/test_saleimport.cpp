/*
 * Tests the sale template import. A sheet with six titled columns is written as xlsx or xls and
 * read into a staging table, where each row gets a status and a note: 0 imports, 1 imports with a
 * warning, 2 is refused and counted as failed. importSale then copies the status 0 and 1 rows, in
 * sheet order, into sale lines under a document number. The fixture turns staged and saved rows
 * into space-joined texts so whole rows compare as strings. Each reading replaces the earlier
 * staging, and a finished import empties it. The last test fails every write of a reading and of
 * an import in turn and expects the books unchanged.
 */
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "imports/saleimport.h"
#include "ledgerfixture.h"
#include "services/session.h"
#include "services/text.h"
#include "sheet/sheet.h"
#include "templatesheet.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

using TemplateImport::ReadResult;
using TemplateSheet::Cell;
using TemplateSheet::Rows;

// The title row written above every test sheet. Its order is the column order of every Rows value
// below: code, name, price, discount, quantity, note.
const QStringList saleTitles{u"商品编号"_s, u"商品名称"_s, u"单价"_s, u"打折率"_s, u"数量"_s, u"备注"_s};

// Fixture goods: G1 with cost 2.5 and barcode 6901, G2 with cost 8, G3 whose average cost is
// nulled, and G4 stored under its sanitized name, so name matching can be tried both ways.
class SaleImportTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        makeGoods(u"G1"_s, u"杯子"_s, u"个"_s, 2.5, 100);
        makeGoods(u"G2"_s, u"茶叶"_s, u"包"_s, 8, 10);
        makeGoods(u"G3"_s, u"无成本"_s, u"只"_s);
        // A name stored as typed names are: escaped.
        makeGoods(u"G4"_s, Text::sanitizeText(u"A-1(大)"_s), u"套"_s, 1, 5);
        // The barcode shows up as g_sptm in G1's staged and saved rows. The other goods leave that
        // column empty.
        run(u"update jxc_goods set g_sptm='6901' where g_sn='G1'"_s);
        // With no average cost, G3's staged and saved costs come out 0.
        run(u"update jxc_goods set g_pjjj=null where g_sn='G3'"_s);
    }

    // Commits the statement in its own transaction so that later readings see it.
    void run(const QString &sql)
    {
        Db::Tx tx;
        Db::execSql(sql);
        tx.commit();
    }

    // Writes the rows under the shared titles into the test home and returns the path. The tests
    // pick .xlsx or .xls through the name. A reused name is written again for each call.
    QString sheet(const Rows &rows, const QString &name = u"sale.xlsx"_s)
    {
        return TemplateSheet::write(home() + u"/"_s + name, saleTitles, rows);
    }

    // Returns the counts of rows read and refused. The staged rows are read afterwards with
    // reviewRows.
    ReadResult read(const QString &path)
    {
        return TemplateImport::readFile(TemplateImport::saleImport(), path);
    }

    // "code status note" per staged row, in staging order.
    QStringList staged()
    {
        QStringList out;
        for (const Db::Row &row : TemplateImport::reviewRows())
            out << row.text(u"g_sn"_s) + u" "_s + row.text(u"ghs_sn"_s) + u" "_s + row.text(u"ts_note"_s);
        return out;
    }

    // The named columns of the staged rows, one text per row.
    QStringList stagedColumns(const QStringList &columns)
    {
        QStringList out;
        for (const Db::Row &row : TemplateImport::reviewRows()) {
            QStringList values;
            for (const QString &c : columns)
                values << row.text(c);
            // Values are joined with single spaces, so an empty column leaves two spaces in a row,
            // as in the expected texts.
            out << values.join(u' ');
        }
        return out;
    }

    // Turns each saved line of the document, in id order, into one text of fifteen columns.
    QStringList saleLines(const QString &number)
    {
        QStringList out;
        for (const Db::Row &row : Db::openQuerySelect(
                 u"select g_sn, ls_dj, ls_sl, ls_dzl, ls_zje, ls_zhje, ls_zsl, g_zhxs, dw_name, g_sptm, "
                 u"ls_cbj, ls_zcb, t_zp, t_ph, a_name from jxc_lsxssp where gl_djh=? order by id"_s,
                 {number})) {
            QStringList values;
            // The bound must equal the number of columns in the select list above, or columns are
            // lost or read out of range.
            for (int c = 0; c < 15; ++c)
                values << Db::valueText(row.value(c));
            out << values.join(u' ');
        }
        return out;
    }

    // Dumps the whole account set as text. Equal dumps before and after a step show that it left
    // nothing behind.
    QString dump() { return TestDb::dump(Db::accountSet()); }
};

// Each case is a single-row sheet. A row counts as failed only when its status word is 2. For
// example, "G9 2 …" gives section 1 = "2", so failed must be 1.
TEST_F(SaleImportTest, EachCheckOfOneRowInIsolation)
{
    struct Case
    {
        const char *name;
        QList<Cell> row; // code, name, price, discount, quantity, note
        QString status;  // "code status note"
    };
    // The last cases pin the order of the checks. When several fail, the text of the later check
    // wins, and a refusal outranks the name warning. A discount that is not a number does not
    // refuse the row, and the discount goods code 00000000 is treated as unknown goods.
    const Case cases[] = {
        {"a good row", {"G1", "杯子", 3, 0.9, 2, "甲"}, u"G1 0 可顺利导入"_s},
        {"a discount that is no number", {"G1", "杯子", 3, "abc", 2, {}}, u"G1 0 可顺利导入"_s},
        {"name differs", {"G1", "别名", 3, {}, 2, {}}, u"G1 1 商品名称和编号不一致"_s},
        {"name typed as it was before escaping", {"G4", "A-1(大)", 3, {}, 2, {}}, u"G4 0 可顺利导入"_s},
        {"name as stored, escaped", {"G4", "A－1（大）", 3, {}, 2, {}}, u"G4 0 可顺利导入"_s},
        {"no goods", {"G9", "没有", 3, {}, 2, {}}, u"G9 2 商品不存在"_s},
        {"the discount goods is no goods", {"00000000", "折扣", 3, {}, 2, {}}, u"00000000 2 商品不存在"_s},
        {"quantity empty", {"G1", "杯子", 3, {}, {}, {}}, u"G1 2 数量不能为空"_s},
        {"quantity 0", {"G1", "杯子", 3, {}, 0, {}}, u"G1 2 数量不能为零或负数"_s},
        {"quantity negative", {"G1", "杯子", 3, {}, -1, {}}, u"G1 2 数量不能为零或负数"_s},
        {"quantity no number", {"G1", "杯子", 3, {}, "三", {}}, u"G1 2 单价或数量不是数字"_s},
        {"quantity infinite", {"G1", "杯子", 3, {}, "inf", {}}, u"G1 2 单价或数量不是数字"_s},
        {"price empty", {"G1", "杯子", {}, {}, 2, {}}, u"G1 2 单价不能为空"_s},
        {"price 0", {"G1", "杯子", 0, {}, 2, {}}, u"G1 2 单价不能为零或负数"_s},
        {"price no number", {"G1", "杯子", "一元", {}, 2, {}}, u"G1 2 单价或数量不是数字"_s},
        {"no goods, quantity 0: the later check's text", {"G9", "x", 3, {}, 0, {}},
         u"G9 2 数量不能为零或负数"_s},
        {"quantity no number, price 0: the later check replaces it", {"G1", "杯子", 0, {}, "三", {}},
         u"G1 2 单价不能为零或负数"_s},
        {"name differs, price empty: refused", {"G1", "别名", {}, {}, 2, {}}, u"G1 2 单价不能为空"_s},
    };
    // Both kinds of file a user may hold: the cells must read alike.
    for (const QString &file : {u"row.xlsx"_s, u"row.xls"_s}) {
        // Every case rewrites the same file and each reading restarts the staging, so exactly one
        // staged row is expected.
        for (const Case &c : cases) {
            SCOPED_TRACE(file.toStdString() + " " + c.name);
            const ReadResult result = read(sheet({c.row}, file));
            EXPECT_EQ(result.read, 1);
            // The middle word of the expected text is the status.
            EXPECT_EQ(result.failed, c.status.section(u' ', 1, 1) == u"2"_s ? 1 : 0);
            EXPECT_EQ(staged(), QStringList{c.status});
        }
    }
}

// A code already staged refuses every later row with that code, whatever the earlier row's status.
// Only the first G1 row keeps its warning, so five of the six rows fail.
TEST_F(SaleImportTest, EveryEarlierStagedRowCountsAsADuplicate)
{
    const ReadResult result = read(sheet({
        {"G9", "没有", 3, {}, 1, {}},   // refused
        {"G9", "没有", 3, {}, 1, {}},   // a repeat of a refused row
        {"G1", "别名", 3, {}, 1, {}},   // a warning
        {"G2", "茶叶", 3, {}, 0, {}},   // refused
        {"G2", "茶叶", 3, {}, 1, {}},   // would import, but G2 was staged
        {"G1", "杯子", 3, {}, 1, {}},   // G1 staged with a warning
    }));
    EXPECT_EQ(result.read, 6);
    EXPECT_EQ(result.failed, 5);
    EXPECT_EQ(staged(), (QStringList{u"G9 2 商品不存在"_s, u"G9 2 该商品已存在"_s,
                                     u"G1 1 商品名称和编号不一致"_s, u"G2 2 数量不能为零或负数"_s,
                                     u"G2 2 该商品已存在"_s, u"G1 2 该商品已存在"_s}));
    // A second reading starts from a cleared staging.
    read(sheet({{"G1", "杯子", 3, {}, 1, {}}}, u"again.xlsx"_s));
    // The new reading's single row replaces all six earlier ones.
    EXPECT_EQ(staged(), QStringList{u"G1 0 可顺利导入"_s});
}

TEST_F(SaleImportTest, StagedRowCarriesPriceDiscountAmountAndAverageCost)
{
    const QStringList columns{u"g_sn"_s,  u"ts_dj"_s,  u"ts_sl"_s, u"ts_dzl"_s, u"ts_zje"_s,
                              u"ts_zsl"_s, u"g_zhxs"_s, u"dw_name"_s, u"g_sptm"_s, u"ts_cbj"_s,
                              u"ts_zcb"_s, u"t_ph"_s, u"ghs_sn"_s};
    // G1: 3 × 3.3 × 0.9 = 8.91, with cost 2.5 and total cost 7.5. G2: an empty discount becomes 1,
    // so 10 × 1.5 = 15. G3: discount 0 gives amount 0, and no cost gives 0. G9: refused, with
    // empty price and quantity staged as 0, the text discount as 1, and its note "n" in t_ph,
    // where notes land.
    const Rows rows = {
        {"G1", "杯子", 3.3, 0.9, 3, "批次A"},   // 3 × 3.3 × 0.9 = 8.91; cost 3 × 2.5
        {"G2", "茶叶", 10, {}, 1.5, {}},        // empty discount: 1
        {"G3", "无成本", 4, 0, 2, {}},          // discount 0: amount 0; no cost: 0
        {"G9", "没有", {}, "x", {}, "n"},       // refused: empty price and quantity give 0
    };
    read(sheet(rows));
    // Unknown goods G9 have no unit or barcode, and its unit factor still reads 1.
    EXPECT_EQ(stagedColumns(columns),
              (QStringList{u"G1 3.3 3 0.9 8.91 3 1 个 6901 2.5 7.5 批次A 0"_s,
                           u"G2 10 1.5 1 15 1.5 1 包  8 12  0"_s,
                           u"G3 4 2 0 0 2 1 只  0 0  0"_s,
                           u"G9 0 0 1 0 0 1   0 0 n 2"_s}));

    // With totals rounded to whole money the amount and the cost follow.
    Session::state().paramRoundTotals = u"1"_s;
    Session::state().paramTotalDecimals = u"0"_s;
    read(sheet({{"G1", "杯子", 2.5, {}, 1, {}}}, u"rounded.xlsx"_s));
    EXPECT_EQ(stagedColumns({u"ts_zje"_s, u"ts_cbj"_s, u"ts_zcb"_s}), QStringList{u"3 2.5 3"_s});
}

TEST_F(SaleImportTest, ImportCopiesStatusZeroAndOneInSheetOrderAndClearsTheStaging)
{
    const ReadResult result = read(sheet({
        {"G2", "别名", 10, 0.5, 2, "二"},   // warning: imported
        {"G9", "没有", 1, {}, 1, {}},       // refused
        {"G1", "杯子", 3, {}, 4, "一"},     // importable
        {"G3", "无成本", 4, 0, 2, {}},      // discount 0: amount 0
        {"G1", "杯子", 3, {}, 1, {}},       // duplicate
    }));
    // The summary counts 5 rows, 3 imported (read minus failed) and 2 failed.
    EXPECT_EQ(TemplateImport::summaryText(TemplateImport::saleImport(), result),
              u"导入完毕\r\n\r\n共5条记录\r\n\r\n成功导入3条\r\n\r\n失败2条\r\n\r\n重复的商品不能导入！"_s);

    const QString number = u"XS26121200001"_s;
    // The G2 row imports despite its name warning: 10 × 2 × 0.5 = 10 with cost 8 × 2 = 16. The G1
    // row: 3 × 4 = 12 with cost 2.5 × 4 = 10. The lines carry the session operator admin.
    const TemplateImport::Imported imported = TemplateImport::importSale(number, u"2026-12-12 10:00:00"_s);
    EXPECT_EQ(imported.number, number);
    EXPECT_EQ(imported.lines, 3);
    EXPECT_EQ(saleLines(number), (QStringList{
                                     u"G2 10 2 0.5 10 10 2 1 包  8 16  二 admin"_s,
                                     u"G1 3 4 1 12 12 4 1 个 6901 2.5 10  一 admin"_s,
                                     u"G3 4 2 0 0 0 2 1 只  0 0   admin"_s,
                                 }));
    // A finished import leaves nothing staged.
    EXPECT_TRUE(staged().isEmpty());
}

TEST_F(SaleImportTest, NumberHeldByOthersMovesTheImportToAFreshNumber)
{
    struct Case
    {
        const char *name;
        bool otherOperatorsLines;
        bool header;
        bool moves;
    };
    const Case cases[] = {
        {"a number of nobody", false, false, false},
        {"another operator's lines", true, false, true},
        {"a saved header", false, true, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own number so that lines or headers from earlier cases cannot hold
        // it.
        const QString number = u"XS2612129000"_s + QString::number(++n);
        // Lines alone, held by another operator and without a header, are enough to move the
        // import.
        if (c.otherOperatorsLines)
            addLines(u"XS"_s, number, {{u"G2"_s, 1, 5}}, u"张三"_s);
        if (c.header)
            makeDocument({.kind = u"XS"_s, .date = u"2026-12-12"_s, .lines = {{u"G2"_s, 1, 5}},
                          .number = number, .operatorName = u"张三"_s});
        read(sheet({{"G1", "杯子", 3, {}, 1, {}}}));
        const TemplateImport::Imported imported = TemplateImport::importSale(number, u"2026-12-12"_s);
        if (c.moves) {
            EXPECT_NE(imported.number, number);
            // The fresh number keeps the prefix built from the import date, XS plus 261212.
            EXPECT_TRUE(imported.number.startsWith(u"XS261212"_s)) << imported.number.toStdString();
        } else {
            EXPECT_EQ(imported.number, number);
        }
        // last() fits both outcomes, because in every case the single imported G1 line is the last
        // line under the number actually used.
        EXPECT_EQ(saleLines(imported.number).last(), u"G1 3 1 1 3 3 1 1 个 6901 2.5 2.5   admin"_s);
    }
}

TEST_F(SaleImportTest, XlsAndXlsxOfTheSameRowsReadAlike)
{
    // The numeric code 20000001.0 must read back as the text 20000001, and the quantity typed as
    // text "1.5" must read as a number. G9 and the numeric code are both unknown goods, which
    // gives the two failures.
    const Rows rows = {
        {"G1", "杯子", 3.3, 0.9, 3, "批次A"},
        {"G2", "别名", 10, {}, "1.5", {}},
        {"G9", "没有", 1, {}, 1, {}},
        {20000001.0, "数字编号", 1, {}, 1, {}},
    };
    QList<QStringList> seen;
    for (const QString &name : {u"sale.xlsx"_s, u"sale.xls"_s}) {
        SCOPED_TRACE(name.toStdString());
        const ReadResult result = read(sheet(rows, name));
        EXPECT_EQ(result.read, 4);
        EXPECT_EQ(result.failed, 2);
        seen << stagedColumns({u"g_sn"_s, u"ts_dj"_s, u"ts_sl"_s, u"ts_dzl"_s, u"ts_zje"_s, u"ghs_sn"_s,
                               u"ts_note"_s, u"t_ph"_s});
    }
    EXPECT_EQ(seen[0], (QStringList{u"G1 3.3 3 0.9 8.91 0 可顺利导入 批次A"_s,
                                    u"G2 10 1.5 1 15 1 商品名称和编号不一致 "_s,
                                    u"G9 1 1 1 1 2 商品不存在 "_s,
                                    u"20000001 1 1 1 1 2 商品不存在 "_s}));
    // Both file kinds stage the same texts.
    EXPECT_EQ(seen[1], seen[0]);
}

TEST_F(SaleImportTest, TitleOnlySheetReadsNoRowsAndAnUnreadableFileStagesNothing)
{
    // A sheet with only the title row reads no rows.
    const ReadResult empty = read(sheet({}));
    EXPECT_EQ(empty.read, 0);
    EXPECT_TRUE(staged().isEmpty());

    const QString path = home() + u"/not-a-sheet.xls"_s;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text, no spreadsheet");
    file.close();
    // A file that is not a spreadsheet throws SheetError with the user-facing text, and adds
    // nothing to the staging.
    try {
        read(path);
        FAIL() << "no SheetError";
    } catch (const Sheet::SheetError &error) {
        EXPECT_EQ(error.text(), u"您没有安装Excel或导入文件不是Excel，不能进行导入操作！"_s);
    }
    EXPECT_TRUE(staged().isEmpty());
}

TEST_F(SaleImportTest, AFailureAtAnyWriteOfReadingOrImportLeavesTheBooksAsTheyWere)
{
    const QString number = u"XS26121200001"_s;
    // Another operator's line moves the import: the fresh number is written too.
    addLines(u"XS"_s, number, {{u"G2"_s, 1, 5}}, u"张三"_s);
    const QString path = sheet({{"G1", "杯子", 3, {}, 1, {}}, {"G9", "没有", 1, {}, 1, {}},
                                {"G2", "茶叶", 10, 0.5, 2, {}}});
    // An earlier reading's rows, which a failed reading must keep.
    read(sheet({{"G3", "无成本", 1, {}, 1, {}}}, u"earlier.xlsx"_s));

    struct Step
    {
        const char *name;
        std::function<void()> run;
    };
    // The order matters: the import copies what the reading staged, and each step runs for real
    // before the next.
    const Step steps[] = {
        {"reading", [&] { read(path); }},
        {"import", [&] { TemplateImport::importSale(number, u"2026-12-12"_s); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const QString before = dump();
        int writes = 0;
        // The first pass only counts the step's writes, inside a probe transaction that is never
        // committed.
        Db::setWriteHook([&](const QString &) { ++writes; });
        {
            Db::Tx probe;
            step.run();
        } // rolled back
        Db::setWriteHook({});
        // More than one write is needed, so that failing at each of them covers half-done states
        // and not only the first write.
        ASSERT_GT(writes, 1);
        ASSERT_EQ(dump(), before);
        // Throws at the failAt-th write. The exception must reach the caller, the dump must match,
        // and no transaction may be left open.
        for (int failAt = 1; failAt <= writes; ++failAt) {
            SCOPED_TRACE(failAt);
            int n = 0;
            Db::setWriteHook([&](const QString &) {
                if (++n == failAt)
                    throw std::runtime_error("disk full");
            });
            EXPECT_THROW(step.run(), std::runtime_error);
            Db::setWriteHook({});
            EXPECT_EQ(dump(), before);
            EXPECT_FALSE(Db::Tx::isOpen(Db::accountSet()));
        }
        // Here the step succeeds: the reading restages the three rows, and the import then copies
        // them and empties the staging.
        step.run(); // the next step starts from this one's result
    }
    EXPECT_EQ(staged(), QStringList{});
    // The database's integrity check must pass once both steps have run.
    EXPECT_TRUE(TestDb::integrityOk(Db::accountSet()));
}

} // namespace
