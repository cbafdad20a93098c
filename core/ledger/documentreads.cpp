/*
 * Builds the read-only queries behind the document windows' party panels, pending tabs, query tabs
 * and barcode entry. Each public read looks up the kind's tables and columns in the kind table,
 * derives the partner's extra columns by schema lookup (partnerOf), and assembles SQL whose
 * fragments (ownRows, partyCondition, Text::containsCondition) append their bound values to a
 * shared Db::Params. Because placeholders are positional, every read adds those fragments in the
 * same order as their text appears in the statement. The barcode lines first resolve the goods
 * code through goodsForBarcode, then price one unit of it.
 */
#include "documentreads.h"

#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "ledger/kinds.h"
#include "ledger/stockledger.h"
#include "services/goods.h"
#include "schema/schema.h"
#include "services/session.h"
#include "services/text.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace DocumentReads {

namespace {

using Ledger::Kind;

// Raises a DbError of kind Usage naming the routine, for a call the kind table cannot serve; it
// never returns.
[[noreturn]] void usage(const char *routine, const QString &message)
{
    throw DbError(DbError::Kind::Usage, QString::fromLatin1(routine), message);
}

// Looks the column up in the schema description rather than the database, ignoring case, so
// "GHS_JM" matches "ghs_jm".
bool hasColumn(const QString &table, const QString &column)
{
    const Schema::Table &t = Schema::table(table);
    return std::any_of(t.columns.cbegin(), t.columns.cend(), [&](const Schema::Column &c) {
        return c.name.compare(column, Qt::CaseInsensitive) == 0;
    });
}

// The columns of a partner table, named after its code column: ghs_sn
// gives ghs_name (the kind's), ghs_jm, ghs_forbid ("" where the table has
// no such column).
struct Partner
{
    QString table;
    QString code;
    QString name;
    QString shortCode;
    QString forbidden;
};

// Takes table, code and name columns from the kind as they stand; the short-code and forbidden
// columns are added only when the schema has them. A kind without a partner table returns with
// every column empty.
Partner partnerOf(const Kind &k)
{
    Partner p{k.partnerTable, k.partnerColumn, k.partnerNameColumn, {}, {}};
    if (p.table.isEmpty())
        return p;
    // Assumes the code column ends in a three-character suffix such as "_sn"; the rest is the
    // prefix of the sibling columns.
    const QString prefix = p.code.chopped(3); // "ghs" of "ghs_sn"
    if (hasColumn(p.table, prefix + u"_jm"_s))
        p.shortCode = prefix + u"_jm"_s;
    if (hasColumn(p.table, prefix + u"_forbid"_s))
        p.forbidden = prefix + u"_forbid"_s;
    return p;
}

// A kind with headers, lines and a partner: the trade kinds and the stock
// kinds with a department.
const Kind &listKind(const QString &code, const char *routine)
{
    // Both the money kinds and the kinds without a partner table are refused, because every caller
    // joins the header to a partner table.
    const Kind &k = Ledger::kind(code);
    if (k.family == Ledger::Family::Money || k.partnerTable.isEmpty())
        usage(routine, u"no party lists for kind "_s + code);
    return k;
}

// Matches the party text against code, name, short code when present, and the number column when
// the caller asks for it. Text::containsCondition adds the bound values to `params`, so the caller
// must call this at the point where its placeholders stand in the statement.
QString partyCondition(const Partner &p, const QString &alias, const QString &party,
                       Db::Params &params, const QString &numberColumn = {})
{
    QStringList columns{alias + p.code, alias + p.name};
    if (!p.shortCode.isEmpty())
        columns << alias + p.shortCode;
    if (!numberColumn.isEmpty())
        columns << numberColumn;
    return Text::containsCondition(columns, party, params);
}

// The number column the party text also matches ("" when it does not).
QString numberMatch(const DocumentReads::Range &range, const QString &column)
{
    // Empty means partyCondition adds no number column.
    return range.partyMatchesNumber ? column : QString();
}

// Kinds that share their tables (LY/LT, SC/ST) see only their own rows.
QString ownRows(const Kind &k, const QString &alias, Db::Params &params)
{
    // Kinds with their own tables need no flag test and add no bound value.
    if (k.kindFlagColumn.isEmpty())
        return {};
    // The value is appended here, before the caller's later fragments, matching where " and …=?"
    // is placed in the SQL.
    params << k.kindFlagValue;
    return u" and "_s + alias + k.kindFlagColumn + u"=?"_s;
}

// due - paid - discount, the discount where the kind records one.
QString unpaid(const Kind &k, const QString &alias)
{
    // Null amounts count as 0: due 100, paid 60, discount 5 gives 100-60-5 = 35, and due 100 with
    // paid null gives 100.
    QString text = u"coalesce(%1%2,0)-coalesce(%1%3,0)"_s.arg(alias, k.dueColumn, k.paidColumn);
    if (!k.headerDiscountColumn.isEmpty())
        text += u"-coalesce(%1%2,0)"_s.arg(alias, k.headerDiscountColumn);
    return text;
}

QString rangeEnd(const QString &to)
{
    // Keeps only the "yyyy-MM-dd" day of `to` and adds the last second, so a stored "yyyy-MM-dd
    // hh:mm:ss" compared as text stays inside the range for any time of that day.
    return to.trimmed().left(10) + u" 23:59:59"_s;
}

} // namespace

