/*
 * Tests the C-style conversion functions of orv_datetime, which return 1 or 0 and write through
 * out pointers, against every day of the data file and against published dates. Lunar and
 * Gregorian wrap the out-pointer calls as value functions. Months reduces the file to an ordered
 * month list that is the reference for month steps. Invalid-input cases check that failing calls
 * return 0, zero each output they were given and skip null pointers. Minute-time cases check that
 * encoded values count seconds and saturate at the int64 limits.
 */
#include "LunarYearsFile.h"
#include "maker/orv_datetime/orv_datetime.h"

#include <QDateTime>
#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

const LunarYearsFile& File()
{
    // EXPECT rather than ASSERT because an ASSERT macro can only return from a void function; a
    // read error is reported and the test goes on with whatever days were read.
    const LunarYearsFile& file = LunarYearsFile::instance();
    EXPECT_TRUE(file.error.isEmpty()) << file.error.toStdString();
    return file;
}

LunarDate Lunar(const QDate& date)
{
    // -1 in every field shows in a failure which fields the call left unwritten.
    LunarDate lunar{-1, -1, -1, -1};
    GDateToPDate(date.year(), date.month(), date.day(), &lunar.year, &lunar.month, &lunar.day, &lunar.leap);
    return lunar;
}

QDate Gregorian(const LunarDate& lunar)
{
    int year = -1, month = -1, day = -1;
    PDateToGDate(lunar.year, lunar.month, lunar.day, lunar.leap, &year, &month, &day);
    // Failed conversions write zeros to all three outputs, which here become a null QDate.
    return year == 0 && month == 0 && day == 0 ? QDate() : QDate(year, month, day);
}

std::string Text(const LunarDate& d)
{
    return std::to_string(d.year) + (d.leap ? "-leap" : "-") + std::to_string(d.month) + "-" +
           std::to_string(d.day);
}

// The months of the file in order, each with its length: the reference for month steps.
struct FileMonth
{
    int year, month, leap, length;
};

std::vector<FileMonth> Months()
{
    std::vector<FileMonth> months;
    // Only day-1 rows start a month, and each day row carries its month's length.
    for (const LunarDay& day : File().days)
        if (day.lunar.day == 1)
            months.push_back({day.lunar.year, day.lunar.month, day.lunar.leap, day.monthLength});
    return months;
}

} // namespace

TEST(OrvDatetime, EveryDayOfTheCalendarConvertsBothWaysAsTheFileSays)
{
    const auto& days = File().days;
    ASSERT_FALSE(days.empty());
    // The table must start on the first supported day and reach at least the end of 2100, so the
    // loop below covers the full range.
    EXPECT_EQ(days.front().gregorian, QDate(1900, 1, 31));
    EXPECT_GE(days.back().gregorian, QDate(2100, 12, 31));
    for (const LunarDay& day : days) {
        const std::string where = day.gregorian.toString(Qt::ISODate).toStdString() + " = " + Text(day.lunar);
        ASSERT_EQ(Lunar(day.gregorian), day.lunar) << where;
        ASSERT_EQ(Gregorian(day.lunar), day.gregorian) << where;
        ASSERT_EQ(PDateIsValid(day.lunar.year, day.lunar.month, day.lunar.day, day.lunar.leap), 1) << where;
        ASSERT_EQ(getPMonthDays(day.lunar.year, day.lunar.month, day.lunar.leap), day.monthLength) << where;
        // On a month's last day the next day number must be rejected, which pins the month length
        // from both sides.
        if (day.lunar.day == day.monthLength) {
            ASSERT_EQ(PDateIsValid(day.lunar.year, day.lunar.month, day.lunar.day + 1, day.lunar.leap), 0)
                << where;
        }
    }
}

