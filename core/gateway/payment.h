#pragma once

#include "gatewaytext.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

// The scan-code payment without its window: the two requests a cashier
// sends (a micropay with the payment code the payer's phone shows, and the
// query of a payment left open), their signature, the reading of the
// gateway's reply, and the payment records (jxc_wxfk) a reply leaves.
//
// Life of one payment attempt:
//   idle -> request sent -> failed      (status not "0", a bad reply)
//                        -> refused     (result_code not "0": err_msg shown)
//                        -> paid        (a record is written)
//                        -> open        (need_query "Y": a "需要查询" record,
//                                        the query command is offered)
//                        -> abandoned   (the cashier stopped waiting: the
//                                        gateway may have taken the money, so
//                                        it is recorded and offered as open)
//   open -> query -> settled when trade_state is "SUCCESS": the open record
//                    reads "支付成功" and takes the reply's order numbers,
//                    trade type and time.
namespace Gateway {

enum class Mode { Pay, Query };

// What the merchant sends with every request: the gateway's merchant id and
// signing key, the shop's short name (the payment's body) and the address
// of this machine.
struct Merchant
{
    QString id;
    QString key;
    QString shopName;
    QString ip;
};
// The logged-in session's merchant (paramMerchantId, paramMerchantKey,
// companyShortName, localIP).
Merchant sessionMerchant();

// The amount in fen as integer text: round(amount x 100, 0); 12.345 gives
// "1235", 0.29 gives "29" (never "28.999999999999996").
QString totalFee(double amount);
// The amount the cashier typed, when it is a number above 0.
std::optional<double> payableAmount(const QString &text);

// The request fields, in the order the body lists them, without sign.
Fields payFields(const Merchant &merchant, const QString &authCode, const QString &outTradeNo,
                 double amount, const QString &nonce);
Fields queryFields(const Merchant &merchant, const QString &outTradeNo, const QString &nonce);

// The signing text: the fields sorted by name, then key=<merchant key>,
// joined by getQueryString.
QString signText(const Fields &fields, const QString &key);
// Upper-case hex MD5 of the signing text's UTF-8 bytes.
QString sign(const Fields &fields, const QString &key);
// The fields with sign appended.
Fields signedFields(const Fields &fields, const QString &key);
// What is posted: the UTF-8 byte-order mark and getXmlBody in UTF-8.
QByteArray requestBytes(const Fields &signedFields);

// The fields of a reply: the text of each child element of the root, by
// name (a child with children of its own reads as all the text within it);
// a missing element reads as "". wellFormed is false for a reply that is
// empty, not well-formed XML or nested deeper than maxReplyDepth, and
// problem then says which. The reply is walked, never recursed into, so no
// nesting can exhaust the stack.
inline constexpr int maxReplyDepth = 8;
struct Reply
{
    bool wellFormed = false;
    QString problem;
    QHash<QString, QString> fields;
    QString field(const QString &name) const { return fields.value(name); }
};
Reply parseReply(const QByteArray &text);

// What a reply means to the window.
struct Outcome
{
    // Settled: the open payment's record takes the reply's details.
    enum class Record { None, Paid, NeedsQuery, Settled };
    QString message;             // shown (系统提示)
    Record record = Record::None;
    bool opensQuery = false;     // the payment is open: offer the query
    bool settles = false;        // an open payment was paid after all
};
Outcome interpret(const Reply &reply, Mode mode);

// One payment record as the window hands it over.
struct PaymentRecord
{
    QString saleNumber;  // the sale's number as the window shows it
    QString authCode;    // trimmed
    double amount = 0;   // yuan; stored in fen
    QString opener;      // the opening window's word ("spxs"), wx_flag
};

// The outcome of a payment request the cashier stopped waiting for: open,
// recorded as needing a query, the query offered.
Outcome abandoned();

// Writes the record the outcome asks for (Tx required): a paid payment
// always; an open one only when the sale has no open record yet, so that
// querying one payment again and again records it once; a settled one
// completes the open record of the sale (its out_trade_no) in one
// statement: err_msg becomes "支付成功" and the reply's trade_type,
// transaction_id, out_transaction_id and time_end are written; no row is
// added. Returns true when a row was written or completed.
bool recordPayment(const Outcome &outcome, const Reply &reply, const PaymentRecord &payment,
                   const Merchant &merchant);

// The texts the payment shows.
namespace Texts {
inline const QString caption = QStringLiteral("微信支付宝付款");
inline const QString noAuthCode = QStringLiteral("授权码不能为空！");
inline const QString noAmount = QStringLiteral("付款金额必须大于0！");
inline const QString transportError = QStringLiteral("错误提示: ");
inline const QString payFailed = QStringLiteral("支付失败");
inline const QString queryFailed = QStringLiteral("查询失败");
inline const QString paid = QStringLiteral("支付成功");
inline const QString needsQuery = QStringLiteral("需要查询");
inline const QString notXml = QStringLiteral("支付网关的回复不是有效的 XML");
inline const QString emptyReply = QStringLiteral("支付网关的回复是空的");
inline const QString tooDeep = QStringLiteral("支付网关的回复层次过多（超过 8 层）");
} // namespace Texts

} // namespace Gateway