// ---- Partners ---------------------------------------------------------------------

Db::Rows partners(const QString &kind)
{
    const Kind &k = Ledger::kind(kind);
    if (k.partnerTable.isEmpty())
        return {};
    const Partner p = partnerOf(k);
    // Without a forbidden column every partner is listed.
    const QString where = p.forbidden.isEmpty()
        ? QString()
        : u" where coalesce(%1,0)=0"_s.arg(p.forbidden);
    return Db::openQuerySelect(u"select * from %1%2 order by id"_s.arg(p.table, where));
}

// Matches only the kind's code column; the limit with the id order returns the oldest record when
// a code is repeated.
Db::Rows partner(const QString &kind, const QString &code)
{
    const Kind &k = Ledger::kind(kind);
    if (k.partnerTable.isEmpty())
        return {};
    return Db::openQuerySelect(
        u"select * from %1 where %2=? order by id limit 1"_s.arg(k.partnerTable, k.partnerColumn),
        {code});
}

// ---- Pending tab ----------------------------------------------------------------------

Db::Rows pendingHeaders(const QString &kind, const QString &party, const QString &key, bool byDate)
{
    const Kind &k = listKind(kind, "pendingHeaders");
    const Partner p = partnerOf(k);
    Db::Params params;
    // Bound values are appended in statement order: own-rows flag, then party, then key, matching
    // %8%9%10 below.
    const QString own = ownRows(k, u"a."_s, params);
    const QString partyTest = partyCondition(p, u"b."_s, party, params);
    const QString keyTest =
        Text::containsCondition({u"a.gl_djh"_s, u"a."_s + k.noteColumn}, key, params);
    // The inner join drops headers whose partner record no longer exists; pendingHeader uses a
    // left join instead, so one header can still be shown.
    return Db::openQuerySelect(
        u"select a.*, b.%1, %2 as wfje from %3 a join %4 b on a.%5=b.%6 "
        u"where a.%7=0%8%9%10 order by "_s.arg(
            p.name, unpaid(k, u"a."_s), k.header, p.table, k.partnerColumn, p.code,
            k.statusColumn, own, partyTest, keyTest)
            + (byDate ? u"a."_s + k.dateColumn + u", "_s : QString()) + u"a.gl_djh, a.id"_s,
        params);
}

Db::Rows pendingHeader(const QString &kind, qint64 headerId)
{
    const Kind &pk = Ledger::kind(kind);
    // A money kind falls through to listKind and is refused there.
    if (pk.family != Ledger::Family::Money && pk.partnerTable.isEmpty()) {
        // A kind without a party (the stock taking): the header alone.
        Db::Params params{headerId};
        // The header id is already the first value, bound to "a.id=?", and the flag comes after
        // it.
        const QString own = ownRows(pk, u"a."_s, params);
        return Db::openQuerySelect(u"select a.* from %1 a where a.id=? and a.%2=0%3"_s.arg(
                                       pk.header, pk.statusColumn, own),
                                   params);
    }
    const Kind &k = listKind(kind, "pendingHeader");
    const Partner p = partnerOf(k);
    Db::Params params{headerId};
    const QString own = ownRows(k, u"a."_s, params);
    return Db::openQuerySelect(
        u"select a.*, b.%1 from %2 a left join %3 b on a.%4=b.%5 "
        u"where a.id=? and a.%6=0%7"_s.arg(p.name, k.header, p.table, k.partnerColumn, p.code,
                                          k.statusColumn, own),
        params);
}

