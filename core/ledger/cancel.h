#pragma once

#include <QString>

// Cancelling a review takes a reviewed stock document back out of the books
// and returns it to the entered state, so that it can be changed or deleted:
// its stock-ledger rows go with each goods' ledger recomputed without them,
// the goods' stock, average cost and counters follow, the header is marked
// unreviewed, and for purchase and sales documents the receivable/payable
// row goes with the partner's balance recomputed. Customer quotes written by
// a sale stay.
//
// Every routine runs the whole command: the checks and the questions first
// (right, reviewed state, reviewer, later stock taking, stock shortage,
// confirmation), then one transaction that re-checks the state and writes.
// It shows its own refusals ("系统提示") and questions ("信息提醒").
//
// Result: true when the document was un-reviewed and the transaction
// committed; Session::handOver().cancelReviewResult is then "ok". False after
// a refusal or a "No": nothing was changed and cancelReviewResult is left as
// the caller set it (callers empty it first). A database error rolls the
// whole cancel back and reaches the caller as DbError.
//
// While Session::handOver().callerTag is "kcpd" (the stock taking's bulk
// cancel) the final confirmation is not asked; every refusal and the
// shortage question still are.
namespace Ledger {

bool cancelReviewPurchaseReceipt(const QString &number);   // CJ
bool cancelReviewPurchaseReturn(const QString &number);    // CT
bool cancelReviewProductionReceipt(const QString &number); // SC
bool cancelReviewProductionReturn(const QString &number);  // ST
bool cancelReviewSale(const QString &number);              // XS
bool cancelReviewSalesReturn(const QString &number);       // XT
bool cancelReviewRequisition(const QString &number);       // LY
bool cancelReviewRequisitionReturn(const QString &number); // LT
bool cancelReviewStocktake(const QString &number);         // PD

// The routine of the number's kind, chosen by its first two characters.
// A number of no stock kind (money documents, opening rows) is left alone:
// false, no message.
bool cancelReview(const QString &number);

// The cancel routine of a stock kind ("CJ" ... "PD"); nullptr for any other.
using CancelRoutine = bool (*)(const QString &number);
CancelRoutine cancelRoutine(const QString &kind);

// "ok", or the refusal to show when a stock taking of one of the document's
// goods was posted after the document's last ledger row (on or after its
// date): the document may then no longer be cancelled. Read-only.
QString checkStocktakeBeforeCancel(const QString &number);

} // namespace Ledger
