/*
 * Tests the ORV_Log functions by writing a log under the per-test TestHome data folder and reading
 * it back. ORV_Log_QuickInit opens the log, each Info or Error call adds one line matching kLine,
 * and ORV_Log_FormatPush with BeginTickCount, closed by EndTickCount and FormatPop, brackets a
 * timed section that writes a TIME line. Cases call ORV_Log_Close_all before reading the file, and
 * TearDown calls it again so that a failed case leaves no log open for the next. Other cases cover
 * concurrent writers, unusable paths, calls outside an open log and over-long messages.
 */
#include "TestHome.h"
#include "maker/orv_common/orv_common.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Reads the whole file as UTF-8 and splits it on "\n", dropping the empty piece left by the final
// newline. A file that cannot be opened yields an empty list, so the callers' size assertions fail
// instead of crashing.
QStringList logLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// "2026-01-02 03:04:05.678 INFO  [1234] ntc: text"
const QRegularExpression kLine(QStringLiteral(
    R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) (INFO |ERROR|TIME ) \[(\d+)\] ([^:]*): (.*)$)"));

class OrvLogTest : public ::testing::Test
{
protected:
    void TearDown() override { ORV_Log_Close_all(); }
    // The path sits below this test's own data home, so each case starts without a log.
    QString logPath() const { return home.dataHome() + QStringLiteral("/Orvane/nvkapp/mgr.log"); }
    TestHome home;
};

} // namespace

TEST_F(OrvLogTest, CreatesItsFolderAndWritesOneLinePerCall)
{
    ORV_Log_QuickInit("ntc", QFile::encodeName(logPath()).constData(), 0, 1, 0);
    ORV_Log_Info("opened %s with %d rows", "/x/Brivnote.Dat", 42);
    // The embedded "\n" and "\r" each become a space, so the error stays on one line as "line one
    // line two end".
    ORV_Log_Error("line one\nline two\r%s", "end");
    ORV_Log_Info("%s", "\xc9\xfa\xc8\xd5"); // GBK bytes go through untouched
    ORV_Log_Close_all();

    const QStringList lines = logLines(logPath());
    ASSERT_EQ(lines.size(), 3);
    // The bracketed number in each line is expected to be the kernel id of the calling thread.
    const QString tid = QString::number(gettid());
    const QString expected[] = {QStringLiteral("INFO |opened /x/Brivnote.Dat with 42 rows"),
                                QStringLiteral("ERROR|line one line two end")};
    // Only the first two lines are parsed through the UTF-8 reading; the third holds raw GBK bytes
    // and is checked byte for byte at the end.
    for (int i = 0; i < 2; ++i) {
        const auto m = kLine.match(lines[i]);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(lines[i]);
        EXPECT_EQ(m.captured(2) + u'|' + m.captured(5), expected[i]);
        EXPECT_EQ(m.captured(3), tid);
        EXPECT_EQ(m.captured(4), QStringLiteral("ntc"));
        EXPECT_TRUE(
            QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).isValid());
    }
    QFile raw(logPath());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().endsWith("ntc: \xc9\xfa\xc8\xd5\n"));
}

TEST_F(OrvLogTest, TimedSectionWritesItsNameAndElapsedTime)
{
    ORV_Log_QuickInit("ntc", QFile::encodeName(logPath()).constData(), 0, 1, 0);
    // FormatPush comes before BeginTickCount and FormatPop after EndTickCount. The later "after"
    // line must then carry no leftover indent.
    ORV_Log_FormatPush(1);
    ORV_Log_BeginTickCount();
    QThread::msleep(30);
    ORV_Log_EndTickCount("http.get", -1);
    ORV_Log_FormatPop(1);
    ORV_Log_Info("after");
    ORV_Log_Close_all();

    const QStringList lines = logLines(logPath());
    ASSERT_EQ(lines.size(), 2);
    const auto m =
        QRegularExpression(QStringLiteral(R"(TIME  \[\d+\] ntc:\s+http\.get: (\d+) ms$)")).match(lines[0]);
    ASSERT_TRUE(m.hasMatch()) << qPrintable(lines[0]);
    // The 30 ms sleep inside the section sets the least elapsed time the TIME line may report.
    EXPECT_GE(m.captured(1).toInt(), 30);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("ntc: after"))) << "the section's indent ends with it";
}

TEST_F(OrvLogTest, NestedSectionMeasuresFromItsOwnStart)
{
    ORV_Log_QuickInit("ntc", QFile::encodeName(logPath()).constData(), 0, 1, 0);
    ORV_Log_FormatPush(1);
    ORV_Log_BeginTickCount();
    // The outer section sleeps 40 ms before the inner one begins. The inner time only has to be
    // non-negative, while the outer one must still be at least 40, so starting the inner section
    // does not overwrite the outer start.
    QThread::msleep(40);
    ORV_Log_FormatPush(1);
    ORV_Log_BeginTickCount();
    ORV_Log_EndTickCount("inner", -1);
    ORV_Log_FormatPop(1);
    ORV_Log_EndTickCount("outer", -1);
    ORV_Log_FormatPop(1);
    ORV_Log_Close_all();

    const QStringList lines = logLines(logPath());
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpression timed(QStringLiteral(R"(ntc:\s+(\w+): (-?\d+) ms$)"));
    const auto inner = timed.match(lines[0]);
    const auto outer = timed.match(lines[1]);
    ASSERT_TRUE(inner.hasMatch() && outer.hasMatch()) << qPrintable(lines.join(u'\n'));
    EXPECT_EQ(inner.captured(1), QStringLiteral("inner"));
    EXPECT_GE(inner.captured(2).toInt(), 0);
    EXPECT_EQ(outer.captured(1), QStringLiteral("outer"));
    EXPECT_GE(outer.captured(2).toInt(), 40) << "the outer section keeps its start";
}

