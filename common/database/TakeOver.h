#pragma once

#include <QString>

class TAppSettings;

// First-start steps that take over an older installation's database. Both run before the
// data module opens the database, only in the process that first meets the settings key.
void EnsureDataFolder(const TAppSettings& settings);
void MigrateOldVersionData(const TAppSettings& settings);
// The older installation's program folder with a trailing separator, or empty.
QString FindOldInstallFolder();
