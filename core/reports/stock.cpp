/*
 * Builds and runs the read-only statements of the stock reports: the current stock of the goods
 * records and the stock ledger row by row for a date range. Each *Sql function writes the
 * statement text and appends its values to `params` in the same order as their placeholders
 * appear, and the matching run function binds them and opens the select on the given connection.
 * The movement detail chooses its goods through a subquery built from the keyword and class, and
 * takes the end of its range from rangeEnd.
 */
#include "stock.h"

#include "reports/statistics.h"
#include "services/text.h"

using namespace Qt::Literals::StringLiterals;

namespace Reports {

namespace {

// " and (<column>=? or ...)" over the columns, for the text as typed and,
// when that differs, as stored texts escape it.
QString equalsCondition(const QStringList &columns, const QString &typed, Db::Params &params)
{
    // A keyword that is empty or only whitespace adds no condition and no value.
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    QStringList forms{text};
    // When the stored escaping of the text differs from the text as typed, both forms are tested,
    // so a value kept escaped in the table still matches.
    if (const QString escaped = Text::sanitizeText(text); escaped != text)
        forms << escaped;
    QStringList tests;
    // Values are appended column by column, each column's forms in turn, matching the order of the
    // placeholders: four columns and two forms give eight tests and eight values.
    for (const QString &column : columns) {
        for (const QString &form : std::as_const(forms)) {
            tests << column + u"=?"_s;
            params << form;
        }
    }
    return u" and ("_s + tests.join(u" or "_s) + u')';
}

} // namespace

const QStringList &stockColumns()
{
    // Built once on first use and shared by every call.
    static const QStringList columns = {
        u"g_sn"_s,   u"g_name"_s, u"dw_name"_s, u"gg_name"_s, u"g_kc"_s,    u"g_pjjj"_s,
        u"g_jj"_s,   u"g_zdkc"_s, u"color_name"_s, u"hj_name"_s, u"g_sccs"_s, u"g_bz"_s,
        u"g_sj"_s,   u"g_jm"_s,   u"g_sptm"_s,  u"g_jy"_s,    u"g_tjsp"_s,  u"g_clxs"_s,
        u"g_dzll"_s, u"g_tcje"_s, u"g_bzq"_s,   u"g_tym"_s,   u"g_yjlx"_s,
    };
    return columns;
}

QString stockQuerySql(const QString &classCode, const QString &keyword,
                      std::optional<StockRange> range, Db::Params &params)
{
    QStringList selected;
    for (const QString &column : stockColumns())
        selected << u"a."_s + column;
    // hsje and kcpjje are computed per goods row from its stock and its two prices; only goods
    // with an existing class row are kept by the join.
    QString sql = u"select "_s + selected.join(u',')
        + u",b.gc_name,a.g_kc*a.g_jj as hsje,a.g_kc*a.g_pjjj as kcpjje "_s
          u"from jxc_goods a join jxc_goodsclass b on b.gc_sn=a.gc_sn "_s
          u"where a.g_sn<>'00000000' and coalesce(a.g_jy,0)=0 and substr(a.gc_sn,1,length(?))=?"_s;
    // The same class code fills both placeholders. With "" the prefix of length 0 is the empty
    // text and equals it, so every class is kept; with "01" the classes 01, 0101 and so on are
    // kept.
    params << classCode << classCode;
    sql += Text::containsCondition({u"a.g_sn"_s, u"a.g_name"_s, u"a.g_jm"_s, u"a.gg_name"_s,
                                    u"a.dw_name"_s, u"a.color_name"_s, u"a.g_sptm"_s},
                                   keyword, params);
    // Both ends are included; without a range every stock level is listed.
    if (range) {
        sql += u" and a.g_kc>=? and a.g_kc<=?"_s;
        params << range->low << range->high;
    }
    return sql + u" order by a.g_sn"_s;
}

Db::Rows stockQuery(const QString &classCode, const QString &keyword,
                    std::optional<StockRange> range, Db::Connection &connection)
{
    Db::Params params;
    const QString sql = stockQuerySql(classCode, keyword, range, params);
    return Db::openQuerySelect(connection, sql, params);
}

QString movementDetailSql(const MovementDetailQuery &query, Db::Params &params)
{
    // The goods the keyword and class choose, by their records.
    QString goods = u"select n.g_sn from jxc_goods n join jxc_goodsclass m on m.gc_sn=n.gc_sn "
                    "where 1=1"_s;
    const QStringList keywordColumns{u"n.g_sn"_s, u"n.g_jm"_s, u"n.g_name"_s, u"n.gg_name"_s};
    // With `exact` the keyword must equal one of the four columns; otherwise one of them must
    // contain it.
    goods += query.exact ? equalsCondition(keywordColumns, query.keyword, params)
                         : Text::containsCondition(keywordColumns, query.keyword, params);
    // An exact class only; unlike stockQuery, sub-classes are not included.
    if (!query.classCode.isEmpty()) {
        goods += u" and m.gc_sn=?"_s;
        params << query.classCode;
    }

    // Every listed flag falls into one of the four groups; a sale (xs) of negative quantity counts
    // as a receipt back and a sale of 0 or more as an issue, and pd keeps its own sign as a plain
    // receipt.
    const QString receipt = u"(c.gl_flag in ('qc','cj','pd','sc'))"_s;
    const QString receiptBack = u"(c.gl_flag in ('xt','lt') or c.gl_flag='xs' and c.gl_sl<0)"_s;
    const QString issue = u"(c.gl_flag='ly' or c.gl_flag='xs' and c.gl_sl>=0)"_s;
    const QString issueBack = u"(c.gl_flag in ('ct','st'))"_s;
    const QString sale = u"(c.gl_flag='xs' and c.gl_sl>=0)"_s;
    const QString saleBack = u"(c.gl_flag='xt' or c.gl_flag='xs' and c.gl_sl<0)"_s;

    // The figures of one side: the row's own for `plain`, negated for
    // `back`, and at cost for the sales rows `costRows` where asked.

    const auto side = [&](const QString &plain, const QString &back, const QString &costRows,
                          bool costNegated, const QString &prefix) {
        QStringList out;
        const auto one = [&](const QString &value, const QString &negated, const QString &cost,
                             const QString &name) {
            // The cost branch is written first so that it wins over the plain and back branches.
            // At cost, an xs row with quantity -2 matches the sales returns on the receipt side:
            // rksl = 2 and rkje = abs(gl_zcb), while the issue side gives 0.
            QString e = u"case "_s;
            if (query.atCost)
                e += u"when "_s + costRows + u" then "_s + cost + u' ';
            e += u"when "_s + plain + u" then "_s + value + u" when "_s + back + u" then "_s + negated
                + u" else 0 end as "_s + prefix + name;
            out << e;
        };
        // The price is shown unsigned on both branches; at cost it is the cost price gl_cbj.
        one(u"c.gl_dj"_s, u"c.gl_dj"_s, u"c.gl_cbj"_s, u"dj"_s);
        // Only the receipt side negates at cost, since its cost rows (sales returns) carry a
        // negative quantity.
        one(u"c.gl_sl"_s, u"-c.gl_sl"_s, costNegated ? u"-c.gl_sl"_s : u"c.gl_sl"_s, u"sl"_s);
        one(u"c.gl_zje"_s, u"-c.gl_zje"_s, costNegated ? u"abs(c.gl_zcb)"_s : u"c.gl_zcb"_s,
            u"je"_s);
        return out.join(u',');
    };

    // dnote splits xs by the sign of the quantity into a sales return or a sale, matching the
    // receipt and issue groups.
    QString sql = u"select c.id,c.gl_flag,c.gl_djh,c.gl_kdrq,c.g_sn,c.g_name,c.ghs_name,"_s
                  u"c.gl_sqsl,c.gl_sqje,c.gl_kc,c.gl_pjjj,c.gl_kczje,c.a_name,c.gl_checker,"_s
                  u"c.gl_chkrq,c.t_ph,"_s
                  u"case c.gl_flag when 'qc' then '期初数' when 'cj' then '采购入库单' "_s
                  u"when 'ct' then '采购退货单' when 'pd' then '库存盘点单' "_s
                  u"when 'sc' then '生产入库单' when 'st' then '次品返工单' "_s
                  u"when 'ly' then '部门领用单' when 'lt' then '部门退回单' when 'xt' then '顾客退货单' "_s
                  u"when 'xs' then case when c.gl_sl<0 then '顾客退货单' else '商品销售单' end "_s
                  u"end as dnote,"_s
        + side(receipt, receiptBack, saleBack, true, u"rk"_s) + u','
        + side(issue, issueBack, sale, false, u"ck"_s)
        + u",a.gc_name,a.dw_name,a.gg_name,a.color_name from jxc_goodslist c "_s
          u"join (select n.g_sn,m.gc_name,n.dw_name,n.gg_name,n.color_name from jxc_goods n "_s
          u"join jxc_goodsclass m on m.gc_sn=n.gc_sn) a on a.g_sn=c.g_sn "_s
          u"where c.g_sn in ("_s
        + goods
        + u") and c.gl_kdrq>=? and c.gl_kdrq<=? and (c.gl_flag in "_s
          u"('cj','ct','xs','xt','pd','sc','st','ly','lt') or c.gl_flag='qc' and c.gl_sl<>0) "_s
          u"order by c.g_sn,c.gl_kdrq,c.id"_s;
    // These values come after the goods subquery's values because the subquery text precedes the
    // date placeholders.
    params << query.from.trimmed() << rangeEnd(query.to);
    return sql;
}

Db::Rows movementDetail(const MovementDetailQuery &query, Db::Connection &connection)
{
    Db::Params params;
    const QString sql = movementDetailSql(query, params);
    return Db::openQuerySelect(connection, sql, params);
}

} // namespace Reports
