/*
 * Tests the import of a purchase receipt from a sheet. The fixture writes rows under five column
 * titles into an .xlsx with libxlsxwriter. `readFile` grades each row against a descriptor's rules
 * and stages it with a verdict: 0 importable, 1 warning, 2 refused. `staged()` reads that staging
 * back through `reviewRows`. `importPurchaseReceipt` or `copyAccepted` then copy the rows with
 * verdict 0 or 1 into their target and empty the staging. `SetUp` adds the three goods the sheets
 * refer to, and `lines()` reads back the receipt lines stored under a number so copies can be
 * checked in sheet order.
 */
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "imports/templateimport.h"
#include "ledger/commands.h"
#include "ledger/documents.h"
#include "ledger/linelimits.h"
#include "ledgerfixture.h"
#include "services/numbering.h"
#include "services/session.h"
#include "sheet/sheet.h"

#include <QFile>
#include <QVariant>

#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using TemplateImport::ReadResult;

// A cell of a fixture sheet: text, a number, or nothing.
struct Cell
{
    // `type` decides which of the two value fields the writer uses; an Empty cell writes nothing,
    // so the reader finds a blank cell there.
    enum class Type { Empty, Text, Number } type = Type::Empty;
    QString text;
    double number = 0;
    Cell() = default;
    // Lets brace lists such as {"G1", "螺丝", 2.5} hold text literals directly, while {} picks the
    // default Empty cell.
    Cell(const char *t) : type(Type::Text), text(QString::fromUtf8(t)) {}
    Cell(double n) : type(Type::Number), number(n) {}
    // An exact match for integer literals. Without it a literal 0 would be ambiguous between the
    // double and the pointer constructors, since both need a conversion.
    Cell(int n) : type(Type::Number), number(n) {}
};
using SheetRows = QList<QList<Cell>>;

// Runs every test on a fresh ledger from `LedgerTest`, holding the goods `SetUp` adds.
class TemplateImportTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // The sheets refer to these codes. 20000001 is also written as a number cell to show that
        // a numeric code still finds its goods.
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s);
        makeGoods(u"G2"_s, u"螺母"_s, u"只"_s);
        makeGoods(u"20000001"_s, u"垫片"_s, u"片"_s);
    }

    // Writes the rows under the template's five titles into an .xlsx.
    QString sheet(const SheetRows &rows, const QString &name = u"import.xlsx"_s)
    {
        // The file lives under the test's home; the name parameter lets one test write two sheets
        // without overwriting the first.
        const QString path = home() + u"/"_s + name;
        lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
        // Row 0 holds the titles, so data row r is written at sheet row r + 1.
        const char *titles[] = {"商品编号", "商品名称", "单价", "数量", "备注"};
        for (int c = 0; c < 5; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                const Cell &cell = rows[r][c];
                if (cell.type == Cell::Type::Text)
                    worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c),
                                           cell.text.toUtf8().constData(), nullptr);
                else if (cell.type == Cell::Type::Number)
                    worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), cell.number, nullptr);
            }
        }
        // Closing the workbook is what writes the file; EXPECT rather than ASSERT, so a failed
        // write is reported but the path is still returned.
        EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
        return path;
    }

    ReadResult read(const QString &path)
    {
        // Every read in these tests uses the purchase-receipt descriptor except the one that
        // builds its own member.
        return TemplateImport::readFile(TemplateImport::purchaseReceiptImport(), path);
    }

    // "code verdict note" per staged row, in staging order.
    QStringList staged()
    {
        QStringList out;
        // `ts_dzl` holds the verdict number and `ts_note` the text of the rule that gave it; a row
        // with an empty code makes its line start with a space.
        for (const Db::Row &row : TemplateImport::reviewRows())
            out << row.text(u"g_sn"_s) + u" "_s + row.text(u"ts_dzl"_s) + u" "_s
                       + row.text(u"ts_note"_s);
        return out;
    }

    QStringList lines(const QString &number)
    {
        QStringList out;
        // Seven columns in a fixed order: code, price, quantity, total, unit, the row's note as
        // `t_ph`, and the operator as `a_name`. Ordering by id gives the order the lines were
        // written.
        for (const Db::Row &row : Db::openQuerySelect(
                 u"select g_sn, jh_dj, jh_sl, jh_zje, dw_name, t_ph, a_name from jxc_jhsp "
                 u"where gl_djh=? order by id"_s,
                 {number})) {
            QStringList values;
            for (int c = 0; c < 7; ++c)
                values << Db::valueText(row.value(c));
            out << values.join(u' ');
        }
        return out;
    }
};

