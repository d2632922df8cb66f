/*
 * Checks how ReminderLists sorts birthday rows into today's and coming lists, and what
 * ReminderTexts writes for each item. Lunar cases are compared with IcuLunarOracle, a separate
 * ICU-based calendar, through the expectedLunarComing and expectedLunarToday rules defined here.
 * Sweep tests walk every day of whole years. Fixture tests pin single edge cases: leap months,
 * 29-day months, lunar year ends and impossible records. Tests that set Clock run in a fixture
 * that resets it afterwards. Parameterised tables cover AgeText and GregorianDayText.
 */
#include "notifier/ReminderLists.h"

#include "IcuLunarOracle.h"
#include "notifier/ReminderTexts.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

// The function-local static builds the oracle once, on first use, and all tests share it. Every
// date the tests use falls within the year range 2019..2027 passed here.
const IcuLunarOracle& oracle()
{
    static const IcuLunarOracle o(2019, 2027);
    return o;
}

BirthdayRow gregorianRow(const QString& name, int year, int month, int day)
{
    BirthdayRow row;
    row.name = name;
    row.year = year;
    row.month = month;
    row.day = day;
    row.gregorian = true;
    return row;
}

// A leap month is stored as a negative month: leap month 4 becomes -4.
// RowValuesAreCarriedIntoTheItem checks this through isLeap and monthMagnitude.
BirthdayRow lunarRow(const QString& name, int year, int month, int day, bool leap = false)
{
    BirthdayRow row = gregorianRow(name, year, leap ? -month : month, day);
    row.gregorian = false;
    return row;
}

// The expected coming birthday of a lunar item, worked out on ICU's calendar: this lunar
// year's date (next year's once the month and day have passed), the day before when this
// year's month is a day short, the ordinary month when the year lacks the leap month.
QDate expectedLunarComing(int month, int day, int leap, const QDate& today)
{
    const LunarDate t = oracle().lunarOf(today);
    // month*35+day orders (month, day) pairs because days stay below 35. The leap flag is not in
    // this key. Example: today lunar 4/25 has key 165. A birthday on 3/28 has key 133, which is
    // smaller, so it moves to next year. A birthday on 4/25 has an equal key, so it stays in this
    // year.
    const int year = t.year + (month * 35 + day < t.month * 35 + t.day ? 1 : 0);
    // First try the exact lunar date, leap flag included.
    if (const QDate d = oracle().gregorianOf({year, month, day, leap}); d.isValid())
        return d;
    // An ordinary month that lacks the day, such as the 30th of a 29-day month, falls back to the
    // day before.
    if (leap == 0)
        return oracle().gregorianOf({year, month, day - 1, 0});
    // A leap birthday whose year lacks that leap month falls on the ordinary month with the same
    // number.
    return oracle().gregorianOf({year, month, day, 0}); // null when that does not exist either
}

// A birthday is today's when month, leap flag and day all match. It is also today's when its day
// is one past today's and tomorrow is not that lunar day. Example: in a 29-day month, on the 29th,
// a birthday on the 30th counts because tomorrow is a 1st.
bool expectedLunarToday(int month, int day, int leap, const QDate& today)
{
    const LunarDate t = oracle().lunarOf(today);
    if (month != t.month || leap != t.leap)
        return false;
    if (day == t.day)
        return true;
    const LunarDate tomorrow = oracle().lunarOf(today.addDays(1));
    return day == t.day + 1 && !(tomorrow == LunarDate{t.year, t.month, t.day + 1, t.leap});
}

class ClockGuard : public ::testing::Test
{
protected:
    // Every test in this fixture has Clock::setNow called with a null QDateTime in its TearDown.
    void TearDown() override { Clock::setNow(QDateTime()); }
};

using ReminderListsTest = ClockGuard;

} // namespace

