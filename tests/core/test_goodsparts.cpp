/*
 * Covers the goods-parts service: barcode lookups over a chosen set of tables, the checks and
 * writes behind the unit and extra-barcode dialogs, and ingredient lines. Each check returns an
 * optional refusal text, where an empty optional means the entry is accepted, and each save runs
 * its check again and throws Ledger::Refusal when refused. An EditorState tells the service which
 * goods is being edited and in which mode. Add and Modi work on the staged tables under the code
 * "-1" for a goods not yet saved, and Add2 and Modi2 work on the real tables of the saved goods
 * G1. Every case starts from the rows SetUp inserts, with the session reset and the current
 * operator set.
 */
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "ledger/commands.h"
#include "services/goodsparts.h"
#include "services/session.h"

#include <QStringList>

namespace {

using namespace Qt::StringLiterals;
using GoodsParts::Mode;

// Goods G1 (base unit 个, barcode 690001) with a unit 箱 (barcode 690002) and
// an extra barcode 690003; goods G2 with barcode 690004. Operator 张三 has a
// staged unit 盒 (barcode 690005) and a staged barcode 690006; operator 李四
// a staged unit 箱 (barcode 690007), a staged barcode 690008 and a pending
// ingredient line of G2.
class GoodsPartsTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // The session is reset before the operator is set so nothing from an earlier test
        // survives; staged and pending rows are matched against this name through their a_name
        // column.
        Session::state() = Session::State{};
        Session::state().curOperatorName = u"张三"_s;
        // Rows with g_sn '-1' belong to a goods still being entered, and a_name says whose they
        // are, so each operator has staged rows that the other operator's checks may or may not
        // see.
        run({u"insert into jxc_goods (g_sn,g_name,dw_name,g_sptm) values ('G1','笔','个','690001')"_s,
             u"insert into jxc_goods (g_sn,g_name,dw_name,g_sptm) values ('G2','纸','张','690004')"_s,
             u"insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs) values ('G1','箱','690002',12)"_s,
             u"insert into jxc_goodstm (g_sn,g_sptm) values ('G1','690003')"_s,
             u"insert into jxc_goodsdwtmp (g_sn,dw_name,g_sptm,g_zhxs,a_name) values ('-1','盒','690005',6,'张三')"_s,
             u"insert into jxc_goodstmp (g_sn,g_sptm,a_name) values ('-1','690006','张三')"_s,
             u"insert into jxc_goodsdwtmp (g_sn,dw_name,g_sptm,g_zhxs,a_name) values ('-1','箱','690007',6,'李四')"_s,
             u"insert into jxc_goodstmp (g_sn,g_sptm,a_name) values ('-1','690008','李四')"_s,
             u"insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values ('-1','G2',1,'李四')"_s});
    }

    void TearDown() override
    {
        // The session is reset again so later tests start from the default state.
        Session::state() = Session::State{};
        AccountSetTest::TearDown();
    }

    static void run(const QStringList &statements)
    {
        // All fixture statements are committed together by the one commit at the end.
        Db::Tx tx;
        for (const QString &sql : statements)
            Db::execSql(sql);
        tx.commit();
    }

    static qint64 idOf(const QString &sql)
    {
        // Returns the first column of the first row as an integer; it is used to find the fixture
        // row ids that the Modi and Modi2 cases edit.
        return Db::getSqlValue(sql).toLongLong();
    }
};

GoodsParts::EditorState addEditor()
{
    // Editor for a goods being added: mode Add, the staged code "-1", base unit 个 and no barcode
    // of its own yet.
    return {Mode::Add, u"-1"_s, u"个"_s, u""_s};
}

GoodsParts::EditorState modifyEditor(Mode mode)
{
    // Editor on the saved goods G1 with its base unit and barcode; the caller picks Add2 to add a
    // part to it or Modi2 to edit one.
    return {mode, u"G1"_s, u"个"_s, u"690001"_s};
}

