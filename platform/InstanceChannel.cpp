/*
 * Carries one NUL-ended message per connection from a later start to the running program over a
 * Unix stream socket. The receiver drops peers of other users, collects each connection's bytes in
 * a buffer until a NUL arrives, parses them, closes the connection and emits received. A timer per
 * connection drops stalled senders. send uses plain POSIX sockets, so it needs no event loop.
 * frame and parse are inverses, apart from the ending NUL.
 */
#include "platform/InstanceChannel.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A sender that connects and then stalls is dropped after this long.
constexpr int kReadTimeoutMs = 2000;

bool isCommandWord(const QString& command)
{
    // The command must be 1 to kMaxCommand (32) letters, each a..z: "open" passes, "Open" or
    // "open2" fails.
    if (command.isEmpty() || command.size() > InstanceChannel::kMaxCommand)
        return false;
    for (const QChar c : command) {
        if (c < u'a' || c > u'z')
            return false;
    }
    return true;
}

bool peerIsThisUser(const QLocalSocket* socket)
{
    struct ucred cred = {};
    socklen_t size = sizeof cred;
    // A failed query counts as a stranger, so that connection is closed unread.
    if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &size) !=
        0)
        return false;
    return cred.uid == ::geteuid();
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    // send may take only part of the bytes, so this loops until all are gone. MSG_NOSIGNAL makes a
    // closed peer return an error instead of raising SIGPIPE.
    while (done < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::acceptConnections);
}

InstanceChannel::~InstanceChannel()
{
    // Closing removes the socket file: a later start then finds nobody to tell and runs.
    m_server->close();
}

bool InstanceChannel::listen(const QString& path)
{
    // Listening fails while a socket file is still at path, so a stale one is removed first.
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

QString InstanceChannel::path() const
{
    return m_server->fullServerName();
}

void InstanceChannel::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        accept(socket);
    }
}

void InstanceChannel::accept(QLocalSocket* socket)
{
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // With socket as context, the timer is dropped if the socket is deleted first.
    QTimer::singleShot(kReadTimeoutMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
        // Reads stop at kMaxMessage + 1 bytes in all, so a larger buffer holds no NUL within the
        // limit: 8193 bytes without one aborts.
        buffer->append(socket->read(kMaxMessage + 1 - buffer->size()));
        const qsizetype end = buffer->indexOf('\0');
        if (end < 0) {
            if (buffer->size() > kMaxMessage)
                socket->abort(); // too long to be a message
            return;
        }
        const std::optional<Message> message = parse(buffer->left(end));
        buffer->clear();
        // Aborting emits disconnected, which deletes the socket later; bytes after the first NUL
        // are ignored.
        socket->abort(); // one message per connection
        if (message)
            emit received(message->command, message->argument);
    });
}

bool InstanceChannel::send(const QString& path, const QString& command, const QString& argument,
                           int timeoutMs)
{
    const QByteArray message = frame(command, argument);
    const QByteArray name = QFile::encodeName(path);
    struct sockaddr_un address = {};
    // sun_path must also hold the ending zero left by the zeroed address, so a name exactly as
    // long as sun_path is refused.
    if (message.isEmpty() || name.isEmpty() || static_cast<size_t>(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    struct timeval limit = {};
    // For example, 1500 ms becomes 1 s and 500000 µs. This bounds how long writeAll can block on a
    // full socket.
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = static_cast<suseconds_t>(timeoutMs % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const bool sent =
        ::connect(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof address) == 0 &&
        writeAll(fd, message);
    ::close(fd);
    return sent;
}

QByteArray InstanceChannel::frame(const QString& command, const QString& argument)
{
    if (!isCommandWord(command) || argument.contains(QChar(u'\0')))
        return QByteArray();
    QByteArray bytes = command.toLatin1();
    // frame("open", "/a b") gives "open /a b\0"; parse splits at the first blank only, so the
    // argument keeps its blanks.
    if (!argument.isEmpty())
        bytes += ' ' + argument.toUtf8();
    bytes += '\0';
    return bytes.size() <= kMaxMessage ? bytes : QByteArray();
}

std::optional<InstanceChannel::Message> InstanceChannel::parse(const QByteArray& bytes)
{
    // The ending NUL is not in bytes, so this matches frame's limit: at most 8191 bytes here, 8192
    // with the NUL.
    if (bytes.size() >= kMaxMessage || bytes.contains('\0'))
        return std::nullopt;
    const qsizetype blank = bytes.indexOf(' ');
    Message message;
    message.command = QString::fromLatin1(blank < 0 ? bytes : bytes.left(blank));
    if (!isCommandWord(message.command))
        return std::nullopt;
    if (blank >= 0)
        message.argument = QString::fromUtf8(bytes.mid(blank + 1));
    return message;
}
