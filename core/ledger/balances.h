#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The receivable/payable ledger jxc_ysyfk: per partner (k_type "ghs" or
// "kh", k_ghskh the code) the running balance k_ljje = previous balance +
// k_qcje + k_yfje - k_sfje in the order (k_rq, id), copied to the partner's
// balance field (ghs_lwje / kh_lwje).
namespace Ledger {

inline const QString partyOrder = QStringLiteral("k_rq, id");

// The balance before an entry: rowId 0 for "before the date".
QString getPartyBalanceBefore(const QString &partner, const QString &partnerKind, qint64 rowId,
                              const QString &date);
// The current balance, rounded to 2 decimals.
QString getPartyBalance(const QString &partner, const QString &partnerKind);
// Rewrites k_ljje of the partner's rows from the date on and the partner's
// balance field. Needs an open Tx.
void recalcPartyBalances(const QString &partner, const QString &partnerKind,
                         const QString &fromDate);


// Every party code of the kind ("kh" or "ghs"), forbidden ones included,
// in the order of the party table's ids.
QStringList partyCodes(const QString &partnerKind);
// recalcPartyBalances from the date for each listed party that exists, in
// the order of the party table's ids, all in one transaction of its own
// (nested when one is open): a failure leaves every balance as it was.
// `progress` (may be empty) hears (done, total) after each party.
void recalcPartyBalancesFrom(const QString &partnerKind, const QStringList &parties,
                             const QString &fromDate,
                             const std::function<void(int done, int total)> &progress = {});

} // namespace Ledger
