/*
 * Tests the settings object against a per-test home, where the current-user hive is a text file in
 * the registry export format. The tests cover defaults, the order of stored values, type checks,
 * recovery from a damaged file, sealing of the password, and programs that write at the same time.
 * Helpers plant a hive directly or read it back through RegistryHive, so what is on disk is
 * checked apart from TAppSettings. The multi-process tests start the settings_writer helper,
 * either to write many times in a row or, through ChangingWriter, to make two programs read before
 * either one writes.
 */
#include "common/settings/TAppSettings.h"

#include "TestFiles.h"
#include "TestHome.h"
#include "common/settings/ERegistryException.h"
#include "common/settings/PathHelpers.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

using TestFiles::readFile;
using TestFiles::writeFile;

// This is the hive file that the tests plant, read, and look beside for .bad and .tmp- files.
QString hivePath()
{
    return RegistryHive::filePath(RegistryHive::Root::CurrentUser);
}

// Replaces the hive before a settings object reads it, so a test can plant damaged or hand-written
// content.
void installHive(const QByteArray& bytes)
{
    writeFile(hivePath(), bytes);
}

QByteArray fixture(const char* name)
{
    return readFile(QStringLiteral(BRIVANO_FIXTURES_DIR "/settings/") + QLatin1StringView(name));
}

// Prepends the export header and the settings key's section line, so a test supplies only value
// lines; for example, a body of one runonce line gives a key holding that single value.
QByteArray keyText(const QByteArray& body)
{
    return "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Vekware\\Brivdesk09]\n" +
           body;
}

// Reads through RegistryHive rather than TAppSettings, so checks see the stored type and bytes,
// not what the settings object makes of them. Gives nullopt when either the key or the value is
// absent.
std::optional<RegistryValue> storedValue(const QString& name)
{
    const auto key = RegistryHive(RegistryHive::Root::CurrentUser).readKey(kBrivdeskSettingsKey);
    if (!key || !key->find(name))
        return std::nullopt;
    return *key->find(name);
}

// The defaults a stored key falls back to, value by value.
void expectReadDefaults(const TAppSettings& s, bool runonce = true)
{
    EXPECT_EQ(s.NotifyDays, 5);
    EXPECT_EQ(s.DBFileName, DataFolder() + QStringLiteral("/Brivnote.Dat"));
    EXPECT_TRUE(s.psw.isEmpty());
    EXPECT_FALSE(s.haspsw);
    EXPECT_FALSE(s.DelayShowNotify);
    EXPECT_TRUE(s.AutoStartup);
    EXPECT_TRUE(s.AutoDaemonA);
    EXPECT_TRUE(s.auto_check_update);
    EXPECT_EQ(s.orderindex, 0);
    EXPECT_TRUE(s.orderasc);
    EXPECT_EQ(s.NoNotifyNoPsw, 0);
    EXPECT_EQ(s.lastsaverecordcount, 0);
    EXPECT_FALSE(s.m_total_count_readonly);
    // A constructed object has runonce false, while a read that finds no stored runonce DWORD sets
    // it true, so callers pass false when checking construction.
    EXPECT_EQ(s.runonce, runonce);
}

// Each test gets its own TestHome, so hives and key files never carry over from one test to the
// next.
class TAppSettingsTest : public ::testing::Test
{
protected:
    TestHome home;
};

} // namespace

TEST_F(TAppSettingsTest, ConstructionSetsTheStoredDefaultsAndTouchesNoFile)
{
    TAppSettings s;
    EXPECT_EQ(s.RegistryKey, QStringLiteral("Software\\Vekware\\Brivdesk09"));
    // Nothing has been read yet, so runonce is still false.
    expectReadDefaults(s, /*runonce=*/false);
    EXPECT_FALSE(QFile::exists(hivePath()));
}

TEST_F(TAppSettingsTest, EmptyKeyReadsTheStoredDefaults)
{
    TAppSettings s;
    s.ReadFromRegistry();
    expectReadDefaults(s);
    EXPECT_TRUE(RegistryHive(RegistryHive::Root::CurrentUser).readKey(kBrivdeskSettingsKey).has_value())
        << "reading creates the key";
}