TEST(OrvDatetime, LeapFlagIsValidOnlyForTheYearsLeapMonth)
{
    // Indexed by year, so 2101 slots make index 2100 valid. 0 marks a year without a leap month,
    // and since months run from 1 to 12, such a year accepts the leap flag for no month.
    std::vector<int> leapMonthOfYear(2101, 0);
    for (const LunarDay& day : File().days)
        if (day.lunar.leap)
            leapMonthOfYear[day.lunar.year] = day.lunar.month;
    for (int year = 1900; year <= 2100; ++year)
        for (int month = 1; month <= 12; ++month)
            ASSERT_EQ(PDateIsValid(year, month, 1, 1), leapMonthOfYear[year] == month ? 1 : 0)
                << year << " leap " << month;
}

struct TrickyDay
{
    const char* what;
    QDate gregorian;
    LunarDate lunar;
};

class TrickyDays : public ::testing::TestWithParam<TrickyDay>
{
};

TEST_P(TrickyDays, ConvertBothWays)
{
    // Each case converts in both directions, so an error in either table direction shows.
    EXPECT_EQ(Lunar(GetParam().gregorian), GetParam().lunar);
    EXPECT_EQ(Gregorian(GetParam().lunar), GetParam().gregorian);
}

// Published dates, independent of the data file.
INSTANTIATE_TEST_SUITE_P(
    Calendar, TrickyDays,
    ::testing::Values(TrickyDay{"first supported day", {1900, 1, 31}, {1900, 1, 1, 0}},
                      TrickyDay{"2033 month 11", {2033, 11, 22}, {2033, 11, 1, 0}},
                      TrickyDay{"2033 leap month 11", {2033, 12, 22}, {2033, 11, 1, 1}},
                      TrickyDay{"2033 month 12", {2034, 1, 20}, {2033, 12, 1, 0}},
                      TrickyDay{"2034 new year", {2034, 2, 19}, {2034, 1, 1, 0}},
                      TrickyDay{"2020 leap month 4", {2020, 5, 23}, {2020, 4, 1, 1}},
                      TrickyDay{"2020 month 5", {2020, 6, 21}, {2020, 5, 1, 0}},
                      TrickyDay{"2023 leap month 2", {2023, 3, 22}, {2023, 2, 1, 1}},
                      TrickyDay{"2023 month 3", {2023, 4, 20}, {2023, 3, 1, 0}},
                      TrickyDay{"2023 new year's eve, a 30th", {2024, 2, 9}, {2023, 12, 30, 0}},
                      TrickyDay{"2024 new year", {2024, 2, 10}, {2024, 1, 1, 0}},
                      TrickyDay{"2024 new year's eve, a 29th", {2025, 1, 28}, {2024, 12, 29, 0}},
                      TrickyDay{"2025 new year", {2025, 1, 29}, {2025, 1, 1, 0}}));

struct OutsideLunar
{
    const char* what;
    LunarDate lunar;
};

class OutsideLunarDates : public ::testing::TestWithParam<OutsideLunar>
{
};

