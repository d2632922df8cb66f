/*
 * Tests the progress callback and cancellation of WriteRecordFile on 1,200 rows. SetUp copies the
 * template database, inserts the rows in one transaction and opens the record query in IID order.
 * It also fills the target with "earlier" so the tests can tell whether it was replaced.
 */
#include "ExchangeTestSupport.h"
#include "common/database/TDM1.h"
#include "common/database/TemplateDatabase.h"
#include "common/dialogs/Dialogs.h"
#include "common/exchange/RecordFileExport.h"
#include "common/settings/TAppSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// 1,200 people in a fresh database, opened on the record query.
class ExportProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString db = m_dir.filePath(QStringLiteral("Brivnote.Dat"));
        ASSERT_TRUE(writeBytes(db, TemplateDatabase().toByteArray()));
        m_dm.TotalADOConnection.Open(db, QString());
        // One transaction keeps the 1,200 inserts from being committed one by one.
        m_dm.TotalADOConnection.BeginTrans();
        for (int i = 0; i < 1200; ++i)
            m_dm.TotalADOConnection.Execute(
                QStringLiteral(
                    "INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) VALUES(?,1990,1,1,-1)"),
                {{QString(), QStringLiteral("p%1").arg(i)}});
        m_dm.TotalADOConnection.CommitTrans();
        m_dm.RecordQuery.SQL = QStringLiteral("select * from BirthDay order by IID");
        m_dm.RecordQuery.Open();
        m_target = m_dir.filePath(QStringLiteral("out.ntd"));
        ASSERT_TRUE(writeBytes(m_target, "earlier"));
    }

    QTemporaryDir m_dir;
    TAppSettings m_settings;
    TDM1 m_dm{m_settings};
    ScriptedDialogs m_dialogs;
    QString m_target;
};

TEST_F(ExportProgressTest, ReportsFromNoneToAll)
{
    QList<QPair<int, int>> calls;
    QString message;
    ASSERT_TRUE(
        WriteRecordFile(m_dm, m_dm.RecordQuery, m_target, message, false, [&calls](int done, int total) {
            calls.append({done, total});
            return true;
        }));
    // Progress is reported at zero, after every 500 rows and once at the end with the total.
    EXPECT_EQ(calls, (QList<QPair<int, int>>{{0, 1200}, {500, 1200}, {1000, 1200}, {1200, 1200}}));
    EXPECT_EQ(message, QStringLiteral("导出完成！一共导出1200个人的生日记录"));
    // 1,200 records plus one further line, each ending in CR LF.
    EXPECT_EQ(readBytes(m_target).count("\r\n"), 1201);
}

TEST_F(ExportProgressTest, CancellingWritesNothingAndSaysNothing)
{
    for (int cancelAt : {0, 1}) {
        SCOPED_TRACE(cancelAt);
        int calls = 0;
        QString message;
        EXPECT_FALSE(WriteRecordFile(m_dm, m_dm.RecordQuery, m_target, message, true,
                                     [&calls, cancelAt](int, int) { return calls++ < cancelAt; }));
        // A cancelled export leaves the old file as it was, no temporary file beside it, no
        // dialog, and the query on its first record.
        EXPECT_EQ(readBytes(m_target), QByteArray("earlier"));
        EXPECT_EQ(folderEntries(m_dir.path()),
                  (QStringList{QStringLiteral("Brivnote.Dat"), QStringLiteral("out.ntd")}));
        EXPECT_TRUE(m_dialogs.texts().isEmpty());
        EXPECT_EQ(m_dm.RecordQuery.RecNo(), 1);
    }
}

} // namespace
