#include "platform/Paths.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString envOr(const char* name, const QString& fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

// A real folder (not a link to one), ours, and closed to everyone else.
bool isPrivateFolder(const QString& dir)
{
    struct stat st;
    return ::lstat(QFile::encodeName(dir).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}
} // namespace

namespace Paths {

QString homeFolder()
{
    return envOr("HOME", QDir::homePath());
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : homeFolder();
}

QString configHome()
{
    return envOr("XDG_CONFIG_HOME", homeFolder() + QStringLiteral("/.config"));
}

QString dataHome()
{
    return envOr("XDG_DATA_HOME", homeFolder() + QStringLiteral("/.local/share"));
}

QString cacheHome()
{
    return envOr("XDG_CACHE_HOME", homeFolder() + QStringLiteral("/.cache"));
}

QString runtimeDir()
{
    // The session normally provides the folder; when the variable names one that is gone
    // (a stale environment), make it rather than let every lock and socket fail. Without a
    // session folder a fixed name under /tmp could be taken first by another local user,
    // who would then hold our lock and our socket; the cache folder is in our home.
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty())
        dir = cacheHome() + QStringLiteral("/brivano-runtime");
    else if (QFileInfo::exists(dir))
        return dir;
    PrivateFiles::makeFolder(dir);
    if (isPrivateFolder(dir))
        return dir;
    qWarning("refusing the runtime folder %s: it is not ours or not mode 0700", qPrintable(dir));
    return QString();
}

QStringList configDirs()
{
    QStringList dirs =
        envOr("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (dirs.isEmpty())
        dirs << QStringLiteral("/etc/xdg");
    return dirs;
}

QString executablePath()
{
    // /proc/self/exe works before a QCoreApplication exists (the log opens first).
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return QString();
    return QString::fromLocal8Bit(buf, int(n));
}

QString programFolder()
{
    return QFileInfo(executablePath()).absolutePath();
}

} // namespace Paths
