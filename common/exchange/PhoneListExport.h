#pragma once

#include <QString>

class TADOQuery;
class TDM1;

// Writes the mobile number (TelNum1) of every row of `query`, each number once, as a TXT
// list or, when `csv`, each followed by ",". The row-change hook and the query's scroll
// event are off meanwhile; the query ends on its first row. Failures are shown here; on
// success `message` holds the closing text.
bool WritePhoneList(TDM1& dm, TADOQuery& query, const QString& fileName, QString& message, bool csv);
