/*
 * Associates record files with the manager in two independent ways: class values written through
 * TRegistryEx, and a desktop type made of a shared-mime-info package and a desktop entry.
 * RegisterFileType runs writeClassValues first and writeDesktopType second, and neither reports a
 * failure to its caller. For each desktop file, writeDesktopType first looks in the system data
 * folders. When the system provides the file, a copy in the user's data folder that matches what
 * this code writes is removed; otherwise the user copy is written. The cache tool runs only after
 * a file was actually written or removed, and a default-application line goes into mimeapps.list
 * only when the user copy of the entry is the one in use.
 */
#include "manager/FileTypeRegistration.h"

#include "common/settings/ERegistryException.h"
#include "common/settings/TRegistryEx.h"
#include "maker/orv_common/orv_common.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace FileTypeRegistration {

namespace {

// A hung tool holds registration up by at most 30 seconds before it is killed.
constexpr int kToolTimeoutMs = 30000;

void writeClassValues(const QString& extension, const QString& className, const QString& description,
                      const QString& program)
{
    // An extension given with or without its dot gives the same key: "ntd" and ".ntd" both become
    // ".ntd".
    const QString dotted = extension.startsWith(u'.') ? extension : u'.' + extension;
    // Both the program and the file placeholder are quoted, e.g. program C:/p/m.exe gives
    // "C:/p/m.exe" "%1".
    const QString command = u'"' + program + QStringLiteral("\" \"%1\"");
    // Each pair is a key under the classes root and the text written to it: the class's
    // description, the extension pointing at the class, and the open command under the class's
    // shell\open\command.
    const QList<QPair<QString, QString>> values = {
        {className, description},
        {dotted, className},
        {className + QStringLiteral("\\shell\\open\\command"), command},
    };
    try {
        for (const auto& [key, value] : values) {
            // A fresh registry object is used per key. A key that cannot be opened or created
            // returns at once, so the values after it are not written.
            TRegistryEx registry(RegistryHive::Root::ClassesRoot);
            if (!registry.OpenKey(key, true))
                return;
            registry.WriteString(QString(), value);
            registry.CloseKey();
        }
    } catch (const ERegistryException& e) {
        // A registry exception is logged and swallowed; values already written stay.
        ORV_Log_Error("the record file type could not be registered: %s", e.what());
    }
}

// Follows the XDG base directory rule: an unset or empty XDG_DATA_DIRS means /usr/local/share and
// /usr/share.
QStringList systemDataDirs()
{
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    // Empty parts, as from "a::b" or a trailing colon, are dropped, so no relative folder is
    // searched.
    return dirs.split(u':', Qt::SkipEmptyParts);
}

// True when any system data folder holds relativePath, e.g. mime/packages/ followed by the package
// name. The user's data folder counts only if XDG_DATA_DIRS lists it.
bool systemHas(const QString& relativePath)
{
    for (const QString& dir : systemDataDirs()) {
        if (QFileInfo::exists(dir + u'/' + relativePath))
            return true;
    }
    return false;
}

// Writes the file when its content differs; true when it was written.
bool writeWhenChanged(const QString& path, const QByteArray& bytes)
{
    QFile current(path);
    // A missing or unreadable file counts as different and is written. Equal content returns
    // false, so no cache tool runs for it.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return false;
    current.close();
    // Parent folders are created first; failing to create them counts as not written.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed or
    // short write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

void runWhenPresent(const QString& tool, const QStringList& arguments)
{
    // A tool not found on PATH is skipped without a message.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return;
    QProcess process;
    // Standard output is discarded and standard error goes to this program's own, so tool messages
    // reach the console and no pipe fills up.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // On timeout the tool is killed and waited for, so the QProcess is not destroyed while its
    // child still runs.
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
}

// The user's default for the type, unless the user (or the system) already chose one.
void chooseDefaultApplication()
{
    // The desktop reads the user's default handlers from mimeapps.list in the config folder. A
    // missing file reads as empty, and a new file then holds just the section and the entry.
    const QString path = Paths::configHome() + QStringLiteral("/mimeapps.list");
    QFile file(path);
    QByteArray text;
    if (file.open(QIODevice::ReadOnly))
        text = file.readAll();
    file.close();
    const QByteArray key = QByteArray(kMimeType) + '=';
    // The key must start a line, either at the file's start or after a newline, so a longer type
    // name that merely ends in this one does not match. An assignment in any section, not only
    // [Default Applications], counts as a choice already made.
    if (text.contains('\n' + key) || text.startsWith(key))
        return;
    const QByteArray entry = key + QByteArray(kDesktopEntry) + ";\n";
    const QByteArray section("[Default Applications]\n");
    // The entry goes right after the section header, e.g. "[Default
    // Applications]\nold=a.desktop;\n" becomes "[Default
    // Applications]\n<type>=<entry>;\nold=a.desktop;\n".
    const qsizetype at = text.indexOf(section);
    if (at >= 0) {
        text.insert(at + section.size(), entry);
    } else {
        // Without the section, a new one is appended, preceded by a newline if the last line lacks
        // one.
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += '\n';
        text += section + entry;
    }
    // The result is not checked; a failed write only leaves the type without a default.
    writeWhenChanged(path, text);
}

// The entry as this program writes it, whatever program path its Exec line names.
bool isOwnDesktopEntry(const QByteArray& bytes)
{
    // Exec lines are dropped from both texts before comparing. An entry written for another
    // program path still counts as own, while any other changed, added or removed line makes it
    // the user's.
    const auto withoutExec = [](const QString& text) {
        QStringList lines = text.split(u'\n');
        lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("Exec=")); });
        return lines;
    };
    return withoutExec(QString::fromUtf8(bytes)) == withoutExec(desktopEntryText(QString()));
}

