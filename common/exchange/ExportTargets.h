#pragma once

#include <QDateTime>
#include <QString>

// The names the export commands offer and the files they write to, from the name the user
// chose and the filter selected (counted from 1).
namespace ExportTargets {

struct Target
{
    QString path;
    bool csv = false;
};

// The record file dialogs' filter: record file first, CSV second.
QString recordFilter();
// The phone list dialog's own filter: TXT first, CSV second.
QString phoneFilter();
// The contact and calendar exports' filters: their own kind first, every file second.
QString vCardFilter();
QString iCalendarFilter();

// `name` with `extension` (".ntd") added unless it already ends with it, in any case.
QString withExtension(const QString& name, const QString& extension);
// True when the name's extension, upper-cased, is `upperExtension` (".CSV").
bool hasExtension(const QString& name, const QString& upperExtension);

// Export of all records or of the current result: CSV by the second filter or a ".csv" name.
Target recordTarget(const QString& chosen, int filterIndex);
// The phone list: CSV by the second filter or a ".csv" name, otherwise TXT.
Target phoneTarget(const QString& chosen, int filterIndex);
// The contacts (".vcf") and the calendar (".ics"): the extension added unless present.
Target vCardTarget(const QString& chosen, int filterIndex);
Target iCalendarTarget(const QString& chosen, int filterIndex);

// Preset names.
QString allRecordsName(const QDateTime& now);
QString currentResultName(const QDateTime& now, bool recentView);
QString singleRecordName(const QString& personName);
QString csvAllName(const QDateTime& now, bool recentView);
QString phoneListName(const QDate& today);
QString vCardName(const QDate& today);
QString iCalendarName(const QDate& today);
// Names of the files the send commands attach.
QString sendSingleName(const QString& personName);
QString sendAllName(const QDate& today, bool recentView);

// The settings values that keep the folders of the record file dialogs (import and
// exports) and of the phone list dialog.
QString recordFolderValue();
QString phoneFolderValue();

// The refusals and the question.
QString overwriteQuestion();
QString singleAsCsvRefused();
QString csvOverRecordFileRefused();

} // namespace ExportTargets
