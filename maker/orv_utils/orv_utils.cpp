/*
 * Carries out one request and its reply over the service socket. sendPipeMessage2Service checks
 * its arguments, finds the socket path, connects, confirms the peer runs as this user, then
 * exchange sends one frame and reads one reply frame. A single Deadline bounds every step, so the
 * connect retries, the send waits and the reply waits all share one time budget. The socket is
 * non-blocking, and each wait goes through poll with the time that is left.
 */
#include "maker/orv_utils/orv_utils.h"

#include "maker/orv_utils/PipeFrame.h"

#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

// The end point is fixed on the steady clock, so changes to the wall clock do not stretch or
// shorten the wait.
class Deadline
{
public:
    explicit Deadline(int ms) : m_end(SteadyClock::now() + std::chrono::milliseconds(ms)) {}
    int remainingMs() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - SteadyClock::now());
        // Clamped at 0, so once the deadline has passed poll returns at once; a negative timeout
        // would make it wait without limit.
        return left.count() > 0 ? int(left.count()) : 0;
    }
    bool passed() const { return SteadyClock::now() >= m_end; }

private:
    SteadyClock::time_point m_end;
};

class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Waits until fd is ready for `events` or the deadline passes; true when ready.
bool waitFor(int fd, short events, const Deadline& deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, deadline.remainingMs());
        if (n > 0)
            return true;
        // A timeout or any error other than an interrupted call ends the wait; after an interrupt,
        // poll runs again with the time that is left.
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// A listening Unix socket with a full backlog answers EAGAIN; a service under load is
// still there, so keep trying until the deadline.
int connectTo(const QByteArray& path, const Deadline& deadline)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address is zeroed first, so a shorter path stays NUL-terminated; a path that would fill
    // sun_path is refused.
    if (path.isEmpty() || size_t(path.size()) >= sizeof addr.sun_path)
        return ORV_PIPE_NO_SERVICE;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return ORV_PIPE_NO_SERVICE;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
            return fd;
        const int err = errno;
        ::close(fd);
        if (err != EAGAIN && err != EINTR)
            return ORV_PIPE_NO_SERVICE;
        // The deadline is checked only after a failed attempt, so at least one connect is always
        // tried, even with no time left.
        if (deadline.passed())
            return ORV_PIPE_TIMED_OUT;
        ::usleep(2000);
    }
}

int sendAll(int fd, const char* data, size_t size, const Deadline& deadline)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the process.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            if (!waitFor(fd, POLLOUT, deadline))
                return ORV_PIPE_TIMED_OUT;
            continue;
        }
        return ORV_PIPE_SEND_FAILED;
    }
    return 0;
}

// Reads exactly `size` bytes; 0 on success, else a negative result.
int recvAll(int fd, char* data, size_t size, const Deadline& deadline)
{
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n > 0) {
            data += n;
            size -= size_t(n);
            continue;
        }
        if (n == 0)
            return ORV_PIPE_BAD_REPLY;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return ORV_PIPE_BAD_REPLY;
        if (!waitFor(fd, POLLIN, deadline))
            return ORV_PIPE_TIMED_OUT;
    }
    return 0;
}

int exchange(int fd, const char* message, int messageLength, char* reply, int replySize,
             const Deadline& deadline)
{
    const QByteArray head = PipeFrame::header(quint32(messageLength));
    int rc = sendAll(fd, head.constData(), size_t(head.size()), deadline);
    if (rc == 0 && messageLength > 0)
        rc = sendAll(fd, message, size_t(messageLength), deadline);
    if (rc != 0)
        return rc;

    unsigned char replyHead[PipeFrame::kHeaderBytes];
    rc = recvAll(fd, reinterpret_cast<char*>(replyHead), sizeof replyHead, deadline);
    if (rc != 0)
        return rc;
    const quint32 length = PipeFrame::lengthOf(replyHead);
    // An empty reply returns 0; the buffer already starts with NUL from the caller.
    if (length == 0)
        return 0;
    // Example: a 10-byte reply into an 8-byte buffer reads 8 bytes and writes no terminator; a
    // 5-byte reply reads 5 bytes and sets reply[5] to NUL. Bytes left unread stay on the socket,
    // which the guard then closes.
    const int taken = length < quint32(replySize) ? int(length) : replySize;
    rc = recvAll(fd, reply, size_t(taken), deadline);
    if (rc != 0)
        return rc;
    if (taken < replySize)
        reply[taken] = '\0';
    return taken;
}

} // namespace

extern "C" int sendPipeMessage2Service(const char* message, int messageLength, char* reply, int replySize,
                                       const char* pipeName, int timeoutMs)
{
    if (!reply || replySize < 1 || !pipeName || messageLength < 0 || (messageLength > 0 && !message) ||
        quint32(messageLength) > PipeFrame::kMaxFrameBytes || timeoutMs < 0)
        return ORV_PIPE_BAD_ARGUMENT;
    // Cleared first, so every failure below leaves an empty string in the buffer.
    reply[0] = '\0';
    const QString path = PipeFrame::socketPath(QString::fromLocal8Bit(pipeName));
    const Deadline deadline(timeoutMs > 0 ? timeoutMs : ORV_PIPE_IMMEDIATE_MS);
    // An empty socketPath result becomes an empty path, which connectTo reports as no service.
    const int fd = connectTo(QFile::encodeName(path), deadline);
    if (fd < 0)
        return fd;
    Fd guard(fd);
    // Checked before any byte is sent, so a socket owned by another user never receives the
    // message.
    if (!PipeFrame::peerIsSameUser(fd))
        return ORV_PIPE_NO_SERVICE;
    return exchange(fd, message, messageLength, reply, replySize, deadline);
}
