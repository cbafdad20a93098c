// The gateway's HTTPS client against a fake gateway on 127.0.0.1: where the
// endpoint comes from, what goes on the wire, and every way a call fails.
#include "fakegateway.h"
#include "fixture.h"
#include "gateway/gatewayclient.h"
#include "gateway/gatewaytext.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

namespace {

using namespace Qt::StringLiterals;
using Answer = FakeGateway::Answer;

class GatewayClientTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        for (const char *name : envNames)
            qunsetenv(name);
        ASSERT_TRUE(m_gateway.start()) << m_gateway.errorText().toStdString();
    }
    void TearDown() override
    {
        for (const char *name : envNames)
            qunsetenv(name);
        HomeTest::TearDown();
    }

    Gateway::Endpoint trusted(int timeoutMs = 10000) const
    {
        return {m_gateway.url(), FakeGateway::caFile(), timeoutMs};
    }

    static constexpr const char *envNames[] = {"PALVEX_GATEWAY_URL", "PALVEX_GATEWAY_CAFILE",
                                               "PALVEX_GATEWAY_TIMEOUT_MS"};
    FakeGateway m_gateway;
};

TEST_F(GatewayClientTest, EndpointComesFromTheIniAndTheEnvironmentOverridesIt)
{
    EXPECT_EQ(Gateway::endpoint().url, u""_s);
    EXPECT_EQ(Gateway::endpoint().timeoutMs, 90000);

    writeFile(u"data/gateway.ini"_s,
              "url=https://pay.example.com:8443\ncafile=/etc/extra.pem\ntimeout_ms=30000\n");
    Gateway::Endpoint e = Gateway::endpoint();
    EXPECT_EQ(e.url, u"https://pay.example.com:8443"_s);
    EXPECT_EQ(e.caFile, u"/etc/extra.pem"_s);
    EXPECT_EQ(e.timeoutMs, 30000);

    qputenv("PALVEX_GATEWAY_URL", "https://127.0.0.1:9");
    qputenv("PALVEX_GATEWAY_CAFILE", "");
    qputenv("PALVEX_GATEWAY_TIMEOUT_MS", "250");
    e = Gateway::endpoint();
    EXPECT_EQ(e.url, u"https://127.0.0.1:9"_s);
    EXPECT_EQ(e.caFile, u""_s);
    EXPECT_EQ(e.timeoutMs, 250);

    // A time-out that is no positive number keeps the one before.
    qputenv("PALVEX_GATEWAY_TIMEOUT_MS", "soon");
    EXPECT_EQ(Gateway::endpoint().timeoutMs, 30000);
}

