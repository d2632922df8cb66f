/*
 * Checks that RegisterFileType records the record file type in the class registry. On a
 * freedesktop system it also writes a per-user MIME package and desktop entry, which the real
 * xdg-mime and xdg-open tools must then honour. SetUp points XDG_DATA_DIRS at an empty temporary
 * folder that serves as the system data folder, and clears the user's data folder and
 * mimeapps.list, so each test starts with no registration. Some tests put files into that system
 * folder to check that user copies are not written, or are removed, once the system provides the
 * type.
 */
#include "manager/FileTypeRegistration.h"

#include "common/settings/TRegistryEx.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates missing parent folders first; returns true only when every byte was written.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A data folder of the user's own, a system data folder without the type, and the real
// xdg-mime asked about files the way a desktop asks.
class FileTypeRegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved so that TearDown can restore it; from here on the system data folder is the empty
        // m_system.
        m_savedDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", m_system.path().toLocal8Bit());
        // Removing the whole user data folder drops any registration left by an earlier test.
        QDir(Paths::dataHome()).removeRecursively();
        // A default left in mimeapps.list would change what xdg-mime reports as the default
        // application.
        QFile::remove(Paths::configHome() + QStringLiteral("/mimeapps.list"));
    }
    void TearDown() override { qputenv("XDG_DATA_DIRS", m_savedDirs); }

    // Removes the desktop-session variables so xdg-mime takes its generic path. After 30 seconds
    // it returns a marker text that fails the comparison instead of hanging; trimmed() drops the
    // trailing newline.
    static QString xdgMime(const QStringList& arguments)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* desktop :
             {"XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "DESKTOP_SESSION"})
            env.remove(QString::fromLatin1(desktop));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdg-mime"), arguments);
        if (!p.waitForFinished(30000))
            return QStringLiteral("(xdg-mime did not finish)");
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // Reads the default value of a key under the classes root. The two marker texts show in a
    // failed comparison whether the key or the value was missing.
    static QString classValue(const QString& key)
    {
        TRegistryEx registry(RegistryHive::Root::ClassesRoot);
        if (!registry.OpenKeyReadOnly(key))
            return QStringLiteral("(no key)");
        return registry.ReadStringDef(QString(), QStringLiteral("(no value)"));
    }

    // The program path holds a space and a $, so the quoting written into the desktop entry's Exec
    // line is exercised.
    static void registerType()
    {
        FileTypeRegistration::RegisterFileType(QStringLiteral("ntd"), QStringLiteral("*.ntd"),
                                               QStringLiteral("Brivano生日记录"),
                                               QStringLiteral("/opt/my $prog/BrivdeskP"));
    }

    QTemporaryDir m_system;
    QTemporaryDir m_files;
    QByteArray m_savedDirs;
};

TEST_F(FileTypeRegistrationTest, WritesTheThreeClassValues)
{
    registerType();
    // The pattern key holds the description, the extension key names the pattern key, and the open
    // command quotes both the program and the %1 placeholder.
    EXPECT_EQ(classValue(QStringLiteral("*.ntd")), QStringLiteral("Brivano生日记录"));
    EXPECT_EQ(classValue(QStringLiteral(".ntd")), QStringLiteral("*.ntd"));
    EXPECT_EQ(classValue(QStringLiteral("*.ntd\\shell\\open\\command")),
              QStringLiteral("\"/opt/my $prog/BrivdeskP\" \"%1\""));
}

