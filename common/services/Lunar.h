#pragma once

#include "common/services/EConvertError.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Lunar calendar helpers over liborv_datetime, shared by both programs.
//
// A lunar date is year, month 1..12, day 1..30 and a leap flag (1 = the leap month after
// the month of the same number). The database's negative month for a leap month is
// converted by the callers. The calendar covers lunar 1900..2100, Gregorian
// 1900-01-31..2101-01-28; outside it the conversions give the null LunarDate (all zeros).

struct LunarDate
{
    int year = 0;
    int month = 0;
    int day = 0;
    int leap = 0;

    bool isNull() const { return year == 0 && month == 0 && day == 0 && leap == 0; }
    bool operator==(const LunarDate&) const = default;
};

// The lunar date of a day; null for an invalid date or one outside the calendar.
LunarDate LunarOfDate(const QDate& date);

// The Gregorian day of a lunar date. Throws EConvertError when the lunar date does not
// exist (test with PDateIsValid first where that can happen).
QDate DateOfLunar(int year, int month, int day, int leap);
QDate DateOfLunar(const LunarDate& date);

// The lunar date `days` days after (before, when negative) the given one. Throws
// EConvertError when the given date does not exist; null when the result leaves the
// calendar.
LunarDate LunarAddDays(const LunarDate& date, int days);

// Today's local date from the program clock, never with a time of day.
QDate TodayDate();

// "闰四月十五", "十二月初一"; a month outside 1..12 shows as "?", a day outside 1..30 as
// the number and "日" ("?月31日"). Only a leap flag of exactly 1 adds "闰".
QString LunarMonthDayText(int month, int day, int leap);

// The short text under a day number in the month calendar: the month name ("八月",
// "闰二月") on the first day of a lunar month, the day name ("初九") on every other day;
// empty outside the calendar.
QString LunarCellText(const QDate& date);

// The notifier's 64-bit time value of a date and time (milliseconds dropped); see
// EncodeMinuteTime in liborv_datetime.
qint64 MinuteTimeOf(const QDateTime& dateTime);

// Names indexed by the month (1..12) and the day (1..30); entry 0 is empty so that the
// number itself is the index.
const QStringList& LunarMonthNames();
const QStringList& LunarDayNames();
