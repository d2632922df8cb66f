// A database password kept in the keyring whose entry the user removed: opening the database
// asks for the password with the ordinary prompt and nothing else (no word about a key file),
// and the typed password goes back into the keyring.

#include "DbTestSupport.h"
#include "TestHome.h"
#include "TestKeyringSession.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/PathHelpers.h"
#include "common/settings/TAppSettings.h"

#include <QDir>
#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {

auto* const g_session = new TestKeyringSession(TestKeyring::Service::Unlocked);
[[maybe_unused]] const auto* const g_registered = ::testing::AddGlobalTestEnvironment(g_session);

TEST(KeyringPrompt, RemovedEntryMeansThePasswordPromptAndTheTypedPasswordIsKeptAgain)
{
    TestHome home;
    ScriptedDialogs dialogs;
    const QString password = QStringLiteral("店里 pw");
    const QString path = DataFolder() + QStringLiteral("/Brivnote.Dat");
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    const QString plain = home.path() + QStringLiteral("/plain.dat");
    DbTestSupport::writeTemplate(plain);
    DbTestSupport::encryptCopy(plain, path, password);
    {
        TAppSettings earlier;
        earlier.DBFileName = path;
        earlier.psw = password;
        earlier.haspsw = true;
        earlier.WriteToRegistry();
    }
    ASSERT_EQ(g_session->keyring().secrets().size(), 1);
    ASSERT_TRUE(g_session->keyring().removeEntries());

    TAppSettings settings;
    settings.ReadFromRegistry();
    ASSERT_TRUE(settings.psw.isEmpty());
    dialogs.typePassword(password);
    TDM1 dm(settings);
    ASSERT_TRUE(dm.LoadDB(settings.psw, QString()));

    ASSERT_EQ(dialogs.calls().size(), 1) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogs.calls()[0].kind, Dialogs::Kind::Password);
    EXPECT_EQ(dialogs.calls()[0].text, QStringLiteral("请输入密码："));

    const QList<QByteArray> secrets = g_session->keyring().secrets();
    ASSERT_EQ(secrets.size(), 1);
    EXPECT_EQ(QStringDecoder(QStringDecoder::Utf16LE).decode(secrets[0]), password);
    TAppSettings next;
    next.ReadFromRegistry();
    EXPECT_EQ(next.psw, password);
}

} // namespace
