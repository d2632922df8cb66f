/*
 * Tests ChangeDbPassword, CompactDbFile, RelocateDbFile and NewTempFileName against a database
 * opened in a TDM1 data module inside the test data folder. Each fixture test builds a file with
 * openDatabase and runs one operation. It then checks the raw file bytes, the rows through
 * DbTestSupport::scalar, any leftover "~SM" files, the dialogs that were shown and whether the
 * module is open again. SetMaintenanceStepCheck makes a chosen rewrite step fail, and TearDown
 * clears it after each test. Every failure case expects the old file to stay byte for byte and
 * still open.
 */
#include "common/database/DbMaintenance.h"

#include "DbTestSupport.h"
#include "FileModesBind.h"
#include "TestHome.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/PathHelpers.h"
#include "common/settings/TAppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include <sqlcipher/sqlite3.h>

namespace {

const QString kCount = QStringLiteral("SELECT count(*) FROM BirthDay");
// Joins the names in IID order, so equal strings before and after mean the same rows in the same
// order.
const QString kNames =
    QStringLiteral("SELECT group_concat(FName, ',') FROM (SELECT FName FROM BirthDay ORDER BY IID)");

// Builds the statements that add count people. Each FCaption is noteLength 'x' characters, so with
// 400 and 400 the deleted rows free enough pages for compaction to show.
QStringList insertPeople(int count, int noteLength = 0)
{
    // One BEGIN/COMMIT pair keeps all the inserts in a single transaction instead of committing
    // each statement on its own.
    QStringList statements{QStringLiteral("BEGIN")};
    for (int i = 0; i < count; ++i)
        statements << QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian,FCaption) "
                                     "VALUES('人%1',1990,5,17,1,'%2')")
                          .arg(i)
                          .arg(QString(noteLength, QLatin1Char('x')));
    statements << QStringLiteral("COMMIT");
    return statements;
}

bool isPlainFile(const QString& path)
{
    // An unencrypted SQLite file starts with the 16-byte header "SQLite format 3" plus a NUL; an
    // encrypted file does not, so this tells plain from protected.
    return DbTestSupport::readAll(path).startsWith(QByteArray("SQLite format 3\0", 16));
}

QStringList leftoverCopies(const QString& folder)
{
    // Lists every file, hidden ones included, whose name starts with "~SM"; after a finished or
    // failed rewrite the tests expect none, except files they put there themselves.
    return QDir(folder).entryList({QStringLiteral("~SM*")}, QDir::Files | QDir::Hidden);
}

class DbMaintenanceTest : public ::testing::Test
{
protected:
    // Every test works on Brivnote.Dat in the data folder, and settings point the data module at
    // it.
    void SetUp() override
    {
        QDir().mkpath(DataFolder());
        path = DataFolder() + QStringLiteral("/Brivnote.Dat");
        settings.DBFileName = path;
    }
    // Clears any step check a fault test installed so it does not carry into the next test.
    void TearDown() override { SetMaintenanceStepCheck({}); }

    // A database of `count` people under key, open in the data module.
    void openDatabase(const QString& key, int count = 3, int noteLength = 0)
    {
        // An empty key leaves the plain file renamed into place; otherwise an encrypted copy is
        // written and the plain source removed.
        const QString plain = DataFolder() + QStringLiteral("/plain.tmp");
        DbTestSupport::writeTemplate(plain);
        DbTestSupport::exec(plain, insertPeople(count, noteLength));
        if (key.isEmpty())
            QFile::rename(plain, path);
        else {
            DbTestSupport::encryptCopy(plain, path, key);
            QFile::remove(plain);
        }
        dm = std::make_unique<TDM1>(settings);
        // LoadDB must succeed under the same key and see every inserted row, so each test starts
        // from an open, complete database.
        ASSERT_TRUE(dm->LoadDB(key, QString()));
        ASSERT_EQ(dm->RecordQuery.RecordCount(), count);
    }

