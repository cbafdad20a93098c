/*
 * Tests template imports of kit ingredients and of auxiliary units. The fixture makes goods K, X,
 * Y and Z with base unit 台 and writes .xlsx sheets with libxlsxwriter. readFile stages each sheet
 * row with a verdict and a note, listed by staged(). importIngredients and importAuxUnits then
 * write the importable rows and return how many they wrote. Verdict 0 rows are the ones imported;
 * the tests show rows with verdicts 1 and 2 are counted as failed.
 */
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "imports/goodsimports.h"
#include "ledgerfixture.h"
#include "services/goodsrecords.h"
#include "services/session.h"

#include <QFile>
#include <QVariant>

#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;
using namespace TemplateImport;

namespace {

class GoodsImportsTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        for (const auto &[code, name] : {std::pair{"K", "套装"}, {"X", "甲"}, {"Y", "乙"}, {"Z", "丙"}})
            makeGoods(QString::fromUtf8(code), QString::fromUtf8(name), u"台"_s);
    }

    // An .xlsx with one title row and the rows as text cells ("" left empty).
    QString sheet(int columns, const QList<QStringList> &rows)
    {
        // Every sheet goes to the same path, so a later sheet overwrites the earlier file.
        const QString path = home() + u"/fixed.xlsx"_s;
        lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
        // The title row holds the column numbers, so data starts on sheet row 1.
        for (int c = 0; c < columns; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), QString::number(c).toUtf8().constData(), nullptr);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), rows[r][c].toUtf8().constData(),
                                           nullptr);
        EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
        return path;
    }

    static void exec(const QString &sql)
    {
        Db::Tx tx;
        Db::execSql(sql);
        tx.commit();
    }

    static QString value(const QString &sql, const Db::Params &params = {})
    {
        return Db::getSqlValue(sql, params);
    }

    // "verdict note" per staged row.
    static QStringList staged()
    {
        QStringList out;
        for (const Db::Row &row : reviewRows())
            out << row.text(u"ts_dzl"_s) + u" "_s + row.text(u"ts_note"_s);
        return out;
    }
};

TEST_F(GoodsImportsTest, IngredientVerdictsTheFirstFailingCheckDecides)
{
    // K already has X as an ingredient, so the X row is refused as existing.
    exec(u"insert into jxc_plxx (g_sn, pl_gsn, pl_sl, a_name) values ('K', 'X', 1, 'admin')"_s);
    const QString path = sheet(2, {{u"X"_s, u"1"_s},
                                   {u"Y"_s, u"0"_s},
                                   {u""_s, u""_s},
                                   {u"W"_s, u"1"_s},
                                   {u"Z"_s, u"2"_s},
                                   {u"Z"_s, u"3"_s},
                                   {u"K"_s, u"1"_s},
                                   {u"Y"_s, u"abc"_s}});
    const ReadResult read = readFile(ingredientImport(u"K"_s), path);
    // One verdict per row, the blank row included: it counts as read and fails as a missing goods.
    // The second Z row is refused as already staged, and K cannot be its own ingredient.
    EXPECT_EQ(staged(), (QStringList{u"2 该配料已存在"_s, u"2 数量不能为零或负数"_s, u"2 商品不存在"_s,
                                     u"2 商品不存在"_s, u"0 可顺利导入"_s, u"2 该配料已存在"_s,
                                     u"2 该配料信息不能加入"_s, u"2 数值格式错误"_s}));
    EXPECT_EQ(read.read, 8);
    EXPECT_EQ(read.failed, 7);
    EXPECT_EQ(summaryText(ingredientImport(u"K"_s), read),
              u"导入完毕\r\n\r\n共8条记录\r\n\r\n成功导入1条\r\n\r\n失败7条"_s);
    EXPECT_EQ(importIngredients(u"K"_s), 1);
    EXPECT_EQ(value(u"select group_concat(pl_gsn || ':' || pl_sl, ',') from (select * from jxc_plxx "
                    u"where g_sn='K' order by id)"_s),
              u"X:1.0,Z:2.0"_s);
    // The staging table is emptied once the import is done.
    EXPECT_EQ(value(u"select count(*) from jxc_tempspxf"_s), u"0"_s);
}

