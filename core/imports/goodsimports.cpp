/*
 * Describes two spreadsheet-template imports, kit ingredients and auxiliary units, as Descriptors.
 * Each one gives the cell count, the verdict rules run per row, the values staged for a row and
 * the columns the review shows. Rows staged in jxc_tempspxf with ts_dzl=0 under the current
 * operator are the ones copied: importIngredients inserts them one by one into jxc_plxx for the
 * kit, and importAuxUnits copies them into jxc_goodsdw in one statement. The rules also consult
 * those staged rows, so a later row of the same reading can be refused for repeating an earlier
 * one.
 */
#include "imports/goodsimports.h"

#include "db/sql.h"
#include "db/tx.h"
#include "services/goodsparts.h"
#include "services/goodsrecords.h"
#include "services/numbering.h"
#include "services/session.h"

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace TemplateImport {

namespace {

const QString &operatorName()
{
    return Session::state().curOperatorName;
}

std::optional<double> numberOf(const QString &cell)
{
    bool ok = false;
    const double value = cell.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool notANumber(const QString &cell)
{
    // An empty cell does not count as a bad number, since the rules for empty quantities and
    // factors handle it: "12" and "" give false, "12a" gives true.
    return !cell.isEmpty() && !numberOf(cell);
}

// An earlier row of this reading that will be imported and matches.
bool stagedAccepted(const QString &condition, const Db::Params &params)
{
    // The operator's name is bound first, then the condition's own parameters in their order.
    Db::Params all{operatorName()};
    all << params;
    return Db::exists(u"select 1 from jxc_tempspxf where a_name=? and ts_dzl=0 and "_s + condition, all);
}

QVariant numberOrNull(const QString &cell)
{
    const auto n = numberOf(cell);
    return n ? QVariant(*n) : QVariant();
}

// Column positions within a row; the last member of each enum is the count of cells.
enum IngredientCell { IngredientCode, IngredientQty, IngredientCells };
enum UnitCell { UnitGoods, UnitGoodsName, UnitName, UnitFactor, UnitBarcode, UnitCells };

Descriptor makeAuxUnitImport()
{
    Descriptor d;
    d.cellCount = UnitCells;
    d.policy = VerdictPolicy::LastMatchNeverLower;
    d.copiedVerdicts = {Importable};
    d.summaryNote.clear();
    // The rules read the g_name and dw_name of this lookup through looked().
    d.lookup = [](const QStringList &cells) {
        return Db::openQuerySelect(u"select g_name, dw_name from jxc_goods where g_sn=?"_s,
                                   {cells.value(UnitGoods)});
    };
    d.rules = {
        {Importable, Texts::importable, [](const RowView &) { return true; }},
        {Refused, Texts::noGoods, [](const RowView &v) { return !v.found(); }},
        {Warning, Texts::nameDiffers,
         [](const RowView &v) { return v.found() && v.looked(u"g_name"_s) != v.cell(UnitGoodsName); }},
        {Refused, Texts::factorZeroOrOne,
         [](const RowView &v) {
             const QString f = v.cell(UnitFactor);
             const auto n = numberOf(f);
             // Example: "", "0", "1" and "1.0" are refused here, and "0" also matches the next
             // rule.
             return f.isEmpty() || (n && (*n == 0 || *n == 1));
         }},
        {Refused, Texts::factorNotPositive,
         [](const RowView &v) {
             const auto n = numberOf(v.cell(UnitFactor));
             return n && *n <= 0;
         }},
        {Refused, Texts::badNumber, [](const RowView &v) { return notANumber(v.cell(UnitFactor)); }},
        {Refused, Texts::barcodeExists,
         [](const RowView &v) {
             const QString b = v.cell(UnitBarcode);
             if (b.isEmpty())
                 return false;
             GoodsParts::BarcodeScope scope;
             scope.goods = scope.units = scope.extras = true;
             // A barcode is refused when a goods, unit or extra barcode already uses it, or when
             // an accepted staged row of this reading has it.
             return GoodsParts::barcodeInUse(b, scope) || stagedAccepted(u"g_sptm=?"_s, {b});
         }},
        {Refused, Texts::unitRepeated,
         [](const RowView &v) {
             const QString code = v.cell(UnitGoods);
             const QString unit = v.cell(UnitName);
             // A unit counts as repeated when it is the goods' base unit, is already an auxiliary
             // unit of the goods, or was staged for the same goods earlier in this reading.
             return (v.found() && v.looked(u"dw_name"_s) == unit)
                 || Db::exists(u"select 1 from jxc_goodsdw where g_sn=? and dw_name=?"_s, {code, unit})
                 || stagedAccepted(u"g_sn=? and dw_name=?"_s, {code, unit});
         }},
    };
    d.stage = [](const RowView &v) {
        return QVariantMap{{u"g_sn"_s, v.cell(UnitGoods)},
                           {u"ts_sl"_s, numberOf(v.cell(UnitFactor)).value_or(0)},
                           {u"dw_name"_s, v.cell(UnitName)},
                           {u"g_sptm"_s, v.cell(UnitBarcode)}};
    };
    d.afterRow = [](const RowView &v, int) {
        const QString unit = v.cell(UnitName);
        // The unit name is added to jxc_dw, with a fresh serial from Numbering::getNewSN, only
        // when no row there has that name.
        if (!unit.isEmpty() && !Db::exists(u"select 1 from jxc_dw where dw_name=?"_s, {unit}))
            Db::execSql(u"insert into jxc_dw (dw_sn, dw_name) values (?, ?)"_s,
                        {Numbering::getNewSN(u"jxc_dw"_s, u"dw_sn"_s), unit});
    };
    // ts_dzl is listed with an empty caption.
    d.reviewColumns = {{u"ts_dzl"_s, {}},          {u"g_sn"_s, u"商品编号"_s},
                       {u"g_name"_s, u"商品名称"_s}, {u"dw_name"_s, u"单位"_s},
                       {u"ts_sl"_s, u"转换系数"_s},  {u"ts_note"_s, u"提示信息"_s}};
    return d;
}

} // namespace

Descriptor ingredientImport(const QString &kit)
{
    Descriptor d;
    d.cellCount = IngredientCells;
    d.policy = VerdictPolicy::FirstMatchWins;
    d.copiedVerdicts = {Importable};
    d.summaryNote.clear();
    // When kit equals GoodsRecords::pendingSN, stored ingredients are matched by the operator's
    // name as well, and the rule against the kit being its own ingredient does not apply.
    const bool pending = kit == GoodsRecords::pendingSN;
    d.rules = {
        {Refused, Texts::kitItself,
         [kit, pending](const RowView &v) { return !pending && v.cell(IngredientCode) == kit; }},
        {Refused, Texts::ingredientExists,
         [kit, pending](const RowView &v) {
             const QString code = v.cell(IngredientCode);
             const bool stored =
                 pending ? Db::exists(u"select 1 from jxc_plxx where g_sn=? and pl_gsn=? and a_name=?"_s,
                                      {kit, code, operatorName()})
                         : Db::exists(u"select 1 from jxc_plxx where g_sn=? and pl_gsn=?"_s, {kit, code});
             // A goods code staged earlier in this reading counts as existing, so a code repeated
             // in the sheet is accepted only once.
             return stored || stagedAccepted(u"g_sn=?"_s, {code});
         }},
        {Refused, Texts::noGoods,
         [](const RowView &v) {
             return !Db::exists(u"select 1 from jxc_goods where g_sn=?"_s, {v.cell(IngredientCode)});
         }},
        {Refused, Texts::qtyEmpty, [](const RowView &v) { return v.cell(IngredientQty).isEmpty(); }},
        {Refused, Texts::badNumber, [](const RowView &v) { return notANumber(v.cell(IngredientQty)); }},
        {Refused, Texts::qtyNotPositive,
         [](const RowView &v) {
             const auto n = numberOf(v.cell(IngredientQty));
             return n && *n <= 0;
         }},
        {Importable, Texts::importable, [](const RowView &) { return true; }},
    };
    d.stage = [](const RowView &v) {
        return QVariantMap{{u"g_sn"_s, v.cell(IngredientCode)},
                           {u"ts_sl"_s, numberOrNull(v.cell(IngredientQty))}};
    };
    d.reviewColumns = {{u"ts_dzl"_s, {}},          {u"g_sn"_s, u"商品编号"_s},
                       {u"g_name"_s, u"商品名称"_s}, {u"goods_dw_name"_s, u"单位"_s},
                       {u"gg_name"_s, u"规格型号"_s}, {u"ts_sl"_s, u"数量"_s},
                       {u"ts_note"_s, u"提示信息"_s}};
    return d;
}

int importIngredients(const QString &kit)
{
    int added = 0;
    copyAccepted(ingredientImport(kit), [&](const Db::Rows &accepted) {
        for (const Db::Row &row : accepted) {
            // Each accepted row becomes one ingredient of kit under the operator's name and is
            // counted. The kit code comes from the argument, not from the staged row.
            Db::execSql(u"insert into jxc_plxx (g_sn, pl_sl, pl_gsn, a_name) values (?, ?, ?, ?)"_s,
                        {kit, row.value(u"ts_sl"_s), row.text(u"g_sn"_s), operatorName()});
            ++added;
        }
    });
    return added;
}

const Descriptor &auxUnitImport()
{
    // Built once, on first use. Its lambdas capture nothing, so one copy serves every call, unlike
    // ingredientImport, which captures the kit.
    static const Descriptor d = makeAuxUnitImport();
    return d;
}

int importAuxUnits()
{
    int added = 0;
    copyAccepted(auxUnitImport(), [&](const Db::Rows &) {
        // One insert-select reads the staging table directly, not the rows passed in, and joins
        // each row to its goods for prices. Each price is the base price times the factor (g_jj
        // 2.5 with factor 12 gives 30), while g_lsj is 0. The count is the number of rows the
        // statement inserted.
        added = Db::execSql(
            u"insert into jxc_goodsdw (g_sn, dw_name, g_sptm, g_zhxs, g_jj, g_sj, g_sj1, g_sj2, g_sj3, "
            u"g_sj4, g_sj5, g_lsj, g_scjj, g_cbj, g_pjjj) "
            u"select a.g_sn, a.dw_name, a.g_sptm, a.ts_sl, b.g_jj*a.ts_sl, b.g_sj*a.ts_sl, "
            u"b.g_sj1*a.ts_sl, b.g_sj2*a.ts_sl, b.g_sj3*a.ts_sl, b.g_sj4*a.ts_sl, b.g_sj5*a.ts_sl, 0, "
            u"b.g_scjj*a.ts_sl, b.g_cbj*a.ts_sl, b.g_pjjj*a.ts_sl "
            u"from jxc_tempspxf a join jxc_goods b on a.g_sn=b.g_sn "
            u"where a.ts_dzl=0 and a.a_name=? order by a.id"_s,
            {operatorName()});
    });
    return added;
}

} // namespace TemplateImport
