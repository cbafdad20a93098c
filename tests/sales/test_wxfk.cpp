// The payment window against a fake gateway: each kind of reply, the
// records it leaves, the open payment of each sale and its query, what 退出
// hands back, waiting for a call and stopping the wait, the traces; and the
// sales window's 微信收款 command around it.
#include "application.h"
#include "apppaths.h"
#include "clock.h"
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "fakegateway.h"
#include "formregistry.h"
#include "gateway/gatewayclient.h"
#include "gateway/payment.h"
#include "ledgerfixture.h"
#include "modalscript.h"
#include "services/session.h"
#include "tf_spxs.h"
#include "tf_wxfk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <functional>
#include <memory>
#include <stdexcept>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using Answer = FakeGateway::Answer;

namespace {

// TearDown unsets all three variables so that a later test does not inherit a gateway address, CA
// file or time-out set here.
const char *const envNames[] = {"PALVEX_GATEWAY_URL", "PALVEX_GATEWAY_CAFILE",
                                "PALVEX_GATEWAY_TIMEOUT_MS"};

// Builds a reply body with each value in CDATA, in the order given and without escaping; for
// example {{"a","1"}} gives <xml><a><![CDATA[1]]></a></xml>.
QByteArray xml(std::initializer_list<std::pair<const char *, const char *>> fields)
{
    QByteArray out = "<xml>";
    for (const auto &[name, value] : fields)
        out += QByteArray("<") + name + "><![CDATA[" + value + "]]></" + name + ">";
    return out + "</xml>";
}

// status 0 together with result_code 0 is the pair the cases below show as 支付成功, leaving a record
// with an empty err_msg.
const QByteArray paidReply =
    xml({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS25030510001"},
         {"service", "pay.weixin.micropay"}, {"trade_type", "pay.weixin.micropay"},
         {"transaction_id", "T1"}, {"time_end", "20250305100002"}});
// result_code 1 with need_query Y: the window shows err_msg, keeps a record marked 需要查询 and offers
// the query button.
const QByteArray openReply = xml({{"status", "0"}, {"result_code", "1"}, {"need_query", "Y"},
                                  {"err_msg", "需要用户输入支付密码"}});
// A query reply with the given trade_state and a total_fee of 1234. The window shows the state,
// its text and the amount in cents, for example USERPAYING—用户支付中 付款金额：1234 分.
QByteArray stateReply(const char *state)
{
    return xml({{"status", "0"}, {"result_code", "0"}, {"trade_state", state},
                {"total_fee", "1234"}});
}

// A query reply reporting SUCCESS with all detail fields; the tests expect them written into the
// open payment's record.
const QByteArray settledReply =
    xml({{"status", "0"}, {"result_code", "0"}, {"trade_state", "SUCCESS"},
         {"out_trade_no", "XS25030510001"}, {"total_fee", "1234"},
         {"trade_type", "pay.weixin.micropay"}, {"transaction_id", "4200009999"},
         {"out_transaction_id", "O42"}, {"time_end", "20250305100130"}});

// Clock 2025-03-05 10:00; merchant 100520000001 / TESTKEY123 of 测试商店 at
// 127.0.0.1; operator A; the gateway a fake one the client trusts, with a
// short time-out; Qt's own texts in Chinese, as the program loads them.
class PaymentTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // The Qt translations are loaded so that the texts Qt itself produces, such as the
        // refused-connection message, come out in Chinese as the cases expect.
        ASSERT_TRUE(Application::installQtTranslations());
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        Session::State &s = Session::state();
        s.curOperatorName = u"A"_s;
        s.paramScanPay = u"1"_s;
        s.paramMerchantId = u"100520000001"_s;
        s.paramMerchantKey = u"TESTKEY123"_s;
        s.companyShortName = u"测试商店"_s;
        s.localIP = u"127.0.0.1"_s;
        // A failed start stops SetUp and reports the gateway's error text; the tests would have
        // nothing to send to.
        ASSERT_TRUE(m_gateway.start()) << m_gateway.errorText().toStdString();
        useGateway(m_gateway.url(), FakeGateway::caFile());
    }
    void TearDown() override
    {
        for (const char *name : envNames)
            qunsetenv(name);
        LedgerTest::TearDown();
    }

    // The gateway client reads these variables. Tests call this again to point at another gateway,
    // at no CA file, or to shorten or lengthen the 10 s default time-out.
    static void useGateway(const QString &url, const QString &caFile, int timeoutMs = 10000)
    {
        qputenv("PALVEX_GATEWAY_URL", url.toUtf8());
        qputenv("PALVEX_GATEWAY_CAFILE", caFile.toUtf8());
        qputenv("PALVEX_GATEWAY_TIMEOUT_MS", QByteArray::number(timeoutMs));
    }

    // "gl_djh out_trade_no total_fee err_msg wx_flag" of the records.
    QStringList records()
    {
        // Rows come ordered by id, in insertion order, and their fields are joined by single
        // spaces. An empty err_msg therefore shows as two spaces, as in "… 1234  spxs".
        QStringList out;
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select gl_djh, out_trade_no, total_fee, err_msg, wx_flag from jxc_wxfk "
                 u"order by id"_s)) {
            QStringList f;
            for (const QString &c :
                 {u"gl_djh"_s, u"out_trade_no"_s, u"total_fee"_s, u"err_msg"_s, u"wx_flag"_s})
                f << r.text(c);
            out << f.join(u' ');
        }
        return out;
    }
    // "trade_type transaction_id out_transaction_id time_end" of the records.
    QStringList details()
    {
        QStringList out;
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select trade_type, transaction_id, out_transaction_id, time_end from jxc_wxfk "
                 u"order by id"_s))
            out << QStringList{r.text(u"trade_type"_s), r.text(u"transaction_id"_s),
                               r.text(u"out_transaction_id"_s), r.text(u"time_end"_s)}
                       .join(u' ');
        return out;
    }
    QStringList traces() const
    {
        // Hidden files are included as well. Tests expect the list to be empty once a call ends,
        // and to hold one file named after the sales number while a request is out.
        return QDir(home() + u"/tmp"_s).entryList(QDir::Files | QDir::Hidden);
    }

    FakeGateway m_gateway;
};

