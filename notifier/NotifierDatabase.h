#pragma once

#include "common/records/BirthdayRow.h"
#include "notifier/MissedDays.h"

#include <QList>
#include <QString>
#include <functional>

class TADOQuery;
class TDM1;

// The notifier's reading of the database.
namespace NotifierDatabase {
// The rows of an open query, every row from the first.
QList<BirthdayRow> ReadRows(TADOQuery& query);
// Runs the due-birthday query for today into `query` (NotifyDays ahead, no name filter).
void RunDueQuery(TDM1& dm, TADOQuery& query, const QString& orderstr);
// Runs the due-birthday query for the missed days into `query`: the people whose next
// observed birthday, seen from the first missed day, lies within those days.
void RunMissedQuery(TDM1& dm, TADOQuery& query, const MissedDays& days);
// The notifier's answer to a database the other program keeps busy (TDM1::OnDatabaseBusy):
// `retries` more tries without a word, each as long as the busy time-out, then give up, so
// that the run schedules the next one and ends instead of asking a user who did not start it.
std::function<bool()> QuietRetriesWhileBusy(int retries);
} // namespace NotifierDatabase
