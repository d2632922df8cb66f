/*
 * Builds the two log file paths inside one log folder under the shared application data folder.
 */
#include "common/settings/LogPaths.h"

#include "common/settings/PathHelpers.h"

#include <QFile>

QString LogFolder()
{
    return SpecialFolderPath(CSIDL_COMMON_APPDATA) + QStringLiteral("/Orvane/nvkapp/");
}

QString ManagerLogPath()
{
    return LogFolder() + QStringLiteral("mgr.log");
}

QString NotifierLogPath()
{
    return LogFolder() + QStringLiteral("nty.log");
}

QByteArray LogPathBytes(const QString& path)
{
    // Encodes the path for the file system, as the log library takes bytes.
    return QFile::encodeName(path);
}
