#pragma once

#include "common/services/Lunar.h"

#include <QDate>
#include <QString>

// The lunar calendar operations the reminder needs, in one place so that the reminder code
// reads as plain date arithmetic. None of them throws: a date the calendar does not have
// comes back as an invalid QDate or a null LunarDate.
namespace ReminderCalendar {
LunarDate lunarOf(const QDate& date);
// The Gregorian day of a lunar date; invalid when the calendar has no such day.
QDate gregorianOf(const LunarDate& lunar);
bool isValid(const LunarDate& lunar);
LunarDate addDays(const LunarDate& lunar, int days);
// One lunar month on, the year carried across the lunar new year; null when impossible.
LunarDate nextMonth(const LunarDate& lunar);
// Days from `from` to `to`, positive when `to` is later.
int daysBetween(const LunarDate& from, const LunarDate& to);
// 三月初五, 闰四月初一 and so on.
QString monthDayText(int month, int day, int leap);
} // namespace ReminderCalendar
