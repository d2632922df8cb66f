/*
 * Tests the text escaping and line folding shared by the vCard and iCalendar writers, then checks
 * both files as an external parser script reads them back. The CalendarFiles fixture writes six
 * birthday rows as both files in SetUp, using a fixed today, stamp, ten-year window and five days'
 * notice. It runs the parser once per test and keeps the JSON it prints: the cards, and the
 * calendar's version and events. Gregorian birthdays are expected as one yearly event, lunar ones
 * as one event for each year of the window, and a date that no year has as no event at all.
 * Separate tests cover the alarm when no notice days are given.
 */
#include "ExchangeTestSupport.h"
#include "common/exchange/ContentLine.h"
#include "common/exchange/ICalendarWriter.h"
#include "common/exchange/VCardWriter.h"
#include "common/services/EConvertError.h"
#include "common/services/Lunar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

// ---- escaping and folding -------------------------------------------------------------

struct EscapeCase
{
    // Becomes the generated test name through the name lambda, so it must be a valid identifier
    // and unique among the cases.
    const char* title;
    QString text;
    QString escaped;
};

class Escape : public ::testing::TestWithParam<EscapeCase>
{
};

TEST_P(Escape, TextValuesAreEscapedAsBothFormatsRequire)
{
    EXPECT_EQ(ContentLine::escapeText(GetParam().text), GetParam().escaped);
}

// Comma, semicolon and backslash each get a backslash in front. CR LF, a lone LF and a lone CR all
// become the two characters backslash and n. Colons, ASCII or full-width, pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, Escape,
    ::testing::Values(EscapeCase{"plain", QStringLiteral("张三"), QStringLiteral("张三")},
                      EscapeCase{"comma", QStringLiteral("a,b"), QStringLiteral("a\\,b")},
                      EscapeCase{"semicolon", QStringLiteral("a;b"), QStringLiteral("a\\;b")},
                      EscapeCase{"backslash", QStringLiteral("c:\\d"), QStringLiteral("c:\\\\d")},
                      EscapeCase{"crlf", QStringLiteral("一\r\n二"), QStringLiteral("一\\n二")},
                      EscapeCase{"lf", QStringLiteral("一\n二"), QStringLiteral("一\\n二")},
                      EscapeCase{"cr", QStringLiteral("一\r二"), QStringLiteral("一\\n二")},
                      EscapeCase{"colonStays", QStringLiteral("备注：a:b"), QStringLiteral("备注：a:b")}),
    [](const ::testing::TestParamInfo<EscapeCase>& testParam) { return std::string(testParam.param.title); });

// Splits folded output into its physical lines (without CR LF) and unfolds them again.
QStringList physicalLines(const QByteArray& folded)
{
    // Each kept line still ends in its CR, and continuation lines keep their leading space. The
    // empty piece after the final LF is dropped.
    QStringList lines;
    for (const QByteArray& line : folded.split('\n')) {
        if (!line.isEmpty())
            lines += QString::fromUtf8(line);
    }
    return lines;
}

TEST(Fold, LongLinesBreakAfterSeventyFiveOctetsWithoutCuttingACharacter)
{
    // Each 寿 is three UTF-8 octets after the eight-octet "SUMMARY:". The 75th octet therefore
    // falls inside a character: 8+3·22=74 and 8+3·23=77, so the fold must break before it. The
    // lengths run from a single short line, through that boundary, to many continuation lines.
    for (int length : {1, 20, 24, 25, 26, 60, 200}) {
        const QString line = QStringLiteral("SUMMARY:") + QString(length, QChar(u'寿')) + QStringLiteral("x");
        const QByteArray folded = ContentLine::fold(line);
        ASSERT_TRUE(folded.endsWith("\r\n"));
        QByteArray unfolded;
        bool first = true;
        for (QByteArray physical : folded.split('\n')) {
            if (physical.isEmpty())
                continue;
            // Splitting on LF leaves the CR at the end of each piece, so a missing CR means a bare
            // LF was written.
            ASSERT_TRUE(physical.endsWith('\r')) << "every line ends in CR LF";
            physical.chop(1);
            // MaxOctets counts the content only, without the CR LF.
            EXPECT_LE(physical.size(), ContentLine::MaxOctets) << length;
            // A valid UTF-8 line on its own: no sequence was cut.
            EXPECT_EQ(QString::fromUtf8(physical).toUtf8(), physical) << length;
            EXPECT_FALSE(QString::fromUtf8(physical).contains(QChar::ReplacementCharacter)) << length;
            if (!first) {
                // A continuation line starts with exactly one space; removing it must give back
                // the original text.
                ASSERT_TRUE(physical.startsWith(' '));
                physical.remove(0, 1);
            }
            first = false;
            unfolded += physical;
        }
        EXPECT_EQ(QString::fromUtf8(unfolded), line) << length;
    }
    // Exactly 75 ASCII octets stay on one line. A 76th octet moves to a continuation line made of
    // a space and that octet.
    EXPECT_EQ(ContentLine::fold(QString(75, QLatin1Char('a'))), QByteArray(75, 'a') + "\r\n");
    EXPECT_EQ(ContentLine::fold(QString(76, QLatin1Char('a'))), QByteArray(75, 'a') + "\r\n a\r\n");
}

