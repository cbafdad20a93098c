/*
 * Builds the receivable and payable ledger statements over jxc_ysyfk as SQL text plus a parameter
 * list filled in the same order as the "?" marks appear, and runs them on a given connection. A
 * side ("kh" or "ghs") picks the party table and its column names through partyTable. partiesCte
 * narrows the parties, and lastRow supplies the subquery that finds a party's last row before or
 * up to a date. Each *Sql builder pushes its params right after appending the matching marks, so
 * the text and the list stay aligned. An unknown side throws before any SQL is built.
 */
#include "partyledger.h"

#include "db/dberror.h"
#include "reports/statistics.h"
#include "services/session.h"

using namespace Qt::Literals::StringLiterals;

namespace Reports {

namespace {

// The party table and its code, name and forbid columns for one side, put into the statement text
// as identifiers rather than bound.
struct PartyTable
{
    QString table, code, name, forbid;
};

// Only "kh" and "ghs" are known; any other side, "" included, throws DbError of kind Usage.
PartyTable partyTable(const QString &side)
{
    if (side == u"kh")
        return {u"jxc_khxx"_s, u"kh_sn"_s, u"kh_name"_s, u"kh_forbid"_s};
    if (side == u"ghs")
        return {u"jxc_ghsxx"_s, u"ghs_sn"_s, u"ghs_name"_s, u"ghs_forbid"_s};
    throw DbError(DbError::Kind::Usage, u"partyLedger"_s, u"unknown party kind: "_s + side);
}

// query.moneyDecimals when it is 0 or more, else the login's money decimals; for example, -1 with
// a login setting of 2 gives 2.
int decimals(const PartyLedgerQuery &query)
{
    return query.moneyDecimals >= 0 ? query.moneyDecimals : Session::state().paramMoneyDecimals;
}

// The k_ljje or id of the party's last row before (`op` "<") or up to
// ("<=") a date, for a party code column of the outer statement.
QString lastRow(const QString &column, const QString &partyColumn, const QString &op)
{
    // Takes two placeholders in order, the side for k_type and then the date for k_rq, so every
    // caller pushes side then date right after appending it. Sorting by k_rq desc then id desc
    // with limit 1 picks the latest row; of two rows on the same day, the higher id wins. The
    // subquery yields null when the party has no such row.
    return u"(select y.%1 from jxc_ysyfk y where y.k_type=? and y.k_ghskh=%2 and y.k_rq%3? "
           "order by y.k_rq desc, y.id desc limit 1)"_s
        .arg(column, partyColumn, op);
}

// The parties CTE: code, name and forbid of the side, the party filter
// applied.
QString partiesCte(const PartyTable &t, const PartyLedgerQuery &query, bool activeOnly,
                   Db::Params &params)
{
    // "1=1" lets each optional filter be appended with " and".
    QString sql = u"p as (select %1 as code, %2 as name, %3 as forbid from %4 where 1=1"_s.arg(
        t.code, t.name, t.forbid, t.table);
    if (activeOnly)
        sql += u" and "_s + t.forbid + u"=0"_s;
    if (!query.party.isEmpty()) {
        sql += u" and "_s + t.code + u"=?"_s;
        // The party filter's value is pushed here, so partiesCte must be appended before any later
        // placeholders of the statement.
        params << query.party;
    }
    return sql + u')';
}

} // namespace

QString partyOpeningText(const QString &side)
{
    // Any side other than "ghs" gets the receivable text.
    return side == u"ghs" ? u"期初应付"_s : u"期初应收"_s;
}

QString partyName(const QString &side, const QString &code, Db::Connection &connection)
{
    const PartyTable t = partyTable(side);
    // When codes repeat, the row with the lowest id gives the name; there is no forbid filter.
    return Db::getSqlValue(connection,
                           u"select "_s + t.name + u" from "_s + t.table + u" where "_s + t.code
                               + u"=? order by id limit 1"_s,
                           {code});
}

QString partyLedgerDetailSql(const PartyLedgerQuery &query, Db::Params &params)
{
    const PartyTable t = partyTable(query.side);
    // A template whose %1 is filled in later; with 2 decimals it reads round(coalesce(x, 0), 2),
    // so a null balance counts as 0.
    const QString round = u"round(coalesce(%1, 0), "_s + QString::number(decimals(query)) + u')';
    // Widens a plain to-date to 23:59:59 so every row of that day falls in the range.
    const QString toEnd = rangeEnd(query.to);

    QString sql = u"with "_s + partiesCte(t, query, true, params);
    // o pairs each active party with rid, the id of its last row strictly before the from date;
    // the side and the from date are pushed next to fill lastRow's two marks.
    sql += u", o as (select p.code, p.name, "_s + lastRow(u"id"_s, u"p.code"_s, u"<"_s)
        + u" as rid from p)"_s;
    params << query.side << query.from;
    if (query.hideZero) {
        // Parties whose balance at the end of the range is not 0.
        sql += u", z as (select p.code from p where "_s
            + round.arg(lastRow(u"k_ljje"_s, u"p.code"_s, u"<="_s)) + u"<>0)"_s;
        params << query.side << toEnd;
    }

    const QString opening = partyOpeningText(query.side);
    // The opening row repeats the balance of row rid as both k_qcje and k_ljje. Its dsort of 1
    // sorts it before that day's range rows, which have dsort 2. The inner join gives no opening
    // row to a party with no earlier row. Its four marks are filled at the next line: from, then
    // the opening text three times.
    sql += u" select r.id, '' as gl_djh, ? as k_rq, ? as k_fkfs, r.k_ljje as k_qcje, "
           "0 as k_yfje, 0 as k_sfje, 0 as k_yhje, r.k_ljje as k_ljje, '' as k_flag, "
           "'' as k_type, ? as k_djlx, ? as k_djtxt, '' as k_note, '' as u_sn, '' as a_name, "
           "o.code as k_ghskh, o.name as party_name, 1 as dsort "
           "from o join jxc_ysyfk r on r.id=o.rid"_s;
    params << query.from << opening << opening << opening;
    // With hideZero, opening rows whose rounded balance is 0 are dropped too. Range rows are kept
    // by the closing balance instead, so a party can show range rows without an opening row.
    if (query.hideZero)
        sql += u" where "_s + round.arg(u"r.k_ljje"_s) + u"<>0"_s;

    sql += u" union all select y.id, y.gl_djh, y.k_rq, y.k_fkfs, y.k_qcje, y.k_yfje, y.k_sfje, "
           "y.k_yhje, y.k_ljje, y.k_flag, y.k_type, y.k_djlx, y.k_djtxt, y.k_note, y.u_sn, "
           "y.a_name, y.k_ghskh, p.name as party_name, 2 as dsort "
           "from jxc_ysyfk y join p on p.code=y.k_ghskh"_s;
    if (query.hideZero)
        sql += u" join z on z.code=y.k_ghskh"_s;
    sql += u" where y.k_type=? and y.k_rq>=? and y.k_rq<=?"_s;
    params << query.side << query.from << toEnd;

    // The order applies to the whole union, by its output column names.
    return sql + u" order by k_ghskh, k_rq, dsort, id"_s;
}

Db::Rows partyLedgerDetail(const PartyLedgerQuery &query, Db::Connection &connection)
{
    Db::Params params;
    const QString sql = partyLedgerDetailSql(query, params);
    return Db::openQuerySelect(connection, sql, params);
}

QString partyLedgerSummarySql(const PartyLedgerQuery &query, Db::Params &params)
{
    const PartyTable t = partyTable(query.side);
    const QString round = u"round(coalesce(%1, 0), "_s + QString::number(decimals(query)) + u')';
    const QString toEnd = rangeEnd(query.to);

    // Here p keeps forbidden parties; s filters them out, which lets the allParties branch still
    // reach them.
    QString sql = u"with "_s + partiesCte(t, query, false, params);
    // m sums k_yfje and k_sfje per party code over the range, so it has only parties with at least
    // one row in the range.
    sql += u", m as (select k_ghskh as code, coalesce(sum(k_yfje), 0) as yfje, "
           "coalesce(sum(k_sfje), 0) as sfje from jxc_ysyfk where k_type=? and k_rq>=? "
           "and k_rq<=?"_s;
    params << query.side << query.from << toEnd;
    if (!query.party.isEmpty()) {
        sql += u" and k_ghskh=?"_s;
        params << query.party;
    }
    sql += u" group by k_ghskh)"_s;
    // qcje is the balance before the range, or 0 when there is none. For example, qcje 100, yfje
    // 50 and sfje 30 give wfje 120.
    sql += u", s as (select p.name as party_name, m.code as k_ghskh, coalesce("_s
        + lastRow(u"k_ljje"_s, u"m.code"_s, u"<"_s)
        + u", 0) as qcje, m.yfje, m.sfje from m join p on p.code=m.code where p.forbid=0)"_s;
    params << query.side << query.from;

    sql += u" select party_name, k_ghskh, qcje, yfje, sfje, qcje+yfje-sfje as wfje from s"_s;
    if (query.hideZero)
        sql += u" where "_s + round.arg(u"qcje+yfje-sfje"_s) + u"<>0"_s;

    if (query.allParties) {
        // Every party, forbidden ones too, with no row in the range but one
        // before it, computed here rather than written to a work table.
        sql += u" union all select party_name, k_ghskh, qcje, 0 as yfje, 0 as sfje, qcje as wfje "
               "from (select p.name as party_name, p.code as k_ghskh, "_s
            + lastRow(u"k_ljje"_s, u"p.code"_s, u"<"_s)
            + u" as qcje from p where not exists (select 1 from m where m.code=p.code)) "
              "where qcje is not null"_s;
        params << query.side << query.from;
        // "qcje is not null" has already dropped parties with no row before the range; hideZero
        // then also drops those whose rounded balance is 0.
        if (query.hideZero)
            sql += u" and "_s + round.arg(u"qcje"_s) + u"<>0"_s;
    }
    return sql + u" order by k_ghskh"_s;
}

Db::Rows partyLedgerSummary(const PartyLedgerQuery &query, Db::Connection &connection)
{
    Db::Params params;
    const QString sql = partyLedgerSummarySql(query, params);
    return Db::openQuerySelect(connection, sql, params);
}

Db::Rows partyDocumentLines(const QString &number, Db::Connection &connection)
{
    // All ledger lines with that gl_djh, in insertion order by id.
    return Db::openQuerySelect(connection,
                               u"select g_sn, g_name, dw_name, gl_dj, gl_dzl, gl_sl, gl_zje, "
                               "gg_name, a_name from jxc_goodslist where gl_djh=? order by id"_s,
                               {number});
}

} // namespace Reports
