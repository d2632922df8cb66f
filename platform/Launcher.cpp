#include "platform/Launcher.h"

#include <QProcess>

namespace Launcher {

bool startDetached(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    if (program.isEmpty())
        return false;
    // QProcess::startDetached forks twice, so the child is re-parented and never left
    // as a zombie of ours; the arguments go to execve as they are.
    return QProcess::startDetached(program, arguments, workingDir);
}

bool openUrl(const QString& url)
{
    return !url.isEmpty() && startDetached(QStringLiteral("xdg-open"), {url});
}

} // namespace Launcher