TEST_F(GoodsPartsTest, BarcodeInUseLooksOnlyWhereTheCallerAsks)
{
    GoodsParts::BarcodeScope all;
    // With every flag on, each table is searched and no operator or goods is excluded.
    all.goods = all.units = all.extras = all.stagedUnits = all.stagedExtras = true;
    // Each code sits in a different table: the goods row, a unit, an extra barcode, the current
    // operator's staged unit and the other operator's staged barcode, so with no operator given a
    // staged row of anyone counts.
    for (const QString &code : {u"690001"_s, u"690002"_s, u"690003"_s, u"690005"_s, u"690008"_s})
        EXPECT_TRUE(GoodsParts::barcodeInUse(code, all)) << code.toStdString();
    EXPECT_FALSE(GoodsParts::barcodeInUse(u"999"_s, all));
    EXPECT_FALSE(GoodsParts::barcodeInUse(u""_s, all));

    GoodsParts::BarcodeScope goodsButG1;
    goodsButG1.goods = true;
    // exceptGoodsSN leaves out G1's own rows, so G1's barcode is free while G2's barcode is still
    // reported.
    goodsButG1.exceptGoodsSN = u"G1"_s;
    EXPECT_FALSE(GoodsParts::barcodeInUse(u"690001"_s, goodsButG1));
    EXPECT_TRUE(GoodsParts::barcodeInUse(u"690004"_s, goodsButG1));

    GoodsParts::BarcodeScope mine;
    mine.stagedUnits = true;
    // With an operator named, only that operator's staged units are searched: 690007 is staged by
    // the other operator and is not found.
    mine.stagedUnitsOperator = u"张三"_s;
    EXPECT_FALSE(GoodsParts::barcodeInUse(u"690007"_s, mine));
    EXPECT_TRUE(GoodsParts::barcodeInUse(u"690005"_s, mine));
}

TEST_F(GoodsPartsTest, UnitDialogRefusalsByModeAndCase)
{
    // Id of the current operator's staged 盒 row, edited by the Modi cases; the next line takes
    // G1's saved 箱 unit for the Modi2 cases.
    const qint64 staged = idOf(u"select id from jxc_goodsdwtmp where dw_name='盒'"_s);
    const qint64 real = idOf(u"select id from jxc_goodsdw where dw_name='箱'"_s);
    struct Case { const char *name; GoodsParts::EditorState editor; qint64 id; QString unit; QString barcode; double factor; QString refusal; };
    // An empty refusal means accepted. Unit text is trimmed, so " " counts as empty, and the
    // new-unit menu item counts as empty too; barcodes are trimmed, so " 690005 " matches. In Add
    // mode only the current operator's staged rows block, and a barcode held by another goods is
    // left to the goods save. Modi with a row id skips that row. Add2 and Modi2 check the base
    // unit, the goods' units and barcodes in every real table.
    const Case cases[] = {
        {"empty unit", addEditor(), 0, u" "_s, {}, 1, u"商品单位必须填写！"_s},
        {"new-unit item", addEditor(), 0, u"增加新单位..."_s, {}, 1, u"商品单位必须填写！"_s},
        {"factor 0", addEditor(), 0, u"包"_s, {}, 0, u"转换系数必须大于0！"_s},
        {"add: base unit", addEditor(), 0, u"个"_s, {}, 1, u"辅助单位不能与主单位重复！"_s},
        {"add: own staged barcode", addEditor(), 0, u"包"_s, u" 690005 "_s, 1, u"您添加的商品条码已经存在，不能重复添加！"_s},
        {"add: own staged unit", addEditor(), 0, u"盒"_s, {}, 1, u"您添加的单位已经存在，不能重复添加！"_s},
        {"add: another goods' barcode is the save's business", addEditor(), 0, u"包"_s, u"690004"_s, 1, {}},
        {"add: another operator's staged 箱", addEditor(), 0, u"箱"_s, {}, 1, {}},
        {"modi: unchanged staged row", {Mode::Modi, u"-1"_s, u"个"_s, {}}, staged, u"盒"_s, u"690005"_s, 6, {}},
        {"modi: another operator's 箱 does not block", {Mode::Modi, u"-1"_s, u"个"_s, {}}, staged, u"箱"_s, u"690005"_s, 6, {}},
        {"add2: base unit", modifyEditor(Mode::Add2), 0, u"个"_s, {}, 1, u"您添加的单位已经存在，不能重复添加！"_s},
        {"add2: unit of the goods", modifyEditor(Mode::Add2), 0, u"箱"_s, {}, 1, u"您添加的单位已经存在，不能重复添加！"_s},
        {"add2: editor's barcode", modifyEditor(Mode::Add2), 0, u"包"_s, u"690001"_s, 1, u"您添加的商品条码已经存在，不能重复添加！"_s},
        {"add2: another goods", modifyEditor(Mode::Add2), 0, u"包"_s, u"690004"_s, 1, u"您添加的商品条码已经存在，不能重复添加！"_s},
        {"add2: extra barcode", modifyEditor(Mode::Add2), 0, u"包"_s, u"690003"_s, 1, u"您添加的商品条码已经存在，不能重复添加！"_s},
        {"add2: unit barcode", modifyEditor(Mode::Add2), 0, u"包"_s, u"690002"_s, 1, u"您添加的商品条码已经存在，不能重复添加！"_s},
        {"add2: free", modifyEditor(Mode::Add2), 0, u"包"_s, u"777"_s, 1, {}},
        {"modi2: own row unchanged", modifyEditor(Mode::Modi2), real, u"箱"_s, u"690002"_s, 12, {}},
        {"modi2: base unit", modifyEditor(Mode::Modi2), real, u"个"_s, u"690002"_s, 12, u"您添加的单位已经存在，不能重复添加！"_s},
        {"modi2: extra barcode", modifyEditor(Mode::Modi2), real, u"箱"_s, u"690003"_s, 12, u"您添加的商品条码已经存在，不能重复添加！"_s},
    };
    for (const Case &c : cases) {
        GoodsParts::Unit unit;
        unit.id = c.id;
        unit.unit = c.unit;
        unit.barcode = c.barcode;
        unit.factor = c.factor;
        // value_or(QString()) turns "no refusal" into an empty string so one comparison covers
        // both outcomes.
        EXPECT_EQ(GoodsParts::checkUnit(c.editor, unit).value_or(QString()), c.refusal) << c.name;
    }
}

