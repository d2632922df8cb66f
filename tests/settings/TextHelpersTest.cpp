/*
 * Checks the pure text and path helpers: field extraction by separator, replace-all on bytes and
 * on strings, the unpadded date text, and the folder paths that must follow the HOME and XDG
 * variables a TestHome sets. The field cases run as one parameterised suite; the other checks are
 * plain loops or single expectations.
 */
#include "common/settings/TextHelpers.h"

#include "TestHome.h"
#include "common/settings/LogPaths.h"
#include "common/settings/PathHelpers.h"

#include <QFileInfo>
#include <gtest/gtest.h>

// One NthField call: the line, its separator, the separator numbers k1 and k2 that bound the
// field, and the text expected between them.
struct FieldCase
{
    QByteArray line;
    char sep;
    int k1, k2;
    QByteArray expected;
};

class NthFieldTest : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(NthFieldTest, TakesTheTextBetweenSeparators)
{
    const FieldCase& c = GetParam();
    EXPECT_EQ(NthField(c.line, c.sep, c.k1, c.k2), c.expected)
        << c.line.constData() << " " << c.k1 << "," << c.k2;
}

// Separator 0 is the start of the line, and a field past the last separator runs to the end of it
// ("a=b=c", 2, 3 gives "c"). A missing k1 separator, a line with no separator at all, or two
// adjacent separators each give empty. Non-ASCII bytes are split only at the separator byte.
INSTANTIATE_TEST_SUITE_P(
    Lines, NthFieldTest,
    ::testing::Values(FieldCase{"a=b=c", '=', 1, 2, "b"}, FieldCase{"a=b=c", '=', 2, 3, "c"},
                      FieldCase{"a=b=c", '=', 0, 1, "a"}, FieldCase{"abc", '=', 0, 1, ""},
                      FieldCase{"a=b=c", '=', 3, 4, ""}, FieldCase{"a==c", '=', 1, 2, ""},
                      FieldCase{"a=b=", '=', 2, 3, ""}, FieldCase{"", '=', 0, 1, ""},
                      FieldCase{"\xd5\xc5\xc8\xfd,138,\xc4\xd0", ',', 2, 3, "\xc4\xd0"},
                      FieldCase{"\xd5\xc5\xc8\xfd,138,\xc4\xd0", ',', 0, 1, "\xd5\xc5\xc8\xfd"}));

TEST(ReplaceAll, ReplacementsAreNeverScannedAgain)
{
    struct Case
    {
        const char *text, *search, *replacement, *expected;
    };
    // Scanning resumes after each inserted replacement. For example, "aaa" with "aa" to "a"
    // replaces positions 0 and 1, then only the last "a" is left, giving "aa". An empty search
    // string changes nothing.
    const Case cases[] = {
        {"aaa", "aa", "a", "aa"},
        {"aaaa", "aa", "a", "aa"},
        {"abc", "", "x", "abc"},
        {"abcabc", "b", "bb", "abbcabbc"},
        {"a\r\nb\r\n", "\r\n", "\\n", "a\\nb\\n"},
        {"xyz", "q", "r", "xyz"},
        {"", "a", "b", ""},
        {"aaa", "a", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplaceAll(QByteArray(c.text), QByteArray(c.search), QByteArray(c.replacement)),
                  QByteArray(c.expected))
            << c.text;
        EXPECT_EQ(ReplaceAll(QString::fromUtf8(c.text), QString::fromUtf8(c.search),
                             QString::fromUtf8(c.replacement)),
                  QString::fromUtf8(c.expected))
            << c.text;
    }
    EXPECT_EQ(ReplaceAll(QStringLiteral("生日生日"), QStringLiteral("日生"), QStringLiteral("日")),
              QStringLiteral("生日日"));
    // A GBK byte pair is matched as bytes: 0xD5C5 (张) holds no "C5C8".
    EXPECT_EQ(ReplaceAll(QByteArray("\xd5\xc5\xc8\xfd"), QByteArray("\xc5\xc8"), QByteArray("X")),
              QByteArray("\xd5X\xfd"));
}

TEST(DateDashText, NoLeadingZeros)
{
    EXPECT_EQ(DateDashText(QDate(2024, 3, 5)), QStringLiteral("2024-3-5"));
    EXPECT_EQ(DateDashText(QDate(1999, 12, 31)), QStringLiteral("1999-12-31"));
    EXPECT_EQ(DateDashText(QDate(2000, 1, 10)), QStringLiteral("2000-1-10"));
}

TEST(PathHelpers, FoldersFollowTheUsersEnvironment)
{
    TestHome home;
    EXPECT_EQ(SpecialFolderPath(CSIDL_COMMON_APPDATA), home.dataHome());
    EXPECT_EQ(SpecialFolderPath(CSIDL_PROFILE), home.path());
    // A folder id the helper does not map gives an empty path rather than a guess.
    EXPECT_TRUE(SpecialFolderPath(0x0005).isEmpty());
    EXPECT_EQ(DataFolder(), home.dataHome() + QStringLiteral("/nvk2016"));
    EXPECT_EQ(ManagerLogPath(), home.dataHome() + QStringLiteral("/Orvane/nvkapp/mgr.log"));
    EXPECT_EQ(NotifierLogPath(), home.dataHome() + QStringLiteral("/Orvane/nvkapp/nty.log"));
    EXPECT_TRUE(QFileInfo(ModuleFileName()).isExecutable());
    EXPECT_EQ(ProgramFolder(), QFileInfo(ModuleFileName()).absolutePath());
}
