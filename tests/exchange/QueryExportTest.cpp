/*
 * Tests exporting birthday records through the data module's record query. SetUp builds a database
 * file from the template and inserts the fixture rows with a parameterised INSERT. It then opens
 * the query ordered by IID and installs a scroll hook that counts every call. Each test moves the
 * cursor, calls an export function, and checks the written bytes against fixture files, the
 * returned message, the cursor position afterwards and the scroll count. ScriptedDialogs records
 * any dialog text, so the tests can also check what was shown.
 */
#include "ExchangeTestSupport.h"
#include "common/database/TDM1.h"
#include "common/database/TemplateDatabase.h"
#include "common/dialogs/Dialogs.h"
#include "common/exchange/PhoneListExport.h"
#include "common/exchange/RecordFileExport.h"
#include "common/settings/TAppSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A data module on a fresh database holding the fixture rows, in order, and a row of nulls.
class QueryExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString db = m_dir.filePath(QStringLiteral("Brivnote.Dat"));
        // The file must exist with the template's schema before the connection opens it; the
        // ASSERT ends SetUp if it could not be written.
        ASSERT_TRUE(writeBytes(db, TemplateDatabase().toByteArray()));
        m_dm.TotalADOConnection.Open(db, QString());
        for (const BirthdayRow& r : fixtureRows())
            insert(r);
        m_dm.RecordQuery.SQL = QStringLiteral("select * from BirthDay order by IID");
        m_dm.RecordQuery.Open();
        // The hook is set after the query is opened, so opening and the first positioning are not
        // counted.
        m_dm.OnTableScroll = [this](TADOQuery&) { ++m_scrolls; };
    }

    void insert(const BirthdayRow& r)
    {
        // Empty strings become null parameters, so absent optional fields are stored as NULL.
        // Year, month and day are dereferenced below, so every fixture row must carry them. The
        // calendar flag is stored as -1 for gregorian and 0 otherwise.
        auto orNull = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        TParameters p;
        for (const QVariant& v :
             {QVariant(r.name), QVariant(*r.year), QVariant(*r.month), QVariant(*r.day), orNull(r.caption),
              QVariant(r.gregorian ? -1 : 0), orNull(r.telNum1), orNull(r.telNum2), orNull(r.email1),
              orNull(r.email2), orNull(r.cardNum), QVariant(r.accountValue.toInt())})
            p.append({QString(), v});
        m_dm.TotalADOConnection.Execute(
            QStringLiteral(
                "INSERT INTO BirthDay(FName, BYear, BMonth, BDay, FCaption, FGregorian, TelNum1, TelNum2, "
                "EMail1, EMail2, cardnum, accountvalue) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"),
            p);
    }

    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
    TAppSettings m_settings;
    TDM1 m_dm{m_settings};
    ScriptedDialogs m_dialogs;
    int m_scrolls = 0;
};

TEST_F(QueryExport, WritesEveryRowQuietlyAndReturnsToTheFirst)
{
    for (bool csv : {false, true}) {
        SCOPED_TRACE(csv ? "csv" : "ntd");
        m_dm.RecordQuery.Last();
        m_scrolls = 0;
        QString message;
        // The cursor starts on the last row, and the export must still write both rows and leave
        // the cursor on row 1.
        ASSERT_TRUE(WriteRecordFile(m_dm, m_dm.RecordQuery, path("all"), message, csv));
        EXPECT_EQ(readBytes(path("all")), fixture(csv ? "two_records.csv" : "v3_two_records.ntd"));
        EXPECT_EQ(message, QStringLiteral("导出完成！一共导出2个人的生日记录"));
        EXPECT_EQ(m_dm.RecordQuery.RecNo(), 1);
        EXPECT_LE(m_scrolls, 1); // at most the move back to the first row
        // The hook is live again.
        const int before = m_scrolls;
        m_dm.RecordQuery.Next();
        EXPECT_EQ(m_scrolls, before + 1);
    }
    EXPECT_TRUE(m_dialogs.texts().isEmpty());
}

TEST_F(QueryExport, CurrentRecordStaysCurrent)
{
    m_dm.RecordQuery.Last();
    m_scrolls = 0;
    QString message;
    ASSERT_TRUE(WriteCurrentRecordFile(m_dm, path("one.ntd"), message));
    const QByteArray all = fixture("v3_two_records.ntd");
    // Offset just past the second CR LF, where the second record begins. The expected file is the
    // 30-byte header line (left(30)) followed by that record alone, which is the current row.
    const qsizetype secondLine = all.indexOf("\r\n", all.indexOf("\r\n") + 2) + 2;
    EXPECT_EQ(readBytes(path("one.ntd")), all.left(30) + all.mid(secondLine));
    EXPECT_EQ(message, QStringLiteral("成功导出李四的生日记录"));
    EXPECT_EQ(m_dm.RecordQuery.RecNo(), 2);
    // Exporting the current record never moves the cursor, so the hook never fires.
    EXPECT_EQ(m_scrolls, 0);
}

TEST_F(QueryExport, FailureKeepsTheHookAndShowsTheMessage)
{
    QString message;
    const QString target = path("missing/x.ntd");
    // The target's folder does not exist, so creating the file fails.
    EXPECT_FALSE(WriteRecordFile(m_dm, m_dm.RecordQuery, target, message, false));
    EXPECT_EQ(m_dialogs.texts(),
              QStringList{QStringLiteral("不好意思，创建文件“") + target + QStringLiteral("”失败！")});
    EXPECT_TRUE(static_cast<bool>(m_dm.OnTableScroll));
}

TEST_F(QueryExport, PhoneListOverTheQuery)
{
    m_dm.RecordQuery.Last();
    QString message;
    // Only one row has a phone number, so one entry is written, the message adds that some people
    // have none, and the cursor still returns to row 1.
    ASSERT_TRUE(WritePhoneList(m_dm, m_dm.RecordQuery, path("p.csv"), message, true));
    EXPECT_EQ(readBytes(path("p.csv")), QByteArray("13800138000,\r\n"));
    EXPECT_EQ(message, QStringLiteral("导出完成！一共导出1个电话号码记录\r另外，有部分人员没有电话号码"));
    EXPECT_EQ(m_dm.RecordQuery.RecNo(), 1);
}

} // namespace
