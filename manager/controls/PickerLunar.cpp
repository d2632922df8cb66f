/*
 * A thin adapter from the picker's fields to the lunar calendar library. Each call passes the
 * month as its absolute value. A library result of 1 means success; anything else becomes an
 * invalid date or false.
 */
#include "manager/controls/PickerLunar.h"

#include "common/services/Lunar.h"
#include "maker/orv_datetime/orv_datetime.h"

#include <algorithm>

namespace PickerLunar {

PickerFields fromDate(const QDate& date)
{
    const LunarDate lunar = LunarOfDate(date);
    return PickerFields{lunar.year, lunar.month, lunar.day, lunar.leap};
}

QDate toDate(const PickerFields& lunar)
{
    int32_t y = 0, m = 0, d = 0;
    // The library writes the Gregorian date through the pointers; only a return of 1 means they
    // hold a date.
    if (PDateToGDate(lunar.year, std::abs(lunar.month), lunar.day, lunar.isLeap, &y, &m, &d) != 1)
        return QDate();
    return QDate(y, m, d);
}

bool isValid(const PickerFields& lunar)
{
    return PDateIsValid(lunar.year, std::abs(lunar.month), lunar.day, lunar.isLeap) == 1;
}

int monthDays(int year, int month, int isLeap)
{
    return getPMonthDays(year, std::abs(month), isLeap);
}

bool stepMonth(PickerFields& lunar, int step)
{
    int32_t y = lunar.year, m = std::abs(lunar.month), d = lunar.day, leap = lunar.isLeap;
    // The library works on copies, so the caller's fields change only on success.
    if (incPMonth(&y, &m, &d, &leap, step, 1) != 1)
        return false;
    lunar = PickerFields{y, m, d, leap};
    return true;
}

QDate stepYear(const PickerFields& lunar, int step)
{
    PickerFields next = lunar;
    next.month = std::abs(lunar.month);
    next.year = std::clamp(lunar.year + step, 100, 9999);
    int days = monthDays(next.year, next.month, next.isLeap);
    // When the new year lacks the leap month, the ordinary month of the same number is used
    // instead.
    if (days == 0 && next.isLeap == 1) {
        next.isLeap = 0;
        days = monthDays(next.year, next.month, 0);
    }
    if (days == 0)
        return QDate();
    // Example: day 30 in a 29-day month becomes 29.
    next.day = std::min(next.day, days);
    return toDate(next);
}

QString cellText(const QDate& date)
{
    return LunarCellText(date);
}

} // namespace PickerLunar