// ---- the files, read by real parsers ----------------------------------------------------

BirthdayRow person(std::int64_t iid, const QString& name, std::optional<int> year, int month, int day,
                   bool gregorian)
{
    // Only identity and date fields are set; phones, e-mail, caption and card number keep their
    // defaults.
    BirthdayRow r;
    r.iid = iid;
    r.name = name;
    r.year = year;
    r.month = month;
    r.day = day;
    r.gregorian = gregorian;
    return r;
}

// Contains a comma, a double quote, a semicolon, a backslash and an LF, so the name exercises
// escaping in FN, N and SUMMARY.
const QString kAwkwardName = QStringLiteral("张三, \"老\"; 王\\二\n号");
// 40 three-octet characters make 120 octets, so every line carrying this name must be folded.
const QString kLongName = QString(40, QChar(u'龙'));

QList<BirthdayRow> people()
{
    BirthdayRow awkward = person(7, kAwkwardName, 1990, 3, 12, true);
    awkward.telNum1 = QStringLiteral("13800138000");
    awkward.telNum2 = QStringLiteral("0755-1,2");
    awkward.email1 = QStringLiteral("z@x.cn");
    awkward.caption = QStringLiteral("第一行\r\n第二行;逗号,反斜杠\\");
    awkward.cardNum = QStringLiteral("A1");
    // The order gives iids 7 to 12, and the card test relies on it when it expects uid number 7+i
    // at index i.
    return {
        awkward,
        person(8, kLongName, 1985, -6, 10, false),                      // leap sixth month: 2025 has one
        person(9, QStringLiteral("闰日"), 1988, 2, 29, true),           // kept on 28 February
        person(10, QStringLiteral("三十"), 1970, 3, 30, false),         // day 30, not in every third month
        person(11, QStringLiteral("坏日期"), 1990, 4, 31, true),        // no year has it
        person(12, QStringLiteral("无年份"), std::nullopt, 5, 5, true), // year unknown
    };
}

// Writes both files into a temporary folder and runs the configured parser script on them,
// allowing up to 60 seconds. Returns the script's standard output as a JSON object. On a write
// failure, a timeout or a non-zero exit it returns an empty object. The later lookups then give
// empty arrays, so the size assertions fail.
QJsonObject parsedByRealParsers(const QByteArray& vcf, const QByteArray& ics)
{
    QTemporaryDir dir;
    const QString vcfPath = dir.filePath(QStringLiteral("people.vcf"));
    const QString icsPath = dir.filePath(QStringLiteral("people.ics"));
    if (!writeBytes(vcfPath, vcf) || !writeBytes(icsPath, ics))
        return {};
    QProcess python;
    python.start(QStringLiteral(BRIVANO_SYSTEM_PYTHON),
                 {QStringLiteral(BRIVANO_CALENDAR_PARSER), vcfPath, icsPath});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "the parsers refused the files: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

class CalendarFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed today and stamp keep the output independent of the clock. Today in 2024 puts the
        // yearless 5 May birthday on 2024-05-05. Ten years give lunar events for 2024 to 2033, and
        // five notice days give an alarm offset of -5.
        m_options.today = QDate(2024, 3, 1);
        m_options.stamp = QDateTime(QDate(2024, 3, 1), QTime(8, 30), Qt::UTC);
        m_options.years = 10;
        m_options.notifyDays = 5;
        m_vcf = VCardWriter::cards(people());
        // The two pointers receive the number of events written and the number of people who got
        // at least one event.
        m_ics = ICalendarWriter::calendar(people(), m_options, &m_eventCount, &m_peopleCount);
        m_parsed = parsedByRealParsers(m_vcf, m_ics);
    }

    // A missing "calendar" or "events" key yields an empty array rather than an error.
    QJsonArray events() const
    {
        return m_parsed.value(QStringLiteral("calendar"))
            .toObject()
            .value(QStringLiteral("events"))
            .toArray();
    }
    // The events whose UID starts with the prefix, in file order.
    QList<QJsonObject> eventsOf(const QString& uidPrefix) const
    {
        // Callers end the prefix with "@" or "-". That keeps the prefix for one iid from also
        // matching longer iids that start with the same digits.
        QList<QJsonObject> found;
        for (const QJsonValue& v : events()) {
            if (v.toObject().value(QStringLiteral("uid")).toString().startsWith(uidPrefix))
                found += v.toObject();
        }
        return found;
    }

    ICalendarWriter::Options m_options;
    QByteArray m_vcf;
    QByteArray m_ics;
    int m_eventCount = 0;
    int m_peopleCount = 0;
    QJsonObject m_parsed;
};

