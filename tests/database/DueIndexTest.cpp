/*
 * Checks that loading a database leaves the BirthDay table with an index named BirthDayMonthDay
 * over BMonth and then BDay. It covers four cases: new files, current files that lack the index
 * (after one backup, and only once), files upgraded from version 3, and the statement for due
 * birthdays, which must search through the index. Each test gets its own TestHome, scripted
 * dialogs that record what they show, and settings pointing at DataFolder()/Brivnote.Dat. Files
 * are built and inspected with DbTestSupport's raw SQLite helpers.
 */
#include "DbTestSupport.h"
#include "TestHome.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/services/Lunar.h"
#include "common/settings/PathHelpers.h"
#include "common/settings/TAppSettings.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The LIKE pattern requires BMonth to appear before BDay in the index's CREATE text, so "1" means
// the index exists with its columns in that order.
const QString kIndexCount = QStringLiteral("select count(*) from sqlite_master where type='index' and "
                                           "name='BirthDayMonthDay' and sql like '%BMonth%BDay%'");

class DueIndexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // home is a member, so it exists before SetUp runs and DataFolder() is evaluated with it
        // in place; the folder must exist before LoadDB can make or open the file there.
        QDir().mkpath(DataFolder());
        path = DataFolder() + QStringLiteral("/Brivnote.Dat");
        settings.DBFileName = path;
    }

    TestHome home;
    ScriptedDialogs dialogs;
    TAppSettings settings;
    QString path;
};

} // namespace

// With no file at path, LoadDB creates one; it must carry the index and show no dialog at all.
TEST_F(DueIndexTest, NewFilesHaveTheIndex)
{
    TDM1 dm(settings);
    ASSERT_TRUE(dm.LoadDB(QString(), QString()));
    EXPECT_EQ(DbTestSupport::scalar(path, kIndexCount), QStringLiteral("1"));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// A current file made before the index existed gets it once, after the backup of an upgrade.
TEST_F(DueIndexTest, ExistingFileGetsTheIndexOnceAfterABackup)
{
    DbTestSupport::writeTemplate(path);
    // Dropping the index from a current template gives a version-4 file without it; the one
    // Gregorian row (-1) shows the data survives the change.
    DbTestSupport::exec(path, {QStringLiteral("DROP INDEX BirthDayMonthDay"),
                               QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) "
                                              "VALUES('甲',1990,1,2,-1)")});
    // These bytes are taken before loading so the backup can be compared with the untouched file.
    const QByteArray before = DbTestSupport::readAll(path);
    {
        TDM1 dm(settings);
        ASSERT_TRUE(dm.LoadDB(QString(), QString()));
        EXPECT_EQ(dm.RecordQuery.RecordCount(), 1);
    }
    // Exactly two texts: the notice before backing up, then the message naming path.bak.
    EXPECT_EQ(
        dialogs.texts(),
        (QStringList{
            QStringLiteral("据库版本太旧，即将更新，更新前自动备份数据库，点击确定按钮后开始备份数据库！"),
            QStringLiteral("数据库备份副本：\r") + path + QStringLiteral(".bak")}));
    // The backup equals the pre-load bytes, so it was written before the index was added.
    EXPECT_EQ(DbTestSupport::readAll(path + QStringLiteral(".bak")), before);
    EXPECT_EQ(DbTestSupport::scalar(path, kIndexCount), QStringLiteral("1"));
    // group_concat returns "4" only when versiontb holds a single row with 4; a duplicated row
    // would give "4,4".
    EXPECT_EQ(DbTestSupport::scalar(path, QStringLiteral("select group_concat(vervalue) from versiontb")),
              QStringLiteral("4"));

    const QByteArray indexed = DbTestSupport::readAll(path);
    {
        TDM1 dm(settings);
        ASSERT_TRUE(dm.LoadDB(QString(), QString()));
    }
    // The second load finds the index already present, so it asks nothing and writes nothing,
    // which the byte comparison below confirms.
    EXPECT_EQ(dialogs.texts().size(), 2); // nothing asked the second time
    EXPECT_EQ(DbTestSupport::readAll(path), indexed);
}

TEST_F(DueIndexTest, UpgradedOldFilesGetTheIndex)
{
    DbTestSupport::writeOldVersion(path, 3);
    TDM1 dm(settings);
    ASSERT_TRUE(dm.LoadDB(QString(), QString()));
    // A version-3 file needs both the schema upgrade and the index, yet only one backup round of
    // two texts is shown.
    EXPECT_EQ(dialogs.texts().size(), 2); // one backup for both changes
    EXPECT_EQ(DbTestSupport::scalar(path, kIndexCount), QStringLiteral("1"));
}

// The due statement reaches its rows through the index, whatever the sort asked for, so its
// cost follows the people due rather than the people stored.
TEST_F(DueIndexTest, DueStatementSearchesTheIndex)
{
    TDM1 dm(settings);
    ASSERT_TRUE(dm.LoadDB(QString(), QString()));
    // Four statements are checked: with and without an ordering, and with and without a name
    // filter.
    for (const QString& order : {QString(), QStringLiteral("BMonth,BDay")}) {
        for (const QString& name : {QString(), QStringLiteral("王")}) {
            const QDate today(2024, 12, 29);
            const LunarDate l = LunarOfDate(today);
            dm.GetGSCLNBirthdayQuery(dm.TempADOQuery, QDateTime(today, QTime()),
                                     static_cast<unsigned short>(l.year), static_cast<unsigned>(l.month),
                                     static_cast<unsigned short>(l.day), l.leap, 5, name, order);
            TADOQuery plan(&dm.TotalADOConnection);
            plan.SQL = QStringLiteral("EXPLAIN QUERY PLAN ") + dm.TempADOQuery.SQL;
            // The parameters are copied so the plan describes the statement exactly as it was
            // bound.
            plan.SetParams(dm.TempADOQuery.Params());
            plan.Open();
            QStringList steps;
            for (plan.First(); !plan.Eof(); plan.Next())
                steps << plan.FieldByName(QStringLiteral("detail")).AsString();
            const QString text = steps.join(QLatin1Char('|'));
            // Every step searches the index by month; none reads the table or the index through.
            for (const QString& step : steps) {
                // Only steps naming BirthDay are checked; each must be a SEARCH whose first
                // constraint is BMonth=?, so any SCAN of the table or index fails.
                if (!step.contains(QStringLiteral("BirthDay")))
                    continue;
                EXPECT_TRUE(step.startsWith(QStringLiteral("SEARCH")) &&
                            step.contains(QStringLiteral("USING INDEX BirthDayMonthDay (BMonth=?")))
                    << text.toStdString();
            }
            // This keeps a plan with no BirthDay step at all from passing the loop above.
            EXPECT_TRUE(text.contains(QStringLiteral("BirthDayMonthDay"))) << text.toStdString();
        }
    }
}
