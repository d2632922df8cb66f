// Runs one import of a record file into a database and is killed half way by
// ImportKillTest. Arguments: the database file, the record file. It prints "started" once
// the first record has been read, so the test knows the import is under way.

#include "common/database/TDM1.h"
#include "common/exchange/RecordImport.h"
#include "common/settings/TAppSettings.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    TAppSettings settings;
    settings.DBFileName = QString::fromLocal8Bit(argv[1]);
    TDM1 dm(settings);
    if (!dm.LoadDB(QString(), QString()))
        return 3;
    RecordImport importer(dm, nullptr);
    bool announced = false;
    importer.setLimits({1000, 500, 0});
    importer.setProgress([&announced](qint64, qint64) {
        if (!announced) {
            std::puts("started");
            std::fflush(stdout);
            announced = true;
        }
        return true;
    });
    importer.run(QString::fromLocal8Bit(argv[2]));
    return 0;
}
