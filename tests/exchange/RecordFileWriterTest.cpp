/*
 * Tests the writing side: byte-exact layout against fixtures in both formats, empty exports,
 * RecordLineCodec's escaping and CSV date text, replacement of characters GBK cannot hold, and
 * replacing an existing file. It also tests failures, either when the file cannot be created or
 * when a write fails part way. Each failure case checks the dialog text and message, and that the
 * old file and folder are left as they were. FileSizeLimit imposes a process file-size limit
 * around a write to force the part-way failure.
 */
#include "common/exchange/RecordFileWriter.h"

#include "ExchangeTestSupport.h"
#include "common/dialogs/Dialogs.h"
#include "common/exchange/PhoneListWriter.h"
#include "common/exchange/RecordLineCodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct WriteCase
{
    const char* fixture;
    bool csv;
};

class RecordFileLayout : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(RecordFileLayout, MatchesTheHandMadeFileByteForByte)
{
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out"));
    QString message;
    ASSERT_TRUE(WriteRecordRows(fixtureRows(), path, message, GetParam().csv));
    // Comparing hex dumps makes a mismatch show the differing bytes readably.
    EXPECT_EQ(readBytes(path).toHex(' '), fixture(GetParam().fixture).toHex(' '));
    EXPECT_EQ(message, QStringLiteral("导出完成！一共导出2个人的生日记录"));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Exchange, RecordFileLayout,
                         ::testing::Values(WriteCase{"v3_two_records.ntd", false},
                                           WriteCase{"two_records.csv", true}));

TEST(RecordFileWriter, EmptyExportWritesOnlyTheHeaderOrNothing)
{
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    QString message;
    const QString ntd = dir.filePath(QStringLiteral("empty.ntd"));
    const QString csv = dir.filePath(QStringLiteral("empty.csv"));
    // With no rows, ntd still gets its header line while CSV gets an empty file, and the count in
    // the message is 0.
    ASSERT_TRUE(WriteRecordRows({}, ntd, message, false));
    EXPECT_EQ(message, QStringLiteral("导出完成！一共导出0个人的生日记录"));
    ASSERT_TRUE(WriteRecordRows({}, csv, message, true));
    EXPECT_EQ(readBytes(ntd),
              QByteArray("FILEVER(\xBD\xFB\xD6\xB9\xD0\xDE\xB8\xC4\xB4\xCB\xD0\xD0!) =0003\r\n"));
    EXPECT_TRUE(QFile::exists(csv));
    EXPECT_EQ(readBytes(csv), QByteArray());
}

struct EscapeCase
{
    const char* what;
    QString text;
    QString ntd;
    QString csv;
};

TEST(RecordLineCodec, EscapesSeparatorBackslashAndLineBreaksInOrder)
{
    // Backslashes are doubled before line breaks become \n, otherwise the backslash of each new \n
    // would be doubled too. CR LF and a bare LF both become \n, and a CR before CR LF stays raw.
    // Only CSV turns a comma into the full-width comma.
    const QList<EscapeCase> cases = {
        {"two-line note", QStringLiteral("a\r\nb"), QStringLiteral("a\\nb"), QStringLiteral("a\\nb")},
        {"bare LF", QStringLiteral("a\nb"), QStringLiteral("a\\nb"), QStringLiteral("a\\nb")},
        {"CR before CR LF", QStringLiteral("a\r\r\nb"), QStringLiteral("a\r\\nb"), QStringLiteral("a\r\\nb")},
        {"typed backslash-n", QStringLiteral("a\\nb"), QStringLiteral("a\\\\nb"), QStringLiteral("a\\\\nb")},
        {"comma", QStringLiteral("a,b"), QStringLiteral("a,b"), QStringLiteral("a，b")},
        {"trailing backslash", QStringLiteral("a\\"), QStringLiteral("a\\\\"), QStringLiteral("a\\\\")},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RecordLineCodec::escape(c.text, false), c.ntd);
        EXPECT_EQ(RecordLineCodec::escape(c.text, true), c.csv);
        // Reading undoes the escaping, except that a lone LF comes back as CR LF.
        QString expected = c.text;
        // Normalising CR LF to LF and then every LF to CR LF gives the reader's result: a lone LF
        // returns as CR LF, and a lone CR stays.
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
        EXPECT_EQ(RecordLineCodec::unescape(c.ntd), expected);
    }
}

TEST(RecordLineCodec, WritesFieldsThatUsedToGoOutRawEscaped)
{
    BirthdayRow row;
    row.name = QStringLiteral("n");
    row.telNum1 = QStringLiteral("138\r\n139");
    row.email1 = QStringLiteral("a,b");
    row.email2 = QStringLiteral("\\");
    row.cardNum = QStringLiteral("1,2");
    row.accountValue = QStringLiteral("7");
    // The empty date is written as "--" and the flag as False. The phone's line break becomes \n,
    // the commas in email1 and the card number are replaced, the backslash in email2 is doubled,
    // and the line ends with a comma and CR LF.
    EXPECT_EQ(RecordLineCodec::csvLine(row), QByteArray("n,--,,False,138\\n139,,a\xA3\xAC"
                                                        "b,\\\\,1\xA3\xAC"
                                                        "2,7,\r\n"));
    // ntd keeps commas, since fields are split by 0xFF bytes, and leaves each empty date part
    // empty.
    EXPECT_EQ(RecordLineCodec::ntdLine(row), QByteArray("n\xFF\xFF\xFF\xFF\xFF"
                                                        "False\xFF"
                                                        "138\\n139\xFF\xFF"
                                                        "a,b\xFF\\\\\xFF"
                                                        "1,2\xFF"
                                                        "7\xFF\r\n"));
}

