/*
 * Checks TDM1::LoadDB against real files in the test home. The cases cover a first start that
 * writes the template, current-version files left byte for byte, old versions backed up then
 * upgraded, stored and typed passwords, unreadable files replaced through the file dialog, missing
 * folders and an old VirtualStore copy. The fixture points settings at the data folder's default
 * file. ScriptedDialogs records each dialog's kind and text and answers from what the test queued,
 * so the number and order of dialogs is part of most expectations. The last test checks that
 * assigned handlers fire when the record query moves.
 */
#include "DbTestSupport.h"
#include "TestHome.h"
#include "common/database/EDatabaseError.h"
#include "common/database/TDM1.h"
#include "common/database/TemplateDatabase.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/PathHelpers.h"
#include "common/settings/TAppSettings.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using Kind = Dialogs::Kind;

class DataModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(DataFolder());
        path = DataFolder() + QStringLiteral("/Brivnote.Dat");
        settings.DBFileName = path;
    }

    QStringList texts() const { return dialogs.texts(); }
    // The kinds in the order the dialogs were shown, compared alongside texts().
    QList<Kind> kinds() const
    {
        QList<Kind> k;
        for (const auto& c : dialogs.calls())
            k << c.kind;
        return k;
    }
    // The open-error box as LoadDB words it, \r-separated. For example, code 26 with the reason
    // file is not a database gives the first dialog of the non-database test.
    QString openErrorText(int code, const QString& reason) const
    {
        return QStringLiteral("打开数据文件失败:\r") + path + QStringLiteral("\r\r错误码:") +
               QString::number(code) + QStringLiteral("\r原因：\r") + reason +
               QStringLiteral("\r\r请指定数据库文件或者输入正确的密码！");
    }

    TestHome home;
    ScriptedDialogs dialogs;
    TAppSettings settings;
    QString path;
};

TEST_F(DataModuleTest, FirstStartCreatesTheTemplateSilently)
{
    TDM1 dm(settings);
    // No file exists yet, so LoadDB writes the template and opens it without showing anything.
    ASSERT_TRUE(dm.LoadDB(QString(), QString()));
    EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dm.RecordQuery.Active());
    EXPECT_EQ(dm.RecordQuery.RecordCount(), 0);
    // The template's BirthDay has sixteen columns, and the written file matches TemplateDatabase
    // byte for byte.
    EXPECT_EQ(dm.RecordQuery.FieldNames().size(), 16);
    EXPECT_EQ(DbTestSupport::readAll(path), TemplateDatabase().toByteArray());
    EXPECT_EQ(DbTestSupport::scalar(path, QStringLiteral("select vervalue from versiontb")),
              QStringLiteral("4"));
    // Exactly one index on BirthDay mentions FName in its SQL.
    EXPECT_EQ(
        DbTestSupport::scalar(path, QStringLiteral("select count(*) from sqlite_master where type='index' "
                                                   "and tbl_name='BirthDay' and sql like '%FName%'")),
        QStringLiteral("1"));
}

TEST_F(DataModuleTest, CurrentVersionFileIsNeverChangedByOpening)
{
    DbTestSupport::writeTemplate(path);
    DbTestSupport::exec(path, {QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) "
                                              "VALUES('甲',1990,1,2,-1)")});
    const QByteArray before = DbTestSupport::readAll(path);
    {
        TDM1 dm(settings);
        ASSERT_TRUE(dm.LoadDB(QString(), QStringLiteral("order by FName")));
        // The extra clause is appended to the fixed select after a \r\n.
        EXPECT_EQ(dm.RecordQuery.SQL, QStringLiteral("select * from BirthDay\r\norder by FName"));
        EXPECT_EQ(dm.RecordQuery.RecordCount(), 1);
    }
    EXPECT_TRUE(texts().isEmpty());
    // Opening a version-4 file rewrites nothing and makes no backup.
    EXPECT_EQ(DbTestSupport::readAll(path), before);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bak")));
}

TEST_F(DataModuleTest, FirstRowOnlyModeOpensTheRecordQueryOnOneRow)
{
    DbTestSupport::writeTemplate(path);
    DbTestSupport::exec(path, {QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) "
                                              "VALUES('Ann',1990,1,2,-1)"),
                               QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) "
                                              "VALUES('Bob',1991,3,4,0)")});
    TDM1 dm(settings);
    dm.RecordQueryFirstRowOnly = true;
    // In descending order Bob comes before Ann, so the one row kept is Bob's.
    ASSERT_TRUE(dm.LoadDB(QString(), QStringLiteral("order by FName desc")));
    EXPECT_EQ(dm.RecordQuery.RecordCount(), 1);
    EXPECT_EQ(dm.RecordQuery.FieldByName(QStringLiteral("FName")).AsString(), QStringLiteral("Bob"));
}

