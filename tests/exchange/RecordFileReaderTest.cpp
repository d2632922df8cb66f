/*
 * Tests RecordFileReader against fixture files of every version, CSV input, devices that return
 * short reads, malformed bytes and the line-length limit. readAll records the open result and
 * version, then pulls records until next returns anything but Record, and flags the run when that
 * result is Error. readFile and readBytesAs feed it either a path or an in-memory buffer with an
 * explicit format flag. The round-trip test writes rows with the writer's WriteRecordRows and
 * reads them back, so it ties both sides of the format together.
 */
#include "common/exchange/RecordFileReader.h"

#include "ExchangeTestSupport.h"
#include "common/dialogs/Dialogs.h"
#include "common/exchange/RecordFileWriter.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Byte prefix of every ntd header line; the version digits and CR LF follow it, 30 bytes in all
// with "0003\r\n".
const QByteArray Header("FILEVER(\xBD\xFB\xD6\xB9\xD0\xDE\xB8\xC4\xB4\xCB\xD0\xD0!) =");

struct ReadOutcome
{
    RecordFileReader::OpenResult open = RecordFileReader::OpenResult::Ok;
    QList<TPersonInfoRecord> records;
    bool error = false;
    int version = -1;
};

ReadOutcome readAll(RecordFileReader& reader, RecordFileReader::OpenResult open)
{
    ReadOutcome out;
    out.open = open;
    out.version = reader.version();
    // On a failed open no record is read: records stays empty and error stays false, but the
    // version is still captured.
    if (open != RecordFileReader::OpenResult::Ok)
        return out;
    TPersonInfoRecord r;
    for (;;) {
        const RecordFileReader::ReadResult result = reader.next(r);
        // Only Error marks the outcome as failed; any other non-Record result ends the read
        // normally.
        if (result != RecordFileReader::ReadResult::Record) {
            out.error = result == RecordFileReader::ReadResult::Error;
            return out;
        }
        out.records += r;
    }
}

// Only the path is passed, so the reader decides the format by itself.
ReadOutcome readFile(const QString& path)
{
    RecordFileReader reader;
    return readAll(reader, reader.open(path));
}

ReadOutcome readBytesAs(const QByteArray& bytes, bool csv)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // The buffer must be open before the reader takes it; the csv flag selects the format
    // explicitly.
    buffer.open(QIODevice::ReadOnly);
    RecordFileReader reader;
    return readAll(reader, reader.open(&buffer, csv));
}

// Takes the record by value and returns the changed copy, so the base record can be built inline.
TPersonInfoRecord withPhone(TPersonInfoRecord r, const QString& phone, const QString& points)
{
    r.TelNum1 = phone;
    r.accountvalue = points;
    return r;
}

struct VersionCase
{
    const char* fixture;
    int version;
    QList<TPersonInfoRecord> records;
};

// Expected records for each fixture, with CSV reported as version 0. The v0 and v1 expectations
// keep the note text a\nb as a backslash and an n, while v2 expects a real CR LF. The three-line
// note comes from the v1 file's continued note. A negative month such as -4 marks a leap month.
QList<VersionCase> versionCases()
{
    TPersonInfoRecord zhang = person(QStringLiteral("张三"), QStringLiteral("1990"), QStringLiteral("5"),
                                     QStringLiteral("7"), true, QStringLiteral("x\r\ny"));
    zhang.TelNum1 = QStringLiteral("13800138000");
    zhang.EMail1 = QStringLiteral("z@x.cn");
    zhang.EMail2 = QStringLiteral("男");
    zhang.cardnum = QStringLiteral("A1");
    zhang.accountvalue = QStringLiteral("12");
    TPersonInfoRecord li = person(QStringLiteral("李四"), QStringLiteral("1985"), QStringLiteral("-4"),
                                  QStringLiteral("30"), false, QStringLiteral("c:\\d"));
    li.TelNum2 = QStringLiteral("0755-1");
    li.accountvalue = QStringLiteral("0");
    TPersonInfoRecord wangV0 =
        withPhone(person(QStringLiteral("王五"), QStringLiteral("2000"), QStringLiteral("1"),
                         QStringLiteral("2"), true, QStringLiteral("a\\nb")),
                  QStringLiteral("139"), QStringLiteral("3"));
    wangV0.TelNum2 = QStringLiteral("p\r\nq");
    const TPersonInfoRecord zhao =
        person(QStringLiteral("赵六"), QStringLiteral("1970"), QStringLiteral("12"), QStringLiteral("1"),
               true, QStringLiteral("line one\r\nline two\r\nline three"));
    const TPersonInfoRecord qian =
        withPhone(person(QStringLiteral("钱七"), QStringLiteral("1960"), QStringLiteral("3"),
                         QStringLiteral("4"), false, QStringLiteral("a\\nb")),
                  QStringLiteral("138"), QStringLiteral("5"));
    const TPersonInfoRecord wangV2 =
        withPhone(person(QStringLiteral("王五"), QStringLiteral("2000"), QStringLiteral("1"),
                         QStringLiteral("2"), true, QStringLiteral("a\r\nb")),
                  QStringLiteral("139"), QString());
    return {
        {"v3_two_records.ntd", 3, {zhang, li}},     {"two_records.csv", 0, {zhang, li}},
        {"v0_no_header.ntd", 0, {wangV0}},          {"v1_continued_note.ntd", 1, {zhao, qian}},
        {"v2_with_empty_records.ntd", 2, {wangV2}},
    };
}

