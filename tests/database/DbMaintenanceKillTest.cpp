/*
 * Starts a helper program that re-keys the database from password "a" to "b" and kills it with
 * SIGKILL once it reports reaching one named rewrite step. After the kill, the test checks that
 * the file is byte-identical, still opens under "a" with all 50 rows, has no journal, and that
 * exactly one "~SM*.tmp" copy sits beside it. ChangeDbPassword then re-keys the same file
 * in-process, and the test checks that this run removes the copy. A second test runs the helper
 * with no step and checks that it finishes the re-key.
 */
#include "DbTestSupport.h"
#include "TestHome.h"
#include "common/database/DbMaintenance.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/TAppSettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// scalar returns an empty string when this cannot run under the given key, so a wrong key shows up
// as QString().
const QString kCount = QStringLiteral("SELECT count(*) FROM BirthDay");

// A re-keying process killed outright at any step of its rewrite leaves the database as it
// was, byte for byte, under the old key; the copy it left is removed by the next rewrite.
class DbMaintenanceKill : public ::testing::TestWithParam<const char*>
{
};

TEST_P(DbMaintenanceKill, LeavesTheOldFileWholeUnderTheOldKey)
{
    TestHome home;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Brivnote.Dat"));
    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    DbTestSupport::writeTemplate(plain);
    QStringList inserts;
    // Fifty rows keep the count after the kill apart from an unfilled template, which counts "0"
    // in the second test.
    for (int i = 0; i < 50; ++i)
        inserts << QStringLiteral(
                       "INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) VALUES('人%1',1990,5,17,1)")
                       .arg(i);
    DbTestSupport::exec(plain, inserts);
    DbTestSupport::encryptCopy(plain, db, QStringLiteral("a"));
    // Whole-file snapshot, compared byte for byte after the kill.
    const QByteArray before = DbTestSupport::readAll(db);

    QProcess victim;
    // The parameter names the step at which to stop; the test then waits for the helper's single
    // "at" line before killing it.
    victim.start(QStringLiteral(BRIVANO_BIN_DIR "/rekey_victim"), {db, QString::fromLatin1(GetParam())});
    ASSERT_TRUE(victim.waitForStarted());
    ASSERT_TRUE(victim.waitForReadyRead(60000));
    ASSERT_EQ(victim.readAll(), QByteArray("at\n"));
    victim.kill(); // SIGKILL: nothing of the program runs any more
    ASSERT_TRUE(victim.waitForFinished(10000));
    // CrashExit shows that the process was killed rather than finishing on its own.
    ASSERT_EQ(victim.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(DbTestSupport::readAll(db), before);
    EXPECT_EQ(DbTestSupport::scalar(db, kCount, QStringLiteral("a")), QStringLiteral("50"));
    // Only "~SM" names ending in ".tmp" are counted, including hidden files; exactly one copy must
    // be left.
    const QStringList copies = QDir(dir.path())
                                   .entryList({QStringLiteral("~SM*")}, QDir::Files | QDir::Hidden)
                                   .filter(QRegularExpression(QStringLiteral("\\.tmp$")));
    EXPECT_EQ(copies.size(), 1) << copies.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFile::exists(db + QStringLiteral("-journal"))); // nothing to roll back in the database

    ScriptedDialogs dialogs;
    TAppSettings settings;
    settings.DBFileName = db;
    TDM1 dm(settings);
    // The data module must open the file under the old key before ChangeDbPassword can re-key it.
    ASSERT_TRUE(dm.LoadDB(QStringLiteral("a"), QString()));
    QString error;
    ASSERT_TRUE(ChangeDbPassword(dm, db, QStringLiteral("a"), QStringLiteral("b"), error))
        << error.toStdString();
    EXPECT_EQ(DbTestSupport::scalar(db, kCount, QStringLiteral("b")), QStringLiteral("50"));
    // No "~SM" file remains, so the in-process rewrite removed the killed run's copy.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("~SM*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// One instance per step; the name generator uses the step as the test-name suffix, for example
// Steps/DbMaintenanceKill.sync.
INSTANTIATE_TEST_SUITE_P(Steps, DbMaintenanceKill, ::testing::Values("export", "check", "sync", "replace"),
                         [](const ::testing::TestParamInfo<const char*>& testParam) {
                             return std::string(testParam.param);
                         });

// Without a stop the same program re-keys the file: the victim is no stand-in.
TEST(DbMaintenanceKillVictim, RunsToTheEndWhenNotStopped)
{
    TestHome home;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Brivnote.Dat"));
    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    DbTestSupport::writeTemplate(plain);
    DbTestSupport::encryptCopy(plain, db, QStringLiteral("a"));
    QProcess victim;
    // An empty step argument lets the helper run without stopping.
    victim.start(QStringLiteral(BRIVANO_BIN_DIR "/rekey_victim"), {db, QString()});
    ASSERT_TRUE(victim.waitForFinished(60000));
    EXPECT_EQ(victim.exitCode(), 0);
    EXPECT_EQ(victim.readAll(), QByteArray("done\n"));
    EXPECT_EQ(DbTestSupport::scalar(db, kCount, QStringLiteral("b")), QStringLiteral("0"));
    // The old key now yields an empty result, so the file no longer opens under "a".
    EXPECT_EQ(DbTestSupport::scalar(db, kCount, QStringLiteral("a")), QString());
}

} // namespace