TEST_F(TemplateImportTest, EachRowGetsTheVerdictOfTheLastRuleThatApplies)
{
    // Several rows match more than one rule; the purchase descriptor keeps the verdict of the last
    // rule that applies, so the expected notes show which rule came later.
    const SheetRows rows = {
        {"G1", "螺丝", 2.5, 4, "批次A"},   // importable
        {"G2", "别名", {}, 3, {}},          // name differs; empty price is 0
        {"G9", "没有", 1, 1, {}},           // no goods
        {{}, {}, {}, {}, {}},               // a blank row: no goods, no quantity
        {"G2", "螺母", 1, {}, {}},          // empty quantity, but a repeat of G2
        {"G9", "没有", 1, 0, {}},           // a repeat of a refused row still fails
        {"00000000", "折扣", 1, 1, {}},     // the discount goods is no goods
        {"G1", "螺丝", "abc", 1, {}},       // price not a number, and a repeat of G1
        {20000001.0, "垫片", 1, -2, {}},    // a numeric code; negative quantity
    };
    const ReadResult result = read(sheet(rows));
    // `read` counts every row including the blank one; `failed` counts the rows with verdict 2,
    // here seven of nine.
    EXPECT_EQ(result.read, 9);
    EXPECT_EQ(result.failed, 7);
    EXPECT_EQ(staged(), (QStringList{
                            u"G1 0 可顺利导入"_s,
                            u"G2 1 商品名称和编号不一致"_s,
                            u"G9 2 商品不存在"_s,
                            u" 2 数量不能为空"_s,
                            u"G2 2 该商品已存在"_s,
                            u"G9 2 该商品已存在"_s,
                            u"00000000 2 商品不存在"_s,
                            u"G1 2 该商品已存在"_s,
                            u"20000001 2 数量不能为零或负数"_s,
                        }));
    const Db::Rows review = TemplateImport::reviewRows();
    // The first row's total is 2.5 × 4 = 10, its unit comes from the goods, and the sheet's note
    // column is staged as `t_ph`.
    EXPECT_EQ(review[0].text(u"ts_zje"_s), u"10"_s);
    EXPECT_EQ(review[0].text(u"dw_name"_s), u"个"_s);
    EXPECT_EQ(review[0].text(u"t_ph"_s), u"批次A"_s);
    // An empty price is staged as 0, and the staged name is the goods' own name, not the one typed
    // in the sheet.
    EXPECT_EQ(review[1].text(u"ts_dj"_s), u"0"_s);
    EXPECT_EQ(review[1].text(u"g_name"_s), u"螺母"_s);
}

TEST_F(TemplateImportTest, RulesOfOneRowInIsolation)
{
    struct Case
    {
        const char *name;
        QList<Cell> row;
        QString verdict; // "code verdict note"
    };
    // Each case is read alone, so no repeat of an earlier row can override its verdict.
    const Case cases[] = {
        {"quantity 0 of no goods: the later rule wins", {"G9", "x", 1, 0, {}},
         u"G9 2 数量不能为零或负数"_s},
        {"empty quantity of a goods", {"G1", "螺丝", 1, {}, {}}, u"G1 2 数量不能为空"_s},
        {"quantity not a number", {"G1", "螺丝", 1, "三", {}}, u"G1 2 单价或数量不是数字"_s},
        {"price not a number", {"G1", "螺丝", "一元", 3, {}}, u"G1 2 单价或数量不是数字"_s},
        {"name differs, quantity 0", {"G1", "别名", 1, 0, {}}, u"G1 2 数量不能为零或负数"_s},
    };
    // Each successful reading replaces the staging, so `staged()` holds only the current case's
    // row; `SCOPED_TRACE` names the case in any failure.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult result = read(sheet({c.row}));
        EXPECT_EQ(result.read, 1);
        EXPECT_EQ(result.failed, 1);
        EXPECT_EQ(staged(), QStringList{c.verdict});
    }
}

