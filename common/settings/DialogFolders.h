#pragma once

#include <QString>

// Where the programs' file dialogs start: the folder the user last picked for that kind of
// file, kept in the settings hive under the shared settings key, else the user's documents
// folder, else home. Never the program's own folder: an installed program cannot write there.
namespace DialogFolders {

// The value that keeps the folder of the notifier's exports (records and phone numbers).
inline const QString kNotifierExportFolder = QStringLiteral("ntyexportdir");

// The folder a dialog remembered under `valueName` starts in; one that is gone no longer counts.
QString startFolder(const QString& valueName);
// Keeps the folder of `chosenPath`, a file the user picked, for the next dialog. False when
// the hive could not be written (the next dialog then starts in the documents folder).
bool rememberFolderOf(const QString& valueName, const QString& chosenPath);

} // namespace DialogFolders