    TestHome home;
    ScriptedDialogs dialogs;
    TAppSettings settings;
    QString path;
    // Created by openDatabase; tests that use dm must call it first.
    std::unique_ptr<TDM1> dm;
};

// ---- re-keying -----------------------------------------------------------------------------

struct RekeyCase
{
    // Suffix for the generated test name.
    const char* label;
    // Old password; an empty one means a plain file.
    const char* from;
    // New password; an empty one asks for a plain file.
    const char* to;
};

class DbRekeyTest : public DbMaintenanceTest, public ::testing::WithParamInterface<RekeyCase>
{
};

TEST_P(DbRekeyTest, TheFileOpensWithTheNewPasswordOnlyAndKeepsEveryRow)
{
    const QString from = QString::fromUtf8(GetParam().from);
    const QString to = QString::fromUtf8(GetParam().to);
    openDatabase(from);
    // Captured under the old key before the change, to compare with the result under the new one.
    const QString names = DbTestSupport::scalar(path, kNames, from);
    QString error;
    ASSERT_TRUE(ChangeDbPassword(*dm, path, from, to, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    // A successful re-key shows no dialog; any texts shown are printed on failure.
    EXPECT_TRUE(dialogs.calls().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(DbTestSupport::scalar(path, kNames, to), names);
    // The file is plain exactly when the new password is empty.
    EXPECT_EQ(isPlainFile(path), to.isEmpty());
    if (to.isEmpty()) // a plain file opens whatever password is given, as it always did
        EXPECT_EQ(DbTestSupport::scalar(path, kCount, QString()), QStringLiteral("3"));
    else
        EXPECT_EQ(DbTestSupport::scalar(path, kCount, from), QString()); // the old key fails
    // Reopened on the new password, which LoadDB records.
    EXPECT_TRUE(dm->TotalADOConnection.Connected());
    EXPECT_EQ(dm->RecordQuery.RecordCount(), 3);
    // settings.psw holds the new password after the reopen.
    EXPECT_EQ(settings.psw, to);
    EXPECT_TRUE(leftoverCopies(DataFolder()).isEmpty());
}

// Covers plain to protected, protected to protected and protected to plain. The old password holds
// a semicolon and both quote marks, and the new ones are non-ASCII.
INSTANTIATE_TEST_SUITE_P(Passwords, DbRekeyTest,
                         ::testing::Values(RekeyCase{"PlainToProtected", "", "密码1"},
                                           RekeyCase{"ProtectedToAnother", "old;pw'\"", "新的"},
                                           RekeyCase{"ProtectedToPlain", "secret", ""}),
                         [](const ::testing::TestParamInfo<RekeyCase>& testParam) {
                             return std::string(testParam.param.label);
                         });

TEST_F(DbMaintenanceTest, AWrongOldPasswordReKeysNothing)
{
    openDatabase(QStringLiteral("right"));
    const QByteArray before = DbTestSupport::readAll(path);
    QString error;
    EXPECT_FALSE(ChangeDbPassword(*dm, path, QStringLiteral("wrong"), QStringLiteral("new"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(DbTestSupport::readAll(path), before);
    // Reopening with the wrong old password asks for the password; no answer leaves it closed.
    EXPECT_EQ(dialogs.calls().first().kind, Dialogs::Kind::Password);
    EXPECT_FALSE(dm->TotalADOConnection.Connected());
}

// ---- compaction ----------------------------------------------------------------------------

class DbCompactTest : public DbMaintenanceTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(DbCompactTest, ShrinksAfterDeletesAndKeepsEveryRowAndTheKey)
{
    const QString key = QString::fromUtf8(GetParam());
    openDatabase(key, 400, 400);
    // Deletes all but the first 20 of 400 rows under the key, leaving free pages in the file.
    DbTestSupport::exec(path, {QStringLiteral("DELETE FROM BirthDay WHERE IID > 20")}, key);
    const qint64 before = QFileInfo(path).size();
    const QString names = DbTestSupport::scalar(path, kNames, key);
    QString error;
    ASSERT_TRUE(CompactDbFile(*dm, path, key, error)) << error.toStdString();
    // The rewritten file must be under a quarter of its size before the rewrite, so the free pages
    // were really dropped.
    EXPECT_LT(QFileInfo(path).size(), before / 4);
    EXPECT_EQ(DbTestSupport::scalar(path, kNames, key), names);
    // The version value and the BirthDayMonthDay index must survive, not just the rows.
    EXPECT_EQ(DbTestSupport::scalar(path, QStringLiteral("SELECT vervalue FROM versiontb"), key),
              QStringLiteral("4"));
    EXPECT_EQ(
        DbTestSupport::scalar(path,
                              QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND "
                                             "name='BirthDayMonthDay'"),
                              key),
        QStringLiteral("1"));
    EXPECT_EQ(isPlainFile(path), key.isEmpty());
    EXPECT_EQ(dm->RecordQuery.RecordCount(), 20);
    // The rewritten file must not be readable by group or others.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    EXPECT_TRUE(leftoverCopies(DataFolder()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Keys, DbCompactTest, ::testing::Values("", "钥匙"),
                         [](const ::testing::TestParamInfo<const char*>& testParam) {
                             // The first character tells an empty key from a non-empty one: ""
                             // gives Plain and "钥匙" gives Protected.
                             return std::string(*testParam.param ? "Protected" : "Plain");
                         });

// A copy that a killed rewrite left beside the database goes with the next rewrite; other
// files there stay.
TEST_F(DbMaintenanceTest, ACopyLeftByAKilledRewriteIsRemovedByTheNext)
{
    openDatabase(QStringLiteral("k"));
    // NewTempFileName creates an empty file. The database is copied beside it as ".x" and renamed
    // onto it, so the name holds a full copy, as a killed rewrite would leave.
    const QString stale = NewTempFileName(DataFolder());
    ASSERT_TRUE(QFile::copy(path, stale + QStringLiteral(".x")));
    ASSERT_TRUE(QFile::remove(stale));
    ASSERT_TRUE(QFile::rename(stale + QStringLiteral(".x"), stale));
    // Matches "~SM" but was not made by NewTempFileName; it must still be there after the
    // compaction.
    const QString other = DataFolder() + QStringLiteral("/~SMnotes.txt");
    DbTestSupport::exec(other + QStringLiteral(".db"), {QStringLiteral("CREATE TABLE t(x)")});
    QString error;
    ASSERT_TRUE(CompactDbFile(*dm, path, QStringLiteral("k"), error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(leftoverCopies(DataFolder()).contains(QStringLiteral("~SMnotes.txt.db")));
}

// The other program is writing: the rewrite waits for it as long as any statement would and
// then gives up, leaving the file as it was; the database reopens.
TEST_F(DbMaintenanceTest, AFileTheOtherProgramIsWritingIsLeftAlone)
{
    openDatabase(QStringLiteral("k"));
    const QByteArray before = DbTestSupport::readAll(path);
    // A second connection takes the write lock with BEGIN IMMEDIATE and holds an uncommitted
    // insert during the compaction.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_key(other, "k", 1), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO BirthDay(FName) VALUES('写到一半')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // Shortens the wait for the lock to 100 ms so the test gives up quickly.
    dm->TotalADOConnection.BusyTimeoutMs = 100;
    QString error;
    const bool compacted = CompactDbFile(*dm, path, QStringLiteral("k"), error);
    // Rolled back only after the call, so the lock is held for the whole attempt and the file
    // returns to its earlier bytes.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(compacted);
    // The error carries SQLite's own busy message.
    EXPECT_EQ(error, QStringLiteral("database is locked"));
    EXPECT_EQ(DbTestSupport::readAll(path), before);
    EXPECT_TRUE(leftoverCopies(DataFolder()).isEmpty());
    EXPECT_EQ(dm->RecordQuery.RecordCount(), 3);
}

TEST_F(DbMaintenanceTest, CompactingWithAWrongPasswordFailsAndLeavesTheFile)
{
    openDatabase(QStringLiteral("right"));
    const QByteArray before = DbTestSupport::readAll(path);
    // Queues the answer for the password dialog shown when the module reopens after the failed
    // attempt.
    dialogs.typePassword(QStringLiteral("right")); // the reopening asks, the user knows it
    QString error;
    EXPECT_FALSE(CompactDbFile(*dm, path, QStringLiteral("wrong"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(DbTestSupport::readAll(path), before);
    EXPECT_EQ(dm->RecordQuery.RecordCount(), 3);
}

// ---- a step that fails leaves the old file -------------------------------------------------

struct FaultCase
{
    // Name of the step at which the check reports failure.
    const char* step;
    // Chooses ChangeDbPassword when true, otherwise CompactDbFile.
    bool rekey;
};

class DbRewriteFaultTest : public DbMaintenanceTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(DbRewriteFaultTest, TheOldFileStaysByteForByteAndOpensAsBefore)
{
    const QString step = QString::fromLatin1(GetParam().step);
    openDatabase(QStringLiteral("old"));
    const QByteArray before = DbTestSupport::readAll(path);
    QStringList asked;
    // Records each step it is asked about and fails only the chosen one, for example "check"
    // passes "export" and stops at "check".
    SetMaintenanceStepCheck([&](const QString& s) {
        asked << s;
        return s != step;
    });
    QString error;
    const bool done = GetParam().rekey
                          ? ChangeDbPassword(*dm, path, QStringLiteral("old"), QStringLiteral("new"), error)
                          : CompactDbFile(*dm, path, QStringLiteral("old"), error);
    EXPECT_FALSE(done);
    // The step must really have been asked about, and the error must name it.
    EXPECT_TRUE(asked.contains(step)) << asked.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(error.contains(step)) << error.toStdString();
    EXPECT_EQ(DbTestSupport::readAll(path), before);
    EXPECT_TRUE(leftoverCopies(DataFolder()).isEmpty())
        << leftoverCopies(DataFolder()).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(dialogs.calls().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dm->RecordQuery.RecordCount(), 3);
    // A failed re-key keeps the old password in settings.
    EXPECT_EQ(settings.psw, QStringLiteral("old"));
}

// All four steps fail a compaction; the re-key is tried at "export" and "replace".
INSTANTIATE_TEST_SUITE_P(Steps, DbRewriteFaultTest,
                         ::testing::Values(FaultCase{"export", false}, FaultCase{"check", false},
                                           FaultCase{"sync", false}, FaultCase{"replace", false},
                                           FaultCase{"export", true}, FaultCase{"replace", true}),
                         [](const ::testing::TestParamInfo<FaultCase>& testParam) {
                             return std::string(testParam.param.rekey ? "Rekey_" : "Compact_") +
                                    testParam.param.step;
                         });

TEST_F(DbMaintenanceTest, AFolderThatTakesNoNewFileLeavesTheOldFile)
{
    openDatabase(QStringLiteral("old"));
    const QByteArray before = DbTestSupport::readAll(path);
    const QFileDevice::Permissions folderMode = QFile::permissions(DataFolder());
    QString error;
    bool done = true;
    {
        const FileModesBind asAnOrdinaryUser;
        ASSERT_TRUE(asAnOrdinaryUser.active());
        // During the call the folder is readable and enterable only by its owner, so no new file
        // can be created in it; its mode is restored before the scope ends.
        QFile::setPermissions(DataFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        done = ChangeDbPassword(*dm, path, QStringLiteral("old"), QStringLiteral("new"), error);
        QFile::setPermissions(DataFolder(), folderMode);
    }
    EXPECT_FALSE(done);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(DbTestSupport::readAll(path), before);
    // The old file still opens under the old key with all three rows.
    EXPECT_EQ(DbTestSupport::scalar(path, kCount, QStringLiteral("old")), QStringLiteral("3"));
    EXPECT_EQ(dm->RecordQuery.RecordCount(), 3);
}

// ---- moving --------------------------------------------------------------------------------

TEST_F(DbMaintenanceTest, AMoveCopiesTheFileAndRemovesTheOldOneOnceTheNewOneOpened)
{
    openDatabase(QStringLiteral("pw"));
    const QByteArray before = DbTestSupport::readAll(path);
    const QString target = home.path() + QStringLiteral("/elsewhere/Brivnote.Dat");
    QDir().mkpath(QFileInfo(target).path());
    QString error;
    // After the new file opens, settings and the connection move to the target and the old file is
    // deleted.
    ASSERT_TRUE(RelocateDbFile(*dm, path, QStringLiteral("pw"), target, error, false)) << error.toStdString();
    EXPECT_EQ(settings.DBFileName, target);
    EXPECT_EQ(DbTestSupport::readAll(target), before);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(dm->TotalADOConnection.FileName(), target);
    EXPECT_EQ(dm->RecordQuery.RecordCount(), 3);
    EXPECT_TRUE(leftoverCopies(QFileInfo(target).path()).isEmpty());
}

// The target already holds a plain database of seven rows; the move opens that file instead of
// overwriting it and leaves the source as it was.
TEST_F(DbMaintenanceTest, AMoveOntoAnExistingFileTakesThatFileAndKeepsTheOldOne)
{
    openDatabase(QString());
    const QByteArray before = DbTestSupport::readAll(path);
    const QString target = home.path() + QStringLiteral("/elsewhere/Brivnote.Dat");
    QDir().mkpath(QFileInfo(target).path());
    DbTestSupport::writeTemplate(target);
    DbTestSupport::exec(target, insertPeople(7));
    const QByteArray existing = DbTestSupport::readAll(target);
    QString error;
    ASSERT_TRUE(RelocateDbFile(*dm, path, QString(), target, error, false)) << error.toStdString();
    EXPECT_EQ(settings.DBFileName, target);
    // Seven rows show that the module opened the existing target, not a copy of the three-row
    // source.
    EXPECT_EQ(dm->RecordQuery.RecordCount(), 7);
    EXPECT_EQ(DbTestSupport::readAll(path), before);
    EXPECT_EQ(DbTestSupport::readAll(target), existing);
}

TEST_F(DbMaintenanceTest, AMoveOntoAnUnwritableFolderKeepsEverythingAsItWas)
{
    openDatabase(QStringLiteral("pw"));
    const QByteArray before = DbTestSupport::readAll(path);
    const QString folder = home.path() + QStringLiteral("/locked");
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/Brivnote.Dat");
    QString error;
    bool moved = true;
    {
        const FileModesBind asAnOrdinaryUser;
        ASSERT_TRUE(asAnOrdinaryUser.active());
        // The target folder cannot take new files during the call; write permission is given back
        // afterwards so the test home can be cleaned up.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        moved = RelocateDbFile(*dm, path, QStringLiteral("pw"), target, error, false);
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    EXPECT_FALSE(moved);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(settings.DBFileName, path);
    EXPECT_EQ(DbTestSupport::readAll(path), before);
    EXPECT_FALSE(QFileInfo::exists(target));
    // Nothing, not even a hidden temporary copy, is left in the locked folder.
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(dm->TotalADOConnection.FileName(), path);
    EXPECT_EQ(dm->RecordQuery.RecordCount(), 3);
}

TEST_F(DbMaintenanceTest, TemporaryNamesAreFreshPrivateFilesInTheGivenFolder)
{
    const QString a = NewTempFileName(DataFolder());
    const QString b = NewTempFileName(DataFolder());
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    for (const QString& name : {a, b}) {
        EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(DataFolder()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QStringLiteral("~SM")));
        EXPECT_EQ(QFileInfo(name).size(), 0);
        // Only owner or user read and write bits may be set; any other bit fails the check.
        EXPECT_EQ(QFile::permissions(name) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::Permissions());
    }
    // A folder that does not exist gives an empty name.
    EXPECT_TRUE(NewTempFileName(home.path() + QStringLiteral("/missing")).isEmpty());
}

} // namespace
