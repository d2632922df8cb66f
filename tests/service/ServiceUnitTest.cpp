/*
 * Checks three service pieces directly: the autostart command line built from a program path, the
 * parsing of and reply to a service message, and the file that keeps the next run time. The first
 * two are static functions driven through tables of cases. The store test works inside a
 * TestHome's data folder and walks one store through a missing file, two saves, a hand-cut file
 * and a clear.
 */
#include "TestHome.h"
#include "platform/Gbk.h"
#include "service/AutostartEntry.h"
#include "service/NextRunStore.h"
#include "service/ServiceMessage.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The path always goes in double quotes before the argument. A backslash goes through both
// escapes: the single one in /a\b becomes two inside the quotes and then four in the line. A
// percent sign is doubled, and a path holding a line break gives an empty QString.
TEST(AutostartEntryTest, ExecLineQuotesAndEscapesTheProgramPath)
{
    const struct
    {
        QString program;
        QString exec;
    } cases[] = {
        {QStringLiteral("/opt/brivano/nvkservice"), QStringLiteral("\"/opt/brivano/nvkservice\" /login")},
        {QStringLiteral("/home/u/my apps/nvkservice"),
         QStringLiteral("\"/home/u/my apps/nvkservice\" /login")},
        // $ and " take a backslash inside the quotes; that backslash is then doubled.
        {QStringLiteral("/a$b/\"q\"/nvkservice"),
         QStringLiteral("\"/a\\\\$b/\\\\\"q\\\\\"/nvkservice\" /login")},
        {QStringLiteral("/a\\b/nvkservice"), QStringLiteral("\"/a\\\\\\\\b/nvkservice\" /login")},
        {QStringLiteral("/100%/nvkservice"), QStringLiteral("\"/100%%/nvkservice\" /login")},
        {QStringLiteral("/bad\nline/nvkservice"), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutostartEntry::execLine(c.program, QStringLiteral("/login")), c.exec)
            << c.program.toStdString();
}

// Only digits right after the lowercase prefix count. Zero is accepted, while a sign, a space, a
// decimal point, an overflowing number or a too-large time each give nullopt.
TEST(ServiceMessageTest, OnlyAPlainNumberIsANextRunTime)
{
    const struct
    {
        QByteArray message;
        std::optional<qint64> next;
    } cases[] = {
        {"nt=388073400", 388073400},
        {"nt=0", 0},
        {"nt=", std::nullopt},
        {"nt=-1", std::nullopt},
        {"nt=+5", std::nullopt},
        {"nt= 5", std::nullopt},
        {"nt=5 ", std::nullopt},
        {"nt=1.5", std::nullopt},
        {"nt=99999999999999999999", std::nullopt},
        {"nt=999999999999", std::nullopt}, // beyond the year 9999
        {"NT=5", std::nullopt},
        {"contact_test", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServiceMessage::nextRunOf(c.message), c.next) << c.message.constData();
}

TEST(ServiceMessageTest, ReplyCountsCharactersOfTheAnsiText)
{
    EXPECT_EQ(ServiceMessage::replyTo("contact_test"), QByteArray("+ok,12"));
    EXPECT_EQ(ServiceMessage::replyTo(QByteArray()), QByteArray("+ok,0"));
    // The two GBK characters take four bytes and a takes one, yet the reply says 3: it counts
    // decoded characters, not bytes.
    EXPECT_EQ(ServiceMessage::replyTo(Gbk::encode(QStringLiteral("提醒a"))), QByteArray("+ok,3"));
}

TEST(NextRunStoreTest, SavedValueReadsBackAndReplacesTheOldOne)
{
    TestHome home;
    const QString path = home.dataHome() + QStringLiteral("/Orvane/nvkapp/nvkservice.next");
    const NextRunStore store(path);
    // Starting at true lets the next check prove that load writes false for a missing file instead
    // of leaving the flag alone.
    bool corrupt = true;
    EXPECT_EQ(store.load(&corrupt), std::nullopt);
    EXPECT_FALSE(corrupt);

    ASSERT_TRUE(store.save(100));
    // The second save replaces the first rather than adding to it.
    ASSERT_TRUE(store.save(388073400));
    EXPECT_EQ(store.load(&corrupt), 388073400);
    EXPECT_FALSE(corrupt);
    // Nothing but the file itself is left in its folder.
    EXPECT_EQ(QDir(home.dataHome() + QStringLiteral("/Orvane/nvkapp")).entryList(QDir::Files),
              QStringList{QStringLiteral("nvkservice.next")});

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("3880"); // cut short: no line end
    f.close();
    // Digits without their line end count as cut short, so load returns no value and sets corrupt
    // instead of reading 3880.
    EXPECT_EQ(store.load(&corrupt), std::nullopt);
    EXPECT_TRUE(corrupt);
    EXPECT_TRUE(store.clear());
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
