#pragma once

#include "manager/controls/DatePickerText.h"

#include <QDate>
#include <QString>

// The picker's calls into the lunar calendar library. The library covers lunar years
// 1900..2100 only; outside it every call here answers "no date" (fields 0, an invalid
// QDate, false), and the picker keeps its value.
namespace PickerLunar {

// Lunar year, month, day and leap flag of a day; all 0 outside the library's range.
PickerFields fromDate(const QDate& date);
// The Gregorian day of a lunar date, or an invalid QDate when it does not exist.
QDate toDate(const PickerFields& lunar);
bool isValid(const PickerFields& lunar);
// 29 or 30; 0 when the year has no such month.
int monthDays(int year, int month, int isLeap);
// Moves the date by step lunar months (a leap month counts as its own month). False,
// with the fields unchanged, when the result is outside the library's range.
bool stepMonth(PickerFields& lunar, int step);
// The year field stepped: same month and leap flag in the new year, the day clamped to
// that month's length. A leap flag the new year does not have falls back to the ordinary
// month of that number. An invalid QDate when the year has no such date at all.
QDate stepYear(const PickerFields& lunar, int step);
// The text under a day number in the month calendar (month name on a lunar first day).
QString cellText(const QDate& date);

} // namespace PickerLunar
