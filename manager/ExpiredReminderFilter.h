#pragma once

#include "common/services/AuxiliaryReminderDates.h"

#include <QString>

class TDM1;

// The auxiliary reminders whose day has passed: records named as reminders ("辅助" or
// "100天" in the name) whose stored date lies before today, a Gregorian one against
// today's Gregorian date and a lunar one against today's lunar date. The condition is SQL
// written by the program from two numbers; no text the user typed reaches it.
namespace ExpiredReminderFilter {

QString condition(const AuxiliaryReminderDates::TodayKeys& keys);

// Reopens the record query on the expired reminders of today (Clock), shows the result
// through the data module's scroll event, and returns the condition it used, for the batch
// delete window. Throws EDatabaseError.
QString setexpiredaux(TDM1& dm);

} // namespace ExpiredReminderFilter