// Each case gets its own ScriptedDialogs, so a dialog raised by one fixture cannot hide behind
// another.
TEST(RecordFileReader, ReadsEveryKnownVersion)
{
    for (const VersionCase& c : versionCases()) {
        SCOPED_TRACE(c.fixture);
        ScriptedDialogs dialogs;
        const ReadOutcome out = readFile(fixturePath(c.fixture));
        EXPECT_EQ(out.open, RecordFileReader::OpenResult::Ok);
        EXPECT_EQ(out.version, c.version);
        EXPECT_FALSE(out.error);
        EXPECT_EQ(out.records, c.records);
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }
}

// A device that hands out a few bytes per read, as pipes and slow disks may.
class ChoppyBuffer : public QBuffer
{
public:
    explicit ChoppyBuffer(qint64 step) : m_step(step) {}

protected:
    // Caps each read at m_step bytes, so lines and multibyte characters are split across reads.
    // With step 1, every byte arrives on its own.
    qint64 readData(char* data, qint64 maxSize) override
    {
        return QBuffer::readData(data, qMin(maxSize, m_step));
    }

private:
    qint64 m_step;
};

TEST(RecordFileReader, LinesCrossingReadBoundariesReadTheSame)
{
    // Index 3 is the version 1 fixture with a continued note.
    const QList<TPersonInfoRecord> expected = versionCases()[3].records; // version 1, continued note
    for (qint64 step : {1, 2, 3, 5, 64}) {
        SCOPED_TRACE(step);
        ChoppyBuffer buffer(step);
        buffer.setData(fixture("v1_continued_note.ntd"));
        // Unbuffered sends each of the reader's reads straight to readData, so the short reads are
        // not smoothed over by QIODevice's own buffer.
        buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        RecordFileReader reader;
        const ReadOutcome out = readAll(reader, reader.open(&buffer, false));
        EXPECT_EQ(out.version, 1);
        EXPECT_EQ(out.records, expected);
    }
}

TEST(RecordFileReader, RefusesNewerVersionsBeforeAnyRecord)
{
    // A version number too large to hold is refused like version 4, before any record is returned.
    for (const char* name : {"v4_refused.ntd", "version_overflow.ntd"}) {
        SCOPED_TRACE(name);
        ScriptedDialogs dialogs;
        const ReadOutcome out = readFile(fixturePath(name));
        EXPECT_EQ(out.open, RecordFileReader::OpenResult::TooNew);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral(
                      "不好意思啊，你的文件版本太高，\r看来你需要跟某某人联系，弄个新版本程序来处理！")});
    }
}

TEST(RecordFileReader, MissingFileIsReportedAndReadsNothing)
{
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const ReadOutcome out = readFile(dir.filePath(QStringLiteral("gone.ntd")));
    EXPECT_EQ(out.open, RecordFileReader::OpenResult::Missing);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("文件不存在!")});
    // A directory exists but cannot be read as a file, which gives Unreadable instead of Missing.
    EXPECT_EQ(readFile(dir.path()).open, RecordFileReader::OpenResult::Unreadable);
}

TEST(RecordFileReader, HeaderWithoutANumberIsReadAsVersionZero)
{
    // "00x3" is not a number, so the version falls back to 0. The record has name A, date 1-2-3,
    // note "n\n" and flag True.
    const QByteArray file = Header + "00x3\r\n" +
                            "A\xFF"
                            "1\xFF"
                            "2\xFF"
                            "3\xFF"
                            "n\\n\xFF"
                            "True\xFF\r\n";
    const ReadOutcome out = readBytesAs(file, false);
    EXPECT_EQ(out.version, 0);
    ASSERT_EQ(out.records.size(), 1);
    EXPECT_EQ(out.records[0].FCaption, QStringLiteral("n\\n")); // version 0: not decoded
}

