// The database, its folder and its backups are the owner's alone; a stored password that
// the key file cannot open is explained, kept, and replaced only by a password typed again.

#include "DbTestSupport.h"
#include "FileMode.h"
#include "TestHome.h"
#include "Umask.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/PathHelpers.h"
#include "common/settings/TAppSettings.h"
#include "platform/DataProtection.h"
#include "platform/RegistryHive.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Kind = Dialogs::Kind;

// Reads the wsp value under the settings key of the current user's hive. Returns empty when either
// the key or that value is missing, so a stored password can be told apart from none.
std::optional<RegistryValue> storedPassword()
{
    const auto key = RegistryHive(RegistryHive::Root::CurrentUser).readKey(kBrivdeskSettingsKey);
    if (!key || !key->find(QStringLiteral("wsp")))
        return std::nullopt;
    return *key->find(QStringLiteral("wsp"));
}

class DataFilesProtectionTest : public ::testing::Test
{
protected:
    void SetUp() override { path = DataFolder() + QStringLiteral("/Brivnote.Dat"); }

    // A password stored by an earlier run, then the key file cut short.
    void storePasswordThenBreakTheKey(const QString& password)
    {
        // An earlier run's settings save the password. The sealed bytes are kept before the key
        // file is damaged, so later checks can show they were left untouched.
        TAppSettings earlier;
        earlier.DBFileName = path;
        earlier.psw = password;
        earlier.WriteToRegistry();
        sealed = storedPassword()->data;
        // Truncating and writing three bytes leaves a key file that exists but cannot open what
        // the original sealed.
        QFile key(DataProtection::keyFilePath());
        ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
        key.write("cut");
    }

    // The expected warning, with the key file's path set between the \r-separated lines.
    QString warningText() const
    {
        return QStringLiteral("无法读取保存的密码：密钥文件\r") + DataProtection::keyFilePath() +
               QStringLiteral("\r已损坏或被替换。\r\r请重新输入密码，程序会用新的密钥重新保存它；"
                              "在此之前，原来保存的密码保持不变。如果有该密钥文件的备份，也可以退出程序，"
                              "恢复该文件后再启动。");
    }

    TestHome home;
    ScriptedDialogs dialogs;
    QString path;
    QByteArray sealed;
};

TEST_F(DataFilesProtectionTest, NewDatabaseAndUpgradeBackupAreTheOwnersAloneWhateverTheUmask)
{
    // A zero umask would leave new files open to everyone, so the 0600 and 0700 results must come
    // from the code under test.
    const Umask open(0);
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    TAppSettings settings;
    settings.DBFileName = path;
    {
        TDM1 dm(settings);
        ASSERT_TRUE(dm.LoadDB(QString(), QString()));
    }
    EXPECT_EQ(modeOf(path), mode_t(0600));
    EXPECT_EQ(modeOf(DataFolder()), mode_t(0700));

    // A version-3 file in its place makes the next LoadDB back it up before upgrading; that backup
    // is the .bak checked below.
    ASSERT_TRUE(QFile::remove(path));
    DbTestSupport::writeOldVersion(path, 3);
    TDM1 dm(settings);
    ASSERT_TRUE(dm.LoadDB(QString(), QString()));
    EXPECT_EQ(modeOf(path + QStringLiteral(".bak")), mode_t(0600));
}

TEST_F(DataFilesProtectionTest, FilesAnEarlierReleaseLeftOpenAreClosedAtStart)
{
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    DbTestSupport::writeTemplate(path);
    DbTestSupport::writeTemplate(path + QStringLiteral(".bak"));
    DbTestSupport::writeTemplate(DataFolder() + QStringLiteral("/nvktmp.html"));
    // All three files and the folder are opened up first, so the checks below show LoadDB
    // narrowing modes it did not set itself.
    for (const QString& p :
         {path, path + QStringLiteral(".bak"), DataFolder() + QStringLiteral("/nvktmp.html")})
        ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(DataFolder()).constData(), 0755), 0);

    TAppSettings settings;
    settings.DBFileName = path;
    TDM1 dm(settings);
    ASSERT_TRUE(dm.LoadDB(QString(), QString()));
    EXPECT_EQ(modeOf(DataFolder()), mode_t(0700));
    for (const QString& p :
         {path, path + QStringLiteral(".bak"), DataFolder() + QStringLiteral("/nvktmp.html")})
        EXPECT_EQ(modeOf(p), mode_t(0600)) << p.toStdString();
}

TEST_F(DataFilesProtectionTest, EncryptedDatabaseOpensWithThePasswordTypedAgainAndStoresIt)
{
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    const QString plain = home.path() + QStringLiteral("/plain.dat");
    DbTestSupport::writeTemplate(plain);
    DbTestSupport::encryptCopy(plain, path, QStringLiteral("店里 pw"));
    storePasswordThenBreakTheKey(QStringLiteral("店里 pw"));

    TAppSettings settings;
    settings.ReadFromRegistry();
    // The key file cannot open the stored value, so reading the settings yields no password.
    ASSERT_TRUE(settings.psw.isEmpty());
    dialogs.typePassword(QStringLiteral("店里 pw"));
    TDM1 dm(settings);
    // LoadDB shows the warning, then asks for the password. The typed password opens the file and
    // is stored again.
    ASSERT_TRUE(dm.LoadDB(settings.psw, QString()));

    ASSERT_EQ(dialogs.calls().size(), 2) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogs.calls()[0].kind, Kind::Warning);
    EXPECT_EQ(dialogs.calls()[0].text, warningText());
    EXPECT_EQ(dialogs.calls()[1].kind, Kind::Password);
    EXPECT_EQ(dialogs.calls()[1].text, QStringLiteral("请输入密码："));

    TAppSettings next;
    next.ReadFromRegistry();
    EXPECT_EQ(next.psw, QStringLiteral("店里 pw"));
    // A fresh read shows the password was sealed again with a key that now works.
    EXPECT_FALSE(next.StoredPasswordUnreadable());
}

TEST_F(DataFilesProtectionTest, PlainDatabaseOpensAndTheStoredPasswordIsKept)
{
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    DbTestSupport::writeTemplate(path);
    storePasswordThenBreakTheKey(QStringLiteral("保护密码"));

    TAppSettings settings;
    settings.ReadFromRegistry();
    TDM1 dm(settings);
    ASSERT_TRUE(dm.LoadDB(settings.psw, QString()));
    // A second LoadDB on the same object must neither warn again nor prompt, since the plain file
    // needs no password.
    ASSERT_TRUE(dm.LoadDB(settings.psw, QString())); // as after a maintenance step
    EXPECT_EQ(dialogs.texts(), QStringList{warningText()}) << "told once, asked nothing";

    const auto wsp = storedPassword();
    ASSERT_TRUE(wsp.has_value());
    EXPECT_EQ(wsp->type, int(RegistryValue::Binary));
    // The stored value keeps its type and the exact bytes sealed before the key broke, so nothing
    // overwrote it.
    EXPECT_EQ(wsp->data, sealed);
}

} // namespace
