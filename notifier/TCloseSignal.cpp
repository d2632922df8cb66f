/*
 * Turns SIGTERM into a Qt signal through a process-wide pipe. The handler writes one byte to the
 * pipe's non-blocking write end, and a QSocketNotifier on the read end calls readPipe from the
 * event loop. readPipe drains the pipe, sets m_requested and emits closeRequested.
 */
#include "notifier/TCloseSignal.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

void onTerm(int)
{
    // write may change errno inside the interrupted code, so errno is restored.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TCloseSignal::TCloseSignal(QObject* parent) : QObject(parent)
{
    // An existing pipe or a failed pipe2 returns before a notifier or handler is set up, so only
    // the first instance installs the handler.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TCloseSignal::readPipe);
    struct sigaction action = {};
    action.sa_handler = onTerm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

TCloseSignal::~TCloseSignal()
{
    if (!m_notifier)
        return;
    ::signal(SIGTERM, SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TCloseSignal::readPipe()
{
    char buffer[16];
    // The pipe is drained until empty, so several signals arriving before one wakeup give a single
    // emit.
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    m_requested = true;
    emit closeRequested();
}
