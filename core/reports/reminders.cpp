/*
 * Builds and runs the two reads shown at login: goods below their minimum stock, and customers
 * with an open balance. Each *Sql function returns statement text and appends its bound values to
 * params, and the wrapper runs it on the connection. The rounding places are put into the text
 * from an int, never from input.
 */
#include "reminders.h"

#include "db/sql.h"
#include "services/session.h"
#include "services/text.h"

using namespace Qt::Literals::StringLiterals;

namespace Reports {

namespace {

int orLogin(int decimals, int login)
{
    // A negative value means the login's setting, which is not capped; an explicit value is capped
    // at 10. For example, 12 gives 10, 3 gives 3, and -1 gives the login value.
    return decimals >= 0 ? qMin(decimals, 10) : login;
}

} // namespace

QString lowStockGoodsSql(const QString &keyword, int quantityDecimals, Db::Params &params)
{
    const QString places =
        QString::number(orLogin(quantityDecimals, Session::state().paramQtyDecimals));
    // Both sides are rounded alike; at 2 places, 4.999 against 5 compares 5.00 < 5.00, which is
    // false. A null stock or minimum counts as 0, and a null g_jy counts as enabled.
    QString sql = u"select g_sn,g_name,dw_name,gg_name,color_name,g_zdkc,g_kc as kc from jxc_goods "
                  "where round(coalesce(g_kc,0),%1)<round(coalesce(g_zdkc,0),%1) "
                  "and g_sn<>'00000000' and coalesce(g_jy,0)=0"_s.arg(places);
    sql += Text::containsCondition({u"g_sn"_s, u"g_name"_s, u"g_jm"_s, u"gg_name"_s}, keyword, params);
    return sql + u" order by g_kc,g_sn"_s;
}

Db::Rows lowStockGoods(const QString &keyword, int quantityDecimals, Db::Connection &connection)
{
    Db::Params params;
    const QString sql = lowStockGoodsSql(keyword, quantityDecimals, params);
    return Db::openQuerySelect(connection, sql, params);
}

QString customerBalancesSql(const std::optional<QString> &customer, int moneyDecimals,
                            Db::Params &params)
{
    const QString places =
        QString::number(orLogin(moneyDecimals, Session::state().paramMoneyDecimals));
    // The latest row of each customer walks the (k_type, k_ghskh, k_rq, id)
    // index backwards: one step per customer.
    QString sql = u"select a.id,a.gl_djh,a.k_rq,a.k_ljje,a.k_fkfs,a.k_djtxt,a.k_note,a.k_ghskh,"
                  "b.kh_name,b.kh_tele,b.kh_address from jxc_khxx b join jxc_ysyfk a on a.id="
                  "(select y.id from jxc_ysyfk y where y.k_type='kh' and y.k_ghskh=b.kh_sn "
                  "order by y.k_rq desc, y.id desc limit 1) "
                  "where coalesce(b.kh_forbid,0)=0 and round(coalesce(a.k_ljje,0),%1)<>0"_s.arg(places);
    // Any present customer, even "", adds the equality filter.
    if (customer) {
        sql += u" and b.kh_sn=?"_s;
        params << *customer;
    }
    return sql + u" order by a.k_ghskh,a.k_rq,a.id"_s;
}

Db::Rows customerBalances(const std::optional<QString> &customer, int moneyDecimals,
                          Db::Connection &connection)
{
    Db::Params params;
    const QString sql = customerBalancesSql(customer, moneyDecimals, params);
    return Db::openQuerySelect(connection, sql, params);
}

} // namespace Reports