TEST_F(TAppSettingsTest, WritesEveryValueInOrderAndReadsThemBack)
{
    TAppSettings w;
    // Reading an empty key first puts this write in first-start mode, in which every value is
    // stored, not just the changed ones.
    w.ReadFromRegistry();
    ASSERT_TRUE(w.runonce);
    w.NotifyDays = 30;
    w.DBFileName = QStringLiteral("/srv/数据/Brivnote.Dat");
    w.DelayShowNotify = true;
    w.haspsw = true;
    w.AutoStartup = false;
    w.AutoDaemonA = false;
    w.NoNotifyNoPsw = 2;
    w.orderindex = 3;
    w.orderasc = false;
    w.auto_check_update = false;
    w.lastsaverecordcount = 1234;
    w.m_total_count_readonly = true;
    w.WriteToRegistry();
    EXPECT_TRUE(w.runonce) << "the writer keeps its first-start flag";

    const auto key = RegistryHive(RegistryHive::Root::CurrentUser).readKey(kBrivdeskSettingsKey);
    ASSERT_TRUE(key.has_value());
    QStringList names;
    for (const RegistryValue& v : key->values)
        names << v.name;
    // The stored order is fixed, so any change to the order WriteToRegistry writes in fails this.
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("DelayShowNotify"), QStringLiteral("AutoStartup"),
                           QStringLiteral("auto_check_update"), QStringLiteral("autodaemon"),
                           QStringLiteral("orderindex"), QStringLiteral("lastsaverecordcount"),
                           QStringLiteral("orderasc"), QStringLiteral("NoNotifyNoPsw"),
                           QStringLiteral("wspsah"), QStringLiteral("NotifyDays"),
                           QStringLiteral("DBFileName"), QStringLiteral("apppath"), QStringLiteral("wsp"),
                           QStringLiteral("runonce"), QStringLiteral("m_total_count_readonly")}));
    // The writer keeps runonce true for itself but stores 0, which is why the next reader sees
    // false.
    EXPECT_EQ(key->find(QStringLiteral("runonce"))->toDWord(), 0u);
    EXPECT_EQ(key->find(QStringLiteral("apppath"))->toText(), ProgramFolder() + u'/');
    // Checks the raw hive text, where DWORDs appear in the export's dword: form padded to eight
    // digits.
    EXPECT_TRUE(readFile(hivePath()).contains("\"NoNotifyNoPsw\"=dword:00000002\n"));

    TAppSettings r;
    r.ReadFromRegistry();
    EXPECT_FALSE(r.runonce);
    EXPECT_EQ(r.NotifyDays, 30);
    EXPECT_EQ(r.DBFileName, w.DBFileName);
    EXPECT_TRUE(r.DelayShowNotify);
    EXPECT_TRUE(r.haspsw);
    EXPECT_FALSE(r.AutoStartup);
    EXPECT_FALSE(r.AutoDaemonA);
    EXPECT_EQ(r.NoNotifyNoPsw, 2);
    EXPECT_EQ(r.orderindex, 3);
    EXPECT_FALSE(r.orderasc);
    EXPECT_FALSE(r.auto_check_update);
    EXPECT_EQ(r.lastsaverecordcount, 1234);
    EXPECT_TRUE(r.m_total_count_readonly);
}

// Each wrongly typed or sized value falls back to its own default, while well-formed values in the
// same key are still read, for example orderasc false and lastsaverecordcount 42.
TEST_F(TAppSettingsTest, ValuesOfTheWrongTypeOrSizeReadAsDefaults)
{
    installHive(fixture("wrong_types.reg"));
    TAppSettings s;
    s.ReadFromRegistry();
    EXPECT_EQ(s.NotifyDays, 5) << "stored as a string";
    EXPECT_EQ(s.orderindex, 0) << "a DWORD of two bytes";
    EXPECT_TRUE(s.runonce) << "a string runonce counts as missing";
    EXPECT_TRUE(s.AutoStartup) << "binary instead of DWORD";
    EXPECT_EQ(s.DBFileName, TAppSettings::defaultDBFileName()) << "an empty string";
    EXPECT_FALSE(s.orderasc) << "a proper DWORD is still read";
    EXPECT_EQ(s.lastsaverecordcount, 42);
}

