// Record files and phone lists hold customers' names and phones: a written file is the
// owner's alone whatever the umask, also when it replaces one that was open to everyone.

#include "FileMode.h"
#include "TestHome.h"
#include "Umask.h"
#include "common/exchange/ExchangeFile.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

bool writeExchangeFile(const QString& path)
{
    ExchangeFile file(path);
    return file.create() && file.write("甲,13800000000\r\n") && file.commit();
}

TEST(ExchangeFileMode, NewAndReplacedFilesAreTheOwnersAlone)
{
    TestHome home;
    const QString fresh = home.path() + QStringLiteral("/all.ntd");
    const bool written = [&fresh] {
        const Umask open(0);
        return writeExchangeFile(fresh);
    }();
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
