/*
 * Exports the rows of a BirthDay query to a vCard or iCalendar file. readRows reads every row
 * while a QueryScrollPause is held, the writer turns the rows into bytes, and writeWhole creates,
 * writes and commits an ExchangeFile. Each failure shows one information box and returns false; on
 * success, the caller's message gets a summary with the counts.
 */
#include "common/exchange/CalendarFileExport.h"

#include "common/database/BirthdayRowReader.h"
#include "common/database/EDatabaseError.h"
#include "common/dialogs/Dialogs.h"
#include "common/exchange/ExchangeFile.h"
#include "common/exchange/ExchangeTexts.h"
#include "common/exchange/ICalendarWriter.h"
#include "common/exchange/QueryScrollPause.h"
#include "common/exchange/VCardWriter.h"
#include "common/settings/TAppSettings.h"
#include "platform/Clock.h"

#include <optional>

namespace {

std::optional<QList<BirthdayRow>> readRows(TDM1& dm, TADOQuery& query)
{
    // The pause lasts for the whole read, including when a database error is caught.
    const QueryScrollPause pause(dm, query);
    try {
        return BirthdayRowReader(query).readAll();
    } catch (const EDatabaseError&) {
        InfoMessage(ExchangeTexts::writeFailed());
        return std::nullopt;
    }
}

bool writeWhole(const QString& fileName, const QByteArray& bytes)
{
    ExchangeFile file(fileName);
    if (!file.create()) {
        InfoMessage(ExchangeTexts::createFailed(fileName));
        return false;
    }
    // commit runs only after a successful write, so a failed write is never committed.
    if (!file.write(bytes) || !file.commit()) {
        InfoMessage(ExchangeTexts::writeFailed());
        return false;
    }
    return true;
}

} // namespace

bool WriteVCardFile(TDM1& dm, TADOQuery& query, const QString& fileName, QString& message)
{
    const std::optional<QList<BirthdayRow>> rows = readRows(dm, query);
    if (!rows || !writeWhole(fileName, VCardWriter::cards(*rows)))
        return false;
    message = ExchangeTexts::contactsDone(int(rows->size()));
    return true;
}

bool WriteICalendarFile(TDM1& dm, TADOQuery& query, const QString& fileName, int years, QString& message)
{
    const std::optional<QList<BirthdayRow>> rows = readRows(dm, query);
    if (!rows)
        return false;
    ICalendarWriter::Options options;
    options.today = Clock::today();
    options.stamp = Clock::now();
    options.years = years;
    options.notifyDays = dm.Settings().NotifyDays;
    // calendar fills in events and people as it builds the text; they are read only after the file
    // has been written.
    int events = 0;
    int people = 0;
    if (!writeWhole(fileName, ICalendarWriter::calendar(*rows, options, &events, &people)))
        return false;
    message = ExchangeTexts::calendarDone(people, events);
    return true;
}
