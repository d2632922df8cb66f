#pragma once

#include <QString>

// Shell folder identifiers the programs ask for.
constexpr int CSIDL_COMMON_APPDATA = 0x0023; // the shared application data: $XDG_DATA_HOME
constexpr int CSIDL_PROFILE = 0x0028;        // the user's home folder: $HOME

QString ModuleFileName();             // full path of the running program file
QString ProgramFolder();              // folder of ModuleFileName, without trailing slash
QString SpecialFolderPath(int csidl); // empty for identifiers this desktop has no folder for
QString DataFolder();                 // SpecialFolderPath(CSIDL_COMMON_APPDATA) + "/nvk2016"
