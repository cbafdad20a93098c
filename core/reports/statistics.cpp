/*
 * Builds the movement reads over the stock ledger jxc_goodslist and the list of parties. The row
 * list, the gross-profit summary and the issue-cost summary share a date range whose end rangeEnd
 * widens to the whole day. They also share movementConditions, which adds the keyword, kind-flag
 * and party filters. Params are appended in the order their placeholders appear, and every column
 * name taken from a query passes Db::requireIdentifier before it enters the text. partyRows lists
 * active customers or suppliers, with departments after them when asked.
 */
#include "statistics.h"

#include "services/text.h"

using namespace Qt::Literals::StringLiterals;

namespace Reports {

namespace {

QString marks(qsizetype count)
{
    QStringList list;
    // Joins count question marks with commas: 0 gives "" and 3 gives "?,?,?".
    for (qsizetype i = 0; i < count; ++i)
        list << u"?"_s;
    return list.join(u',');
}

QString flagsIn(const QString &column, const QStringList &flags, Db::Params &params)
{
    // Each flag is pushed in list order, matching the marks below.
    if (flags.isEmpty())
        return u" and 1=0"_s; // a side without kinds lists nothing
    for (const QString &flag : flags)
        params << flag;
    return u" and "_s + column + u" in ("_s + marks(flags.size()) + u')';
}

// The keyword, kind and party conditions of a movement statement, its
// columns prefixed by `a`.
QString movementConditions(const LedgerRowQuery &query, const QString &a, Db::Params &params)
{
    QStringList keywordColumns;
    // The keyword columns are checked, then prefixed with the alias.
    for (const QString &column : query.keywordColumns) {
        Db::requireIdentifier(column, "ledgerRows");
        keywordColumns << a + column;
    }
    QString sql = Text::containsCondition(keywordColumns, query.keyword, params);

    // A party starting with "d" is a department: "d07" filters ghs_sn = "07" with the department
    // flags only. Any other party is a partner code used whole, with the partner flags. No party
    // allows both flag lists together.
    const QString party = query.party.trimmed();
    if (party.isEmpty()) {
        sql += flagsIn(a + u"gl_flag"_s, query.partnerFlags + query.departmentFlags, params);
    } else {
        const bool department = party.startsWith(u'd');
        sql += flagsIn(a + u"gl_flag"_s, department ? query.departmentFlags : query.partnerFlags,
                       params);
        sql += u" and "_s + a + u"ghs_sn=?"_s;
        params << (department ? party.mid(1) : party);
    }
    return sql;
}

} // namespace

const QStringList &ledgerColumns()
{
    // Built once on first call and shared by every caller.
    static const QStringList columns = {
        u"id"_s,       u"gl_flag"_s,  u"gl_djh"_s,   u"gl_kdrq"_s,    u"ghs_sn"_s,
        u"ghs_name"_s, u"g_sn"_s,     u"g_name"_s,   u"g_jm"_s,       u"gl_dj"_s,
        u"gl_sl"_s,    u"gl_zje"_s,   u"gl_cbj"_s,   u"gl_zcb"_s,     u"gl_lr"_s,
        u"dw_name"_s,  u"gg_name"_s,  u"color_name"_s, u"t_ph"_s,     u"gl_note"_s,
        u"ck_sn"_s,    u"ck_name"_s,  u"a_name"_s,   u"u_name"_s,     u"gl_fdmc"_s,
        u"t_scrq"_s,   u"g_xlh"_s,
    };
    return columns;
}

QString rangeEnd(const QString &to)
{
    const QString t = to.trimmed();
    // Exactly 10 characters after trimming, the length of a yyyy-MM-dd date, gets " 23:59:59"
    // appended; any other text, such as a date with a time, is returned unchanged.
    return t.size() == 10 ? t + u" 23:59:59"_s : t;
}

QString ledgerRowsSql(const LedgerRowQuery &query, Db::Params &params)
{
    // The goods and class join is needed for the class name or the class filter; every ledger
    // column then takes the "a." alias.
    const bool joined = query.withClassName || !query.classCode.isEmpty();
    const QString a = joined ? u"a."_s : QString();

    QStringList selected;
    for (const QString &column : query.columns) {
        Db::requireIdentifier(column, "ledgerRows");
        selected << a + column;
    }
    if (joined)
        selected << u"c.gc_name"_s;
    QString sql = u"select "_s + selected.join(u',') + u" from jxc_goodslist"_s;
    if (joined)
        sql += u" a join jxc_goods b on b.g_sn=a.g_sn join jxc_goodsclass c on c.gc_sn=b.gc_sn"_s;
    // Rows with an empty document number are left out; the from and end values are pushed next, in
    // that order.
    sql += u" where "_s + a + u"gl_djh<>'' and "_s + a + u"gl_kdrq>=? and "_s + a + u"gl_kdrq<=?"_s;
    params << query.from.trimmed() << rangeEnd(query.to);
    if (!query.classCode.isEmpty()) {
        sql += u" and b.gc_sn=?"_s;
        params << query.classCode;
    }
    // Appended after the class filter so its params follow the class code.
    sql += movementConditions(query, a, params);
    return sql + u" order by "_s + a + u"id desc"_s;
}

QString grossProfitSummarySql(const LedgerRowQuery &query, Db::Params &params)
{
    // Groups per goods and party code, then joins jxc_khxx on that code, so only groups whose
    // ghs_sn is a customer code survive. The class filter's value is pushed after the movement
    // params, matching its place after the subquery.
    QString sql = u"select d.g_sn,a.g_name,b.gc_name,a.dw_name,a.gg_name,a.color_name,d.ghs_sn,"
                  "c.kh_name,c.kh_address,d.glzcb,d.zsl,d.zje,d.zlr from "
                  "(select g_sn,ghs_sn,sum(gl_zcb) as glzcb,sum(gl_sl) as zsl,sum(gl_zje) as zje,"
                  "sum(gl_lr) as zlr from jxc_goodslist where gl_kdrq>=? and gl_kdrq<=?"_s;
    params << query.from.trimmed() << rangeEnd(query.to);
    // The empty alias fits the subquery's single table.
    sql += movementConditions(query, {}, params);
    sql += u" group by g_sn,ghs_sn) d join jxc_goods a on a.g_sn=d.g_sn "
           "join jxc_goodsclass b on b.gc_sn=a.gc_sn join jxc_khxx c on c.kh_sn=d.ghs_sn"_s;
    if (!query.classCode.isEmpty()) {
        sql += u" where b.gc_sn=?"_s;
        params << query.classCode;
    }
    return sql + u" order by d.g_sn desc,d.ghs_sn"_s;
}

Db::Rows grossProfitSummary(const LedgerRowQuery &query, Db::Connection &connection)
{
    Db::Params params;
    const QString sql = grossProfitSummarySql(query, params);
    return Db::openQuerySelect(connection, sql, params);
}

Db::Rows issueCostSummary(const LedgerRowQuery &query, Db::Connection &connection)
{
    Db::Params params;
    // Sums quantity and cost (gl_zcb, reported as zje) per goods and party name, with no
    // goods-number condition.
    QString sql = u"select b.g_sn,a.g_name,a.dw_name,a.gg_name,a.color_name,c.gc_name,b.ghs_name,"
                  "b.zsl,b.zje from (select g_sn,ghs_name,sum(gl_sl) as zsl,sum(gl_zcb) as zje "
                  "from jxc_goodslist where gl_kdrq>=? and gl_kdrq<=?"_s;
    params << query.from.trimmed() << rangeEnd(query.to);
    sql += movementConditions(query, {}, params);
    sql += u" group by g_sn,ghs_name) b join jxc_goods a on a.g_sn=b.g_sn "
           "join jxc_goodsclass c on c.gc_sn=a.gc_sn"_s;
    if (!query.classCode.isEmpty()) {
        sql += u" where a.gc_sn=?"_s;
        params << query.classCode;
    }
    return Db::openQuerySelect(connection, sql + u" order by b.g_sn,b.ghs_name"_s, params);
}

Db::Rows partyRows(PartySide side, bool withDepartments, PartyOrder order,
                   Db::Connection &connection)
{
    const bool suppliers = side == PartySide::Suppliers;
    // Any side other than Suppliers reads customers.
    const QString p = suppliers ? u"ghs"_s : u"kh"_s;
    const QString table = suppliers ? u"jxc_ghsxx"_s : u"jxc_khxx"_s;
    // Forbidden parties are excluded, with a null forbid counted as 0. Department 0 and ord = id
    // let the outer query order parties before departments.
    QString sql = u"select %1_sn as code,%1_name as name,%1_lxr as contact,%1_tele as tele,"
                  "%1_address as address,%1_jm as shortcode,0 as department,id as ord "
                  "from %2 where coalesce(%1_forbid,0)=0"_s.arg(p, table);
    // Departments get flag 1 and empty contact fields, so they follow all parties in either order.
    if (withDepartments)
        sql += u" union all select de_sn,de_name,'','','','',1,id from jxc_dept"_s;
    // The outer select drops ord, which was needed only for sorting.
    sql = u"select code,name,contact,tele,address,shortcode,department from ("_s + sql
        + (order == PartyOrder::ByCode ? u") order by department,code"_s
                                       : u") order by department,ord"_s);
    return Db::openQuerySelect(connection, sql);
}

Db::Rows ledgerRows(const LedgerRowQuery &query, Db::Connection &connection)
{
    Db::Params params;
    const QString sql = ledgerRowsSql(query, params);
    return Db::openQuerySelect(connection, sql, params);
}

} // namespace Reports