TEST_F(OrvLogTest, ManyThreadsNeverMixTheirLines)
{
    ORV_Log_QuickInit("ntc", QFile::encodeName(logPath()).constData(), 0, 1, 0);
    constexpr int kThreads = 4, kLines = 400;
    const std::string filler(300, 'x'); // long enough that a torn write would show
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &filler] {
            for (int i = 0; i < kLines; ++i) {
                // Every 50th line also writes a timed section, which adds 400 / 50 = 8 TIME lines
                // per thread. With 4 threads that is 4 × (400 + 8) = 1632 lines.
                if (i % 50 == 0) {
                    ORV_Log_FormatPush(1);
                    ORV_Log_BeginTickCount();
                    ORV_Log_EndTickCount("section", -1);
                    ORV_Log_FormatPop(1);
                }
                ORV_Log_Info("t%d n%d %s", t, i, filler.c_str());
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    ORV_Log_Close_all();

    const QStringList lines = logLines(logPath());
    ASSERT_EQ(lines.size(), kThreads * (kLines + kLines / 50));
    int seen[kThreads] = {};
    const QRegularExpression body(QStringLiteral(R"(^t(\d) n(\d+) x{300}$)"));
    for (const QString& line : lines) {
        const auto m = kLine.match(line);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(line);
        // TIME lines are skipped. Every other line must be "t<digit> n<number>" followed by
        // exactly 300 x, and each thread's numbers must run 0, 1, 2… with no gap.
        if (m.captured(2) == QStringLiteral("TIME "))
            continue;
        const auto b = body.match(m.captured(5));
        ASSERT_TRUE(b.hasMatch()) << qPrintable(line);
        const int t = b.captured(1).toInt();
        EXPECT_EQ(b.captured(2).toInt(), seen[t]++) << "each thread's lines stay in its order";
    }
}

TEST_F(OrvLogTest, UnwritableLogLetsTheCallerGoOn)
{
    // The log folder's parent is a plain file: no folder can be made there, even by root.
    QFile blocker(home.dataHome() + QStringLiteral("/Orvane"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The log cannot be created here. Every call must still return, must leave the caller's errno
    // at 1234 and must create no file.
    ORV_Log_QuickInit("ntc", QFile::encodeName(logPath()).constData(), 0, 1, 0);
    errno = 1234;
    ORV_Log_Info("nowhere %d", 1);
    ORV_Log_Error("nowhere %s", "either");
    ORV_Log_FormatPush(1);
    ORV_Log_BeginTickCount();
    ORV_Log_EndTickCount("set_daemon()", -1);
    ORV_Log_FormatPop(1);
    EXPECT_EQ(errno, 1234) << "the caller's errno survives a failed log";
    ORV_Log_Close_all();
    EXPECT_FALSE(QFile::exists(logPath()));

    // A FIFO nobody reads must not hang the program.
    const QString fifo = home.path() + QStringLiteral("/fifo.log");
    // A FIFO that nobody reads: the case only finishes if logging into it never blocks. QuickInit
    // with null arguments and a null format string must also just return.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ORV_Log_QuickInit("ntc", QFile::encodeName(fifo).constData(), 0, 1, 0);
    ORV_Log_Info("into the pipe");
    ORV_Log_QuickInit(nullptr, nullptr, 0, 0, 0);
    ORV_Log_Info("no path at all");
    ORV_Log_Info(nullptr);
}

TEST_F(OrvLogTest, CallsOutsideAnOpenLogWriteNothing)
{
    // Logging before QuickInit and after Close_all writes nothing, and a second Close_all is
    // harmless.
    ORV_Log_Info("before %d", 1);
    ORV_Log_QuickInit("ntc", QFile::encodeName(logPath()).constData(), 0, 1, 0);
    ORV_Log_Info("inside");
    ORV_Log_Close_all();
    ORV_Log_Info("after %d", 2);
    ORV_Log_Close_all();
    const QStringList lines = logLines(logPath());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("ntc: inside")));
}

TEST_F(OrvLogTest, VeryLongMessageIsCutButStaysOneLine)
{
    ORV_Log_QuickInit("ntc", QFile::encodeName(logPath()).constData(), 0, 1, 0);
    // A 100000-character message is cut to between 16000 and 17000 characters, and "next" still
    // lands on its own line.
    const std::string huge(100000, 'y');
    ORV_Log_Info("%s", huge.c_str());
    ORV_Log_Info("next");
    ORV_Log_Close_all();
    const QStringList lines = logLines(logPath());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_GT(lines[0].size(), 16000);
    EXPECT_LT(lines[0].size(), 17000);
}