// ---- Query tab ------------------------------------------------------------------------

Db::Rows reviewedDocuments(const QString &kind, const Range &range)
{
    // Both the "-" prefix and wfje as entered rely on the kind's storedSign. For example, a return
    // stored with due -100 and paid -80 lists yfje 100 and sfje 80, and wfje -20, or 20 with
    // unpaidAsEntered.
    const Kind &k = listKind(kind, "reviewedDocuments");
    // Returns store their header amounts negated; the list shows them as entered.
    const auto shown = [&k](const QString &expr) {
        return k.storedSign < 0 ? u"-"_s + expr : expr;
    };
    const Partner p = partnerOf(k);
    // The two dates come first because the date tests precede the own-rows and party fragments in
    // the statement.
    Db::Params params{range.from.trimmed(), rangeEnd(range.to)};
    const QString own = ownRows(k, u"a."_s, params);
    const QString partyTest =
        partyCondition(p, u"b."_s, range.party, params, numberMatch(range, u"a.gl_djh"_s));
    // Kinds without a header discount list yhje as the literal 0, so every row has the column.
    const QString discount =
        k.headerDiscountColumn.isEmpty() ? u"0"_s : u"coalesce(a."_s + k.headerDiscountColumn + u",0)"_s;
    const QString shortCode = p.shortCode.isEmpty() ? QString() : u", b."_s + p.shortCode;
    // The query takes two arg calls because QString::arg accepts at most nine string arguments per
    // call; the second call fills %12 to %17.
    return Db::openQuerySelect(
        u"select a.id, a.gl_djh as djh, a.%1 as rq, %2 as yfje, %3 as sfje, %4 as wfje, "
        u"%5 as yhje, a.%6 as dnote, a.a_name, b.%7, b.%8%9, a.%10, a.%11 "
        u"from %12 a join %13 b on a.%14=b.%7 "
        u"where a.%15=1 and a.%1>=? and a.%1<=?%16%17 order by a.%1 desc, a.gl_djh desc"_s
            .arg(k.dateColumn, shown(u"a."_s + k.dueColumn), shown(u"a."_s + k.paidColumn),
                 range.unpaidAsEntered ? shown(u"("_s + unpaid(k, u"a."_s) + u")"_s)
                                       : unpaid(k, u"a."_s),
                 discount,
                 k.noteColumn, p.code, p.name, shortCode, k.checkerColumn, k.checkDateColumn)
            .arg(k.header, p.table, k.partnerColumn, k.statusColumn, own, partyTest),
        params);
}

// The document number alone selects the rows, whatever the kind.
Db::Rows documentLedgerRows(const QString &number)
{
    return Db::openQuerySelect(
        u"select *, gl_sl as sl, gl_zje as zje from jxc_goodslist where gl_djh=? order by id"_s,
        {number});
}

// Sums are taken per goods code over lines of reviewed headers in range, then joined to jxc_goods;
// a goods code missing from jxc_goods drops out of the summary.
Db::Rows goodsSummary(const QString &kind, const Range &range)
{
    const Kind &k = listKind(kind, "goodsSummary");
    const Partner p = partnerOf(k);
    Db::Params params{range.from.trimmed(), rangeEnd(range.to)};
    // Here the header carries alias f and the partner e, so the flag and party tests use those
    // aliases.
    const QString own = ownRows(k, u"f."_s, params);
    const QString partyTest =
        partyCondition(p, u"e."_s, range.party, params, numberMatch(range, u"f.gl_djh"_s));
    return Db::openQuerySelect(
        u"select a.g_sn, a.g_name, a.dw_name, a.g_kc, a.gg_name, a.color_name, a.g_sccs, a.g_bz, "
        u"b.sl, b.zje from jxc_goods a join ("
        u"select d.g_sn, sum(d.%1) as sl, sum(d.%2) as zje from %3 d "
        u"join %4 f on d.gl_djh=f.gl_djh join %5 e on f.%6=e.%7 "
        u"where f.%8=1 and f.%9>=? and f.%9<=?%10%11 group by d.g_sn) b on a.g_sn=b.g_sn "
        u"order by %12"_s.arg(k.lineBaseQtyColumn, k.lineAmountColumn, k.lines, k.header,
                                p.table, k.partnerColumn, p.code, k.statusColumn, k.dateColumn)
            .arg(own, partyTest, range.summaryByCode ? u"a.g_sn"_s : u"a.id"_s),
        params);
}

