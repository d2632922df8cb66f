#include "maker/orv_common/orv_common.h"
#include "service/DaemonCommands.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

// nvkservice            run the service
// nvkservice /login     run it and start the notifier once (the autostart entry)
// nvkservice /regstart  start it if needed and register it for the next logins
// nvkservice /stop      stop it and remove the registration
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ORV_Log_QuickInit("nvk", QFile::encodeName(DaemonCommands::logPath()).constData(), 0, 1, 0);

    const QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.first().trimmed();
    int rc = 2;
    if (args.size() > 1)
        rc = 2;
    else if (command.isEmpty())
        rc = DaemonCommands::run(false);
    else if (command == QLatin1String("/login"))
        rc = DaemonCommands::run(true);
    else if (command == QLatin1String("/regstart"))
        rc = DaemonCommands::regstart();
    else if (command == QLatin1String("/stop"))
        rc = DaemonCommands::stop();
    if (rc == 2)
        std::fputs("usage: nvkservice [/login | /regstart | /stop]\n", stderr);
    ORV_Log_Close_all();
    return rc;
}
