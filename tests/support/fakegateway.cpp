/*
 * Runs the test HTTPS server. start() loads the self-signed certificate that the openssl program
 * makes once per process, listens on a free local port, and hands each accepted TLS socket to
 * readFrom(). readFrom() gathers bytes per socket in m_buffers until the head and the
 * Content-Length bytes of body have arrived. It then records the request and plays the next
 * scripted answer, or a 200 with an empty body once the script is used up. Stream and Trickle
 * answers keep writing after readFrom() returns, driven by socket signals or a timer, and add to
 * m_bodyBytesSent.
 */
#include "fakegateway.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// The temporary directory, and with it both PEM files, lasts as long as the object; error stays
// empty when openssl succeeded.
struct Certificate
{
    QTemporaryDir dir;
    QString error;
    QString certFile() const { return dir.filePath(u"gateway-cert.pem"_s); }
    QString keyFile() const { return dir.filePath(u"gateway-key.pem"_s); }
};

// Made once per process: an RSA key takes a moment.
Certificate &certificate()
{
    // The lambda runs on the first call only and the object is never deleted, so the files outlive
    // every gateway and a failure is reported again to each later start().
    static Certificate *made = [] {
        auto *c = new Certificate;
        QProcess openssl;
        openssl.start(u"openssl"_s,
                      {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s,
                       u"1"_s, u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s,
                       u"subjectAltName=IP:127.0.0.1"_s, u"-keyout"_s, c->keyFile(), u"-out"_s,
                       c->certFile()});
        // A time-out after 60 seconds and a nonzero exit code both become error text, joining
        // openssl's stderr with QProcess's error string.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            c->error = u"openssl failed: "_s + QString::fromLocal8Bit(openssl.readAllStandardError())
                       + openssl.errorString();
        return c;
    }();
    return *made;
}

// Only the three statuses named here get their phrase; any other code gets a generic word after
// the number.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

FakeGateway::FakeGateway() = default;

FakeGateway::~FakeGateway()
{
    // m_server is null when start() returned before creating the server.
    if (m_server)
        m_server->close();
}

bool FakeGateway::start()
{
    Certificate &c = certificate();
    if (!c.error.isEmpty()) {
        m_error = c.error;
        return false;
    }
    QFile certFile(c.certFile());
    QFile keyFile(c.keyFile());
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        m_error = u"certificate files missing"_s;
        return false;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(&certFile, QSsl::Pem));
    tls.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
    // The server asks clients for no certificate of their own.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);

    m_server = std::make_unique<QSslServer>();
    m_server->setSslConfiguration(tls);
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &FakeGateway::connectionReady);
    // Port 0 lets the system pick a free port, which port() reads back.
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        m_error = m_server->errorString();
        return false;
    }
    return true;
}

quint16 FakeGateway::port() const
{
    // 0 until start() has created the server.
    return m_server ? m_server->serverPort() : 0;
}

QString FakeGateway::url() const
{
    return u"https://127.0.0.1:"_s + QString::number(port());
}

QString FakeGateway::caFile()
{
    return certificate().certFile();
}

quint16 FakeGateway::closedPort()
{
    // The port had no listener when closed here, but another process could take it afterwards.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void FakeGateway::connectionReady()
{
    while (m_server->hasPendingConnections()) {
        // A pending connection that is not a TLS socket is skipped.
        auto *socket = qobject_cast<QSslSocket *>(m_server->nextPendingConnection());
        if (!socket)
            continue;
        // Parented to the gateway, so sockets still open are deleted with it.
        socket->setParent(this);
        connect(socket, &QIODevice::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        // Reads at once, in case bytes arrived before readyRead was connected.
        readFrom(socket);
    }
}

// Collects one request (head and Content-Length bytes of body), records it
// and plays the next answer.
void FakeGateway::readFrom(QSslSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Without the blank line the partial head stays buffered, and the next readyRead appends to it
    // and searches again.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(),
                                   line.mid(colon + 1).trimmed());
    }
    // A missing header gives 0, so a head alone is a whole request; with headEnd 100 and
    // Content-Length 20 the buffer must hold 124 bytes.
    const qsizetype length = request.headers.value("content-length").toLongLong();
    if (buffer.size() - headEnd - 4 < length)
        return;
    request.body = buffer.mid(headEnd + 4, length);
    // Anything past the body is discarded with the rest of the buffer.
    buffer.clear();
    m_requests.append(request);

    const Answer answer = m_script.isEmpty() ? Answer::reply({}) : m_script.takeFirst();
    switch (answer.kind) {
    // The socket stays open with no answer until the client gives up.
    case Answer::Kind::Silent:
        break;
    case Answer::Kind::Drop:
        socket->abort();
        break;
    case Answer::Kind::Stream:
    case Answer::Kind::Trickle: {
        QByteArray out = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=UTF-8\r\n";
        // Without a Content-Length the client learns the body's end only when the connection
        // closes.
        if (answer.announced)
            out += "Content-Length: " + QByteArray::number(answer.size) + "\r\n";
        out += "Connection: close\r\n\r\n";
        socket->write(out);
        if (answer.kind == Answer::Kind::Stream)
            stream(socket, answer.size);
        else
            trickle(socket, answer.size, answer.intervalMs);
        break;
    }
    case Answer::Kind::Reply: {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' '
                         + reasonPhrase(answer.status) + "\r\n";
        out += "Content-Type: text/xml; charset=UTF-8\r\n";
        out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        out += answer.body;
        socket->write(out);
        socket->disconnectFromHost();
        break;
    }
    }
}

// Keeps about a megabyte queued on the socket until `size` bytes went out,
// so that a client that stops reading stops the sending too. The body is
// "<xml>" followed by blanks.
void FakeGateway::stream(QSslSocket *socket, qint64 size)
{
    // Shared so that every later run of pump, triggered by the signal below, continues the same
    // count.
    auto sent = std::make_shared<qint64>(0);
    auto pump = [this, socket, size, sent] {
        QByteArray chunk(64 * 1024, ' ');
        while (*sent < size && socket->state() == QAbstractSocket::ConnectedState
               && socket->bytesToWrite() + socket->encryptedBytesToWrite() < 1024 * 1024) {
            // With size 100000 the chunks are 65536 and then 34464 bytes.
            chunk.resize(qMin<qint64>(64 * 1024, size - *sent));
            chunk.fill(' ');
            // Bodies under 5 bytes get only the start of "<xml>", such as "<xm" for size 3.
            if (*sent == 0)
                chunk.replace(0, qMin<qsizetype>(5, chunk.size()), QByteArray("<xml>").left(chunk.size()));
            socket->write(chunk);
            *sent += chunk.size();
            m_bodyBytesSent += chunk.size();
        }
        if (*sent >= size)
            socket->disconnectFromHost();
    };
    // Each batch of encrypted bytes written reruns pump to refill the queue; the socket as context
    // ends the connection when it is deleted.
    connect(socket, &QSslSocket::encryptedBytesWritten, socket, pump);
    pump();
}

void FakeGateway::trickle(QSslSocket *socket, qint64 size, int intervalMs)
{
    // Owned by the socket, so the timer is deleted with it.
    auto *timer = new QTimer(socket);
    auto left = std::make_shared<qint64>(size);
    connect(timer, &QTimer::timeout, socket, [this, socket, timer, left] {
        // Writing stops after size bytes or on disconnection; the trickle never closes the
        // connection itself.
        if (*left <= 0 || socket->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        socket->write(" ");
        --*left;
        ++m_bodyBytesSent;
    });
    timer->start(intervalMs);
}
