// Record files and phone lists hold customers' names and phones: a written file is the
// owner's alone whatever the umask, also when it replaces one that was open to everyone.

#include "TestHome.h"
#include "common/exchange/ExchangeFile.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 01000000;
    return st.st_mode & 07777;
}

bool writeExchangeFile(const QString& path)
{
    ExchangeFile file(path);
    return file.create() && file.write("甲,13800000000\r\n") && file.commit();
}

TEST(ExchangeFileMode, NewAndReplacedFilesAreTheOwnersAlone)
{
    TestHome home;
    const QString fresh = home.path() + QStringLiteral("/all.ntd");
    const mode_t saved = ::umask(0);
    const bool written = writeExchangeFile(fresh);
    ::umask(saved);
    ASSERT_TRUE(written);
    EXPECT_EQ(modeOf(fresh), mode_t(0600));

    const QString replaced = home.path() + QStringLiteral("/phones.txt");
    {
        QFile old(replaced);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(replaced).constData(), 0644), 0);
    ASSERT_TRUE(writeExchangeFile(replaced));
    EXPECT_EQ(modeOf(replaced), mode_t(0600));
}

} // namespace
