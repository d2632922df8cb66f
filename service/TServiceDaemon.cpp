/*
 * Runs the per-user socket server. The listening socket is bound with owner-only mode; accepted
 * descriptors are non-blocking, checked for the same user and capped in number. Each client sends
 * a header giving a length, then that many bytes; it gets one reply and is closed. A 250 ms sweep
 * drops clients older than the timeout. A login start and the schedule's runDue both launch the
 * notifier detached, and an "nt=" message updates the schedule before the reply goes out.
 */
#include "service/TServiceDaemon.h"

#include "maker/orv_common/orv_common.h"
#include "maker/orv_utils/PipeFrame.h"
#include "platform/Launcher.h"
#include "service/ServiceMessage.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr int kSweepMs = 250;

// The socket's own mode and the peer check keep other accounts out; a shared folder only
// lets them remove the socket file, which is worth a line in the log.
void warnIfFolderIsShared(const QString& folder)
{
    struct stat st
    {
    };
    const QByteArray path = QFile::encodeName(folder);
    if (::stat(path.constData(), &st) != 0)
        return;
    // Warns when the folder belongs to another user or is writable by group or others.
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        ORV_Log_Error("nvkservice: runtime folder %s is not private to this user", path.constData());
}
} // namespace

TServiceDaemon::TServiceDaemon(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_schedule(m_options.nextRunPath, m_options.wallClockSliceMs)
{
    m_sweepTimer.setInterval(kSweepMs);
    connect(&m_sweepTimer, &QTimer::timeout, this, &TServiceDaemon::dropStaleClients);
    // The sweep timer is only set up here; start starts it.
    connect(&m_schedule, &RunSchedule::runDue, this, [this] { startNotifier("scheduled"); });
}

TServiceDaemon::~TServiceDaemon()
{
    // The keys are copied first because dropClient erases from the hash.
    const QList<int> fds = m_clients.keys();
    for (const int fd : fds)
        dropClient(fd);
    if (m_listenFd >= 0) {
        // The notifier goes before the descriptor it watches is closed.
        delete m_listenNotifier;
        ::close(m_listenFd);
        ::unlink(QFile::encodeName(m_options.socketPath).constData());
    }
}

bool TServiceDaemon::start(bool loginStart, QString* error)
{
    const QByteArray path = QFile::encodeName(m_options.socketPath);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof addr.sun_path) {
        *error = QStringLiteral("socket path unusable: ") + m_options.socketPath;
        return false;
    }
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));

    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) {
        *error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    warnIfFolderIsShared(QFileInfo(m_options.socketPath).absolutePath());
    // The caller holds the instance lock, so a file here was left by a daemon that died.
    ::unlink(path.constData());
    // Created 0600 from the start: there is no moment in which another account could
    // connect. The chmod covers file systems that ignore the umask for sockets.
    const mode_t oldMask = ::umask(0177);
    const int bound = ::bind(m_listenFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    ::umask(oldMask);
    if (bound != 0 || ::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 ||
        ::listen(m_listenFd, SOMAXCONN) != 0) {
        *error = QString::fromLocal8Bit(strerror(errno));
        ::close(m_listenFd);
        // Reset so the destructor neither closes the descriptor again nor unlinks the path.
        m_listenFd = -1;
        return false;
    }
    m_listenNotifier = new QSocketNotifier(qintptr(m_listenFd), QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, &TServiceDaemon::acceptClients);
    m_sweepTimer.start();
    ORV_Log_Info("nvkservice listening on %s", path.constData());

    // The notifier starts before restore, so with loginStart a stored time that has passed counts
    // as covered by this run.
    if (loginStart)
        startNotifier("login");
    m_schedule.restore(loginStart);
    return true;
}

void TServiceDaemon::acceptClients()
{
    for (;;) {
        // Accepts until the backlog is empty, so several pending connections are served in one
        // wakeup.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EMFILE || errno == ENFILE) {
                // The listening socket stays readable; pause instead of spinning until
                // the sweep has freed descriptors.
                m_listenNotifier->setEnabled(false);
                // Re-enabled after one sweep interval, 250 ms.
                QTimer::singleShot(kSweepMs, this, [this] { m_listenNotifier->setEnabled(true); });
            }
            return; // EAGAIN: the rest waits in the backlog
        }
        if (!PipeFrame::peerIsSameUser(fd)) {
            ORV_Log_Error("nvkservice: refused a client of another user");
            ::close(fd);
            continue;
        }
        // Past maxClients (512 by default) a connection is closed without a reply.
        if (m_clients.size() >= m_options.maxClients) {
            ::close(fd);
            continue;
        }
        Client& client = m_clients[fd];
        client.fd = fd;
        client.age.start();
        client.notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
        // The lambda captures the descriptor, not the Client, and readClient looks it up again, so
        // a signal for a dropped client finds nothing.
        connect(client.notifier, &QSocketNotifier::activated, this, [this, fd] { readClient(fd); });
    }
}

