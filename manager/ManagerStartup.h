#pragma once

#include <QString>

class TAppSettings;

// Start-up steps of the manager that need no window.
namespace ManagerStartup {

// Creates the folder part of DBFileName with its parents when it is missing. A bare file
// name needs no folder. False only when a needed folder could not be made.
bool EnsureDatabaseFolder(const TAppSettings& settings);

// The password the database is opened with: the stored one, or, when protection is on and
// a password is stored, what the user types ("请输入密码："). The typed text is not checked
// here; the database accepts or rejects it. False when the prompt was cancelled.
bool StartupPassword(const TAppSettings& settings, QString* password);

// The warning shown when the service program is missing from the program folder.
QString MissingServiceText();

} // namespace ManagerStartup
