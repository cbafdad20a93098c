/*
 * Builds the kit issue for LY and XS entries: kits and ingredients feed the picker,
 * ingredientsShort tests stock against the recipe, note writes the entry's note, and issueKit
 * turns the recipe into lines for the document store. mapOf is the one switch on the kind, so note
 * and issueKit both refuse any kind without a column map. issueKit does all its work inside one
 * Db::Tx, which is committed only after the new lines are added.
 */
#include "kitissue.h"

#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "services/session.h"

using namespace Qt::Literals::StringLiterals;

namespace KitIssue {

namespace {

// The column maps of the kinds that issue kits.
enum class Map {
    Requisition, // LY: at average cost
    Sale         // XS: at sale price, with the average cost
};

// Called first in issueKit, before the transaction reads anything, so an unsupported kind throws
// with nothing written.
Map mapOf(const QString &kind)
{
    if (kind == u"LY"_s)
        return Map::Requisition;
    if (kind == u"XS"_s)
        return Map::Sale;
    throw DbError(DbError::Kind::Usage, u"issueKit"_s, u"no kit column map for kind "_s + kind);
}

// The rounding of the new lines with paramRoundTotals: 2 decimals, whatever
// paramTotalDecimals says.
double rounded(double value, bool round)
{
    return round ? Db::round(value, 2) : value;
}

} // namespace

Db::Rows kits()
{
    return Db::openQuerySelect(
        u"select *, g_kc as kc_sl from jxc_goods where g_jy=0 and g_tssp<>0 "
        u"order by g_xspl desc, id"_s);
}

Db::Rows ingredients(const QString &kit)
{
    return Db::openQuerySelect(
        u"select a.*, b.g_name, b.dw_name, b.gg_name, b.g_kc from jxc_plxx a "
        u"join jxc_goods b on a.pl_gsn=b.g_sn where a.g_sn=? order by a.id"_s,
        {kit});
}

bool ingredientsShort(const QString &kit, double kits)
{
    // Missing stock or recipe quantity counts as 0, and limit 1 stops at the first short
    // ingredient. For example, with stock 5, pl_sl 2 and 3 kits, 5 - 2 × 3 = -1, so the result is
    // true.
    return Db::exists(u"select 1 from jxc_goods a join jxc_plxx b on a.g_sn=b.pl_gsn "
                      u"where b.g_sn=? and coalesce(a.g_kc,0)-coalesce(b.pl_sl,0)*?<0 limit 1"_s,
                      {kit, kits});
}

QString note(const QString &kind, const QString &kitName, double kits)
{
    const QString head = kitName + u"：【数量："_s + Db::numberText(kits);
    switch (mapOf(kind)) {
    case Map::Requisition:
        return head + u"】  配料领用出库。"_s;
    case Map::Sale:
        return head + u"】 配料出库。"_s;
    }
    return {};
}

Documents::Added issueKit(const QString &kind, const QString &number, const QString &date,
                          const QString &kit, double kits, bool followDate)
{
    const Map map = mapOf(kind);
    // Read once, so every new line is rounded the same way.
    const bool round = Session::isTrue(Session::state().paramRoundTotals);
    Db::Tx tx;
    // The inner join drops ingredients whose goods record is gone, as ingredients() does. Ordering
    // by b.id keeps the recipe's order.
    const Db::Rows ingredients = Db::openQuerySelect(
        u"select b.pl_gsn, coalesce(b.pl_sl,0) as pl_sl, coalesce(a.g_pjjj,0) as g_pjjj, "
        u"coalesce(a.g_sj,0) as g_sj, a.dw_name, a.g_sptm from jxc_plxx b "
        u"join jxc_goods a on a.g_sn=b.pl_gsn where b.g_sn=? order by b.id"_s,
        {kit});
    QList<Documents::LineInput> lines;
    for (const Db::Row r : ingredients) {
        Documents::LineInput line;
        line.goods = r.text(u"pl_gsn"_s);
        // This is already in base units because the factor is 1. For example, pl_sl 0.5 with 4
        // kits gives 2.
        line.qty = r.number(u"pl_sl"_s) * kits;
        line.factor = 1;
        line.unit = r.text(u"dw_name"_s);
        line.barcode = r.text(u"g_sptm"_s);
        switch (map) {
        case Map::Requisition:
            line.price = r.number(u"g_pjjj"_s);
            break;
        case Map::Sale:
            line.price = r.number(u"g_sj"_s);
            line.cost = r.number(u"g_pjjj"_s);
            // For example, cost 1.234 and quantity 3 give 3.702, stored as 3.7 when rounding is
            // on.
            line.totalCost = rounded(line.cost * line.qty, round);
            break;
        }
        line.amount = rounded(line.price * line.qty, round);
        lines << line;
    }
    // The number is resolved before the discard, so the operator's lines are deleted under the
    // same number the new lines go to.
    const QString target =
        followDate ? Documents::entryNumberForDate(kind, number, date) : number;
    Documents::discardEntry(kind, target);
    Documents::Added added;
    added.number = target;
    // With no lines, added carries only the number and the store is never called.
    if (!lines.isEmpty())
        added = Documents::addEntryLines(kind, target, date, lines);
    tx.commit();
    return added;
}

} // namespace KitIssue