class WxfkTest : public PaymentTest
{
protected:
    void SetUp() override
    {
        PaymentTest::SetUp();
        // Each test starts with the window already opened for the default sale of 12.34.
        m_window = std::make_unique<TF_Wxfk>();
        open();
    }
    void TearDown() override
    {
        m_window.reset();
        PaymentTest::TearDown();
    }
    TF_Wxfk &w() { return *m_window; }
    void open(const QString &number = u"XS25030510001"_s, double amount = 12.34)
    {
        // setPayment runs before formActivate. Calling open again on the same window is how the
        // tests see an open payment offered again for its sale.
        w().setPayment(number, amount, u"spxs"_s);
        w().formActivate();
        w().show();
    }
    // Presses 付款 and waits until the answer was shown.
    void pay(const QString &code = u"134567890123456789"_s)
    {
        w().tsqm->setText(code);
        w().btnFk->click();
        settle();
    }
    // Presses 付款查询 (F6) and waits until the answer was shown.
    void query()
    {
        QTest::keyClick(w().tsqm, Qt::Key_F6);
        settle();
    }
    void settle()
    {
        // Waits up to 30 s for busy to turn false. An ASSERT inside a helper only leaves the
        // helper, so the test goes on after a failure here.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !w().busy(); }, 30000));
    }

    std::unique_ptr<TF_Wxfk> m_window;
};

TEST_F(WxfkTest, OpensWithTheSalesNumberAndAmountAndTheQueryHidden)
{
    EXPECT_EQ(w().windowTitle(), u"微信支付宝付款"_s);
    EXPECT_EQ(w().tddh->text(), u"XS25030510001"_s);
    EXPECT_EQ(w().tzje->text(), u"12.34"_s);
    EXPECT_EQ(w().tsqm->text(), u""_s);
    // The query button is hidden until a reply asks for a query or a payment of this sale is left
    // open.
    EXPECT_TRUE(w().btnFkcx->isHidden());
    EXPECT_EQ(w().btnFk->text(), u"付款(F5)"_s);
    EXPECT_EQ(w().btnCancel->text(), u"退出(Esc)"_s);
    EXPECT_EQ(w().tzje->maxLength(), 10);
    EXPECT_EQ(w().tddh->maxLength(), 32);
    EXPECT_EQ(w().tsqm->maxLength(), 64);
}

TEST_F(WxfkTest, RefusesAMissingCodeOrAmountBeforeSending)
{
    struct Case
    {
        QString code, amount, message;
    };
    // A code of spaces only counts as missing. Zero, a negative amount and text that is no number
    // all give the amount message.
    const QList<Case> cases = {
        {u"   "_s, u"12.34"_s, u"授权码不能为空！"_s},
        {u"1345"_s, u"0"_s, u"付款金额必须大于0！"_s},
        {u"1345"_s, u"-5"_s, u"付款金额必须大于0！"_s},
        {u"1345"_s, u"十元"_s, u"付款金额必须大于0！"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount.toStdString());
        m_messages.clear();
        w().tzje->setText(c.amount);
        pay(c.code);
        EXPECT_EQ(m_messages.texts(), QStringList{c.message});
    }
    // Every refusal happened before anything was sent, so the gateway saw no request.
    EXPECT_TRUE(m_gateway.requests().isEmpty());
}