TEST_F(CalendarFiles, BothFilesAreFoldedUtf8WithCrLf)
{
    // Re-encoding proves each file is valid UTF-8. Every CR LF holds exactly one LF, so equal
    // counts mean no LF stands alone.
    for (const QByteArray& file : {m_vcf, m_ics}) {
        EXPECT_EQ(QString::fromUtf8(file).toUtf8(), file);
        EXPECT_EQ(file.count("\r\n"), file.count('\n')) << "a bare LF";
        // The size minus one drops the CR that physicalLines leaves on each line.
        for (const QString& line : physicalLines(file))
            EXPECT_LE(line.toUtf8().size() - 1, ContentLine::MaxOctets) << line.toStdString();
    }
}

TEST_F(CalendarFiles, CardsCarryNamesPhonesBirthdaysAndLunarNotes)
{
    const QJsonArray cards = m_parsed.value(QStringLiteral("cards")).toArray();
    // Every row gets a card, including the one with 31 April and the one without a year.
    ASSERT_EQ(cards.size(), 6);
    struct Expected
    {
        QString fn;
        QJsonValue bday;
        QJsonValue note;
    };
    // Only Gregorian rows with a year and a real date get a BDAY, so 29 February keeps it. Lunar
    // rows get a NOTE with the lunar date instead. The caption's CR LF comes back as a single LF.
    const Expected expected[] = {
        {kAwkwardName, QStringLiteral("1990-03-12"), QStringLiteral("第一行\n第二行;逗号,反斜杠\\")},
        {kLongName, QJsonValue(), QStringLiteral("农历生日：闰六月初十")},
        {QStringLiteral("闰日"), QStringLiteral("1988-02-29"), QJsonValue()},
        {QStringLiteral("三十"), QJsonValue(), QStringLiteral("农历生日：三月三十")},
        {QStringLiteral("坏日期"), QJsonValue(), QJsonValue()},
        {QStringLiteral("无年份"), QJsonValue(), QJsonValue()},
    };
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const QJsonObject card = cards[i].toObject();
        EXPECT_EQ(card.value(QStringLiteral("version")).toString(), QStringLiteral("3.0"));
        EXPECT_EQ(card.value(QStringLiteral("fn")).toString(), expected[i].fn) << i;
        // N is expected to hold the whole name, the same as FN.
        EXPECT_EQ(card.value(QStringLiteral("n")).toString(), expected[i].fn) << i;
        EXPECT_EQ(card.value(QStringLiteral("bday")), expected[i].bday) << i;
        EXPECT_EQ(card.value(QStringLiteral("note")), expected[i].note) << i;
        EXPECT_EQ(card.value(QStringLiteral("uid")).toString(),
                  QStringLiteral("brivano-contact-%1").arg(7 + i));
    }
    const QJsonObject first = cards[0].toObject();
    // The comma inside "0755-1,2" is escaped, so it stays one TEL value; both numbers come back in
    // field order.
    EXPECT_EQ(first.value(QStringLiteral("tel")).toArray(),
              (QJsonArray{QStringLiteral("13800138000"), QStringLiteral("0755-1,2")}));
    EXPECT_EQ(first.value(QStringLiteral("email")).toArray(), QJsonArray{QStringLiteral("z@x.cn")});
}