TEST(RecordFileReader, CalendarFieldIsGregorianOnlyWhenItSaysTrue)
{
    // Only a case-insensitive "true" means gregorian. "-1", which the database stores for
    // gregorian, reads as false here.
    const QList<QPair<QByteArray, bool>> cases = {{"False", false}, {"0", false},   {"", false},
                                                  {"true", true},   {"TRUE", true}, {"-1", false}};
    for (const auto& [flag, gregorian] : cases) {
        SCOPED_TRACE(flag.toStdString());
        // Fields in order: name, year, month, day, an empty note, then the calendar flag.
        const ReadOutcome out = readBytesAs(Header +
                                                "3\r\nA\xFF"
                                                "1\xFF"
                                                "2\xFF"
                                                "3\xFF\xFF" +
                                                flag + "\xFF\r\n",
                                            false);
        ASSERT_EQ(out.records.size(), 1);
        EXPECT_EQ(out.records[0].FGregorian, gregorian);
    }
}

TEST(RecordFileReader, CsvDatesInEveryWrittenForm)
{
    struct Case
    {
        QByteArray date;
        const char* year;
        const char* month;
        const char* day;
    };
    // A month marked as leap reads back negative. A month or day that cannot be parsed, or that
    // overflows int, reads as "0" while the other parts are still read. Eight bare digits split as
    // 4-2-2, and a short date is taken as the year alone.
    const QList<Case> cases = {
        {"1990-05-07", "1990", "5", "7"},
        {"1990/5/7", "1990", "5", "7"},
        {"1990.5.7", "1990", "5", "7"},
        {"19900507", "1990", "5", "7"},
        {"1990-\xC8\xF2"
         "05-07",
         "1990", "-5", "7"},
        {"1990/\xC8\xF2"
         "5/7",
         "1990", "-5", "7"},
        {"1990-\xC8\xF3" // the variant mark older files wrote
         "05-07",
         "1990", "-5", "7"},
        {"1990-ab-", "1990", "0", "0"},
        {"199", "199", "0", "0"},
        {"1990-99999999999-1", "1990", "0", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toStdString());
        // In a CSV line the date is the second field, followed by an empty field and the calendar
        // flag.
        const ReadOutcome out = readBytesAs("A," + c.date + ",,True,\r\n", true);
        ASSERT_EQ(out.records.size(), 1);
        EXPECT_EQ(out.records[0].BYear, QString::fromLatin1(c.year));
        EXPECT_EQ(out.records[0].BMonth, QString::fromLatin1(c.month));
        EXPECT_EQ(out.records[0].BDay, QString::fromLatin1(c.day));
    }
}

// Records that must come back from both formats with every field in its place.
QList<BirthdayRow> awkwardRows()
{
    BirthdayRow r;
    r.name = QStringLiteral("王,五\\n");
    r.year = 2024;
    r.month = -12;
    r.day = 1;
    r.caption = QStringLiteral("第一行\r\n\\第二行\r\\\\");
    r.gregorian = false;
    r.telNum1 = QStringLiteral("138,0013\r\n8000");
    r.telNum2 = QStringLiteral("\\n");
    r.email1 = QStringLiteral("a,b@c한");
    r.email2 = QStringLiteral("女");
    r.cardNum = QStringLiteral("12,34");
    r.accountValue = QStringLiteral("-5");
    BirthdayRow empty;
    empty.name = QStringLiteral("只有名字");
    empty.gregorian = true;
    return {r, empty};
}

TPersonInfoRecord expectedBack(const BirthdayRow& r, bool csv)
{
    // A comma becomes the full-width comma in CSV; a line break comes back as CR LF.
    auto back = [csv](QString s) {
        if (csv)
            s.replace(u',', QStringLiteral("，"));
        return s;
    };
    TPersonInfoRecord p;
    p.FName = back(r.name);
    // A missing year comes back empty from both formats. A missing month or day reads back as "0"
    // from CSV, which writes the "-00-" form, but stays empty in ntd.
    p.BYear = r.year ? QString::number(*r.year) : QString();
    p.BMonth = r.month ? QString::number(*r.month) : (csv ? QStringLiteral("0") : QString());
    p.BDay = r.day ? QString::number(*r.day) : (csv ? QStringLiteral("0") : QString());
    p.FGregorian = r.gregorian;
    // The caption's lone CR and its backslashes must come back unchanged.
    p.FCaption = back(r.caption);
    p.TelNum1 = back(r.telNum1);
    p.TelNum2 = back(r.telNum2);
    p.EMail1 = back(r.email1);
    p.EMail2 = r.email2;
    p.cardnum = back(r.cardNum);
    p.accountvalue = r.accountValue;
    return p;
}

