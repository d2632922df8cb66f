/*
 * Finds the day a stored birthday is kept in a given year, and the next such day on or after a
 * date. inYear sends Gregorian birthdays to gregorianIn and lunar ones to lunarIn. Both clamp the
 * stored day into the month's length, and they mark the result as substitute or impossible. next
 * searches in the calendar of the birthday: lunar years come from LunarOfDate(today). due narrows
 * next to a window of days.
 */
#include "common/services/ObservedBirthday.h"

#include "maker/orv_datetime/orv_datetime.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The longest a Gregorian month is in any year (February: 29).
int longestGregorianMonth(int month)
{
    // 2001 is a common year, so February would give 28 there; the explicit case gives 29. Example:
    // month 4 gives 30, so day 31 of April is marked impossible.
    return month == 2 ? 29 : QDate(2001, month, 1).daysInMonth();
}

} // namespace

std::optional<ObservedBirthday> ObservedBirthday::inYear(const Stored& stored, int year)
{
    return stored.gregorian ? gregorianIn(stored, year) : lunarIn(stored, year);
}

std::optional<ObservedBirthday> ObservedBirthday::gregorianIn(const Stored& stored, int year)
{
    if (stored.month < 1 || stored.month > 12)
        return std::nullopt;
    const int length = QDate(year, stored.month, 1).daysInMonth();
    ObservedBirthday observed;
    observed.impossible = stored.day < 1 || stored.day > longestGregorianMonth(stored.month);
    // Example: 29 February in 2023 has length 28, so day 28 is used, with substitute true and
    // impossible false.
    const int day = std::clamp(stored.day, 1, length);
    observed.substitute = day != stored.day;
    observed.date = QDate(year, stored.month, day);
    // Guards against a date QDate rejects, such as year 0, which QDate does not have.
    if (!observed.date.isValid())
        return std::nullopt;
    return observed;
}

std::optional<ObservedBirthday> ObservedBirthday::lunarIn(const Stored& stored, int lunarYear)
{
    const int month = std::abs(stored.month);
    if (month < 1 || month > 12)
        return std::nullopt;
    // A negative stored month asks for the leap month of that number.
    const int wantedLeap = stored.month < 0 ? 1 : 0;
    // A leap month the year lacks is kept in the ordinary month of the same number.
    int leap = wantedLeap;
    int length = getPMonthDays(lunarYear, month, leap);
    // A zero length for a leap month means this year lacks it. Example: stored -4 in a year with
    // no leap fourth month falls back to month 4, leap 0, and substitute becomes true.
    if (length == 0 && leap == 1) {
        leap = 0;
        length = getPMonthDays(lunarYear, month, leap);
    }
    if (length == 0)
        return std::nullopt; // outside the lunar calendar
    ObservedBirthday observed;
    // Lunar months run to 30 days at most, so day 31 is impossible but is still clamped into the
    // month.
    observed.impossible = stored.day < 1 || stored.day > 30;
    // Example: stored day 30 in a 29-day month gives day 29, with substitute true.
    const int day = std::clamp(stored.day, 1, length);
    observed.lunar = LunarDate{lunarYear, month, day, leap};
    observed.substitute = day != stored.day || leap != wantedLeap;
    // Tested first because DateOfLunar throws EConvertError for a lunar date that does not exist.
    if (PDateIsValid(lunarYear, month, day, leap) != 1)
        return std::nullopt;
    observed.date = DateOfLunar(observed.lunar);
    return observed;
}

std::optional<ObservedBirthday> ObservedBirthday::next(const Stored& stored, const QDate& today)
{
    int year = today.year();
    if (!stored.gregorian) {
        const LunarDate lunarToday = LunarOfDate(today);
        if (lunarToday.isNull())
            return std::nullopt;
        year = lunarToday.year;
    }
    // Last year's lies wholly before today; this year's may have passed already.
    for (const int y : {year, year + 1}) {
        const std::optional<ObservedBirthday> observed = inYear(stored, y);
        // Next year's birthday is tried only when this year's has no place or lies before today.
        if (observed && observed->date >= today)
            return observed;
    }
    return std::nullopt;
}

std::optional<ObservedBirthday> ObservedBirthday::due(const Stored& stored, const QDate& today, int days)
{
    std::optional<ObservedBirthday> observed = next(stored, today);
    // Example: today 1 March, birthday 6 March. With days 5, daysTo is 5 and the birthday is due;
    // with days 4 it is not. A birthday on today (daysTo 0) is always due.
    if (!observed || today.daysTo(observed->date) > days)
        return std::nullopt;
    return observed;
}
