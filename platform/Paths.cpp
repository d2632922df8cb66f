#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace {
QString envOr(const char* name, const QString& fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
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

QString runtimeDir()
{
    // The session normally provides the folder; when the variable names one that is gone
    // (a stale environment), make it rather than let every lock and socket fail.
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral("/tmp/brivano-%1").arg(getuid());
    else if (QFileInfo::exists(dir))
        return dir;
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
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