TEST_F(WxfkTest, SendsASignedBodyWithTheByteOrderMark)
{
    // The pay request gets the open reply, which shows the query button; the query request then
    // gets NOTPAY.
    m_gateway.script({Answer::reply(openReply), Answer::reply(stateReply("NOTPAY"))});
    pay();
    w().btnFkcx->click();
    settle();
    ASSERT_EQ(m_gateway.requests().size(), 2);
    for (const FakeGateway::Request &r : m_gateway.requests()) {
        EXPECT_EQ(r.method, QByteArray("POST"));
        EXPECT_EQ(r.path, QByteArray("/pay/gateway"));
        EXPECT_EQ(r.headers.value("content-type"), QByteArray("text/xml; charset=UTF-8"));
        EXPECT_TRUE(r.body.endsWith("]]></sign></xml>")) << r.body.toStdString();
    }
    const QByteArray payBody = m_gateway.requests()[0].body;
    // The pay body starts with the byte order mark, then "<xml> " and auth_code as its first
    // field; the query body, checked next, starts with mch_id instead.
    EXPECT_TRUE(payBody.startsWith("\xEF\xBB\xBF<xml> <auth_code><![CDATA[134567890123456789]]>"))
        << payBody.toStdString();
    EXPECT_TRUE(m_gateway.requests()[1].body.startsWith("\xEF\xBB\xBF<xml> <mch_id><![CDATA["));

    // Each body carries the signature of its own fields, and a new nonce.
    QStringList nonces;
    // Each body is parsed, every field except sign is collected in order, and the signature is
    // computed again with the merchant key to compare with the one sent.
    for (const FakeGateway::Request &r : m_gateway.requests()) {
        QXmlStreamReader reader(r.body);
        reader.readNextStartElement();
        Gateway::Fields fields;
        QString sign;
        while (reader.readNextStartElement()) {
            const QString name = reader.name().toString();
            const QString value = reader.readElementText();
            if (name == u"sign")
                sign = value;
            else
                fields.append({name, value});
            if (name == u"nonce_str")
                nonces << value;
        }
        EXPECT_EQ(sign, Gateway::sign(fields, u"TESTKEY123"_s));
    }
    ASSERT_EQ(nonces.size(), 2);
    // Two requests carry two different nonces, so a nonce is made for each request.
    EXPECT_NE(nonces[0], nonces[1]);
}

// One payment, as the cashier meets it, for each kind of answer.
TEST_F(WxfkTest, EachAnswerGivesItsMessagesRecordAndAmountBack)
{
    // The URL of a port the fake gateway reports as closed, used for the refused-connection case.
    const QString closed = u"https://127.0.0.1:"_s + QString::number(FakeGateway::closedPort());
    struct Case
    {
        const char *why;
        QList<Answer> script;
        QString url;        // "" the fixture's gateway
        QString caFile;
        QStringList messages;
        QStringList records;
        bool queryShown;
        // The amount 退出 hands back; nullopt only where the payment stays open.
        std::optional<double> back;
    };
    const QString ca = FakeGateway::caFile();
    const QString openRecord = u"XS25030510001 XS25030510001 1234 需要查询 spxs"_s;
    // A message of "*" stands for any transport error text, which must begin with 错误提示: . Only the
    // case that needs a query leaves the payment open and hands back no amount.
    const QList<Case> cases = {
        {"status 1", {Answer::reply(xml({{"status", "1"}, {"message", "签名错误"}}))}, {}, ca,
         {u"支付失败"_s}, {}, false, 12.34},
        {"paid", {Answer::reply(paidReply)}, {}, ca, {u"支付成功"_s},
         {u"XS25030510001 XS25030510001 1234  spxs"_s}, false, 12.34},
        {"refused", {Answer::reply(xml({{"status", "0"}, {"result_code", "1"}, {"err_msg", "授权码无效"}}))},
         {}, ca, {u"授权码无效"_s}, {}, false, 12.34},
        {"needs a query", {Answer::reply(openReply)}, {}, ca, {u"需要用户输入支付密码"_s}, {openRecord},
         true, std::nullopt},
        {"malformed reply", {Answer::reply("<xml><status>0</status>")}, {}, ca,
         {u"错误提示: 支付网关的回复不是有效的 XML"_s, u"支付失败"_s}, {}, false, 12.34},
        {"nested too deep",
         {Answer::reply("<xml><status>0</status>" + QByteArray("<a>").repeated(8) + "1"
                        + QByteArray("</a>").repeated(8) + "</xml>")},
         {}, ca, {u"错误提示: 支付网关的回复层次过多（超过 8 层）"_s, u"支付失败"_s}, {}, false, 12.34},
        {"60,000 nested elements",
         {Answer::reply(QByteArray("<a>").repeated(60000) + QByteArray("</a>").repeated(60000))},
         {}, ca, {u"错误提示: 支付网关的回复超过 64 KB，已拒收"_s, u"支付失败"_s}, {}, false, 12.34},
        {"200 MB reply", {Answer::stream(200LL << 20, false)}, {}, ca,
         {u"错误提示: 支付网关的回复超过 64 KB，已拒收"_s, u"支付失败"_s}, {}, false, 12.34},
        {"HTTP 500", {Answer::reply("<xml/>", 500)}, {}, ca, {u"*"_s, u"支付失败"_s}, {}, false, 12.34},
        {"no answer", {Answer::silent()}, {}, ca, {u"错误提示: 连接支付网关超时"_s, u"支付失败"_s},
         {}, false, 12.34},
        {"dropped", {Answer::drop()}, {}, ca, {u"*"_s, u"支付失败"_s}, {}, false, 12.34},
        {"untrusted certificate", {}, {}, u""_s, {u"错误提示: 支付网关的证书无法验证"_s, u"支付失败"_s},
         {}, false, 12.34},
        {"port closed", {}, closed, ca, {u"错误提示: 连接被拒绝"_s, u"支付失败"_s}, {}, false, 12.34},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The table is emptied in a committed transaction and a fresh gateway is started, so no
        // case sees another case's records or scripted answers.
        Db::Tx tx;
        Db::execSql(u"delete from jxc_wxfk"_s);
        tx.commit();
        FakeGateway gateway;
        ASSERT_TRUE(gateway.start());
        gateway.script(c.script);
        // A short time-out only where the gateway keeps silent: elsewhere a
        // busy machine must not turn an answer into a time-out.
        const bool silent = !c.script.isEmpty() && c.script[0].kind == Answer::Kind::Silent;
        useGateway(c.url.isEmpty() ? gateway.url() : c.url, c.caFile, silent ? 300 : 10000);
        m_messages.clear();
        // A window of its own: an open payment of an earlier case would
        // still be offered for its sale.
        m_window = std::make_unique<TF_Wxfk>();
        open();
        pay();

        const QStringList shown = m_messages.texts();
        ASSERT_EQ(shown.size(), c.messages.size()) << shown.join(u" / ").toStdString();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (c.messages[i] == u"*") {
                EXPECT_TRUE(shown[i].startsWith(u"错误提示: "_s)) << shown[i].toStdString();
            } else {
                EXPECT_EQ(shown[i], c.messages[i]);
            }
        }
        // The transport error is a plain box, the outcome a notice.
        EXPECT_EQ(m_messages.shown().last().kind, Dialogs::Shown::Kind::Information);
        if (shown.size() == 2) {
            EXPECT_EQ(m_messages.shown().first().kind, Dialogs::Shown::Kind::Plain);
        }
        EXPECT_EQ(records(), c.records);
        EXPECT_EQ(!w().btnFkcx->isHidden(), c.queryShown);
        // The read-out shows a reply as it came, and none over the cap.
        if (!c.script.isEmpty() && c.script[0].kind == Answer::Kind::Reply
            && c.script[0].status == 200 && c.script[0].body.size() <= Gateway::maxReplyBytes) {
            EXPECT_EQ(w().rfk->toPlainText(), QString::fromUtf8(c.script[0].body));
        } else {
            EXPECT_EQ(w().rfk->toPlainText(), u""_s);
        }
        // No trace is left behind in any case, whether it succeeded or failed.
        EXPECT_EQ(traces(), QStringList());

        w().btnCancel->click();
        EXPECT_EQ(w().amountBack(), c.back);
        EXPECT_FALSE(w().isVisible());
    }
}

