/*
 * Pairs a Gregorian date with its lunar date, taking today from the clock when asked.
 */
#include "notifier/ReminderToday.h"

#include "platform/Clock.h"

ReminderToday ReminderToday::take()
{
    return of(Clock::today());
}

ReminderToday ReminderToday::of(const QDate& date)
{
    ReminderToday today;
    today.date = date;
    today.lunar = ReminderCalendar::lunarOf(date);
    return today;
}
