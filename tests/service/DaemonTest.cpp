/*
 * Runs the real nvkservice binary as a child process in a private test home and drives it through
 * the client library and through raw Unix-socket clients. SetUp points NVKSERVICE_NOTIFIER at a
 * shell script that appends a line to runs.txt, so runCount counts notifier starts. startDaemon
 * returns only after a contact_test exchange has been answered, so every test begins with the
 * socket serving, and TearDown stops both the child and any daemon started detached. The tests
 * cover reply lengths, socket permissions and the peer check, the next-run file and its timing,
 * login runs, second instances, hostile clients and autostart registration.
 */
#include "TestHome.h"
#include "common/services/ServiceControl.h"
#include "common/services/ServiceLink.h"
#include "maker/orv_utils/PipeFrame.h"
#include "maker/orv_utils/orv_utils.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The binary folder comes from a compile-time macro, so the tests run the daemon built with them.
const QString kDaemon = QStringLiteral(BRIVANO_BIN_DIR "/nvkservice");

// Sends one message through the client library and returns the reply text, or an empty array when
// the call gave no positive count.
QByteArray exchange(const QByteArray& message, int timeoutMs = 3000)
{
    char reply[1025];
    const int rc = sendPipeMessage2Service(message.constData(), int(message.size()), reply, int(sizeof reply),
                                           "\\\\.\\pipe\\nvkservice", timeoutMs);
    // qstrnlen bounds the scan at the buffer size, so a reply with no NUL yields all 1025 bytes
    // instead of reading past the array.
    return rc > 0 ? QByteArray(reply, int(qstrnlen(reply, sizeof reply))) : QByteArray();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A raw client, for the cases the library never produces.
int rawConnect(const QString& socketPath)
{
    // memcpy copies no terminator; the zeroed sockaddr_un supplies it as long as the path is
    // shorter than sun_path.
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // On failure the socket is closed and -1 returned, so callers only need to test for a negative
    // value.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The reply frame on a raw client, or empty when the service closed without one.
QByteArray rawReply(int fd, int timeoutMs = 5000)
{
    QByteArray got;
    // Only empty polls count toward timeoutMs, and reading stops at end of stream or an error.
    // Example: with 5000 ms and a silent peer, 100 polls of 50 ms pass before it gives up.
    for (int waited = 0; waited < timeoutMs;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            waited += 50;
            continue;
        }
        char buf[256];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        got.append(buf, int(n));
    }
    // Strips the frame header; anything no longer than the header alone, including a header with
    // an empty body, counts as no reply.
    return got.size() > int(PipeFrame::kHeaderBytes) ? got.mid(int(PipeFrame::kHeaderBytes)) : QByteArray();
}

class DaemonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_runs = m_home.path() + QStringLiteral("/runs.txt");
        // The script's path goes into the environment below, so each notifier start by the daemon
        // appends one "run" line to runs.txt.
        m_notifier = m_home.path() + QStringLiteral("/fake-BrivalertP");
        QFile f(m_notifier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The runs path sits inside double quotes in the script, so a home path containing spaces
        // still works.
        f.write("#!/bin/sh\necho run >> \"" + QFile::encodeName(m_runs) + "\"\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("NVKSERVICE_NOTIFIER", QFile::encodeName(m_notifier));
    }

    void TearDown() override
    {
        stopDaemon();
        // A daemon started detached (by /regstart) is not our child: stop it too.
        QProcess::execute(kDaemon, {QStringLiteral("/stop")});
        qunsetenv("NVKSERVICE_NOTIFIER");
    }

    void startDaemon(const QStringList& args = {})
    {
        m_daemon.setProgram(kDaemon);
        m_daemon.setArguments(args);
        // ForwardedChannels sends the daemon's output to the test's own output instead of an
        // unread pipe.
        m_daemon.setProcessChannelMode(QProcess::ForwardedChannels);
        m_daemon.start();
        ASSERT_TRUE(m_daemon.waitForStarted(5000));
        // Short 100 ms exchanges are retried for about five seconds until the socket answers; then
        // the exact acknowledgement is required, since contact_test is twelve characters.
        for (int i = 0; i < 100 && exchange("contact_test", 100).isEmpty(); ++i)
            QThread::msleep(50);
        ASSERT_EQ(exchange("contact_test"), QByteArray("+ok,12"));
    }

    void stopDaemon()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        // SIGTERM first gives the daemon a chance to end by itself; SIGKILL is used only if it has
        // not finished within five seconds.
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }

    // waitForFinished(0) lets QProcess take in an exit that already happened but is not yet
    // reflected in state().
    bool daemonRunning() { return m_daemon.state() == QProcess::Running && !m_daemon.waitForFinished(0); }

    // Each notifier start appends one line, so counting "run\n" gives the number of starts; a
    // missing file reads as empty and gives zero.
    int runCount() const { return int(readAll(m_runs).count("run\n")); }

    // Waits (bounded) until the notifier has run `count` times.
    bool waitForRuns(int count, int ms = 10000)
    {
        // Checks every 50 ms for ten seconds by default, plus one last check after the loop so a
        // run that lands during the final sleep is not missed.
        for (int waited = 0; waited < ms; waited += 50) {
            if (runCount() >= count)
                return true;
            QThread::msleep(50);
        }
        return runCount() >= count;
    }

    // The socket, the next-run file and the autostart entry all live under the test home's
    // runtime, data and config folders, so the user's real files are never touched.
    QString socketPath() const { return m_home.runtimeDir() + QStringLiteral("/nvkservice"); }
    QString nextRunPath() const
    {
        return m_home.dataHome() + QStringLiteral("/Orvane/nvkapp/nvkservice.next");
    }
    QString autostartPath() const
    {
        return m_home.configHome() + QStringLiteral("/autostart/nvkservice.desktop");
    }

    void writeNextRun(const QByteArray& text)
    {
        // The folder is created first because the file may be written before any daemon has run.
        QDir().mkpath(m_home.dataHome() + QStringLiteral("/Orvane/nvkapp"));
        QFile f(nextRunPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    TestHome m_home;
    QProcess m_daemon;
    QString m_runs;
    QString m_notifier;
};

TEST_F(DaemonTest, AnswersEachMessageWithItsLengthInCharacters)
{
    startDaemon();
    const struct
    {
        QString message;
        QByteArray reply;
    } cases[] = {
        {QStringLiteral("contact_test"), "+ok,12"}, {QString(), "+ok,0"},
        {QStringLiteral("生日提醒"), "+ok,4"},      {QStringLiteral("nt=garbage"), "+ok,10"},
        {QStringLiteral("nt=-5"), "+ok,5"},
    };
    // Each message goes out GBK-encoded, and the reply counts characters, not bytes: the
    // four-character text gives +ok,4 although GBK spends two bytes on each character. The nt=
    // values are answered by length like any other text.
    for (const auto& c : cases)
        EXPECT_EQ(exchange(Gbk::encode(c.message)), c.reply) << c.message.toStdString();
    // Ordinary messages never start the notifier.
    EXPECT_EQ(runCount(), 0);
    EXPECT_FALSE(QFile::exists(nextRunPath())); // the bad nt= values were not taken
}

TEST_F(DaemonTest, SocketIsPrivateToTheUser)
{
    startDaemon();
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(socketPath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Only the owner may read and write the socket, and it belongs to the effective user that runs
    // the daemon.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

// Opens the folder and the socket to everyone, then connects as another account: only
// the peer check stands between that client and the service.
TEST_F(DaemonTest, AnotherUserGetsNoAnswerEvenThroughAnOpenSocket)
{
    // Switching to another account needs root; without it the test is skipped.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    startDaemon();
    // After these chmods the file modes no longer keep another account out, so only the daemon's
    // peer check can refuse it.
    ASSERT_EQ(::chmod(QFile::encodeName(m_home.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(m_home.runtimeDir()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(socketPath()).constData(), 0666), 0);
    const QByteArray path = QFile::encodeName(socketPath());
    const pid_t child = ::fork();
    if (child == 0) {
        // The exit code tells the parent what happened: 3 if the user switch failed, 4 if it could
        // not connect, 1 if it got a reply, and 0 for the expected silence.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int fd = rawConnect(QString::fromLocal8Bit(path));
        if (fd < 0)
            ::_exit(4);
        const QByteArray frame = PipeFrame::header(12) + "contact_test";
        (void)::send(fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
        ::_exit(rawReply(fd, 3000).isEmpty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 4: could not even connect";
    // After refusing the other account, the daemon still serves its own user.
    EXPECT_EQ(exchange("contact_test"), QByteArray("+ok,12"));
}

TEST_F(DaemonTest, StartsTheNotifierOnceAtTheTimeItWasGiven)
{
    startDaemon();
    // Two seconds ahead, so the run is still pending when the file is checked just below.
    const QDateTime due = Clock::now().addSecs(2);
    notifydaemon_time(due);
    // The file holds the due time as a count of seconds from the start of 2012, as
    // SecondsSince2012 gives it.
    EXPECT_EQ(readAll(nextRunPath()).trimmed(), QByteArray::number(SecondsSince2012(due)));
    EXPECT_EQ(runCount(), 0);
    ASSERT_TRUE(waitForRuns(1));
    QDateTime dueSecond = due;
    // Milliseconds are dropped because the daemon keeps whole seconds: the run may come at the
    // start of the due second but never before it.
    dueSecond.setTime(QTime(due.time().hour(), due.time().minute(), due.time().second()));
    EXPECT_GE(Clock::now(), dueSecond); // not early
    // Waiting 1.5 s more shows the notifier is not started a second time, and that the file was
    // removed after the run.
    QThread::msleep(1500);
    EXPECT_EQ(runCount(), 1);
    EXPECT_FALSE(QFile::exists(nextRunPath()));
}

TEST_F(DaemonTest, ARunTimeSentForNextYearIsKeptADayAhead)
{
    startDaemon();
    const QDateTime before = Clock::now();
    // A time a year away is clamped to one day after the daemon's current time.
    notifydaemon_time(before.addYears(1));
    const QDateTime after = Clock::now();
    const qint64 kept = readAll(nextRunPath()).trimmed().toLongLong();
    // Whole seconds: the daemon took its "now" between the two readings here.
    EXPECT_GE(kept, SecondsSince2012(before.addDays(1)) - 1);
    EXPECT_LE(kept, SecondsSince2012(after.addDays(1)) + 1);
    EXPECT_EQ(runCount(), 0);
}

TEST_F(DaemonTest, RestartKeepsTheRunTime)
{
    startDaemon();
    const QDateTime due = Clock::now().addSecs(4);
    notifydaemon_time(due);
    stopDaemon();
    // The stored time survives the daemon's shutdown on disk; the restarted daemon reads it back
    // and still runs exactly once.
    EXPECT_EQ(readAll(nextRunPath()).trimmed(), QByteArray::number(SecondsSince2012(due)));
    startDaemon();
    ASSERT_TRUE(waitForRuns(1));
    QThread::msleep(1000);
    EXPECT_EQ(runCount(), 1);
}

TEST_F(DaemonTest, APastRunTimeOnDiskRunsOnceAndNotAgainAfterARestart)
{
    // A time an hour in the past makes the daemon run the notifier once at start and remove the
    // file, so the second start finds nothing to run.
    writeNextRun(QByteArray::number(SecondsSince2012(Clock::now().addSecs(-3600))) + "\n");
    startDaemon();
    ASSERT_TRUE(waitForRuns(1));
    stopDaemon();
    startDaemon();
    QThread::msleep(1000);
    EXPECT_EQ(runCount(), 1);
}

TEST_F(DaemonTest, ACorruptRunTimeFileIsDroppedAndTheDaemonServes)
{
    // A word, a negative number, an overlong number, a leading plus sign, a missing newline and an
    // embedded NUL: each must be rejected and removed without any run, and the daemon must still
    // start and serve.
    for (const QByteArray& junk : {QByteArray("tomorrow\n"), QByteArray("-5\n"), QByteArray(100, '9'),
                                   QByteArray("+5\n"), QByteArray("5"),
                                   QByteArray("12\0"
                                              "34",
                                              5)}) {
        writeNextRun(junk);
        startDaemon();
        QThread::msleep(500);
        EXPECT_EQ(runCount(), 0);
        EXPECT_FALSE(QFile::exists(nextRunPath()));
        stopDaemon();
    }
}

TEST_F(DaemonTest, LoginStartRunsTheNotifierOnceAndCoversAMissedTime)
{
    // A passed time plus a login start gives exactly one run, not one for the login and another
    // for the missed time.
    writeNextRun(QByteArray::number(SecondsSince2012(Clock::now().addSecs(-60))) + "\n");
    startDaemon({QStringLiteral("/login")});
    ASSERT_TRUE(waitForRuns(1));
    QThread::msleep(1000);
    EXPECT_EQ(runCount(), 1);
    EXPECT_FALSE(QFile::exists(nextRunPath()));
}

TEST_F(DaemonTest, SecondInstanceEndsAndAStaleSocketFileIsReplaced)
{
    // A socket file left by a daemon that was killed: bound, nobody listening.
    {
        const QByteArray path = QFile::encodeName(socketPath());
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    // The daemon must notice that nobody listens on the old file and replace it, instead of
    // failing to bind.
    startDaemon();
    QProcess second;
    second.start(kDaemon, {QStringLiteral("/login")});
    ASSERT_TRUE(second.waitForFinished(5000));
    // The second instance finds the first one serving and exits with status 0, leaving the first
    // untouched.
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(daemonRunning());
    EXPECT_EQ(exchange("contact_test"), QByteArray("+ok,12"));
    EXPECT_EQ(runCount(), 0); // the second one did not do a login run
}

TEST_F(DaemonTest, StaysUpUnderHostileClients)
{
    startDaemon();
    // A well-formed frame: a header with length 12, then the text.
    const QByteArray contact = PipeFrame::header(12) + "contact_test";

    // A client that connects and says nothing, held open throughout.
    const int silent = rawConnect(socketPath());
    ASSERT_GE(silent, 0);

    struct Hostile
    {
        const char* name;
        QByteArray bytes;
        bool closeEarly;
    } hostile[] = {
        {"garbage", QByteArray("\xff\xff\xff\xff garbage"), false},
        {"empty connection", QByteArray(), true},
        {"mid-message disconnect", PipeFrame::header(100) + "only ten b", true},
        {"header cut short", QByteArray("\0\0", 2), true},
    };
    // After each bad client, a normal exchange must still be answered.
    for (const Hostile& h : hostile) {
        const int fd = rawConnect(socketPath());
        ASSERT_GE(fd, 0) << h.name;
        (void)::send(fd, h.bytes.constData(), size_t(h.bytes.size()), MSG_NOSIGNAL);
        if (!h.closeEarly) {
            // No reply frame may come back for garbage within three seconds.
            EXPECT_EQ(rawReply(fd, 3000), QByteArray()) << h.name;
        }
        ::close(fd);
        EXPECT_EQ(exchange("contact_test"), QByteArray("+ok,12")) << h.name;
    }

    // Ten megabytes: refused after the header, never buffered.
    {
        const int fd = rawConnect(socketPath());
        ASSERT_GE(fd, 0);
        // The header announces 10 MiB; MSG_DONTWAIT and a cap of 1000 attempts keep a full socket
        // buffer from blocking the test.
        const QByteArray big = PipeFrame::header(10u << 20) + QByteArray(10 << 20, 'x');
        qsizetype sent = 0;
        for (int i = 0; i < 1000 && sent < big.size(); ++i) {
            const ssize_t n =
                ::send(fd, big.constData() + sent, size_t(big.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN)
                break; // the service hung up on us
            if (n > 0)
                sent += n;
            else
                QThread::msleep(5);
        }
        // The payload never got through completely, which shows the daemon stopped taking it or
        // hung up.
        EXPECT_LT(sent, big.size());
        ::close(fd);
        EXPECT_EQ(exchange("contact_test"), QByteArray("+ok,12"));
    }

    // Two hundred clients at once: all connect first, then all send, then all read.
    std::vector<int> fds;
    // All 200 clients connect before any of them sends, so the daemon has to keep them pending
    // together rather than finish each one before taking the next.
    for (int i = 0; i < 200; ++i) {
        fds.push_back(rawConnect(socketPath()));
        ASSERT_GE(fds.back(), 0) << i;
    }
    for (const int fd : fds)
        ASSERT_EQ(::send(fd, contact.constData(), size_t(contact.size()), MSG_NOSIGNAL), contact.size());
    int answered = 0;
    for (const int fd : fds) {
        answered += rawReply(fd) == QByteArray("+ok,12") ? 1 : 0;
        ::close(fd);
    }
    EXPECT_EQ(answered, 200);

    // A thousand contact tests in a row, all answered.
    int acknowledged = 0;
    for (int i = 0; i < 1000; ++i)
        acknowledged += TestService(3000) ? 1 : 0;
    EXPECT_EQ(acknowledged, 1000);

    // The silent client is dropped after its time, without a reply; the daemon never
    // waited on it.
    bool hungUp = false;
    for (int i = 0; i < 100 && !hungUp; ++i) {
        pollfd p{silent, POLLIN, 0};
        char byte;
        // A readable poll followed by recv returning zero means end of stream, that is, the daemon
        // closed the silent client; this waits up to 100 polls of 50 ms.
        hungUp = ::poll(&p, 1, 50) > 0 && ::recv(silent, &byte, 1, 0) == 0;
    }
    EXPECT_TRUE(hungUp);
    ::close(silent);
    EXPECT_TRUE(daemonRunning());
    EXPECT_EQ(runCount(), 0);
}

TEST_F(DaemonTest, RegstartRegistersAndStopRemoves)
{
    // /regstart starts a detached daemon, which is answering by the time it returns, and writes
    // the autostart entry.
    EXPECT_EQ(QProcess::execute(kDaemon, {QStringLiteral("/regstart")}), 0);
    EXPECT_EQ(exchange("contact_test"), QByteArray("+ok,12"));
    const QByteArray entry = readAll(autostartPath());
    // The Exec line quotes the binary path and passes /login; TryExec names the binary unquoted.
    EXPECT_TRUE(entry.contains("\nExec=\"" + QFile::encodeName(kDaemon) + "\" /login\n"))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nTryExec=" + QFile::encodeName(kDaemon) + "\n")) << entry.toStdString();
    EXPECT_EQ(QProcess::execute(kDaemon, {QStringLiteral("/regstart")}), 0); // already running: fine
    EXPECT_EQ(runCount(), 0);

    EXPECT_EQ(QProcess::execute(kDaemon, {QStringLiteral("/stop")}), 0);
    // A short 200 ms exchange: after /stop, nothing may answer.
    EXPECT_EQ(exchange("contact_test", 200), QByteArray());
    EXPECT_FALSE(QFile::exists(autostartPath()));
    EXPECT_FALSE(QFile::exists(socketPath()));
}

TEST_F(DaemonTest, TheProgramsStartAndStopTheServiceThroughSetDaemon)
{
    // The service is started from the given folder; TestService is polled with 100 ms time-outs,
    // up to 100 times with 50 ms pauses, until it answers, and likewise below until it stops
    // answering.
    set_daemon(true, QStringLiteral(BRIVANO_BIN_DIR));
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        up = TestService(100);
        if (!up)
            QThread::msleep(50);
    }
    ASSERT_TRUE(up);
    set_daemon(false, QStringLiteral(BRIVANO_BIN_DIR));
    bool down = false;
    for (int i = 0; i < 100 && !down; ++i) {
        down = !TestService(100);
        if (!down)
            QThread::msleep(50);
    }
    EXPECT_TRUE(down);
}

} // namespace
