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

const QString noUrlText = u"没有设置支付网关地址（data/gateway.ini 的 url）"_s;
const QString notHttpsText = u"支付网关地址必须是 https://主机[:端口]："_s;
const QString caFileText = u"无法读取支付网关的证书文件："_s;
const QString timeoutText = u"Operation timed out"_s;
const QString statusText = u"HTTP status "_s;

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
        *errorText = noUrlText;
        return {};
    }
    if (base.endsWith(u'/'))
        base.chop(1);
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()
        || !url.path().isEmpty() || url.hasQuery() || url.hasFragment()
        || !url.userInfo().isEmpty()) {
        *errorText = notHttpsText + endpoint.url;
        return {};
    }
    return base + gatewayPath;
}

PostResult post(const Endpoint &endpoint, const QByteArray &body)
{
    PostResult result;
    const QString address = gatewayAddress(endpoint, &result.errorText);
    if (address.isEmpty())
        return result;

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!endpoint.caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(endpoint.caFile);
        if (extra.isEmpty()) {
            result.errorText = caFileText + endpoint.caFile;
            return result;
        }
        tls.addCaCertificates(extra);
    }

    QNetworkRequest request{QUrl(address)};
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"text/xml; charset=UTF-8"_s);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(endpoint.timeoutMs);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);

    // A manager per call: no connection, cookie or cached TLS session is
    // carried from one payment to the next.
    QNetworkAccessManager manager;
    OneShotBody upload(body);
    QNetworkReply *reply = manager.post(request, &upload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        // Nothing but the transfer time-out cancels the request.
        result.errorText = timeoutText;
    } else if (reply->error() != QNetworkReply::NoError) {
        result.errorText = reply->errorString();
    } else if (status < 200 || status > 299) {
        result.errorText = statusText + QString::number(status);
    } else {
        result.reply = reply->readAll();
    }
    delete reply;
    return result;
}

} // namespace Gateway
