/*
 * Writes records to files chosen by the user, or to the mail outbox for sending. Most commands
 * pick a target through chooseFile, which remembers a folder per folder value, and ask before
 * overwriting. They then write either the record query as the list shows it, or every record read
 * into the scratch query. The scratch query is released by ScratchRelease on each exit after the
 * selection. The closing message is shown only when writing succeeded. The full export and the
 * phone list also store the number of records written as the backup count.
 */
#include "manager/ExportCommands.h"

#include "common/database/EDatabaseError.h"
#include "common/database/RecordOperations.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/exchange/CalendarFileExport.h"
#include "common/exchange/ExportTargets.h"
#include "common/exchange/MailOutbox.h"
#include "common/exchange/PhoneListExport.h"
#include "common/exchange/RecordFileExport.h"
#include "common/records/BirthdayColumns.h"
#include "common/settings/DialogFolders.h"
#include "common/settings/ERegistryException.h"
#include "common/settings/TAppSettings.h"
#include "maker/orv_common/orv_common.h"
#include "platform/Clock.h"

#include <QFileInfo>

namespace {

const QString kSelectAll = QStringLiteral("Select * FROM BirthDay");

// Once created, it releases the query on every return and on any exception, so no exit path leaves
// the scratch query open.
struct ScratchRelease
{
    TADOQuery& query;
    ~ScratchRelease() { ReleaseQuery(query); }
};

// The count is kept in the settings even when writing them to the registry fails; that failure is
// only logged and the export still counts as done.
void storeBackupCount(TAppSettings& settings, int count)
{
    settings.lastsaverecordcount = count;
    try {
        settings.WriteToRegistry();
    } catch (const ERegistryException& e) {
        ORV_Log_Error("the exported record count could not be stored: %s", e.what());
    }
}

} // namespace

ExportCommands::ExportCommands(TDM1& dm, QObject* window) : m_dm(dm), m_window(window) {}

// Every record dialog starts where the last one was left, as one shared dialog would;
// the first starts in the documents folder.
QString ExportCommands::chooseFile(const QString& filter, int& filterIndex, const QString& presetName,
                                   const QString& folderValue)
{
    Dialogs::FileRequest request;
    request.filter = filter;
    request.filterIndex = filterIndex;
    request.fileName = presetName;
    request.folder = DialogFolders::startFolder(folderValue);
    QString chosen = Dialogs::instance().saveFile(request, m_window);
    // The filter the user ended on is handed back, so targetOf can decide the file type from it.
    filterIndex = request.filterIndex;
    // A cancelled dialog leaves the remembered folder as it was.
    if (!chosen.isEmpty())
        DialogFolders::rememberFolderOf(folderValue, chosen);
    return chosen;
}

bool ExportCommands::mayOverwrite(const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    return Dialogs::instance().ask(ExportTargets::overwriteQuestion(), Dialogs::Buttons::YesNo, QString(),
                                   m_window) == Dialogs::Answer::Yes;
}

bool ExportCommands::hasRows() const
{
    return m_dm.RecordQuery.Active() && !m_dm.RecordQuery.IsEmpty();
}

// Every record on the scratch query, in stored order; a failure is shown to the user.
bool ExportCommands::selectAllRecords(TADOQuery& q)
{
    try {
        // A false result from RunSql returns false without a message; only a database error is
        // shown.
        return RunSql(&q, kSelectAll);
    } catch (const EDatabaseError& e) {
        InfoMessage(e.Message(), m_window);
        return false;
    }
}

bool ExportCommands::writeAllRecords(const QString& path, bool csv, bool countAsBackup)
{
    TADOQuery& q = m_dm.TempADOQuery;
    if (!selectAllRecords(q))
        return false;
    const ScratchRelease release{q};
    QString message;
    // False on a failed or cancelled write: the scratch query is still released, and no message or
    // count follows.
    if (!WriteRecordFile(m_dm, q, path, message, csv, exportProgress))
        return false;
    // The count is the number of rows written, for example 250 records stored as
    // lastsaverecordcount 250.
    if (countAsBackup)
        storeBackupCount(m_dm.Settings(), q.RecordCount());
    InfoMessage(message, m_window);
    return true;
}

std::optional<ExportTargets::Target>
ExportCommands::chooseTarget(const QString& filter, const QString& presetName, const QString& folderValue,
                             ExportTargets::Target (*targetOf)(const QString&, int))
{
    int filterIndex = 1;
    const QString chosen = chooseFile(filter, filterIndex, presetName, folderValue);
    if (chosen.isEmpty())
        return std::nullopt;
    ExportTargets::Target target = targetOf(chosen, filterIndex);
    // The question concerns target.path, the name targetOf derived, which can differ from the name
    // typed.
    if (!mayOverwrite(target.path))
        return std::nullopt;
    return target;
}

bool ExportCommands::SaveAllToActionExecute()
{
    const auto target =
        chooseTarget(ExportTargets::recordFilter(), ExportTargets::allRecordsName(Clock::now()),
                     ExportTargets::recordFolderValue(), &ExportTargets::recordTarget);
    // Only this command, and the phone list, update the backup count.
    return target && writeAllRecords(target->path, target->csv, true);
}

bool ExportCommands::saveCurrentResult()
{
    const auto target =
        chooseTarget(ExportTargets::recordFilter(), ExportTargets::currentResultName(Clock::now(), recent()),
                     ExportTargets::recordFolderValue(), &ExportTargets::recordTarget);
    if (!target)
        return false;
    QString message;
    // The current result is the record query itself, in its present filter and position, so no
    // scratch query is selected or released here.
    if (!WriteRecordFile(m_dm, m_dm.RecordQuery, target->path, message, target->csv, exportProgress))
        return false;
    InfoMessage(message, m_window);
    return true;
}