// Any DWORD under the exact name, 0 or 1, counts as stored. The last case, a string under an
// upper-case name, leaves runonce true.
TEST_F(TAppSettingsTest, RunonceIsFalseForAnyStoredDWord)
{
    for (const QByteArray& stored : {QByteArray("dword:00000000"), QByteArray("dword:00000001")}) {
        installHive(keyText("\"runonce\"=" + stored + "\n"));
        TAppSettings s;
        s.ReadFromRegistry();
        EXPECT_FALSE(s.runonce) << stored.constData();
    }
    installHive(keyText("\"RUNONCE\"=\"1\"\n"));
    TAppSettings s;
    s.ReadFromRegistry();
    EXPECT_TRUE(s.runonce);
}

TEST_F(TAppSettingsTest, DamagedHiveReadsDefaultsAndIsKeptAside)
{
    for (const char* name : {"garbage.reg", "truncated.reg"}) {
        SCOPED_TRACE(name);
        // A nested TestHome gives each fixture a hive of its own, so the .bad file from the first
        // pass cannot satisfy the second.
        TestHome fresh;
        const QByteArray damaged = fixture(name);
        installHive(damaged);
        TAppSettings s;
        s.ReadFromRegistry();
        expectReadDefaults(s);
        s.NotifyDays = 9;
        s.WriteToRegistry();
        // By the end of the write, the damaged bytes are kept unchanged beside the hive under the
        // .bad suffix, and a new hive holds the write.
        EXPECT_EQ(readFile(hivePath() + QStringLiteral(".bad")), damaged);
        TAppSettings again;
        again.ReadFromRegistry();
        EXPECT_EQ(again.NotifyDays, 9);
    }
}

TEST_F(TAppSettingsTest, PasswordNeverReachesADiskFileReadable)
{
    const QString password = QStringLiteral("密码abc");
    TAppSettings w;
    w.psw = password;
    w.WriteToRegistry();

    QStringEncoder utf16(QStringEncoder::Utf16LE);
    // The password is searched for in UTF-8, UTF-16LE and GBK, in every file under the home
    // including hidden ones.
    const QByteArray forms[] = {password.toUtf8(), QByteArray(utf16(password)), Gbk::encode(password)};
    int files = 0;
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = readFile(path);
        ++files;
        for (const QByteArray& form : forms)
            EXPECT_FALSE(bytes.contains(form)) << qPrintable(path);
    }
    EXPECT_GE(files, 2) << "the hive and the key were written";
    EXPECT_EQ(storedValue(QStringLiteral("wsp"))->type, int(RegistryValue::Binary));

    TAppSettings r;
    r.ReadFromRegistry();
    // The sealed Binary value still reads back as the password while the key file is in place.
    EXPECT_EQ(r.psw, password);
}

TEST_F(TAppSettingsTest, ReadableLegacyPasswordIsTakenAndSealedAtTheNextWrite)
{
    // A plain string under wsp is taken as the password as it stands. The next write replaces it
    // with a Binary value and removes the readable text from the hive.
    installHive(keyText("\"wsp\"=\"旧密码\"\n\"runonce\"=dword:00000000\n"));
    TAppSettings s;
    s.ReadFromRegistry();
    EXPECT_EQ(s.psw, QStringLiteral("旧密码"));
    s.WriteToRegistry();
    EXPECT_EQ(storedValue(QStringLiteral("wsp"))->type, int(RegistryValue::Binary));
    EXPECT_FALSE(readFile(hivePath()).contains(QStringLiteral("旧密码").toUtf8()));
    TAppSettings r;
    r.ReadFromRegistry();
    EXPECT_EQ(r.psw, QStringLiteral("旧密码"));
}

TEST_F(TAppSettingsTest, EmptyPasswordIsAnEmptyString)
{
    TAppSettings s;
    s.psw = QStringLiteral("x");
    s.WriteToRegistry();
    s.psw.clear();
    s.WriteToRegistry();
    const auto wsp = storedValue(QStringLiteral("wsp"));
    ASSERT_TRUE(wsp.has_value());
    // Clearing the password stores an empty String under wsp, not an empty Binary.
    EXPECT_EQ(wsp->type, int(RegistryValue::String));
    EXPECT_TRUE(wsp->toText().isEmpty());
}

