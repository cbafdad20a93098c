/*
 * Validates and stores the auxiliary units, extra barcodes and ingredient lines attached to a
 * goods. Mode chooses between the staged tables, keyed by goods code "-1" plus the current
 * operator, and the goods' final tables. Each part follows one path: a list query fills a grid, a
 * row reader loads one row for editing, a check returns a refusal text or none, and the save opens
 * a transaction, confirms the edited row still exists, re-runs the check, then inserts or updates.
 * Barcode clashes are decided by barcodeInUse, which ORs one exists test per table chosen in a
 * BarcodeScope into a single query. Deletes run unchecked, each in its own transaction.
 */
#include "goodsparts.h"

#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "services/session.h"

using namespace Qt::Literals::StringLiterals;

namespace GoodsParts {

namespace {

// Goods code under which rows of a goods not yet saved are staged. Every staged query pairs it
// with the operator name, so pending rows of different operators stay apart.
const QString staged = u"-1"_s;

// Read from the session on each call, so staged rows are always filtered by whichever operator is
// current at that moment.
QString operatorName()
{
    return Session::state().curOperatorName;
}

// Add and Modi work on the staged unit table, Add2 and Modi2 on the final one. The result is
// spliced into SQL text, so it must stay one of these two literals.
QString unitTable(Mode mode)
{
    return isStaged(mode) ? u"jxc_goodsdwtmp"_s : u"jxc_goodsdw"_s;
}

QString barcodeTable(Mode mode)
{
    return isStaged(mode) ? u"jxc_goodstmp"_s : u"jxc_goodstm"_s;
}

// One table's part of barcodeInUse: "exists(...)" with its values.
void addSource(QStringList &parts, Db::Params &values, const QString &table, const QString &barcode,
               qint64 exceptId, const QString &operatorOnly)
{
    // Each value is appended in the order its placeholder appears, so the shared values list stays
    // aligned with the parts once they are joined.
    QString sql = u"exists(select 1 from %1 where g_sptm=?"_s.arg(table);
    values << barcode;
    // An id of 0 excludes nothing; Add modes leave Unit.id at 0, so no row is skipped for them.
    if (exceptId != 0) {
        sql += u" and id<>?"_s;
        values << exceptId;
    }
    // An empty operator lets every operator's staged rows count.
    if (!operatorOnly.isEmpty()) {
        sql += u" and a_name=?"_s;
        values << operatorOnly;
    }
    parts << sql + u")"_s;
}

// Modify modes target an existing row by id, which the saves confirm still exists before writing.
bool isModify(Mode mode)
{
    return mode == Mode::Modi || mode == Mode::Modi2;
}

// Throws the rowGone refusal when the row was deleted in the meantime; the saves call it inside
// their transaction, before the update.
void requireRow(const QString &table, qint64 id)
{
    if (!Db::exists(u"select 1 from %1 where id=?"_s.arg(table), {id}))
        throw Ledger::Refusal(Texts::rowGone);
}

} // namespace

// Exact, case-sensitive match; any other word gives none.
std::optional<Mode> modeFromWord(const QString &word)
{
    if (word == u"spxxgl_add")
        return Mode::Add;
    if (word == u"spxxgl_modi")
        return Mode::Modi;
    if (word == u"spxxgl_add2")
        return Mode::Add2;
    if (word == u"spxxgl_modi2")
        return Mode::Modi2;
    return std::nullopt;
}

bool isStaged(Mode mode)
{
    return mode == Mode::Add || mode == Mode::Modi;
}

// Example: goods and units chosen, barcode "123", exceptGoodsSN "G1" give "select 1 where
// exists(select 1 from jxc_goods where g_sptm=? and g_sn<>?) or exists(select 1 from jxc_goodsdw
// where g_sptm=?)" with values "123", "G1", "123".
bool barcodeInUse(const QString &barcode, const BarcodeScope &scope)
{
    // Empty barcodes never clash, so several rows may leave theirs blank.
    if (barcode.isEmpty())
        return false;
    QStringList parts;
    Db::Params values;
    if (scope.goods) {
        QString sql = u"exists(select 1 from jxc_goods where g_sptm=?"_s;
        values << barcode;
        if (!scope.exceptGoodsSN.isEmpty()) {
            sql += u" and g_sn<>?"_s;
            values << scope.exceptGoodsSN;
        }
        parts << sql + u")"_s;
    }
    if (scope.units)
        addSource(parts, values, u"jxc_goodsdw"_s, barcode, scope.exceptUnitId, {});
    if (scope.extras)
        addSource(parts, values, u"jxc_goodstm"_s, barcode, scope.exceptExtraId, {});
    if (scope.stagedUnits)
        addSource(parts, values, u"jxc_goodsdwtmp"_s, barcode, scope.exceptStagedUnitId,
                  scope.stagedUnitsOperator);
    if (scope.stagedExtras)
        addSource(parts, values, u"jxc_goodstmp"_s, barcode, scope.exceptStagedExtraId,
                  scope.stagedExtrasOperator);
    // No table chosen means there is nothing to search, so the barcode counts as free.
    if (parts.isEmpty())
        return false;
    // A select without a from clause: it yields a row only when at least one of the ORed exists
    // tests holds.
    return Db::exists(u"select 1 where "_s + parts.join(u" or "_s), values);
}

// ---- Auxiliary units --------------------------------------------------------

Db::Rows stagedUnits()
{
    // Ordered by id, so the grid lists rows in the order they were entered.
    return Db::openQuerySelect(u"select * from jxc_goodsdwtmp where g_sn=? and a_name=? order by id"_s,
                               {staged, operatorName()});
}

Db::Rows goodsUnits(const QString &goodsSN)
{
    return Db::openQuerySelect(u"select * from jxc_goodsdw where g_sn=? order by id"_s, {goodsSN});
}

std::optional<Unit> unitRow(Mode mode, qint64 id)
{
    const Db::Rows found =
        Db::openQuerySelect(u"select * from %1 where id=?"_s.arg(unitTable(mode)), {id});
    if (found.isEmpty())
        return std::nullopt;
    const Db::Row r = found.at(0);
    Unit unit;
    unit.id = id;
    unit.unit = r.text(u"dw_name"_s);
    unit.barcode = r.text(u"g_sptm"_s);
    // g_zhxs holds the conversion factor to the base unit.
    unit.factor = r.number(u"g_zhxs"_s);
    unit.purchasePrice = r.number(u"g_jj"_s);
    unit.salePrice = r.number(u"g_sj"_s);
    // Columns g_sj1 to g_sj5 fill levelPrices[0] to levelPrices[4].
    for (int i = 0; i < 5; ++i)
        unit.levelPrices[std::size_t(i)] = r.number(u"g_sj%1"_s.arg(i + 1));
    unit.retailPrice = r.number(u"g_lsj"_s);
    return unit;
}

// Tests run in a fixed order and the first failure is returned: name, factor, then per-mode
// barcode and duplicate-name tests.
std::optional<QString> checkUnit(const EditorState &editor, const Unit &unit)
{
    const QString name = unit.unit.trimmed();
    // The picker item is the list's first entry; leaving it selected counts as no unit chosen.
    if (name.isEmpty() || name == Texts::newUnitItem)
        return Texts::unitEmpty;
    // Written as a negation so NaN is refused along with zero and negative factors.
    if (!(unit.factor > 0))
        return Texts::factorNotPositive;
    const QString barcode = unit.barcode.trimmed();
    BarcodeScope scope;
    switch (editor.mode) {
    case Mode::Add:
        // A staged unit may not repeat the add editor's base unit.
        if (name == editor.unit)
            return Texts::unitIsBaseUnit;
        scope.stagedUnits = true;
        scope.stagedUnitsOperator = operatorName();
        if (barcodeInUse(barcode, scope))
            return Texts::barcodeTaken;
        // Duplicate names are looked for only among this operator's staged units.
        if (Db::exists(u"select 1 from jxc_goodsdwtmp where g_sn=? and a_name=? and dw_name=?"_s,
                       {staged, operatorName(), name}))
            return Texts::unitTaken;
        break;
    case Mode::Modi:
        scope.stagedUnits = true;
        scope.stagedUnitsOperator = operatorName();
        // The edited row is skipped, so keeping its own barcode is not a clash.
        scope.exceptStagedUnitId = unit.id;
        if (barcodeInUse(barcode, scope))
            return Texts::barcodeTaken;
        // Only the operator's own staged rows: another operator's unsaved
        // goods must not block this one's unit.
        if (Db::exists(u"select 1 from jxc_goodsdwtmp where g_sn=? and a_name=? and dw_name=? and id<>?"_s,
                       {staged, operatorName(), name, unit.id}))
            return Texts::unitTaken;
        break;
    case Mode::Add2:
    case Mode::Modi2:
        // A saved goods' unit barcode must be unique across goods, units and extra barcodes,
        // staged rows excluded.
        scope.goods = true;
        scope.units = true;
        scope.extras = true;
        if (editor.mode == Mode::Modi2)
            scope.exceptUnitId = unit.id;
        // An empty barcode passes. A barcode equal to the editor's own is refused without
        // querying, since the editor may hold a barcode not yet saved.
        if (!barcode.isEmpty() && (barcode == editor.barcode || barcodeInUse(barcode, scope)))
            return Texts::barcodeTaken;
        // For Add2 the id<>0 term excludes nothing; for Modi2 it skips the edited row, so saving a
        // unit under its current name passes.
        if (name == editor.unit
            || Db::exists(u"select 1 from jxc_goodsdw where g_sn=? and dw_name=? and id<>?"_s,
                          {editor.goodsSN, name, editor.mode == Mode::Modi2 ? unit.id : qint64(0)}))
            return Texts::unitTaken;
        break;
    }
    return std::nullopt;
}

qint64 saveUnit(const EditorState &editor, const Unit &unit)
{
    // The existence test, the check and the write share one transaction, so the row written is the
    // one just checked; a refusal throws before commit.
    Db::Tx tx;
    if (isModify(editor.mode))
        requireRow(unitTable(editor.mode), unit.id);
    if (const auto refusal = checkUnit(editor, unit))
        throw Ledger::Refusal(*refusal);
    const QString table = unitTable(editor.mode);
    // The purchase price is written four times, into g_jj, g_cbj, g_scjj and g_pjjj; the order
    // must match columns below.
    const Db::Params values{unit.unit.trimmed(), unit.barcode.trimmed(), unit.factor,
                            unit.purchasePrice, unit.purchasePrice, unit.purchasePrice,
                            unit.purchasePrice, unit.salePrice, unit.levelPrices[0],
                            unit.levelPrices[1], unit.levelPrices[2], unit.levelPrices[3],
                            unit.levelPrices[4], unit.retailPrice};
    const QString columns = u"dw_name,g_sptm,g_zhxs,g_jj,g_cbj,g_scjj,g_pjjj,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_lsj"_s;
    qint64 id = unit.id;
    if (isModify(editor.mode)) {
        QStringList sets;
        // Builds "dw_name=?,g_sptm=?,..." and appends the id last for the where clause.
        for (const QString &column : columns.split(u','))
            sets << column + u"=?"_s;
        Db::execSql(u"update %1 set %2 where id=?"_s.arg(table, sets.join(u',')), values + Db::Params{id});
    } else {
        Db::Params row = values;
        QString all = columns + u",g_sn"_s;
        // Add rows take the staged code plus the operator; Add2 rows belong to the editor's goods
        // and carry no operator.
        row << (editor.mode == Mode::Add ? staged : editor.goodsSN);
        if (editor.mode == Mode::Add) {
            all += u",a_name"_s;
            row << operatorName();
        }
        QStringList marks;
        // One mark per value: 15 for Add2 (14 columns plus g_sn), 16 for Add (plus a_name).
        for (qsizetype i = 0; i < row.size(); ++i)
            marks << u"?"_s;
        id = Db::insertRow(u"insert into %1 (%2) values (%3)"_s.arg(table, all, marks.join(u',')), row);
    }
    tx.commit();
    return id;
}

// ---- Extra barcodes ---------------------------------------------------------

Db::Rows stagedBarcodes()
{
    return Db::openQuerySelect(u"select * from jxc_goodstmp where g_sn=? and a_name=? order by id"_s,
                               {staged, operatorName()});
}

Db::Rows goodsBarcodes(const QString &goodsSN)
{
    return Db::openQuerySelect(u"select * from jxc_goodstm where g_sn=? order by id"_s, {goodsSN});
}

std::optional<QString> barcodeRow(Mode mode, qint64 id)
{
    const Db::Rows found =
        Db::openQuerySelect(u"select g_sptm from %1 where id=?"_s.arg(barcodeTable(mode)), {id});
    if (found.isEmpty())
        return std::nullopt;
    return found.at(0).text(u"g_sptm"_s);
}

// Unlike unit barcodes, an empty extra barcode is refused.
std::optional<QString> checkBarcode(const EditorState &editor, qint64 id, const QString &typed)
{
    const QString barcode = typed.trimmed();
    if (barcode.isEmpty())
        return Texts::barcodeEmpty;
    BarcodeScope scope;
    switch (editor.mode) {
    case Mode::Add:
    case Mode::Modi:
        // Staged barcodes of every operator: barcodes must be unique.
        scope.stagedExtras = true;
        // The edited row is skipped, so re-saving an unchanged barcode passes.
        if (editor.mode == Mode::Modi)
            scope.exceptStagedExtraId = id;
        if (barcodeInUse(barcode, scope))
            return editor.mode == Mode::Add ? Texts::barcodeTaken : Texts::barcodeTakenModi;
        break;
    case Mode::Add2:
    case Mode::Modi2:
        scope.goods = true;
        scope.units = true;
        scope.extras = true;
        if (editor.mode == Mode::Modi2)
            scope.exceptExtraId = id;
        // The editor's own barcode counts as taken even if it is not saved yet.
        if (barcode == editor.barcode || barcodeInUse(barcode, scope))
            return editor.mode == Mode::Add2 ? Texts::barcodeTaken : Texts::barcodeTakenModi;
        break;
    }
    return std::nullopt;
}

qint64 saveBarcode(const EditorState &editor, qint64 id, const QString &typed)
{
    // Trimmed once so the check and the write see the same text.
    const QString barcode = typed.trimmed();
    const QString table = barcodeTable(editor.mode);
    Db::Tx tx;
    if (isModify(editor.mode))
        requireRow(table, id);
    if (const auto refusal = checkBarcode(editor, id, barcode))
        throw Ledger::Refusal(*refusal);
    switch (editor.mode) {
    case Mode::Add:
        id = Db::insertRow(u"insert into jxc_goodstmp (g_sn,g_sptm,a_name) values (?,?,?)"_s,
                           {staged, barcode, operatorName()});
        break;
    case Mode::Add2:
        id = Db::insertRow(u"insert into jxc_goodstm (g_sn,g_sptm) values (?,?)"_s,
                           {editor.goodsSN, barcode});
        break;
    case Mode::Modi:
    case Mode::Modi2:
        // Only the barcode changes; a staged row keeps its code and operator.
        Db::execSql(u"update %1 set g_sptm=? where id=?"_s.arg(table), {barcode, id});
        break;
    }
    tx.commit();
    return id;
}

// ---- Ingredients ------------------------------------------------------------

Db::Rows ingredientLines(const QString &kitSN)
{
    // A staged kit shows only this operator's pending lines; a saved kit shows every line.
    if (kitSN == staged)
        return Db::openQuerySelect(u"select * from jxc_plxx where g_sn=? and a_name=? order by id"_s,
                                   {staged, operatorName()});
    return Db::openQuerySelect(u"select * from jxc_plxx where g_sn=? order by id"_s, {kitSN});
}

std::optional<double> ingredientQty(qint64 lineId)
{
    const Db::Rows found = Db::openQuerySelect(u"select pl_sl from jxc_plxx where id=?"_s, {lineId});
    if (found.isEmpty())
        return std::nullopt;
    return found.at(0).number(u"pl_sl"_s);
}

Db::Rows ingredientGoods(const QString &goodsSN)
{
    return Db::openQuerySelect(u"select * from jxc_goods where g_sn=?"_s, {goodsSN});
}

std::optional<QString> checkIngredientQty(double qty)
{
    // Negated so NaN is refused as well as zero and negatives.
    if (!(qty > 0))
        return Texts::ingredientQtyNotPositive;
    return std::nullopt;
}

std::optional<QString> checkAddIngredient(const QString &kitSN, const QString &ingredientSN, double qty)
{
    if (const auto refusal = checkIngredientQty(qty))
        return refusal;
    // A kit may not list itself as an ingredient.
    if (ingredientSN == kitSN)
        return Texts::ingredientIsKit;
    // For a staged kit only this operator's pending lines count as duplicates; for a saved kit any
    // line does.
    const bool taken =
        kitSN == staged
            ? Db::exists(u"select 1 from jxc_plxx where g_sn=? and pl_gsn=? and a_name=?"_s,
                         {kitSN, ingredientSN, operatorName()})
            : Db::exists(u"select 1 from jxc_plxx where g_sn=? and pl_gsn=?"_s, {kitSN, ingredientSN});
    if (taken)
        return Texts::ingredientTaken;
    return std::nullopt;
}

qint64 addIngredient(const QString &kitSN, const QString &ingredientSN, double qty)
{
    Db::Tx tx;
    if (const auto refusal = checkAddIngredient(kitSN, ingredientSN, qty))
        throw Ledger::Refusal(*refusal);
    // The operator is stored on every line, also for saved kits, though only staged lookups filter
    // by it.
    const qint64 id = Db::insertRow(u"insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values (?,?,?,?)"_s,
                                    {kitSN, ingredientSN, qty, operatorName()});
    tx.commit();
    return id;
}

void setIngredientQty(qint64 lineId, double qty)
{
    Db::Tx tx;
    if (const auto refusal = checkIngredientQty(qty))
        throw Ledger::Refusal(*refusal);
    // Checked after the quantity, so a bad quantity is refused even for a vanished line.
    requireRow(u"jxc_plxx"_s, lineId);
    Db::execSql(u"update jxc_plxx set pl_sl=? where id=?"_s, {qty, lineId});
    tx.commit();
}

void deleteUnit(Mode mode, qint64 id)
{
    Db::Tx tx;
    // No existence check: deleting an id already gone changes nothing.
    Db::execSql(u"delete from %1 where id=?"_s.arg(unitTable(mode)), {id});
    tx.commit();
}

void deleteBarcode(Mode mode, qint64 id)
{
    Db::Tx tx;
    Db::execSql(u"delete from %1 where id=?"_s.arg(barcodeTable(mode)), {id});
    tx.commit();
}

void deleteIngredientLine(qint64 lineId)
{
    Db::Tx tx;
    Db::execSql(u"delete from jxc_plxx where id=?"_s, {lineId});
    tx.commit();
}

} // namespace GoodsParts