TEST(RecordFileRoundTrip, AwkwardRecordsComeBackFieldByField)
{
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    for (bool csv : {false, true}) {
        SCOPED_TRACE(csv ? "csv" : "ntd");
        // The test passes only the path to readFile, so the upper-case .CSV name must still be
        // read as CSV for the fields to match.
        const QString path = dir.filePath(csv ? QStringLiteral("r.CSV") : QStringLiteral("r.ntd"));
        QString message;
        ASSERT_TRUE(WriteRecordRows(awkwardRows(), path, message, csv));
        const ReadOutcome out = readFile(path);
        ASSERT_EQ(out.records.size(), 2);
        for (int i = 0; i < 2; ++i) {
            TPersonInfoRecord expected = expectedBack(awkwardRows()[i], csv);
            // Hangul has no GBK form: it went out as "?", and was counted.
            expected.EMail1.replace(QStringLiteral("한"), QStringLiteral("?"));
            EXPECT_EQ(out.records[i], expected);
        }
        // The single Hangul character is counted once in the writer's message.
        EXPECT_TRUE(message.contains(QStringLiteral("有1个字符无法用GBK编码保存")));
    }
}

struct BadInput
{
    const char* what;
    QByteArray bytes;
};

QList<BadInput> badInputs()
{
    // 64 KiB of pseudo-random bytes from a fixed seed, so every run feeds the same input.
    QByteArray binary(64 * 1024, Qt::Uninitialized);
    QRandomGenerator random(20240501);
    for (char& c : binary)
        c = char(random.generate() & 0xFF);
    // The 1 MiB run of 'x' sits in the year field; two such lines follow the header.
    const QByteArray longLine = "A\xFF" + QByteArray(1024 * 1024, 'x') +
                                "\xFF"
                                "1\xFF\r\n";
    return {
        {"empty file", QByteArray()},
        {"header only", Header + "0003\r\n"},
        {"header without line end", Header + "0003"},
        {"binary", binary},
        {"one-megabyte line", Header + "0003\r\n" + longLine + longLine},
        {"UTF-8 instead of GBK", Header + "0003\r\n" + QStringLiteral("张三").toUtf8() +
                                     "\xFF"
                                     "1\xFF\r\n"},
        {"lone CR", Header + "0003\r" +
                        "A\xFF"
                        "1\r"
                        "\xFF\r\r"},
        {"missing fields", Header + "0003\r\nA\r\nB\xFF\r\n\xFF\xFF\xFF\r\n"},
        {"non-numeric fields",
         Header + "0003\r\nA\xFFyear\xFFmonth\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFFpoints\xFF\r\n"},
        {"trailing backslash", Header + "0003\r\nA\\\xFF\xFF\xFF\xFF\\\r\n"},
        {"version 1 note never ending", Header + "0001\r\nA\xFF"
                                                 "1\xFF"
                                                 "2\xFF"
                                                 "3\xFFnote\r\nmore\r\n"},
    };
}

TEST(RecordFileReader, BadInputEndsCleanly)
{
    for (const BadInput& c : badInputs()) {
        SCOPED_TRACE(c.what);
        for (bool csv : {false, true}) {
            ScriptedDialogs dialogs;
            const ReadOutcome out = readBytesAs(c.bytes, csv);
            // No input, in either format, may end in Error, and no record may come back with all
            // of its main fields empty (month and day may be "0").
            EXPECT_FALSE(out.error);
            for (const TPersonInfoRecord& r : out.records)
                EXPECT_FALSE(r.FName.isEmpty() && r.BYear.isEmpty() && r.TelNum1.isEmpty() &&
                             r.FCaption.isEmpty() &&
                             (r.BMonth.isEmpty() || r.BMonth == QStringLiteral("0")) &&
                             (r.BDay.isEmpty() || r.BDay == QStringLiteral("0")));
        }
    }
}

