// The stored password with a real keyring (gnome-keyring-daemon on a private bus, unlocked
// with a test password): it goes there, the hive keeps only where it is, an old sealed one
// moves there at the next write, and a removed entry reads as no password until one is
// given again. What the keyring holds is looked at with secret-tool, not through the code
// under test; a second program on the same settings is a child process.

#include "TestHome.h"
#include "TestKeyringSession.h"
#include "common/settings/TAppSettings.h"
#include "platform/DataProtection.h"
#include "platform/Gbk.h"
#include "platform/RegistryHive.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

auto* const g_session = new TestKeyringSession(TestKeyring::Service::Unlocked);
[[maybe_unused]] const auto* const g_registered = ::testing::AddGlobalTestEnvironment(g_session);

const QString kPassword = QStringLiteral("店里的密码 abc");

std::optional<RegistryValue> storedPassword()
{
    const auto key = RegistryHive(RegistryHive::Root::CurrentUser).readKey(kBrivdeskSettingsKey);
    if (!key || !key->find(QStringLiteral("wsp")))
        return std::nullopt;
    return *key->find(QStringLiteral("wsp"));
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files under the folder that hold any of the byte strings.
QStringList filesHolding(const QString& folder, const QList<QByteArray>& needles)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = readFile(path);
        for (const QByteArray& needle : needles) {
            if (bytes.contains(needle)) {
                found.append(path);
                break;
            }
        }
    }
    return found;
}

QList<QByteArray> passwordForms(const QString& password)
{
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    return {password.toUtf8(), QByteArray(utf16(password)), Gbk::encode(password)};
}

void storePassword(const QString& password)
{
    TAppSettings s;
    s.ReadFromRegistry();
    s.psw = password;
    s.haspsw = true;
    s.WriteToRegistry();
}

QString readPassword()
{
    TAppSettings s;
    s.ReadFromRegistry();
    EXPECT_FALSE(s.StoredPasswordUnreadable());
    return s.psw;
}

class KeyringPasswordTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(keyring().removeEntries()); }

    static TestKeyring& keyring() { return g_session->keyring(); }

    // The passwords the keyring holds under the programs' name, decoded as stored.
    static QStringList keyringPasswords()
    {
        QStringList passwords;
        for (const QByteArray& secret : keyring().secrets())
            passwords.append(QStringDecoder(QStringDecoder::Utf16LE).decode(secret));
        return passwords;
    }

    enum class Bus
    {
        WithKeyring,
        WithoutAny, // a session without a keyring, or the home folder copied to another machine
    };

    // The answer of stored_password_probe MODE, given the password on its standard input.
    QString probe(const char* mode, Bus bus, const QString& password = kPassword) const
    {
        QProcess p;
        QProcessEnvironment env = keyring().environment();
        if (bus == Bus::WithoutAny)
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + home.path() + QStringLiteral("/no-bus"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(BRIVANO_BIN_DIR "/stored_password_probe"), {QString::fromLatin1(mode)});
        p.write(password.toUtf8() + '\n');
        p.closeWriteChannel();
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return QStringLiteral("probe failed");
        return QString::fromUtf8(p.readAllStandardOutput().trimmed());
    }

    TestHome home;
};

TEST_F(KeyringPasswordTest, PasswordGoesToTheKeyringAndNoFileUnderTheHomeHoldsIt)
{
    storePassword(kPassword);

    EXPECT_EQ(keyringPasswords(), QStringList{kPassword});
    EXPECT_EQ(filesHolding(home.path(), passwordForms(kPassword)), QStringList());
    EXPECT_FALSE(QFile::exists(DataProtection::keyFilePath())) << "nothing was sealed with a key file";
    ASSERT_TRUE(storedPassword().has_value());
    EXPECT_EQ(storedPassword()->type, int(RegistryValue::Binary));

    EXPECT_EQ(readPassword(), kPassword);
    EXPECT_EQ(probe("check", Bus::WithKeyring), QStringLiteral("same")) << "the other program reads it";
    EXPECT_EQ(probe("check", Bus::WithoutAny), QStringLiteral("empty"))
        << "the home folder alone gives nothing";
}

TEST_F(KeyringPasswordTest, ChangedPasswordReplacesTheEntry)
{
    storePassword(kPassword);
    storePassword(QStringLiteral("新密码"));
    EXPECT_EQ(keyringPasswords(), QStringList{QStringLiteral("新密码")});
    EXPECT_EQ(readPassword(), QStringLiteral("新密码"));
}

TEST_F(KeyringPasswordTest, ClearedPasswordLeavesNothingInTheKeyring)
{
    storePassword(kPassword);
    ASSERT_EQ(keyringPasswords(), QStringList{kPassword});
    TAppSettings s;
    s.ReadFromRegistry();
    s.psw.clear();
    s.haspsw = false;
    s.WriteToRegistry();
    EXPECT_EQ(keyringPasswords(), QStringList());
    EXPECT_EQ(readPassword(), QString());
}

TEST_F(KeyringPasswordTest, PasswordSealedWithoutAKeyringMovesIntoItAtTheNextWrite)
{
    ASSERT_EQ(probe("write", Bus::WithoutAny), QStringLiteral("written"));
    ASSERT_TRUE(QFile::exists(DataProtection::keyFilePath()));
    const QByteArray sealed = storedPassword().value_or(RegistryValue()).data;
    ASSERT_FALSE(sealed.isEmpty());
    ASSERT_EQ(keyringPasswords(), QStringList());

    TAppSettings s;
    s.ReadFromRegistry();
    EXPECT_EQ(s.psw, kPassword) << "the sealed form still reads";
    EXPECT_EQ(keyringPasswords(), QStringList()) << "reading alone moves nothing";
    s.NotifyDays = 7;
    s.WriteToRegistry();

    EXPECT_EQ(keyringPasswords(), QStringList{kPassword});
    EXPECT_EQ(filesHolding(home.path(), {sealed}), QStringList()) << "the sealed password is gone";
    EXPECT_EQ(readPassword(), kPassword);
    EXPECT_EQ(probe("check", Bus::WithKeyring), QStringLiteral("same"));
    EXPECT_EQ(probe("check", Bus::WithoutAny), QStringLiteral("empty"));
}

TEST_F(KeyringPasswordTest, RemovedEntryReadsAsNoPasswordUntilOneIsGivenAgain)
{
    storePassword(kPassword);
    const QByteArray marker = storedPassword().value_or(RegistryValue()).data;
    ASSERT_TRUE(keyring().removeEntries());

    TAppSettings s;
    s.ReadFromRegistry();
    EXPECT_TRUE(s.psw.isEmpty());
    EXPECT_TRUE(s.haspsw);
    EXPECT_FALSE(s.StoredPasswordUnreadable()) << "no word about a key file";
    s.NotifyDays = 9; // an ordinary change of another setting keeps the entry's name
    s.WriteToRegistry();
    EXPECT_EQ(storedPassword().value_or(RegistryValue()).data, marker);

    s.psw = kPassword; // typed at the password prompt
    s.WriteToRegistry();
    EXPECT_EQ(keyringPasswords(), QStringList{kPassword});
    EXPECT_EQ(readPassword(), kPassword);
}

} // namespace
