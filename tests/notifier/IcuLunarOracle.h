#pragma once

#include "notifier/ReminderCalendar.h"

#include <QDate>
#include <QHash>
#include <QList>

// An independent lunar calendar for the checks, built on ICU's Chinese calendar rather
// than the maker's tables: every Gregorian day of a range with its lunar date.
class IcuLunarOracle
{
public:
    IcuLunarOracle(int firstGregorianYear, int lastGregorianYear);

    LunarDate lunarOf(const QDate& date) const;
    QDate gregorianOf(const LunarDate& lunar) const;           // invalid when no such day in range
    int monthLength(int lunarYear, int month, int leap) const; // 0 when the month does not occur
    QDate lastDayOfLunarYear(int lunarYear) const;
    // The first month of a lunar year (ordinary months only) with the given length.
    int firstOrdinaryMonthWithLength(int lunarYear, int length) const;
    // The leap month of a lunar year, 0 when it has none.
    int leapMonthOf(int lunarYear) const;

private:
    QDate m_first;
    QList<LunarDate> m_days;
    QHash<quint64, QDate> m_byLunar;
};

// 一 .. 十二, and 初一 .. 三十: spelled out here, not taken from the code under test.
QString oracleMonthName(int month);
QString oracleDayName(int day);
QString oracleMonthDayText(int month, int day, int leap);

// Whether a stored birthday (a negative lunar month is a leap month) is kept on `date`, read
// straight from the rule: the same day, or the month's last day when the month is shorter
// than the birthday's day; a leap month the year lacks counts as its ordinary month.
bool oracleObservedOn(const IcuLunarOracle& oracle, bool gregorian, int month, int day, const QDate& date);
