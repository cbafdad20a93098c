#pragma once

#include "commands.h"
#include "db/rows.h"

#include <QMap>
#include <QString>

// The money documents: receivable and payable registrations (YS, YF),
// collections (SK) and payments (FK), rows of jxc_ysyfk_dj that their review
// copies into the receivable/payable ledger jxc_ysyfk. Their kinds, rights
// and review/cancel logs are Ledger::kind("YS") ... (family Money); here is
// only what is theirs: the store and the review of one document.
//
// Every command below is one transaction (BEGIN IMMEDIATE) that re-reads the
// document inside it, so a document reviewed, changed or deleted at another
// workstation since the window listed it is seen as it now is. A refusal is
// returned as data before anything is written; a database error reaches the
// caller as DbError with everything rolled back. Rights are the window's:
// review on save reviews without the review right.
namespace MoneyDocs {

// What the windows and editors of one money kind say and write.
struct Member
{
    QString kind;          // YS SK YF FK
    QString wayText;       // k_fkfs: "应收款", "应付款", "" (SK, FK)
    QString addLog;        // "增加应收款，客户："
    QString modifyLog;     // "修改应收款，客户："
    QString zeroRefusal;   // "应收款不能为0！"
    QString noPartyRefusal; // "请选择客户！"
    bool raises = true;    // the amount is k_yfje (YS, YF), else k_sfje
    QString amountColumn;  // k_yfje or k_sfje
    QString partyNameColumn; // kh_name or ghs_name
};
// Throws DbError (Usage) for a kind that is not a money kind.
const Member &member(const QString &kind);

inline const QString reviewedNoModify = QStringLiteral("该单据已审核，不能修改！");
inline const QString reviewedNoDelete = QStringLiteral("该单据已审核，不能删除！");

struct Saved
{
    QString refusal; // "" when saved
    qint64 id = 0;
    QString number;  // the number the document carries afterwards

    bool refused() const { return !refusal.isEmpty(); }
};

// Adds an entered document of `kind` for party code `party` dated `date`
// ("yyyy-MM-dd") with `amount` (rounded to the money decimals; refused when
// that is 0, negative amounts stay) and the note trimmed (at most 64
// characters). The number is the next free one of the kind for the date,
// taken inside the transaction. Refuses "请选择客户！"/"请选择供货商！" when
// the party is empty or unknown. Logs the adding text + the party's name +
// "，金额：" + the amount.
Saved add(const QString &kind, const QString &party, const QString &date, double amount,
          const QString &note);

// Changes date, amount and note of the entered document `id` (operator
// becomes the current one). Refuses reviewedNoModify when it is reviewed by
// now, the zero text for a zero amount. A date on another day renumbers the
// document for that day. Logs the modifying text. A document gone since the
// window listed it changes nothing (id 0, number "").
Saved modify(qint64 id, const QString &date, double amount, const QString &note);

// Deletes the entered document `id`: "" when deleted or already gone,
// reviewedNoDelete when it is reviewed by now. Writes no log.
QString remove(qint64 id);

// The money family's review behind Ledger::review(kind, id): appends the
// document's ledger row with the party's running balance, recomputes the
// party's later rows and balance field, marks the document reviewed by the
// current operator today and logs the kind's postLog. An already reviewed
// (or deleted) document changes nothing and comes back Unchanged.
Ledger::Outcome review(qint64 id);

// Takes the reviewed document `id` back out of the ledger: its number's
// ledger rows go, the party's balances are recomputed, the review fields are
// cleared and the kind's cancelLog is written. Unchanged when it is not
// reviewed (or gone).
Ledger::Outcome cancelReview(qint64 id);

// The documents of `kind` dated from `from` to `to` (both "yyyy-MM-dd",
// inclusive) of party `party` ("" = all), newest first: every document
// column plus the party's name (kh_name or ghs_name). Read-only.
Db::Rows list(const QString &kind, const QString &from, const QString &to,
              const QString &party = {});

// The print data of one document: dataset "ysyfkd" (the document with the
// party's name) and the variables comName, ysyfje (the party's balance, for
// YS and YF plus the amount while unreviewed) and yf (the amount in Chinese
// capitals). Empty rows and variables when the document is gone. Read-only.
struct Voucher
{
    Db::Rows rows;
    QMap<QString, QString> variables;
};
Voucher voucher(qint64 id);

// The party's latest running balance rounded to 2 decimals, "" when it has
// no ledger row (the editors' balance label).
QString latestBalance(const QString &kind, const QString &party);
// The party's name, "" when unknown.
QString partyName(const QString &kind, const QString &party);
// The id of the document carrying `number`, 0 when none.
qint64 idOfNumber(const QString &number);

} // namespace MoneyDocs
