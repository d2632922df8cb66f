/*
 * Holds the manager's start-up steps that need no window: making the database folder, choosing the
 * opening password, and the text of the missing-service warning.
 */
#include "manager/ManagerStartup.h"

#include "common/dialogs/Dialogs.h"
#include "common/settings/TAppSettings.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

namespace ManagerStartup {

bool EnsureDatabaseFolder(const TAppSettings& settings)
{
    const QString name = settings.DBFileName;
    // Only '/' counts as a separator: /data/b.mdb gives the folder /data, /b.mdb gives /, and
    // b.mdb needs none.
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return true; // a bare file name: nothing to create
    const QString folder = slash == 0 ? QStringLiteral("/") : name.left(slash);
    if (QFileInfo::exists(folder))
        return true;
    return PrivateFiles::makeFolder(folder);
}

bool StartupPassword(const TAppSettings& settings, QString* password)
{
    *password = settings.psw;
    // *password already holds the stored password. That is what a call without a prompt returns,
    // and it stays there when the prompt is cancelled.
    if (!settings.haspsw || settings.psw.isEmpty())
        return true;
    QString typed;
    if (!Dialogs::instance().password(QStringLiteral("请输入密码："), &typed))
        return false;
    *password = typed;
    return true;
}

QString MissingServiceText()
{
    return QStringLiteral("注意：nvkservice.exe已经被其他程序删除！这会导致生日无法提醒，请重新安装程序！"
                          "如果是病毒软件误删请使用恢复功能并设定信任Brivano所有程序！");
}

} // namespace ManagerStartup
