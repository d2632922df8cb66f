/*
 * Routes SIGTERM through a non-blocking pipe. The handler writes one byte, and a QSocketNotifier
 * on the read end calls readPipe in the event loop, which drains the pipe and emits
 * terminateRequested. The pipe ends live in a file-wide array shared by the handler and the
 * watcher that set them up.
 */
#include "manager/SigTermWatcher.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Read end first, write end second; both are -1 while no watcher holds the pipe.
int g_pipe[2] = {-1, -1};

void onSigTerm(int)
{
    const char byte = 1;
    // write may change errno, and the code the signal interrupted may still be about to read it.
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

SigTermWatcher::SigTermWatcher(QObject* parent) : QObject(parent)
{
    // If a watcher already holds the pipe, or pipe2 fails, m_notifier stays null. installed() then
    // reports false, and the destructor does nothing.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onSigTerm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, nullptr) != 0) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SigTermWatcher::readPipe);
}

SigTermWatcher::~SigTermWatcher()
{
    if (!m_notifier)
        return;
    // The default action is restored before the pipe is closed, so a late signal cannot write to a
    // closed descriptor.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void SigTermWatcher::readPipe()
{
    char buffer[16];
    bool got = false;
    // The read end is non-blocking, so the loop stops once the pipe is empty. Several signals in a
    // row therefore give a single emit.
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0)
        got = true;
    if (got)
        emit terminateRequested();
}
