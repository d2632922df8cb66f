#include "platform/Launcher.h"

#include <QProcess>

namespace Launcher {

bool startDetached(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    if (program.isEmpty())
        return false;
    // startDetached forks twice, so the child is re-parented and never left as a zombie
    // of ours; the arguments go to execve as they are. The child's standard streams go to
    // /dev/null: a long-lived child holding our stdout would keep a pipe reader (a
    // terminal multiplexer, a test runner) waiting for an end that never comes.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

bool openUrl(const QString& url)
{
    return !url.isEmpty() && startDetached(QStringLiteral("xdg-open"), {url});
}

} // namespace Launcher