TEST_F(TemplateImportTest, ImportCopiesOnlyAcceptedRowsInSheetOrderAndClearsTheStaging)
{
    // Totals are rounded to 0 decimals here, which the expected line totals rely on.
    Session::state().paramRoundTotals = u"1"_s;
    Session::state().paramTotalDecimals = u"0"_s;
    const ReadResult result = read(sheet({
        {"G2", "别名", 2.5, 5, "二"},
        {"G9", "没有", 1, 1, {}},
        {"G1", "螺丝", 3, 2, "一"},
        {"G2", "螺母", 1, 1, {}},
    }));
    // A default `Descriptor` is passed here. The summary reports 4 read, 2 imported and 2 failed;
    // the two failures are the missing goods and the repeated G2.
    EXPECT_EQ(TemplateImport::summaryText(TemplateImport::Descriptor(), result),
              u"导入完毕\r\n\r\n共4条记录\r\n\r\n成功导入2条\r\n\r\n失败2条\r\n\r\n重复的商品不能导入！"_s);

    const TemplateImport::Imported imported =
        TemplateImport::importPurchaseReceipt(u"CJ26121200001"_s, u"2026-12-12"_s);
    EXPECT_EQ(imported.number, u"CJ26121200001"_s);
    // Two rows are copied: the warning row for G2 (verdict 1) and the importable G1, in sheet
    // order.
    EXPECT_EQ(imported.lines, 2);
    // 2.5 × 5 = 12.5 staged at 0 total decimals as 13.
    EXPECT_EQ(lines(imported.number), (QStringList{u"G2 2.5 5 13 只 二 admin"_s,
                                                   u"G1 3 2 6 个 一 admin"_s}));
    // A successful copy empties the operator's staging.
    EXPECT_TRUE(staged().isEmpty());
}

TEST_F(TemplateImportTest, NumberHeldByAnotherOperatorsLinesMovesTheImport)
{
    const QString number = u"CJ26121200001"_s;
    // Another operator's line already holds this number, so the import must not add to that
    // receipt.
    addLines(u"CJ"_s, number, {{u"G1"_s, 1, 1}}, u"other"_s);

    read(sheet({{"G2", "螺母", 1, 2, {}}}));
    const TemplateImport::Imported imported =
        TemplateImport::importPurchaseReceipt(number, u"2026-12-12"_s);
    // The import draws a new number that keeps the prefix and date part of the one asked for.
    EXPECT_NE(imported.number, number);
    EXPECT_TRUE(imported.number.startsWith(u"CJ261212"_s)) << imported.number.toStdString();
    EXPECT_EQ(lines(imported.number), QStringList{u"G2 1 2 2 只  admin"_s});
    // The other operator's receipt keeps its single line, untouched by the import.
    EXPECT_EQ(lines(number), QStringList{u"G1 1 1 1 个  other"_s});
}

// A row beyond what the books hold refuses the whole copy: nothing is
// written, and the rows stay staged for another try.
TEST_F(TemplateImportTest, ARowBeyondWhatTheBooksHoldRefusesTheImport)
{
    // A quantity of 1e10 goes beyond the line limit for quantities, so the whole copy is refused,
    // not just that row.
    read(sheet({{"G1", "螺丝", 1, 2, {}}, {"G2", "螺母", 1, 1e10, {}}}));
    const QStringList before = staged();
    try {
        TemplateImport::importPurchaseReceipt(u"CJ26121200001"_s, u"2026-12-12"_s);
        ADD_FAILURE() << "imported";
    } catch (const Ledger::Refusal &refusal) {
        // The refusal carries the quantity limit's text from `LineLimits`.
        EXPECT_EQ(refusal.text(), LineLimits::Texts::qty);
    }
    EXPECT_EQ(lines(u"CJ26121200001"_s), QStringList());
    EXPECT_EQ(staged(), before);
}

TEST_F(TemplateImportTest, UnreadableFileStagesNothing)
{
    read(sheet({{"G1", "螺丝", 1, 1, {}}}));
    // A plain text file with an .xlsx name, so only its content can tell the reader it is no
    // spreadsheet.
    const QString path = home() + u"/not-a-sheet.xlsx"_s;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text, no spreadsheet");
    file.close();
    try {
        read(path);
        FAIL() << "no SheetError";
    } catch (const Sheet::SheetError &error) {
        // A failed reading throws `SheetError` with this text rather than staging anything.
        EXPECT_EQ(error.text(), u"您没有安装Excel或导入文件不是Excel，不能进行导入操作！"_s);
    }
    // The earlier reading's rows stay until a reading succeeds.
    EXPECT_EQ(staged().size(), 1);
}

