/*
 * Wraps the lunar calendar library for the rest of the program. It converts Gregorian dates to
 * lunar dates and back, steps lunar dates by days, and renders lunar month and day names as
 * Chinese text. Converting to Gregorian throws EConvertError when the result is no real date.
 * Converting from an invalid QDate returns an empty LunarDate instead.
 */
#include "common/services/Lunar.h"

#include "maker/orv_datetime/orv_datetime.h"
#include "platform/Clock.h"

namespace {

// Throwing here, rather than returning an invalid QDate, lets callers that read stored dates catch
// bad data as EConvertError.
QDate EncodeDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        throw EConvertError("Invalid argument to date encode");
    return date;
}

} // namespace

LunarDate LunarOfDate(const QDate& date)
{
    LunarDate lunar;
    // An invalid date skips the converter and gives a default LunarDate.
    if (!date.isValid())
        return lunar;
    GDateToPDate(date.year(), date.month(), date.day(), &lunar.year, &lunar.month, &lunar.day, &lunar.leap);
    return lunar;
}

QDate DateOfLunar(int year, int month, int day, int leap)
{
    int gYear = 0, gMonth = 0, gDay = 0;
    // If the converter leaves the outputs at zero, QDate(0, 0, 0) is invalid and EncodeDate
    // throws.
    PDateToGDate(year, month, day, leap, &gYear, &gMonth, &gDay);
    return EncodeDate(gYear, gMonth, gDay);
}

QDate DateOfLunar(const LunarDate& date)
{
    return DateOfLunar(date.year, date.month, date.day, date.leap);
}

LunarDate LunarAddDays(const LunarDate& date, int days)
{
    // Steps through the Gregorian date, so month lengths and leap months are handled by the
    // converters. It throws whatever DateOfLunar throws.
    return LunarOfDate(DateOfLunar(date).addDays(days));
}

QDate TodayDate()
{
    return Clock::today();
}

// Month 4, day 10 with leap 1 gives "闰四月初十". Out-of-range values give "?月" or digits such as
// "31日".
QString LunarMonthDayText(int month, int day, int leap)
{
    QString text = leap == 1 ? QStringLiteral("闰") : QString();
    text += month >= 1 && month <= 12 ? LunarMonthNames().at(month) : QStringLiteral("?");
    text += QStringLiteral("月");
    if (day >= 1 && day <= 30)
        text += LunarDayNames().at(day);
    else
        text += QString::number(day) + QStringLiteral("日");
    return text;
}

QString LunarCellText(const QDate& date)
{
    const LunarDate lunar = LunarOfDate(date);
    if (lunar.isNull())
        return {};
    // The first day of a month shows the month's name, for example "闰四月", instead of "初一".
    if (lunar.day != 1)
        return LunarDayNames().at(lunar.day);
    return (lunar.leap == 1 ? QStringLiteral("闰") : QString()) + LunarMonthNames().at(lunar.month) +
           QStringLiteral("月");
}

qint64 MinuteTimeOf(const QDateTime& dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // Seconds are passed along too; EncodeMinuteTime decides what it does with them.
    return EncodeMinuteTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

// Entry 0 is empty so that a month or day number indexes its own name.
const QStringList& LunarMonthNames()
{
    // Built once on first use, then shared by every caller.
    static const QStringList names =
        QStringList{QString()} +
        QStringLiteral("一 二 三 四 五 六 七 八 九 十 十一 十二").split(QLatin1Char(' '));
    return names;
}

const QStringList& LunarDayNames()
{
    static const QStringList names =
        QStringList{QString()} + QStringLiteral("初一 初二 初三 初四 初五 初六 初七 初八 初九 初十 "
                                                "十一 十二 十三 十四 十五 十六 十七 十八 十九 二十 "
                                                "廿一 廿二 廿三 廿四 廿五 廿六 廿七 廿八 廿九 三十")
                                     .split(QLatin1Char(' '));
    return names;
}
