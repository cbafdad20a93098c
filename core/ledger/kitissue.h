#pragma once

#include "db/rows.h"
#include "ledger/documents.h"

#include <QString>

// The kit issue: a kit goods (g_tssp) is issued as one document line per
// ingredient of its recipe (jxc_plxx, in id order), the quantity the
// ingredient's pl_sl × the number of kits. It replaces the operator's lines
// of the entry. The window asks the question first; the issue is one
// transaction.
//
// Each kind that issues kits has its column map here (what an ingredient
// line costs or sells at); a kind without one is a DbError (Usage).
//   LY  at the ingredient's average cost g_pjjj per base unit, the amount
//       g_pjjj × quantity; with paramRoundTotals the new lines' amounts are
//       rounded to 2 decimals.
//   XS  at the ingredient's sale price g_sj, no discount, the amount
//       g_sj × quantity; the cost its average g_pjjj, the total cost
//       g_pjjj × quantity; with paramRoundTotals the new lines' amounts and
//       total costs are rounded to 2 decimals. Lines of other operators,
//       and the operator's lines of other numbers, are never rounded here.
// Lines are in the base unit (factor 1) with the ingredient's unit and
// barcode.
namespace KitIssue {

inline const QString shortQuestion =
    QStringLiteral("配料库存数量小于出库数量，出库后将产生负库存，继续出库吗?");

// The kit picker's lists. Kits: every enabled goods with the kit flag, the
// most sold first, with the goods' columns and its own stock as kc_sl.
Db::Rows kits();
// The ingredients of a kit in recipe order: the jxc_plxx row (pl_gsn,
// pl_sl) with the ingredient's g_name, dw_name, gg_name and stock g_kc. An
// ingredient whose goods record is gone is left out, as the issue leaves it.
Db::Rows ingredients(const QString &kit);

// True when some ingredient's stock less pl_sl × `kits` falls below 0: the
// window asks shortQuestion (whatever paramAllowZeroStockIssue says).
bool ingredientsShort(const QString &kit, double kits);

// The entry's note after a kit issue:
//   LY  name + "：【数量：" + kits + "】  配料领用出库。"
//   XS  name + "：【数量：" + kits + "】 配料出库。"
QString note(const QString &kind, const QString &kitName, double kits);

// One transaction: the operator's unsaved lines of `number` deleted, then
// one line per ingredient added under the entry's number by the store
// (the ownership rule first: a number held by other operators' lines or a
// header gives a fresh number of `date`). With `followDate` (windows whose
// line adds follow the entry's date) an entry number of another day than
// `date` first moves to the date's number (Documents::entryNumberForDate).
// Returns the entry's number afterwards and the new lines. A kit without
// ingredients deletes the operator's lines and adds none.
Documents::Added issueKit(const QString &kind, const QString &number, const QString &date,
                          const QString &kit, double kits, bool followDate = false);

} // namespace KitIssue