TEST_F(TAppSettingsTest, PasswordFromAnotherUsersHiveReadsEmpty)
{
    QByteArray hive;
    {
        // The hive is written under a different home, with a different key file, and then copied
        // into this one. The password sealed there cannot be opened here and reads empty, while
        // the plain values such as NotifyDays survive.
        TestHome other;
        TAppSettings s;
        s.psw = QStringLiteral("密码abc");
        s.NotifyDays = 12;
        s.WriteToRegistry();
        hive = readFile(hivePath());
    }
    installHive(hive);
    TAppSettings r;
    r.ReadFromRegistry();
    EXPECT_TRUE(r.psw.isEmpty());
    EXPECT_EQ(r.NotifyDays, 12);
}

TEST_F(TAppSettingsTest, KeyThatCannotBeOpenedReadsDefaultsAndRefusesWrites)
{
    // The hive's folder is taken by a plain file, so no key can be opened or created.
    writeFile(home.configHome() + QStringLiteral("/brivano"), "not a folder");
    TAppSettings s;
    s.ReadFromRegistry();
    expectReadDefaults(s);
    // A read that cannot open the key gives defaults without throwing; a write throws
    // ERegistryException instead.
    EXPECT_THROW(s.WriteToRegistry(), ERegistryException);
}

TEST_F(TAppSettingsTest, ConnectionStringUsesTheAbsoluteFile)
{
    TAppSettings s;
    s.DBFileName = QStringLiteral("Brivnote.Dat");
    const QString old = QDir::currentPath();
    // With the current folder set to the home, the relative name becomes the home path plus
    // /Brivnote.Dat, while an absolute name is kept as given and an empty password gives an empty
    // pair of quotes.
    QDir::setCurrent(home.path());
    EXPECT_EQ(
        s.GetConectString(QStringLiteral("p\"w")),
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;User ID=admin;Jet OLEDB:Database Password=\"p\"w\";"
                       "Data Source=\"") +
            home.path() + QStringLiteral("/Brivnote.Dat\""));
    s.DBFileName = QStringLiteral("/abs/x.Dat");
    EXPECT_TRUE(
        s.GetConectString(QString()).endsWith(QStringLiteral("Password=\"\";Data Source=\"/abs/x.Dat\"")));
    // The current folder is process-wide, so it is put back. EXPECT does not stop the test, so
    // this line is always reached.
    QDir::setCurrent(old);
}

