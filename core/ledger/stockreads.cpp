/*
 * Builds the read-only SQL behind the department document lists and the barcode line priced at
 * cost. Each list resolves its kind through departmentKind and then builds its query from small
 * fragment builders. Each builder pushes its bound values into the shared Db::Params at the moment
 * it returns its text, so every query builds its fragments in the order their placeholders appear
 * in the SQL. The barcode path resolves the goods, reads its unit and stock, and prices one unit
 * at the ledger's cost for the date.
 */
#include "stockreads.h"

#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "ledger/documentreads.h"
#include "ledger/kinds.h"
#include "ledger/stockledger.h"
#include "services/session.h"
#include "services/text.h"

using namespace Qt::Literals::StringLiterals;

namespace StockReads {

namespace {

using Ledger::Kind;

// A stock kind whose party is a department.
const Kind &departmentKind(const QString &code, const char *routine)
{
    const Kind &k = Ledger::kind(code);
    // Only stock kinds whose party table is jxc_dept pass. Any other code stops the read with a
    // Usage error that names the calling routine, so no list runs with another kind's columns.
    if (k.family != Ledger::Family::Stock || k.partnerTable != u"jxc_dept"_s)
        throw DbError(DbError::Kind::Usage, QString::fromLatin1(routine),
                      u"not a department document kind: "_s + code);
    return k;
}

QString ownRows(const Kind &k, const QString &alias, Db::Params &params)
{
    // The flag value is pushed at once, so the fragment must sit where this point of the parameter
    // list falls in the SQL. With alias "s." the text reads " and s.<flag column>=?".
    params << k.kindFlagValue;
    return u" and "_s + alias + k.kindFlagColumn + u"=?"_s;
}

QString departmentCondition(const QString &column, const QString &department, Db::Params &params)
{
    // An empty department adds neither text nor a parameter, so the placeholders of later
    // fragments keep their positions.
    if (department.isEmpty())
        return {};
    params << department;
    return u" and "_s + column + u"=?"_s;
}

// The header's amount as the user sees it (returns are stored negated).
QString shownAmount(const Kind &k, const QString &alias)
{
    const QString column = u"coalesce("_s + alias + k.dueColumn + u",0)"_s;
    // Negating in SQL turns a stored return of -120 back into 120, and a null amount shows as 0.
    return k.storedSign < 0 ? u"-"_s + column : column;
}

QString rangeEnd(const QString &to)
{
    // Only the date part is kept, so "2024-03-02" and "2024-03-02 10:00" both become "2024-03-02
    // 23:59:59", which takes in rows stamped later that day.
    return to.trimmed().left(10) + u" 23:59:59"_s;
}

} // namespace

Db::Rows pendingDocuments(const QString &kind, const QString &key)
{
    const Kind &k = departmentKind(kind, "pendingDocuments");
    Db::Params params;
    // The subquery's flag placeholder comes before the header's in the SQL, so it is built first.
    // The inner join then drops headers that have no line of their own.
    const QString lineOwn = ownRows(k, u"s."_s, params);
    const QString own = ownRows(k, u"a."_s, params);
    const QString keyTest = Text::containsCondition({u"a.gl_djh"_s, u"a."_s + k.noteColumn}, key, params);
    return Db::openQuerySelect(
        u"select a.*, d.de_name, l.zsl, %1 as zje from %2 a "
        u"join (select s.gl_djh, sum(coalesce(s.%3,0)) as zsl from %4 s where 1=1%5 "
        u"group by s.gl_djh) l on l.gl_djh=a.gl_djh "
        u"left join jxc_dept d on d.de_sn=a.de_sn "
        u"where a.%6=0%7%8 order by a.gl_djh, a.id"_s.arg(
            shownAmount(k, u"a."_s), k.header, k.lineBaseQtyColumn, k.lines, lineOwn,
            k.statusColumn, own, keyTest),
        params);
}

Db::Rows reviewedDocuments(const QString &kind, const Range &range)
{
    const Kind &k = departmentKind(kind, "reviewedDocuments");
    Db::Params params;
    const QString lineOwn = ownRows(k, u"s."_s, params);
    // The range values go between the subquery's flag and the header's flag, which is where their
    // placeholders fall in the statement.
    params << range.from.trimmed() << rangeEnd(range.to);
    const QString own = ownRows(k, u"a."_s, params);
    const QString keyTest = Text::containsCondition({u"a.gl_djh"_s}, range.key, params);
    const QString dept = departmentCondition(u"a.de_sn"_s, range.department, params);
    // The left join keeps headers without lines, with zsl 0. The chained arg fills %10, the lowest
    // placeholder left after %1 to %9.
    return Db::openQuerySelect(
        u"select a.*, a.gl_djh as djh, d.de_name, coalesce(l.zsl,0) as zsl, %1 as zje from %2 a "
        u"left join (select s.gl_djh, sum(coalesce(s.%3,0)) as zsl from %4 s where 1=1%5 "
        u"group by s.gl_djh) l on l.gl_djh=a.gl_djh "
        u"left join jxc_dept d on d.de_sn=a.de_sn "
        u"where a.%6=1 and a.%7>=? and a.%7<=?%8%9%10 order by a.gl_djh desc, a.id desc"_s.arg(
            shownAmount(k, u"a."_s), k.header, k.lineQtyColumn, k.lines, lineOwn,
            k.statusColumn, k.dateColumn, own, keyTest)
            .arg(dept),
        params);
}

Db::Rows goodsSummary(const QString &kind, const Range &range)
{
    const Kind &k = departmentKind(kind, "goodsSummary");
    // Here the date bounds come first, because both flag fragments follow them in the where clause
    // rather than sitting in a subquery.
    Db::Params params{range.from.trimmed(), rangeEnd(range.to)};
    const QString own = ownRows(k, u"a."_s, params);
    const QString lineOwn = ownRows(k, u"s."_s, params);
    const QString keyTest =
        Text::containsCondition({u"g.g_sn"_s, u"g.g_name"_s, u"g.g_jm"_s}, range.key, params);
    const QString dept = departmentCondition(u"a.de_sn"_s, range.department, params);
    // The inner joins drop lines whose header or goods record is missing. Grouping by department
    // splits one goods into one row per department.
    return Db::openQuerySelect(
        u"select g.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_sccs, a.de_sn, "
        u"d.de_name, sum(coalesce(s.%1,0)) as zsl, sum(coalesce(s.%2,0)) as zje "
        u"from %3 s join %4 a on a.gl_djh=s.gl_djh join jxc_goods g on g.g_sn=s.g_sn "
        u"left join jxc_dept d on d.de_sn=a.de_sn "
        u"where a.%5=1 and a.%6>=? and a.%6<=?%7%8%9%10 "
        u"group by g.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, g.g_sccs, a.de_sn, d.de_name "
        u"order by a.de_sn, g.g_sn"_s.arg(k.lineBaseQtyColumn, k.lineAmountColumn, k.lines,
                                          k.header, k.statusColumn, k.dateColumn, own, lineOwn)
            .arg(keyTest, dept),
        params);
}

Db::Rows summaryLines(const QString &kind, const Range &range, const QString &goods,
                      const QString &department)
{
    const Kind &k = departmentKind(kind, "summaryLines");
    // The department is always bound as an equality, so an empty department matches only rows with
    // an empty de_sn. No status test limits the documents.
    Db::Params params{goods, department, range.from.trimmed(), rangeEnd(range.to)};
    const QString own = ownRows(k, u"a."_s, params);
    const QString lineOwn = ownRows(k, u"s."_s, params);
    return Db::openQuerySelect(
        u"select s.*, a.%1 as rq, a.%2 as dnote, a.%3 as checker, a.%4 as chkrq, d.de_name, "
        u"g.g_name, g.gg_name, g.color_name "
        u"from %5 s join %6 a on a.gl_djh=s.gl_djh left join jxc_goods g on g.g_sn=s.g_sn "
        u"left join jxc_dept d on d.de_sn=a.de_sn "
        u"where s.g_sn=? and a.de_sn=? and a.%1>=? and a.%1<=?%7%8 order by s.id"_s.arg(
            k.dateColumn, k.noteColumn, k.checkerColumn, k.checkDateColumn, k.lines, k.header,
            own, lineOwn),
        params);
}

Db::Rows ledgerRows(const QString &kind, const Range &range)
{
    const Kind &k = departmentKind(kind, "ledgerRows");
    // Ledger rows are told apart by gl_flag alone, so no own-rows fragment is needed, and the
    // department is the ledger's ghs_sn column.
    Db::Params params{k.ledgerFlag, range.from.trimmed(), rangeEnd(range.to)};
    const QString keyTest =
        Text::containsCondition({u"g_sn"_s, u"g_name"_s, u"g_jm"_s}, range.key, params);
    const QString dept = departmentCondition(u"ghs_sn"_s, range.department, params);
    return Db::openQuerySelect(
        u"select * from jxc_goodslist where gl_flag=? and gl_kdrq>=? and gl_kdrq<=?%1%2 "
        u"order by id desc"_s.arg(keyTest, dept),
        params);
}

Db::Rows combinedLines(const QString &kind, const Range &range)
{
    const Kind &k = departmentKind(kind, "combinedLines");
    Db::Params params{range.from.trimmed(), rangeEnd(range.to)};
    const QString own = ownRows(k, u"a."_s, params);
    const QString lineOwn = ownRows(k, u"s."_s, params);
    const QString keyTest = Text::containsCondition(
        {u"s.gl_djh"_s, u"a."_s + k.noteColumn, u"s.g_sn"_s, u"g.g_jm"_s, u"g.g_name"_s}, range.key,
        params);
    const QString dept = departmentCondition(u"a.de_sn"_s, range.department, params);
    // The left join on goods keeps lines whose goods record is gone; their goods columns come back
    // empty.
    return Db::openQuerySelect(
        u"select s.*, a.%1 as rq, a.%2 as dnote, a.%3 as checker, a.%4 as chkrq, a.id as hid, "
        u"d.de_name, g.g_name, g.dw_name as g_dw, g.color_name, g.gg_name "
        u"from %5 s join %6 a on a.gl_djh=s.gl_djh left join jxc_goods g on g.g_sn=s.g_sn "
        u"left join jxc_dept d on d.de_sn=a.de_sn "
        u"where a.%7=1 and a.%1>=? and a.%1<=?%8%9%10%11 "
        u"order by a.%1 desc, s.gl_djh desc, s.id"_s.arg(k.dateColumn, k.noteColumn,
                                                          k.checkerColumn, k.checkDateColumn,
                                                          k.lines, k.header, k.statusColumn, own,
                                                          lineOwn)
            .arg(keyTest, dept),
        params);
}

// ---- Barcode entry ----------------------------------------------------------------

std::optional<ScannedLine> costBarcodeLine(const QString &text, const QString &date)
{
    const QString code = text.trimmed();
    if (code.isEmpty() || code == Ledger::discountGoods)
        return std::nullopt;
    const Session::State &s = Session::state();
    const bool auxUnits = Session::isTrue(s.paramAuxUnits);
    // No line is made unless the code resolves to a goods. The auxiliary-unit lookup below only
    // refines the unit.
    const QString goods = DocumentReads::goodsForBarcode(code);
    if (goods.isEmpty())
        return std::nullopt;

    ScannedLine scanned;
    Documents::LineInput &line = scanned.line;
    line.goods = goods;
    line.qty = 1;
    line.barcode = code;
    const Db::Rows base = Db::openQuerySelect(
        u"select dw_name, coalesce(g_kc,0) as kc from jxc_goods where g_sn=?"_s, {goods});
    // The line starts in the base unit. g_kc is held in base units, so the stock can be compared
    // with the factor below.
    line.unit = base[0].text(u"dw_name"_s);
    scanned.stock = base[0].number(u"kc"_s);
    if (auxUnits) {
        // The first auxiliary unit whose barcode equals the scanned code replaces the unit and
        // factor; a null factor counts as 1.
        const Db::Rows unit = Db::openQuerySelect(
            u"select dw_name, coalesce(g_zhxs,1) as factor from jxc_goodsdw "
            u"where g_sn=? and g_sptm=? order by id limit 1"_s,
            {goods, code});
        if (!unit.isEmpty()) {
            line.unit = unit[0].text(u"dw_name"_s);
            line.factor = unit[0].number(u"factor"_s);
        }
    }
    // The cost is per base unit: a line in a larger unit costs its factor's worth.
    line.price = Db::round(Ledger::getCostAtDate(goods, date) * line.factor, s.paramMoneyDecimals);
    // The quantity is 1, so the amount equals the price. For example, a cost of 2.5 with factor 12
    // gives a price of 30.00 before any total rounding.
    double amount = line.price;
    if (Session::isTrue(s.paramRoundTotals))
        amount = Db::round(amount, s.paramTotalDecimals.toInt());
    line.amount = amount;
    // A line is short when the base stock cannot fill one unit: 10 in stock is short against a box
    // of 12, but not against a factor of 1.
    scanned.short_ = scanned.stock < line.factor;
    return scanned;
}

} // namespace StockReads
