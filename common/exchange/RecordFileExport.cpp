/*
 * Writes the rows of a query, or the current row of the record query, to a record file through
 * RecordFileWriter. WriteRecordFile holds a QueryScrollPause for its whole run, so the row-change
 * hooks stay off while writeRows moves the query and come back on every return path. Database
 * errors raised while reading rows are caught and shown as a write failure. WriteCurrentRecordFile
 * reads one row without a pause and writes it as ".ntd".
 */
#include "common/exchange/RecordFileExport.h"

#include "common/database/BirthdayRowReader.h"
#include "common/database/EDatabaseError.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/exchange/ExchangeTexts.h"
#include "common/exchange/QueryScrollPause.h"
#include "common/exchange/RecordFileWriter.h"

namespace {

// With 1200 rows, progress is called with (0,1200), (500,1200), (1000,1200) and (1200,1200).
constexpr int kProgressEveryRows = 500;

enum class Walk
{
    Written,
    Failed,
    Cancelled
};

Walk writeRows(RecordFileWriter& writer, TADOQuery& query, const ExportProgress& progress)
{
    const BirthdayRowReader reader(query);
    query.First();
    // The count is read once after First(), so the loop runs exactly that many times.
    const int rows = query.RecordCount();
    if (progress && !progress(0, rows))
        return Walk::Cancelled;
    for (int i = 0; i < rows; ++i) {
        // The check is skipped at row 0 because the call before the loop already reported it.
        if (progress && i > 0 && i % kProgressEveryRows == 0 && !progress(i, rows))
            return Walk::Cancelled;
        if (!writer.add(reader.read()))
            return Walk::Failed;
        query.Next();
    }
    if (progress)
        progress(rows, rows);
    return Walk::Written;
}

} // namespace

bool WriteRecordFile(TDM1& dm, TADOQuery& query, const QString& fileName, QString& message, bool csv)
{
    return WriteRecordFile(dm, query, fileName, message, csv, ExportProgress());
}

bool WriteRecordFile(TDM1& dm, TADOQuery& query, const QString& fileName, QString& message, bool csv,
                     const ExportProgress& progress)
{
    // Declared before the writer, so it is destroyed after it and restores the hooks last.
    const QueryScrollPause pause(dm, query);
    RecordFileWriter writer(fileName, csv);
    if (!writer.begin(message))
        return false;
    try {
        // A failure was shown by the writer; both ways it drops its temporary file.
        if (writeRows(writer, query, progress) != Walk::Written)
            return false;
    } catch (const EDatabaseError&) {
        InfoMessage(ExchangeTexts::writeFailed());
        return false; // the writer drops its temporary file
    }
    if (!writer.finish())
        return false;
    message = writer.doneMessage();
    return true;
}

bool WriteCurrentRecordFile(TDM1& dm, const QString& fileName, QString& message)
{
    RecordFileWriter writer(fileName, false);
    if (!writer.begin(message))
        return false;
    BirthdayRow row;
    try {
        // Only the current row is read; the query is never moved.
        row = BirthdayRowReader(dm.RecordQuery).read();
    } catch (const EDatabaseError&) {
        InfoMessage(ExchangeTexts::writeFailed());
        return false;
    }
    if (!writer.add(row) || !writer.finish())
        return false;
    message = ExchangeTexts::currentExportDone(row.name) + ExchangeTexts::replacedNote(writer.replaced());
    return true;
}
