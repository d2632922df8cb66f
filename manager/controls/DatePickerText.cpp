/*
 * Pure text and arithmetic for the date picker: it builds the shown string, types digits into one
 * field, normalises a finished field and steps a date, all within years 100..9999. The widget
 * keeps the fields and calls these one at a time; nothing here keeps state.
 */
#include "manager/controls/DatePickerText.h"

#include <algorithm>

namespace DatePickerText {

QDate minDate()
{
    return QDate(100, 1, 1);
}

QDate maxDate()
{
    return QDate(9999, 12, 31);
}

QDate clampToRange(const QDate& date)
{
    // An invalid date passes through unchanged, so callers can still tell "no date" apart from a
    // clamped one.
    if (!date.isValid())
        return date;
    return std::clamp(date, minDate(), maxDate());
}

QString zeroPad(int value, int digits)
{
    qint64 base = 1;
    // Example: zeroPad(2024, 4) computes 10000 + 2024 = 12024, and dropping the leading 1 gives
    // "2024".
    for (int i = 0; i < digits; ++i)
        base *= 10;
    return QString::number(base + value).mid(1);
}

namespace {

QString blankPadded(int value, int width)
{
    // Right-aligned with spaces to the given width: 5 in width 2 gives " 5".
    return QStringLiteral("%1").arg(value, width);
}

QString part(int value, int width, bool leadZero)
{
    return leadZero ? zeroPad(value, width) : blankPadded(value, width);
}

QString emptyText(const DateTextStyle& style)
{
    const QString four(4, style.space);
    const QString two(2, style.space);
    // The empty form keeps the same positions as a date: four space characters, a mark, two, a
    // mark, two.
    if (style.format == TDateDisplayFormat::dfShort)
        return four + style.separator + two + style.separator + two;
    return four + QStringLiteral("年") + two + QStringLiteral("月") + two + QStringLiteral("日");
}

} // namespace

QString buildDateText(const PickerFields& fields, bool isNull, const DateTextStyle& style)
{
    if (isNull)
        return emptyText(style);
    const QString y = part(fields.year, 4, style.leadZero);
    const QString m = part(std::abs(fields.month), 2, style.leadZero);
    const QString d = part(fields.day, 2, style.leadZero);
    if (style.format == TDateDisplayFormat::dfShort)
        return y + style.separator + m + style.separator + d;
    // The leap mark replaces 月 with a single character of its own, so the day still starts at
    // character 8.
    const bool leap = style.mode == TShowMode::smLunar && fields.isLeap == 1;
    const QString monthMark = leap ? QStringLiteral("闰") : QStringLiteral("月");
    return y + QStringLiteral("年") + m + monthMark + d + QStringLiteral("日");
}

int fieldStart(int field)
{
    switch (field) {
    case Month:
        return 5;
    case Day:
        return 8;
    default:
        return 0;
    }
}

int fieldLength(int field)
{
    return field == Year ? 4 : 2;
}

int freshValue(int field)
{
    return field == Year ? 1000 : 10;
}

int typeDigit(int field, int current, int digit)
{
    switch (field) {
    case Year:
        // A year over 999 is full, so the next digit starts it again; freshValue's 1000 makes the
        // first digit replace the shown year. Typing 2, 0, 2, 4 gives 2, 20, 202, 2024.
        return current > 999 ? digit : current * 10 + digit;
    case Month:
        // Only 0 or 1 can lead a two-digit month: 1 then 2 gives 12, while 1 then 5 gives 5.
        if ((current == 0 || current == 1) && digit <= 2)
            return current * 10 + digit;
        return digit;
    default:
        // Days take a second digit after 0..2, and after 3 only 0 or 1: 3 then 1 gives 31, while 3
        // then 5 gives 5.
        if (current >= 0 && current <= 2)
            return current * 10 + digit;
        if (current == 3 && digit <= 1)
            return 30 + digit;
        return digit;
    }
}

int normaliseField(int field, int value)
{
    switch (field) {
    case Year:
        // Short years: 24 becomes 2024, 85 becomes 1985 and 0 becomes 2000; anything from 100 up
        // is kept.
        if (value <= 30)
            return 2000 + value;
        if (value < 100)
            return 1900 + value;
        return value;
    case Month:
        return std::clamp(value, 1, 12);
    default:
        return std::clamp(value, 1, 31);
    }
}

int gregorianMonthDays(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

QDate stepGregorianYear(const QDate& date, int step)
{
    const int year = std::clamp(date.year() + step, 100, 9999);
    // The day is clamped to the month's length in the new year: 2024-02-29 one year on is
    // 2025-02-28.
    const int day = std::min(date.day(), gregorianMonthDays(year, date.month()));
    return QDate(year, date.month(), day);
}

QDate stepGregorianMonth(const QDate& date, int step)
{
    int year = date.year();
    int month = date.month() + step;
    // Past December goes to January of the next year, except in 9999 where December stays; before
    // January works the same way, held at year 100. Example: 2024-01-31 plus one month gives
    // 2024-02-29.
    if (month > 12) {
        if (year < 9999) {
            ++year;
            month = 1;
        } else {
            month = 12;
        }
    } else if (month < 1) {
        if (year > 100) {
            --year;
            month = 12;
        } else {
            month = 1;
        }
    }
    const int day = std::min(date.day(), gregorianMonthDays(year, month));
    return QDate(year, month, day);
}

QDate stepDay(const QDate& date, int step)
{
    // The day is added first and the result is clamped, so 9999-12-31 plus one stays 9999-12-31.
    return clampToRange(date.addDays(step));
}

} // namespace DatePickerText
