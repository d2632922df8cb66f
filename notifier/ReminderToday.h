#pragma once

#include "notifier/ReminderCalendar.h"

#include <QDate>

// Today as the reminder sees it, taken once per build so that every person on one page is
// measured against the same day even when the build runs across midnight.
struct ReminderToday
{
    QDate date;
    LunarDate lunar; // month always positive; lunar.leap says whether today lies in a leap month

    static ReminderToday take(); // from the clock
    static ReminderToday of(const QDate& date);

    int dayKey() const { return date.month() * 35 + date.day(); }
    int lunarDayKey() const { return lunar.month * 35 + lunar.day; }
    // Today's lunar year, month and day + 1: the date a birthday on the next day of this
    // month would have. When tomorrow is not that date, today is the month's last day.
    LunarDate lunarDayPlusOne() const { return {lunar.year, lunar.month, lunar.day + 1, lunar.leap}; }
    bool isLastDayOfLunarMonth() const;
};
