/*
 * Checks two start-up steps of the manager in isolation. The first is when the start-up password
 * prompt appears and which password it yields, driven by a table of cases through scripted
 * dialogs. The second is which folders are created from the configured database file name.
 */
#include "manager/ManagerStartup.h"

#include "common/dialogs/Dialogs.h"
#include "common/settings/TAppSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// One row of the password table: the settings and the scripted answer go in; whether a prompt is
// shown, whether the start goes on, and the resulting password are expected.
struct GateCase
{
    const char* what;
    bool haspsw;
    const char* stored;
    const char* typed; // nullptr: the prompt is cancelled
    bool prompted;
    bool goesOn;
    const char* password;
};

class StartupPasswordTest : public ::testing::TestWithParam<GateCase>
{
};

TEST_P(StartupPasswordTest, AsksOnlyWhenProtectionIsOnAndAPasswordIsStored)
{
    const GateCase c = GetParam();
    ScriptedDialogs dialogs;
    dialogs.typePassword(c.typed ? QString::fromUtf8(c.typed) : QString());
    TAppSettings settings;
    settings.haspsw = c.haspsw;
    settings.psw = QString::fromUtf8(c.stored);
    // A marker value, so a case that left the password untouched would not pass for an empty one.
    QString password = QStringLiteral("unset");
    EXPECT_EQ(ManagerStartup::StartupPassword(settings, &password), c.goesOn) << c.what;
    // A prompt, when shown, is the only dialog, of the password kind and with the fixed prompt
    // text.
    EXPECT_EQ(dialogs.calls().size(), c.prompted ? 1 : 0) << c.what;
    if (c.prompted) {
        EXPECT_EQ(dialogs.calls().first().kind, Dialogs::Kind::Password);
        EXPECT_EQ(dialogs.calls().first().text, QStringLiteral("请输入密码："));
    }
    if (c.goesOn) {
        // Only checked when the start goes on; for a cancelled prompt the password is not
        // compared.
        EXPECT_EQ(password, QString::fromUtf8(c.password)) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartupPasswordTest,
    ::testing::Values(
        GateCase{"on, nothing stored: no prompt, empty password", true, "", "x", false, true, ""},
        GateCase{"off, stored: no prompt, stored password", false, "secret", "x", false, true, "secret"},
        GateCase{"on, stored: the typed text is used unchecked", true, "secret", "typo", true, true, "typo"},
        GateCase{"on, stored, cancelled: the start ends", true, "secret", nullptr, true, false, ""}));

TEST(EnsureDatabaseFolder, CreatesMissingParentsButNothingForABareName)
{
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    // A relative file name resolves against the current folder, so the current folder moves into
    // the temporary one and is restored at the end.
    QDir::setCurrent(dir.path());
    TAppSettings settings;
    settings.DBFileName = QStringLiteral("Brivnote.Dat");
    // A bare name has no folder to make: the call returns true and nothing is created.
    EXPECT_TRUE(ManagerStartup::EnsureDatabaseFolder(settings));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
    settings.DBFileName = QStringLiteral("rel/data/Brivnote.Dat");
    EXPECT_TRUE(ManagerStartup::EnsureDatabaseFolder(settings));
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/rel/data")).isDir());
    settings.DBFileName = dir.path() + QStringLiteral("/a/b/c/Brivnote.Dat");
    EXPECT_TRUE(ManagerStartup::EnsureDatabaseFolder(settings));
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/a/b/c")).isDir());
    // Only the folders are made; the database file itself is not created.
    EXPECT_FALSE(QFileInfo::exists(settings.DBFileName));
    QDir::setCurrent(saved);
}
