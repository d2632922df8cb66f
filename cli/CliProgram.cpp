/*
 * Runs one brivano command. run parses the arguments into m_options and answers help and version
 * without touching the database. For every other command it opens a CliDatabase, using the
 * caller's askPassword hook if one is set, and dispatches to one handler per command. Each handler
 * reads m_options, writes machine output through write to the stream given at construction, sends
 * human messages through report, and returns a CliExit that run turns into the process exit code.
 * Database errors thrown by any handler are caught once in run and mapped to the busy or missing
 * status.
 */
#include "cli/CliProgram.h"

#include "cli/CliDatabase.h"
#include "cli/CliTexts.h"
#include "cli/DueReport.h"
#include "cli/RecordListing.h"
#include "common/database/EDatabaseError.h"
#include "common/database/RecordOperations.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/exchange/CalendarFileExport.h"
#include "common/exchange/ImportTexts.h"
#include "common/exchange/PhoneListExport.h"
#include "common/exchange/RecordFileExport.h"
#include "common/exchange/RecordFileReader.h"
#include "common/exchange/RecordImport.h"
#include "common/settings/TAppSettings.h"
#include "platform/Clock.h"

#include <QFileInfo>

namespace {

// Every human-readable message, errors included, takes this one route, so the output stream
// carries only what write sends.
void report(const QString& text)
{
    Dialogs::instance().message(Dialogs::Kind::Information, text);
}

// The scratch query goes back to its idle state however the command ends.
struct ScratchRelease
{
    TADOQuery& query;
    // Done in the destructor so that early returns and exceptions thrown by the export writers
    // still release the query that TempADOQuery holds.
    ~ScratchRelease() { ReleaseQuery(query); }
};

// The import reads a file it cannot make sense of as one whose lines hold no person and
// then reports that every record was there already. A script must learn instead that the
// file was no record file at all, before anything is stored.
std::optional<CliExit> refuseNonRecordFile(const QString& path)
{
    // Only the first read decides. This reader is then discarded, and import.run is given the path
    // again.
    RecordFileReader reader;
    if (reader.open(path) != RecordFileReader::OpenResult::Ok)
        return CliExit::BadInputFile; // the reader said why
    TPersonInfoRecord first;
    switch (reader.next(first)) {
    case RecordFileReader::ReadResult::Record:
        return std::nullopt;
    case RecordFileReader::ReadResult::Error:
        report(ImportTexts::formatError(reader.lastLine()));
        return CliExit::BadInputFile;
    // An empty file, or one whose lines yield no person, falls through to the no-records message.
    case RecordFileReader::ReadResult::End:
        break;
    }
    report(CliTexts::noRecordsInFile(path));
    return CliExit::BadInputFile;
}

} // namespace

CliProgram::CliProgram(std::FILE* out) : m_out(out) {}

void CliProgram::write(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), m_out);
    // Flushed on each call so the bytes reach the stream before any later message or exit.
    std::fflush(m_out);
}

int CliProgram::run(const QStringList& arguments)
{
    // Parsing reports mistakes in error instead of throwing; a non-empty error stops the run with
    // the usage status before anything is opened.
    m_options = CliOptions::parse(arguments);
    if (!m_options.error.isEmpty()) {
        report(m_options.error);
        return exitCode(CliExit::Usage);
    }
    if (m_options.command == CliOptions::Command::Help) {
        write(CliTexts::usage().toUtf8());
        return exitCode(CliExit::Ok);
    }
    if (m_options.command == CliOptions::Command::Version) {
        write(QByteArrayLiteral("brivano " BRIVANO_VERSION "\n"));
        return exitCode(CliExit::Ok);
    }

    // The database is opened only after help and version are handled, so those two work without a
    // database or a password.
    CliDatabase db;
    // An empty std::function leaves CliDatabase's own prompt in place.
    if (askPassword)
        db.askPassword = askPassword;
    const CliExit opened = db.open(m_options);
    if (opened != CliExit::Ok)
        return exitCode(opened);
    // Only EDatabaseError is caught. A busy database gives DatabaseBusy; any other database error
    // gives DatabaseMissing.
    try {
        switch (m_options.command) {
        case CliOptions::Command::Due:
            return exitCode(due(db));
        case CliOptions::Command::List:
            return exitCode(list(db));
        case CliOptions::Command::Import:
            return exitCode(importFile(db));
        case CliOptions::Command::Export:
            return exitCode(exportFile(db));
        case CliOptions::Command::Phones:
            return exitCode(phones(db));
        default:
            break;
        }
    } catch (const EDatabaseError& e) {
        report(e.IsBusy() ? CliTexts::databaseBusy(db.path()) : CliTexts::databaseError(e.Message()));
        return exitCode(e.IsBusy() ? CliExit::DatabaseBusy : CliExit::DatabaseMissing);
    }
    // Reached only for a command with no handler, such as None.
    return exitCode(CliExit::Usage);
}

