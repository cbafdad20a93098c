#pragma once

#include "commands.h"

#include <QString>

// Posting turns a reviewed stock document into ledger entries.
//
// Life of a document (status column: 0 entered, 1 reviewed):
//   entered  - lines under the number, owned by their operator; no header
//   saved    - header with status 0 (the window's save)
//   reviewed - status 1 with reviewer and review date; posted into the stock
//              ledger (and for purchases and sales into the
//              receivable/payable ledger) by the review command
//              (Ledger::review, commands.h; the stock movements through
//              Ledger::reviewStockDocument)
//   cancelled- back to status 0, its ledger rows gone (Ledger::cancelReview,
//              commands.h)
//
// Posting writes, per document:
//   1. for purchases and sales, one receivable/payable row, then the
//      partner's running balance from the document date on (balances.h);
//   2. one stock-ledger row per line, in line order, its quantity and price
//      per base unit (a line's id is kept in id2, which returns point at),
//      by a statement built from the kind's columns (kinds.h); each row is
//      written once, complete, its running values worked out from the
//      goods' row before it (stockledger.h, newRowValues);
//   3. per ledger row of a real goods (never the discount goods "00000000"):
//      the goods' later days recomputed when it has any (once, from the
//      goods' last row of the document), then one update of the goods with
//      its stock, average and value, counters, last purchase price and
//      supplier; the customer quote;
//   4. the operation log line of the kind.
// A document whose line names a goods missing from the goods records is
// refused before anything is written (Refusal, commands.h). A line whose
// ledger row is still not written is refused the same way, naming its
// goods, and the caller's transaction rolls back: no line is ever dropped.
// A missing partner record leaves the partner's name empty on the ledger rows.
//
// Every routine here writes inside the caller's Tx: the review command's.
namespace Ledger {

// The four trade kinds. The header carries the number and status 1 (the
// reviewed one is posted when copies share the number). Need an open Tx;
// throw Refusal for a missing goods, DbError when no reviewed header exists.
void postPurchaseReceipt(const QString &number); // CJ
void postPurchaseReturn(const QString &number);  // CT
void postSale(const QString &number);            // XS
void postSalesReturn(const QString &number);     // XT

// The stock movements LY, LT, SC, ST and PD, once the review command
// (Ledger::reviewStockDocument) has checked the document, marked the header
// reviewed and deleted its unreviewed copies. A requisition return also
// raises the returned quantity of each source requisition line. Needs an
// open Tx.
void postStockMovement(const QString &kind, const QString &number);

} // namespace Ledger