// Every lunar birthday shape (each month, its leap twin, short and long days) against every
// day of several years, leap months and year ends included.
TEST(ReminderListsSweep, LunarComingBirthdayAndTodayMatchAnIndependentCalendar)
{
    // checked proves the loops really ran. Over 2020–2025 they run 2192 days × 12 months × 6 days
    // × 2 flags = 315,648 times.
    int checked = 0;
    for (QDate today(2020, 1, 1); today <= QDate(2025, 12, 31); today = today.addDays(1)) {
        const ReminderToday t = ReminderToday::of(today);
        // Before any birthday is checked, ReminderToday's own lunar conversion is pinned to the
        // oracle's for that day.
        ASSERT_EQ(t.lunar, oracle().lunarOf(today)) << today.toString(Qt::ISODate).toStdString();
        for (int month = 1; month <= 12; ++month) {
            for (int day : {1, 2, 15, 28, 29, 30}) {
                for (int leap : {0, 1}) {
                    const tlistiteminfo item(lunarRow(QStringLiteral("x"), 1980, month, day, leap == 1));
                    const std::optional<QDate> coming = ReminderLists::comingBirthday(item, t);
                    const QDate expected = expectedLunarComing(month, day, leap, today);
                    const auto where =
                        QStringLiteral("today %1, lunar %2%3/%4")
                            .arg(today.toString(Qt::ISODate), leap ? QStringLiteral("leap ") : QString())
                            .arg(month)
                            .arg(day)
                            .toStdString();
                    // A lunar item must always get a value. When expectedLunarComing returns a
                    // null date, the next assert requires that value to be the same null date.
                    ASSERT_TRUE(coming.has_value()) << where;
                    ASSERT_EQ(*coming, expected) << where;
                    // Same-day and end-of-short-month cases must agree with expectedLunarToday.
                    ASSERT_EQ(ReminderLists::isToday(item, t), expectedLunarToday(month, day, leap, today))
                        << where;
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(ReminderListsSweep, GregorianComingBirthdayIsTheNextOccurrenceOfMonthAndDay)
{
    // Today steps 3 days at a time through 2023–2024. Birthdays step 5 days through 2000, which is
    // a leap year.
    for (QDate today(2023, 1, 1); today <= QDate(2024, 12, 31); today = today.addDays(3)) {
        const ReminderToday t = ReminderToday::of(today);
        for (QDate birthday(2000, 1, 1); birthday <= QDate(2000, 12, 31); birthday = birthday.addDays(5)) {
            const tlistiteminfo item(
                gregorianRow(QStringLiteral("x"), 1990, birthday.month(), birthday.day()));
            // The date is this year's, moved to next year once it has passed. A birthday on today
            // stays this year's, so isToday must be true exactly when expected equals today.
            QDate expected(today.year(), birthday.month(), birthday.day());
            if (expected < today)
                expected = QDate(today.year() + 1, birthday.month(), birthday.day());
            const std::optional<QDate> coming = ReminderLists::comingBirthday(item, t);
            if (!expected.isValid()) { // 29 February coming up in a common year
                EXPECT_FALSE(coming.has_value());
                continue;
            }
            ASSERT_TRUE(coming.has_value());
            EXPECT_EQ(*coming, expected);
            EXPECT_EQ(ReminderLists::isToday(item, t), expected == today);
        }
    }
}

TEST_F(ReminderListsTest, BuildTakesTodayFromTheClockAndSortsComingBirthdaysByDate)
{
    // Build reads today through ReminderToday::take(), so the fixed 2024-03-10 time decides which
    // rows are today's.
    Clock::setNow(QDateTime(QDate(2024, 3, 10), QTime(9, 30)));
    const QList<BirthdayRow> rows = {
        gregorianRow(QStringLiteral("三天"), 1990, 3, 13),
        gregorianRow(QStringLiteral("今天"), 1990, 3, 10),
        gregorianRow(QStringLiteral("一天"), 1990, 3, 11),
        gregorianRow(QStringLiteral("也是今天"), 1991, 3, 10),
    };
    const ReminderLists lists = ReminderLists::build(rows, ReminderToday::take());
    ASSERT_EQ(lists.ftoday_list.size(), 2);
    EXPECT_EQ(lists.ftoday_list[0].fname, QStringLiteral("今天")); // row order kept
    EXPECT_EQ(lists.ftoday_list[1].fname, QStringLiteral("也是今天"));
    ASSERT_EQ(lists.frecent_list.size(), 2);
    // The coming list is sorted by date, so 3-11 comes before 3-13 even though the rows list 3-13
    // first.
    EXPECT_EQ(lists.frecent_list[0].fname, QStringLiteral("一天"));
    EXPECT_EQ(lists.frecent_list[0].notify_date, QDate(2024, 3, 11));
    EXPECT_EQ(lists.frecent_list[1].fname, QStringLiteral("三天"));
}

TEST_F(ReminderListsTest, RowValuesAreCarriedIntoTheItem)
{
    // Because the leap flag is true, the row is stored with month -4.
    BirthdayRow row = lunarRow(QStringLiteral("王五"), 1975, 4, 12, true);
    row.telNum1 = QStringLiteral("13800000000");
    row.email2 = QStringLiteral("女");
    row.caption = QStringLiteral("备注");
    row.cardNum = QStringLiteral("C-1");
    row.accountValue = QStringLiteral("120");
    const tlistiteminfo item(row);
    EXPECT_EQ(item.Month, -4);
    EXPECT_TRUE(item.isLeap());
    EXPECT_EQ(item.monthMagnitude(), 4);
    EXPECT_FALSE(item.FGregorian);
    EXPECT_EQ(item.Year, 1975);
    EXPECT_EQ(item.Day, 12);
    EXPECT_EQ(item.fname, row.name);
    EXPECT_EQ(item.telnum1, row.telNum1);
    EXPECT_EQ(item.email2, row.email2);
    EXPECT_EQ(item.fcaption, row.caption);
    EXPECT_EQ(item.cardnum, row.cardNum);
    EXPECT_EQ(item.accountvalue, row.accountValue);
    EXPECT_TRUE(item.notify_date.isNull());
    EXPECT_EQ(tlistiteminfo(BirthdayRow()).Month, 0); // null columns read as 0
}

// 29 February delivered by a window from late December of a leap year: the record is
// kept, marked, first among the coming ones, and its date text is the error form.
TEST_F(ReminderListsTest, LeapDayInACommonYearIsMarkedAsBadDataAndListedFirst)
{
    // Seen from 2024-12-28, the next 29 February would fall in 2025, which has none.
    const ReminderToday t = ReminderToday::of(QDate(2024, 12, 28));
    BirthdayRow leapDay = gregorianRow(QStringLiteral("闰日"), 1988, 2, 29);
    leapDay.caption = QStringLiteral("原来的备注");
    const QList<BirthdayRow> rows = {gregorianRow(QStringLiteral("元旦"), 1990, 1, 1), leapDay};
    const ReminderLists lists = ReminderLists::build(rows, t);
    ASSERT_TRUE(lists.ftoday_list.isEmpty());
    ASSERT_EQ(lists.frecent_list.size(), 2);
    const tlistiteminfo& bad = lists.frecent_list[0];
    // The marker is appended to the name and replaces the original caption outright.
    EXPECT_EQ(bad.fname, QStringLiteral("闰日[数据异常]"));
    EXPECT_EQ(bad.fcaption, QStringLiteral("[数据异常]"));
    EXPECT_TRUE(bad.notify_date.isNull());
    // With a null notify_date, the date text becomes the raw year-month-day followed by the error
    // suffix.
    EXPECT_EQ(ReminderTexts::ItemDateText(bad, ReminderTexts::AgeText(bad, t), t),
              QStringLiteral("1988-2-29 (错误)"));
}

TEST_F(ReminderListsTest, RecordsWithImpossibleDatesAreMarkedNeverDropped)
{
    const ReminderToday t = ReminderToday::of(QDate(2024, 5, 20));
    // Six shapes of bad data: month 13 and day 0 in both calendars, plus lunar days -3 and 40.
    const QList<BirthdayRow> rows = {
        gregorianRow(QStringLiteral("十三月"), 1990, 13, 1),
        gregorianRow(QStringLiteral("零日"), 1990, 5, 0),
        lunarRow(QStringLiteral("农历十三月"), 1990, 13, 1),
        lunarRow(QStringLiteral("农历零日"), 1990, 4, 0),
        lunarRow(QStringLiteral("农历负日"), 1990, 4, -3),
        lunarRow(QStringLiteral("农历四十日"), 1990, 4, 40),
    };
    const ReminderLists lists = ReminderLists::build(rows, t);
    EXPECT_TRUE(lists.ftoday_list.isEmpty());
    // The coming list matches the row count, so every bad row is kept.
    ASSERT_EQ(lists.frecent_list.size(), rows.size());
    for (const tlistiteminfo& item : lists.frecent_list) {
        EXPECT_TRUE(item.fname.endsWith(QStringLiteral("[数据异常]"))) << item.fname.toStdString();
        EXPECT_EQ(item.fcaption, QStringLiteral("[数据异常]"));
        EXPECT_TRUE(ReminderTexts::ItemDateText(item, QString(), t).endsWith(QStringLiteral(" (错误)")))
            << item.fname.toStdString();
    }
}

// Born on the 30th of a month that has 29 days this year: reminded on the 29th, which is
// the month's last day, so on that day the person is today's, with the actual-birthday note.
TEST_F(ReminderListsTest, ThirtiethInAShortMonthIsTodaysOnTheTwentyNinth)
{
    // The test needs an ordinary 29-day month in lunar 2024; ASSERT_GT stops it unless a positive
    // month comes back.
    const int month = oracle().firstOrdinaryMonthWithLength(2024, 29);
    ASSERT_GT(month, 0);
    const QDate day29 = oracle().gregorianOf({2024, month, 29, 0});
    const ReminderLists lists =
        ReminderLists::build({lunarRow(QStringLiteral("三十"), 1990, month, 30)}, ReminderToday::of(day29));
    ASSERT_EQ(lists.ftoday_list.size(), 1);
    const tlistiteminfo& item = lists.ftoday_list[0];
    EXPECT_EQ(item.notify_date, day29);
    const ReminderToday t = ReminderToday::of(day29);
    // The age is 34 (2024 − 1990). The lunar part shows the 29th, and the note names the real
    // 30th.
    const QString expected = QStringLiteral(" (34岁,%1月%2日－农历%3(注：实际生日%4,今年无此生日))")
                                 .arg(day29.month())
                                 .arg(day29.day())
                                 .arg(oracleMonthDayText(month, 29, 0), oracleMonthDayText(month, 30, 0));
    EXPECT_EQ(ReminderTexts::ItemDateText(item, ReminderTexts::AgeText(item, t), t), expected);
}

// The day before, the same person is a coming one whose day the month does not have.
TEST_F(ReminderListsTest, ThirtiethInAShortMonthSeenFromTheTwentyEighth)
{
    const int month = oracle().firstOrdinaryMonthWithLength(2024, 29);
    const QDate day28 = oracle().gregorianOf({2024, month, 28, 0});
    const ReminderToday t = ReminderToday::of(day28);
    const ReminderLists lists = ReminderLists::build({lunarRow(QStringLiteral("三十"), 1990, month, 30)}, t);
    ASSERT_EQ(lists.frecent_list.size(), 1);
    const tlistiteminfo& item = lists.frecent_list[0];
    // From the 28th, the reminder date is the next day, the month's 29th.
    EXPECT_EQ(item.notify_date, day28.addDays(1));
    const QString expected =
        QStringLiteral(" (34岁,%1月%2日－农历%3(注：实际生日%4,今年无此生日) (今年不存在该日期))")
            .arg(day28.addDays(1).month())
            .arg(day28.addDays(1).day())
            .arg(oracleMonthDayText(month, 29, 0), oracleMonthDayText(month, 30, 0));
    EXPECT_EQ(ReminderTexts::ItemDateText(item, ReminderTexts::AgeText(item, t), t), expected);
}

TEST_F(ReminderListsTest, LeapMonthBirthdayIsTodaysInAYearWithThatLeapMonth)
{
    // Per the oracle, 2023 has a leap month 2. The leap row falls on today. The ordinary month's
    // day 10 came before it, so it has already passed this year.
    ASSERT_EQ(oracle().leapMonthOf(2023), 2);
    const QDate day = oracle().gregorianOf({2023, 2, 10, 1});
    const ReminderToday t = ReminderToday::of(day);
    const ReminderLists lists = ReminderLists::build({lunarRow(QStringLiteral("闰二月"), 2000, 2, 10, true),
                                                      lunarRow(QStringLiteral("二月"), 2000, 2, 10)},
                                                     t);
    ASSERT_EQ(lists.ftoday_list.size(), 1);
    const tlistiteminfo& item = lists.ftoday_list[0];
    EXPECT_EQ(item.fname, QStringLiteral("闰二月"));
    EXPECT_EQ(item.notify_date, day);
    EXPECT_EQ(ReminderTexts::ItemDateText(item, ReminderTexts::AgeText(item, t), t),
              QStringLiteral(" (23岁,%1月%2日－农历闰二月初十)").arg(day.month()).arg(day.day()));
    ASSERT_EQ(lists.frecent_list.size(), 1); // the ordinary month's day 10 is not today's
}

TEST_F(ReminderListsTest, LeapMonthBirthdayInAYearWithoutItFallsOnTheOrdinaryMonth)
{
    ASSERT_EQ(oracle().leapMonthOf(2024), 0);
    // 2024 has no leap month, so the leap-4 birthday falls on ordinary 4/10. That is two days
    // after 4/8, which gives "还剩2天".
    const QDate today = oracle().gregorianOf({2024, 4, 8, 0});
    const ReminderToday t = ReminderToday::of(today);
    const ReminderLists lists =
        ReminderLists::build({lunarRow(QStringLiteral("闰四月"), 1990, 4, 10, true)}, t);
    ASSERT_EQ(lists.frecent_list.size(), 1);
    const tlistiteminfo& item = lists.frecent_list[0];
    const QDate coming = oracle().gregorianOf({2024, 4, 10, 0});
    EXPECT_EQ(item.notify_date, coming);
    // Lunar ages count the leap month after the ordinary one: born in leap 4, today in
    // ordinary 4, so the age is this year's.
    EXPECT_EQ(ReminderTexts::ItemDateText(item, ReminderTexts::AgeText(item, t), t),
              QStringLiteral(" (34岁,%1月%2日－农历四月初十(注：实际生日闰四月初十,今年无此生日)－还剩2天)")
                  .arg(coming.month())
                  .arg(coming.day()));
}

TEST_F(ReminderListsTest, LeapMonthDayThatNeitherMonthHasKeepsNoDateAndComesFirst)
{
    // A year without a leap month and with a 29-day month: leap-month day 30 of it exists nowhere.
    const int month = oracle().firstOrdinaryMonthWithLength(2024, 29);
    // The 20th of a 29-day month in a year without a leap month.
    const QDate today = oracle().gregorianOf({2024, month, 20, 0});
    const ReminderToday t = ReminderToday::of(today);
    const ReminderLists lists = ReminderLists::build(
        {gregorianRow(QStringLiteral("明天"), 1990, today.addDays(1).month(), today.addDays(1).day()),
         lunarRow(QStringLiteral("无日"), 1990, month, 30, true)},
        t);
    ASSERT_EQ(lists.frecent_list.size(), 2);
    // The dateless lunar item is listed ahead of the Gregorian one due tomorrow. The date text
    // uses the raw form with the leap prefix.
    const tlistiteminfo& item = lists.frecent_list[0];
    EXPECT_EQ(item.fname, QStringLiteral("无日")); // not marked: the record is sound
    EXPECT_TRUE(item.notify_date.isNull());
    EXPECT_EQ(ReminderTexts::ItemDateText(item, QString(), t),
              QStringLiteral("1990-闰%1-30 (错误)").arg(month));
}

TEST_F(ReminderListsTest, FirstDayOfTheYearSeenFromTheLastDayOfTheLunarYear)
{
    // Lunar 2023 ends on 2024-02-09, so lunar 1/1 is 2024-02-10: one day left. The age, 24, counts
    // from 2000 to 2024.
    const QDate eve = oracle().lastDayOfLunarYear(2023);
    ASSERT_EQ(eve, QDate(2024, 2, 9));
    const ReminderToday t = ReminderToday::of(eve);
    const ReminderLists lists = ReminderLists::build({lunarRow(QStringLiteral("春节"), 2000, 1, 1)}, t);
    ASSERT_TRUE(lists.ftoday_list.isEmpty());
    ASSERT_EQ(lists.frecent_list.size(), 1);
    const tlistiteminfo& item = lists.frecent_list[0];
    EXPECT_EQ(item.notify_date, QDate(2024, 2, 10));
    EXPECT_EQ(ReminderTexts::ItemDateText(item, ReminderTexts::AgeText(item, t), t),
              QStringLiteral(" (24岁,2月10日－农历一月初一－还剩1天)"));
}

TEST_F(ReminderListsTest, ThirtiethOfTheLastMonthIsTodaysOnAYearEndingOnTheTwentyNinth)
{
    // Lunar 2024 ends on its 29th day of month 12 (2025-01-28).
    const QDate eve = oracle().lastDayOfLunarYear(2024);
    // This pins the oracle's fact that the year's last day is 12/29, not 12/30.
    ASSERT_EQ(oracle().lunarOf(eve), (LunarDate{2024, 12, 29, 0}));
    const ReminderLists lists =
        ReminderLists::build({lunarRow(QStringLiteral("除夕"), 1999, 12, 30)}, ReminderToday::of(eve));
    // Because the year has no 30th, a 12/30 birthday is today's on its last day. This is the same
    // tomorrow rule as in expectedLunarToday.
    ASSERT_EQ(lists.ftoday_list.size(), 1);
    EXPECT_EQ(lists.ftoday_list[0].notify_date, eve);
}

// One row of the AgeText table. The birthday day is fixed at 5 by the test body, and expected is
// the full age prefix, comma included.
struct AgeCase
{
    const char* name;
    bool gregorian;
    int year;
    int month; // negative: leap
    QDate today;
    const char* expected;
};

class AgeTextTest : public ::testing::TestWithParam<AgeCase>
{
};

// Example: someone born in May 1984, seen on 2024-06-01, has already passed May 5. The coming
// birthday is in 2025, so the age is 41. Age 1 is written with 周岁. Someone not yet a year old at
// the coming birthday gets an empty string.
TEST_P(AgeTextTest, AgeAtTheComingBirthday)
{
    const AgeCase& c = GetParam();
    BirthdayRow row = gregorianRow(QStringLiteral("x"), c.year, c.month, 5);
    row.gregorian = c.gregorian;
    EXPECT_EQ(ReminderTexts::AgeText(tlistiteminfo(row), ReminderToday::of(c.today)),
              QString::fromUtf8(c.expected));
}

// 2024-06-01 is lunar 2024 month 4 day 25 (ordinary); 2023-04-10 lies in leap month 2 of 2023.
INSTANTIATE_TEST_SUITE_P(
    Table, AgeTextTest,
    ::testing::Values(
        AgeCase{"GregorianSameMonth", true, 1984, 6, QDate(2024, 6, 1), "40岁,"},
        AgeCase{"GregorianLaterMonth", true, 1984, 7, QDate(2024, 6, 1), "40岁,"},
        AgeCase{"GregorianEarlierMonthCountsNextYear", true, 1984, 5, QDate(2024, 6, 1), "41岁,"},
        AgeCase{"GregorianOneYear", true, 2023, 6, QDate(2024, 6, 1), "1周岁,"},
        AgeCase{"GregorianEarlierMonthMakesOne", true, 2024, 1, QDate(2024, 6, 1), "1周岁,"},
        AgeCase{"GregorianBornThisYear", true, 2024, 8, QDate(2024, 6, 1), ""},
        AgeCase{"GregorianBornLater", true, 2030, 8, QDate(2024, 6, 1), ""},
        AgeCase{"LunarSameMonth", false, 1990, 4, QDate(2024, 6, 1), "34岁,"},
        AgeCase{"LunarEarlierMonth", false, 1990, 3, QDate(2024, 6, 1), "35岁,"},
        AgeCase{"LunarOrdinaryBeforeTodaysLeapMonth", false, 1990, 2, QDate(2023, 4, 10), "34岁,"},
        AgeCase{"LunarLeapSameAsTodaysLeapMonth", false, 1990, -2, QDate(2023, 4, 10), "33岁,"},
        AgeCase{"LunarLeapAfterTodaysOrdinaryMonth", false, 1990, -4, QDate(2024, 6, 1), "34岁,"},
        AgeCase{"LunarOneYear", false, 2023, 5, QDate(2024, 6, 1), "1周岁,"}),
    [](const ::testing::TestParamInfo<AgeCase>& testParam) { return std::string(testParam.param.name); });

// One row of the GregorianDayText table: the birth date, today, and the text expected.
struct GregorianTextCase
{
    const char* name;
    int year, month, day;
    QDate today;
    const char* expected;
};

class GregorianDayTextTest : public ::testing::TestWithParam<GregorianTextCase>
{
};

// The age prefix is passed in fixed. The days-left part appears only when the date is not today.
// Example: 3/15 seen from 3/11 leaves 4 days.
TEST_P(GregorianDayTextTest, DateAndDaysLeft)
{
    const GregorianTextCase& c = GetParam();
    EXPECT_EQ(ReminderTexts::GregorianDayText(QStringLiteral("35岁,"), c.year, c.month, c.day,
                                              ReminderToday::of(c.today)),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, GregorianDayTextTest,
    ::testing::Values(
        GregorianTextCase{"Today", 1984, 6, 1, QDate(2024, 6, 1), " (35岁,6月1日)"},
        GregorianTextCase{"FourDaysLeft", 1989, 3, 15, QDate(2024, 3, 11), " (35岁,3月15日－还剩4天)"},
        GregorianTextCase{"AcrossNewYear", 1989, 1, 2, QDate(2023, 12, 30), " (35岁,1月2日－还剩3天)"},
        GregorianTextCase{"LeapDayInLeapYear", 1988, 2, 29, QDate(2024, 2, 27), " (35岁,2月29日－还剩2天)"},
        GregorianTextCase{"LeapDayInCommonYear", 1988, 2, 29, QDate(2024, 12, 28), "1988-2-29 (错误)"}),
    [](const ::testing::TestParamInfo<GregorianTextCase>& testParam) {
        // Each case's name becomes the suffix of its test name.
        return std::string(testParam.param.name);
    });

TEST(BirthdayDateTextTest, GregorianAndLunarForms)
{
    // A Gregorian date is written plainly; the lunar argument is left empty.
    EXPECT_EQ(ReminderTexts::BirthdayDateText(3, 15, 0, true, {}), QStringLiteral("3月15日"));
    const LunarDate same{2024, 4, 25, 0};
    const QDate g = oracle().gregorianOf(same);
    // Lunar 2024 ordinary 4/25 exists as given, so no note follows the date.
    EXPECT_EQ(ReminderTexts::BirthdayDateText(4, 25, 0, false, same),
              QStringLiteral("%1月%2日－农历四月廿五").arg(g.month()).arg(g.day()));
    // Differing only in the leap flag is enough for the note.
    const LunarDate leap{2023, 2, 10, 1};
    const QDate gl = oracle().gregorianOf(leap);
    EXPECT_EQ(ReminderTexts::BirthdayDateText(2, 10, 0, false, leap),
              QStringLiteral("%1月%2日－农历闰二月初十(注：实际生日二月初十,今年无此生日)")
                  .arg(gl.month())
                  .arg(gl.day()));
}