bool ExportCommands::saveSingleRecord()
{
    if (!hasRows())
        return false;
    // The current record's name gives the preset file name.
    const QString name = m_dm.RecordQuery.FieldByName(QString(BirthdayColumns::FName)).AsString();
    int filterIndex = 1;
    const QString chosen =
        chooseFile(ExportTargets::recordFilter(), filterIndex, ExportTargets::singleRecordName(name),
                   ExportTargets::recordFolderValue());
    if (chosen.isEmpty())
        return false;
    if (ExportTargets::hasExtension(chosen, QStringLiteral(".CSV"))) {
        InfoMessage(ExportTargets::singleAsCsvRefused(), m_window);
        return false;
    }
    // A name without ".NTD" gets ".ntd" appended, so "a.txt" becomes "a.txt.ntd".
    const QString path = ExportTargets::hasExtension(chosen, QStringLiteral(".NTD"))
                             ? chosen
                             : chosen + QStringLiteral(".ntd");
    if (!mayOverwrite(path))
        return false;
    QString message;
    if (!WriteCurrentRecordFile(m_dm, path, message))
        return false;
    InfoMessage(message, m_window);
    return true;
}

bool ExportCommands::saveAllAsCsv()
{
    // The dialog starts on the second filter instead of the first.
    int filterIndex = 2;
    const QString chosen =
        chooseFile(ExportTargets::recordFilter(), filterIndex,
                   ExportTargets::csvAllName(Clock::now(), recent()), ExportTargets::recordFolderValue());
    if (chosen.isEmpty())
        return false;
    // Refused rather than writing CSV text under a record file's name.
    if (ExportTargets::hasExtension(chosen, QStringLiteral(".NTD"))) {
        InfoMessage(ExportTargets::csvOverRecordFileRefused(), m_window);
        return false;
    }
    const QString path = ExportTargets::withExtension(chosen, QStringLiteral(".CSV"));
    if (!mayOverwrite(path))
        return false;
    // A CSV copy does not count as a backup, so the stored count is left unchanged.
    return writeAllRecords(path, true, false);
}

bool ExportCommands::exportPhoneList()
{
    const auto target =
        chooseTarget(ExportTargets::phoneFilter(), ExportTargets::phoneListName(Clock::today()),
                     ExportTargets::phoneFolderValue(), &ExportTargets::phoneTarget);
    if (!target)
        return false;
    // The phone list reads every record, not the current result, and on success stores their count
    // as the backup count.
    return writeEveryRecord([&](TADOQuery& q, QString& message) {
        if (!WritePhoneList(m_dm, q, target->path, message, target->csv))
            return false;
        storeBackupCount(m_dm.Settings(), q.RecordCount());
        return true;
    });
}

// Same steps as writeAllRecords, with the writing supplied by the caller: select all into the
// scratch query, write, release, then show the message.
bool ExportCommands::writeEveryRecord(const std::function<bool(TADOQuery& q, QString& message)>& write)
{
    TADOQuery& q = m_dm.TempADOQuery;
    if (!selectAllRecords(q))
        return false;
    const ScratchRelease release{q};
    QString message;
    if (!write(q, message))
        return false;
    InfoMessage(message, m_window);
    return true;
}

bool ExportCommands::exportVCard()
{
    const auto target = chooseTarget(ExportTargets::vCardFilter(), ExportTargets::vCardName(Clock::today()),
                                     ExportTargets::recordFolderValue(), &ExportTargets::vCardTarget);
    if (!target)
        return false;
    return writeEveryRecord(
        [&](TADOQuery& q, QString& message) { return WriteVCardFile(m_dm, q, target->path, message); });
}

bool ExportCommands::exportICalendar()
{
    const auto target =
        chooseTarget(ExportTargets::iCalendarFilter(), ExportTargets::iCalendarName(Clock::today()),
                     ExportTargets::recordFolderValue(), &ExportTargets::iCalendarTarget);
    if (!target)
        return false;
    return writeEveryRecord([&](TADOQuery& q, QString& message) {
        // Each lunar birthday is written for CalendarYears (10) years.
        return WriteICalendarFile(m_dm, q, target->path, CalendarYears, message);
    });
}

bool ExportCommands::sendSelected()
{
    if (!hasRows())
        return false;
    // Without an outbox folder the command ends before anything is written.
    const QString folder = MailOutbox::folder();
    if (folder.isEmpty())
        return false;
    const QString name = m_dm.RecordQuery.FieldByName(QString(BirthdayColumns::FName)).AsString();
    // The file goes into the outbox folder and is then attached to the mail under the same path.
    const QString path = folder + u'/' + ExportTargets::sendSingleName(name);
    QString message;
    if (!WriteCurrentRecordFile(m_dm, path, message))
        return false;
    return MailOutbox::SendMailWithAttachment(QStringLiteral("发送") + name + QStringLiteral("生日记录"),
                                              MailOutbox::bodyFor(path), path);
}

bool ExportCommands::sendAll()
{
    if (!hasRows())
        return false;
    const QString folder = MailOutbox::folder();
    if (folder.isEmpty())
        return false;
    const QString path = folder + u'/' + ExportTargets::sendAllName(Clock::today(), recent());
    QString message;
    // Sending all writes the list as currently shown, as a record file rather than CSV, and
    // without the progress callback.
    if (!WriteRecordFile(m_dm, m_dm.RecordQuery, path, message, false))
        return false;
    return MailOutbox::SendMailWithAttachment(QStringLiteral("发送生日记录"), MailOutbox::bodyFor(path),
                                              path);
}
