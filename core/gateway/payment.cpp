/*
 * Builds, signs and reads the two gateway requests of a scan-code payment, and writes the record
 * each reply leaves. A request goes payFields or queryFields, then signedFields (sign over
 * signText), then requestBytes. The reply goes parseReply, then interpret, whose Outcome tells
 * recordPayment which jxc_wxfk row to insert or complete. abandoned() gives the same open outcome
 * as a need_query reply for when the cashier stops waiting. recordPayment must run inside a
 * transaction on the account set.
 */
#include "payment.h"

#include "clock.h"
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "services/session.h"

#include <QCryptographicHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace Gateway {

namespace {

const QString payService = u"unified.trade.micropay"_s;
const QString queryService = u"unified.trade.query"_s;

// The query's trade states and what the cashier reads for each.
const QHash<QString, QString> tradeStates = {
    {u"SUCCESS"_s, u"SUCCESS—支付成功"_s},
    {u"REFUND"_s, u"REFUND—转入退款"_s},
    {u"NOTPAY"_s, u"NOTPAY—未支付"_s},
    {u"CLOSED"_s, u"CLOSED—已关闭"_s},
    {u"REVOKED"_s, u"REVOKED—已冲正"_s},
    {u"USERPAYING"_s, u"USERPAYING—用户支付中"_s},
    {u"PAYERROR"_s, u"PAYERROR—支付失败(其他原因，如银行返回失败)"_s},
};

} // namespace

Merchant sessionMerchant()
{
    const Session::State &s = Session::state();
    // The brace order maps to id, key, shopName and ip.
    return {s.paramMerchantId, s.paramMerchantKey, s.companyShortName, s.localIP};
}

QString totalFee(double amount)
{
    // The fen value is rounded before it becomes text, so the total_fee that is sent carries no
    // fraction.
    return Db::numberText(Db::round(amount * 100, 0));
}

std::optional<double> payableAmount(const QString &text)
{
    bool ok = false;
    const double amount = text.trimmed().toDouble(&ok);
    // A fee that rounds to 0 fen is nothing to collect.
    if (!ok || !std::isfinite(amount) || Db::round(amount * 100, 0) <= 0)
        return std::nullopt;
    return amount;
}

Fields payFields(const Merchant &merchant, const QString &authCode, const QString &outTradeNo,
                 double amount, const QString &nonce)
{
    // The payment code is trimmed here, as recordPayment trims it, so whitespace around a scanned
    // code reaches neither the gateway nor the record.
    return {{u"auth_code"_s, authCode.trimmed()},
            {u"mch_id"_s, merchant.id},
            {u"nonce_str"_s, nonce},
            {u"body"_s, merchant.shopName},
            {u"out_trade_no"_s, outTradeNo},
            {u"total_fee"_s, totalFee(amount)},
            {u"service"_s, payService},
            {u"mch_create_ip"_s, merchant.ip}};
}

Fields queryFields(const Merchant &merchant, const QString &outTradeNo, const QString &nonce)
{
    return {{u"mch_id"_s, merchant.id},
            {u"nonce_str"_s, nonce},
            {u"out_trade_no"_s, outTradeNo},
            {u"service"_s, queryService}};
}

QString signText(const Fields &fields, const QString &key)
{
    Fields sorted = fields;
    // The sort is case-insensitive and stable, so names that differ only in case keep their list
    // order. For payFields the order comes out as auth_code, body, mch_create_ip, mch_id,
    // nonce_str, out_trade_no, service, total_fee.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Field &a, const Field &b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    // key is appended after the sort, so it always stands last, wherever its name would sort.
    sorted.append({u"key"_s, key});
    return getQueryString(sorted);
}

QString sign(const Fields &fields, const QString &key)
{
    const QByteArray digest =
        QCryptographicHash::hash(signText(fields, key).toUtf8(), QCryptographicHash::Md5);
    // toHex gives 32 lower-case hex digits for the 16-byte digest, and toUpper turns them
    // upper-case.
    return QString::fromLatin1(digest.toHex()).toUpper();
}

Fields signedFields(const Fields &fields, const QString &key)
{
    Fields out = fields;
    // The signature covers the fields without sign, and sign goes last in the body.
    out.append({u"sign"_s, sign(fields, key)});
    return out;
}

QByteArray requestBytes(const Fields &signedFields)
{
    // getXmlBody throws DbError on a bad field name, so this function can throw too.
    return QByteArray("\xEF\xBB\xBF") + getXmlBody(signedFields).toUtf8();
}

Reply parseReply(const QByteArray &text)
{
    Reply reply;
    // Whitespace-only bytes count as empty before any XML parsing happens.
    if (text.trimmed().isEmpty()) {
        reply.problem = Texts::emptyReply;
        return reply;
    }
    QXmlStreamReader reader(text);
    QHash<QString, QString> fields;
    // Depth 1 is the root, 2 its children (the fields); the text of
    // anything deeper belongs to the field it is in.
    int depth = 0;
    QString name;
    QString value;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // The depth check runs before the element is used, so the walk stops at the ninth
            // nested start element without reading further.
            if (++depth > maxReplyDepth) {
                reply.problem = Texts::tooDeep;
                return reply;
            }
            if (depth == 2) {
                // Only children of the root start a field. Deeper starts leave name and value
                // alone, so their text joins the enclosing field.
                name = reader.name().toString();
                value.clear();
            }
            break;
        case QXmlStreamReader::Characters:
            // Text directly inside the root (depth 1), such as whitespace between fields, is
            // ignored. CDATA also arrives as Characters, so split sections join into one value.
            if (depth >= 2)
                value += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            // A repeated field name keeps the later value, because insert replaces the earlier
            // one.
            if (depth == 2)
                fields.insert(name, value);
            --depth;
            break;
        default:
            break;
        }
    }
    // On a parse error the fields read so far are dropped, and wellFormed stays false.
    if (reader.hasError()) {
        reply.problem = Texts::notXml;
        return reply;
    }
    reply.wellFormed = true;
    reply.fields = std::move(fields);
    return reply;
}