void TServiceDaemon::readClient(int fd)
{
    auto it = m_clients.find(fd);
    if (it == m_clients.end())
        return;
    Client& client = it.value();
    for (;;) {
        // Two phases: while expected is -1 only the header's remaining bytes are wanted;
        // afterwards exactly expected bytes. Example: a header announcing 15 bytes fills data,
        // lengthOf gives 15, data is cleared and 15 more bytes are read.
        const qint64 want = client.expected < 0 ? qint64(PipeFrame::kHeaderBytes) - client.data.size()
                                                : client.expected - client.data.size();
        if (want > 0) {
            char buf[4096];
            // Never reads more than is still wanted, at most 4096 bytes per call.
            const ssize_t n = ::recv(fd, buf, size_t(qMin<qint64>(want, qint64(sizeof buf))), 0);
            if (n < 0 && errno == EINTR)
                continue;
            // Nothing more yet: the partial data stays in the client until the next notification.
            if (n < 0 && errno == EAGAIN)
                return;
            if (n <= 0) { // gone before the message was complete
                dropClient(fd);
                return;
            }
            client.data.append(buf, int(n));
            continue;
        }
        if (client.expected < 0) {
            const quint32 length =
                PipeFrame::lengthOf(reinterpret_cast<const unsigned char*>(client.data.constData()));
            // The length is checked before any of the body is buffered.
            if (length > PipeFrame::kMaxFrameBytes) {
                ORV_Log_Error("nvkservice: dropped a message of %u bytes", length);
                dropClient(fd);
                return;
            }
            // A zero length leaves want at 0, so the empty message is answered at once with
            // "+ok,0".
            client.expected = qint64(length);
            client.data.clear();
            continue;
        }
        // One message per connection: the reply is followed by the close.
        answer(client);
        dropClient(fd);
        return;
    }
}

void TServiceDaemon::answer(Client& client)
{
    // Stored before the acknowledgement goes out: an acknowledged time is on disk.
    if (const std::optional<qint64> next = ServiceMessage::nextRunOf(client.data))
        m_schedule.request(*next);
    const QByteArray reply = ServiceMessage::replyTo(client.data);
    const QByteArray frame = PipeFrame::header(quint32(reply.size())) + reply;
    // A few bytes into an empty socket buffer: this does not block, and a client that
    // does not read simply loses its reply.
    (void)::send(client.fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void TServiceDaemon::dropClient(int fd)
{
    auto it = m_clients.find(fd);
    if (it == m_clients.end())
        return;
    // Disabled before deleteLater so a pending activation cannot reach the closed descriptor;
    // deleteLater because this may run inside that notifier's own signal.
    it->notifier->setEnabled(false);
    it->notifier->deleteLater();
    ::close(fd);
    m_clients.erase(it);
}

void TServiceDaemon::dropStaleClients()
{
    QList<int> stale;
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it) {
        // Age counts from the accept, so a client must finish within clientTimeoutMs (2000 by
        // default) of connecting; with the 250 ms sweep it is dropped within about 2250 ms.
        if (it->age.hasExpired(m_options.clientTimeoutMs))
            stale.append(it.key());
    }
    for (const int fd : stale)
        dropClient(fd);
}

bool TServiceDaemon::startNotifier(const char* why)
{
    const QString& program = m_options.notifierProgram;
    // Started with no arguments, in the program's own folder.
    const bool started = Launcher::startDetached(program, {}, QFileInfo(program).absolutePath());
    const QByteArray name = QFile::encodeName(program);
    if (started)
        ORV_Log_Info("nvkservice: started %s (%s)", name.constData(), why);
    else
        ORV_Log_Error("nvkservice: cannot start %s (%s)", name.constData(), why);
    return started;
}