class UpgradeTest : public DataModuleTest, public ::testing::WithParamInterface<int>
{
};

// Runs once for each old version from 0 to 3.
TEST_P(UpgradeTest, OldFileIsBackedUpThenUpgradedToVersion4)
{
    DbTestSupport::writeOldVersion(path, GetParam());
    const QByteArray before = DbTestSupport::readAll(path);
    TDM1 dm(settings);
    ASSERT_TRUE(dm.LoadDB(QString(), QString()));
    // Two information boxes appear: the notice before the backup, then the backup's path.
    EXPECT_EQ(
        texts(),
        (QStringList{
            QStringLiteral("据库版本太旧，即将更新，更新前自动备份数据库，点击确定按钮后开始备份数据库！"),
            QStringLiteral("数据库备份副本：\r") + path + QStringLiteral(".bak")}));
    EXPECT_EQ(kinds(), (QList<Kind>{Kind::Information, Kind::Information}));
    EXPECT_EQ(DbTestSupport::readAll(path + QStringLiteral(".bak")), before);
    // group_concat over all of versiontb gives 4 only if no older version row is left. A leftover
    // row would give a list such as 3,4.
    EXPECT_EQ(DbTestSupport::scalar(path, QStringLiteral("select group_concat(vervalue) from versiontb")),
              QStringLiteral("4"));
    // Every column of the current schema is there and the old row kept its values.
    dm.RecordQuery.First();
    // Columns added by later versions must all exist after the upgrade.
    for (const char* column : {"NotifyType", "multiselcheck", "cardnum", "accountvalue"})
        EXPECT_GE(dm.RecordQuery.FieldIndex(QString::fromUtf8(column)), 0) << column;
    EXPECT_EQ(dm.RecordQuery.FieldByName(QStringLiteral("FName")).AsString(), QStringLiteral("旧人"));
    EXPECT_TRUE(dm.RecordQuery.FieldByName(QStringLiteral("FGregorian")).AsBoolean());
}

INSTANTIATE_TEST_SUITE_P(Versions0To3, UpgradeTest, ::testing::Values(0, 1, 2, 3));

TEST_F(DataModuleTest, FailedBackupStopsTheUpgradeBeforeAnyStatement)
{
    DbTestSupport::writeOldVersion(path, 3);
    const QByteArray before = DbTestSupport::readAll(path);
    // A folder where the backup should go: the copy cannot replace it.
    QDir().mkpath(path + QStringLiteral(".bak/keep"));
    TDM1 dm(settings);
    try {
        // The backup failure is thrown out of LoadDB, not shown as a dialog.
        dm.LoadDB(QString(), QString());
        FAIL() << "the upgrade went on without a backup";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("备份数据库文件失败，原因："))) << e.what();
        // Some reason text must follow the prefix.
        EXPECT_GT(e.Message().size(), QStringLiteral("备份数据库文件失败，原因：").size());
    }
    // Only the upgrade notice was shown, and the file is unchanged because no upgrade statement
    // ran.
    EXPECT_EQ(texts().size(), 1);
    EXPECT_EQ(DbTestSupport::readAll(path), before);
}

TEST_F(DataModuleTest, StartShowsAnErrorLoadDBLeavesToItsCallerAndGoesOn)
{
    DbTestSupport::writeOldVersion(path, 2);
    QDir().mkpath(path + QStringLiteral(".bak/keep"));
    TDM1 dm(settings);
    // LoadDBShowingErrors turns what LoadDB throws into an error box and a false result, after the
    // upgrade notice.
    EXPECT_FALSE(LoadDBShowingErrors(dm, QString()));
    ASSERT_EQ(texts().size(), 2);
    EXPECT_EQ(kinds().last(), Kind::Error);
    EXPECT_TRUE(texts().last().startsWith(QStringLiteral("备份数据库文件失败，原因：")))
        << texts().last().toStdString();
}

TEST_F(DataModuleTest, RejectedStoredPasswordIsAskedForAndStored)
{
    const QString plain = home.path() + QStringLiteral("/plain.dat");
    DbTestSupport::writeTemplate(plain);
    DbTestSupport::encryptCopy(plain, path, QStringLiteral("正确 pw"));
    // The stored password is rejected, then the first typed one; the second typed one opens the
    // file.
    settings.psw = QStringLiteral("old");
    settings.haspsw = true;
    dialogs.typePassword(QStringLiteral("wrong"));
    dialogs.typePassword(QStringLiteral("正确 pw"));
    TDM1 dm(settings);
    ASSERT_TRUE(dm.LoadDB(settings.psw, QString()));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("请输入密码："), QStringLiteral("请输入密码：")}));
    EXPECT_EQ(kinds(), (QList<Kind>{Kind::Password, Kind::Password}));
    // The working password replaces the stored one both in settings and in the registry.
    EXPECT_EQ(settings.psw, QStringLiteral("正确 pw"));
    TAppSettings stored;
    stored.ReadFromRegistry();
    EXPECT_EQ(stored.psw, QStringLiteral("正确 pw"));
}