TEST_F(TAppSettingsTest, TwoProgramsWritingAtOnceLeaveOneWholeSet)
{
    const QString helper = QStringLiteral(BRIVANO_BIN_DIR "/settings_writer");
    QProcess a, b;
    // Each helper writes 500 whole sets stamped with its own id and checks after every write that
    // the hive parses and holds one writer's set.
    a.start(helper, {QStringLiteral("1"), QStringLiteral("500")});
    b.start(helper, {QStringLiteral("2"), QStringLiteral("500")});
    ASSERT_TRUE(a.waitForFinished(240000));
    ASSERT_TRUE(b.waitForFinished(240000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().constData();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().constData();

    TAppSettings r;
    r.ReadFromRegistry();
    // The last set must be entirely one writer's, the password included.
    ASSERT_TRUE(r.NotifyDays == 1 || r.NotifyDays == 2);
    EXPECT_EQ(r.orderindex, r.NotifyDays);
    EXPECT_EQ(r.lastsaverecordcount, r.NotifyDays);
    EXPECT_EQ(r.DBFileName, QStringLiteral("writer%1.Dat").arg(r.NotifyDays));
    EXPECT_EQ(r.psw, QStringLiteral("pw%1").arg(r.NotifyDays));
    // No .bad file means no read ever found the hive damaged.
    EXPECT_FALSE(QFile::exists(hivePath() + QStringLiteral(".bad")));
}

namespace {

// A settings_writer in "change" mode: it has read the settings once this returns.
class ChangingWriter
{
public:
    // Blocks until the helper prints read, so a second ChangingWriter made afterwards also reads
    // before either one writes.
    ChangingWriter(const char* name, int value)
    {
        m_process.start(QStringLiteral(BRIVANO_BIN_DIR "/settings_writer"),
                        {QStringLiteral("change"), QLatin1StringView(name), QString::number(value)});
        expectLine("read");
    }
    // Sends the line the helper waits for, then waits for written and a clean exit.
    void write()
    {
        m_process.write("go\n");
        expectLine("written");
        EXPECT_TRUE(m_process.waitForFinished(30000));
        EXPECT_EQ(m_process.exitCode(), 0) << m_process.readAllStandardError().constData();
    }

private:
    void expectLine(const char* line)
    {
        // Waits until a whole line is buffered or 30 seconds pass with no data. On a timeout
        // readLine returns whatever is there, and the check fails instead of hanging.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) {
        }
        EXPECT_EQ(m_process.readLine().trimmed(), QByteArray(line));
    }
    QProcess m_process;
};

} // namespace

TEST_F(TAppSettingsTest, TwoProgramsChangingDifferentValuesKeepBothChanges)
{
    {
        TAppSettings first; // past the first start, so a write stores only what changed
        first.ReadFromRegistry();
        first.WriteToRegistry();
    }
    // Both helpers have read before either writes. The manager stores orderindex 4 first; the
    // notifier still holds the old orderindex and stores NotifyDays 9, and both changes must
    // survive.
    ChangingWriter manager("orderindex", 4);
    ChangingWriter notifier("NotifyDays", 9);
    manager.write();
    notifier.write(); // read before the manager wrote; must not put its old orderindex back

    TAppSettings r;
    r.ReadFromRegistry();
    EXPECT_EQ(r.orderindex, 4);
    EXPECT_EQ(r.NotifyDays, 9);
}

TEST_F(TAppSettingsTest, WriteKeepsTheStoredPasswordWhenThisProcessCouldNotReadIt)
{
    {
        TAppSettings s;
        s.ReadFromRegistry();
        s.psw = QStringLiteral("密码abc");
        s.WriteToRegistry();
    }
    // These are the sealed bytes that the later write must leave as they are.
    const auto sealed = storedValue(QStringLiteral("wsp"));
    ASSERT_TRUE(sealed.has_value());
    // Another key: the stored password cannot be unsealed, so it reads empty.
    QFile::remove(home.dataHome() + QStringLiteral("/brivano/master.key"));
    TAppSettings s;
    s.ReadFromRegistry();
    ASSERT_TRUE(s.psw.isEmpty());
    // Only NotifyDays changes. The empty psw came from a read that failed, not from a new
    // password.
    s.NotifyDays = 7;
    s.WriteToRegistry();
    EXPECT_EQ(storedValue(QStringLiteral("wsp"))->data, sealed->data)
        << "an unchanged password is not written";
}

TEST_F(TAppSettingsTest, WritesRemoveTemporaryFilesOfKilledWriters)
{
    TAppSettings s;
    // Makes sure a hive exists before any writer is killed.
    s.WriteToRegistry();
    const QString helper = QStringLiteral(BRIVANO_BIN_DIR "/settings_writer");
    for (int kill = 0; kill < 20; ++kill) {
        QProcess writer;
        writer.start(helper, {QStringLiteral("3"), QStringLiteral("100000")});
        ASSERT_TRUE(writer.waitForStarted());
        // The wait is 20 to 79 milliseconds, since bounded(60) gives 0 to 59, so each SIGKILL
        // lands at an unplanned point in a run of up to 100000 writes.
        QThread::msleep(20 + QRandomGenerator::global()->bounded(60));
        ::kill(pid_t(writer.processId()), SIGKILL);
        writer.waitForFinished();
    }
    // The file is planted with the temporary-name pattern, so the cleanup is tested even if no
    // kill left a file behind.
    writeFile(hivePath() + QStringLiteral(".tmp-Stale1"), "left by a killed writer");
    s.NotifyDays = 11;
    s.WriteToRegistry();

    // Lists the files in the hive's folder, hidden ones included, whose names are the hive's name
    // followed by .tmp-.
    const QStringList left = QDir(QFileInfo(hivePath()).absolutePath())
                                 .entryList({QFileInfo(hivePath()).fileName() + QStringLiteral(".tmp-*")},
                                            QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    TAppSettings r;
    r.ReadFromRegistry();
    EXPECT_EQ(r.NotifyDays, 11);
    EXPECT_FALSE(QFile::exists(hivePath() + QStringLiteral(".bad"))) << "every kill left a whole file";
}
