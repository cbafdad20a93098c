// The scan-code payment without its window: signing, the request body, the
// fee in fen, the reading of replies and the payment records they leave.
#include "clock.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "gateway/payment.h"
#include "services/session.h"

#include <stdexcept>

namespace {

using namespace Qt::StringLiterals;
using Gateway::Mode;
using Gateway::Outcome;

// Merchant shared by every case. The expected sign texts show its first value as mch_id, its
// second as the key appended last, its third as body and its fourth as mch_create_ip.
const Gateway::Merchant merchant{u"100520000001"_s, u"TESTKEY123"_s, u"测试商店"_s, u"127.0.0.1"_s};

// The sign text sorts the field names alphabetically, joins them as name=value pairs with '&' and
// appends "&key=" and the merchant key. The digest of that text is pinned, so any change to field
// names, trimming, fee formatting or order changes both expectations.
TEST(GatewayPayment, SignsThePaymentAndTheQuery)
{
    // The auth code is passed with spaces around it; the expected text has none, so payFields
    // trims it. An amount of 12.34 becomes total_fee=1234.
    const Gateway::Fields pay =
        Gateway::payFields(merchant, u" 134567890123456789 "_s, u"XS25010110001"_s, 12.34,
                           u"0123456789abcdefghijABCDEFGHIJkl"_s);
    EXPECT_EQ(Gateway::signText(pay, merchant.key),
              u"auth_code=134567890123456789&body=测试商店&mch_create_ip=127.0.0.1&mch_id=100520000001"
              u"&nonce_str=0123456789abcdefghijABCDEFGHIJkl&out_trade_no=XS25010110001"
              u"&service=unified.trade.micropay&total_fee=1234&key=TESTKEY123"_s);
    EXPECT_EQ(Gateway::sign(pay, merchant.key), u"E149FD9DBBC5E0ED58FFE05E7ACF61A7"_s);

    // The query uses its own nonce and carries no auth code, amount or body, so its digest differs
    // from the payment's.
    const Gateway::Fields query =
        Gateway::queryFields(merchant, u"XS25010110001"_s, u"ZYXWVUTSRQPONMLKJIHGFEDCBA987654"_s);
    EXPECT_EQ(Gateway::sign(query, merchant.key), u"1BC1152580E7AC490F797005B1690938"_s);
}

// The body is not alphabetical: fields appear in the order the *Fields builders add them, and
// signedFields puts sign after them.
TEST(GatewayPayment, BodyListsTheFieldsInRequestOrderWithSignLast)
{
    const Gateway::Fields pay = Gateway::signedFields(
        Gateway::payFields(merchant, u"134567890123456789"_s, u"XS25010110001"_s, 12.34,
                           u"0123456789abcdefghijABCDEFGHIJkl"_s),
        merchant.key);
    // requestBytes starts with the UTF-8 byte order mark and writes "<xml> " with a space. Every
    // value is wrapped in CDATA, and the UTF-8 encoded merchant name goes into body.
    const QByteArray bytes = Gateway::requestBytes(pay);
    const QByteArray expected =
        "\xEF\xBB\xBF<xml> <auth_code><![CDATA[134567890123456789]]></auth_code>"
        "<mch_id><![CDATA[100520000001]]></mch_id>"
        "<nonce_str><![CDATA[0123456789abcdefghijABCDEFGHIJkl]]></nonce_str>"
        "<body><![CDATA[" + u"测试商店"_s.toUtf8() + "]]></body>"
        "<out_trade_no><![CDATA[XS25010110001]]></out_trade_no>"
        "<total_fee><![CDATA[1234]]></total_fee>"
        "<service><![CDATA[unified.trade.micropay]]></service>"
        "<mch_create_ip><![CDATA[127.0.0.1]]></mch_create_ip>"
        "<sign><![CDATA[E149FD9DBBC5E0ED58FFE05E7ACF61A7]]></sign></xml>";
    EXPECT_EQ(bytes, expected);

    // The query carries only five fields, so mch_id, nonce_str, out_trade_no and service are all
    // that is signed.
    const Gateway::Fields query = Gateway::signedFields(
        Gateway::queryFields(merchant, u"XS25010110001"_s, u"ZYXWVUTSRQPONMLKJIHGFEDCBA987654"_s),
        merchant.key);
    QStringList names;
    for (const Gateway::Field &f : query)
        names << f.name;
    EXPECT_EQ(names.join(u','), u"mch_id,nonce_str,out_trade_no,service,sign"_s);
}

// totalFee rounds to the nearest fen rather than truncating. 0.29, 1.13 and 19.99 have no exact
// double, and their product with 100 lands just below the whole fen, yet they still give 29, 113
// and 1999. 12.345 gives 1235 and 0.005 gives 1. 1e6 gives plain digits, with no exponent.
TEST(GatewayPayment, FeeIsTheAmountInWholeFen)
{
    struct Case
    {
        double amount;
        QString fee;
    };
    const QList<Case> cases = {
        {0.29, u"29"_s},   {1.13, u"113"_s},   {19.99, u"1999"_s}, {12.345, u"1235"_s},
        {12.34, u"1234"_s}, {0.005, u"1"_s},   {1e6, u"100000000"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(Gateway::totalFee(c.amount), c.fee);
    }
}

// payableAmount trims blanks (" 5 " reads as 5). It refuses zero, negatives, empty text, words, a
// comma as decimal point, amounts under a fen such as 0.004, and inf and nan.
TEST(GatewayPayment, OnlyANumberWorthAFenIsPayable)
{
    struct Case
    {
        QString text;
        std::optional<double> amount;
    };
    const QList<Case> cases = {
        {u"12.34"_s, 12.34}, {u" 5 "_s, 5.0},       {u"0"_s, std::nullopt},
        {u"-3"_s, std::nullopt}, {u""_s, std::nullopt}, {u"abc"_s, std::nullopt},
        {u"1,5"_s, std::nullopt}, {u"0.004"_s, std::nullopt}, {u"inf"_s, std::nullopt},
        {u"nan"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Gateway::payableAmount(c.text), c.amount);
    }
}

// Builds a reply with no declaration or BOM. Each name/value pair becomes a CDATA child of <xml>,
// in the order given.
QByteArray xml(std::initializer_list<std::pair<const char *, const char *>> fields)
{
    QByteArray out = "<xml>";
    for (const auto &[name, value] : fields)
        out += QByteArray("<") + name + "><![CDATA[" + value + "]]></" + name + ">";
    return out + "</xml>";
}

// Replies are read whether the text sits in CDATA or in plain element content, and after a BOM and
// an XML declaration. A child that is absent reads as an empty string, not as an error.
TEST(GatewayPayment, ReplyFieldsAreTheRootsChildrenAndMissingOnesAreEmpty)
{
    const Gateway::Reply reply =
        Gateway::parseReply("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<xml><status>0</status><err_msg><![CDATA[需要用户输入支付密码]]></err_msg>"
                            "<total_fee>1234</total_fee></xml>");
    EXPECT_TRUE(reply.wellFormed);
    EXPECT_EQ(reply.field(u"status"_s), u"0"_s);
    EXPECT_EQ(reply.field(u"err_msg"_s), u"需要用户输入支付密码"_s);
    EXPECT_EQ(reply.field(u"trade_type"_s), u""_s);

    // An empty reply, a mismatched tag, plain text and an unclosed root all count as malformed and
    // leave no fields at all.
    for (const QByteArray &bad : {QByteArray(), QByteArray("<xml><status>0</xml>"),
                                  QByteArray("not xml"), QByteArray("<xml><status>0</status>")}) {
        SCOPED_TRACE(bad.toStdString());
        const Gateway::Reply r = Gateway::parseReply(bad);
        EXPECT_FALSE(r.wellFormed);
        EXPECT_TRUE(r.fields.isEmpty());
    }
}

// Wraps text in depth pairs of <a>. Put inside <xml>, nested(n) gives n + 1 levels, because the
// root counts as level 1.
QByteArray nested(int depth, const QByteArray &text = "x")
{
    QByteArray out;
    for (int i = 0; i < depth; ++i)
        out += "<a>";
    out += text;
    for (int i = 0; i < depth; ++i)
        out += "</a>";
    return out;
}

// The reply is walked with a depth limit: no nesting reaches the stack, and
// every refusal says why.
TEST(GatewayPayment, AReplyIsReadToAFewLevelsAndARefusalSaysWhy)
{
    struct Case
    {
        const char *why;
        QByteArray reply;
        QString problem;     // "" read
        QString status;      // the status field when read
    };
    // Whitespace alone counts as an empty reply. nested(7) inside the root is 8 levels and is
    // read; nested(8) is 9 and refused, also when it sits beside a valid status field. A field
    // with children reads as its text pieces joined in document order: "0", "1" and the CDATA "2"
    // give "012".
    const QList<Case> cases = {
        {"empty", {}, u"支付网关的回复是空的"_s, {}},
        {"blanks", " \r\n", u"支付网关的回复是空的"_s, {}},
        {"not xml", "not xml", u"支付网关的回复不是有效的 XML"_s, {}},
        {"unclosed", "<xml><status>0</status>", u"支付网关的回复不是有效的 XML"_s, {}},
        {"60,000 levels", nested(60000), u"支付网关的回复层次过多（超过 8 层）"_s, {}},
        {"60,000 levels inside a field", "<xml><status>0</status>" + nested(60000) + "</xml>",
         u"支付网关的回复层次过多（超过 8 层）"_s, {}},
        {"9 levels", "<xml><status>0</status>" + nested(8) + "</xml>",
         u"支付网关的回复层次过多（超过 8 层）"_s, {}},
        {"8 levels", "<xml><status>0</status>" + nested(7) + "</xml>", u""_s, u"0"_s},
        {"a field with children reads as its text",
         "<xml><status>0<b>1</b><c><![CDATA[2]]></c></status></xml>", u""_s, u"012"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const Gateway::Reply r = Gateway::parseReply(c.reply);
        EXPECT_EQ(r.problem, c.problem);
        EXPECT_EQ(r.wellFormed, c.problem.isEmpty());
        EXPECT_EQ(r.field(u"status"_s), c.status);
        // A refused reply always reads as the plain payment failure and asks for no record, so the
        // record step writes nothing for it.
        if (!r.wellFormed) {
            EXPECT_TRUE(r.fields.isEmpty());
            EXPECT_EQ(Gateway::interpret(r, Mode::Pay).message, u"支付失败"_s);
            EXPECT_EQ(Gateway::interpret(r, Mode::Pay).record, Outcome::Record::None);
        }
    }
}

// interpret chooses a case from status, result_code, need_query and trade_state. A status other
// than "0", no reply and a malformed reply all give the mode's own failure message. In payment
// mode, a result_code of "0" gives Paid. A result_code of "1" gives err_msg as the message, and it
// opens a query only when need_query is "Y".
TEST(GatewayPayment, InterpretsEachKindOfReply)
{
    using R = Outcome::Record;
    struct Case
    {
        const char *why;
        QByteArray reply;
        Mode mode;
        QString message;
        R record;
        bool opensQuery;
        bool settles;
    };
    // A payment reply has no trade_state; in Pay mode it records Paid without settling.
    const QByteArray paid = xml({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "X1"}});
    const QByteArray open = xml({{"status", "0"}, {"result_code", "1"}, {"need_query", "Y"},
                                 {"err_msg", "需要用户输入支付密码"}});
    // Builds successful query replies that differ only in trade_state, each with a fee of 1234
    // fen.
    auto state = [](const char *s) {
        return xml({{"status", "0"}, {"result_code", "0"}, {"trade_state", s}, {"total_fee", "1234"}});
    };
    // A query message is the state, a dash, its label and then the fee from total_fee in fen. Only
    // SUCCESS settles and records Settled. An unknown state such as LATER keeps neither name nor
    // label, so the message begins with the space before the fee.
    const QList<Case> cases = {
        {"status 1, payment", xml({{"status", "1"}}), Mode::Pay, u"支付失败"_s, R::None, false, false},
        {"status 1, query", xml({{"status", "1"}}), Mode::Query, u"查询失败"_s, R::None, false, false},
        {"no reply", {}, Mode::Pay, u"支付失败"_s, R::None, false, false},
        {"malformed, query", "<xml><status>0", Mode::Query, u"查询失败"_s, R::None, false, false},
        {"paid", paid, Mode::Pay, u"支付成功"_s, R::Paid, false, false},
        {"needs a query", open, Mode::Pay, u"需要用户输入支付密码"_s, R::NeedsQuery, true, false},
        {"query needs a query again", open, Mode::Query, u"需要用户输入支付密码"_s, R::NeedsQuery,
         true, false},
        {"refused", xml({{"status", "0"}, {"result_code", "1"}, {"need_query", "N"},
                         {"err_msg", "授权码无效"}}),
         Mode::Pay, u"授权码无效"_s, R::None, false, false},
        {"SUCCESS", state("SUCCESS"), Mode::Query, u"SUCCESS—支付成功 付款金额：1234 分"_s,
         R::Settled, false, true},
        {"REFUND", state("REFUND"), Mode::Query, u"REFUND—转入退款 付款金额：1234 分"_s, R::None,
         false, false},
        {"NOTPAY", state("NOTPAY"), Mode::Query, u"NOTPAY—未支付 付款金额：1234 分"_s, R::None,
         false, false},
        {"CLOSED", state("CLOSED"), Mode::Query, u"CLOSED—已关闭 付款金额：1234 分"_s, R::None,
         false, false},
        {"REVOKED", state("REVOKED"), Mode::Query, u"REVOKED—已冲正 付款金额：1234 分"_s, R::None,
         false, false},
        {"USERPAYING", state("USERPAYING"), Mode::Query,
         u"USERPAYING—用户支付中 付款金额：1234 分"_s, R::None, false, false},
        {"PAYERROR", state("PAYERROR"), Mode::Query,
         u"PAYERROR—支付失败(其他原因，如银行返回失败) 付款金额：1234 分"_s, R::None, false, false},
        {"unknown state", state("LATER"), Mode::Query, u" 付款金额：1234 分"_s, R::None, false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const Outcome o = Gateway::interpret(Gateway::parseReply(c.reply), c.mode);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.record, c.record);
        EXPECT_EQ(o.opensQuery, c.opensQuery);
        EXPECT_EQ(o.settles, c.settles);
    }
}

// ---------------------------------------------------------------- records

class PaymentRecordTest : public AccountSetTest
{
protected:
    // The clock is fixed so that wx_time can be compared exactly. The operator name "A" is what
    // appears in a_name.
    void SetUp() override
    {
        AccountSetTest::SetUp();
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(10, 0, 7)));
        Session::state().curOperatorName = u"A"_s;
    }

