/*
 * Thin wrappers over the orv_datetime lunar functions that stop a date the calendar lacks before
 * it reaches them.
 */
#include "notifier/ReminderCalendar.h"

#include "maker/orv_datetime/orv_datetime.h"

namespace ReminderCalendar {

LunarDate lunarOf(const QDate& date)
{
    return LunarOfDate(date);
}

QDate gregorianOf(const LunarDate& lunar)
{
    // An invalid lunar date yields a null QDate and never reaches DateOfLunar.
    if (!isValid(lunar))
        return QDate();
    return DateOfLunar(lunar);
}

bool isValid(const LunarDate& lunar)
{
    // PDateIsValid counts as success only when it returns exactly 1.
    return PDateIsValid(lunar.year, lunar.month, lunar.day, lunar.leap) == 1;
}

LunarDate addDays(const LunarDate& lunar, int days)
{
    if (!isValid(lunar))
        return LunarDate();
    return LunarAddDays(lunar, days);
}

LunarDate nextMonth(const LunarDate& lunar)
{
    LunarDate next = lunar;
    // incPMonth works on a copy; any result other than 1 gives a null LunarDate, and the caller's
    // date stays untouched.
    if (incPMonth(&next.year, &next.month, &next.day, &next.leap, 1, 1) != 1)
        return LunarDate();
    return next;
}

int daysBetween(const LunarDate& from, const LunarDate& to)
{
    // Neither date is checked here, unlike gregorianOf and addDays.
    return DaysBetweenPDate(from.year, from.month, from.day, from.leap, to.year, to.month, to.day, to.leap);
}

QString monthDayText(int month, int day, int leap)
{
    return LunarMonthDayText(month, day, leap);
}

} // namespace ReminderCalendar