TEST_F(FileTypeRegistrationTest, TheDesktopKnowsRecordFilesByNameAndByHeader)
{
    registerType();
    const QString named = m_files.filePath(QStringLiteral("friends.ntd"));
    const QString unnamed = m_files.filePath(QStringLiteral("friends-without-extension"));
    const QByteArray header("FILEVER(\xBD\xFB\xD6\xB9\xD0\xDE\xB8\xC4\xB4\xCB\xD0\xD0!) =0003\r\n");
    ASSERT_TRUE(writeBytes(named, header));
    // Without an extension the type can only be found from the content, so this file tests
    // recognition by header.
    ASSERT_TRUE(writeBytes(unnamed, header + "a\xFF"
                                             "1990\xFF"
                                             "1\xFF"
                                             "1\xFF\r\n"));
    EXPECT_EQ(xdgMime({QStringLiteral("query"), QStringLiteral("filetype"), named}),
              QString::fromLatin1(FileTypeRegistration::kMimeType));
    EXPECT_EQ(xdgMime({QStringLiteral("query"), QStringLiteral("filetype"), unnamed}),
              QString::fromLatin1(FileTypeRegistration::kMimeType));
    // The written desktop entry must be the default application for the type.
    EXPECT_EQ(xdgMime({QStringLiteral("query"), QStringLiteral("default"),
                       QString::fromLatin1(FileTypeRegistration::kMimeType)}),
              QString::fromLatin1(FileTypeRegistration::kDesktopEntry));
    const QString entry =
        QString::fromUtf8(readBytes(Paths::dataHome() + QStringLiteral("/applications/") +
                                    QString::fromLatin1(FileTypeRegistration::kDesktopEntry)));
    // The $ is escaped with a backslash, and the desktop-entry string rules double that backslash,
    // so the file holds two backslashes before $; %f passes a single file path.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"/opt/my \\\\$prog/BrivdeskP\" %f\n")))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=application/x-brivano-ntd;\n")));
}

// A double click is xdg-open on the file: it must start the registered program with the
// file's path as its first argument.
TEST_F(FileTypeRegistrationTest, OpeningARecordFileStartsTheProgramWithItsPath)
{
    // A script that writes its first argument, unchanged, into the file got.
    const QString program = m_files.filePath(QStringLiteral("fake-manager"));
    const QString got = m_files.filePath(QStringLiteral("got"));
    ASSERT_TRUE(
        writeBytes(program, QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(got).toUtf8()));
    ASSERT_TRUE(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner));
    FileTypeRegistration::RegisterFileType(QStringLiteral("ntd"), QStringLiteral("*.ntd"),
                                           QStringLiteral("Brivano生日记录"), program);
    // A space and non-ASCII characters in the name check that the path reaches the program intact.
    const QString record = m_files.filePath(QStringLiteral("朋友 生日.ntd"));
    ASSERT_TRUE(writeBytes(record, "FILEVER(\xBD\xFB\xD6\xB9\xD0\xDE\xB8\xC4\xB4\xCB\xD0\xD0!) =0003\r\n"));
    QProcess open;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* desktop :
         {"XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "DESKTOP_SESSION"})
        env.remove(QString::fromLatin1(desktop));
    // A desktop always has a display; xdg-open looks for one before it asks the types.
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    open.setProcessEnvironment(env);
    open.start(QStringLiteral("xdg-open"), {record});
    ASSERT_TRUE(open.waitForFinished(30000));
    EXPECT_EQ(open.exitCode(), 0) << open.readAllStandardError().toStdString();
    // The program must receive exactly the absolute path that xdg-open was given.
    EXPECT_EQ(QString::fromUtf8(readBytes(got)), record);
}

TEST_F(FileTypeRegistrationTest, NothingIsWrittenWhereTheSystemHasTheType)
{
    // These files only need to exist; their content is just x.
    ASSERT_TRUE(writeBytes(m_system.filePath(QStringLiteral("mime/packages/brivano-ntd.xml")), "x"));
    ASSERT_TRUE(writeBytes(m_system.filePath(QStringLiteral("applications/brivano-manager.desktop")), "x"));
    registerType();
    EXPECT_FALSE(QFileInfo::exists(Paths::dataHome() + QStringLiteral("/mime")));
    EXPECT_FALSE(QFileInfo::exists(Paths::dataHome() + QStringLiteral("/applications")));
}