    // Runs parse, interpret and recordPayment inside one committed transaction, as recordPayment
    // requires. The sale carries an auth code padded with spaces, 12.34 and a flag whose value
    // lands in wx_flag.
    bool record(const QByteArray &replyXml, Mode mode, const QString &sale = u"XS25030510001"_s)
    {
        const Gateway::Reply reply = Gateway::parseReply(replyXml);
        Db::Tx tx;
        const bool written = Gateway::recordPayment(Gateway::interpret(reply, mode), reply,
                                                    {sale, u" 134567890123456789 "_s, 12.34,
                                                     u"spxs"_s},
                                                    merchant);
        tx.commit();
        return written;
    }

    // Reads every jxc_wxfk row in id order as '|'-joined columns. A NULL becomes "null" so that it
    // stays distinct from an empty string.
    QStringList rows()
    {
        QStringList out;
        const QStringList columns = {u"gl_djh"_s, u"auth_code"_s, u"out_trade_no"_s,
                                     u"total_fee"_s, u"mch_create_ip"_s, u"service"_s,
                                     u"err_code"_s, u"err_msg"_s, u"trade_type"_s,
                                     u"transaction_id"_s, u"out_transaction_id"_s, u"mch_id"_s,
                                     u"wx_flag"_s, u"wx_time"_s, u"time_end"_s, u"a_name"_s,
                                     u"refund_fee"_s};
        for (const Db::Row &r : Db::openQuerySelect(u"select * from jxc_wxfk order by id"_s)) {
            QStringList f;
            for (const QString &c : columns)
                f << (r.value(c).isNull() ? u"null"_s : r.text(c));
            out << f.join(u'|');
        }
        return out;
    }
};