// Removes the user's copy when it is one this program wrote, so that the copy an installed
// package brings takes its place; a file the user changed stays. True when it was removed.
bool removeOwnCopy(const QString& path, bool (*isOwn)(const QByteArray&))
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The file is closed before the remove.
    const bool own = isOwn(file.readAll());
    file.close();
    // An unreadable file, or one that is not own, is kept and gives false.
    return own && file.remove();
}

void writeDesktopType(const QString& program)
{
    const QString mimePackage = QStringLiteral("mime/packages/") + QString::fromLatin1(kMimePackage);
    const QString desktopEntry = QStringLiteral("applications/") + QString::fromLatin1(kDesktopEntry);
    const QString dataHome = Paths::dataHome();
    const QString mimeFolder = dataHome + QStringLiteral("/mime");
    const QString applicationsFolder = dataHome + QStringLiteral("/applications");
    // With a system package present, only a byte-identical user copy is removed, and the MIME
    // database is rebuilt only when something was removed.
    if (systemHas(mimePackage)) {
        if (removeOwnCopy(dataHome + u'/' + mimePackage,
                          [](const QByteArray& bytes) { return bytes == mimePackageText().toUtf8(); }))
            runWhenPresent(QStringLiteral("update-mime-database"), {mimeFolder});
    } else if (writeWhenChanged(dataHome + u'/' + mimePackage, mimePackageText().toUtf8())) {
        runWhenPresent(QStringLiteral("update-mime-database"), {mimeFolder});
    }
    // Same pattern for the desktop entry, but ownership ignores the Exec line, so a copy written
    // for an older program path is also removed.
    if (systemHas(desktopEntry)) {
        if (removeOwnCopy(dataHome + u'/' + desktopEntry, isOwnDesktopEntry))
            runWhenPresent(QStringLiteral("update-desktop-database"), {applicationsFolder});
    } else {
        if (writeWhenChanged(dataHome + u'/' + desktopEntry, desktopEntryText(program).toUtf8()))
            runWhenPresent(QStringLiteral("update-desktop-database"), {applicationsFolder});
        // This runs only in the branch where the user's copy is the one in use. On later runs it
        // does nothing once mimeapps.list names any handler for the type.
        chooseDefaultApplication();
    }
}

} // namespace

void RegisterFileType(const QString& extension, const QString& className, const QString& description,
                      const QString& program)
{
    // The two steps are independent: a registry failure does not stop the desktop files.
    writeClassValues(extension, className, description, program);
    writeDesktopType(program);
}

// writeDesktopType compares this text byte for byte with the user's copy to tell whether that copy
// is its own. Changing it therefore makes copies written earlier count as the user's, and they are
// kept.
QString mimePackageText()
{
    // The magic is the header's first bytes in GBK, "FILEVER(禁止修改此行!) =", written with
    // the escapes shared-mime-info reads.
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"application/x-brivano-ntd\">\n"
        "    <comment>Brivano birthday records</comment>\n"
        "    <comment xml:lang=\"zh_CN\">Brivano生日记录</comment>\n"
        "    <sub-class-of type=\"text/plain\"/>\n"
        "    <magic priority=\"60\">\n"
        "      <match type=\"string\" offset=\"0\" "
        "value=\"FILEVER(\\xbd\\xfb\\xd6\\xb9\\xd0\\xde\\xb8\\xc4\\xb4\\xcb\\xd0\\xd0!) =\"/>\n"
        "    </magic>\n"
        "    <glob pattern=\"*.ntd\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n");
}

QString execQuoted(const QString& program)
{
    // A path of plain characters goes unquoted: older desktop tools (xdg-open's generic
    // mode among them) take the first blank-separated word of Exec as the program and do
    // not understand quotes.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool plain = true;
    // One reserved character anywhere, e.g. the blank in /opt/my app/m, quotes the whole path.
    for (QChar c : program)
        plain = plain && !reserved.contains(c);
    if (plain)
        return program;
    // Inside double quotes a desktop entry escapes ", `, $ and \ with a backslash; the
    // file's own string escaping then doubles every backslash once more.
    QString quoted;
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // For /a$b, the first pass gives /a\$b and the doubling gives /a\\$b, so the result is
    // "/a\\$b".
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return u'"' + quoted + u'"';
}

// With an empty program, execQuoted returns it unchanged and the Exec line reads "Exec= %f";
// isOwnDesktopEntry uses that text, whose Exec line it ignores.
QString desktopEntryText(const QString& program)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Brivano\n"
                          "Name[zh_CN]=Brivano生日管理\n"
                          "Comment=Birthday records\n"
                          "Comment[zh_CN]=生日记录管理\n"
                          "Exec=") +
           execQuoted(program) +
           QStringLiteral(" %f\n"
                          "MimeType=application/x-brivano-ntd;\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "Categories=Office;\n");
}

} // namespace FileTypeRegistration
