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
    EXPECT_LE(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())), 5);
}

TEST(Paths, FollowXdgVariablesWithDefaults)
{
    const QByteArray home = qgetenv("HOME");
    EXPECT_EQ(Paths::dataHome(), qEnvironmentVariable("XDG_DATA_HOME"));
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_DIRS");
    EXPECT_EQ(Paths::dataHome(), QString::fromLocal8Bit(home) + QStringLiteral("/.local/share"));
    EXPECT_EQ(Paths::configDirs(), QStringList{QStringLiteral("/etc/xdg")});
    EXPECT_TRUE(QFileInfo(Paths::executablePath()).isExecutable());
    EXPECT_EQ(Paths::programFolder(), QFileInfo(Paths::executablePath()).absolutePath());
}
