#include "paymentrecords.h"

#include "db/sql.h"
#include "db/tx.h"
#include "services/text.h"

using namespace Qt::Literals::StringLiterals;

namespace Gateway {

Db::Rows paymentRecords(const RecordQuery &query, Db::Connection &connection)
{
    // The dates are texts "yyyy-MM-dd HH:mm:ss": the end of the range is the
    // last second of its day, so a record at 18:00 of that day is inside.
    Db::Params params{query.from.trimmed().left(10), query.to.trimmed().left(10) + u" 23:59:59"_s};
    QString sql = u"select *, total_fee / 100.0 as xsje, refund_fee / 100.0 as thje "
                  u"from jxc_wxfk where wx_time >= ? and wx_time <= ?"_s;
    sql += Text::containsCondition({u"gl_djh"_s, u"a_name"_s}, query.key, params);
    switch (query.kind) {
    case PayKind::All:
        break;
    case PayKind::WeChat:
        sql += u" and (trade_type like '%weixin%' or trade_type = '' or trade_type is null)"_s;
        break;
    case PayKind::Alipay:
        sql += u" and trade_type like '%alipay%'"_s;
        break;
    }
    sql += u" order by id desc"_s;
    return Db::openQuerySelect(connection, sql, params);
}

bool deletePaymentRecord(qint64 id, Db::Connection &connection)
{
    Db::requireTx(connection, "deletePaymentRecord");
    return Db::execSql(connection, u"delete from jxc_wxfk where id = ?"_s, {id}) > 0;
}

} // namespace Gateway