TEST_F(TemplateImportTest, CommittedXlsFixtureReadsLikeTheXlsx)
{
    // A committed .xls file, found through the `PALVEX_FIXTURES` path macro, checks that the older
    // format gives the same verdicts as the .xlsx written above.
    const ReadResult result = read(QStringLiteral(PALVEX_FIXTURES "/xls/purchase-import.xls"));
    EXPECT_EQ(result.read, 3);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(staged(), (QStringList{u"20000001 0 可顺利导入"_s, u"G2 1 商品名称和编号不一致"_s,
                                     u"G9 2 商品不存在"_s}));
}

TEST_F(TemplateImportTest, AnotherMemberWithItsOwnChecksAndCopy)
{
    // A member reading two cells, the first rule that applies deciding,
    // copying verdicts 0 and 1 into a target of its own.
    TemplateImport::Descriptor member;
    // Only the first two cells of each row are read.
    member.cellCount = 2;
    // Unlike the purchase descriptor, the first matching rule decides here, so rule order matters
    // and the catch-all rule comes last.
    member.policy = TemplateImport::VerdictPolicy::FirstMatchWins;
    member.rules = {
        {TemplateImport::Refused, u"空"_s, [](const TemplateImport::RowView &v) { return v.cell(0).isEmpty(); }},
        {TemplateImport::Warning, u"小"_s,
         [](const TemplateImport::RowView &v) { return v.cell(1).toDouble() < 10; }},
        {TemplateImport::Importable, u"好"_s, [](const TemplateImport::RowView &) { return true; }},
    };
    // `stage` maps each row to the columns written into the staging; the first cell becomes
    // `g_sn`, which `staged()` shows.
    member.stage = [](const TemplateImport::RowView &v) {
        return QVariantMap{{u"g_sn"_s, v.cell(0)}, {u"ts_sl"_s, v.cell(1).toDouble()}};
    };
    int sideEffects = 0;
    // `afterRow` runs for every row read, the refused one included, which is why the count below
    // is 4.
    member.afterRow = [&](const TemplateImport::RowView &, int) { ++sideEffects; };

    // The cells decide as follows: "A" with 20 is good, an empty first cell is refused, "B" with 5
    // is below 10 and warned, and "C" with 11 is good.
    const QString path = sheet({{"A", 20}, {{}, 30}, {"B", 5}, {"C", 11}});
    const ReadResult result = TemplateImport::readFile(member, path);
    EXPECT_EQ(result.read, 4);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(sideEffects, 4);
    EXPECT_EQ(staged(), (QStringList{u"A 0 好"_s, u" 2 空"_s, u"B 1 小"_s, u"C 0 好"_s}));

    QStringList copied;
    // `copyAccepted` hands the rows with verdict 0 or 1 to the callback in staging order, then
    // empties the staging.
    TemplateImport::copyAccepted(member, [&](const Db::Rows &accepted) {
        for (const Db::Row &row : accepted)
            copied << row.text(u"g_sn"_s);
    });
    EXPECT_EQ(copied, (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    EXPECT_TRUE(staged().isEmpty());
}

TEST_F(TemplateImportTest, StagingBelongsToTheOperator)
{
    // A second operator, so each operator's staging can be seen apart.
    makeOperator(u"other"_s, u"100001"_s);
    loginAs(u"other"_s);
    read(sheet({{"G1", "螺丝", 1, 1, {}}}, u"a.xlsx"_s));
    loginAs(u"admin"_s);
    read(sheet({{"G1", "螺丝", 1, 1, {}}}, u"b.xlsx"_s));
    // Another operator's staged G1 is no repeat of ours, and our reading
    // left theirs.
    EXPECT_EQ(staged(), QStringList{u"G1 0 可顺利导入"_s});
    // The staging table still holds both operators' rows: admin's reading replaced only admin's
    // own.
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_tempspxf"_s), u"2"_s);
}

} // namespace