const QByteArray paidReply = xml({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS25030510001"},
                                  {"service", "pay.weixin.micropay"}, {"trade_type", "pay.weixin.micropay"},
                                  {"transaction_id", "T1"}, {"out_transaction_id", "O1"},
                                  {"time_end", "20250305100005"}});
const QByteArray openReply = xml({{"status", "0"}, {"result_code", "1"}, {"need_query", "Y"},
                                  {"err_code", "USERPAYING"}, {"err_msg", "需要用户输入支付密码"}});

// A paid record copies service, trade_type, both transaction ids and time_end from the reply. It
// stores the trimmed auth code, the fee in fen, the merchant id and IP, and the clock time in
// wx_time. err_code and err_msg are empty strings and refund_fee stays NULL.
TEST_F(PaymentRecordTest, PaidPaymentWritesTheRepliesFields)
{
    EXPECT_TRUE(record(paidReply, Mode::Pay));
    EXPECT_EQ(rows(), QStringList{u"XS25030510001|134567890123456789|XS25030510001|1234|127.0.0.1|"
                                  u"pay.weixin.micropay|||pay.weixin.micropay|T1|O1|100520000001|spxs|"
                                  u"2025-03-05 10:00:07|20250305100005|A|null"_s});
}

// Only one open record is kept per sale number: a second open reply in either mode returns false.
// An open row keeps service and err_code NULL and writes a fixed err_msg instead of the reply's.
TEST_F(PaymentRecordTest, AnOpenPaymentIsRecordedOncePerSale)
{
    EXPECT_TRUE(record(openReply, Mode::Pay));
    EXPECT_FALSE(record(openReply, Mode::Query));
    EXPECT_FALSE(record(openReply, Mode::Pay));
    // Another sale has a payment of its own.
    EXPECT_TRUE(record(openReply, Mode::Pay, u"XS25030510002"_s));
    // A refusal writes nothing.
    EXPECT_FALSE(record(xml({{"status", "1"}}), Mode::Pay));
    EXPECT_EQ(rows(),
              (QStringList{u"XS25030510001|134567890123456789|XS25030510001|1234|127.0.0.1|null|null|"
                           u"需要查询||||100520000001|spxs|2025-03-05 10:00:07||A|null"_s,
                           u"XS25030510002|134567890123456789|XS25030510002|1234|127.0.0.1|null|null|"
                           u"需要查询||||100520000001|spxs|2025-03-05 10:00:07||A|null"_s}));
}

