/*
 * Exercises the single-instance lock and the process launcher under a private test home. The lock
 * tests check that a name has one holder at a time, that different names do not block each other,
 * and that the name frees when its holder goes away, whether by leaving scope or by a SIGKILL in a
 * forked child. The launcher tests check that an argument reaches the program as one argv entry
 * with no shell parsing, and that a missing program reports failure. They also check that openUrl
 * hands the URL to whichever xdg-open comes first on PATH, with waitForFile giving detached
 * processes a bounded time to leave their trace.
 */
#include "TestHome.h"
#include "platform/Launcher.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Polls up to 500 times at 10 ms, about five seconds, because detached children finish on their
// own schedule; the final existence check lets a file that appeared during the last sleep still
// count.
bool waitForFile(const QString& path)
{
    for (int i = 0; i < 500 && !QFile::exists(path); ++i)
        QThread::msleep(10);
    return QFile::exists(path);
}
} // namespace

TEST(SingleInstance, OneHolderAtATime)
{
    TestHome home;
    {
        SingleInstance first(QStringLiteral("BrivdeskP"));
        ASSERT_TRUE(first.acquired());
        EXPECT_TRUE(first.lockFilePath().startsWith(home.runtimeDir()));
        SingleInstance second(QStringLiteral("BrivdeskP"));
        EXPECT_FALSE(second.acquired());
        SingleInstance other(QStringLiteral("BrivalertP"));
        EXPECT_TRUE(other.acquired());
    }
    SingleInstance afterwards(QStringLiteral("BrivdeskP"));
    EXPECT_TRUE(afterwards.acquired());
}

TEST(SingleInstance, ReleasedWhenTheHolderIsKilled)
{
    TestHome home;
    // The pipe makes the parent wait until the child has really tried the lock; without it the
    // parent's probe below could run before the child's acquire and prove nothing.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstance held(QStringLiteral("BrivalertP"));
        const char c = held.acquired() ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        pause(); // killed below, never returns
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    // While the child lives, the same name cannot be taken from this process either.
    EXPECT_FALSE(SingleInstance(QStringLiteral("BrivalertP")).acquired());
    kill(child, SIGKILL);
    int status = 0;
    // kill only sends the signal; waitpid makes sure the child is gone before the name is probed
    // again.
    waitpid(child, &status, 0);
    // Nothing in the child ran any cleanup, so the name is freed only because the holder process
    // ended.
    EXPECT_TRUE(SingleInstance(QStringLiteral("BrivalertP")).acquired());
    close(ready[0]);
    close(ready[1]);
}

TEST(Launcher, ArgumentsReachTheProgramUnchangedWithoutAShell)
{
    TestHome home;
    // Through a shell this would make "a b" and "injected" in the working folder.
    const QString odd = QStringLiteral("a b;touch injected $(touch x)");
    ASSERT_TRUE(Launcher::startDetached(QStringLiteral("touch"), {odd}, home.path()));
    // The created file is named by the whole odd string, which shows it arrived as one argument
    // with its space, semicolon and $() untouched.
    EXPECT_TRUE(waitForFile(home.path() + u'/' + odd));
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/injected")));
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/x")));
    // A path with no program behind it must make startDetached return false rather than report a
    // start.
    EXPECT_FALSE(Launcher::startDetached(home.path() + QStringLiteral("/no-such-program")));
}

TEST(Launcher, OpenUrlHandsTheUrlToXdgOpen)
{
    TestHome home;
    // A stand-in xdg-open first on PATH records what it was given.
    const QString bin = home.path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    QFile script(bin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes to a temporary file and then renames it, so waitForFile never sees a
    // half-written result.
    script.write(
        "#!/bin/sh\nprintf '%s' \"$1\" > \"$HOME/opened.tmp\" && mv \"$HOME/opened.tmp\" \"$HOME/opened\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // Prepending the folder makes PATH lookup find the recording script before any system
    // xdg-open.
    qputenv("PATH", bin.toLocal8Bit() + ':' + oldPath);

    const QString url = QStringLiteral("http://example.invalid/a?b=1&c='$(x)'");
    EXPECT_TRUE(Launcher::openUrl(url));
    ASSERT_TRUE(waitForFile(home.path() + QStringLiteral("/opened")));
    QFile got(home.path() + QStringLiteral("/opened"));
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    // The quotes, ampersand and $() in the URL must come through byte for byte as the first
    // argument.
    EXPECT_EQ(QString::fromUtf8(got.readAll()), url);
    qputenv("PATH", oldPath);
}