TEST_F(DataModuleTest, PasswordTypedAtFirstPromptClearsTheStartPrompt)
{
    const QString plain = home.path() + QStringLiteral("/plain.dat");
    DbTestSupport::writeTemplate(plain);
    DbTestSupport::encryptCopy(plain, path, QStringLiteral("k"));
    // haspsw is set with no stored password, so the answer to the first prompt opens the file.
    settings.haspsw = true;
    dialogs.typePassword(QStringLiteral("k"));
    TDM1 dm(settings);
    ASSERT_TRUE(dm.LoadDB(QString(), QString()));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("请输入密码：")});
    // A typed password that opens the file clears haspsw in memory and in the stored settings.
    EXPECT_FALSE(settings.haspsw);
    TAppSettings stored;
    stored.ReadFromRegistry();
    EXPECT_EQ(stored.psw, QStringLiteral("k"));
    EXPECT_FALSE(stored.haspsw);
}

TEST_F(DataModuleTest, CancelledPasswordPromptsLeaveTheDatabaseClosed)
{
    const QString plain = home.path() + QStringLiteral("/plain.dat");
    DbTestSupport::writeTemplate(plain);
    DbTestSupport::encryptCopy(plain, path, QStringLiteral("k"));
    TDM1 dm(settings);
    // No password is queued, so the prompts that follow the rejected one get nothing, and the
    // connection stays closed.
    EXPECT_FALSE(dm.LoadDB(QStringLiteral("nope"), QString()));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("请输入密码："), QStringLiteral("请输入密码：")}));
    EXPECT_FALSE(dm.TotalADOConnection.Connected());
}

TEST_F(DataModuleTest, FileThatIsNotADatabaseOffersAnotherFile)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A text file of comma-separated lines, which SQLite refuses as a database.
    f.write("name,phone\r\n张三,123\r\n");
    f.close();
    const QString other = home.path() + QStringLiteral("/elsewhere/other.dat");
    QDir().mkpath(home.path() + QStringLiteral("/elsewhere"));
    DbTestSupport::writeTemplate(other);
    dialogs.chooseFile(other);
    TDM1 dm(settings);
    ASSERT_TRUE(dm.LoadDB(QString(), QString()));
    ASSERT_EQ(dialogs.calls().size(), 2);
    EXPECT_EQ(dialogs.calls()[0].text, openErrorText(26, QStringLiteral("file is not a database")));
    EXPECT_EQ(dialogs.calls()[1].kind, Kind::OpenFile);
    EXPECT_EQ(dialogs.calls()[1].text, QStringLiteral("Brivano数据库文件|*.dat|所有文件|*.*"));
    // Outside the program folder the path is kept absolute.
    EXPECT_EQ(settings.DBFileName, other);
    TAppSettings stored;
    stored.ReadFromRegistry();
    // The choice is saved, so the next start opens the same file.
    EXPECT_EQ(stored.DBFileName, other);
}

