#pragma once

#include <QString>

class TADOQuery;
class TDM1;

// Writes every row of `query` as a record file (".ntd", or CSV when `csv`). The data
// module's row-change hook is off while the rows are walked and comes back afterwards,
// with the query on its first row. Failures are shown here; on success `message` holds
// the closing text for the caller to show.
bool WriteRecordFile(TDM1& dm, TADOQuery& query, const QString& fileName, QString& message, bool csv);

// Writes the current row of the record query as a ".ntd" file, without moving the query.
bool WriteCurrentRecordFile(TDM1& dm, const QString& fileName, QString& message);
