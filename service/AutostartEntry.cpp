#include "service/AutostartEntry.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace AutostartEntry {

QString path()
{
    return Paths::configHome() + QStringLiteral("/autostart/nvkservice.desktop");
}

QString execLine(const QString& program, const QString& argument)
{
    if (program.contains(QLatin1Char('\n')) || program.contains(QLatin1Char('\r')))
        return QString();
    // Inside a quoted argument ", `, $ and \ take a backslash; then the whole value gets
    // the general string escaping (\ doubled), and % is the field-code escape.
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    QString line = QLatin1Char('"') + quoted + QLatin1Char('"') + QLatin1Char(' ') + argument;
    line.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    line.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return line;
}

bool install(const QString& program)
{
    const QString exec = execLine(program, QStringLiteral("/login"));
    if (exec.isEmpty())
        return false;
    QDir().mkpath(Paths::configHome() + QStringLiteral("/autostart"));
    // TryExec makes a session skip the entry once the program is gone (the package removed)
    // instead of trying to start a missing file at every login.
    QString tryExec = program;
    tryExec.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=nvkservice\n"
                                        "Comment=开机自动提醒生日服务程序\n"
                                        "Exec=%1\n"
                                        "TryExec=%2\n"
                                        "Terminal=false\n"
                                        "NoDisplay=true\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(exec, tryExec);
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool remove()
{
    return !QFile::exists(path()) || QFile::remove(path());
}

} // namespace AutostartEntry