// The query that reports success completes the open payment's one record;
// a paid payment's record, another sale's and a query that settles nothing
// are left as they are.
TEST_F(PaymentRecordTest, ASettledQueryCompletesTheOpenRecord)
{
    const QByteArray settled =
        xml({{"status", "0"}, {"result_code", "0"}, {"trade_state", "SUCCESS"},
             {"out_trade_no", "XS25030510001"}, {"trade_type", "pay.weixin.micropay"},
             {"transaction_id", "4200009999"}, {"out_transaction_id", "O9"},
             {"time_end", "20250305100105"}, {"total_fee", "1234"}});
    ASSERT_TRUE(record(openReply, Mode::Pay));
    ASSERT_TRUE(record(openReply, Mode::Pay, u"XS25030510002"_s));
    ASSERT_TRUE(record(paidReply, Mode::Pay, u"XS25030510003"_s));
    const QStringList before = rows();

    // Moving the clock shows that settling keeps the wx_time of the first write.
    Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(10, 1, 7)));
    EXPECT_TRUE(record(settled, Mode::Query));
    QStringList expected = before;
    // Only the first sale's row changes. It gets err_msg, trade_type, transaction_id,
    // out_transaction_id and time_end from the query, while its other columns stay as they were.
    expected[0] = u"XS25030510001|134567890123456789|XS25030510001|1234|127.0.0.1|null|null|"
                  u"支付成功|pay.weixin.micropay|4200009999|O9|100520000001|spxs|"
                  u"2025-03-05 10:00:07|20250305100105|A|null"_s;
    EXPECT_EQ(rows(), expected);

    // Settling a sale again, or one that has no open record, or a query that
    // is not a success, changes nothing.
    expected = rows();
    // Once settled, the row is no longer open. For this reason a repeat, a sale with no row, a
    // paid sale's row and a NOTPAY state all return false.
    EXPECT_FALSE(record(settled, Mode::Query));
    EXPECT_FALSE(record(settled, Mode::Query, u"XS25030510009"_s));
    EXPECT_FALSE(record(settled, Mode::Query, u"XS25030510003"_s));
    EXPECT_FALSE(record(xml({{"status", "0"}, {"result_code", "0"}, {"trade_state", "NOTPAY"},
                             {"transaction_id", "X"}}),
                        Mode::Query, u"XS25030510002"_s));
    EXPECT_EQ(rows(), expected);
}