TEST_F(GatewayClientTest, OnlyAnHttpsHostWithoutPathIsAnAddress)
{
    struct Case
    {
        QString url, address;
    };
    const QList<Case> cases = {
        {u"https://pay.example.com"_s, u"https://pay.example.com/pay/gateway"_s},
        {u"https://pay.example.com:8443/"_s, u"https://pay.example.com:8443/pay/gateway"_s},
        {u"  https://127.0.0.1:1  "_s, u"https://127.0.0.1:1/pay/gateway"_s},
        {u""_s, u""_s},
        {u"http://pay.example.com"_s, u""_s},
        {u"pay.example.com"_s, u""_s},
        {u"https://pay.example.com/other"_s, u""_s},
        {u"https://pay.example.com?x=1"_s, u""_s},
        {u"https://user@pay.example.com"_s, u""_s},
        {u"https://"_s, u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        QString error;
        EXPECT_EQ(Gateway::gatewayAddress({c.url, {}, 1000}, &error), c.address);
        EXPECT_EQ(error.isEmpty(), !c.address.isEmpty()) << error.toStdString();
    }
}

TEST_F(GatewayClientTest, PostsTheBytesAsXmlToThePaymentPath)
{
    m_gateway.script({Answer::reply("<xml><status>0</status></xml>")});
    const QByteArray body = "\xEF\xBB\xBF<xml> <a><![CDATA[" + u"小店"_s.toUtf8() + "]]></a></xml>";
    const Gateway::PostResult r = Gateway::post(trusted(), body);
    EXPECT_EQ(r.errorText, u""_s);
    EXPECT_EQ(r.reply, QByteArray("<xml><status>0</status></xml>"));
    ASSERT_EQ(m_gateway.requests().size(), 1);
    const FakeGateway::Request &sent = m_gateway.requests().first();
    EXPECT_EQ(sent.method, QByteArray("POST"));
    EXPECT_EQ(sent.path, QByteArray("/pay/gateway"));
    EXPECT_EQ(sent.headers.value("content-type"), QByteArray("text/xml; charset=UTF-8"));
    EXPECT_EQ(sent.headers.value("host"), ("127.0.0.1:" + QString::number(m_gateway.port())).toUtf8());
    EXPECT_EQ(sent.body, body);
}

TEST_F(GatewayClientTest, EveryFailureComesBackAsAnErrorText)
{
    struct Case
    {
        const char *why;
        QList<Answer> script;
        Gateway::Endpoint endpoint;
        QString error;       // the whole text, or "" when only its presence is checked
        int requestsSeen;
    };
    const QString closed = u"https://127.0.0.1:"_s + QString::number(FakeGateway::closedPort());
    const QList<Case> cases = {
        {"HTTP 500", {Answer::reply("<xml/>", 500)}, trusted(), u""_s, 1},
        {"HTTP 404", {Answer::reply({}, 404)}, trusted(), u""_s, 1},
        {"no answer within the time-out", {Answer::silent()}, trusted(300),
         u"连接支付网关超时"_s, 1},
        // Sent once: a payment is never posted again on its own.
        {"dropped connection", {Answer::drop()}, trusted(), u""_s, 1},
        {"untrusted certificate", {}, {m_gateway.url(), {}, 5000}, u"支付网关的证书无法验证"_s, 0},
        {"unreadable CA file", {}, {m_gateway.url(), home() + u"/none.pem"_s, 5000}, u""_s, 0},
        {"port closed", {}, {closed, FakeGateway::caFile(), 5000}, u"Connection refused"_s, 0},
        {"plain http", {}, {u"http://127.0.0.1:"_s + QString::number(m_gateway.port()), {}, 5000},
         u""_s, 0},
        {"no endpoint", {}, {}, u""_s, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        FakeGateway gateway;
        ASSERT_TRUE(gateway.start());
        Gateway::Endpoint endpoint = c.endpoint;
        // The cases built on the fixture's gateway talk to this one.
        endpoint.url.replace(m_gateway.url(), gateway.url());
        gateway.script(c.script);
        const Gateway::PostResult r = Gateway::post(endpoint, "<xml> </xml>");
        EXPECT_NE(r.errorText, u""_s);
        if (!c.error.isEmpty()) {
            EXPECT_EQ(r.errorText, c.error);
        }
        EXPECT_EQ(r.reply, QByteArray());
        EXPECT_EQ(gateway.requests().size(), c.requestsSeen);
    }
}

// A gateway that keeps sending a little cannot hold the request past its
// time-out, and one that sends without end is cut off near the cap: neither
// is read whole.
TEST_F(GatewayClientTest, TheTimeOutAndTheCapHoldAgainstAGatewayThatKeepsSending)
{
    struct Case
    {
        const char *why;
        Answer answer;
        int timeoutMs;
        QString error;
        qint64 maxMs;        // the call is over within this
        qint64 maxBytesSent; // of the body, at most
    };
    const QList<Case> cases = {
        {"one byte every 50 ms", Answer::trickle(60000, 50), 600, u"连接支付网关超时"_s, 4000,
         1000},
        {"200 MB announced", Answer::stream(200LL << 20, true), 20000,
         u"支付网关的回复超过 64 KB，已拒收"_s, 10000, 16LL << 20},
        {"200 MB until the connection closes", Answer::stream(200LL << 20, false), 20000,
         u"支付网关的回复超过 64 KB，已拒收"_s, 10000, 16LL << 20},
        {"exactly the cap", Answer::stream(Gateway::maxReplyBytes, true), 20000, u""_s, 10000,
         Gateway::maxReplyBytes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        FakeGateway gateway;
        ASSERT_TRUE(gateway.start());
        gateway.script({c.answer});
        QElapsedTimer clock;
        clock.start();
        const Gateway::PostResult r =
            Gateway::post({gateway.url(), FakeGateway::caFile(), c.timeoutMs}, "<xml> </xml>");
        EXPECT_LT(clock.elapsed(), c.maxMs);
        EXPECT_EQ(r.errorText, c.error);
        EXPECT_LE(gateway.bodyBytesSent(), c.maxBytesSent);
        EXPECT_EQ(r.reply.size(), c.error.isEmpty() ? Gateway::maxReplyBytes : 0);
    }
}

// The call runs while the caller's thread goes on; cancelled, it reports
// nothing and lets go of the connection at once.
TEST_F(GatewayClientTest, ACallNeverBlocksAndACancelledCallReportsNothing)
{
    m_gateway.script({Answer::silent(), Answer::reply("<xml><status>0</status></xml>")});
    Gateway::Call waiting(trusted(60000), "<xml> </xml>");
    QSignalSpy waitingDone(&waiting, &Gateway::Call::finished);
    QElapsedTimer clock;
    clock.start();
    waiting.start();
    EXPECT_LT(clock.elapsed(), 3000); // the time-out is 60 s
    EXPECT_TRUE(waiting.isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_gateway.requests().size() == 1; }, 10000));
    waiting.cancel();
    EXPECT_FALSE(waiting.isRunning());

    // The next call is answered; the cancelled one stays silent.
    Gateway::Call answered(trusted(), "<xml> </xml>");
    QSignalSpy answeredDone(&answered, &Gateway::Call::finished);
    answered.start();
    EXPECT_EQ(answeredDone.size(), 0); // never from within start()
    ASSERT_TRUE(answeredDone.wait(10000));
    EXPECT_EQ(answered.result().errorText, u""_s);
    EXPECT_EQ(answered.result().reply, QByteArray("<xml><status>0</status></xml>"));
    QTest::qWait(50);
    EXPECT_EQ(waitingDone.size(), 0);

    // A call that cannot start reports from the event loop too.
    Gateway::Call unconfigured({}, "<xml> </xml>");
    QSignalSpy unconfiguredDone(&unconfigured, &Gateway::Call::finished);
    unconfigured.start();
    EXPECT_EQ(unconfiguredDone.size(), 0);
    ASSERT_TRUE(unconfiguredDone.wait(1000));
    EXPECT_NE(unconfigured.result().errorText, u""_s);
}

// A run killed with a request out cannot remove its trace: the trace stays
// the user's alone, and the sweep of the next start removes it.
TEST_F(GatewayClientTest, ARunKilledWithARequestOutLeavesATraceTheSweepRemoves)
{
    m_gateway.script({Answer::silent()});
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PALVEX_HOME"_s, home());
    env.insert(u"PALVEX_GATEWAY_URL"_s, m_gateway.url());
    env.insert(u"PALVEX_GATEWAY_CAFILE"_s, FakeGateway::caFile());
    env.insert(u"PALVEX_GATEWAY_TIMEOUT_MS"_s, u"60000"_s);
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(PALVEX_GATEWAYCHILD), {u"XS25030510001"_s});
    ASSERT_TRUE(child.waitForStarted(10000));
    // The event loop runs meanwhile: the gateway is in this process.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_gateway.requests().size() == 1; }, 20000))
        << child.readAllStandardError().toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    const QString trace = home() + u"/tmp/XS25030510001.xml"_s;
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(trace).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Gateway::removeTmpLeftovers(), QStringList{u"XS25030510001.xml"_s});
    EXPECT_EQ(QDir(home() + u"/tmp"_s).entryList(QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