Outcome interpret(const Reply &reply, Mode mode)
{
    Outcome out;
    // A failed status or a bad reply gets the fixed text for the mode and no record.
    if (!reply.wellFormed || reply.field(u"status"_s) != u"0") {
        out.message = mode == Mode::Pay ? Texts::payFailed : Texts::queryFailed;
        return out;
    }
    if (reply.field(u"result_code"_s) == u"0") {
        const QString state = reply.field(u"trade_state"_s);
        // Example: trade_state SUCCESS with total_fee 1235 reads "SUCCESS—支付成功 付款金额：1235 分" and
        // sets settles; in Query mode it also marks the open record Settled. Without a
        // trade_state, the reply counts as a completed payment and records Paid.
        if (!state.isEmpty()) {
            out.message = tradeStates.value(state) + u" 付款金额："_s
                          + reply.field(u"total_fee"_s) + u" 分"_s;
            out.settles = state == u"SUCCESS";
            if (out.settles && mode == Mode::Query)
                out.record = Outcome::Record::Settled;
        } else {
            out.message = Texts::paid;
            out.record = Outcome::Record::Paid;
        }
        return out;
    }
    // A refusal (result_code not "0") records an open payment only when need_query is "Y"; err_msg
    // is shown either way.
    if (reply.field(u"need_query"_s) == u"Y") {
        out.record = Outcome::Record::NeedsQuery;
        out.opensQuery = true;
    }
    out.message = reply.field(u"err_msg"_s);
    return out;
}

Outcome abandoned()
{
    // Same record and query offer as a need_query reply, but with an empty message.
    Outcome out;
    out.record = Outcome::Record::NeedsQuery;
    out.opensQuery = true;
    return out;
}

bool recordPayment(const Outcome &outcome, const Reply &reply, const PaymentRecord &payment,
                   const Merchant &merchant)
{
    Db::Connection &db = Db::accountSet();
    // The transaction check comes before the None case returns, so even a call that writes nothing
    // needs a Tx.
    Db::requireTx(db, "recordPayment");
    if (outcome.record == Outcome::Record::None)
        return false;

    const QString now = Clock::now().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    const QString operatorName = Session::state().curOperatorName;
    // Stored in fen and rounded like totalFee: 12.3 yuan stores 1230.
    const double fee = Db::round(payment.amount * 100, 0);
    const QString authCode = payment.authCode.trimmed();

    if (outcome.record == Outcome::Record::Paid) {
        // The paid row takes the reply's out_trade_no as both its sale number (gl_djh) and its
        // out_trade_no.
        const QString tradeNo = reply.field(u"out_trade_no"_s);
        Db::insertRow(
            db,
            u"insert into jxc_wxfk (gl_djh, auth_code, out_trade_no, total_fee, mch_create_ip, "
            u"service, err_code, err_msg, trade_type, transaction_id, out_transaction_id, mch_id, "
            u"wx_flag, wx_time, time_end, a_name) "
            u"values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {tradeNo, authCode, tradeNo, fee, merchant.ip, reply.field(u"service"_s),
             reply.field(u"err_code"_s), reply.field(u"err_msg"_s), reply.field(u"trade_type"_s),
             reply.field(u"transaction_id"_s), reply.field(u"out_transaction_id"_s), merchant.id,
             payment.opener, now, reply.field(u"time_end"_s), operatorName});
        return true;
    }

    if (outcome.record == Outcome::Record::Settled) {
        // The open payment's row, whose fields the reply that opened it
        // may have left empty, now reads as paid, so that the record list
        // no longer offers it for a query. Its amount and its time stay as
        // recorded.
        return Db::execSql(db,
                           u"update jxc_wxfk set err_msg = ?, trade_type = ?, transaction_id = ?, "
                           u"out_transaction_id = ?, time_end = ? "
                           u"where out_trade_no = ? and err_msg = ?"_s,
                           {Texts::paid, reply.field(u"trade_type"_s),
                            reply.field(u"transaction_id"_s), reply.field(u"out_transaction_id"_s),
                            reply.field(u"time_end"_s), payment.saleNumber, Texts::needsQuery})
               > 0;
    }

    if (Db::exists(db, u"select 1 from jxc_wxfk where gl_djh = ? and err_msg = ?"_s,
                   {payment.saleNumber, Texts::needsQuery}))
        return false;
    // The open row carries the window's sale number as both gl_djh and out_trade_no. The Settled
    // update later finds it by that out_trade_no together with the needsQuery err_msg.
    Db::insertRow(
        db,
        u"insert into jxc_wxfk (gl_djh, auth_code, out_trade_no, total_fee, mch_create_ip, "
        u"err_msg, trade_type, transaction_id, out_transaction_id, mch_id, wx_flag, wx_time, "
        u"time_end, a_name) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {payment.saleNumber, authCode, payment.saleNumber, fee, merchant.ip, Texts::needsQuery,
         reply.field(u"trade_type"_s), reply.field(u"transaction_id"_s),
         reply.field(u"out_transaction_id"_s), merchant.id, payment.opener, now,
         reply.field(u"time_end"_s), operatorName});
    return true;
}

} // namespace Gateway