TEST(RecordLineCodec, CsvDatePadsMonthAndDayAndMarksLeapMonths)
{
    struct Case
    {
        std::optional<int> year, month, day;
        QString text;
    };
    // Month and day are padded to two digits. A negative month is written with the 闰 mark and its
    // absolute value, so -4 gives "闰04". A missing year or day is empty, and month 0 gives "00".
    const QList<Case> cases = {
        {1990, 5, 7, QStringLiteral("1990-05-07")},
        {2001, 12, 31, QStringLiteral("2001-12-31")},
        {1985, -4, 3, QStringLiteral("1985-闰04-03")},
        {1985, -11, 30, QStringLiteral("1985-闰11-30")},
        {std::nullopt, 0, std::nullopt, QStringLiteral("-00-")},
    };
    for (const Case& c : cases) {
        BirthdayRow row;
        row.year = c.year;
        row.month = c.month;
        row.day = c.day;
        EXPECT_EQ(RecordLineCodec::csvDate(row), c.text);
    }
}

TEST(RecordFileWriter, ReplacesWhatGbkCannotHoldAndSaysSo)
{
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    BirthdayRow row;
    // The emoji outside the BMP counts as one character although it takes two UTF-16 units. With
    // the Hangul caption, that makes the 2 in the message.
    row.name = QStringLiteral("A\U0001F600B");
    row.caption = QStringLiteral("한");
    QString message;
    const QString path = dir.filePath(QStringLiteral("r.ntd"));
    ASSERT_TRUE(WriteRecordRows({row}, path, message, false));
    // endsWith skips the header; each unencodable character became "?" in place.
    EXPECT_TRUE(readBytes(path).endsWith(QByteArray("A?B\xFF\xFF\xFF\xFF?\xFF"
                                                    "False\xFF\xFF\xFF\xFF\xFF\xFF\xFF\r\n")));
    EXPECT_EQ(
        message,
        QStringLiteral("导出完成！一共导出1个人的生日记录\r注意：有2个字符无法用GBK编码保存，已替换为“?”"));
}

TEST(RecordFileWriter, ReplacesAnExistingFileOnlyWhenComplete)
{
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.ntd"));
    ASSERT_TRUE(writeBytes(path, QByteArray("old contents")));
    QString message;
    ASSERT_TRUE(WriteRecordRows(fixtureRows(), path, message, false));
    EXPECT_EQ(readBytes(path), fixture("v3_two_records.ntd"));
    // Only old.ntd is left in the folder, so no temporary file remains after the replacement.
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("old.ntd")});
}

TEST(RecordFileWriter, ReportsAFileThatCannotBeCreated)
{
    QTemporaryDir dir;
    const QString readOnly = dir.filePath(QStringLiteral("ro.ntd"));
    ASSERT_TRUE(writeBytes(readOnly, QByteArray("keep")));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    // Three failing targets: a missing folder, the directory itself and a read-only file.
    QStringList targets = {dir.filePath(QStringLiteral("no/such/folder/x.ntd")), dir.path()};
    if (geteuid() != 0) // root may write anyway
        targets += readOnly;
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        ScriptedDialogs dialogs;
        QString message;
        EXPECT_FALSE(WriteRecordRows(fixtureRows(), target, message, false));
        const QString text = QStringLiteral("不好意思，创建文件“") + target + QStringLiteral("”失败！");
        EXPECT_EQ(dialogs.texts(), QStringList{text});
        EXPECT_EQ(message, text);
    }
    // The failed attempt on the read-only file left its contents untouched.
    EXPECT_EQ(readBytes(readOnly), QByteArray("keep"));
}

// A process file-size limit makes writes fail part way, like a full disk.
class FileSizeLimit
{
public:
    // Saves the current limit and ignores SIGXFSZ, so a write past the limit fails with an error
    // instead of ending the process, then lowers the soft limit. The destructor restores both.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST(RecordFileWriter, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    QList<BirthdayRow> rows;
    QList<PhoneEntry> phones;
    // 2000 copies give 4000 rows and 2000 phone entries, far more than the 4096-byte limit, so
    // every writer fails mid-file.
    for (int i = 0; i < 2000; ++i) {
        rows += fixtureRows();
        phones += PhoneEntry{QStringLiteral("甲"), QString::number(13800000000LL + i)};
    }
    const QList<std::function<bool(const QString&, QString&)>> writers = {
        [&](const QString& path, QString& message) { return WriteRecordRows(rows, path, message, true); },
        [&](const QString& path, QString& message) {
            return WritePhoneEntries(phones, path, message, false);
        },
        [&](const QString& path, QString& message) {
            return WriteReminderPhoneList(phones, phones, path, false, message);
        },
    };
    for (const auto& write : writers) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keep.csv"));
        ASSERT_TRUE(writeBytes(path, QByteArray("previous export")));
        ScriptedDialogs dialogs;
        QString message;
        {
            // The limit only covers the write itself; the checks below run after it is lifted.
            FileSizeLimit limit(4096);
            EXPECT_FALSE(write(path, message));
        }
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("导出过程中有异常，写入文件失败！")});
        EXPECT_EQ(readBytes(path), QByteArray("previous export"));
        // The previous export is kept and no temporary file is left behind.
        EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("keep.csv")});
    }
}

} // namespace
