/*
 * Implements FakeService for the client tests: the constructor binds and listens on the given Unix
 * socket path and starts a thread that accepts one connection at a time. Each connection is read
 * as one frame, a header carrying the length and then that many bytes, which is recorded in
 * m_received and answered according to the current mode and reply. The mode, the reply and the
 * record are shared with the test thread under m_mutex. Every read waits in bounded poll rounds,
 * and the destructor sets m_stop, joins the thread and removes the socket file.
 */
#include "FakeService.h"

#include "maker/orv_utils/PipeFrame.h"

#include <QFile>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr int kPollMs = 20;
constexpr int kReadRounds = 100; // kPollMs each: a client gets two seconds to send

// Fills out with exactly size bytes. Only empty polls use up rounds, so a client that trickles its
// data can take more than two seconds in total. Returns false on error, end of stream or when the
// rounds run out.
bool readExactly(int fd, char* out, size_t size)
{
    int rounds = 0;
    while (size > 0 && rounds < kReadRounds) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) {
            ++rounds;
            continue;
        }
        const ssize_t n = ::recv(fd, out, size, 0);
        if (n <= 0)
            return false;
        out += n;
        size -= size_t(n);
    }
    return size == 0;
}
} // namespace

FakeService::FakeService(QString socketPath) : m_path(std::move(socketPath)), m_reply("+ok,12")
{
    const QByteArray path = QFile::encodeName(m_path);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // At most sizeof sun_path - 1 bytes are copied, so the zeroed last byte keeps the path
    // terminated.
    std::memcpy(addr.sun_path, path.constData(), qMin(size_t(path.size()), sizeof addr.sun_path - 1));
    ::unlink(path.constData());
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // bind needs the path free, hence the unlink above. On failure the fd is closed and left at
    // -1, which listening() reports, and no thread is started.
    if (::bind(m_listenFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listenFd, 16) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return;
    }
    m_thread = std::thread([this] { serve(); });
}

FakeService::~FakeService()
{
    // The serving thread checks m_stop between 20 ms polls, so join waits at most for the
    // connection in hand and its bounded reads.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    // Only a successful constructor owns the socket file, so only then is it removed.
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        ::unlink(QFile::encodeName(m_path).constData());
    }
}

void FakeService::setReply(const QByteArray& reply)
{
    QMutexLocker lock(&m_mutex);
    m_reply = reply;
}

void FakeService::setMode(Mode mode)
{
    QMutexLocker lock(&m_mutex);
    m_mode = mode;
}

QList<QByteArray> FakeService::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

void FakeService::serve()
{
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        // Polling with a time-out instead of blocking in accept lets the loop recheck m_stop.
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Connections are served one at a time; the next one is accepted only after this one has
        // been handled and closed.
        handle(fd);
        ::close(fd);
    }
}

void FakeService::handle(int fd)
{
    unsigned char head[PipeFrame::kHeaderBytes];
    if (!readExactly(fd, reinterpret_cast<char*>(head), sizeof head))
        return;
    const quint32 length = PipeFrame::lengthOf(head);
    // Oversized lengths are dropped before anything is allocated, so a header cannot make the fake
    // reserve a huge buffer.
    if (length > PipeFrame::kMaxFrameBytes)
        return;
    QByteArray message(int(length), '\0');
    if (!readExactly(fd, message.data(), size_t(length)))
        return;
    QByteArray reply;
    Mode mode;
    {
        // Reply and mode are copied under the lock so a setter running at the same time cannot
        // tear them; the message is recorded in every mode, Silent and CloseWithoutReply included.
        QMutexLocker lock(&m_mutex);
        m_received.append(message);
        reply = m_reply;
        mode = m_mode;
    }
    if (mode == Mode::Silent) {
        // Hold the connection open until the client gives up (or we are stopped).
        for (int i = 0; i < 250 && !m_stop; ++i) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, kPollMs) > 0)
                break;
        }
        return;
    }
    if (mode == Mode::CloseWithoutReply)
        return;
    // The reply goes out framed with its own length; send errors are ignored because the client
    // may already have gone.
    const QByteArray frame = PipeFrame::header(quint32(reply.size())) + reply;
    (void)::send(fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
}
