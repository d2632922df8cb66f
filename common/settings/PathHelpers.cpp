/*
 * Maps the shell folder identifiers the programs use onto platform paths, and derives the program
 * and data folders from them.
 */
#include "common/settings/PathHelpers.h"

#include "platform/Paths.h"

#include <QFileInfo>

QString ModuleFileName()
{
    return Paths::executablePath();
}

QString ProgramFolder()
{
    return QFileInfo(ModuleFileName()).absolutePath();
}

QString SpecialFolderPath(int csidl)
{
    switch (csidl) {
    case CSIDL_COMMON_APPDATA:
        return Paths::dataHome();
    case CSIDL_PROFILE:
        return Paths::homeFolder();
    default:
        // Any other identifier gives an empty string.
        return QString();
    }
}

QString DataFolder()
{
    // The data folder is the shared application data folder plus "/nvk2016".
    return SpecialFolderPath(CSIDL_COMMON_APPDATA) + QStringLiteral("/nvk2016");
}