TEST_F(WxfkTest, AnOpenPaymentIsQueriedUntilItIsPaid)
{
    // The pay request and the first query both get the open reply, and the second query gets
    // USERPAYING; the settled reply waits for the query after the window is reopened.
    m_gateway.script({Answer::reply(openReply), Answer::reply(openReply),
                      Answer::reply(stateReply("USERPAYING")), Answer::reply(settledReply)});
    pay();
    ASSERT_FALSE(w().btnFkcx->isHidden());
    query();
    query();
    EXPECT_EQ(m_messages.texts(), (QStringList{u"需要用户输入支付密码"_s, u"需要用户输入支付密码"_s,
                                               u"USERPAYING—用户支付中 付款金额：1234 分"_s}));
    // Querying again records the one payment once.
    EXPECT_EQ(records(), QStringList{u"XS25030510001 XS25030510001 1234 需要查询 spxs"_s});
    EXPECT_TRUE(w().paymentOpen());
    saveScreenshot(w(), u"wxfk_query"_s);

    // 退出 while open keeps the opener's amount.
    w().tzje->setText(u"99"_s);
    QTest::keyClick(w().tsqm, Qt::Key_Escape);
    EXPECT_EQ(w().amountBack(), std::nullopt);

    // Opened again for the sale, the window offers the query of its open
    // payment; the query that reports success completes its one record.
    open();
    EXPECT_FALSE(w().btnFkcx->isHidden());
    EXPECT_TRUE(w().paymentOpen());
    m_messages.clear();
    query();
    EXPECT_EQ(m_messages.texts(), QStringList{u"SUCCESS—支付成功 付款金额：1234 分"_s});
    EXPECT_FALSE(w().paymentOpen());
    EXPECT_EQ(records(), QStringList{u"XS25030510001 XS25030510001 1234 支付成功 spxs"_s});
    // The settled reply's trade type, transaction ids and end time are written into that same
    // record.
    EXPECT_EQ(details(),
              QStringList{u"pay.weixin.micropay 4200009999 O42 20250305100130"_s});
    QTest::keyClick(w().tsqm, Qt::Key_Escape);
    EXPECT_EQ(w().amountBack(), 12.34);
    EXPECT_EQ(traces(), QStringList());
}

