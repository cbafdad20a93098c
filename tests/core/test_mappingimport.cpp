/*
 * Tests MappingImport, which maps spreadsheet column titles to the fields of a target, stages each
 * data row with a ticked flag, text, status and image, and imports the ticked rows into the
 * ledger. The table helper builds a sparse Sheet::Table, and run chains mapTitles, stage with
 * every row ticked, optional unticking, and importRows. run hands the staged list back through a
 * reference so tests can check each row's outcome. Results are checked through the Summary text
 * and counts and through raw SQL reads of goods, suppliers, customers, lookups and opening
 * balances.
 */
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "imports/mappingimport.h"
#include "ledgerfixture.h"
#include "services/session.h"

#include <QVariant>

using namespace Qt::Literals::StringLiterals;
using namespace MappingImport;

namespace {

// A sheet: titles in the first row, then the data rows ("" leaves a cell empty).
Sheet::Table table(const QStringList &titles, const QList<QStringList> &rows)
{
    // Titles go to sheet row 0 and data row r goes to sheet row r + 1. An empty string adds no
    // cell, so a blank cell is absent rather than holding an empty value.
    std::vector<Sheet::RawCell> cells;
    for (int c = 0; c < titles.size(); ++c)
        cells.push_back({0, c, titles[c]});
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty())
                cells.push_back({r + 1, c, rows[r][c]});
    return Sheet::Table(u"Sheet1"_s, std::move(cells));
}

class MappingImportTest : public LedgerTest
{
protected:
    // Later queries filter on gc_cid=2 and codes starting with 2, which match the class given
    // here. Auto-numbered codes such as 20000001 follow from it.
    Options goodsOptions(bool autoNumber = true)
    {
        Options o;
        o.goodsClass = {u"1000"_s, u"2"_s, u"默认类别"_s};
        o.autoNumber = autoNumber;
        return o;
    }