TEST_F(GoodsImportsTest, PendingKitCountsOnlyTheOperatorsOwnLines)
{
    // Another operator's line for X under '-1' does not block admin's X, while admin's own Y line
    // refuses Y.
    exec(u"insert into jxc_plxx (g_sn, pl_gsn, pl_sl, a_name) values ('-1', 'X', 1, 'other')"_s);
    exec(u"insert into jxc_plxx (g_sn, pl_gsn, pl_sl, a_name) values ('-1', 'Y', 1, 'admin')"_s);
    exec(u"insert into jxc_tempspxf (g_sn, a_name, ts_dzl) values ('Q', 'other', 0)"_s);
    readFile(ingredientImport(GoodsRecords::pendingSN), sheet(2, {{u"X"_s, u"1"_s}, {u"Y"_s, u"1"_s}}));
    EXPECT_EQ(staged(), (QStringList{u"0 可顺利导入"_s, u"2 该配料已存在"_s}));
    importIngredients(GoodsRecords::pendingSN);
    EXPECT_EQ(value(u"select count(*) from jxc_plxx where g_sn='-1' and a_name='admin'"_s), u"2"_s);
    EXPECT_EQ(value(u"select count(*) from jxc_plxx where g_sn='-1' and a_name='other'"_s), u"1"_s);
    // The other operator's staged row survives admin's read and import.
    EXPECT_EQ(value(u"select count(*) from jxc_tempspxf where a_name='other'"_s), u"1"_s);
}

TEST_F(GoodsImportsTest, AuxUnitVerdictsNeverLowerAndPricesTimesFactor)
{
    // Sale price 10 and purchase price 7.5 feed the times-factor prices; barcode B-X makes the 盒
    // row clash.
    exec(u"update jxc_goods set g_sj=10, g_scjj=7.5, g_sptm='B-X' where g_sn='X'"_s);
    const QString path = sheet(5, {{u"X"_s, u"甲"_s, u"箱"_s, u"12"_s, u"B1"_s},
                                   {u"X"_s, u"甲"_s, u"包"_s, u"1"_s, u""_s},
                                   {u"X"_s, u"甲"_s, u"包"_s, u"0"_s, u""_s},
                                   {u"X"_s, u"甲"_s, u"包"_s, u"-2"_s, u""_s},
                                   {u"X"_s, u"甲"_s, u"包"_s, u"abc"_s, u""_s},
                                   {u"X"_s, u"甲"_s, u"台"_s, u"3"_s, u""_s},
                                   {u"X"_s, u"甲"_s, u"盒"_s, u"3"_s, u"B-X"_s},
                                   {u"Y"_s, u"错名"_s, u"桶"_s, u"4"_s, u""_s},
                                   {u"W"_s, u"某"_s, u"罐"_s, u"0"_s, u""_s},
                                   {u"X"_s, u"甲"_s, u"箱"_s, u"6"_s, u""_s}});
    const ReadResult read = readFile(auxUnitImport(), path);
    // 台 is X's base unit, so it counts as a repeated unit, and the second 箱 repeats the staged
    // first row. Y's wrong name gets verdict 1, W's 0 factor is refused for its value.
    EXPECT_EQ(staged(), (QStringList{u"0 可顺利导入"_s, u"2 转换系数不能为0或1"_s, u"2 转换系数不能为零或负数"_s,
                                     u"2 转换系数不能为零或负数"_s, u"2 数值格式错误"_s, u"2 单位不能重复"_s,
                                     u"2 商品条码已存在"_s, u"1 商品名称和编号不一致"_s,
                                     u"2 转换系数不能为零或负数"_s, u"2 单位不能重复"_s}));
    EXPECT_EQ(read.failed, 9);
    // Unit names are added while reading, refused rows included.
    EXPECT_EQ(value(u"select count(*) from jxc_dw where dw_name in ('箱','包','盒','桶','罐')"_s), u"5"_s);
    EXPECT_EQ(importAuxUnits(), 1);
    // Prices are X's times the factor 12: 10 × 12 = 120, 7.5 × 12 = 90; g_lsj stays 0.
    EXPECT_EQ(value(u"select dw_name || ' ' || g_sptm || ' ' || g_zhxs || ' ' || g_sj || ' ' || g_scjj || ' ' "
                    u"|| g_lsj from jxc_goodsdw where g_sn='X'"_s),
              u"箱 B1 12.0 120.0 90.0 0.0"_s);
    // Y's verdict-1 row is not written.
    EXPECT_EQ(value(u"select count(*) from jxc_goodsdw where g_sn='Y'"_s), u"0"_s);
}

TEST_F(GoodsImportsTest, ASecondFileReplacesTheStagedRows)
{
    readFile(auxUnitImport(), sheet(5, {{u"X"_s, u"甲"_s, u"箱"_s, u"12"_s, u""_s}}));
    // The second read replaces the first file's staged rows instead of adding to them.
    const ReadResult second = readFile(auxUnitImport(), sheet(5, {{u"Y"_s, u"乙"_s, u"箱"_s, u"2"_s, u""_s},
                                                                  {u"Z"_s, u"丙"_s, u"箱"_s, u"2"_s, u""_s}}));
    EXPECT_EQ(second.read, 2);
    EXPECT_EQ(staged().size(), 2);
    EXPECT_EQ(importAuxUnits(), 2);
    // X's row, staged only by the first file, is never imported.
    EXPECT_EQ(value(u"select count(*) from jxc_goodsdw where g_sn='X'"_s), u"0"_s);
}

} // namespace
