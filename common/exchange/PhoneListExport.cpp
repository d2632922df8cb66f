/*
 * Reads each row of the query into a BirthdayRow and hands its name and TelNum1 to
 * PhoneListWriter, which drops repeats, writes the lines and builds the report.
 */
#include "common/exchange/PhoneListExport.h"

#include "common/database/BirthdayRowReader.h"
#include "common/database/EDatabaseError.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/exchange/ExchangeTexts.h"
#include "common/exchange/PhoneListWriter.h"
#include "common/exchange/QueryScrollPause.h"

bool WritePhoneList(TDM1& dm, TADOQuery& query, const QString& fileName, QString& message, bool csv)
{
    const QueryScrollPause pause(dm, query);
    PhoneListWriter writer(fileName, csv);
    if (!writer.begin())
        return false;
    int rows = 0;
    try {
        const BirthdayRowReader reader(query);
        query.First();
        // This count, which includes rows without a number, is the number of people the closing
        // message checks its totals against.
        rows = query.RecordCount();
        for (int i = 0; i < rows; ++i) {
            const BirthdayRow person = reader.read();
            const PhoneEntry entry{person.name, person.telNum1};
            if (!writer.add(entry))
                break;
            query.Next();
        }
    } catch (const EDatabaseError&) {
        InfoMessage(ExchangeTexts::writeFailed());
        // Returning here leaves the temporary file uncommitted, so the target file stays as it
        // was.
        return false;
    }
    if (!writer.finish())
        return false;
    message = writer.doneMessage(rows);
    return true;
}