    // Maps, stages (ticked) and imports; `untick` names staged rows to untick.
    Summary run(Target target, const Sheet::Table &t, const Options &o, Staged &staged,
                const QList<int> &untick = {})
    {
        // Indices in untick refer to staged rows, which can be fewer than data rows.
        const Mapping mapping = mapTitles(target, t.titles());
        staged = stage(target, t, mapping, true, o);
        for (int i : untick)
            staged[i].ticked = false;
        return importRows(target, t, mapping, staged, o);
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

    static QStringList statuses(const Staged &staged)
    {
        QStringList out;
        // Each entry is the image number, a space, then the status, so an unticked row with no
        // status reads "1 ".
        for (const StagedRow &row : staged)
            out << QString::number(row.image) + u" "_s + row.status;
        return out;
    }
};

TEST_F(MappingImportTest, TitlesEqualToCaptionsAreMappedAtOnce)
{
    // Only titles equal to a field caption are mapped and ticked. 产地 matches none, so it gets an
    // empty field id and stays unticked.
    const Mapping m = mapTitles(Target::Goods, {u"商品编号"_s, u"商品名称"_s, u"单位"_s, u"商品条码"_s,
                                                u"期初库存"_s, u"零售价"_s, u"产地"_s});
    QStringList ids;
    for (const MappingRow &row : m)
        ids << row.fieldId + (row.ticked ? u"+"_s : u"-"_s);
    EXPECT_EQ(ids, (QStringList{u"g_sn+"_s, u"g_name+"_s, u"dw_name+"_s, u"g_sptm+"_s, u"g_kc+"_s,
                                u"g_lsj+"_s, u"-"_s}));
    EXPECT_EQ(fields(Target::Customers).value(0).caption, u"客户名称"_s);
}

TEST_F(MappingImportTest, AutoNumberGivesConsecutiveCodesAndCountsCancelled)
{
    // The X2 row has no name cell and gets no staged entry, so 4 records are staged from 5 data
    // rows. Unticking index 2 cancels 丙.
    const auto t = table({u"商品编号"_s, u"商品名称"_s},
                         {{u"X1"_s, u"甲"_s}, {u"X2"_s, u""_s}, {u"X3"_s, u"乙"_s}, {u""_s, u"丙"_s},
                          {u"X5"_s, u"丁"_s}});
    Staged staged;
    const Summary s = run(Target::Goods, t, goodsOptions(), staged, {2});
    // Out of 4 staged rows, 3 are imported, none fail and 1 is cancelled.
    EXPECT_EQ(s.text(), u"导入完毕\r\n\r\n共4条记录\r\n\r\n成功导入3条\r\n\r\n失败0条\r\n\r\n取消导入1条"_s);
    // Import numbers the imported rows consecutively as 01, 02 and 03, ignoring the codes shown
    // while staging.
    EXPECT_EQ(value(u"select group_concat(g_sn || ':' || g_name, ',') from (select g_sn, g_name from "
                    u"jxc_goods where gc_cid=2 and g_sn like '2%' order by g_sn)"_s),
              u"20000001:甲,20000002:乙,20000003:丁"_s);
    EXPECT_EQ(staged[2].status, QString());
    EXPECT_EQ(staged[2].image, ImageStaged);
    // Staging shows the codes a row would get, raised for unnamed rows too.
    EXPECT_EQ(staged[1].text, u"[20000003]乙"_s);
}

TEST_F(MappingImportTest, WithoutAutoNumberAnExistingCodeIsRefusedAndTheRestGoOn)
{
    makeGoods(u"E1"_s, u"旧"_s);
    const auto t = table({u"商品编号"_s, u"商品名称"_s},
                         {{u"A1"_s, u"甲"_s}, {u"A2"_s, u""_s}, {u"E1"_s, u"乙"_s}, {u"A4"_s, u"丙"_s},
                          {u"A5"_s, u"O'Neil"_s}});
    Staged staged;
    // With autoNumber off, the typed codes are kept. E1 already exists, so that row fails while A4
    // is cancelled and A5 still imports.
    const Summary s = run(Target::Goods, t, goodsOptions(false), staged, {2});
    EXPECT_EQ(s.text(), u"导入完毕\r\n\r\n共4条记录\r\n\r\n成功导入2条\r\n\r\n失败1条\r\n\r\n取消导入1条"_s);
    EXPECT_EQ(statuses(staged), (QStringList{u"2 导入成功"_s, u"3 导入失败,商品编号已经存在!"_s, u"1 "_s,
                                             u"2 导入成功"_s}));
    // The apostrophe is stored in escaped form.
    EXPECT_EQ(value(u"select g_name from jxc_goods where g_sn='A5'"_s), u"O‘Neil"_s);
}

TEST_F(MappingImportTest, AFailureRollsEveryRowBack)
{
    const auto t = table({u"商品编号"_s, u"商品名称"_s, u"单位"_s},
                         {{u"A1"_s, u"甲"_s, u"个"_s}, {u"A2"_s, u"乙"_s, u"箱"_s}, {u"A3"_s, u"丙"_s, u"桶"_s}});
    const QString before = TestDb::dump(Db::accountSet());
    const Mapping mapping = mapTitles(Target::Goods, t.titles());
    Staged staged = stage(Target::Goods, t, mapping, true, goodsOptions(false));
    const Staged copy = staged;
    // The trailing space after jxc_goods keeps jxc_goodslist inserts from matching. The hook
    // throws on a goods insert made once A2 exists, so the failure comes midway after earlier rows
    // and lookups were written.
    Db::setWriteHook([](const QString &sql) {
        if (sql.contains(u"insert into jxc_goods "_s)
            && Db::exists(u"select 1 from jxc_goods where g_sn='A2'"_s))
            throw std::runtime_error("disk full");
    });
    EXPECT_ANY_THROW(importRows(Target::Goods, t, mapping, staged, goodsOptions(false)));
    Db::setWriteHook({});
    // The dump and the staged statuses must both match the state before the import, so a failure
    // undoes every row and leaves the staged list untouched.
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
    EXPECT_EQ(statuses(staged), statuses(copy));
}

TEST_F(MappingImportTest, AmountsAndTheOpeningRow)
{
    struct Case
    {
        QStringList titles;
        QStringList cells;
        QString expected; // g_jj g_scjj g_cbj g_pjjj g_hyj g_kc
    };
    // Case 1 divides 10.70 by 4 to get 2.675, which rounds to 2.68 for all four unit-price columns
    // while g_hyj keeps 10.7. Case 2 multiplies 3 by 10 to get 30. Case 3 divides 10 by 3 to get
    // 3.33. With zero stock, case 4 stores only zeros, since retail price is not among these
    // columns.
    const QList<Case> cases{
        {{u"商品名称"_s, u"预设进价"_s, u"成本总额"_s, u"期初库存"_s}, {u"甲"_s, u""_s, u"10.70"_s, u"4"_s},
         u"2.68 2.68 2.68 2.68 10.7 4"_s},
        {{u"商品名称"_s, u"成本均价"_s, u"期初库存"_s}, {u"甲"_s, u"3"_s, u"10"_s}, u"0 0 0 3 30 10"_s},
        {{u"商品名称"_s, u"成本总额"_s, u"期初库存"_s}, {u"甲"_s, u"10"_s, u"3"_s}, u"0 0 0 3.33 10 3"_s},
        {{u"商品名称"_s, u"零售价"_s, u"期初库存"_s}, {u"甲"_s, u"99"_s, u"0"_s}, u"0 0 0 0 0 0"_s},
    };
    for (const Case &c : cases) {
        // Clearing the previous case's goods and opening rows lets each case get code 20000001
        // again.
        exec(u"delete from jxc_goods where gc_cid=2 and g_sn like '2%'"_s);
        exec(u"delete from jxc_goodslist"_s);
        Staged staged;
        run(Target::Goods, table(c.titles, {c.cells}), goodsOptions(), staged);
        ASSERT_EQ(staged[0].status, Texts::imported) << c.cells.join(u',').toStdString();
        // The replace calls strip a trailing ".0" so whole reals compare as integers. The "|"
        // sentinel lets the last column lose its ".0" too.
        EXPECT_EQ(value(u"select g_jj || ' ' || g_scjj || ' ' || g_cbj || ' ' || g_pjjj || ' ' || g_hyj "
                        u"|| ' ' || g_kc || '|' from jxc_goods where g_sn='20000001'"_s)
                      .replace(u".0 "_s, u" "_s).replace(u".0|"_s, u"|"_s),
                  c.expected + u"|"_s)
            << c.cells.join(u',').toStdString();
        // Each case, including the zero-stock one, writes exactly one opening row flagged qc.
        EXPECT_EQ(value(u"select count(*) from jxc_goodslist where g_sn='20000001' and gl_flag='qc'"_s), u"1"_s);
    }
    // The first case's opening row.
    exec(u"delete from jxc_goods where gc_cid=2 and g_sn like '2%'"_s);
    exec(u"delete from jxc_goodslist"_s);
    Staged staged;
    run(Target::Goods, table(cases[0].titles, {cases[0].cells}), goodsOptions(), staged);
    // The opening total is 10.72, which is 4 × 2.68 from the rounded unit price, not the typed
    // 10.70.
    EXPECT_EQ(value(u"select gl_kdrq || ' ' || gl_sl || ' ' || gl_zje || ' ' || gl_kczje || ' ' || gl_note "
                    u"from jxc_goodslist where g_sn='20000001'"_s),
              u"2010-01-01 4.0 10.72 10.72 期初数"_s);
}

TEST_F(MappingImportTest, GoodsRowsAddTheirLookupsTrimmedAndFailOnBadNumbers)
{
    const auto t = table({u"商品名称"_s, u"单位"_s, u"规格型号"_s, u"颜色"_s, u"期初库存"_s},
                         {{u"甲"_s, u"台 "_s, u"新型"_s, u"绿色"_s, u"1"_s},
                          {u"乙"_s, u"件"_s, u""_s, u""_s, u"abc"_s},
                          {u"  "_s, u""_s, u""_s, u""_s, u""_s}});
    Staged staged;
    const Summary s = run(Target::Goods, t, goodsOptions(), staged);
    // A whitespace-only name is staged and fails, while a non-numeric stock fails with the
    // number-format text.
    EXPECT_EQ(statuses(staged), (QStringList{u"2 导入成功"_s, u"3 导入失败,数值格式错误!"_s,
                                             u"3 导入失败,商品名称不能为空!"_s}));
    EXPECT_EQ(s.imported, 1);
    // Lookups are added under trimmed names. 件 is absent because its row failed, so a failing row
    // leaves no lookup behind.
    EXPECT_EQ(value(u"select count(*) from jxc_dw where dw_name='台'"_s), u"1"_s);
    EXPECT_EQ(value(u"select count(*) from jxc_dw where dw_name='件'"_s), u"0"_s);
    EXPECT_EQ(value(u"select count(*) from jxc_ggxh where gg_name='新型'"_s), u"1"_s);
    EXPECT_EQ(value(u"select count(*) from jxc_color where color_name='绿色'"_s), u"1"_s);
    EXPECT_EQ(value(u"select dw_name from jxc_goods where g_name='甲'"_s), u"台"_s);
}

TEST_F(MappingImportTest, SuppliersGetAnOpeningPayableOnlyForANonZeroBalance)
{
    const auto t = table({u"供货商名称"_s, u"期初应付"_s, u"供货商类型"_s, u"所属地区"_s},
                         {{u"甲厂"_s, u"500"_s, u"D级"_s, u"东区"_s},
                          {u"乙厂"_s, u"0"_s, u""_s, u""_s},
                          {u"丙厂"_s, u"0.00"_s, u""_s, u""_s},
                          {u"甲厂"_s, u""_s, u""_s, u""_s}});
    Staged staged;
    // The fourth row repeats a name imported earlier in the same run and fails as an existing
    // supplier, leaving 3 imported.
    const Summary s = run(Target::Suppliers, t, {}, staged);
    EXPECT_EQ(statuses(staged).last(), u"3 导入失败,供货商已经存在!"_s);
    EXPECT_EQ(s.imported, 3);
    const QString code = value(u"select ghs_sn from jxc_ghsxx where ghs_name='甲厂'"_s);
    // Only the 500 balance creates an opening payable. Both "0" and "0.00" count as zero, so they
    // get no document.
    EXPECT_EQ(value(u"select count(*) from jxc_ysyfk where k_ghskh=? and k_type='ghs'"_s, {code}), u"1"_s);
    EXPECT_EQ(value(u"select k_djlx || ' ' || k_note || ' ' || k_yfje || ' ' || k_check || ' ' || k_rq "
                    u"from jxc_ysyfk_dj where k_ghskh=? and k_type='ghs'"_s,
                    {code}),
              u"YF 导入时应付款 500.0 1 2026-12-12"_s);
    EXPECT_EQ(value(u"select count(*) from jxc_ysyfk_dj where k_type='ghs' and k_ghskh in (select ghs_sn "
                    u"from jxc_ghsxx where ghs_name in ('乙厂','丙厂'))"_s),
              u"0"_s);
    // An unknown supplier type and region in a row are added to their lookup tables.
    EXPECT_EQ(value(u"select count(*) from jxc_ghstype where gt_name='D级'"_s), u"1"_s);
    EXPECT_EQ(value(u"select count(*) from jxc_zone where z_name='东区'"_s), u"1"_s);
}

TEST_F(MappingImportTest, CustomerTypes)
{
    makeCustomer(u"900001"_s, u"老客"_s);
    const auto t = table({u"客户名称"_s, u"客户类型"_s, u"期初应收"_s},
                         {{u"甲"_s, u"二级"_s, u"20"_s}, {u"乙"_s, u"VIP"_s, u""_s}, {u"老客"_s, u""_s, u""_s}});
    Staged staged;
    run(Target::Customers, t, {}, staged);
    EXPECT_EQ(statuses(staged), (QStringList{u"2 导入成功"_s, u"2 导入成功"_s, u"3 导入失败,客户已经存在!"_s}));
    // The named type 二级 resolves to kt_sn 1002, while an unrecognised type VIP falls back to 1000
    // 零售客户.
    EXPECT_EQ(value(u"select kt_sn || kt_name from jxc_khxx where kh_name='甲'"_s), u"1002二级"_s);
    EXPECT_EQ(value(u"select kt_sn || kt_name from jxc_khxx where kh_name='乙'"_s), u"1000零售客户"_s);
    EXPECT_EQ(value(u"select k_note from jxc_ysyfk_dj where k_type='kh' and k_ghskh=(select kh_sn from "
                    u"jxc_khxx where kh_name='甲')"_s),
              u"导入时应收款"_s);
    // Without a type column.
    Staged more;
    // A sheet without a type column gets the same fallback, 1000 零售客户.
    run(Target::Customers, table({u"客户名称"_s}, {{u"丙"_s}}), {}, more);
    EXPECT_EQ(value(u"select kt_sn || kt_name from jxc_khxx where kh_name='丙'"_s), u"1000零售客户"_s);
}

} // namespace