// An open payment belongs to its sale: another sale's collection starts
// with nothing open and hands its amount back; the first sale still offers
// its query.
TEST_F(WxfkTest, AnOpenPaymentBelongsToItsSale)
{
    m_gateway.script({Answer::reply(openReply)});
    pay();
    ASSERT_TRUE(w().paymentOpen());
    w().btnCancel->click();
    EXPECT_EQ(w().amountBack(), std::nullopt);

    // Another sale number with amount 5: nothing is open for it, so what the cashier types, 7,
    // comes back.
    open(u"XS25030510002"_s, 5);
    EXPECT_TRUE(w().btnFkcx->isHidden());
    EXPECT_FALSE(w().paymentOpen());
    w().tzje->setText(u"7"_s);
    w().btnCancel->click();
    EXPECT_EQ(w().amountBack(), 7);

    open(u"XS25030510001"_s, 12.34);
    EXPECT_FALSE(w().btnFkcx->isHidden());
    EXPECT_TRUE(w().paymentOpen());
    w().btnCancel->click();
    EXPECT_EQ(w().amountBack(), std::nullopt);

    // A new payment attempt for the sale closes its open one, whatever
    // the answer.
    open(u"XS25030510001"_s, 12.34);
    m_gateway.script({Answer::reply(xml({{"status", "1"}}))});
    pay();
    EXPECT_FALSE(w().paymentOpen());
    w().btnCancel->click();
    EXPECT_EQ(w().amountBack(), 12.34);
}

TEST_F(WxfkTest, KeysPayQueryOnlyWhenOfferedAndEnterMovesOn)
{
    m_gateway.script({Answer::reply(paidReply)});
    QApplication::setActiveWindow(&w());
    w().tzje->setFocus();
    // Enter moves the focus from the amount to the number and then to the code.
    QTest::keyClick(w().tzje, Qt::Key_Return);
    EXPECT_TRUE(w().tddh->hasFocus());
    QTest::keyClick(w().tddh, Qt::Key_Return);
    EXPECT_TRUE(w().tsqm->hasFocus());

    // F6 sends nothing while the query button is hidden; F5 then pays as the button does.
    QTest::keyClick(w().tsqm, Qt::Key_F6);
    EXPECT_TRUE(m_gateway.requests().isEmpty());
    w().tsqm->setText(u"134567890123456789"_s);
    QTest::keyClick(w().tsqm, Qt::Key_F5);
    settle();
    EXPECT_EQ(m_gateway.requests().size(), 1);
    EXPECT_EQ(m_messages.texts(), QStringList{u"支付成功"_s});
}

// Returns the permission bits of the file, or -1 if stat fails; 0600 means the owner alone can
// read and write it.
int modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// A gateway that takes the request and never answers: the window says it
// waits and for how long, takes no other command meanwhile, and 取消 (Esc)
// leaves the payment open at once, for a query that completes it later.
TEST_F(WxfkTest, WaitingCanBeStoppedAndThePaymentIsQueriedAfter)
{
    // A 60 s time-out, so only the cancel, not a time-out, ends the wait below.
    useGateway(m_gateway.url(), FakeGateway::caFile(), 60000);
    m_gateway.script({Answer::silent(), Answer::reply(settledReply)});
    w().tsqm->setText(u"134567890123456789"_s);
    QElapsedTimer clock;
    clock.start();
    w().btnFk->click();
    // The click returns well before the time-out, so the request is sent without blocking the
    // event loop.
    EXPECT_LT(clock.elapsed(), 3000); // the time-out is 60 s
    ASSERT_TRUE(w().busy());
    // The checks below only hold once the gateway holds the request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_gateway.requests().size() == 1; }, 10000));

    EXPECT_TRUE(w().lblWait->isVisible());
    EXPECT_TRUE(w().lblWait->text().startsWith(u"正在连接支付网关，请稍候…"_s));
    EXPECT_TRUE(w().btnStop->isVisible());
    EXPECT_EQ(w().btnStop->text(), u"取消(Esc)"_s);
    EXPECT_FALSE(w().btnCancel->isVisible());
    EXPECT_FALSE(w().btnFk->isEnabled());
    // The request's trace is there while the request is out, the user's alone.
    EXPECT_EQ(traces(), QStringList{u"XS25030510001.xml"_s});
    EXPECT_EQ(modeOf(home() + u"/tmp/XS25030510001.xml"_s), 0600);
    // Other keys wait with the window.
    QTest::keyClick(w().tsqm, Qt::Key_F5);
    QTest::keyClick(w().tsqm, Qt::Key_F6);
    QTest::qWait(1200);
    const QRegularExpressionMatch waited =
        QRegularExpression(u"（已等待 (\\d+) 秒）$"_s).match(w().lblWait->text());
    ASSERT_TRUE(waited.hasMatch()) << w().lblWait->text().toStdString();
    EXPECT_GE(waited.captured(1).toInt(), 1);
    EXPECT_EQ(m_gateway.requests().size(), 1);
    saveScreenshot(w(), u"wxfk_waiting"_s);

    clock.restart();
    QTest::keyClick(w().tsqm, Qt::Key_Escape);
    // Escape returns at once and does not wait for the request. It leaves the payment open with
    // its 需要查询 record, removes the trace and shows no message; the label points to the query key
    // instead.
    EXPECT_LT(clock.elapsed(), 3000); // the time-out is 60 s
    EXPECT_FALSE(w().busy());
    EXPECT_TRUE(w().isVisible());
    EXPECT_TRUE(w().btnFk->isEnabled());
    EXPECT_FALSE(w().btnFkcx->isHidden());
    EXPECT_TRUE(w().btnCancel->isVisible());
    EXPECT_TRUE(w().paymentOpen());
    EXPECT_TRUE(w().lblWait->text().contains(u"付款查询(F6)"_s));
    EXPECT_EQ(records(), QStringList{u"XS25030510001 XS25030510001 1234 需要查询 spxs"_s});
    EXPECT_EQ(traces(), QStringList());
    EXPECT_EQ(m_messages.texts(), QStringList());
    saveScreenshot(w(), u"wxfk_cancelled"_s);

    // The query gets the second scripted answer, the settled reply, and completes the same record.
    query();
    EXPECT_EQ(m_messages.texts(), QStringList{u"SUCCESS—支付成功 付款金额：1234 分"_s});
    EXPECT_FALSE(w().paymentOpen());
    EXPECT_EQ(records(), QStringList{u"XS25030510001 XS25030510001 1234 支付成功 spxs"_s});
    EXPECT_EQ(details(), QStringList{u"pay.weixin.micropay 4200009999 O42 20250305100130"_s});
    w().btnCancel->click();
    EXPECT_EQ(w().amountBack(), 12.34);
}

