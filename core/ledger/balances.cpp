/*
 * Reads and rewrites the running balances of the receivable/payable ledger. Lookups take the
 * latest row by (k_rq, id) and return its k_ljje as text. recalcPartyBalances walks one partner's
 * rows from a date, rewrites only the balances that changed, and then copies the final balance to
 * the partner's record. recalcPartyBalancesFrom does this for many partners inside one
 * transaction. balanceField picks the partner table by kind.
 */
#include "balances.h"

#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"

#include <QSet>

#include <memory>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace Ledger {

namespace {

// The party's record that carries its balance.
struct BalanceField
{
    QString table;
    QString balanceColumn;
    QString codeColumn;
};

// Only "kh" and "ghs" are known; any other kind throws a usage DbError before any SQL runs, so the
// names spliced into SQL are always these fixed strings.
BalanceField balanceField(const QString &partnerKind)
{
    if (partnerKind == u"kh")
        return {u"jxc_khxx"_s, u"kh_lwje"_s, u"kh_sn"_s};
    if (partnerKind == u"ghs")
        return {u"jxc_ghsxx"_s, u"ghs_lwje"_s, u"ghs_sn"_s};
    throw DbError(DbError::Kind::Usage, u"recalcPartyBalances"_s,
                  u"unknown party kind: "_s + partnerKind);
}

// Empty text reads as "0" for callers.
QString orZero(const QString &text)
{
    return text.isEmpty() ? u"0"_s : text;
}

} // namespace

QString getPartyBalanceBefore(const QString &partner, const QString &partnerKind, qint64 rowId,
                              const QString &date)
{
    // Rows of the same date count; with a row id only rows entered before
    // it count, whatever their date.
    if (rowId == 0)
        return orZero(Db::getSqlValue(
            u"select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? and k_rq<=? "
            "order by k_rq desc, id desc limit 1"_s,
            {partnerKind, partner, date}));
    // For example, with rows 5 and 8 on the same date and nothing else, a rowId of 8 gives row 5's
    // balance. Unlike getPartyBalance, the text is not rounded.
    return orZero(Db::getSqlValue(
        u"select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? and k_rq<=? and id<? "
        "order by k_rq desc, id desc limit 1"_s,
        {partnerKind, partner, date, rowId}));
}

QString getPartyBalance(const QString &partner, const QString &partnerKind)
{
    const Db::Rows rows = Db::openQuerySelect(
        u"select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
        "order by k_rq desc, id desc limit 1"_s,
        {partnerKind, partner});
    if (rows.isEmpty())
        return u"0"_s;
    return Db::numberText(Db::round(rows[0].number(u"k_ljje"_s), 2));
}

void recalcPartyBalances(const QString &partner, const QString &partnerKind,
                         const QString &fromDate)
{
    Db::Connection &connection = Db::accountSet();
    // Refuses to run outside a transaction, so the row rewrites and the partner update are
    // committed together.
    Db::requireTx(connection, "recalcPartyBalances");
    // Resolved before any read, so an unknown kind fails before any work is done.
    const BalanceField field = balanceField(partnerKind);

    double balance = Db::getSqlValue(connection,
                                     u"select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
                                     "and k_rq<? order by k_rq desc, id desc limit 1"_s,
                                     {partnerKind, partner, fromDate})
                         .toDouble();

    const Db::Rows rows = Db::openQuerySelect(
        connection,
        u"select id, k_qcje, k_yfje, k_sfje, k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
        "and k_rq>=? order by k_rq, id"_s,
        {partnerKind, partner, fromDate});
    std::unique_ptr<Db::Statement> update;
    for (const Db::Row &row : rows) {
        // Kept at the precision it is stored with, so a walk from any date
        // gives the same balances as a walk from the first row.
        balance = Db::round(balance + row.number(u"k_qcje"_s) + row.number(u"k_yfje"_s)
                                - row.number(u"k_sfje"_s),
                            6);
        // Rows whose stored balance already matches at 6 decimals are skipped, so a second run
        // writes nothing; a null k_ljje is rewritten.
        if (!row.isNull(u"k_ljje"_s) && Db::round(row.number(u"k_ljje"_s), 6) == balance)
            continue;
        // The update statement is prepared only when the first row needs a rewrite.
        if (!update)
            update = std::make_unique<Db::Statement>(
                connection, u"update jxc_ysyfk set k_ljje=? where id=?"_s);
        update->exec({balance, row.integer(u"id"_s)});
    }

    // The partner record gets the balance after the last row; with no rows from the date on, it
    // gets the starting balance.
    Db::execSql(connection,
                u"update "_s + field.table + u" set "_s + field.balanceColumn + u"=? where "_s
                    + field.codeColumn + u"=?"_s,
                {balance, partner});
}

QStringList partyCodes(const QString &partnerKind)
{
    const BalanceField field = balanceField(partnerKind);
    QStringList codes;
    for (const Db::Row &row : Db::openQuerySelect(u"select "_s + field.codeColumn + u" as code from "_s
                                                  + field.table + u" order by id"_s))
        codes << row.text(u"code"_s);
    return codes;
}

void recalcPartyBalancesFrom(const QString &partnerKind, const QStringList &parties,
                             const QString &fromDate,
                             const std::function<void(int done, int total)> &progress)
{
    // Taking codes from the set dedupes the caller's list, and codes absent from the party table
    // are dropped.
    QSet<QString> wanted(parties.cbegin(), parties.cend());
    QStringList ordered;
    for (const QString &code : partyCodes(partnerKind))
        if (wanted.remove(code)) // a code twice in the table is done once
            ordered << code;

    // One transaction around every partner satisfies recalcPartyBalances's transaction requirement
    // and keeps all the rewrites together.
    Db::Tx tx;
    int done = 0;
    for (const QString &code : std::as_const(ordered)) {
        recalcPartyBalances(code, partnerKind, fromDate);
        // The total counts only matched parties: a list of 5 with one unknown code reports a total
        // of 4.
        if (progress)
            progress(++done, int(ordered.size()));
    }
    tx.commit();
}

} // namespace Ledger
