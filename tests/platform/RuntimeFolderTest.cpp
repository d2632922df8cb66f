// Without a session runtime folder the programs keep their locks and the service socket
// in a folder of their own under the cache folder, never in one another user made first.

#include "ExpectQtWarning.h"
#include "FileMode.h"
#include "TestHome.h"
#include "Umask.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class RuntimeFolderTest : public ::testing::Test
{
protected:
    // Each test starts with XDG_RUNTIME_DIR unset so the fallback folder is used, and TearDown
    // restores the saved value.
    void SetUp() override
    {
        saved = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved); }

    // This is the fallback path expected under the TestHome's .cache folder.
    QString fallback() const { return home.path() + QStringLiteral("/.cache/brivano-runtime"); }

    TestHome home;
    QByteArray saved;
};

TEST_F(RuntimeFolderTest, SessionFolderIsUsedAsItIs)
{
    qputenv("XDG_RUNTIME_DIR", home.runtimeDir().toLocal8Bit());
    // When the variable is set, runtimeDir returns its value unchanged.
    EXPECT_EQ(Paths::runtimeDir(), home.runtimeDir());
}

TEST_F(RuntimeFolderTest, WithoutASessionFolderAPrivateOneUnderTheCacheIsMade)
{
    // runtimeDir is called under umask 0, so the 0700 mode checked below cannot come from the
    // umask.
    const QString dir = [] {
        const Umask open(0);
        return Paths::runtimeDir();
    }();
    EXPECT_EQ(dir, fallback());
    EXPECT_NE(dir, QStringLiteral("/tmp/brivano-%1").arg(::getuid())) << "never the old guessable folder";
    EXPECT_EQ(modeOf(dir), mode_t(0700));
    const SingleInstance instance(QStringLiteral("nvkmgr"));
    EXPECT_TRUE(instance.acquired());
    // SingleInstance puts its lock in the fallback folder, named after its argument with .lock
    // added.
    EXPECT_EQ(instance.lockFilePath(), fallback() + QStringLiteral("/nvkmgr.lock"));
}

TEST_F(RuntimeFolderTest, FolderOpenToOthersIsRefused)
{
    const ExpectQtWarning refused(QStringLiteral("refusing the runtime folder"));
    for (const mode_t mode : {mode_t(0755), mode_t(0777), mode_t(0750)}) {
        ASSERT_TRUE(QDir().mkpath(fallback()));
        ASSERT_EQ(::chmod(QFile::encodeName(fallback()).constData(), mode), 0);
        // Each mode with any group or other bit is refused, 0750 included, and runtimeDir returns
        // an empty string.
        EXPECT_TRUE(Paths::runtimeDir().isEmpty()) << std::oct << mode;
        const SingleInstance instance(QStringLiteral("nvkmgr"));
        EXPECT_FALSE(instance.acquired());
        // An empty folder would put the lock at the filesystem root, and this checks that no such
        // file appears.
        EXPECT_FALSE(QFile::exists(QStringLiteral("/nvkmgr.lock")));
        // A refused folder keeps the mode it was found with.
        EXPECT_EQ(modeOf(fallback()), mode) << "a refused folder is not taken over";
    }
}

TEST_F(RuntimeFolderTest, LinkInPlaceOfTheFolderIsRefused)
{
    const ExpectQtWarning refused(QStringLiteral("refusing the runtime folder"));
    const QString target = home.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0700), 0);
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/.cache")));
    // The fallback is a link to a 0700 folder of the same user and is refused anyway, so the link
    // is not followed.
    ASSERT_TRUE(QFile::link(target, fallback()));
    EXPECT_TRUE(Paths::runtimeDir().isEmpty());
}

TEST_F(RuntimeFolderTest, FolderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a folder that belongs to another user";
    const ExpectQtWarning refused(QStringLiteral("refusing the runtime folder"));
    ASSERT_TRUE(QDir().mkpath(fallback()));
    ASSERT_EQ(::chmod(QFile::encodeName(fallback()).constData(), 0700), 0);
    // A folder at 0700 but owned by another uid is refused too, and SingleInstance then cannot
    // take its lock.
    ASSERT_EQ(::chown(QFile::encodeName(fallback()).constData(), 65534, 65534), 0);
    EXPECT_TRUE(Paths::runtimeDir().isEmpty());
    const SingleInstance instance(QStringLiteral("Vekware NVKV2007"));
    EXPECT_FALSE(instance.acquired());
}

} // namespace