// 取消 by key, by click, and by Space on the button, which has the focus
// while the window waits.
TEST_F(WxfkTest, EveryWayOfCancellingLeavesThePaymentOpen)
{
    useGateway(m_gateway.url(), FakeGateway::caFile(), 60000);
    struct Case
    {
        const char *why;
        std::function<void(TF_Wxfk &)> cancel;
    };
    const QList<Case> cases = {
        {"Esc", [](TF_Wxfk &w) { QTest::keyClick(w.tsqm, Qt::Key_Escape); }},
        {"click", [](TF_Wxfk &w) { w.btnStop->click(); }},
        {"Space on the button", [](TF_Wxfk &w) {
             // While the window waits, the stop button has the focus, so Space on it cancels as a
             // click does.
             EXPECT_TRUE(w.btnStop->hasFocus());
             QTest::keyClick(w.btnStop, Qt::Key_Space);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case uses a new window. The request count is taken before paying so that the wait
        // checks for exactly one more request.
        m_window = std::make_unique<TF_Wxfk>();
        open();
        QApplication::setActiveWindow(&w());
        m_gateway.script({Answer::silent()});
        const qsizetype sent = m_gateway.requests().size();
        w().tsqm->setText(u"134567890123456789"_s);
        w().btnFk->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_gateway.requests().size() == sent + 1; },
                                    10000));
        c.cancel(w());
        EXPECT_FALSE(w().busy());
        EXPECT_TRUE(w().isVisible());
        EXPECT_TRUE(w().paymentOpen());
        EXPECT_FALSE(w().btnFkcx->isHidden());
    }
}

// Closing the window or the program with a request out waits for nothing
// and leaves no trace; a closed window leaves the payment open.
TEST_F(WxfkTest, ClosingWhileWaitingWaitsForNothing)
{
    useGateway(m_gateway.url(), FakeGateway::caFile(), 60000);
    m_gateway.script({Answer::silent(), Answer::silent()});
    // The first pass closes the window with reject and reopens it, where the query is offered. The
    // second pass reuses that window and destroys it.
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "window destroyed" : "window closed");
        if (!m_window)
            m_window = std::make_unique<TF_Wxfk>();
        open();
        const qsizetype sent = m_gateway.requests().size();
        w().tsqm->setText(u"134567890123456789"_s);
        w().btnFk->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_gateway.requests().size() == sent + 1; },
                                    10000));
        ASSERT_EQ(traces(), QStringList{u"XS25030510001.xml"_s});
        QElapsedTimer clock;
        clock.start();
        if (destroy) {
            // Destroying the window with the request out must also remove the trace at once.
            m_window.reset();
        } else {
            w().reject();
            EXPECT_FALSE(w().isVisible());
            EXPECT_FALSE(w().busy());
            // A window closed while waiting hands back no amount, as the payment stays open.
            EXPECT_EQ(w().amountBack(), std::nullopt);
            open();
            EXPECT_FALSE(w().btnFkcx->isHidden());
        }
        EXPECT_LT(clock.elapsed(), 3000); // the time-out is 60 s
        EXPECT_EQ(traces(), QStringList());
    }
    // Lets the event loop run so that the abandoned requests' connections close before the gateway
    // fixture goes away.
    QTest::qWait(50); // the abandoned calls' connections close meanwhile
}

