// The stored password when the session's keyring does not answer: built twice, once on a
// private bus without any Secret Service (a plain X session, a headless machine) and once
// with one that takes every call and never answers (a locked keyring whose unlock prompt
// nobody sees). Either way the password is sealed with the key file as before, and an entry
// another program kept in its keyring reads as no password, is kept, and gives way to a
// password typed again.

#include "TestHome.h"
#include "TestKeyringSession.h"
#include "common/settings/TAppSettings.h"
#include "platform/DataProtection.h"
#include "platform/RegistryHive.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

auto* const g_session = new TestKeyringSession(TestKeyring::Service::BRIVANO_TEST_KEYRING_SERVICE);
[[maybe_unused]] const auto* const g_registered = ::testing::AddGlobalTestEnvironment(g_session);

const QString kPassword = QStringLiteral("店里的密码 abc");

QByteArray storedPassword()
{
    const auto key = RegistryHive(RegistryHive::Root::CurrentUser).readKey(kBrivdeskSettingsKey);
    const RegistryValue* wsp = key ? key->find(QStringLiteral("wsp")) : nullptr;
    return wsp && wsp->type == RegistryValue::Binary ? wsp->data : QByteArray();
}

// The answer of stored_password_probe MODE run on the given bus, the password on its input.
QString probe(const char* mode, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(BRIVANO_BIN_DIR "/stored_password_probe"), {QString::fromLatin1(mode)});
    p.write(kPassword.toUtf8() + '\n');
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("probe failed");
    return QString::fromUtf8(p.readAllStandardOutput().trimmed());
}

class KeyringFallbackTest : public ::testing::Test
{
protected:
    TestHome home;
};

// First, so that with the silent keyring the read is what meets its silence.
TEST_F(KeyringFallbackTest, EntryInAnotherSessionsKeyringReadsAsNoPasswordUntilOneIsTyped)
{
    const TestKeyring elsewhere(TestKeyring::Service::Unlocked);
    ASSERT_TRUE(elsewhere.ready()) << elsewhere.problem().toStdString();
    ASSERT_EQ(probe("write", elsewhere.environment()), QStringLiteral("written"));
    ASSERT_EQ(elsewhere.secrets().size(), 1);
    const QByteArray marker = storedPassword();
    ASSERT_FALSE(marker.isEmpty());

    TAppSettings s;
    s.ReadFromRegistry();
    EXPECT_TRUE(s.psw.isEmpty()) << "the password prompt, or the locked page, follows";
    EXPECT_TRUE(s.haspsw);
    EXPECT_FALSE(s.StoredPasswordUnreadable()) << "no word about a key file";
    s.NotifyDays = 9;
    s.WriteToRegistry();
    EXPECT_EQ(storedPassword(), marker) << "kept for the session that has the keyring";

    s.psw = kPassword; // typed at the prompt
    s.WriteToRegistry();
    EXPECT_TRUE(QFile::exists(DataProtection::keyFilePath()));
    TAppSettings r;
    r.ReadFromRegistry();
    EXPECT_EQ(r.psw, kPassword);
    EXPECT_EQ(probe("check", elsewhere.environment()), QStringLiteral("same"))
        << "the sealed form reads there too";
}

TEST_F(KeyringFallbackTest, PasswordIsSealedWithTheKeyFileAsBefore)
{
    TAppSettings s;
    s.psw = kPassword;
    s.WriteToRegistry();
    EXPECT_TRUE(QFile::exists(DataProtection::keyFilePath()));
    EXPECT_FALSE(storedPassword().isEmpty());

    TAppSettings r;
    r.ReadFromRegistry();
    EXPECT_EQ(r.psw, kPassword);
    EXPECT_FALSE(r.StoredPasswordUnreadable());
    EXPECT_EQ(probe("check", g_session->keyring().environment()), QStringLiteral("same"));
}

} // namespace
