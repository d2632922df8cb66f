#pragma once

#include <QString>
#include <functional>

class TADOQuery;
class TDM1;

// Writes every row of `query` as a record file (".ntd", or CSV when `csv`). The data
// module's row-change hook is off while the rows are walked and comes back afterwards,
// with the query on its first row. Failures are shown here; on success `message` holds
// the closing text for the caller to show.
bool WriteRecordFile(TDM1& dm, TADOQuery& query, const QString& fileName, QString& message, bool csv);

// Called with the rows written so far and the rows in all: first with none, now and then
// on the way, last with all. False cancels the export: the target stays as it was and
// nothing is shown.
using ExportProgress = std::function<bool(int done, int total)>;
bool WriteRecordFile(TDM1& dm, TADOQuery& query, const QString& fileName, QString& message, bool csv,
                     const ExportProgress& progress);

// Writes the current row of the record query as a ".ntd" file, without moving the query.
bool WriteCurrentRecordFile(TDM1& dm, const QString& fileName, QString& message);
