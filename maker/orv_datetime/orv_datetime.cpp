/*
 * Converts between Gregorian dates and lunar dates held in a generated year table, and does
 * arithmetic on lunar months and on second counts. Each table row gives a year's first day as days
 * since 1970-01-01, a mask of its 30-day months and its leap month. A closing row after the last
 * year marks the end of the range. Lunar dates are resolved to a row plus a 0-based month index,
 * and day offsets come from counting the long months before that index. Invalid or out-of-range
 * input returns 0, and the converters and incPMonth also zero any non-null outputs.
 */
#include "maker/orv_datetime/orv_datetime.h"

#include "CivilDays.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <iterator>

namespace {

// The field order must match the initialisers LunarTableGen writes: first day, mask, leap month.
struct LunarYearRow
{
    int32_t firstDay;    // days since 1970-01-01 of month 1, day 1
    uint16_t longMonths; // bit i set: the i-th month of the year, in order, has 30 days
    uint8_t leapMonth;   // 0, or the month number the leap month follows
};

#include "LunarTable.inc"

constexpr int32_t kYearCount = kLastLunarYear - kFirstLunarYear + 1;
static_assert(std::size(kLunarYears) == static_cast<size_t>(kYearCount) + 1,
              "the table ends with one closing row");
constexpr int32_t kFirstDay = kLunarYears[0].firstDay;
constexpr int32_t kEndDay = kLunarYears[kYearCount].firstDay; // first day after the table

constexpr int32_t MonthCount(const LunarYearRow& row)
{
    return row.leapMonth ? 13 : 12;
}

constexpr int32_t MonthLength(const LunarYearRow& row, int32_t index)
{
    // index runs 0 to 12. With longMonths 0x5, months 0 and 2 have 30 days and the rest 29.
    return 29 + static_cast<int32_t>((row.longMonths >> index) & 1u);
}

// Months of all years before each year, so that a month step is one subtraction and one
// search instead of a walk through the years.
constexpr auto kMonthsBefore = [] {
    // before[i] counts the months in all years before table index i, and before[kYearCount] is the
    // total. Years of 12 and 13 months start {0, 12, 25, ...}.
    std::array<int32_t, kYearCount + 1> before{};
    for (int32_t i = 0; i < kYearCount; ++i)
        before[i + 1] = before[i] + MonthCount(kLunarYears[i]);
    return before;
}();

int32_t DaysBeforeMonth(const LunarYearRow& row, int32_t index)
{
    // 29 days per earlier month plus one per earlier long month. With mask 0b1011 and index 3,
    // that is 87 + 2 = 89.
    return 29 * index + std::popcount(static_cast<unsigned>(row.longMonths) & ((1u << index) - 1u));
}

const LunarYearRow* RowOfYear(int32_t year)
{
    if (year < kFirstLunarYear || year > kLastLunarYear)
        return nullptr;
    return &kLunarYears[year - kFirstLunarYear];
}

// Position of a month within its year (0-based, leap month included), or -1 when the
// year has no such month.
int32_t MonthIndex(const LunarYearRow& row, int32_t month, int32_t leap)
{
    // A leap month sits right after its namesake, and later months shift by one. With leapMonth 4,
    // month 4 is index 3, leap 4 is index 4 and month 5 is index 5. A leap value other than 0 or 1
    // is refused.
    if (month < 1 || month > 12)
        return -1;
    if (leap == 1)
        return row.leapMonth == month ? month : -1;
    if (leap != 0)
        return -1;
    return month - 1 + (row.leapMonth != 0 && month > row.leapMonth ? 1 : 0);
}

void MonthOfIndex(const LunarYearRow& row, int32_t index, int32_t* month, int32_t* leap)
{
    const int32_t leapMonth = row.leapMonth;
    // Inverse of MonthIndex. With leapMonth 4, index 4 gives month 4 leap 1, and index 5 gives
    // month 5.
    if (leapMonth == 0 || index < leapMonth) {
        *month = index + 1;
        *leap = 0;
    } else {
        *month = index == leapMonth ? leapMonth : index;
        *leap = index == leapMonth ? 1 : 0;
    }
}

// Table index of the year holding the day number; the caller keeps it within the table.
int32_t YearIndexOfDay(int32_t dayNumber)
{
    // A mean lunar year is within a day of a Gregorian one, so the estimate lands on the
    // right year or its neighbour.
    int32_t index = static_cast<int32_t>(int64_t{dayNumber - kFirstDay} * 10000 / 3652425);
    // The clamp keeps a poor estimate at either end inside the table. The closing row stops the
    // upward walk because the caller keeps dayNumber below kEndDay.
    index = std::clamp(index, int32_t{0}, kYearCount - 1);
    while (kLunarYears[index + 1].firstDay <= dayNumber)
        ++index;
    while (kLunarYears[index].firstDay > dayNumber)
        --index;
    return index;
}

struct LunarPlace
{
    const LunarYearRow* row;
    int32_t monthIndex;
};

// The month of a lunar date, with the day checked against the month's length; row is
// null when the date does not exist.
LunarPlace PlaceOf(int32_t year, int32_t month, int32_t day, int32_t leap)
{
    const LunarYearRow* row = RowOfYear(year);
    if (!row)
        return {nullptr, -1};
    const int32_t index = MonthIndex(*row, month, leap);
    // The day is checked against the actual month length, so day 30 of a 29-day month does not
    // exist.
    if (index < 0 || day < 1 || day > MonthLength(*row, index))
        return {nullptr, -1};
    return {row, index};
}

// Writes one value through every non-null pointer, using a fold over the pack.
template <typename... T> void Store(int32_t value, T*... outs)
{
    ((outs ? void(*outs = value) : void()), ...);
}

void Put(int32_t* out, int32_t value)
{
    if (out)
        *out = value;
}

int64_t Saturate(bool overflowed, int64_t value, bool towardsMax)
{
    if (!overflowed)
        return value;
    return towardsMax ? INT64_MAX : INT64_MIN;
}

constexpr int64_t kSecondsPerDay = 86400;
// The first second of 0001-01-01 through the last second of 9999-12-31. The bounds are negative
// before 1970.
constexpr int64_t kFirstMinuteTime = int64_t{orv::DaysFromCivil(1, 1, 1)} * kSecondsPerDay;
constexpr int64_t kLastMinuteTime =
    int64_t{orv::DaysFromCivil(9999, 12, 31)} * kSecondsPerDay + kSecondsPerDay - 1;

int64_t FloorDiv(int64_t a, int64_t b)
{
    // Rounds toward negative infinity. FloorDiv(-1, 86400) is -1, so second -1 falls on 1969-12-31
    // at 23:59:59, where plain division would give day 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

extern "C" {

int32_t GDateToPDate(int32_t year, int32_t month, int32_t day, int32_t* lunarYear, int32_t* lunarMonth,
                     int32_t* lunarDay, int32_t* leap)
{
    if (!orv::IsGregorianDate(year, month, day)) {
        Store(0, lunarYear, lunarMonth, lunarDay, leap);
        return 0;
    }
    const int32_t dayNumber = orv::DaysFromCivil(year, month, day);
    if (dayNumber < kFirstDay || dayNumber >= kEndDay) {
        Store(0, lunarYear, lunarMonth, lunarDay, leap);
        return 0;
    }
    const int32_t yearIndex = YearIndexOfDay(dayNumber);
    const LunarYearRow& row = kLunarYears[yearIndex];
    const int32_t offset = dayNumber - row.firstDay;
    // Months are 29 or 30 days, so the mean length lands within one month of the answer.
    int32_t index = std::min(offset * 100 / 2953, MonthCount(row) - 1);
    while (DaysBeforeMonth(row, index) > offset)
        --index;
    while (index + 1 < MonthCount(row) && DaysBeforeMonth(row, index + 1) <= offset)
        ++index;
    int32_t m = 0, l = 0;
    MonthOfIndex(row, index, &m, &l);
    Put(lunarYear, kFirstLunarYear + yearIndex);
    Put(lunarMonth, m);
    // The day is 1-based: offset minus the days before its month, plus one.
    Put(lunarDay, offset - DaysBeforeMonth(row, index) + 1);
    Put(leap, l);
    return 1;
}

int32_t PDateToGDate(int32_t lunarYear, int32_t lunarMonth, int32_t lunarDay, int32_t leap, int32_t* year,
                     int32_t* month, int32_t* day)
{
    const LunarPlace place = PlaceOf(lunarYear, lunarMonth, lunarDay, leap);
    if (!place.row) {
        Store(0, year, month, day);
        return 0;
    }
    // First day of the year, plus the days before the month, plus the day minus one.
    const orv::CivilDate date = orv::CivilFromDays(
        place.row->firstDay + DaysBeforeMonth(*place.row, place.monthIndex) + lunarDay - 1);
    Put(year, date.year);
    Put(month, date.month);
    Put(day, date.day);
    return 1;
}

int32_t PDateIsValid(int32_t lunarYear, int32_t lunarMonth, int32_t lunarDay, int32_t leap)
{
    return PlaceOf(lunarYear, lunarMonth, lunarDay, leap).row ? 1 : 0;
}

int32_t getPMonthDays(int32_t lunarYear, int32_t lunarMonth, int32_t leap)
{
    const LunarYearRow* row = RowOfYear(lunarYear);
    const int32_t index = row ? MonthIndex(*row, lunarMonth, leap) : -1;
    // Returns 0 for a year outside the table or a month the year does not have.
    return index < 0 ? 0 : MonthLength(*row, index);
}

int32_t incPMonth(int32_t* lunarYear, int32_t* lunarMonth, int32_t* lunarDay, int32_t* leap, int32_t months,
                  int32_t /*flag*/)
{
    if (!lunarYear || !lunarMonth || !lunarDay || !leap)
        return 0;
    const LunarYearRow* row = RowOfYear(*lunarYear);
    const int32_t index = row ? MonthIndex(*row, *lunarMonth, *leap) : -1;
    // The absolute month number in int64, so a large months argument cannot overflow. Leap months
    // count as ordinary steps; the last argument is ignored.
    const int64_t target =
        index < 0 ? -1 : int64_t{kMonthsBefore[*lunarYear - kFirstLunarYear]} + index + months;
    // Any day from 1 to 30 is accepted here, whatever the current month's length.
    if (index < 0 || *lunarDay < 1 || *lunarDay > 30 || target < 0 || target >= kMonthsBefore[kYearCount]) {
        Store(0, lunarYear, lunarMonth, lunarDay, leap);
        return 0;
    }
    const auto after =
        std::upper_bound(kMonthsBefore.begin(), kMonthsBefore.end(), static_cast<int32_t>(target));
    const int32_t yearIndex = static_cast<int32_t>(after - kMonthsBefore.begin()) - 1;
    const LunarYearRow& targetRow = kLunarYears[yearIndex];
    const int32_t targetIndex = static_cast<int32_t>(target) - kMonthsBefore[yearIndex];
    *lunarYear = kFirstLunarYear + yearIndex;
    MonthOfIndex(targetRow, targetIndex, lunarMonth, leap);
    *lunarDay = std::min(*lunarDay, MonthLength(targetRow, targetIndex));
    return 1;
}

int32_t DaysBetweenPDate(int32_t year1, int32_t month1, int32_t day1, int32_t leap1, int32_t year2,
                         int32_t month2, int32_t day2, int32_t leap2)
{
    const LunarPlace first = PlaceOf(year1, month1, day1, leap1);
    const LunarPlace second = PlaceOf(year2, month2, day2, leap2);
    if (!first.row || !second.row)
        return 0;
    // Both day numbers omit the same minus one, which cancels. The result is positive when the
    // second date is later, and also 0 when either date is invalid.
    const int32_t dayNumber1 = first.row->firstDay + DaysBeforeMonth(*first.row, first.monthIndex) + day1;
    const int32_t dayNumber2 = second.row->firstDay + DaysBeforeMonth(*second.row, second.monthIndex) + day2;
    return dayNumber2 - dayNumber1;
}

int64_t EncodeMinuteTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                         int32_t second)
{
    if (!orv::IsGregorianDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return 0;
    // Seconds since 1970-01-01 00:00:00 with no time zone. Invalid fields return 0, the same value
    // as that instant.
    return int64_t{orv::DaysFromCivil(year, month, day)} * kSecondsPerDay + int64_t{hour} * 3600 +
           int64_t{minute} * 60 + second;
}

int64_t secondsDelta(int64_t a, int64_t b)
{
    int64_t delta = 0;
    const bool overflowed = __builtin_sub_overflow(a, b, &delta);
    // a - b can overflow only when the signs differ. For b < 0 the true difference lies above
    // INT64_MAX.
    return Saturate(overflowed, delta, b < 0);
}

int64_t IncSecond(int64_t value, int64_t seconds)
{
    int64_t sum = 0;
    const bool overflowed = __builtin_add_overflow(value, seconds, &sum);
    // Saturation goes toward the sign of the step.
    return Saturate(overflowed, sum, seconds > 0);
}

int64_t IncMinute(int64_t value, int64_t minutes)
{
    int64_t seconds = 0;
    // Minutes beyond about 1.5e17 overflow the multiplication and saturate directly.
    if (__builtin_mul_overflow(minutes, int64_t{60}, &seconds))
        return minutes > 0 ? INT64_MAX : INT64_MIN;
    return IncSecond(value, seconds);
}

int32_t DecodeMinuteTime(int64_t value, int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                         int32_t* minute, int32_t* second)
{
    if (value < kFirstMinuteTime || value > kLastMinuteTime) {
        Store(0, year, month, day, hour, minute, second);
        return 0;
    }
    const int64_t days = FloorDiv(value, kSecondsPerDay);
    // value is within range and days is floored, so secondOfDay lies in 0..86399 even for times
    // before 1970.
    const int32_t secondOfDay = static_cast<int32_t>(value - days * kSecondsPerDay);
    const orv::CivilDate date = orv::CivilFromDays(static_cast<int32_t>(days));
    Put(year, date.year);
    Put(month, date.month);
    Put(day, date.day);
    Put(hour, secondOfDay / 3600);
    Put(minute, secondOfDay / 60 % 60);
    Put(second, secondOfDay % 60);
    return 1;
}

} // extern "C"
