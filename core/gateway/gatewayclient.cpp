#include "gatewayclient.h"

#include "apppaths.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <algorithm>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace Gateway {

namespace {

const QString gatewayPath = u"/pay/gateway"_s;

// The request body, readable once from start to end. Qt's HTTP client sends
// a request again when the connection closes before any answer, as long as
// it can rewind the body; a payment must reach the gateway once at most, so
// its body cannot be rewound and such a close is an error.
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(QByteArray bytes) : m_bytes(std::move(bytes)) { open(ReadOnly); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override
    {
        return m_bytes.size() - m_pos + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, qint64(m_bytes.size()) - m_pos);
        if (n <= 0)
            return m_pos >= m_bytes.size() ? -1 : 0;
        memcpy(data, m_bytes.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_pos = 0;
};

QString envOr(const char *name, const QString &fallback)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : fallback;
}

} // namespace

Endpoint endpoint()
{
    Endpoint e;
    const QString ini = AppPaths::dataFile(u"gateway.ini"_s);
    if (QFileInfo::exists(ini)) {
        QSettings settings(ini, QSettings::IniFormat);
        e.url = settings.value(u"url"_s).toString();
        e.caFile = settings.value(u"cafile"_s).toString();
        bool ok = false;
        const int ms = settings.value(u"timeout_ms"_s).toInt(&ok);
        if (ok && ms > 0)
            e.timeoutMs = ms;
    }
    e.url = envOr("PALVEX_GATEWAY_URL", e.url).trimmed();
    e.caFile = envOr("PALVEX_GATEWAY_CAFILE", e.caFile).trimmed();
    bool ok = false;
    const int ms = envOr("PALVEX_GATEWAY_TIMEOUT_MS", QString()).toInt(&ok);
    if (ok && ms > 0)
        e.timeoutMs = ms;
    return e;
}

QString gatewayAddress(const Endpoint &endpoint, QString *errorText)
{
    QString base = endpoint.url.trimmed();
    if (base.isEmpty()) {
        *errorText = ClientTexts::noUrl;
        return {};
    }
    if (base.endsWith(u'/'))
        base.chop(1);
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()
        || !url.path().isEmpty() || url.hasQuery() || url.hasFragment()
        || !url.userInfo().isEmpty()) {
        *errorText = ClientTexts::notHttps + endpoint.url;
        return {};
    }
    return base + gatewayPath;
}

Call::Call(Endpoint endpoint, QByteArray body, QObject *parent)
    : QObject(parent), m_endpoint(std::move(endpoint)), m_body(std::move(body))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { fail(ClientTexts::timedOut); });
}

Call::~Call()
{
    // Not inside a signal of the reply here: the manager, and with it the
    // reply and its body, can go at once.
    m_running = false;
    m_deadline.stop();
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
    }
    delete m_manager;
}

void Call::start()
{
    if (m_running || m_clock.isValid())
        return;
    m_running = true;
    m_clock.start();

    QString errorText;
    const QString address = gatewayAddress(m_endpoint, &errorText);
    if (address.isEmpty()) {
        fail(errorText);
        return;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_endpoint.caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(m_endpoint.caFile);
        if (extra.isEmpty()) {
            fail(ClientTexts::caFile + m_endpoint.caFile);
            return;
        }
        tls.addCaCertificates(extra);
    }

    QNetworkRequest request{QUrl(address)};
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"text/xml; charset=UTF-8"_s);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The deadline below is the time-out; Qt's own (restarted by every byte
    // that arrives) is not wanted.
    request.setTransferTimeout(0);
    request.setHeader(QNetworkRequest::ContentLengthHeader, m_body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);

    // A manager per call: no connection, cookie or cached TLS session is
    // carried from one payment to the next. The body belongs to the reply,
    // which reads it until it has finished.
    m_manager = new QNetworkAccessManager;
    auto *upload = new OneShotBody(m_body);
    m_reply = m_manager->post(request, upload);
    upload->setParent(m_reply);
    m_reply->setReadBufferSize(maxReplyBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        bool known = false;
        const qint64 announced =
            m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > maxReplyBytes)
            fail(ClientTexts::tooLarge);
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &Call::readSome);
    connect(m_reply, &QNetworkReply::sslErrors, this, [this] { m_certificateRefused = true; });
    connect(m_reply, &QNetworkReply::finished, this, &Call::replyFinished);
    m_deadline.start(m_endpoint.timeoutMs);
}

void Call::cancel()
{
    m_running = false;
    end();
}

void Call::readSome()
{
    if (!m_reply)
        return;
    m_received += m_reply->readAll();
    if (m_received.size() > maxReplyBytes)
        fail(ClientTexts::tooLarge);
}

void Call::replyFinished()
{
    readSome();
    if (!m_reply)
        return; // refused while reading the rest
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = m_reply->error();
    if (m_certificateRefused)
        m_result.errorText = ClientTexts::certificate;
    else if (error != QNetworkReply::NoError)
        m_result.errorText = m_reply->errorString();
    else if (status < 200 || status > 299)
        m_result.errorText = ClientTexts::status + QString::number(status);
    else
        m_result.reply = m_received;
    end();
    deliver();
}

void Call::fail(const QString &errorText)
{
    if (!m_running || !m_result.errorText.isEmpty())
        return;
    m_result = {{}, errorText};
    end();
    deliver();
}

// finished() comes from the event loop: start() never reports before it
// returned, and no receiver (which may show a modal box) runs inside a
// signal of the reply.
void Call::deliver()
{
    QTimer::singleShot(0, this, [this] {
        if (!m_running)
            return; // cancelled meanwhile
        m_running = false;
        emit finished();
    });
}

// Stops the deadline and lets go of the network side. Called from within
// the reply's own signals, so the manager (and the reply, its child, with
// the body, the reply's child) is deleted from the event loop.
void Call::end()
{
    m_deadline.stop();
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        m_reply = nullptr;
    }
    if (m_manager) {
        m_manager->deleteLater();
        m_manager = nullptr;
    }
}

PostResult post(const Endpoint &endpoint, const QByteArray &body)
{
    Call call(endpoint, body);
    QEventLoop loop;
    QObject::connect(&call, &Call::finished, &loop, &QEventLoop::quit);
    call.start();
    loop.exec();
    return call.result();
}

} // namespace Gateway
