// Helper for the settings tests.
//   settings_writer ID COUNT: writes the settings COUNT times, every value set from ID, and
//     after each write checks that the hive parses and holds one writer's whole set.
//   settings_writer change NAME VALUE: reads the settings, prints "read", waits for a line on
//     standard input, sets one field (NotifyDays or orderindex) and writes, prints "written".
// Exit code 0 when every check held.
#include "common/settings/TAppSettings.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

namespace {
bool consistent(const RegistryHive& hive)
{
    bool damaged = true;
    const RegistryData data = hive.read(&damaged);
    if (damaged)
        return false;
    const RegistryKeyData* key = data.find(hive.rootName() + u'\\' + kBrivdeskSettingsKey);
    if (!key)
        return false;
    const RegistryValue* days = key->find(QStringLiteral("NotifyDays"));
    const RegistryValue* order = key->find(QStringLiteral("orderindex"));
    const RegistryValue* count = key->find(QStringLiteral("lastsaverecordcount"));
    const RegistryValue* file = key->find(QStringLiteral("DBFileName"));
    if (!days || !order || !count || !file || !days->isDWord())
        return false;
    const quint32 id = days->toDWord();
    return order->toDWord() == id && count->toDWord() == id &&
           file->toText() == QStringLiteral("writer%1.Dat").arg(id);
}
} // namespace

// Reads, then waits for the test to let it write: two of these read before either writes.
int changeOneValue(const QByteArray& name, int value)
{
    TAppSettings s;
    s.ReadFromRegistry();
    std::cout << "read" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    if (name == "NotifyDays")
        s.NotifyDays = value;
    else if (name == "orderindex")
        s.orderindex = value;
    else
        return 2;
    s.WriteToRegistry();
    std::cout << "written" << std::endl;
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "change")
        return changeOneValue(argv[2], QByteArray(argv[3]).toInt());
    if (argc != 3)
        return 2;
    const int id = QByteArray(argv[1]).toInt();
    const int count = QByteArray(argv[2]).toInt();
    RegistryHive hive(RegistryHive::Root::CurrentUser);
    for (int i = 0; i < count; ++i) {
        TAppSettings s;
        s.NotifyDays = id;
        s.orderindex = id;
        s.lastsaverecordcount = id;
        s.DBFileName = QStringLiteral("writer%1.Dat").arg(id);
        s.psw = QStringLiteral("pw%1").arg(id);
        s.WriteToRegistry();
        if (!consistent(hive)) {
            std::fprintf(stderr, "writer %d: hive inconsistent after write %d\n", id, i);
            return 1;
        }
    }
    return 0;
}
