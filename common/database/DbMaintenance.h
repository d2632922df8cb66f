#pragma once

#include <QString>
#include <functional>

class TDM1;

// Operations on the database file as a whole. Each closes the data module's connection and
// queries first and ends by reopening the database with LoadDB (errors of the reopening are
// shown, never thrown), so the rest of the program finds it open again.
//
// Compaction and re-keying write a complete copy into a temporary file beside the database
// (never a shared temporary folder: the copy holds the same customers), check it (integrity,
// the row count of every table, the new key opens it), flush it to disk and only then rename
// it over the file. At any moment, a crash included, the path holds either the old file or
// the new one, whole; a failure leaves the old file untouched and removes the copy.

// False with *error when the compaction failed; otherwise the result of reopening.
bool CompactDbFile(TDM1& dm, const QString& path, const QString& password, QString& error);
// Re-keys the file from oldPassword to newPassword; an empty new password leaves a plain
// file. False with *error when the file was not replaced (it is then reopened with the old
// password); otherwise the result of reopening with the new one. Stores no setting itself:
// LoadDB records the password it opened with.
bool ChangeDbPassword(TDM1& dm, const QString& path, const QString& oldPassword, const QString& newPassword,
                      QString& error);
// Moves the database to newPath. With overwrite set, or when nothing is at newPath, the file
// is copied there (through a temporary file beside it), the copy is opened with password,
// DBFileName becomes newPath, and the old file is removed once the database reopened from
// the new path. Without overwrite an existing file at newPath is taken as the database as it
// is, and the old file is kept: it may hold records the other does not. False with *error
// when the copy failed (DBFileName unchanged, the old file kept, reopened from it).
bool RelocateDbFile(TDM1& dm, const QString& oldPath, const QString& password, const QString& newPath,
                    QString& error, bool overwrite);
// A new empty file in folder named "~SM" and a unique tail, readable by its owner only; the
// caller fills it and removes it. Empty when the folder cannot take a file.
QString NewTempFileName(const QString& folder);

// A fault seam for tests: asked before each step of a rewrite ("export", "check", "sync",
// "replace"); false makes that step fail as a full disk would. Empty: every step runs.
using MaintenanceStepCheck = std::function<bool(const QString& step)>;
void SetMaintenanceStepCheck(MaintenanceStepCheck check);