// Each flag gets its own placeholder and value, so "cj","ct" gives "gl_flag in (?,?)". The flags
// are bound before the dates because the flag test comes first in the WHERE.
Db::Rows ledgerRows(const QString &kind, const QStringList &flags, const Range &range,
                    const QString &goods)
{
    const Kind &k = listKind(kind, "ledgerRows");
    // An empty flag list would produce "in ()", so it is refused as a usage error.
    if (flags.isEmpty())
        usage("ledgerRows", u"no ledger flags"_s);
    const Partner p = partnerOf(k);
    Db::Params params;
    QStringList marks;
    for (const QString &flag : flags) {
        marks << u"?"_s;
        params << flag;
    }
    // The goods value, when given, goes after the dates and before the party values, matching %4
    // then %5.
    params << range.from.trimmed() << rangeEnd(range.to);
    QString goodsTest;
    if (!goods.isEmpty()) {
        goodsTest = u" and a.g_sn=?"_s;
        params << goods;
    }
    const QString partyTest =
        partyCondition(p, u"b."_s, range.party, params, numberMatch(range, u"a.gl_djh"_s));
    // The profit rate multiplies by 100.0 so the division is done in floating point, and the case
    // guards an amount of 0. With gl_zje 200 and gl_lr 30, lrl is 15.
    return Db::openQuerySelect(
        u"select a.*, a.gl_sl*%6 as sl, a.gl_zje*%6 as zje, a.gl_lr as lr, "
        u"case when a.gl_zje<>0 then a.gl_lr*100.0/a.gl_zje else 0 end as lrl from jxc_goodslist a "
        u"join %1 b on a.ghs_sn=b.%2 "
        u"where a.gl_flag in (%3) and coalesce(a.gl_djh,'')<>'' "
        u"and a.gl_kdrq>=? and a.gl_kdrq<=?%4%5 order by %7a.id"_s.arg(
            p.table, p.code, marks.join(u','), goodsTest, partyTest, QString::number(k.ledgerSign),
            range.ledgerByDate ? u"a.gl_kdrq, "_s : QString()),
        params);
}

// ---- Barcode entry ----------------------------------------------------------------

QString goodsForBarcode(const QString &text)
{
    // The discount goods code is excluded both here and by the "g_sn<>?" of each lookup.
    const QString code = text.trimmed();
    if (code.isEmpty() || code == Ledger::discountGoods)
        return {};
    // In match order; the first that finds a goods record wins.
    QStringList lookups{
        u"select g_sn from jxc_goods where g_sn=? and g_sn<>? limit 1"_s,
        u"select g_sn from jxc_goods where g_sptm=? and g_sn<>? order by id limit 1"_s};
    // The auxiliary-unit and extra-barcode lookups join jxc_goods, so they never return a code
    // without a goods record.
    if (Session::isTrue(Session::state().paramAuxUnits)) {
        lookups << u"select a.g_sn from jxc_goodsdw a join jxc_goods b on a.g_sn=b.g_sn "
                   u"where a.g_sptm=? and a.g_sn<>? order by a.id limit 1"_s
                << u"select a.g_sn from jxc_goodstm a join jxc_goods b on a.g_sn=b.g_sn "
                   u"where a.g_sptm=? and a.g_sn<>? order by a.id limit 1"_s;
    }
    // Every lookup binds the same two values: the text and the discount goods code.
    for (const QString &sql : std::as_const(lookups)) {
        const QString goods = Db::getSqlValue(sql, {code, Ledger::discountGoods});
        if (!goods.isEmpty())
            return goods;
    }
    return {};
}