TEST_P(OutsideLunarDates, AreInvalidAndConvertToNoDate)
{
    const LunarDate d = GetParam().lunar;
    EXPECT_EQ(PDateIsValid(d.year, d.month, d.day, d.leap), 0);
    // A 7 in each output shows that a failing call overwrites it with 0 rather than leaving it.
    int year = 7, month = 7, day = 7;
    EXPECT_EQ(PDateToGDate(d.year, d.month, d.day, d.leap, &year, &month, &day), 0);
    EXPECT_EQ(year, 0);
    EXPECT_EQ(month, 0);
    EXPECT_EQ(day, 0);
    // An invalid endpoint gives 0 days in either order, the same value as two equal dates.
    EXPECT_EQ(DaysBetweenPDate(d.year, d.month, d.day, d.leap, 2024, 1, 1, 0), 0);
    EXPECT_EQ(DaysBetweenPDate(2024, 1, 1, 0, d.year, d.month, d.day, d.leap), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Calendar, OutsideLunarDates,
    ::testing::Values(
        OutsideLunar{"year before the table", {1899, 12, 1, 0}},
        OutsideLunar{"year after the table", {2101, 1, 1, 0}},
        OutsideLunar{"date picker's first year", {100, 1, 1, 0}},
        OutsideLunar{"date picker's last year", {9999, 12, 30, 0}},
        OutsideLunar{"smallest year", {INT_MIN, 1, 1, 0}}, OutsideLunar{"largest year", {INT_MAX, 1, 1, 0}},
        OutsideLunar{"month 0", {2024, 0, 1, 0}}, OutsideLunar{"month 13", {2024, 13, 1, 0}},
        OutsideLunar{"negative month", {2020, -4, 1, 0}}, OutsideLunar{"huge month", {2024, INT_MAX, 1, 0}},
        OutsideLunar{"day 0", {2024, 1, 0, 0}}, OutsideLunar{"day 31", {2024, 1, 31, 0}},
        OutsideLunar{"negative day", {2024, 1, -1, 0}},
        OutsideLunar{"30th of a 29-day month", {2024, 12, 30, 0}},
        OutsideLunar{"leap flag in a year without leap month", {2024, 4, 1, 1}},
        OutsideLunar{"leap flag for another month", {2020, 5, 1, 1}},
        OutsideLunar{"leap flag 2", {2020, 4, 1, 2}}, OutsideLunar{"leap flag -1", {2020, 4, 1, -1}}));

TEST(OrvDatetime, MonthLengthIsZeroForMonthsTheYearDoesNotHave)
{
    // A month the year lacks has length 0 rather than an error value.
    EXPECT_EQ(getPMonthDays(2024, 4, 1), 0);
    EXPECT_EQ(getPMonthDays(2024, 0, 0), 0);
    EXPECT_EQ(getPMonthDays(2024, 13, 0), 0);
    EXPECT_EQ(getPMonthDays(1899, 12, 0), 0);
    EXPECT_EQ(getPMonthDays(2101, 1, 0), 0);
    EXPECT_EQ(getPMonthDays(INT_MIN, 1, 0), 0);
}

TEST(OrvDatetime, GregorianDaysOutsideTheCalendarGiveNoDate)
{
    // The day after the file's last day is passed as raw numbers, so it is out of range whether or
    // not it forms a valid Gregorian date.
    const QDate last = File().days.back().gregorian;
    const std::vector<std::vector<int>> outside = {
        {1900, 1, 30},      {last.year(), last.month(), last.day() + 1},
        {100, 1, 1},        {9999, 12, 31},
        {2023, 2, 29},      {2024, 13, 1},
        {2024, 0, 1},       {2024, 1, 0},
        {2024, 1, 32},      {2024, 4, 31},
        {INT_MIN, 1, 1},    {INT_MAX, 12, 31},
        {2024, INT_MIN, 1}, {2024, 1, INT_MAX}};
    for (const auto& g : outside) {
        // Sevens again show that every output is cleared to a default LunarDate on failure.
        LunarDate lunar{7, 7, 7, 7};
        EXPECT_EQ(GDateToPDate(g[0], g[1], g[2], &lunar.year, &lunar.month, &lunar.day, &lunar.leap), 0);
        EXPECT_EQ(lunar, LunarDate{}) << g[0] << "-" << g[1] << "-" << g[2];
    }
}

TEST(OrvDatetime, NullOutPointersAreSkipped)
{
    int day = 0;
    // Only the day is requested; 2024-02-10 is lunar new year's day, so it becomes 1.
    EXPECT_EQ(GDateToPDate(2024, 2, 10, nullptr, nullptr, &day, nullptr), 1);
    EXPECT_EQ(day, 1);
    EXPECT_EQ(PDateToGDate(2024, 1, 1, 0, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(GDateToPDate(1800, 1, 1, nullptr, nullptr, nullptr, nullptr), 0);
    // With null year, month, day and leap pointers, incPMonth has no date to step and returns 0.
    EXPECT_EQ(incPMonth(nullptr, nullptr, nullptr, nullptr, 1, 1), 0);
}

TEST(OrvDatetime, DaysBetweenMatchesTheGregorianDistance)
{
    const auto& days = File().days;
    // Pairs spread over the whole range, in both orders, across years and leap months.
    for (size_t i = 0; i < days.size(); i += 997) {
        // Strides of 997 and 4099, with a start shifted by (i * 7919) % 1013, scatter the pairs. j
        // can fall before i, which tests negative distances.
        for (size_t j = (i * 7919) % 1013; j < days.size(); j += 4099) {
            const LunarDate a = days[i].lunar, b = days[j].lunar;
            ASSERT_EQ(DaysBetweenPDate(a.year, a.month, a.day, a.leap, b.year, b.month, b.day, b.leap),
                      days[i].gregorian.daysTo(days[j].gregorian))
                << Text(a) << " to " << Text(b);
        }
    }
    EXPECT_EQ(DaysBetweenPDate(2023, 12, 30, 0, 2024, 1, 1, 0), 1);
    EXPECT_EQ(DaysBetweenPDate(2024, 1, 1, 0, 2023, 12, 30, 0), -1);
    // Lunar 2033-11-15 is 2033-12-06 and leap 11-15 is 2034-01-05, so the two dates lie one leap
    // month apart.
    EXPECT_EQ(DaysBetweenPDate(2033, 11, 15, 0, 2033, 11, 15, 1),
              QDate(2033, 12, 6).daysTo(QDate(2034, 1, 5)));
}

TEST(OrvDatetime, MonthStepsWalkThroughLeapMonthsAndAcrossYears)
{
    const auto months = Months();
    const int count = static_cast<int>(months.size());
    for (const int step : {1, -1, 6, 9, 13, -13}) {
        for (int i = 0; i < count; ++i) {
            const FileMonth& from = months[i];
            // Day 30 even in a 29-day month: the notifier steps on from a day the month lacks.
            LunarDate d{from.year, from.month, 30, from.leap};
            const int result = incPMonth(&d.year, &d.month, &d.day, &d.leap, step, 1);
            // A step of k from month i must land on month i + k of the file's list, counting leap
            // months. Day 30 is clamped to that month's length, so the expected day is to.length.
            const int target = i + step;
            // Steps off either end of the table fail and zero the date.
            if (target < 0 || target >= count) {
                ASSERT_EQ(result, 0);
                ASSERT_EQ(d, LunarDate{});
                continue;
            }
            const FileMonth& to = months[target];
            ASSERT_EQ(result, 1);
            ASSERT_EQ(d, (LunarDate{to.year, to.month, to.length, to.leap}))
                << from.year << "-" << from.month << (from.leap ? " leap" : "") << " step " << step;
        }
    }
}

TEST(OrvDatetime, MonthStepKeepsShortDaysAndIgnoresItsLastArgument)
{
    // 2033-11-15 plus one month is the leap eleventh month, still on day 15, whatever the last
    // argument is.
    LunarDate a{2033, 11, 15, 0}, b{2033, 11, 15, 0};
    incPMonth(&a.year, &a.month, &a.day, &a.leap, 1, 1);
    incPMonth(&b.year, &b.month, &b.day, &b.leap, 1, 0);
    EXPECT_EQ(a, (LunarDate{2033, 11, 15, 1}));
    EXPECT_EQ(b, a);
    LunarDate zero{2024, 3, 7, 0};
    // A step of 0 succeeds and leaves the date unchanged.
    EXPECT_EQ(incPMonth(&zero.year, &zero.month, &zero.day, &zero.leap, 0, 1), 1);
    EXPECT_EQ(zero, (LunarDate{2024, 3, 7, 0}));
}

TEST(OrvDatetime, MonthStepFromAMonthThatDoesNotExistGivesNoDate)
{
    // Starts that fail: a leap month the year lacks, years outside the table, month 13, days 31
    // and 0, and leap flag 2.
    const std::vector<LunarDate> starts = {{2024, 4, 1, 1},  {1899, 12, 1, 0}, {2024, 13, 1, 0},
                                           {2024, 1, 31, 0}, {2024, 1, 0, 0},  {9999, 1, 1, 0},
                                           {2024, 1, 1, 2}};
    for (LunarDate d : starts) {
        EXPECT_EQ(incPMonth(&d.year, &d.month, &d.day, &d.leap, 1, 1), 0);
        EXPECT_EQ(d, LunarDate{});
    }
    // The extreme steps fail instead of overflowing into a valid month.
    for (const int step : {INT_MAX, INT_MIN}) {
        LunarDate d{2024, 1, 1, 0};
        EXPECT_EQ(incPMonth(&d.year, &d.month, &d.day, &d.leap, step, 1), 0);
        EXPECT_EQ(d, LunarDate{});
    }
}

TEST(OrvDatetime, MinuteTimesCountSecondsOfTheWallClock)
{
    // UTC has no daylight-saving gaps, so secsTo gives the plain wall-clock distance the encoded
    // values are compared with. The cases include years 1 and 9999.
    const QDateTime base(QDate(2012, 1, 1), QTime(0, 0), Qt::UTC);
    const int64_t baseValue = EncodeMinuteTime(2012, 1, 1, 0, 0, 0);
    for (const QDateTime& t : {QDateTime(QDate(2012, 1, 1), QTime(0, 0, 1), Qt::UTC),
                               QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::UTC),
                               QDateTime(QDate(1999, 12, 31), QTime(12, 30, 5), Qt::UTC),
                               QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC),
                               QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)}) {
        const QDate d = t.date();
        const QTime h = t.time();
        const int64_t value =
            EncodeMinuteTime(d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second());
        EXPECT_EQ(secondsDelta(value, baseValue), base.secsTo(t)) << t.toString(Qt::ISODate).toStdString();
        int f[6] = {};
        EXPECT_EQ(DecodeMinuteTime(value, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]), 1);
        EXPECT_EQ(QDateTime(QDate(f[0], f[1], f[2]), QTime(f[3], f[4], f[5]), Qt::UTC), t);
        // Minute and second steps must agree: 90 minutes back equals 5400 seconds back.
        EXPECT_EQ(IncMinute(value, -90), IncSecond(value, -5400));
        EXPECT_EQ(secondsDelta(IncMinute(value, 2), value), 120);
    }
}

