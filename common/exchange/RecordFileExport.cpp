#include "common/exchange/RecordFileExport.h"

#include "common/database/BirthdayRowReader.h"
#include "common/database/EDatabaseError.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/exchange/ExchangeTexts.h"
#include "common/exchange/QueryScrollPause.h"
#include "common/exchange/RecordFileWriter.h"

namespace {

bool writeRows(RecordFileWriter& writer, TADOQuery& query)
{
    const BirthdayRowReader reader(query);
    query.First();
    const int rows = query.RecordCount();
    for (int i = 0; i < rows; ++i) {
        if (!writer.add(reader.read()))
            return false;
        query.Next();
    }
    return true;
}

} // namespace

bool WriteRecordFile(TDM1& dm, TADOQuery& query, const QString& fileName, QString& message, bool csv)
{
    const QueryScrollPause pause(dm, query);
    RecordFileWriter writer(fileName, csv);
    if (!writer.begin(message))
        return false;
    try {
        if (!writeRows(writer, query))
            return false; // shown by the writer, which drops its temporary file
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