TEST_F(GoodsPartsTest, UnitWritesLandInTheModesTableWithThePurchasePriceFourTimes)
{
    GoodsParts::Unit unit;
    unit.unit = u"包"_s;
    unit.barcode = u" 777 "_s;
    unit.factor = 12;
    unit.purchasePrice = 30;
    unit.salePrice = 40;
    unit.levelPrices = {39, 38, 37, 36, 35};
    unit.retailPrice = 45;
    // In Add mode the row goes to the staged unit table under "-1" and the current operator. The
    // barcode is trimmed, the purchase price fills all four cost columns (g_jj, g_cbj, g_scjj,
    // g_pjjj), g_sj5 takes the fifth level price 35 and g_lsj the retail price 45.
    const qint64 stagedId = GoodsParts::saveUnit(addEditor(), unit);
    EXPECT_EQ(Db::getSqlValue(u"select g_sn||'|'||a_name||'|'||g_sptm||'|'||g_jj||'|'||g_cbj||'|'||g_scjj||'|'||g_pjjj||'|'||g_sj5||'|'||g_lsj "
                              u"from jxc_goodsdwtmp where id=?"_s, {stagedId}),
              u"-1|张三|777|30.0|30.0|30.0|30.0|35.0|45.0"_s);

    unit.barcode = u"778"_s;
    // In Add2 mode the same unit is written to the real unit table under the editor's goods code
    // G1.
    const qint64 realId = GoodsParts::saveUnit(modifyEditor(Mode::Add2), unit);
    EXPECT_EQ(Db::getSqlValue(u"select g_sn||'|'||g_pjjj from jxc_goodsdw where id=?"_s, {realId}), u"G1|30.0"_s);

    unit.id = realId;
    unit.purchasePrice = 31;
    // Modi2 rewrites the row with unit.id, so the new purchase price 31 replaces 30 in g_cbj and
    // reads back through unitRow.
    GoodsParts::saveUnit(modifyEditor(Mode::Modi2), unit);
    const auto back = GoodsParts::unitRow(Mode::Modi2, realId);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->purchasePrice, 31);
    EXPECT_EQ(back->factor, 12);
    EXPECT_EQ(Db::getSqlValue(u"select g_cbj from jxc_goodsdw where id=?"_s, {realId}), u"31"_s);
    // There are three staged units in all, but only two belong to the current operator (the
    // fixture's 盒 and the one saved above), so the list is filtered by operator.
    EXPECT_EQ(GoodsParts::stagedUnits().count(), 2);
    // G1 had 箱 and now also has 包.
    EXPECT_EQ(GoodsParts::goodsUnits(u"G1"_s).count(), 2);

    // The save re-checks: a refused write changes nothing.
    const QString before = TestDb::dump(Db::accountSet());
    // With id 0 this is a new row for G1, but 包 and barcode 778 now belong to G1, so the save's
    // own check refuses and the dump shows nothing was written.
    unit.id = 0;
    EXPECT_THROW(GoodsParts::saveUnit(modifyEditor(Mode::Add2), unit), Ledger::Refusal);
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
}

