/*
 * Tests the fixed clock and the XDG-based paths. A set time holds until a null date-time returns
 * the clock to real time. Unset variables fall back to the standard defaults, and a missing
 * runtime folder is created closed to group and others.
 */
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <gtest/gtest.h>

TEST(Clock, FixedTimeUntilReset)
{
    const QDateTime t(QDate(2024, 2, 29), QTime(23, 59, 59));
    Clock::setNow(t);
    EXPECT_EQ(Clock::now(), t);
    EXPECT_EQ(Clock::today(), QDate(2024, 2, 29));
    Clock::setNow(QDateTime());
    // After the reset, now() must lie within 5 seconds of the system time.
    EXPECT_LE(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())), 5);
}

TEST(Paths, FollowXdgVariablesWithDefaults)
{
    const QByteArray home = qgetenv("HOME");
    EXPECT_EQ(Paths::dataHome(), qEnvironmentVariable("XDG_DATA_HOME"));
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_DIRS");
    // With XDG_DATA_HOME unset, the data home falls back to $HOME/.local/share.
    EXPECT_EQ(Paths::dataHome(), QString::fromLocal8Bit(home) + QStringLiteral("/.local/share"));
    EXPECT_EQ(Paths::configDirs(), QStringList{QStringLiteral("/etc/xdg")});
    EXPECT_TRUE(QFileInfo(Paths::executablePath()).isExecutable());
    EXPECT_EQ(Paths::programFolder(), QFileInfo(Paths::executablePath()).absolutePath());
}

TEST(Paths, MissingRuntimeFolderIsCreatedPrivate)
{
    const QString gone = qEnvironmentVariable("HOME") + QStringLiteral("/gone-runtime");
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", gone.toLocal8Bit());
    EXPECT_EQ(Paths::runtimeDir(), gone);
    const QFileInfo info(gone);
    EXPECT_TRUE(info.isDir());
    // The new folder must have no group read, other read or other write bits.
    EXPECT_EQ(info.permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // Restores the runtime variable for the tests that follow.
    qputenv("XDG_RUNTIME_DIR", saved);
}
