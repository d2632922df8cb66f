/*
 * Carries an older installation's database into the current settings. The old version's registry
 * key gives its database path and program folder. A relative path is resolved against that folder,
 * or else against the folder of the old notifier named in the machine's Run key. The file is
 * copied to the current database location only when nothing exists there yet, with an information
 * box at each step and a file dialog when the old file cannot be located.
 */
#include "common/database/TakeOver.h"

#include "common/dialogs/Dialogs.h"
#include "common/settings/TAppSettings.h"
#include "common/settings/TRegistryEx.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kProductName = QStringLiteral("Brivano");

void inform(const QString& text)
{
    Dialogs::instance().message(Dialogs::Kind::Information, text, kProductName);
}

// A path with a folder root of its own (this desktop's form of a drive part).
bool hasDrivePart(const QString& path)
{
    return QDir::isAbsolutePath(path);
}

// An empty folder stays empty, so callers can test it before joining a file name.
QString withTrailingSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// Removes surrounding spaces and at most one quote at each end, because a Run value may quote a
// path that contains spaces.
QString unquoted(QString text)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('"')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('"')))
        text.chop(1);
    return text;
}

QString folderPart(const QString& file)
{
    const qsizetype cut = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? QString() : file.left(cut + 1);
}

// The older version's settings: its database path and program folder, or nothing.
struct OldSettings
{
    QString dbFileName;
    QString appPath;
};

// True only when the old key opens and names a database; any registry exception counts as no old
// settings.
bool readOldSettings(OldSettings& out)
{
    try {
        TRegistryEx reg(RegistryHive::Root::CurrentUser);
        if (!reg.OpenKeyReadOnly(QStringLiteral("Software\\Vekware\\Brivdesk07")))
            return false;
        out.dbFileName = reg.ReadStringDef(QStringLiteral("DBFileName"), QString());
        out.appPath = reg.ReadStringDef(QStringLiteral("apppath"), QString());
        return !out.dbFileName.isEmpty();
    } catch (...) {
        return false;
    }
}

// Repeats the dialog until a file is chosen; any answer other than Yes gives an empty string.
QString chooseOldDatabase(const QString& preset)
{
    for (;;) {
        Dialogs::FileRequest request;
        request.filter = QStringLiteral("*.dat|*.dat");
        request.fileName = preset;
        request.mustExist = true;
        QString chosen = Dialogs::instance().openFile(request);
        if (!chosen.isEmpty())
            return chosen;
        const Dialogs::Answer again = Dialogs::instance().ask(
            QStringLiteral(
                "您取消了选择旧数据库文件，重新选择文件请选择\"是\"按钮，取消使用旧数据库请选择“否”按钮"),
            Dialogs::Buttons::YesNo, kProductName);
        if (again != Dialogs::Answer::Yes)
            return QString();
    }
}

} // namespace

void EnsureDataFolder(const TAppSettings& settings)
{
    const QString name = settings.DBFileName;
    // Only a name that contains a forward slash gets its folder created; a bare name, or one
    // written with backslashes, returns here.
    if (!name.contains(QLatin1Char('/')))
        return;
    const QString folder = QFileInfo(settings.absoluteDBFileName()).absolutePath();
    if (!QFileInfo::exists(folder))
        PrivateFiles::makeFolder(folder);
}

void MigrateOldVersionData(const TAppSettings& settings)
{
    OldSettings old;
    if (!readOldSettings(old))
        return;
    QString oldPath = old.dbFileName.isEmpty() ? QStringLiteral("Brivnote.Dat") : old.dbFileName;
    if (!hasDrivePart(oldPath)) {
        const QString folder =
            withTrailingSeparator(old.appPath.isEmpty() ? FindOldInstallFolder() : old.appPath);
        // The folder is added only when the file really exists there; otherwise the path stays
        // relative and the user is asked to pick the file below.
        if (!folder.isEmpty() && QFileInfo::exists(folder + oldPath))
            oldPath = folder + oldPath;
    }
    const QString current = settings.DBFileName;
    // An existing current database is never replaced; the user is warned only when its stored name
    // equals the old path.
    if (QFileInfo::exists(settings.absoluteDBFileName())) {
        if (current == oldPath)
            inform(QStringLiteral("请注意：将要使用的数据跟旧版本%1数据是同一个文件").arg(kProductName));
        return;
    }
    inform(QStringLiteral("检测到旧版本%1数据，请根据提示进行恢复使用旧数据！").arg(kProductName));
    if (!hasDrivePart(oldPath)) {
        inform(QStringLiteral(
            "无法定位旧程序文件位置，点击确认按钮后会弹出选择文件对话框，请选择旧程序数据库文件！"));
        oldPath = chooseOldDatabase(oldPath);
    }
    if (oldPath.isEmpty())
        return;
    inform(QStringLiteral("准备复制旧文件\"") + oldPath + QStringLiteral("\""));
    if (oldPath == current)
        return;
    // Never over an existing file: whatever is there stays and becomes the database.
    if (!QFile::copy(oldPath, settings.absoluteDBFileName()))
        inform(QStringLiteral("文件") + current + QStringLiteral("已经存在！"));
}

QString FindOldInstallFolder()
{
    try {
        TRegistryEx reg(RegistryHive::Root::LocalMachine);
        if (!reg.OpenKeyReadOnly(QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run")))
            return QString();
        // The first of the two Run values that is not empty decides the folder.
        for (const QString& name : {QStringLiteral("VekNotifyApp"), QStringLiteral("VekNotifyAppDae")}) {
            const QString file = unquoted(reg.ReadStringDef(name, QString()));
            if (!file.isEmpty())
                return folderPart(file);
        }
    } catch (...) {
    }
    return QString();
}
