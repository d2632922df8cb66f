#pragma once

#include "common/exchange/BirthdayRow.h"

#include <QList>
#include <QString>

class TADOQuery;
class TDM1;

// The notifier's reading of the database.
namespace NotifierDatabase {
// The rows of an open query, every row from the first.
QList<BirthdayRow> ReadRows(TADOQuery& query);
// Runs the due-birthday query for today into `query` (NotifyDays ahead, no name filter).
void RunDueQuery(TDM1& dm, TADOQuery& query, const QString& orderstr);
} // namespace NotifierDatabase
