#include "summary.h"

#include "reports/statistics.h"
#include "services/text.h"

using namespace Qt::Literals::StringLiterals;

namespace Reports {

namespace {

const QString placeholder = u"'00000000'"_s;

// The id of the goods' last ledger row whose date satisfies `condition`
// (a seek over (g_sn, gl_kdrq, id)).
QString lastRowId(const QString &condition)
{
    return u"(select x.id from jxc_goodslist x where x.g_sn=g.g_sn and "_s + condition
        + u" order by x.gl_kdrq desc, x.id desc limit 1)"_s;
}

} // namespace

QString movementSummarySql(const MovementSummaryQuery &query, Db::Params &params)
{
    const QString from = query.from.trimmed();
    const QString to = rangeEnd(query.to);

    // The goods the summary may list: the goods records with their class.
    QString sql = u"with g as (select b.g_sn,b.g_name,b.dw_name,b.gg_name,b.color_name,c.gc_name "
                  "from jxc_goods b join jxc_goodsclass c on c.gc_sn=b.gc_sn where 1=1"_s;
    sql += Text::containsCondition({u"b.g_sn"_s, u"b.g_jm"_s, u"b.g_name"_s, u"b.gg_name"_s},
                                   query.keyword, params);
    if (!query.classCode.isEmpty()) {
        sql += u" and b.gc_sn=?"_s;
        params << query.classCode;
    }
    sql += u")"_s;

    // The range's receipts and issues per goods, in one pass over the range.
    // Grouped by +g_sn: walking the (g_sn, gl_kdrq, id) index in goods
    // order to spare the sort reads the table in index order, three times
    // slower over the whole ledger than a scan and a sort.
    const QString receipt = u"(l.gl_flag in ('cj','xt','lt','sc') or l.gl_flag='xs' and l.gl_sl<0)"_s;
    const QString issue = u"(l.gl_flag in ('ct','ly','st') or l.gl_flag='xs' and l.gl_sl>0)"_s;
    const QString returnAtCost = u"(l.gl_flag='xt' or l.gl_flag='xs' and l.gl_sl<0)"_s;
    const QString saleAtCost = u"(l.gl_flag='xs' and l.gl_sl>0)"_s;
    const QString own = u"l.g_sn<>"_s + placeholder;
    const QString discount = u"l.g_sn="_s + placeholder;

    QString receiptAmount = u"when "_s + own + u" and "_s + receipt + u" then abs(l.gl_zje) "_s;
    QString issueAmount = u"when "_s + own + u" and "_s + issue + u" then abs(l.gl_zje) "_s;
    if (query.atCost) {
        receiptAmount.prepend(u"when "_s + own + u" and "_s + returnAtCost + u" then abs(l.gl_zcb) "_s);
        issueAmount.prepend(u"when "_s + own + u" and "_s + saleAtCost + u" then abs(l.gl_zcb) "_s);
    }
    sql += u", m as (select l.g_sn,"_s
           u"sum(case when "_s + own + u" and "_s + receipt + u" then abs(l.gl_sl) "_s
           u"when "_s + own + u" and l.gl_flag='pd' then l.gl_sl else 0 end) as rksl,"_s
           u"sum(case "_s + receiptAmount + u"when "_s + own + u" and l.gl_flag='pd' then l.gl_zje "_s
           u"when "_s + discount + u" and l.gl_flag='cj' then l.gl_zje else 0 end) as rkzje,"_s
           u"sum(case when "_s + own + u" and "_s + issue + u" then abs(l.gl_sl) else 0 end) as cksl,"_s
           u"sum(case "_s + issueAmount + u"when "_s + discount
        + u" and l.gl_flag='xs' then l.gl_zje else 0 end) as ckzje,"_s
           u"max(case when "_s + discount + u" and l.gl_flag in ('cj','xs') then 1 else 0 end) as disc "_s
           u"from jxc_goodslist l where l.gl_kdrq>=? and l.gl_kdrq<=? group by +l.g_sn)"_s;
    params << from << to;

    // The last row of each goods up to the end (in the range with
    // periodOnly) and before the range.
    QString closing = u"x.gl_kdrq<=?"_s;
    if (query.periodOnly)
        closing = u"x.gl_kdrq>=? and "_s + closing;
    sql += u", s as (select g.*,"_s + lastRowId(closing) + u" as cid,"_s + lastRowId(u"x.gl_kdrq<?"_s)
        + u" as oid from g where g.g_sn<>"_s + placeholder + u")"_s;
    if (query.periodOnly)
        params << from;
    params << to << from;

    const QString figures = u"coalesce(m.rksl,0) as rksl,coalesce(m.rkzje,0) as rkzje,"_s
                            u"coalesce(m.cksl,0) as cksl,coalesce(m.ckzje,0) as ckzje"_s;
    sql += u" select s.g_sn,s.g_name,s.dw_name,s.gg_name,s.color_name,s.gc_name,"_s
           u"coalesce(o.gl_kc,0) as gl_kc,coalesce(o.gl_kczje,0) as gl_kczje,"_s
        + figures
        + u",coalesce(c.gl_kc,0) as glkc,coalesce(c.gl_kczje,0) as glkczje "_s
          u"from s join jxc_goodslist c on c.id=s.cid left join jxc_goodslist o on o.id=s.oid "_s
          u"left join m on m.g_sn=s.g_sn"_s;
    // The discount goods: its amounts only, when it has discount rows.
    sql += u" union all select g.g_sn,g.g_name,g.dw_name,g.gg_name,g.color_name,g.gc_name,0,0,"_s
        + figures + u",0,0 from g join m on m.g_sn=g.g_sn where g.g_sn="_s + placeholder
        + u" and m.disc=1"_s;
    return sql + u" order by 1"_s;
}

Db::Rows movementSummary(const MovementSummaryQuery &query, Db::Connection &connection)
{
    Db::Params params;
    const QString sql = movementSummarySql(query, params);
    return Db::openQuerySelect(connection, sql, params);
}

} // namespace Reports