TEST_F(WxfkTest, ANumberThatIsNoFileNameIsSentWithoutATrace)
{
    m_gateway.script({Answer::reply(paidReply)});
    // A number that reaches a parent directory is sent to the gateway as it is, but no trace is
    // written for it, neither beside the home directory nor in tmp.
    w().tddh->setText(u"../XS1"_s);
    pay();
    ASSERT_EQ(m_gateway.requests().size(), 1);
    EXPECT_TRUE(m_gateway.requests()[0].body.contains("<out_trade_no><![CDATA[../XS1]]>"));
    EXPECT_FALSE(QFileInfo::exists(home() + u"/XS1.xml"_s));
    EXPECT_EQ(traces(), QStringList());
    EXPECT_EQ(m_messages.texts(), QStringList{u"支付成功"_s});
}

// ------------------------------------------------------------ sales window

class SpxsPaymentTest : public PaymentTest
{
protected:
    void SetUp() override
    {
        PaymentTest::SetUp();
        Session::State &s = Session::state();
        // The sale price is shown, the paid box does not default to paid, stock may not go below
        // zero, and saving asks for no review; goods G1 gets the price 12.34 and a barcode for
        // scan.
        s.rightShowSalePrice = u"1"_s;
        s.paramSalePaidDefault = u"0"_s;
        s.paramAllowZeroStockIssue = u"0"_s;
        s.paramReviewOnSave = u"0"_s;
        makeGoods(u"G1"_s, u"杯子"_s, u"个"_s, 2, 100);
        Db::Tx tx;
        Db::execSql(u"update jxc_goods set g_sj=12.34, g_sptm='6901000000011' where g_sn='G1'"_s);
        tx.commit();
        // The payment window is registered so that the command can create it; TearDown removes it
        // again so it does not stay registered for later tests.
        FormRegistry::instance().add<TF_Wxfk>(u"TF_Wxfk"_s);
        m_window = std::make_unique<TF_Spxs>();
    }
    void TearDown() override
    {
        m_window.reset();
        FormRegistry::instance().remove(u"TF_Wxfk"_s);
        PaymentTest::TearDown();
    }
    TF_Spxs &w() { return *m_window; }
    QAbstractButton *wxsk() { return w().button(u"btnWxsk"_s); }
    void open()
    {
        w().formActivate();
        w().show();
    }
    void scan()
    {
        auto *box = w().findChild<QLineEdit *>(u"tSptm"_s);
        box->setText(u"6901000000011"_s);
        // Enter in the barcode box adds one line of G1, after which the paid box shows 12.34.
        QTest::keyClick(box, Qt::Key_Return);
    }

    std::unique_ptr<TF_Spxs> m_window;
};

TEST_F(SpxsPaymentTest, TheCommandShowsOnlyWithScanPayAndAMerchant)
{
    struct Case
    {
        QString scanPay, id, key;
        bool shown;
    };
    const QList<Case> cases = {
        {u"1"_s, u"100520000001"_s, u"TESTKEY123"_s, true},
        {u"0"_s, u"100520000001"_s, u"TESTKEY123"_s, false},
        {u"1"_s, u""_s, u"TESTKEY123"_s, false},
        {u"1"_s, u"100520000001"_s, u""_s, false},
    };
    // The command is shown only when scan pay is "1" and both merchant id and key are non-empty.
    // The last case hides it, so the F6 below finds it hidden.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scanPay.toStdString() + " " + c.id.toStdString() + " " + c.key.toStdString());
        Session::State &s = Session::state();
        s.paramScanPay = c.scanPay;
        s.paramMerchantId = c.id;
        s.paramMerchantKey = c.key;
        open();
        ASSERT_NE(wxsk(), nullptr);
        EXPECT_EQ(!wxsk()->isHidden(), c.shown);
        EXPECT_EQ(wxsk()->text(), u"微信收款(F6)"_s);
    }
    // F6 does nothing while the command is hidden.
    scan();
    QTest::keyClick(&w(), Qt::Key_F6);
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_FALSE(FormRegistry::instance().isCreated(u"TF_Wxfk"_s));
}

TEST_F(SpxsPaymentTest, AnEntryWithoutLinesIsNotCollected)
{
    open();
    QTest::keyClick(&w(), Qt::Key_F6);
    // F6 with no lines gives the noLinesToCollect message and never creates the payment window.
    EXPECT_EQ(m_messages.texts(), QStringList{TF_Spxs::noLinesToCollect});
    EXPECT_FALSE(FormRegistry::instance().isCreated(u"TF_Wxfk"_s));
}

