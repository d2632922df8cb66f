/*
 * Remembers the last folder picked for each kind of dialog under the shared settings key, falling
 * back to the documents folder.
 */
#include "common/settings/DialogFolders.h"

#include "common/settings/ERegistryException.h"
#include "common/settings/TAppSettings.h"
#include "common/settings/TRegistryEx.h"
#include "platform/Paths.h"

#include <QFileInfo>

namespace DialogFolders {

QString startFolder(const QString& valueName)
{
    TRegistryEx registry;
    // If the key does not open, or the value names no existing folder, the documents folder is
    // used.
    if (registry.OpenKeyReadOnly(kBrivdeskSettingsKey)) {
        QString last = registry.ReadStringDef(valueName, QString());
        if (!last.isEmpty() && QFileInfo(last).isDir())
            return last;
    }
    return Paths::documentsFolder();
}

bool rememberFolderOf(const QString& valueName, const QString& chosenPath)
{
    try {
        TRegistryEx registry;
        if (!registry.OpenKey(kBrivdeskSettingsKey, true))
            return false;
        // The folder of the file is kept, not the file itself: "/a/b/c.csv" stores "/a/b".
        registry.WriteString(valueName, QFileInfo(chosenPath).absolutePath());
        registry.CloseKey();
        return true;
    } catch (const ERegistryException&) {
        return false;
    }
}

} // namespace DialogFolders
