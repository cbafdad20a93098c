#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class QSslServer;
class QSslSocket;

// A payment gateway of our own for the tests: an HTTPS server on
// 127.0.0.1 at a free port, with a throwaway certificate for 127.0.0.1 made
// by the openssl program once per test process. It records every request
// (method, path, headers, raw body) and answers each with the next step of
// its script: a status and a body, no answer at all (the client's time-out
// ends it), a dropped connection, a body of any size made up as it is sent
// (with or without announcing its length), or a body trickled one byte at a
// time. With the script used up it answers 200 with an empty body. The
// client trusts it through caFile().
class FakeGateway : public QObject
{
public:
    struct Answer
    {
        enum class Kind { Reply, Silent, Drop, Stream, Trickle };
        Kind kind = Kind::Reply;
        int status = 200;
        QByteArray body;
        qint64 size = 0;            // Stream, Trickle: the body's length
        bool announced = true;      // Stream: with a Content-Length
        int intervalMs = 0;         // Trickle: between two bytes

        static Answer reply(const QByteArray &body, int status = 200)
        {
            return {Kind::Reply, status, body};
        }
        static Answer silent() { return {Kind::Silent, 0, {}}; }
        static Answer drop() { return {Kind::Drop, 0, {}}; }
        // `size` bytes of "<xml>" followed by blanks, sent as fast as the
        // client takes them; unannounced, the body ends with the connection.
        static Answer stream(qint64 size, bool announced)
        {
            return {Kind::Stream, 200, {}, size, announced, 0};
        }
        // A body of `size` announced bytes, one sent every `intervalMs`.
        static Answer trickle(qint64 size, int intervalMs)
        {
            return {Kind::Trickle, 200, {}, size, true, intervalMs};
        }
    };
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
    };

    FakeGateway();
    ~FakeGateway() override;

    // False (with the reason in errorText()) when no certificate could be
    // made or the port could not be opened.
    bool start();
    QString errorText() const { return m_error; }
    quint16 port() const;
    // "https://127.0.0.1:<port>"
    QString url() const;
    // The certificate's PEM file.
    static QString caFile();
    // A port on 127.0.0.1 that nobody listens on.
    static quint16 closedPort();

    void script(const QList<Answer> &answers) { m_script = answers; }
    const QList<Request> &requests() const { return m_requests; }
    // Body bytes handed to the sockets by Stream and Trickle answers.
    qint64 bodyBytesSent() const { return m_bodyBytesSent; }

private:
    void connectionReady();
    void readFrom(QSslSocket *socket);
    void stream(QSslSocket *socket, qint64 size);
    void trickle(QSslSocket *socket, qint64 size, int intervalMs);

    std::unique_ptr<QSslServer> m_server;
    QList<Answer> m_script;
    QList<Request> m_requests;
    QHash<QSslSocket *, QByteArray> m_buffers;
    QString m_error;
    qint64 m_bodyBytesSent = 0;
};
