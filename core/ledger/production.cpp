/*
 * Builds the read side of the production windows (receipts and returns): scan and pick helpers
 * turn a goods code into a one-unit line priced at the stored average cost, and four query views
 * read the shared header and line tables. Every view first resolves its kind through
 * productionKind, so a code other than SC or ST fails before any SQL runs. The views then append
 * optional key and department conditions, each of which pushes its own parameter. Parameters must
 * therefore be added in the same order as the placeholders they fill.
 */
#include "production.h"

#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "ledger/documentreads.h"
#include "ledger/kinds.h"
#include "services/session.h"
#include "services/text.h"

using namespace Qt::Literals::StringLiterals;

namespace Production {

namespace {

using Ledger::Kind;

// Throws a Usage DbError naming the calling routine for any code but SC or ST; otherwise hands
// back the shared kind entry.
const Kind &productionKind(const QString &code, const char *routine)
{
    if (code != u"SC"_s && code != u"ST"_s)
        throw DbError(DbError::Kind::Usage, QString::fromLatin1(routine),
                      u"not a production kind: "_s + code);
    return Ledger::kind(code);
}

// What the views call a document of the kind.
QString noteOf(const Kind &k)
{
    // The sign of kindFlagValue decides the label: a positive flag is a receipt, zero or negative
    // a return.
    return k.kindFlagValue > 0 ? u"入库单"_s : u"退库单"_s;
}

QString rangeEnd(const QString &to)
{
    // Keeps only the first ten characters of the trimmed end date and appends the last second of
    // that day, so a time part typed after the date is dropped and the whole last day is included.
    return to.trimmed().left(10) + u" 23:59:59"_s;
}

QString departmentCondition(const QString &column, const QString &department, Db::Params &params)
{
    // An empty department adds neither a condition nor a parameter, so the placeholder count stays
    // in step with params.
    if (department.isEmpty())
        return {};
    params << department;
    return u" and "_s + column + u"=?"_s;
}

} // namespace

// ---- Lines at the average cost ------------------------------------------------------

std::optional<Documents::LineInput> scanLine(const QString &text)
{
    const QString code = text.trimmed();
    // An unmatched code yields nullopt before any line is built.
    const QString goods = DocumentReads::goodsForBarcode(code);
    if (goods.isEmpty())
        return std::nullopt;
    const Session::State &s = Session::state();

    Documents::LineInput line;
    line.goods = goods;
    line.qty = 1;
    line.barcode = code;
    // The goods row supplies the base unit and its average cost, with a null cost read as 0.
    const Db::Rows base = Db::openQuerySelect(
        u"select dw_name, coalesce(g_pjjj,0) as price from jxc_goods where g_sn=?"_s, {goods});
    line.unit = base[0].text(u"dw_name"_s);
    double price = base[0].number(u"price"_s);
    // With auxiliary units on, the first unit row (by id) carrying this exact barcode overrides
    // the unit, factor and price; otherwise the base unit and the goods' price stand.
    if (Session::isTrue(s.paramAuxUnits)) {
        const Db::Rows unit = Db::openQuerySelect(
            u"select dw_name, coalesce(g_zhxs,1) as factor, coalesce(g_pjjj,0) as price "
            u"from jxc_goodsdw where g_sn=? and g_sptm=? order by id limit 1"_s,
            {goods, code});
        if (!unit.isEmpty()) {
            line.unit = unit[0].text(u"dw_name"_s);
            line.factor = unit[0].number(u"factor"_s);
            price = unit[0].number(u"price"_s);
        }
    }
    line.price = Db::round(price, s.paramMoneyDecimals);
    // The quantity is 1, so the amount is just the rounded price, optionally rounded again to the
    // total decimals.
    double amount = line.price;
    if (Session::isTrue(s.paramRoundTotals))
        amount = Db::round(amount, s.paramTotalDecimals.toInt());
    line.amount = amount;
    return line;
}

Staging::Row stagedRow(const QString &goods)
{
    const Db::Rows g = Staging::goodsRecord(goods);
    Staging::Row r;
    r.goods = goods;
    r.qty = 1;
    // An unknown goods leaves price 0 and no unit or barcode, yet the row is still returned with
    // its amount.
    if (!g.isEmpty()) {
        r.price = Db::round(g[0].number(u"g_pjjj"_s), Session::state().paramMoneyDecimals);
        r.unit = g[0].text(u"dw_name"_s);
        r.barcode = g[0].text(u"g_sptm"_s);
    }
    r.amount = Staging::lineAmount(1, r.price);
    return r;
}

// ---- Query views ------------------------------------------------------------------------

Db::Rows documents(const QString &kind, const StockReads::Range &range)
{
    const Kind &k = productionKind(kind, "Production::documents");
    // A receipt counts its lines in their own units, a return in base units.
    const QString qty = k.kindFlagValue > 0 ? u"s.sc_sl"_s : u"s.sc_zsl"_s;
    // The parameter order follows the placeholders: scnote, date from, date to, flag, then the key
    // test and department appended by the helpers, matching %2 and %3.
    Db::Params params{noteOf(k), range.from.trimmed(), rangeEnd(range.to), k.kindFlagValue};
    const QString keyTest = Text::containsCondition({u"a.gl_djh"_s}, range.key, params);
    const QString dept = departmentCondition(u"a.de_sn"_s, range.department, params);
    return Db::openQuerySelect(
        u"select a.*, a.gl_djh as djh, d.de_name, l.zsl, coalesce(a.sc_sfje,0) as zje, "
        u"? as scnote from jxc_scrkd a "
        u"join (select s.gl_djh, sum(coalesce(s.sc_flag,0)*coalesce(%1,0)) as zsl "
        u"from jxc_scrksp s group by s.gl_djh) l on l.gl_djh=a.gl_djh "
        u"left join jxc_dept d on d.de_sn=a.de_sn "
        u"where a.sc_status=1 and a.sc_rq>=? and a.sc_rq<=? and a.sc_flag=?%2%3 "
        u"order by a.gl_djh desc, a.id desc"_s.arg(qty, keyTest, dept),
        params);
}

Db::Rows summary(const QString &kind, const StockReads::Range &range)
{
    const Kind &k = productionKind(kind, "Production::summary");
    // The flag comes first because the subquery's placeholders precede the outer where clause. The
    // department is added before the key because %1 holds dept and %2 the key.
    Db::Params params{k.kindFlagValue, range.from.trimmed(), rangeEnd(range.to)};
    const QString dept = departmentCondition(u"b.de_sn"_s, range.department, params);
    const QString keyTest =
        Text::containsCondition({u"g.g_sn"_s, u"g.g_name"_s, u"g.g_jm"_s}, range.key, params);
    return Db::openQuerySelect(
        u"select g.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_sccs, d.de_name, "
        u"b.de_sn, b.zsl, b.zje from jxc_goods g "
        u"join (select m.g_sn, n.de_sn, sum(coalesce(m.sc_flag,0)*coalesce(m.sc_zsl,0)) as zsl, "
        u"sum(coalesce(m.sc_flag,0)*coalesce(m.sc_zje,0)) as zje "
        u"from jxc_scrksp m join jxc_scrkd n on m.gl_djh=n.gl_djh "
        u"where n.sc_flag=? and n.sc_status=1 and n.sc_rq>=? and n.sc_rq<=? "
        u"group by m.g_sn, n.de_sn) b on g.g_sn=b.g_sn "
        u"left join jxc_dept d on b.de_sn=d.de_sn where 1=1%1%2 "
        u"order by b.de_sn, g.g_sn"_s.arg(dept, keyTest),
        params);
}

Db::Rows summaryLines(const QString &kind, const StockReads::Range &range, const QString &goods,
                      const QString &department)
{
    const Kind &k = productionKind(kind, "Production::summaryLines");
    // No sc_status test here, so unreviewed documents' lines appear too. The goods and the
    // department must match exactly, and no key filter applies.
    return Db::openQuerySelect(
        u"select s.*, a.sc_rq, a.sc_note, a.sc_checker, a.sc_chkrq, d.de_name, "
        u"g.g_name, g.gg_name, g.color_name, "
        u"coalesce(s.sc_flag,0)*coalesce(s.sc_zsl,0) as scsl, "
        u"coalesce(s.sc_flag,0)*coalesce(s.sc_zje,0) as sczje "
        u"from jxc_scrksp s join jxc_scrkd a on a.gl_djh=s.gl_djh "
        u"left join jxc_goods g on g.g_sn=s.g_sn left join jxc_dept d on d.de_sn=a.de_sn "
        u"where s.g_sn=? and a.de_sn=? and a.sc_flag=? and a.sc_rq>=? and a.sc_rq<=? "
        u"order by s.id"_s,
        {goods, department, k.kindFlagValue, range.from.trimmed(), rangeEnd(range.to)});
}

Db::Rows detail(const QString &kind, const StockReads::Range &range)
{
    const Kind &k = productionKind(kind, "Production::detail");
    // The ledger rows are selected by the kind's ledgerFlag. The department filter tests the
    // ledger's ghs_sn column, and scnote is bound first for the select list.
    Db::Params params{noteOf(k), k.ledgerFlag, range.from.trimmed(), rangeEnd(range.to)};
    const QString keyTest =
        Text::containsCondition({u"g_sn"_s, u"g_name"_s, u"g_jm"_s}, range.key, params);
    const QString dept = departmentCondition(u"ghs_sn"_s, range.department, params);
    return Db::openQuerySelect(
        u"select *, ? as scnote from jxc_goodslist where gl_flag=? and gl_kdrq>=? and gl_kdrq<=?%1%2 "
        u"order by id desc"_s.arg(keyTest, dept),
        params);
}

} // namespace Production
