#include "LocalHttpServer.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

QByteArray fixture(const char* name)
{
    // Reads a file from the update fixtures folder; a missing file gives an empty array.
    QFile file(QStringLiteral(BRIVANO_FIXTURES_DIR "/update/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QTcpServer* makeServer(LocalHttpServer::Transport transport, QObject* parent)
{
    if (transport == LocalHttpServer::Transport::Plain)
        return new QTcpServer(parent);
    auto* server = new QSslServer(parent);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(fixture("self-signed.crt")));
    tls.setPrivateKey(QSslKey(fixture("self-signed.key"), QSsl::Rsa));
    // The server does not ask clients for a certificate.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(tls);
    return server;
}

} // namespace

LocalHttpServer::LocalHttpServer(Transport transport)
    : m_server(makeServer(transport, this)),
      m_scheme(transport == Transport::Plain ? QStringLiteral("http") : QStringLiteral("https"))
{
    // With no port given, the system picks a free one, and url() reads it back.
    m_server->listen(QHostAddress::LocalHost);
    // A TLS connection is pending only once its handshake is done.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &LocalHttpServer::accept);
}

LocalHttpServer::~LocalHttpServer() = default;

QString LocalHttpServer::url(const QByteArray& path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_scheme)
        .arg(m_server->serverPort())
        .arg(QString::fromLatin1(path));
}

QString LocalHttpServer::closedPortUrl()
{
    // A port just given back by a listener has nothing behind it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // The port is read while the probe still listens on it, and it is freed again by close().
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/nvk/update_chs_std.xml").arg(port);
}

void LocalHttpServer::accept()
{
    // Takes every waiting connection, not just one, in case one signal stands for several.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket]() {
            // Drops any partial request buffer together with the socket.
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void LocalHttpServer::readRequest(QTcpSocket* socket)
{
    // operator[] creates an empty buffer on a socket's first read, because the headers may arrive
    // in several pieces.
    QByteArray& buffer = m_pending[socket];
    buffer += socket->readAll();
    // Only the header block is parsed; any request body is ignored.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // The buffer is cleared once a request is complete, and any bytes after the blank line are
    // discarded with it.
    buffer.clear();
    Request request;
    // "GET /doc HTTP/1.1" splits into three parts, and the second one, here /doc, is the path; a
    // malformed line gives an empty path.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // colon > 0 skips lines with no header name; trimmed() also removes the \r that splitting
        // on \n leaves behind.
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    m_requests.append(request);

    // Paths that were never routed get a 404 reply.
    const Reply reply =
        m_routes.value(request.path, Reply{"404 Not Found", "no such document", {}, Behaviour::Answer});
    // The request is recorded, the socket stays open and nothing is written.
    if (reply.behaviour == Behaviour::Silent)
        return;
    QByteArray head = "HTTP/1.1 " + reply.status + "\r\nConnection: close\r\n";
    for (const QByteArray& h : reply.headers)
        head += h + "\r\n";
    QByteArray body = reply.body;
    // NoLength leaves out the length header, so only closing the connection ends the body.
    if (reply.behaviour != Behaviour::NoLength)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // The header still announces the full length; a 9-byte body, for example, sends only 4 bytes.
    if (reply.behaviour == Behaviour::CutOff)
        body.truncate(body.size() / 2);
    socket->write(head + "\r\n" + body);
    // "Connection: close" together with the disconnect after writing ends every exchange after one
    // reply.
    socket->disconnectFromHost();
}
