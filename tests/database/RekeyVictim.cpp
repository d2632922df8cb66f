// Re-keys a database from "a" to "b" and stops for good at the named step of the rewrite,
// where DbMaintenanceKillTest kills it. Arguments: the database file, the step ("" runs to
// the end). It prints "at" once it has stopped, and "done" when it ran to the end.

#include "common/database/DbMaintenance.h"
#include "common/database/TDM1.h"
#include "common/settings/TAppSettings.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString stopAt = QString::fromLocal8Bit(argv[2]);
    TAppSettings settings;
    settings.DBFileName = path;
    TDM1 dm(settings);
    if (!dm.LoadDB(QStringLiteral("a"), QString()))
        return 3;
    SetMaintenanceStepCheck([&stopAt](const QString& step) {
        if (step == stopAt) {
            std::puts("at");
            std::fflush(stdout);
            for (;;)
                pause();
        }
        return true;
    });
    QString error;
    if (!ChangeDbPassword(dm, path, QStringLiteral("a"), QStringLiteral("b"), error))
        return 4;
    std::puts("done");
    return 0;
}
