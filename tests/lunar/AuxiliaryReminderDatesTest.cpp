// The days of the auxiliary reminders of a newborn, on fixed days through the clock.

#include "common/services/AuxiliaryReminderDates.h"

#include "platform/Clock.h"

#include <cctype>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

namespace {

using Stored = AuxiliaryReminderDates::Stored;
using Target = AuxiliaryReminderDates::Target;

// Values for the first field of Stored, which picks the calendar that the year, month and day are
// read in.
constexpr bool kGregorian = true;
constexpr bool kLunar = false;

std::ostream& operator<<(std::ostream& out, const Stored& s)
{
    // Prints the calendar letter, then year/month/day; for example {kLunar, 2020, -4, 10} prints
    // as "l2020/-4/10", since the lunar cases write a leap month as a negative month number.
    return out << (s.gregorian ? "g" : "l") << s.year << '/' << s.month << '/' << s.day;
}

// Turns a result into one string so that EXPECT_EQ can compare and print whole targets without
// needing an equality operator on Target. An empty optional becomes "none", so a case that expects
// std::nullopt passes only when the call also returns nothing.
std::string describe(const std::optional<Target>& t)
{
    if (!t)
        return "none";
    std::ostringstream out;
    out << t->day.toString(Qt::ISODate).toStdString() << " stored " << t->stored;
    return out.str();
}

// months 0 means the hundredth day.
struct DateCase
{
    const char* title;
    Stored birth;
    int months;
    // Empty when the birth date is impossible or outside the lunar calendar.
    std::optional<Target> expected;
};

// gtest prints a parameter through this overload in failure output; the title alone is enough to
// identify the case.
void PrintTo(const DateCase& c, std::ostream* out)
{
    *out << c.title;
}

// For lunar results the Gregorian day and the stored date differ, so both are given separately.
std::optional<Target> target(QDate day, Stored stored)
{
    return Target{day, stored};
}

// A Gregorian result stores the same year, month and day as its QDate.
std::optional<Target> gregorianTarget(int y, int m, int d)
{
    return Target{QDate(y, m, d), Stored{kGregorian, y, m, d}};
}

class AuxiliaryReminderDay : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(AuxiliaryReminderDay, FollowsTheBirthsCalendar)
{
    const DateCase& c = GetParam();
    // Both functions return an optional, so valid and impossible births go through the same single
    // comparison.
    const std::optional<Target> got = c.months == 0 ? AuxiliaryReminderDates::hundredDays(c.birth)
                                                    : AuxiliaryReminderDates::monthsLater(c.birth, c.months);
    EXPECT_EQ(describe(got), describe(c.expected)) << c.title;
}

// The hundredth day counts the birth as day one: from 1 March, 31 March is day 31, 30 April day
// 61, 31 May day 92, so 8 June is day 100. Month steps clamp to the target month's last day, so 31
// January plus one month is 29 February in 2024 and 28 February in 2023. Lunar steps count a leap
// month as a month of its own, so lunar 2020 4/10 plus one month is leap 4/10, which falls on
// 2020-06-01.
INSTANTIATE_TEST_SUITE_P(
    Newborn, AuxiliaryReminderDay,
    ::testing::Values(
        DateCase{
            "hundredth day of 1 March is 8 June", {kGregorian, 2024, 3, 1}, 0, gregorianTarget(2024, 6, 8)},
        DateCase{"hundredth day crosses the year", {kGregorian, 2023, 11, 1}, 0, gregorianTarget(2024, 2, 8)},
        DateCase{"hundredth day of a lunar birth is Gregorian",
                 {kLunar, 2020, -4, 1},
                 0,
                 gregorianTarget(2020, 8, 30)},
        DateCase{"full month of 31 January is the last of February in a leap year",
                 {kGregorian, 2024, 1, 31},
                 1,
                 gregorianTarget(2024, 2, 29)},
        DateCase{"full month of 31 January in a common year",
                 {kGregorian, 2023, 1, 31},
                 1,
                 gregorianTarget(2023, 2, 28)},
        DateCase{"half year crosses the year", {kGregorian, 2024, 8, 31}, 6, gregorianTarget(2025, 2, 28)},
        DateCase{"nine months keep the day", {kGregorian, 2024, 5, 15}, 9, gregorianTarget(2025, 2, 15)},
        DateCase{"lunar full month steps into the leap month",
                 {kLunar, 2020, 4, 10},
                 1,
                 target(QDate(2020, 6, 1), {kLunar, 2020, -4, 10})},
        DateCase{"lunar full month out of the leap month",
                 {kLunar, 2020, -4, 15},
                 1,
                 target(QDate(2020, 7, 5), {kLunar, 2020, 5, 15})},
        DateCase{"lunar half year counts the leap month as a month",
                 {kLunar, 2020, 4, 10},
                 6,
                 target(QDate(2020, 10, 26), {kLunar, 2020, 9, 10})},
        DateCase{"lunar half year from the leap month",
                 {kLunar, 2020, -4, 15},
                 6,
                 target(QDate(2020, 11, 29), {kLunar, 2020, 10, 15})},
        DateCase{"lunar day 30 into a 29-day leap month becomes its last day",
                 {kLunar, 2020, 4, 30},
                 1,
                 target(QDate(2020, 6, 20), {kLunar, 2020, -4, 29})},
        DateCase{"lunar day 30 into a 29-day month",
                 {kLunar, 2024, 11, 30},
                 1,
                 target(QDate(2025, 1, 28), {kLunar, 2024, 12, 29})},
        DateCase{"lunar full month crosses the lunar new year",
                 {kLunar, 2023, 12, 15},
                 1,
                 target(QDate(2024, 2, 24), {kLunar, 2024, 1, 15})},
        DateCase{"beyond the lunar calendar", {kLunar, 2100, 12, 1}, 1, std::nullopt},
        DateCase{"29 February of a common year", {kGregorian, 2023, 2, 29}, 0, std::nullopt},
        DateCase{"29 February of a common year, months", {kGregorian, 2023, 2, 29}, 1, std::nullopt},
        DateCase{"zero year", {kGregorian, 0, 1, 1}, 0, std::nullopt},
        DateCase{"zero month", {kGregorian, 2024, 0, 1}, 1, std::nullopt},
        DateCase{"zero day", {kGregorian, 2024, 1, 0}, 6, std::nullopt},
        DateCase{"Gregorian month 13", {kGregorian, 2024, 13, 1}, 1, std::nullopt},
        DateCase{"negative Gregorian month", {kGregorian, 2024, -4, 1}, 0, std::nullopt},
        DateCase{"lunar year before the calendar", {kLunar, 1899, 1, 1}, 0, std::nullopt},
        DateCase{"lunar year after the calendar", {kLunar, 2101, 1, 1}, 1, std::nullopt},
        DateCase{"lunar day 30 in a 29-day month", {kLunar, 2024, 1, 30}, 0, std::nullopt},
        DateCase{"lunar day 30 in a 29-day month, months", {kLunar, 2024, 1, 30}, 1, std::nullopt},
        DateCase{"a leap month the year lacks", {kLunar, 2020, -5, 1}, 1, std::nullopt},
        DateCase{"lunar month 13", {kLunar, 2020, 13, 1}, 6, std::nullopt},
        DateCase{"lunar day 0", {kLunar, 2020, 1, 0}, 0, std::nullopt}),
    [](const ::testing::TestParamInfo<DateCase>& testParam) {
        // gtest accepts only letters, digits and underscores in parameter names, so every other
        // character of the title becomes an underscore. Two titles that map to the same name would
        // clash.
        std::string name;
        for (const char* p = testParam.param.title; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

struct PassedCase
{
    QDateTime now;
    QDate day;
    // Whether hasPassed should report the day as gone at that moment.
    bool passed;
};

void PrintTo(const PassedCase& c, std::ostream* out)
{
    *out << c.now.toString(Qt::ISODate).toStdString() << " for " << c.day.toString(Qt::ISODate).toStdString();
}

class AuxiliaryReminderPassed : public ::testing::TestWithParam<PassedCase>
{
protected:
    // Clears the time this test injected so that later tests in the binary don't run on it.
    void TearDown() override { Clock::setNow(QDateTime()); }
};

TEST_P(AuxiliaryReminderPassed, OnceTheDayHasBegun)
{
    const PassedCase& c = GetParam();
    Clock::setNow(c.now);
    EXPECT_EQ(AuxiliaryReminderDates::hasPassed(c.day), c.passed)
        << c.now.toString(Qt::ISODate).toStdString() << " " << c.day.toString(Qt::ISODate).toStdString();
}

// The cases place the turn just after midnight: at 00:00 of the day itself hasPassed is still
// false, at 00:00:01 it is true, and a moment a year earlier is false.
INSTANTIATE_TEST_SUITE_P(
    Newborn, AuxiliaryReminderPassed,
    ::testing::Values(PassedCase{QDateTime(QDate(2024, 6, 7), QTime(23, 59, 59)), QDate(2024, 6, 8), false},
                      PassedCase{QDateTime(QDate(2024, 6, 8), QTime(0, 0)), QDate(2024, 6, 8), false},
                      PassedCase{QDateTime(QDate(2024, 6, 8), QTime(0, 0, 1)), QDate(2024, 6, 8), true},
                      PassedCase{QDateTime(QDate(2024, 6, 8), QTime(10, 30)), QDate(2024, 6, 8), true},
                      PassedCase{QDateTime(QDate(2024, 6, 9), QTime(0, 0)), QDate(2024, 6, 8), true},
                      PassedCase{QDateTime(QDate(2023, 6, 9), QTime(12, 0)), QDate(2024, 6, 8), false}));

struct KeysCase
{
    QDate today;
    // The expected keys are year * 840 + month * 70 + day, e.g. 2024-06-08 gives 2024 * 840 + 420
    // + 8. A year's largest key (month 12, day 31, which is 871 above year * 840) stays below the
    // next year's smallest (911 above it), so keys sort like dates.
    qint64 gregorian;
    qint64 lunar;
};

void PrintTo(const KeysCase& c, std::ostream* out)
{
    *out << c.today.toString(Qt::ISODate).toStdString();
}

class ExpiredReminderKeys : public ::testing::TestWithParam<KeysCase>
{
protected:
    void TearDown() override { Clock::setNow(QDateTime()); }
};

TEST_P(ExpiredReminderKeys, CountYearsAs840AndMonthsAs70)
{
    const KeysCase& c = GetParam();
    // The hour is arbitrary; only the date of the clock should affect the keys.
    Clock::setNow(QDateTime(c.today, QTime(9, 0)));
    const AuxiliaryReminderDates::TodayKeys keys = AuxiliaryReminderDates::todayKeys();
    EXPECT_EQ(keys.gregorian, c.gregorian);
    EXPECT_EQ(keys.lunar, c.lunar);
}

// 2024-03-15 is lunar 2024 二月初六; 2020-06-01 is the tenth of the leap fourth month, whose
// key is that of the ordinary fourth month; 2024-01-15 is still lunar 2023.
INSTANTIATE_TEST_SUITE_P(
    Newborn, ExpiredReminderKeys,
    ::testing::Values(KeysCase{QDate(2024, 3, 15), 2024 * 840 + 3 * 70 + 15, 2024 * 840 + 2 * 70 + 6},
                      KeysCase{QDate(2020, 6, 1), 2020 * 840 + 6 * 70 + 1, 2020 * 840 + 4 * 70 + 10},
                      KeysCase{QDate(2024, 1, 15), 2024 * 840 + 1 * 70 + 15, 2023 * 840 + 12 * 70 + 5}));

TEST(ExpiredReminderKeys, OrderDatesLikeTheCalendar)
{
    // Year and month boundaries are where a multiplier that is too small would let a later date
    // sort first.
    EXPECT_LT(AuxiliaryReminderDates::dayKey(2024, 12, 31), AuxiliaryReminderDates::dayKey(2025, 1, 1));
    EXPECT_LT(AuxiliaryReminderDates::dayKey(2024, 1, 31), AuxiliaryReminderDates::dayKey(2024, 2, 1));
    EXPECT_EQ(AuxiliaryReminderDates::dayKey(2024, 6, 8), 2024 * 840 + 6 * 70 + 8);
}

} // namespace