std::optional<Documents::LineInput> purchaseBarcodeLine(const QString &text)
{
    const QString code = text.trimmed();
    const QString goods = goodsForBarcode(code);
    if (goods.isEmpty())
        return std::nullopt;
    const Session::State &s = Session::state();
    const bool auxUnits = Session::isTrue(s.paramAuxUnits);

    // Any source other than "1" or "2", including an empty one, falls back to the average cost
    // g_pjjj.
    const QString priceColumn = s.paramPurchasePriceSource == u"1"_s ? u"g_scjj"_s
        : s.paramPurchasePriceSource == u"2"_s                        ? u"g_jj"_s
                                                                      : u"g_pjjj"_s;
    Documents::LineInput line;
    line.goods = goods;
    line.qty = 1;
    line.barcode = code;
    // base[0] always exists: goodsForBarcode only returns codes found in or joined to jxc_goods.
    const Db::Rows base = Db::openQuerySelect(
        u"select dw_name, coalesce(%1,0) as price from jxc_goods where g_sn=?"_s.arg(priceColumn),
        {goods});
    line.unit = base[0].text(u"dw_name"_s);
    double price = base[0].number(u"price"_s);
    // The unit row is matched by the scanned text as its barcode. A goods code, goods barcode or
    // extra barcode finds no row and keeps the base unit and price.
    if (auxUnits) {
        const Db::Rows unit = Db::openQuerySelect(
            u"select dw_name, coalesce(g_zhxs,1) as factor, coalesce(%1,0) as price "
            u"from jxc_goodsdw where g_sn=? and g_sptm=? order by id limit 1"_s.arg(priceColumn),
            {goods, code});
        if (!unit.isEmpty()) {
            line.unit = unit[0].text(u"dw_name"_s);
            line.factor = unit[0].number(u"factor"_s);
            price = unit[0].number(u"price"_s);
        }
    }
    // With quantity 1 the amount equals the price. Rounding the price to 2 money decimals and then
    // to 0 total decimals turns 12.345 into a price of 12.35 and an amount of 12.
    line.price = Db::round(price, s.paramMoneyDecimals);
    double amount = line.price;
    if (Session::isTrue(s.paramRoundTotals))
        amount = Db::round(amount, s.paramTotalDecimals.toInt());
    line.amount = amount;
    return line;
}

std::optional<Documents::LineInput> saleBarcodeLine(const QString &text, const QString &customer,
                                                    const QString &date)
{
    const QString code = text.trimmed();
    const QString goods = goodsForBarcode(code);
    if (goods.isEmpty())
        return std::nullopt;
    const Session::State &s = Session::state();

    Documents::LineInput line;
    line.goods = goods;
    line.qty = 1;
    line.barcode = code;
    // The base unit's price comes from the customer's price for the goods, not from a column of
    // jxc_goods.
    line.unit = Db::getSqlValue(u"select dw_name from jxc_goods where g_sn=?"_s, {goods});
    double price = Goods::getCustomerPrice(customer, goods).toDouble();
    // With auxiliary units on, a unit row matched by this barcode replaces the customer price.
    // Type "1003" reads column g_sj3, while "1000" or a fourth character outside 1..5 reads g_sj.
    if (Session::isTrue(s.paramAuxUnits)) {
        const QString type = Goods::getCustomerTypeSN(customer);
        QString column = u"g_sj"_s;
        // The level of a type "100n" is n; a type naming no level keeps g_sj.
        if (type != u"1000"_s && type.size() >= 4 && type.at(3) >= u'1' && type.at(3) <= u'5')
            column = u"g_sj"_s + type.at(3);
        // The unit row's level column is used even when it holds 0, so the customer price is not
        // kept.
        const Db::Rows unit = Db::openQuerySelect(
            u"select dw_name, coalesce(g_zhxs,1) as factor, coalesce(%1,0) as price "
            u"from jxc_goodsdw where g_sn=? and g_sptm=? order by id limit 1"_s.arg(column),
            {goods, code});
        if (!unit.isEmpty()) {
            line.unit = unit[0].text(u"dw_name"_s);
            line.factor = unit[0].number(u"factor"_s);
            price = unit[0].number(u"price"_s);
        }
    }
    line.price = Db::round(price, s.paramMoneyDecimals);
    double amount = line.price;
    if (Session::isTrue(s.paramRoundTotals))
        amount = Db::round(amount, s.paramTotalDecimals.toInt());
    line.amount = amount;
    // The cost goes with the line's unit, as the editors and posting read it.
    line.cost = Ledger::getCostAtDate(goods, date.left(10)) * line.factor;
    return line;
}

} // namespace DocumentReads
