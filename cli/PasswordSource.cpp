/*
 * Reads a password either from the first line of a file or from the terminal with echo switched
 * off. fromTerminal opens the controlling terminal itself, so the prompt works even when standard
 * input and output are redirected. It hands that descriptor to readLineWithoutEcho, which relies
 * on EchoOff to restore the saved terminal settings on every way out.
 */
#include "cli/PasswordSource.h"

#include <QFile>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace PasswordSource {

std::optional<QString> fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray line = file.readLine();
    // Strips any trailing LF and CR characters, so a file saved with CRLF line ends gives the same
    // password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

namespace {

void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        // Stops on an error or a zero-length write, which leaves the prompt only partly shown.
        if (n <= 0)
            return;
        done += n;
    }
}

// Echo comes back however the reading ends.
class EchoOff
{
public:
    explicit EchoOff(int fd) : m_fd(fd)
    {
        if (::tcgetattr(fd, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // ECHONL still echoes the newline, so the cursor moves past the prompt after Enter.
        quiet.c_lflag |= ECHONL;
        m_active = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (m_active)
            ::tcsetattr(m_fd, TCSADRAIN, &m_saved);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    bool active() const { return m_active; }

private:
    int m_fd;
    termios m_saved{};
    bool m_active = false;
};

} // namespace

std::optional<QString> readLineWithoutEcho(int fd, const QString& prompt)
{
    if (!::isatty(fd))
        return std::nullopt;
    // Echo goes off before the prompt shows: whatever is typed once it is there is never
    // shown, and anything typed before it is discarded rather than taken as the password.
    const EchoOff echoOff(fd);
    if (!echoOff.active())
        return std::nullopt;
    writeAll(fd, prompt.toUtf8());
    QByteArray line;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0)
            return line.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromUtf8(line));
        if (c == '\n' || c == '\r')
            break;
        line.append(c);
    }
    return QString::fromUtf8(line);
}

std::optional<QString> fromTerminal(const QString& prompt)
{
    // O_NOCTTY keeps this open from making the terminal the controlling one. The open fails when
    // the process has no controlling terminal.
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QString> typed = readLineWithoutEcho(fd, prompt);
    ::close(fd);
    return typed;
}

} // namespace PasswordSource
