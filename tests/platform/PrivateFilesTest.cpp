// Folders the programs make are 0700 and files they write 0600 whatever the umask; files
// an earlier release left open are closed again, but never someone else's.

#include "platform/PrivateFiles.h"

#include "FileMode.h"
#include "TestHome.h"
#include "Umask.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// open gives a mode shaped by the umask, so chmod afterwards sets the mode exactly.
void writeFile(const QString& path, mode_t mode)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The parameter is the umask each run uses, with the values listed at the instantiation.
class PrivateFilesTest : public ::testing::TestWithParam<mode_t>
{
protected:
    TestHome home;
};

TEST_P(PrivateFilesTest, MadeFoldersAndWrittenFilesAreTheOwnersAlone)
{
    const Umask mask(GetParam());
    const QString deep = home.path() + QStringLiteral("/a/b/c");
    // makeFolder creates every missing level, and each of the three levels must end at 0700 under
    // every umask.
    ASSERT_TRUE(PrivateFiles::makeFolder(deep));
    for (const QString& folder :
         {home.path() + QStringLiteral("/a"), home.path() + QStringLiteral("/a/b"), deep})
        EXPECT_EQ(modeOf(folder), mode_t(0700)) << folder.toStdString();
    // Calling it again on a folder that already exists returns true.
    EXPECT_TRUE(PrivateFiles::makeFolder(deep)) << "an existing folder is fine";

    const QString path = deep + QStringLiteral("/page.html");
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // restrict is applied to the open QSaveFile before commit, so the file that replaces the
    // target ends at 0600.
    EXPECT_TRUE(PrivateFiles::restrict(file));
    file.write("names and phones");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(modeOf(path), mode_t(0600));
}

// 0 would leave 0777/0666; 0277 would take the owner's own write and search bits.
INSTANTIATE_TEST_SUITE_P(Umasks, PrivateFilesTest, ::testing::Values(mode_t(0), mode_t(022), mode_t(0277)));

TEST(PrivateFiles, ReplacingAnOpenFileClosesIt)
{
    TestHome home;
    const QString path = home.path() + QStringLiteral("/Brivnote.Dat");
    writeFile(path, 0644);
    QSaveFile file(path); // keeps the old file's mode unless told otherwise
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The return value is not checked here. The test checks only that the 0644 file, once
    // replaced, ends at 0600.
    PrivateFiles::restrict(file);
    file.write("new");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(modeOf(path), mode_t(0600));
}

TEST(PrivateFiles, TighteningAFolderClosesItAndItsFilesButFollowsNoLink)
{
    TestHome home;
    const QString folder = home.path() + QStringLiteral("/nvk2016");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    writeFile(folder + QStringLiteral("/Brivnote.Dat"), 0644);
    writeFile(folder + QStringLiteral("/Brivnote.Dat.bak"), 0666);
    writeFile(folder + QStringLiteral("/nvktmp.html"), 0644);
    const QString outside = home.path() + QStringLiteral("/outside.txt");
    writeFile(outside, 0644);
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/link.txt")));

    // The folder is 0755 and holds files at 0644 and 0666, plus a link to a 0644 file outside it.
    PrivateFiles::restrictFolderAndFiles(folder);

    EXPECT_EQ(modeOf(folder), mode_t(0700));
    for (const char* name : {"/Brivnote.Dat", "/Brivnote.Dat.bak", "/nvktmp.html"})
        EXPECT_EQ(modeOf(folder + QLatin1String(name)), mode_t(0600)) << name;
    // The outside file stays 0644, so tightening the folder does not follow the link.
    EXPECT_EQ(modeOf(outside), mode_t(0644)) << "a link in the folder must not reach elsewhere";
    // restrict returns false for a symbolic link and for a path that does not exist.
    EXPECT_FALSE(PrivateFiles::restrict(folder + QStringLiteral("/link.txt")));
    EXPECT_FALSE(PrivateFiles::restrict(home.path() + QStringLiteral("/missing")));
}

// CI runs as root, where a file can be given to another user; a user cannot do that.
TEST(PrivateFiles, SomeoneElsesFileIsLeftAsItIs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file that belongs to another user";
    TestHome home;
    const QString path = home.path() + QStringLiteral("/shared.dat");
    writeFile(path, 0644);
    // After chown to a uid other than the test's, restrict must return false and leave the mode
    // untouched.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    EXPECT_FALSE(PrivateFiles::restrict(path));
    EXPECT_EQ(modeOf(path), mode_t(0644));
}

} // namespace
