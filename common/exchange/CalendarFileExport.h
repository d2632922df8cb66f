#pragma once

#include <QString>

class TADOQuery;
class TDM1;

// Writes every row of `query` as vCard contacts or as an iCalendar file, through a
// temporary file that replaces the target only when complete. Failures are shown here;
// on success `message` holds the closing text. The query ends on its first row.
bool WriteVCardFile(TDM1& dm, TADOQuery& query, const QString& fileName, QString& message);
// `years`: lunar years written per lunar birthday; the alarms come NotifyDays ahead.
bool WriteICalendarFile(TDM1& dm, TADOQuery& query, const QString& fileName, int years, QString& message);
