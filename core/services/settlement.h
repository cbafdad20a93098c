#pragma once

#include "db/rows.h"

namespace Db {
class Connection;
}

#include <QDate>
#include <QString>

// The period settlement: the books up to a settlement date are summarised
// into jxc_nj, every document, log line and money document up to that date
// is deleted, and what the deleted rows leave behind is carried forward as
// opening rows dated on the settlement date:
//   - per goods, its last stock-ledger row up to the date becomes a `qc`
//     row holding the stock, average cost and stock value after it;
//   - per partner whose running balance at the date is not 0, its last
//     receivable/payable row up to the date becomes a "数据结算结转" row
//     whose amount due is that balance.
// The running stock, average and balance of every later row are therefore
// unchanged, and recomputing a ledger from its first row gives them again.
//
// The settlement date D is a whole day: every statement takes the rows
// stored before the next day ("< D+1"), so a row stored on D with its time of
// day ("yyyy-MM-dd HH:mm:ss", a sale or a log line) is settled with the rest
// of D.
namespace Settlement {

namespace Texts {
inline const QString repeatSuffix = QStringLiteral("日期已经结算过了，不能重复结算！");
inline const QString carryForward = QStringLiteral("数据结算结转");
inline const QString backupInfix = QStringLiteral("(数据结算)");
} // namespace Texts

// The date the window proposes: 31 December of the year before today.
QDate defaultDate();

// True when a settlement dated on or after `date` ("yyyy-MM-dd") is stored:
// a period once settled cannot be settled again, nor can an earlier one.
bool isSettled(const QString &date);
// D + "日期已经结算过了，不能重复结算！"
QString repeatRefusal(const QString &date);

// The stored summaries, newest settlement first (the window's grid).
Db::Rows summaries();

// Settles the books up to `date` ("yyyy-MM-dd") as one transaction of its
// own: the nine summary rows, the deletions, the stock and the
// receivable/payable carry-forward and the money documents. A failure rolls
// everything back. Throws Ledger::Refusal (repeatRefusal) when the date is
// settled already, checked again inside the transaction.
void settle(const QString &date);
// settle() through `connection`: the window runs it on a worker thread,
// through a connection of the worker's own to the open set's file.
void settle(const QString &date, Db::Connection &connection);

} // namespace Settlement