TEST_F(SpxsPaymentTest, ThePaidBoxTakesTheAmountTheWindowHandsBack)
{
    open();
    scan();
    ASSERT_DOUBLE_EQ(w().paidEdit()->value(), 12.34);
    saveScreenshot(w(), u"spxs_scanpay"_s);

    // Paid: the amount of the payment window comes back.
    m_gateway.script({Answer::reply(paidReply)});
    QString number, amount;
    // The window opens with the entry's number and its total of 12.34. The cashier pays 10
    // instead, and the record keeps 1000 cents with an empty err_msg.
    ModalScript paid({{u"TF_Wxfk"_s, [&](QWidget *top) {
                           auto *pay = qobject_cast<TF_Wxfk *>(top);
                           number = pay->tddh->text();
                           amount = pay->tzje->text();
                           pay->tzje->setText(u"10"_s);
                           pay->tsqm->setText(u"134567890123456789"_s);
                           pay->btnFk->click();
                           EXPECT_TRUE(QTest::qWaitFor([pay] { return !pay->busy(); }, 30000));
                           pay->btnCancel->click();
                       }}});
    QTest::keyClick(&w(), Qt::Key_F6);
    EXPECT_TRUE(paid.done());
    EXPECT_EQ(number, u"XS25030510001"_s);
    EXPECT_EQ(amount, u"12.34"_s);
    EXPECT_DOUBLE_EQ(w().paidEdit()->value(), 10);
    EXPECT_EQ(records(), QStringList{u"XS25030510001 XS25030510001 1000  spxs"_s});

    // Left open: the paid box stays as it was.
    m_gateway.script({Answer::reply(openReply)});
    // runCommand goes the same way as F6. A payment left open hands back nothing, so the paid box
    // keeps 10.
    ModalScript leftOpen({{u"TF_Wxfk"_s, [&](QWidget *top) {
                           auto *pay = qobject_cast<TF_Wxfk *>(top);
                           pay->tzje->setText(u"5"_s);
                           pay->tsqm->setText(u"134567890123456789"_s);
                           pay->btnFk->click();
                           EXPECT_TRUE(QTest::qWaitFor([pay] { return !pay->busy(); }, 30000));
                           pay->btnCancel->click();
                       }}});
    w().runCommand(u"btnWxsk"_s);
    EXPECT_TRUE(leftOpen.done());
    EXPECT_DOUBLE_EQ(w().paidEdit()->value(), 10);
}

// A payment left open on one sale does not hold the next sale's paid
// amount: that sale's window hands back what the cashier typed.
TEST_F(SpxsPaymentTest, APaymentLeftOpenOnOneSaleLeavesTheNextSaleAlone)
{
    open();
    scan();
    m_gateway.script({Answer::reply(openReply)});
    ModalScript leftOpen({{u"TF_Wxfk"_s, [&](QWidget *top) {
                               auto *pay = qobject_cast<TF_Wxfk *>(top);
                               pay->tsqm->setText(u"134567890123456789"_s);
                               pay->btnFk->click();
                               EXPECT_TRUE(QTest::qWaitFor([pay] { return !pay->busy(); }, 30000));
                               pay->btnCancel->click();
                           }}});
    w().runCommand(u"btnWxsk"_s);
    ASSERT_TRUE(leftOpen.done());
    // The open payment leaves the paid box at the line total of 12.34.
    EXPECT_DOUBLE_EQ(w().paidEdit()->value(), 12.34);
    // The queued Yes answers the question on saving the entry unreviewed; after saving, the entry
    // number moves on to the next one.
    m_messages.queue(Dialogs::Answer::Yes); // saved unreviewed
    w().runCommand(u"btnOK"_s);
    ASSERT_EQ(w().entryNumber(), u"XS25030510002"_s) << m_messages.texts().join(u" / ").toStdString();

    scan();
    QString number;
    bool queryOffered = true;
    // The next sale's window shows the new number and no query, and hands back the 7 typed,
    // although the first sale's payment is still open.
    ModalScript nextSale({{u"TF_Wxfk"_s, [&](QWidget *top) {
                               auto *pay = qobject_cast<TF_Wxfk *>(top);
                               number = pay->tddh->text();
                               queryOffered = !pay->btnFkcx->isHidden();
                               pay->tzje->setText(u"7"_s);
                               pay->btnCancel->click();
                           }}});
    w().runCommand(u"btnWxsk"_s);
    ASSERT_TRUE(nextSale.done());
    EXPECT_EQ(number, u"XS25030510002"_s);
    EXPECT_FALSE(queryOffered);
    EXPECT_DOUBLE_EQ(w().paidEdit()->value(), 7);
}

TEST_F(SpxsPaymentTest, WithoutThePaymentWindowTheCommandSaysSo)
{
    // With the payment window not registered, the command shows the registry's not-yet text and
    // leaves the paid box at 12.34.
    FormRegistry::instance().remove(u"TF_Wxfk"_s);
    open();
    scan();
    w().runCommand(u"btnWxsk"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{FormRegistry::notYetText()});
    EXPECT_DOUBLE_EQ(w().paidEdit()->value(), 12.34);
}

} // namespace
