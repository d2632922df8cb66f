#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for the update tests, run by the test's own event
// loop: each path answers as the test set it, and every request is recorded. Nothing leaves
// the machine.
class LocalHttpServer : public QObject
{
    Q_OBJECT

public:
    enum class Behaviour
    {
        Answer,   // the status line, the headers and the body, then the connection closes
        Silent,   // reads the request and never answers
        CutOff,   // announces the whole body, sends half of it and closes
        NoLength, // the body without a length, ended by closing the connection
    };
    struct Reply
    {
        QByteArray status = "200 OK";
        QByteArray body;
        QList<QByteArray> headers; // "Name: value"
        Behaviour behaviour = Behaviour::Answer;
    };
    struct Request
    {
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    enum class Transport
    {
        Plain,
        // TLS with the self-signed certificate of tests/fixtures/update, which no trusted
        // authority signed: a client that checks certificates must refuse it.
        SelfSignedTls,
    };

    explicit LocalHttpServer(Transport transport = Transport::Plain);
    ~LocalHttpServer() override;

    void route(const QByteArray& path, const Reply& reply) { m_routes.insert(path, reply); }
    QString url(const QByteArray& path) const;
    const QList<Request>& requests() const { return m_requests; }
    // A port on this machine where nothing listens.
    static QString closedPortUrl();

private:
    void accept();
    void readRequest(QTcpSocket* socket);

    QTcpServer* m_server;
    QString m_scheme;
    QHash<QByteArray, Reply> m_routes;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_pending;
};
