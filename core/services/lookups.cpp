/*
 * Drives the reads, adds, renames and deletes of six code tables from one definition row per
 * table. Table and column names come only from those rows and are spliced into the SQL with arg();
 * typed values are always bound as parameters. Each command checks the name before it opens a
 * Db::Tx, checks again for a missing row or a delete guard inside it, and commits last. The
 * default flag stays on one row because other rows are cleared in the same transaction.
 */
#include "lookups.h"

#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "services/numbering.h"
#include "services/pinyin.h"
#include "services/text.h"

using namespace Qt::Literals::StringLiterals;

namespace Lookups {

namespace {

// Rows are in the order of the Table enum, because def() indexes by its value. Only Zone and
// SupplierType have a default column, and only Zone has an initials column.
const std::array<Def, int(Table::Count)> defs = {{
    {u"jxc_color"_s, u"color_sn"_s, u"color_name"_s, u"id desc"_s, 16, Escaper::Full, {}, {},
     u"颜色名称必须填写！"_s, u"您确定要删除该颜色信息吗！"_s},
    {u"jxc_dw"_s, u"dw_sn"_s, u"dw_name"_s, u"id desc"_s, 32, Escaper::Full, {}, {},
     u"单位名称必须填写！"_s, u"您确定要删除该单位信息吗！"_s},
    {u"jxc_hjxx"_s, u"hj_sn"_s, u"hj_name"_s, u"id"_s, 16, Escaper::Full, {}, {},
     u"货架名称必须填写！"_s, u"您确定要删除该货架信息吗！"_s},
    {u"jxc_dept"_s, u"de_sn"_s, u"de_name"_s, u"id"_s, 32, Escaper::Full, {}, {},
     u"部门名称必须填写！"_s, u"您确定要删除该部门信息吗！"_s},
    {u"jxc_zone"_s, u"z_sn"_s, u"z_name"_s, u"id"_s, 16, Escaper::Light, u"z_default"_s, u"z_jm"_s,
     u"地区名称必须填写！"_s, u"您确定要删除当前地区吗！"_s},
    {u"jxc_ghstype"_s, u"gt_sn"_s, u"gt_name"_s, u"id"_s, 32, Escaper::Light, u"gt_default"_s, {},
     u"供货商类型名称必须填写！"_s, u"您确定要删除当前类型吗！"_s},
}};

namespace Texts {
const QString shelfBuiltIn = u"默认货架不能删除！"_s;
const QString departmentInUse = u"该部门已经在使用，不能删除！"_s;
// Kept as written for a region carried only by a customer too.
const QString zoneInUse = u"该地区供货商在使用，不能删除！"_s;
const QString supplierTypeInUse = u"该类型供货商在使用，不能删除！"_s;
const QString gone = u"该记录已被删除！"_s;
} // namespace Texts

const QString builtInShelf = u"100001"_s;

// Returns "" when no row has the code; the guards then skip their usage query. Zones and supplier
// types are carried elsewhere by name, so their guards need the name.
QString nameOf(const Def &d, const QString &code)
{
    return Db::getSqlValue(u"select %1 from %2 where %3=?"_s.arg(d.nameColumn, d.table, d.codeColumn),
                           {code});
}

void refuseEmpty(Table table, const QString &typed)
{
    if (const auto refusal = checkName(table, typed))
        throw Ledger::Refusal(*refusal);
}

void clearDefaults(const Def &d)
{
    // The same argument fills both %2 places; only rows that are flagged now get rewritten.
    Db::execSql(u"update %1 set %2=0 where %2<>0"_s.arg(d.table, d.defaultColumn));
}

} // namespace

const Def &def(Table table)
{
    // at() throws std::out_of_range for Table::Count, whose index equals the array size.
    return defs.at(std::size_t(table));
}

Db::Rows rows(Table table)
{
    const Def &d = def(table);
    return Db::openQuerySelect(u"select * from %1 order by %2"_s.arg(d.table, d.order));
}

Db::Rows searchZones(const QString &typed)
{
    // Both the typed text and the columns are uppercased, so "ab" finds "AB".
    const QString raw = typed.trimmed().toUpper();
    if (raw.isEmpty())
        return rows(Table::Zone);
    const QString escaped = Text::sanitizeText(raw);
    // instr, not like: a typed "%" or "_" is text, not a wildcard.
    const QString hit = u"(instr(upper(coalesce(%1,'')),?)>0 or instr(upper(coalesce(%1,'')),?)>0)"_s;
    // Each column takes one raw and one escaped parameter, which gives six bound values in column
    // order.
    return Db::openQuerySelect(u"select * from jxc_zone where "_s + hit.arg(u"z_sn"_s) + u" or "_s
                                   + hit.arg(u"z_name"_s) + u" or "_s + hit.arg(u"z_jm"_s)
                                   + u" order by id"_s,
                               {raw, escaped, raw, escaped, raw, escaped});
}

QString storedName(Table table, const QString &typed)
{
    const QString trimmed = typed.trimmed();
    return def(table).escaper == Escaper::Full ? Text::sanitizeText(trimmed)
                                               : Text::sanitizeTextLight(trimmed);
}

std::optional<QString> checkName(Table table, const QString &typed)
{
    // A name made only of spaces is refused as well.
    if (typed.trimmed().isEmpty())
        return def(table).emptyNameText;
    return std::nullopt;
}

std::optional<QString> checkDelete(Table table, const QString &code)
{
    switch (table) {
    case Table::Shelf:
        if (code == builtInShelf)
            return Texts::shelfBuiltIn;
        break;
    case Table::Department:
        // Departments are checked by code; zones and supplier types by name, since those tables
        // carry a copy of the name.
        if (Db::exists(u"select 1 where exists(select 1 from jxc_scrkd where de_sn=?) "
                       u"or exists(select 1 from jxc_bmlyd where de_sn=?)"_s,
                       {code, code}))
            return Texts::departmentInUse;
        break;
    case Table::Zone: {
        const QString name = nameOf(def(table), code);
        if (!name.isEmpty() && Db::exists(u"select 1 where exists(select 1 from jxc_ghsxx where z_name=?) "
                       u"or exists(select 1 from jxc_khxx where z_name=?)"_s,
                       {name, name}))
            return Texts::zoneInUse;
        break;
    }
    case Table::SupplierType: {
        const QString name = nameOf(def(table), code);
        if (!name.isEmpty() && Db::exists(u"select 1 from jxc_ghsxx where gt_name=?"_s, {name}))
            return Texts::supplierTypeInUse;
        break;
    }
    case Table::Color:
    case Table::Unit:
    case Table::Count:
        break;
    }
    return std::nullopt;
}

QString add(Table table, const QString &typed, bool isDefault)
{
    // An empty name is refused before any transaction opens.
    refuseEmpty(table, typed);
    const Def &d = def(table);
    const QString name = storedName(table, typed);
    Db::Tx tx;
    // The new code is read and inserted in the same transaction.
    const QString code = Numbering::getNewSN(d.table, d.codeColumn);
    QStringList columns{d.codeColumn, d.nameColumn};
    Db::Params values{code, name};
    if (!d.defaultColumn.isEmpty()) {
        // Other rows are cleared before the insert, so the new row ends up the only one flagged;
        // when isDefault is false the others are left as they are and this row stores 0.
        if (isDefault)
            clearDefaults(d);
        columns << d.defaultColumn;
        values << (isDefault ? 1 : 0);
    }
    if (!d.initialsColumn.isEmpty()) {
        columns << d.initialsColumn;
        // The initials are taken from the stored, escaped name, not from the typed text.
        values << Pinyin::getPinyinInitials(name);
    }
    // One placeholder per column: a zone added as default has four columns, giving "?,?,?,?".
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << u"?"_s;
    Db::insertRow(u"insert into %1 (%2) values (%3)"_s.arg(d.table, columns.join(u','), marks.join(u',')),
                  values);
    tx.commit();
    return code;
}

void modify(Table table, const QString &code, const QString &typed, bool isDefault)
{
    refuseEmpty(table, typed);
    const Def &d = def(table);
    const QString name = storedName(table, typed);
    Db::Tx tx;
    // Without this check, the update below would change nothing and report no refusal.
    if (!Db::exists(u"select 1 from %1 where %2=?"_s.arg(d.table, d.codeColumn), {code}))
        throw Ledger::Refusal(Texts::gone);
    QStringList sets{d.nameColumn + u"=?"_s};
    Db::Params values{name};
    if (!d.defaultColumn.isEmpty()) {
        if (isDefault)
            clearDefaults(d);
        sets << d.defaultColumn + u"=?"_s;
        values << (isDefault ? 1 : 0);
    }
    if (!d.initialsColumn.isEmpty()) {
        sets << d.initialsColumn + u"=?"_s;
        values << Pinyin::getPinyinInitials(name);
    }
    // The code is bound last, for the where placeholder that follows the set list.
    values << code;
    Db::execSql(u"update %1 set %2 where %3=?"_s.arg(d.table, sets.join(u','), d.codeColumn), values);
    tx.commit();
}

void remove(Table table, const QString &code)
{
    const Def &d = def(table);
    Db::Tx tx;
    // The guard runs inside the transaction, so the usage check and the delete see the same data.
    if (const auto refusal = checkDelete(table, code))
        throw Ledger::Refusal(*refusal);
    // A code that is already gone deletes nothing and raises no refusal.
    Db::execSql(u"delete from %1 where %2=?"_s.arg(d.table, d.codeColumn), {code});
    tx.commit();
}

std::optional<std::array<double, 6>> salePrices(const QString &goodsSN)
{
    const Db::Rows found = Db::openQuerySelect(
        u"select g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5 from jxc_goods where g_sn=?"_s, {goodsSN});
    if (found.isEmpty())
        return std::nullopt;
    std::array<double, 6> prices{};
    for (int i = 0; i < 6; ++i)
        prices[std::size_t(i)] = found.at(0).value(i).toDouble();
    return prices;
}

} // namespace Lookups
