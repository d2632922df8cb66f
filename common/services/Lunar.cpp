#include "common/services/Lunar.h"

#include "maker/orv_datetime/orv_datetime.h"
#include "platform/Clock.h"

namespace {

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
    if (!date.isValid())
        return lunar;
    GDateToPDate(date.year(), date.month(), date.day(), &lunar.year, &lunar.month, &lunar.day, &lunar.leap);
    return lunar;
}

QDate DateOfLunar(int year, int month, int day, int leap)
{
    int gYear = 0, gMonth = 0, gDay = 0;
    PDateToGDate(year, month, day, leap, &gYear, &gMonth, &gDay);
    return EncodeDate(gYear, gMonth, gDay);
}

QDate DateOfLunar(const LunarDate& date)
{
    return DateOfLunar(date.year, date.month, date.day, date.leap);
}

LunarDate LunarAddDays(const LunarDate& date, int days)
{
    return LunarOfDate(DateOfLunar(date).addDays(days));
}

QDate TodayDate()
{
    return Clock::today();
}

QString LunarMonthDayText(int month, int day, int leap)
{
    QString text = leap == 1 ? QStringLiteral("润") : QString();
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
    if (lunar.day != 1)
        return LunarDayNames().at(lunar.day);
    return (lunar.leap == 1 ? QStringLiteral("润") : QString()) + LunarMonthNames().at(lunar.month) +
           QStringLiteral("月");
}

qint64 MinuteTimeOf(const QDateTime& dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    return EncodeMinuteTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

const QStringList& LunarMonthNames()
{
    static const QStringList names = {
        QString(),          QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
        QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"),
        QStringLiteral("八"), QStringLiteral("九"), QStringLiteral("十"), QStringLiteral("十一"),
        QStringLiteral("十二"),
    };
    return names;
}

const QStringList& LunarDayNames()
{
    static const QStringList names = {
        QString(),
        QStringLiteral("初一"), QStringLiteral("初二"), QStringLiteral("初三"), QStringLiteral("初四"),
        QStringLiteral("初五"), QStringLiteral("初六"), QStringLiteral("初七"), QStringLiteral("初八"),
        QStringLiteral("初九"), QStringLiteral("初十"), QStringLiteral("十一"), QStringLiteral("十二"),
        QStringLiteral("十三"), QStringLiteral("十四"), QStringLiteral("十五"), QStringLiteral("十六"),
        QStringLiteral("十七"), QStringLiteral("十八"), QStringLiteral("十九"), QStringLiteral("二十"),
        QStringLiteral("廿一"), QStringLiteral("廿二"), QStringLiteral("廿三"), QStringLiteral("廿四"),
        QStringLiteral("廿五"), QStringLiteral("廿六"), QStringLiteral("廿七"), QStringLiteral("廿八"),
        QStringLiteral("廿九"), QStringLiteral("三十"),
    };
    return names;
}
