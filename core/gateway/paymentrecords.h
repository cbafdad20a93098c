#pragma once

#include "db/datamodule.h"
#include "db/rows.h"

#include <QString>

// The scan-code payment records (jxc_wxfk) as the record query lists them,
// and their delete. The records are written by the payment (payment.h); the
// amounts are stored in fen and read here in yuan.
namespace Gateway {

// Which wallet paid: every record, those of WeChat Pay ("weixin" in the
// trade type, and records without a trade type, which a payment still
// awaiting its query may have), or those of Alipay ("alipay").
enum class PayKind { All, WeChat, Alipay };

struct RecordQuery
{
    QString from;           // "yyyy-MM-dd"
    QString to;             // "yyyy-MM-dd"; every time of that day is inside
    QString key;            // matched within the number or the operator; "" for all
    PayKind kind = PayKind::All;
};

// Every column of the records in the range (wx_time compared as text), plus
// xsje = total_fee / 100 and thje = refund_fee / 100 (yuan), newest first
// (id descending). The key is trimmed and matched as typed or as stored
// texts escape it.
Db::Rows paymentRecords(const RecordQuery &query, Db::Connection &connection = Db::accountSet());

// Deletes the record `id` (Tx required). False when it was gone already.
bool deletePaymentRecord(qint64 id, Db::Connection &connection = Db::accountSet());

} // namespace Gateway
