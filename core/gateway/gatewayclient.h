#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

// The HTTPS client of the scan-code payment gateway. The gateway's address
// is configuration, never typed by the cashier: data/gateway.ini in the
// program folder holds
//
//   url=https://pay.example.com[:port]     (scheme and host, no path)
//   cafile=/path/to/extra-ca.pem           (optional: CAs to trust besides
//                                           the system's)
//   timeout_ms=90000                       (optional)
//
// and the environment variables PALVEX_GATEWAY_URL, PALVEX_GATEWAY_CAFILE and
// PALVEX_GATEWAY_TIMEOUT_MS override each key. Requests go to url +
// "/pay/gateway" with the certificate verified; redirects are not followed,
// so a reply never comes from a host the configuration did not name.
//
// The gateway is not trusted to be well-behaved: the time-out counts from
// the moment the request goes out (a gateway trickling one byte at a time
// cannot hold a request past it), and a reply larger than maxReplyBytes is
// refused as soon as its announced or received size passes the cap, without
// reading the rest.
namespace Gateway {

// A real reply is under 2 KB.
inline constexpr qint64 maxReplyBytes = 64 * 1024;

struct Endpoint
{
    QString url;       // "https://host[:port]"
    QString caFile;    // PEM file of extra trusted CAs; "" none
    int timeoutMs = 90000;
};

// The configured endpoint (the ini, then the environment).
Endpoint endpoint();

// The request's address: url + "/pay/gateway". Sets *errorText (and returns
// "") when the url is missing, is not https or carries a path, query or
// user name.
QString gatewayAddress(const Endpoint &endpoint, QString *errorText);

struct PostResult
{
    QByteArray reply;   // the response body; empty on an error
    QString errorText;  // "" when the gateway answered with a 2xx status
};

// The transport errors this client words itself; the others are Qt's own
// texts, in the language of the translations the program loaded.
namespace ClientTexts {
inline const QString timedOut = QStringLiteral("连接支付网关超时");
inline const QString certificate = QStringLiteral("支付网关的证书无法验证");
inline const QString tooLarge = QStringLiteral("支付网关的回复超过 64 KB，已拒收");
inline const QString noUrl = QStringLiteral("没有设置支付网关地址（data/gateway.ini 的 url）");
inline const QString notHttps = QStringLiteral("支付网关地址必须是 https://主机[:端口]：");
inline const QString caFile = QStringLiteral("无法读取支付网关的证书文件：");
inline const QString status = QStringLiteral("支付网关回复的 HTTP 状态：");
} // namespace ClientTexts

// One request out to the gateway, without blocking the thread it lives in:
// start() posts the bytes as "text/xml; charset=UTF-8" and returns at once;
// finished() comes once, from the event loop (never from within start()),
// with result() set. A bad endpoint, an unreadable CA file, a TLS or network
// failure, no whole answer within the time-out, a reply over the cap and a
// status other than 2xx come back as an error text; nothing throws.
//
// cancel() (and destroying the call) abandons the request at once:
// finished() does not come, and whether the gateway acted on a request it
// had received is unknown.
class Call : public QObject
{
    Q_OBJECT
public:
    Call(Endpoint endpoint, QByteArray body, QObject *parent = nullptr);
    ~Call() override;

    void start();
    void cancel();
    // Between start() and finished() or cancel().
    bool isRunning() const { return m_running; }
    // Milliseconds since start().
    qint64 elapsedMs() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }
    const PostResult &result() const { return m_result; }

signals:
    void finished();

private:
    void fail(const QString &errorText);
    void readSome();
    void replyFinished();
    void end();
    void deliver();

    Endpoint m_endpoint;
    QByteArray m_body;
    PostResult m_result;
    bool m_running = false;
    bool m_certificateRefused = false;
    QElapsedTimer m_clock;
    QTimer m_deadline;
    QByteArray m_received;
    QNetworkAccessManager *m_manager = nullptr; // owns the reply, which owns the body
    QPointer<QNetworkReply> m_reply;
};

// Posts the bytes and waits for the answer in a nested event loop. For
// callers that have no window to keep responsive; a window starts a Call.
PostResult post(const Endpoint &endpoint, const QByteArray &body);

} // namespace Gateway
