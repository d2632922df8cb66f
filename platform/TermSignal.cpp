/*
 * Carries signals from a handler to the event loop through one process-wide non-blocking pipe. The
 * constructor makes the pipe only when none exists, watches its read end with a QSocketNotifier
 * and installs onSignal for each listed signal; onSignal sets g_received and writes one byte, and
 * readPipe drains the pipe and emits terminateRequested. The destructor restores default handling
 * first, then closes the pipe and resets the globals so a later watcher can install again.
 */
#include "platform/TermSignal.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_received = 0;

void onSignal(int)
{
    g_received = 1;
    // errno is saved and restored because the write can change it under the interrupted code; a
    // failed write is ignored, since a byte already waiting in the pipe wakes the reader anyway.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void setHandler(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

TermSignal::TermSignal(QObject* parent) : TermSignal({SIGTERM}, parent) {}

TermSignal::TermSignal(std::initializer_list<int> signalNumbers, QObject* parent) : QObject(parent)
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TermSignal::readPipe);
    m_signals = QList<int>(signalNumbers);
    g_received = 0;
    for (int s : m_signals)
        setHandler(s, onSignal);
}

TermSignal::~TermSignal()
{
    if (!m_notifier)
        return;
    for (int s : m_signals)
        setHandler(s, SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_received = 0;
}

bool TermSignal::received()
{
    return g_received != 0;
}

void TermSignal::readPipe()
{
    char buffer[16];
    bool got = false;
    // Reads until the non-blocking pipe is empty, so several signals arriving together give one
    // terminateRequested.
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0)
        got = true;
    if (!got)
        return;
    m_requested = true;
    emit terminateRequested();
}