TEST_F(GoodsPartsTest, BarcodeDialogRefusalsOverTheFourModes)
{
    // Ids of the current operator's staged barcode (for Modi) and G1's extra barcode (for Modi2).
    const qint64 staged = idOf(u"select id from jxc_goodstmp where g_sptm='690006'"_s);
    const qint64 real = idOf(u"select id from jxc_goodstm where g_sptm='690003'"_s);
    struct Case { const char *name; GoodsParts::EditorState editor; qint64 id; QString barcode; QString refusal; };
    // Unlike units, staged barcodes block in Add mode whoever staged them (690008 is the other
    // operator's). Modi and Modi2 refuse with a shorter text than the add modes, and a row keeping
    // its own barcode passes.
    const Case cases[] = {
        {"empty", addEditor(), 0, u"  "_s, u"商品条码不能为空！"_s},
        {"add: staged by anyone", addEditor(), 0, u"690008"_s, u"您添加的商品条码已经存在，不能重复添加！"_s},
        {"add: a goods' barcode is the save's business", addEditor(), 0, u"690004"_s, {}},
        {"modi: own row", {Mode::Modi, u"-1"_s, {}, {}}, staged, u"690006"_s, {}},
        {"modi: another staged row", {Mode::Modi, u"-1"_s, {}, {}}, staged, u"690008"_s, u"商品条码已经存在，不能重复！"_s},
        {"add2: editor's barcode", modifyEditor(Mode::Add2), 0, u"690001"_s, u"您添加的商品条码已经存在，不能重复添加！"_s},
        {"add2: another goods", modifyEditor(Mode::Add2), 0, u"690004"_s, u"您添加的商品条码已经存在，不能重复添加！"_s},
        {"add2: a unit", modifyEditor(Mode::Add2), 0, u"690002"_s, u"您添加的商品条码已经存在，不能重复添加！"_s},
        {"add2: extra", modifyEditor(Mode::Add2), 0, u"690003"_s, u"您添加的商品条码已经存在，不能重复添加！"_s},
        {"add2: free", modifyEditor(Mode::Add2), 0, u"777"_s, {}},
        {"modi2: own row", modifyEditor(Mode::Modi2), real, u"690003"_s, {}},
        {"modi2: a unit", modifyEditor(Mode::Modi2), real, u"690002"_s, u"商品条码已经存在，不能重复！"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GoodsParts::checkBarcode(c.editor, c.id, c.barcode).value_or(QString()), c.refusal) << c.name;

    // The barcode is trimmed before it is stored, and the new row id is returned.
    const qint64 added = GoodsParts::saveBarcode(modifyEditor(Mode::Add2), 0, u" 777 "_s);
    EXPECT_EQ(GoodsParts::barcodeRow(Mode::Add2, added).value_or(QString()), u"777"_s);
    // Modi rewrites the staged row by id; the current operator has only this one staged barcode,
    // so it is the first row listed.
    GoodsParts::saveBarcode({Mode::Modi, u"-1"_s, {}, {}}, staged, u"779"_s);
    EXPECT_EQ(GoodsParts::stagedBarcodes().at(0).text(u"g_sptm"_s), u"779"_s);
    // A Modi2 save naming a row id that does not exist is refused.
    EXPECT_THROW(GoodsParts::saveBarcode(modifyEditor(Mode::Modi2), 99999, u"780"_s), Ledger::Refusal);
}

TEST_F(GoodsPartsTest, IngredientRefusalsAndWrites)
{
    struct Case { const char *name; QString kit; QString ingredient; double qty; QString refusal; };
    // The pending line for "-1" with G2 belongs to the other operator, so the current operator may
    // still add G2 to a new goods.
    const Case cases[] = {
        {"quantity 0", u"G1"_s, u"G2"_s, 0, u"配料数量必须大于0，重新输入！"_s},
        {"the goods itself", u"G1"_s, u"G1"_s, 1, u"该配料信息不能加入！"_s},
        {"another operator's pending line does not block", u"-1"_s, u"G2"_s, 1, {}},
        {"first line of a saved goods", u"G1"_s, u"G2"_s, 1, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GoodsParts::checkAddIngredient(c.kit, c.ingredient, c.qty).value_or(QString()), c.refusal) << c.name;

    // The first line for G1 passes, and a second line with the same ingredient is refused
    // afterwards.
    const qint64 line = GoodsParts::addIngredient(u"G1"_s, u"G2"_s, 0.5);
    EXPECT_EQ(GoodsParts::checkAddIngredient(u"G1"_s, u"G2"_s, 1).value_or(QString()), u"配料信息已存在，不能加入！"_s);
    EXPECT_EQ(GoodsParts::ingredientQty(line).value_or(-1), 0.5);
    GoodsParts::setIngredientQty(line, 2.25);
    EXPECT_EQ(GoodsParts::ingredientLines(u"G1"_s).at(0).number(u"pl_sl"_s), 2.25);
    // A negative quantity is refused by the setter as well as by the add check.
    EXPECT_THROW(GoodsParts::setIngredientQty(line, -1), Ledger::Refusal);

    GoodsParts::addIngredient(u"-1"_s, u"G2"_s, 1);
    // Both operators now have a pending G2 line under "-1", but only the current operator's own
    // line is listed.
    EXPECT_EQ(GoodsParts::ingredientLines(u"-1"_s).count(), 1); // the operator's own
    // The first row returned for G2 carries G2's own name.
    EXPECT_EQ(GoodsParts::ingredientGoods(u"G2"_s).at(0).text(u"g_name"_s), u"纸"_s);
}

} // namespace
