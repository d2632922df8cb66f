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
};