TEST_F(CalendarFiles, GregorianBirthdaysRepeatYearlyTheLeapDayOnTheTwentyEighth)
{
    EXPECT_EQ(
        m_parsed.value(QStringLiteral("calendar")).toObject().value(QStringLiteral("version")).toString(),
        QStringLiteral("2.0"));
    // A Gregorian birthday with a year is one all-day event. It starts on the birth date, ends on
    // the next day (exclusive), and repeats with only FREQ=YEARLY.
    const QList<QJsonObject> awkward = eventsOf(QStringLiteral("brivano-birthday-7@"));
    ASSERT_EQ(awkward.size(), 1);
    EXPECT_EQ(awkward[0].value(QStringLiteral("summary")).toString(),
              kAwkwardName + QStringLiteral("的生日"));
    EXPECT_EQ(awkward[0].value(QStringLiteral("start")).toString(), QStringLiteral("1990-03-12"));
    EXPECT_EQ(awkward[0].value(QStringLiteral("end")).toString(), QStringLiteral("1990-03-13"));
    EXPECT_EQ(awkward[0].value(QStringLiteral("rrule")).toObject(),
              (QJsonObject{{QStringLiteral("FREQ"), QJsonArray{QStringLiteral("YEARLY")}}}));
    // The description joins phone, card number and caption on separate lines. The second phone and
    // the e-mail do not appear in it.
    EXPECT_EQ(awkward[0].value(QStringLiteral("description")).toString(),
              QStringLiteral("电话：13800138000\n卡号：A1\n备注：第一行\n第二行;逗号,反斜杠\\"));

    const QList<QJsonObject> leapDay = eventsOf(QStringLiteral("brivano-birthday-9@"));
    ASSERT_EQ(leapDay.size(), 1);
    EXPECT_EQ(leapDay[0].value(QStringLiteral("start")).toString(), QStringLiteral("1988-02-29"));
    // RSCALE=GREGORIAN with SKIP=BACKWARD lets the 29 February event fall back to 28 February in
    // years without that day.
    const QJsonObject rule = leapDay[0].value(QStringLiteral("rrule")).toObject();
    EXPECT_EQ(rule.value(QStringLiteral("RSCALE")).toArray(), QJsonArray{QStringLiteral("GREGORIAN")});
    EXPECT_EQ(rule.value(QStringLiteral("SKIP")).toArray(), QJsonArray{QStringLiteral("BACKWARD")});
    EXPECT_EQ(rule.value(QStringLiteral("FREQ")).toArray(), QJsonArray{QStringLiteral("YEARLY")});

    const QList<QJsonObject> noYear = eventsOf(QStringLiteral("brivano-birthday-12@"));
    ASSERT_EQ(noYear.size(), 1);
    // Without a year, the event starts on the birthday in today's year.
    EXPECT_EQ(noYear[0].value(QStringLiteral("start")).toString(), QStringLiteral("2024-05-05"));
    EXPECT_TRUE(eventsOf(QStringLiteral("brivano-birthday-11")).isEmpty()) << "31 April has no day";
}

// Whether the lunar library has the date.
bool lunarDateExists(const LunarDate& date)
{
    // A date the lunar library cannot convert is reported as missing, whether it throws
    // EConvertError or returns an invalid date.
    try {
        return DateOfLunar(date).isValid();
    } catch (const EConvertError&) {
        return false;
    }
}

struct LunarPerson
{
    const char* uidPrefix;
    int month;
    int day;
    bool leap;
};

