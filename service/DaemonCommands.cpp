/*
 * Implements the service's command lines and the paths they share. run takes an exclusive flock on
 * the lock file in the runtime folder, leaves its session and drives a TServiceDaemon in the Qt
 * event loop until SIGTERM or SIGINT quits it; the lock is released only after the daemon is
 * destroyed. regstart writes the autostart entry, probes the socket with a test message and, when
 * nothing answers and no process holds the lock, launches this executable detached and polls until
 * it answers. stop removes the entry, finds the listener's pid through the socket, sends it
 * SIGTERM and polls until the lock is free.
 */
#include "service/DaemonCommands.h"

#include "maker/orv_common/orv_common.h"
#include "maker/orv_utils/PipeFrame.h"
#include "maker/orv_utils/orv_utils.h"
#include "platform/Launcher.h"
#include "platform/Paths.h"
#include "platform/TermSignal.h"
#include "service/AutostartEntry.h"
#include "service/TServiceDaemon.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Both polling loops make 50 steps with 100 ms pauses: five seconds of sleep in /stop, while in
// /regstart each step also waits up to 100 ms for a reply, so up to about ten seconds.
constexpr int kWaitSteps = 50; // with kWaitStepMs: how long /regstart and /stop wait
constexpr int kWaitStepMs = 100;

// SIGTERM and SIGINT end the event loop, so the socket file is removed and the log closed
// on the normal path.
bool installSignalHandlers(QObject* owner)
{
    // Parented to owner, so the handler is deleted with the scope object in run.
    auto* term = new TermSignal({SIGTERM, SIGINT}, owner);
    if (!term->installed())
        return false;
    QObject::connect(term, &TermSignal::terminateRequested, owner, [] { QCoreApplication::quit(); });
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}

// The instance lock: an flock the system drops whatever way the holder ends. Returns the
// descriptor holding it, or -1 when another instance has it.
int takeInstanceLock()
{
    // O_NOFOLLOW refuses a symlink at the lock path. An empty lockPath() (no runtime folder) makes
    // open fail, which returns -1 exactly as a held lock does.
    const int fd = ::open(QFile::encodeName(DaemonCommands::lockPath()).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    // LOCK_NB makes a held lock fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool serviceAnswers(int timeoutMs)
{
    // sizeof message - 1 leaves out the terminating NUL, so the 12 characters go out. replyTo
    // answers every message with "+ok,", so any service that replies counts as alive.
    const char message[] = "contact_test";
    char reply[64];
    const int rc = sendPipeMessage2Service(message, int(sizeof message - 1), reply, int(sizeof reply),
                                           "nvkservice", timeoutMs);
    return rc > 0 && std::strncmp(reply, "+ok,", 4) == 0;
}

// The process listening on the socket, as the kernel reports it; 0 when none of ours.
pid_t listeningPid()
{
    const QByteArray path = QFile::encodeName(DaemonCommands::socketPath());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path needs room for a terminating NUL in sun_path, which addr{} zeroes; a longer path
    // cannot be addressed and no pid is reported.
    if (path.isEmpty() || size_t(path.size()) >= sizeof addr.sun_path)
        return 0;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    pid_t pid = 0;
    // A failed connect means nobody listens; a listener of another account is also reported as 0.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        !PipeFrame::peerIsSameUser(fd, &pid))
        pid = 0;
    ::close(fd);
    return pid;
}

bool instanceRunning()
{
    // Probing by taking the lock: success means no holder, so it is released at once.
    const int fd = takeInstanceLock();
    if (fd < 0)
        return true;
    ::close(fd);
    return false;
}

} // namespace

namespace DaemonCommands {

QString socketPath()
{
    return PipeFrame::socketPath(QStringLiteral("nvkservice"));
}

QString lockPath()
{
    const QString folder = Paths::runtimeDir();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/nvkservice.lock");
}

QString nextRunPath()
{
    return Paths::dataHome() + QStringLiteral("/Orvane/nvkapp/nvkservice.next");
}

QString logPath()
{
    return Paths::dataHome() + QStringLiteral("/Orvane/nvkapp/svc.log");
}

QString notifierProgram()
{
    // An empty variable counts as unset.
    const QString fake = qEnvironmentVariable("NVKSERVICE_NOTIFIER");
    return fake.isEmpty() ? Paths::programFolder() + QStringLiteral("/BrivalertP") : fake;
}

int run(bool loginStart)
{
    const int lockFd = takeInstanceLock();
    if (lockFd < 0) {
        ORV_Log_Info("nvkservice: already running");
        return 0;
    }
    ::setsid(); // not tied to the terminal or session it was started from
    int rc = 1;
    {
        QObject scope;
        TServiceDaemon daemon({socketPath(), nextRunPath(), notifierProgram()});
        QString error;
        // Signals are installed first, so a termination that arrives once the socket listens
        // already ends the loop; rc stays 1 when either step fails.
        if (!installSignalHandlers(&scope))
            ORV_Log_Error("nvkservice: no signal pipe");
        else if (!daemon.start(loginStart, &error))
            ORV_Log_Error("nvkservice: cannot listen: %s", error.toLocal8Bit().constData());
        else
            rc = QCoreApplication::exec();
    }
    ORV_Log_Info("nvkservice: stopped");
    ::close(lockFd);
    return rc;
}

int regstart()
{
    // A failed entry write is logged only; the service is still started.
    if (!AutostartEntry::install(Paths::executablePath()))
        ORV_Log_Error("nvkservice: cannot write %s", QFile::encodeName(AutostartEntry::path()).constData());
    if (serviceAnswers(1000))
        return 0;
    // A lock holder that does not answer yet, such as one still starting, is waited for rather
    // than launched a second time.
    if (!instanceRunning()) {
        if (!Launcher::startDetached(Paths::executablePath())) {
            ORV_Log_Error("nvkservice: cannot start the service");
            return 1;
        }
    }
    for (int i = 0; i < kWaitSteps; ++i) {
        if (serviceAnswers(kWaitStepMs))
            return 0;
        ::usleep(kWaitStepMs * 1000);
    }
    return 1;
}

int stop()
{
    if (!AutostartEntry::remove())
        ORV_Log_Error("nvkservice: cannot remove %s", QFile::encodeName(AutostartEntry::path()).constData());
    const pid_t pid = listeningPid();
    // No listener of this user means nothing to stop. The own-pid check keeps stop from signalling
    // itself.
    if (pid <= 0 || pid == ::getpid())
        return 0;
    if (::kill(pid, SIGTERM) != 0)
        return 1;
    // The lock frees only when the daemon leaves run and closes its descriptor, or its process
    // ends.
    for (int i = 0; i < kWaitSteps; ++i) {
        if (!instanceRunning())
            return 0;
        ::usleep(kWaitStepMs * 1000);
    }
    return 1;
}

} // namespace DaemonCommands
