#pragma once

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
namespace KitIssue {

inline const QString shortQuestion =
    QStringLiteral("配料库存数量小于出库数量，出库后将产生负库存，继续出库吗?");

// True when some ingredient's stock less pl_sl × `kits` falls below 0: the
// window asks shortQuestion (whatever paramAllowZeroStockIssue says).
bool ingredientsShort(const QString &kit, double kits);

// The entry's note after a kit issue: name + "：【数量：" + kits + "】  配料领用出库。".
QString note(const QString &kind, const QString &kitName, double kits);

// One transaction: the operator's unsaved lines of `number` deleted, then
// one line per ingredient added under the entry's number by the store
// (the ownership rule first: a number held by other operators' lines or a
// header gives a fresh number of `date`). Returns the entry's number
// afterwards and the new lines. A kit without ingredients deletes the
// operator's lines and adds none.
Documents::Added issueKit(const QString &kind, const QString &number, const QString &date,
                          const QString &kit, double kits);

} // namespace KitIssue