CliExit CliProgram::due(CliDatabase& db)
{
    // No --date means today's date from Clock. No --days means the NotifyDays setting stored with
    // the database.
    const QDate date = m_options.date.value_or(Clock::today());
    const int days = m_options.days.value_or(db.settings().NotifyDays);
    const DueReport report = DueReport::query(db.dm(), date, days);
    write(m_options.json ? report.json() : report.text().toUtf8());
    return CliExit::Ok;
}

CliExit CliProgram::list(CliDatabase& db)
{
    const QList<BirthdayRow> rows = RecordListing::query(db.dm(), m_options.search);
    // --json wins when both flags are set; with neither, the tab-separated text is written.
    if (m_options.json)
        write(RecordListing::json(rows));
    else if (m_options.csv)
        write(RecordListing::csv(rows));
    else
        write(RecordListing::text(rows));
    return CliExit::Ok;
}

CliExit CliProgram::importFile(CliDatabase& db)
{
    const QFileInfo file(m_options.file);
    // isFile also rejects directories and broken links, so the run stops here with a message that
    // names the path.
    if (!file.isFile()) {
        report(CliTexts::importFileMissing(m_options.file));
        return CliExit::BadInputFile;
    }
    if (const std::optional<CliExit> refused = refuseNonRecordFile(file.absoluteFilePath()))
        return *refused;
    // Copied into the lambda so the callback holds its own value rather than reading m_options.
    const TReplaceRecordConfirmResult answer = m_options.onConflict;
    // The option answers every conflict, as the dialog's "remember" box would.
    RecordImport import(db.dm(),
                        [answer](const TPersonInfoRecord&, const TPersonInfoRecord&, bool& remember) {
                            // Setting remember each time makes the same answer apply to the rest
                            // of the import.
                            remember = true;
                            return answer;
                        });
    // The repair reopens the file through the settings and stores them: a run on a file named
    // on the command line would make it the programs' database. The run reports instead.
    import.setPermissionRepair(false);
    const RecordImport::Outcome outcome = import.run(file.absoluteFilePath());
    // The order matters. A store failure wins even after earlier records were stored; a file that
    // did not run or broke mid-way comes next; otherwise zero stored records, for example a file
    // whose every record was already present, exits with NothingStored.
    if (outcome.storeFailed)
        return CliExit::StoreFailed;
    if (!outcome.ran || outcome.formatError)
        return CliExit::BadInputFile;
    return outcome.stored > 0 ? CliExit::Ok : CliExit::NothingStored;
}

CliExit CliProgram::exportFile(CliDatabase& db)
{
    const CliOptions::Format format = m_options.exportFormat();
    // TempADOQuery is the data module's shared scratch query; phones uses the same one.
    TADOQuery& q = db.dm().TempADOQuery;
    if (!RunSql(&q, QStringLiteral("Select * FROM BirthDay")))
        return CliExit::DatabaseMissing;
    // Created only after RunSql succeeds, so the release runs only for a query that was opened.
    const ScratchRelease release{q};
    QString message;
    bool written = false;
    // ByExtension lands in default when exportFormat finds no known extension, and default writes
    // the record file without the csv flag.
    switch (format) {
    case CliOptions::Format::VCard:
        written = WriteVCardFile(db.dm(), q, m_options.file, message);
        break;
    case CliOptions::Format::ICalendar:
        written = WriteICalendarFile(db.dm(), q, m_options.file, m_options.years, message);
        break;
    case CliOptions::Format::Csv:
        written = WriteRecordFile(db.dm(), q, m_options.file, message, true);
        break;
    default:
        written = WriteRecordFile(db.dm(), q, m_options.file, message, false);
        break;
    }
    if (!written)
        return CliExit::TargetUnwritable;
    // The writer's own summary is reported only after a successful write.
    report(message);
    return CliExit::Ok;
}

CliExit CliProgram::phones(CliDatabase& db)
{
    TADOQuery& q = db.dm().TempADOQuery;
    if (!RunSql(&q, QStringLiteral("Select * FROM BirthDay")))
        return CliExit::DatabaseMissing;
    const ScratchRelease release{q};
    QString message;
    // Here --csv chooses the layout of the phone list file, not a form of standard output.
    if (!WritePhoneList(db.dm(), q, m_options.file, message, m_options.csv))
        return CliExit::TargetUnwritable;
    report(message);
    return CliExit::Ok;
}
