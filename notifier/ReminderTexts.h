#pragma once

#include "common/services/ObservedBirthday.h"
#include "notifier/ReminderCalendar.h"
#include "notifier/ReminderToday.h"
#include "notifier/tlistiteminfo.h"

#include <QString>

// The per-person texts of the reminder page. Months are passed as their magnitude; `leap`
// is 1 when the stored month was negative.
namespace ReminderTexts {
// The age at the coming birthday as AgeText counts it; 0 or less has no text.
int Age(const tlistiteminfo& item, const ReminderToday& today);
// "35岁," / "1周岁," / "" for the age at the coming birthday.
QString AgeText(const tlistiteminfo& item, const ReminderToday& today);
// " (35岁,3月15日－还剩4天)"; kept on another day, the actual one follows in a note:
// " (35岁,2月28日(注：实际生日2月29日,今年无此生日)－还剩3天)". "1988-2-30 (错误)" for a day no
// year has.
QString GregorianDayText(const QString& ageText, int year, int month, int day, const ReminderToday& today);
// `notified` is the lunar date (with its year) of the item's coming birthday, its notify_date.
QString LunarDayText(const QString& ageText, int month, int day, int leap, const LunarDate& notified,
                     const ReminderToday& today);
// The month and day of a birthday; for a lunar one the Gregorian day of `second` with its
// lunar text, and a note naming the actual birthday when `second` differs from it.
QString BirthdayDateText(int month, int day, int leap, bool gregorian, const LunarDate& second);
// The date text of an item on the page, whichever calendar it uses.
QString ItemDateText(const tlistiteminfo& item, const QString& ageText, const ReminderToday& today);
// The date text of a missed birthday (its notify_date lies before today): the age it
// turned and its day as on that day's page, then how long ago: " (35岁,3月15日－已过4天)".
QString MissedDateText(const tlistiteminfo& item, const ReminderToday& today);
} // namespace ReminderTexts