// Each lunar row gets ten separate events, one for each year from 2024 to 2033. None of them has
// an RRULE, and each UID ends in its year.
TEST_F(CalendarFiles, LunarBirthdaysGetOneEventAYearOnTheObservedDay)
{
    const LunarPerson lunarPeople[] = {{"brivano-birthday-8-", 6, 10, true},
                                       {"brivano-birthday-10-", 3, 30, false}};
    for (const LunarPerson& p : lunarPeople) {
        const QList<QJsonObject> found = eventsOf(QString::fromLatin1(p.uidPrefix));
        ASSERT_EQ(found.size(), 10) << p.uidPrefix;
        bool sawActualDay = false;
        bool sawSubstitute = false;
        for (qsizetype i = 0; i < found.size(); ++i) {
            const int year = 2024 + int(i);
            const QJsonObject e = found[i];
            EXPECT_EQ(e.value(QStringLiteral("uid")).toString(),
                      QString::fromLatin1(p.uidPrefix) + QStringLiteral("%1@brivano").arg(year));
            EXPECT_TRUE(e.value(QStringLiteral("rrule")).isNull());
            const QDate start = QDate::fromString(e.value(QStringLiteral("start")).toString(), Qt::ISODate);
            ASSERT_TRUE(start.isValid());
            EXPECT_EQ(QDate::fromString(e.value(QStringLiteral("end")).toString(), Qt::ISODate),
                      start.addDays(1));
            // The day, read back by the lunar library: the birthday itself where the year has
            // it, else the ordinary month for a missing leap month, day 29 for a missing 30th.
            const LunarDate actual{year, p.month, p.day, p.leap ? 1 : 0};
            // The fallbacks apply in order. A missing leap month drops to the ordinary month, and
            // then a missing 30th becomes the 29th. The leap-sixth-month row can need both.
            LunarDate expected = actual;
            if (!lunarDateExists(expected) && p.leap)
                expected.leap = 0;
            if (!lunarDateExists(expected))
                expected.day = 29;
            EXPECT_EQ(LunarOfDate(start), expected) << p.uidPrefix << " " << year;
            (expected == actual ? sawActualDay : sawSubstitute) = true;
        }
        EXPECT_TRUE(sawActualDay && sawSubstitute) << p.uidPrefix << ": both kinds of year are covered";
    }
    // A lunar event's summary adds the lunar date in parentheses after the name.
    const QList<QJsonObject> leap = eventsOf(QStringLiteral("brivano-birthday-8-"));
    EXPECT_EQ(leap[0].value(QStringLiteral("summary")).toString(),
              kLongName + QStringLiteral("的生日（农历闰六月初十）"));
}

TEST_F(CalendarFiles, EveryEventHasItsAlarmAndItsOwnUid)
{
    // 23 = 1 (iid 7) + 10 (iid 8) + 1 (iid 9) + 10 (iid 10) + 1 (iid 12). The 31 April row gets no
    // event, which leaves 5 people.
    EXPECT_EQ(m_eventCount, 23);
    EXPECT_EQ(m_peopleCount, 5) << "31 April has no event";
    ASSERT_EQ(events().size(), 23);
    std::set<QString> uids;
    for (const QJsonValue& v : events()) {
        const QJsonObject e = v.toObject();
        // notifyDays 5 shows up as an alarm five days before each event.
        EXPECT_EQ(e.value(QStringLiteral("alarm_days")).toArray(), QJsonArray{-5});
        uids.insert(e.value(QStringLiteral("uid")).toString());
    }
    EXPECT_EQ(uids.size(), 23u);
    // The same records written another day give the same UIDs: a second import updates.
    ICalendarWriter::Options later = m_options;
    // Only the stamp changes, so any UID difference would have to come from the stamp.
    // ICalendarWriter::uid depends on the row alone.
    later.stamp = later.stamp.addDays(3);
    EXPECT_EQ(ICalendarWriter::uid(people()[0]), QStringLiteral("brivano-birthday-7@brivano"));
    QByteArray again = ICalendarWriter::calendar(people(), later);
    EXPECT_EQ(again.count("UID:"), m_ics.count("UID:"));
    for (const QString& uid : uids)
        EXPECT_TRUE(again.contains((QStringLiteral("UID:") + uid).toUtf8())) << uid.toStdString();
}

// With zero notice days the trigger has no offset. The stamp is written in UTC basic format.
TEST(CalendarAlarm, NoDaysAheadRingsOnTheDay)
{
    ICalendarWriter::Options options;
    options.today = QDate(2024, 3, 1);
    options.stamp = QDateTime(options.today, QTime(0, 0), Qt::UTC);
    options.notifyDays = 0;
    const QStringList lines =
        ICalendarWriter::events(person(1, QStringLiteral("甲"), 1990, 1, 1, true), options);
    EXPECT_TRUE(lines.contains(QStringLiteral("TRIGGER:PT0S")));
    EXPECT_TRUE(lines.contains(QStringLiteral("DTSTAMP:20240301T000000Z")));
}

} // namespace
