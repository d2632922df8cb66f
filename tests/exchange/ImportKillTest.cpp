/*
 * Checks that an import killed part way leaves a usable database. It writes a 100,000-row record
 * file and starts the import_victim process on a fresh template database. After the victim prints
 * "started" it waits 50, 400 or 1500 ms and sends SIGKILL. Then it reopens the database and
 * requires the integrity check to pass and the stored names to be a prefix of the file in order.
 */
#include "ExchangeTestSupport.h"
#include "common/database/TADOConnection.h"
#include "common/database/TADOQuery.h"
#include "common/database/TemplateDatabase.h"
#include "common/exchange/RecordFileWriter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

constexpr int kPeople = 100000;

QString nameOf(int i)
{
    // Six zero-padded digits make each name unique and tied to its position, so the check can
    // rebuild the expected name from the row index.
    return QStringLiteral("人%1").arg(i, 6, 10, QLatin1Char('0'));
}

// An import killed at any moment leaves a database that passes its integrity check and
// holds a prefix of the file's records, in the file's order.
class ImportKill : public ::testing::TestWithParam<int>
{
};

TEST_P(ImportKill, LeavesAnIntactPrefix)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("many.ntd"));
    QList<BirthdayRow> rows;
    rows.reserve(kPeople);
    for (int i = 0; i < kPeople; ++i) {
        BirthdayRow r;
        r.name = nameOf(i);
        r.year = 1950 + i % 60;
        r.month = 1 + i % 12;
        r.day = 1 + i % 28;
        r.gregorian = i % 2 == 0;
        r.telNum1 = QString::number(13800000000LL + i);
        r.accountValue = QStringLiteral("0");
        rows += r;
    }
    QString message;
    ASSERT_TRUE(WriteRecordRows(rows, file, message, false));
    const QString db = dir.filePath(QStringLiteral("Brivnote.Dat"));
    ASSERT_TRUE(writeBytes(db, TemplateDatabase().toByteArray()));

    QProcess victim;
    victim.start(QStringLiteral(BRIVANO_BIN_DIR "/import_victim"), {db, file});
    ASSERT_TRUE(victim.waitForStarted());
    ASSERT_TRUE(victim.waitForReadyRead(30000));
    ASSERT_TRUE(victim.readAll().startsWith("started"));
    QThread::msleep(static_cast<unsigned long>(GetParam()));
    victim.kill(); // SIGKILL
    ASSERT_TRUE(victim.waitForFinished(10000));
    // A normal exit means the import finished first, and then the prefix check would prove nothing
    // about a kill.
    ASSERT_EQ(victim.exitStatus(), QProcess::CrashExit) << "the import ended before it was killed";

    TADOConnection c;
    c.Open(db, QString());
    EXPECT_EQ(c.ScalarQuery(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    TADOQuery q(&c);
    q.SQL = QStringLiteral("select FName from BirthDay order by IID");
    q.Open();
    int i = 0;
    // Any gap, reorder or stray row breaks the match with nameOf(i) at that position.
    for (q.First(); !q.Eof(); q.Next(), ++i) {
        ASSERT_EQ(q.Fields(0).AsString(), nameOf(i));
    }
    // A complete import would also mean the kill came too late.
    EXPECT_LT(i, kPeople);
    std::printf("killed after %d ms with %d records stored\n", GetParam(), i);
}

INSTANTIATE_TEST_SUITE_P(AtSeveralMoments, ImportKill, ::testing::Values(50, 400, 1500),
                         [](const ::testing::TestParamInfo<int>& testParam) {
                             return QStringLiteral("after%1ms").arg(testParam.param).toStdString();
                         });

} // namespace
