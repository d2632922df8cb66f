// The log names the people whose records were touched: its folders and file are the
// owner's alone whatever the umask, and a log an earlier release left readable is closed.

#include "FileMode.h"
#include "TestHome.h"
#include "Umask.h"
#include "maker/orv_common/orv_common.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class OrvLogModesTest : public ::testing::Test
{
protected:
    void TearDown() override { ORV_Log_Close_all(); }
    QString folder() const { return home.dataHome() + QStringLiteral("/Orvane/nvkapp"); }
    QString logPath() const { return folder() + QStringLiteral("/nty.log"); }
    TestHome home;
};

TEST_F(OrvLogModesTest, NewLogAndItsFoldersAreTheOwnersAlone)
{
    {
        const Umask open(0);
        ORV_Log_QuickInit("ntc", QFile::encodeName(logPath()).constData(), 0, 1, 0);
    }
    ORV_Log_Info("db file name is :%s", "/x/Brivnote.Dat");
    EXPECT_EQ(modeOf(logPath()), mode_t(0600));
    EXPECT_EQ(modeOf(folder()), mode_t(0700));
    EXPECT_EQ(modeOf(home.dataHome() + QStringLiteral("/Orvane")), mode_t(0700));
}

TEST_F(OrvLogModesTest, LogLeftOpenByAnEarlierReleaseIsClosedWhenOpened)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
    {
        QFile old(logPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier line\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(logPath()).constData(), 0644), 0);
    ORV_Log_QuickInit("ntc", QFile::encodeName(logPath()).constData(), 0, 1, 0);
    EXPECT_EQ(modeOf(logPath()), mode_t(0600));
    EXPECT_EQ(modeOf(folder()), mode_t(0700));
}

} // namespace