TEST_F(DataModuleTest, ChosenFileBelowTheProgramFolderIsStoredRelative)
{
    QFile(path).open(QIODevice::WriteOnly); // empty: not a database
    QDir program(ProgramFolder());
    // The process id keeps this folder apart from other runs sharing the program folder.
    const QString sub = QStringLiteral("dbtest-%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(program.mkpath(sub));
    const QString chosen = program.filePath(sub + QStringLiteral("/mine.dat"));
    DbTestSupport::writeTemplate(chosen);
    dialogs.chooseFile(chosen);
    // The programs run in their own folder, against which a relative path resolves.
    const QString cwd = QDir::currentPath();
    // A relative path resolves against the working directory, so it is switched for the open and
    // restored afterwards.
    QDir::setCurrent(ProgramFolder());
    {
        TDM1 dm(settings);
        EXPECT_TRUE(dm.LoadDB(QString(), QString()));
        // The connection opens the absolute file, while the settings keep only the part below the
        // program folder.
        EXPECT_EQ(dm.TotalADOConnection.FileName(), QDir::cleanPath(chosen));
    }
    QDir::setCurrent(cwd);
    EXPECT_EQ(settings.DBFileName, sub + QStringLiteral("/mine.dat"));
    // Removes the folder this test made in the program folder.
    QDir(program.filePath(sub)).removeRecursively();
}

TEST_F(DataModuleTest, TruncatedDatabaseTakesTheOpenErrorPath)
{
    DbTestSupport::writeTemplate(path);
    QStringList rows{QStringLiteral("BEGIN")};
    // 400 rows with 200-character captions make the file span many pages. Cutting it to half its
    // length keeps the header but loses pages the data still needs.
    for (int i = 0; i < 400; ++i)
        rows << QStringLiteral("INSERT INTO BirthDay(FName,FCaption) VALUES('p%1','%2')")
                    .arg(i)
                    .arg(QString(200, QLatin1Char('x')));
    rows << QStringLiteral("COMMIT");
    DbTestSupport::exec(path, rows);
    const QByteArray whole = DbTestSupport::readAll(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.resize(whole.size() / 2);
    f.close();
    TDM1 dm(settings);
    // The damaged file leads to the open-error box and the file dialog, and no upgrade backup is
    // made.
    EXPECT_FALSE(dm.LoadDB(QString(), QString()));
    ASSERT_EQ(dialogs.calls().size(), 2) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogs.calls()[0].text.startsWith(QStringLiteral("打开数据文件失败:\r") + path));
    EXPECT_EQ(dialogs.calls()[1].kind, Kind::OpenFile);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bak")));
}

TEST_F(DataModuleTest, MissingFolderReportsTheTemplateAndOpenFailures)
{
    QDir(DataFolder()).removeRecursively();
    // The configured path's folders do not exist, and the data folder itself was removed.
    settings.DBFileName = home.path() + QStringLiteral("/gone/away/Brivnote.Dat");
    TDM1 dm(settings);
    EXPECT_FALSE(dm.LoadDB(QString(), QString()));
    // LoadDB falls back to the default path in the data folder.
    EXPECT_EQ(settings.DBFileName, path);
    const QStringList t = texts();
    // Four dialogs appear in order: the failed create, the init error with code 4, the open error
    // with code 14, then the file dialog.
    ASSERT_EQ(t.size(), 4) << t.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(t[0], QStringLiteral("failed to create file ") + path);
    EXPECT_EQ(t[1], QStringLiteral("初始化文件失败，错误码:4."));
    EXPECT_TRUE(
        t[2].startsWith(QStringLiteral("打开数据文件失败:\r") + path + QStringLiteral("\r\r错误码:14\r")));
    EXPECT_EQ(dialogs.calls()[3].kind, Kind::OpenFile);
}

TEST_F(DataModuleTest, VirtualStoreDatabaseReplacesTheDefaultAfterKeepingIt)
{
    // A one-row copy is left in the user's VirtualStore folder, next to a current default file.
    const QString old =
        QDir::homePath() + QStringLiteral("/AppData/Local/VirtualStore/ProgramData/nvk2009/Brivnote.Dat");
    QDir().mkpath(QFileInfo(old).path());
    DbTestSupport::writeTemplate(old);
    DbTestSupport::exec(old, {QStringLiteral("INSERT INTO BirthDay(FName) VALUES('from the store')")});
    DbTestSupport::writeTemplate(path);
    const QByteArray current = DbTestSupport::readAll(path);
    // A fixed clock makes the renamed file's suffix predictable. It is reset after LoadDB so later
    // tests read the real time.
    Clock::setNow(QDateTime(QDate(2025, 7, 9), QTime(10, 0)));
    TDM1 dm(settings);
    ASSERT_TRUE(dm.LoadDB(QString(), QString()));
    Clock::setNow(QDateTime());
    // The store copy becomes the default, while the previous default survives under the .rename
    // suffix with the clock's day.
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_EQ(DbTestSupport::readAll(path + QStringLiteral(".rename.20250709")), current);
    EXPECT_EQ(dm.RecordQuery.FieldByName(QStringLiteral("FName")).AsString(),
              QStringLiteral("from the store"));
}

TEST_F(DataModuleTest, EventsReachTheAssignedHandlers)
{
    TDM1 dm(settings);
    ASSERT_TRUE(dm.LoadDB(QString(), QString()));
    QStringList seen;
    // The handlers are set after LoadDB, so only the Append and Cancel below are seen.
    dm.OnTableScroll = [&](TADOQuery& q) { seen << QStringLiteral("scroll") + QString::number(q.RecNo()); };
    dm.OnDbStateChange = [&](TDataSource& s) {
        seen << QStringLiteral("state") + QString::number(static_cast<int>(s.DataSet()->State()));
    };
    dm.OnBeforeCancel = [&](TADOQuery&) {
        seen << QStringLiteral("cancel");
        return true;
    };
    dm.RecordQuery.Append();
    dm.RecordQuery.Cancel();
    // Append changes the state, Cancel asks OnBeforeCancel, the state changes back, and the scroll
    // reports record 0 on the empty table.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("state3"), QStringLiteral("cancel"), QStringLiteral("state1"),
                                 QStringLiteral("scroll0")}));
}

} // namespace