TEST(RecordFileReader, BadInputKeepsWhatCanBeRead)
{
    const QList<BadInput> inputs = badInputs();
    auto find = [&](const char* what) {
        for (const BadInput& c : inputs) {
            if (qstrcmp(c.what, what) == 0)
                return c.bytes;
        }
        return QByteArray();
    };
    EXPECT_TRUE(readBytesAs(find("empty file"), false).records.isEmpty());
    EXPECT_TRUE(readBytesAs(find("header only"), false).records.isEmpty());
    // The header is read even without a line end after it.
    EXPECT_EQ(readBytesAs(find("header without line end"), false).version, 3);

    const ReadOutcome longLines = readBytesAs(find("one-megabyte line"), false);
    ASSERT_EQ(longLines.records.size(), 2);
    // A 1 MiB line is within the limit and comes back whole.
    EXPECT_EQ(longLines.records[0].BYear, QString(1024 * 1024, u'x'));

    // A lone CR ends no line: the text keeps it.
    const ReadOutcome loneCr = readBytesAs(find("lone CR"), false);
    EXPECT_EQ(loneCr.version, 0); // "0003\rA" is not a number
    ASSERT_EQ(loneCr.records.size(), 1);
    // The lone CR stays inside the year text.
    EXPECT_EQ(loneCr.records[0].BYear, QStringLiteral("1\r"));

    const ReadOutcome missing = readBytesAs(find("missing fields"), false);
    ASSERT_EQ(missing.records.size(), 1); // "A" alone has no field 0; "B" has
    EXPECT_EQ(missing.records[0].FName, QStringLiteral("B"));

    const ReadOutcome words = readBytesAs(find("non-numeric fields"), false);
    ASSERT_EQ(words.records.size(), 1);
    EXPECT_EQ(words.records[0].BYear, QStringLiteral("year"));
    // Fields that are not numbers are kept as text, not rejected or zeroed.
    EXPECT_EQ(words.records[0].accountvalue, QStringLiteral("points"));

    const ReadOutcome note = readBytesAs(find("version 1 note never ending"), false);
    ASSERT_EQ(note.records.size(), 1);
    // At end of input, the unfinished note keeps both of its lines, joined by CR LF.
    EXPECT_EQ(note.records[0].FCaption, QStringLiteral("note\r\nmore"));

    RecordFileReader reader;
    QBuffer buffer;
    buffer.setData(find("UTF-8 instead of GBK"));
    buffer.open(QIODevice::ReadOnly);
    const ReadOutcome utf8 = readAll(reader, reader.open(&buffer, false));
    ASSERT_EQ(utf8.records.size(), 1);
    // UTF-8 Chinese is also a valid GBK byte sequence: it reads, garbled, as other characters.
    EXPECT_NE(utf8.records[0].FName, QStringLiteral("张三"));
    EXPECT_EQ(utf8.records[0].BYear, QStringLiteral("1"));
}

TEST(RecordFileReader, ALineBeyondTheLimitIsAFormatErrorNamingIt)
{
    const QByteArray huge = Header +
                            "0003\r\nB\xFF"
                            "1\xFF\r\n" +
                            "C" + QByteArray(RecordFileReader::MaxLineBytes + 10, 'y');
    QBuffer buffer;
    buffer.setData(huge);
    buffer.open(QIODevice::ReadOnly);
    RecordFileReader reader;
    const ReadOutcome out = readAll(reader, reader.open(&buffer, false));
    // The good record is returned before next reports Error. lastLine gives the start of the
    // offending line, here its first 200 characters.
    EXPECT_TRUE(out.error);
    ASSERT_EQ(out.records.size(), 1);
    EXPECT_EQ(reader.lastLine(), QStringLiteral("C") + QString(199, u'y'));
}

TEST(RecordFileReader, ReadsAFiftyMegabyteFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.ntd"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Header + "0003\r\n");
    const QByteArray line = "N\xFF"
                            "1990\xFF"
                            "5\xFF"
                            "7\xFF" +
                            QByteArray(1000, 'n') +
                            "\xFF"
                            "True\xFF\r\n";
    // The line is 1019 bytes, so 52428800 / 1019 truncates to 51451 lines, just under 50 MiB.
    const int lines = 50 * 1024 * 1024 / int(line.size());
    for (int i = 0; i < lines; ++i)
        f.write(line);
    f.close();
    const ReadOutcome out = readFile(path);
    EXPECT_FALSE(out.error);
    EXPECT_EQ(out.records.size(), lines);
}

} // namespace
