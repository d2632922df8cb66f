/*
 * Tests how data is taken over from an older installation. Each test writes the old program's
 * settings into a CurrentUser registry hive, and some also write an auto-start Run entry into a
 * LocalMachine hive file under the test home. They then run MigrateOldVersionData against a
 * current database path in the data folder. ScriptedDialogs records each message, supplies queued
 * answers and chosen files, and copied() proves a copy by finding the old row's name.
 * FindOldInstallFolder and EnsureDataFolder are also checked on their own.
 */
#include "common/database/TakeOver.h"

#include "DbTestSupport.h"
#include "TestHome.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/PathHelpers.h"
#include "common/settings/TAppSettings.h"
#include "platform/RegistryHive.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString kOldKey = QStringLiteral("Software\\Vekware\\Brivdesk07");
const QString kRunKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");

class TakeOverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        oldFolder = home.path() + QStringLiteral("/oldapp/");
        QDir().mkpath(oldFolder);
        QDir().mkpath(DataFolder());
        settings.DBFileName = DataFolder() + QStringLiteral("/Brivnote.Dat");
    }
    // dbFileName may be relative; it is then looked up in the folder given by appPath.
    void oldSettings(const QString& dbFileName, const QString& appPath)
    {
        RegistryHive hive(RegistryHive::Root::CurrentUser);
        ASSERT_TRUE(hive.update(kOldKey, {RegistryValue::fromString(QStringLiteral("DBFileName"), dbFileName),
                                          RegistryValue::fromString(QStringLiteral("apppath"), appPath)}));
    }
    // The Run value names a program inside the old folder, so the folder can be found even without
    // apppath.
    void autoStart(const QString& name, const QString& value)
    {
        RegistryHive hive(home.configDirs() + QStringLiteral("/brivano/HKEY_LOCAL_MACHINE.reg"),
                          RegistryHive::rootName(RegistryHive::Root::LocalMachine), false);
        ASSERT_TRUE(hive.update(kRunKey, {RegistryValue::fromString(name, value)}));
    }
    // Writes a template database with one row named 'old' into the old program folder; finding
    // that name in the current file proves the copy.
    QString oldDatabase()
    {
        const QString p = oldFolder + QStringLiteral("Brivnote.Dat");
        DbTestSupport::writeTemplate(p);
        DbTestSupport::exec(p, {QStringLiteral("INSERT INTO BirthDay(FName) VALUES('old')")});
        return p;
    }
    // Empty when the current database has no BirthDay row or does not exist.
    QString copied() const
    {
        return DbTestSupport::scalar(settings.DBFileName, QStringLiteral("select FName from BirthDay"));
    }

    TestHome home;
    ScriptedDialogs dialogs;
    TAppSettings settings;
    QString oldFolder;
};

TEST_F(TakeOverTest, RelativeOldDatabaseInItsProgramFolderIsCopied)
{
    const QString old = oldDatabase();
    oldSettings(QStringLiteral("Brivnote.Dat"), oldFolder);
    // The relative name resolves against apppath, which gives two messages, a copy, and the old
    // file left in place.
    MigrateOldVersionData(settings);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("检测到旧版本Brivano数据，请根据提示进行恢复使用旧数据！"),
                           QStringLiteral("准备复制旧文件\"") + old + QStringLiteral("\"")}));
    EXPECT_EQ(dialogs.calls().first().caption, QStringLiteral("Brivano"));
    EXPECT_EQ(copied(), QStringLiteral("old"));
    EXPECT_TRUE(QFile::exists(old));
}

TEST_F(TakeOverTest, FolderKnownOnlyFromTheDaemonAutoStartEntry)
{
    oldDatabase();
    oldSettings(QStringLiteral("Brivnote.Dat"), QString());
    autoStart(QStringLiteral("VekNotifyAppDae"),
              QStringLiteral("\"") + oldFolder + QStringLiteral("VekDaemon\""));
    // The folder is taken from the quoted Run value, with the program name cut off and the
    // trailing slash kept.
    EXPECT_EQ(FindOldInstallFolder(), oldFolder);
    MigrateOldVersionData(settings);
    EXPECT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(copied(), QStringLiteral("old"));
}

