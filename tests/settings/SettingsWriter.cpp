// Helper for the settings tests: writes the settings `count` times, every value set from
// `id`, and after each write checks that the hive parses and holds one writer's whole set.
// Exit code 0 when every check held.
#include "common/settings/TAppSettings.h"

#include <QCoreApplication>
#include <cstdio>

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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