// After the package is installed, the copies the manager wrote for the user must give way to
// the system's, or the desktop keeps opening files with the program path they name.
TEST_F(FileTypeRegistrationTest, AnInstalledPackageTakesThePlaceOfTheUsersCopies)
{
    const QString userEntry = Paths::dataHome() + QStringLiteral("/applications/brivano-manager.desktop");
    const QString userPackage = Paths::dataHome() + QStringLiteral("/mime/packages/brivano-ntd.xml");
    // The first registration, with no system copies present, writes both user files.
    registerType();
    ASSERT_TRUE(QFileInfo::exists(userEntry));
    ASSERT_TRUE(QFileInfo::exists(userPackage));
    ASSERT_TRUE(writeBytes(m_system.filePath(QStringLiteral("mime/packages/brivano-ntd.xml")),
                           FileTypeRegistration::mimePackageText().toUtf8()));
    ASSERT_TRUE(writeBytes(m_system.filePath(QStringLiteral("applications/brivano-manager.desktop")),
                           readBytes(QStringLiteral(BRIVANO_PACKAGING_DIR "/brivano-manager.desktop"))));
    // The second registration finds the system copies and removes the user files, even though it
    // passes a different program path.
    FileTypeRegistration::RegisterFileType(QStringLiteral("ntd"), QStringLiteral("*.ntd"),
                                           QStringLiteral("Brivano生日记录"),
                                           QStringLiteral("/usr/lib/brivano/BrivdeskP"));
    EXPECT_FALSE(QFileInfo::exists(userEntry));
    EXPECT_FALSE(QFileInfo::exists(userPackage));
    // The type still resolves, now from the system's folder alone.
    QProcess update;
    // xdg-mime reads the MIME cache that this tool builds, so without it the system folder alone
    // would not resolve the type.
    update.start(QStringLiteral("update-mime-database"), {m_system.filePath(QStringLiteral("mime"))});
    ASSERT_TRUE(update.waitForFinished(30000));
    const QString named = m_files.filePath(QStringLiteral("friends.ntd"));
    ASSERT_TRUE(writeBytes(named, "FILEVER(\xBD\xFB\xD6\xB9\xD0\xDE\xB8\xC4\xB4\xCB\xD0\xD0!) =0003\r\n"));
    EXPECT_EQ(xdgMime({QStringLiteral("query"), QStringLiteral("filetype"), named}),
              QString::fromLatin1(FileTypeRegistration::kMimeType));
}

TEST_F(FileTypeRegistrationTest, AUserChangedEntryStaysBesideTheSystems)
{
    const QString userEntry = Paths::dataHome() + QStringLiteral("/applications/brivano-manager.desktop");
    // An entry that differs from the generated text only in NoDisplay counts as the user's own
    // change, so it must survive even though the system folder has an entry.
    const QByteArray changed =
        FileTypeRegistration::desktopEntryText(QStringLiteral("/opt/BrivdeskP"))
            .replace(QStringLiteral("NoDisplay=true"), QStringLiteral("NoDisplay=false"))
            .toUtf8();
    ASSERT_TRUE(writeBytes(userEntry, changed));
    ASSERT_TRUE(writeBytes(m_system.filePath(QStringLiteral("applications/brivano-manager.desktop")), "x"));
    registerType();
    EXPECT_EQ(readBytes(userEntry), changed);
}

// The package installs the type from packaging/; the manager writes the same text per user.
TEST(FileTypeTexts, ThePackagedTypeIsTheOneTheManagerWrites)
{
    // The packaged MIME file must match the generated text exactly, so a per-user copy and an
    // installed one describe the same type.
    EXPECT_EQ(QString::fromUtf8(readBytes(QStringLiteral(BRIVANO_PACKAGING_DIR "/brivano-ntd.xml"))),
              FileTypeRegistration::mimePackageText());
}

TEST_F(FileTypeRegistrationTest, TheUsersOwnDefaultStays)
{
    const QString list = Paths::configHome() + QStringLiteral("/mimeapps.list");
    ASSERT_TRUE(writeBytes(list, "[Default Applications]\napplication/x-brivano-ntd=other.desktop;\n"));
    registerType();
    // The user's existing default, naming another application, must come through registration
    // unchanged.
    EXPECT_EQ(readBytes(list),
              QByteArray("[Default Applications]\napplication/x-brivano-ntd=other.desktop;\n"));
}

TEST(FileTypeTexts, ExecQuotingEscapesWhatTheShellWouldSee)
{
    // Plain paths stay bare and a space forces double quotes. Inside quotes a double quote, a
    // backtick and a backslash each get a backslash, and the desktop-entry escaping then doubles
    // that backslash.
    EXPECT_EQ(FileTypeRegistration::execQuoted(QStringLiteral("/usr/bin/BrivdeskP")),
              QStringLiteral("/usr/bin/BrivdeskP"));
    EXPECT_EQ(FileTypeRegistration::execQuoted(QStringLiteral("/opt/a b/BrivdeskP")),
              QStringLiteral("\"/opt/a b/BrivdeskP\""));
    EXPECT_EQ(FileTypeRegistration::execQuoted(QStringLiteral("/a\"b`c\\d")),
              QStringLiteral("\"/a\\\\\"b\\\\`c\\\\\\\\d\""));
}

} // namespace