TEST_F(TakeOverTest, ExistingCurrentDatabaseIsKept)
{
    const QString old = oldDatabase();
    oldSettings(old, QString());
    DbTestSupport::writeTemplate(settings.DBFileName);
    // The current file already exists, so nothing is shown and it is not replaced; its empty table
    // makes copied() return empty.
    MigrateOldVersionData(settings);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(copied(), QString());

    settings.DBFileName = old;
    // Pointing the current path at the old file itself gives only a warning that both are the same
    // file.
    MigrateOldVersionData(settings);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("请注意：将要使用的数据跟旧版本Brivano数据是同一个文件")});
}

TEST_F(TakeOverTest, UnlocatableOldDatabaseIsChosenOrGivenUp)
{
    const QString old = oldDatabase();
    oldSettings(QStringLiteral("Brivnote.Dat"), QString());
    // Answers are used in order: the first "cancelled" question gets Yes, which reopens the file
    // dialog, and the second gets No, which gives up.
    dialogs.answer(Dialogs::Answer::Yes);
    dialogs.answer(Dialogs::Answer::No);
    MigrateOldVersionData(settings);
    const QString cancelled = QStringLiteral(
        "您取消了选择旧数据库文件，重新选择文件请选择\"是\"按钮，取消使用旧数据库请选择“否”按钮");
    EXPECT_EQ(dialogs.texts(),
              (QStringList{
                  QStringLiteral("检测到旧版本Brivano数据，请根据提示进行恢复使用旧数据！"),
                  QStringLiteral(
                      "无法定位旧程序文件位置，点击确认按钮后会弹出选择文件对话框，请选择旧程序数据库文件！"),
                  QStringLiteral("*.dat|*.dat"), cancelled, QStringLiteral("*.dat|*.dat"), cancelled}));
    // The third call is the file dialog, suggesting the old file name and requiring the file to
    // exist.
    EXPECT_EQ(dialogs.calls()[2].file.fileName, QStringLiteral("Brivnote.Dat"));
    EXPECT_TRUE(dialogs.calls()[2].file.mustExist);
    // Giving up must leave no current database behind.
    EXPECT_FALSE(QFile::exists(settings.DBFileName));

    dialogs.clear();
    dialogs.chooseFile(old);
    MigrateOldVersionData(settings);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("准备复制旧文件\"") + old + QStringLiteral("\""));
    EXPECT_EQ(copied(), QStringLiteral("old"));
}

TEST_F(TakeOverTest, NoOlderInstallationDoesNothing)
{
    MigrateOldVersionData(settings);
    oldSettings(QString(), oldFolder);
    MigrateOldVersionData(settings);
    // With no old settings, or with old settings but an empty DBFileName, nothing is shown.
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(FindOldInstallFolder(), QString());
}

TEST_F(TakeOverTest, EnsureDataFolderCreatesOnlyANamedFolder)
{
    settings.DBFileName = home.path() + QStringLiteral("/a/b/c/Brivnote.Dat");
    EnsureDataFolder(settings);
    EXPECT_TRUE(QFileInfo(home.path() + QStringLiteral("/a/b/c")).isDir());
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(home.path() + QStringLiteral("/a"));
    const QStringList before =
        QDir(home.path() + QStringLiteral("/a")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    // A bare file name has no folder part, so nothing may be created in the working directory.
    settings.DBFileName = QStringLiteral("Brivnote.Dat");
    EnsureDataFolder(settings);
    EXPECT_EQ(QDir(home.path() + QStringLiteral("/a")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              before);
    // Restoring the working directory keeps later tests resolving relative paths as before.
    QDir::setCurrent(cwd);
}

} // namespace