// Stopping the wait for a payment request records it as open.
TEST_F(PaymentRecordTest, AnAbandonedPaymentIsRecordedAsOpen)
{
    // abandoned() needs no reply. Recording it with an empty reply yields the same open row as a
    // need_query reply.
    const Outcome out = Gateway::abandoned();
    EXPECT_TRUE(out.opensQuery);
    Db::Tx tx;
    EXPECT_TRUE(Gateway::recordPayment(out, {}, {u"XS25030510001"_s, u" 134567890123456789 "_s,
                                                 12.34, u"spxs"_s},
                                       merchant));
    tx.commit();
    EXPECT_EQ(rows(),
              QStringList{u"XS25030510001|134567890123456789|XS25030510001|1234|127.0.0.1|null|null|"
                          u"需要查询||||100520000001|spxs|2025-03-05 10:00:07||A|null"_s});
}

// Without an open transaction, recordPayment throws DbError before any row exists.
TEST_F(PaymentRecordTest, WritesOnlyInsideATransaction)
{
    const Gateway::Reply reply = Gateway::parseReply(paidReply);
    EXPECT_THROW(Gateway::recordPayment(Gateway::interpret(reply, Mode::Pay), reply,
                                        {u"XS1"_s, u"1"_s, 1, u"spxs"_s}, merchant),
                 DbError);
    EXPECT_TRUE(rows().isEmpty());
}