TEST(OrvDatetime, MinuteTimesRejectImpossibleFieldsAndSaturate)
{
    // Each field set has one impossible part: 29 February of a common year, hour 24, minute 60,
    // second 60, hour -1, or year 0 or 10000. The encoder returns 0 for each.
    for (const auto& f : std::vector<std::vector<int>>{{2023, 2, 29, 0, 0, 0},
                                                       {2024, 1, 1, 24, 0, 0},
                                                       {2024, 1, 1, 0, 60, 0},
                                                       {2024, 1, 1, 0, 0, 60},
                                                       {2024, 1, 1, -1, 0, 0},
                                                       {0, 12, 31, 0, 0, 0},
                                                       {10000, 1, 1, 0, 0, 0}})
        EXPECT_EQ(EncodeMinuteTime(f[0], f[1], f[2], f[3], f[4], f[5]), 0)
            << f[0] << "-" << f[1] << "-" << f[2];
    int year = 7;
    // A value beyond any encodable time fails to decode and zeroes the year it was given.
    EXPECT_EQ(DecodeMinuteTime(INT64_MAX, &year, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(year, 0);
    // The arithmetic saturates at the int64 limits instead of wrapping.
    EXPECT_EQ(secondsDelta(INT64_MIN, 1), INT64_MIN);
    EXPECT_EQ(secondsDelta(INT64_MAX, -1), INT64_MAX);
    EXPECT_EQ(IncSecond(INT64_MAX, 1), INT64_MAX);
    EXPECT_EQ(IncMinute(0, INT64_MIN), INT64_MIN);
    // INT64_MAX / 60 + 1 minutes is more seconds than int64 holds, so the result clamps to
    // INT64_MAX.
    EXPECT_EQ(IncMinute(1, INT64_MAX / 60 + 1), INT64_MAX);
}
