/*
 * Re-prices the sale, sales return, requisition and requisition return rows of the stock ledger
 * dated on or after a start date to the cost their goods has at each row's date, then carries that
 * cost into the reviewed document the row belongs to. Goods are walked in code order and each
 * goods' rows in ledger order. Every statement is prepared once, before the loop, inside the one
 * transaction that is committed at the end. TargetStatements bundles the header lookup and line
 * update for each document kind. The progress callback is told after each goods.
 */
#include "reprice.h"

#include "db/connection.h"
#include "db/datamodule.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/kinds.h"
#include "ledger/stockledger.h"
#include "services/session.h"

using namespace Qt::Literals::StringLiterals;

namespace Ledger {

namespace {

// Shared by the goods query and the per-goods row query, so both select the same four kinds of
// ledger row.
const QString issueFlags = u"gl_flag in ('xs','xt','ly','lt')"_s;

// Where a flag's document lives, and the line columns the cost goes to.
struct Target
{
    QString header, status;
    QString lines, price, total, baseQty;
};

// Maps "xs" and "xt" to their own tables; every other flag, so both "ly" and "lt", maps to the
// requisition tables, where requisitions and their returns share one header and one line table.
Target targetOf(const QString &flag)
{
    if (flag == u"xs"_s)
        return {u"jxc_lsxsd"_s, u"ls_status"_s, u"jxc_lsxssp"_s, u"ls_cbj"_s, u"ls_zcb"_s, u"ls_zsl"_s};
    if (flag == u"xt"_s)
        return {u"jxc_xsthd"_s, u"th_status"_s, u"jxc_xsthsp"_s, u"th_cbj"_s, u"th_zcb"_s, u"th_zsl"_s};
    return {u"jxc_bmlyd"_s, u"ly_status"_s, u"jxc_bmlysp"_s, u"ly_dj"_s, u"ly_zje"_s, u"ly_zsl"_s};
}

// The statements of one target, prepared once for the whole run.
struct TargetStatements
{
    // The header query takes the lowest-id reviewed header (status 1) of the number, and for
    // requisitions also reads ly_flag for the sign of the total. The line update sets price = c ×
    // factor (a zero or null g_zhxs counts as 1) and total = base quantity × c, only for the
    // goods' lines of the header's operator; coalesce lets a null operator match. Example: c 2.5,
    // g_zhxs 12, base quantity 24 gives price 30 and total 60.
    explicit TargetStatements(Db::Connection &db, const Target &t)
        : header(db, u"select id,a_name%1 from %2 where gl_djh=? and %3=1 order by id limit 1"_s.arg(
                         t.header == u"jxc_bmlyd"_s ? u",ly_flag"_s : QString(), t.header, t.status)),
          lines(db, u"update %1 set %2=round(?*coalesce(nullif(g_zhxs,0),1),6),"
                    "%3=round(coalesce(%4,0)*?,6) where gl_djh=? and g_sn=? and coalesce(a_name,'')=coalesce(?,'')"_s.arg(
                        t.lines, t.price, t.total, t.baseQty))
    {
    }
    Db::Statement header;
    Db::Statement lines;
};

} // namespace

int repriceIssues(const QString &from, const RepriceProgress &progress)
{
    Db::Connection &db = Db::accountSet();
    // Money decimals are used only to decide whether a row's recorded cost already matches.
    const int money = Session::state().paramMoneyDecimals;
    Db::Tx tx(db);

    const Db::Rows goods = Db::openQuerySelect(
        db,
        u"select distinct g_sn from jxc_goodslist where g_sn<>? and gl_kdrq>=? and "_s + issueFlags
            + u" order by g_sn"_s,
        {discountGoods, from});

    Db::Statement rowsOf(db, u"select id,gl_flag,gl_djh,gl_kdrq,gl_dj,gl_cbj,gl_sl,gl_zje "
                             "from jxc_goodslist where g_sn=? and gl_kdrq>=? and "_s
                                 + issueFlags + u" order by "_s + ledgerOrder);
    Db::Statement requisitionRow(db, u"update jxc_goodslist set gl_dj=?,gl_zje=? where id=?"_s);
    Db::Statement saleRow(db, u"update jxc_goodslist set gl_cbj=?,gl_zcb=?,gl_lr=? where id=?"_s);
    TargetStatements sales(db, targetOf(u"xs"_s));
    TargetStatements returns(db, targetOf(u"xt"_s));
    TargetStatements requisitions(db, targetOf(u"ly"_s));
    Db::Statement requisitionTotal(
        db, u"update jxc_bmlyd set ly_zje=round(?*(select coalesce(sum(ly_zje),0) from jxc_bmlysp "
            "where gl_djh=? and coalesce(a_name,'')=coalesce(?,'')),6) where id=?"_s);

    int changed = 0;
    for (int i = 0; i < goods.count(); ++i) {
        const QString code = goods[i].text(u"g_sn"_s);
        for (const Db::Row row : rowsOf.select({code, from})) {
            const QString flag = row.text(u"gl_flag"_s).toLower();
            const bool requisition = flag == u"ly"_s || flag == u"lt"_s;
            // Exact comparison of the rounded recorded cost with c: recorded 3.1249 at 2 money
            // decimals becomes 3.12, and a c of 3.12 skips the row.
            const double c = getCostAtDate(code, row.text(u"gl_kdrq"_s));
            // Requisition rows keep their cost in the price column gl_dj; sale rows keep it in
            // gl_cbj.
            const double recorded = row.number(requisition ? u"gl_dj"_s : u"gl_cbj"_s);
            if (Db::round(recorded, money) == c)
                continue;
            const double qty = row.number(u"gl_sl"_s);
            const QString number = row.text(u"gl_djh"_s);
            // Sale rows get their profit rebuilt from the unchanged revenue: qty 4, c 2.5 and
            // gl_zje 15 give gl_zcb 10 and gl_lr 5.
            if (requisition)
                requisitionRow.exec({c, qty * c, row.integer(u"id"_s)});
            else
                saleRow.exec({c, qty * c, row.number(u"gl_zje"_s) - qty * c, row.integer(u"id"_s)});
            // Counted when the ledger row changes, also when the document's lines are then left
            // alone below.
            ++changed;

            TargetStatements &target = flag == u"xs"_s ? sales : flag == u"xt"_s ? returns : requisitions;
            const Db::Rows header = target.header.select({number});
            // Defensive: a ledger row whose document is no longer reviewed
            // keeps its lines as they are.
            if (header.isEmpty())
                continue;
            const QVariant owner = header[0].value(u"a_name"_s);
            // Bound in the order of the placeholders: price, total, number, goods, operator.
            target.lines.exec({c, c, number, code, owner});
            if (requisition) {
                // The header total is rebuilt as sign × the sum over all of the operator's lines
                // of the document, not just this goods: lines of 10 and 5 under ly_flag −1 give
                // ly_zje −15.
                requisitionTotal.exec({header[0].number(u"ly_flag"_s) < 0 ? -1 : 1, number, owner,
                                       header[0].integer(u"id"_s)});
            }
        }
        // Reported after every goods, also one with no changed row.
        if (progress)
            progress(i + 1, goods.count());
    }
    tx.commit();
    return changed;
}

} // namespace Ledger