// Fault injection: for each reply, the hook throws at write 1, then 2 and so on until a run
// finishes. Each failed run must leave the dump equal to the snapshot and no transaction open.
// failAt > 1 proves that at least one write went through the hook.
TEST_F(PaymentRecordTest, AFailedWriteLeavesTheBooksAsTheyWere)
{
    for (const QByteArray &reply : {paidReply, openReply}) {
        // The snapshot is taken per reply, because the previous reply's successful run has already
        // added a row.
        const QString snapshot = TestDb::dump(Db::accountSet());
        int failAt = 1;
        for (;; ++failAt) {
            int writes = 0;
            Db::setWriteHook([&](const QString &) {
                if (++writes == failAt)
                    throw std::runtime_error("injected failure");
            });
            bool failed = false;
            try {
                record(reply, Mode::Pay);
            } catch (const std::runtime_error &) {
                failed = true;
            }
            // The hook is removed before the assertions, so the dump's own queries are not counted
            // as writes.
            Db::setWriteHook({});
            if (!failed)
                break;
            ASSERT_EQ(TestDb::dump(Db::accountSet()), snapshot) << "failing at write " << failAt;
            ASSERT_FALSE(Db::Tx::isOpen(Db::accountSet()));
        }
        EXPECT_GT(failAt, 1);
        EXPECT_TRUE(TestDb::integrityOk(Db::accountSet()));
    }
}

} // namespace
