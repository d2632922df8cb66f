// A stored password whose key file cannot open it: it reads empty, is kept untouched by
// every write until a password is given again, and a password given again is stored with a
// fresh key.

#include "TestHome.h"
#include "common/settings/TAppSettings.h"
#include "platform/DataProtection.h"
#include "platform/RegistryHive.h"

#include <QFile>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Reads one value from the settings key in the current user's hive; an absent key and an absent
// value both give nullopt.
std::optional<RegistryValue> storedValue(const QString& name)
{
    const auto key = RegistryHive(RegistryHive::Root::CurrentUser).readKey(kBrivdeskSettingsKey);
    if (!key || !key->find(name))
        return std::nullopt;
    return *key->find(name);
}

// Rewrites the key file in place; an ASSERT_TRUE failure in a void helper ends only this helper,
// and the calling test goes on.
void overwriteKey(const QByteArray& bytes)
{
    QFile key(DataProtection::keyFilePath());
    ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.write(bytes);
}

struct KeyDamage
{
    const char* label;
    std::function<void()> apply;
};

// Each entry leaves the sealed password unopenable in its own way: a short key, a key of other
// bytes, or no key file at all.
const KeyDamage kDamages[] = {
    {"truncated", [] { overwriteKey(QByteArray(10, 'k')); }},
    {"replaced", [] { overwriteKey(QByteArray(32, 'k')); }},
    {"removed", [] { ASSERT_TRUE(QFile::remove(DataProtection::keyFilePath())); }},
};

class UnreadablePasswordTest : public ::testing::TestWithParam<KeyDamage>
{
protected:
    // The fixture's TestHome is built before SetUp runs, so the seal, the damage and the test body
    // all share one fresh home. The password is sealed while the key still works and its bytes are
    // kept; only then is the key damaged.
    void SetUp() override
    {
        TAppSettings s;
        s.psw = QStringLiteral("店里的密码");
        s.haspsw = true;
        s.WriteToRegistry();
        const auto wsp = storedValue(QStringLiteral("wsp"));
        ASSERT_TRUE(wsp.has_value());
        ASSERT_EQ(wsp->type, int(RegistryValue::Binary));
        sealed = wsp->data;
        GetParam().apply();
    }

    TestHome home;
    QByteArray sealed;
};

TEST_P(UnreadablePasswordTest, EmptyPasswordNeverReplacesTheStoredOne)
{
    TAppSettings s;
    s.ReadFromRegistry();
    EXPECT_TRUE(s.psw.isEmpty());
    EXPECT_TRUE(s.StoredPasswordUnreadable());
    s.NotifyDays = 9; // an ordinary change of another setting
    ASSERT_NO_THROW(s.WriteToRegistry());
    // A second write shows the untouched blob survives repeated saves, not just the first one.
    s.WriteToRegistry();

    const auto wsp = storedValue(QStringLiteral("wsp"));
    ASSERT_TRUE(wsp.has_value());
    EXPECT_EQ(wsp->type, int(RegistryValue::Binary));
    EXPECT_EQ(wsp->data, sealed);
    // The other setting did land, so the write really ran rather than being skipped as a whole.
    EXPECT_EQ(storedValue(QStringLiteral("NotifyDays"))->toDWord(), 9u);
}

TEST_P(UnreadablePasswordTest, PasswordGivenAgainIsStoredWithAUsableKey)
{
    TAppSettings s;
    s.ReadFromRegistry();
    s.psw = QStringLiteral("店里的密码");
    ASSERT_NO_THROW(s.WriteToRegistry());
    EXPECT_FALSE(s.StoredPasswordUnreadable());
    // Giving the password again replaces the old blob, and the fresh read below must be able to
    // open the new one.
    EXPECT_NE(storedValue(QStringLiteral("wsp"))->data, sealed);

    TAppSettings again;
    again.ReadFromRegistry();
    EXPECT_EQ(again.psw, QStringLiteral("店里的密码"));
    EXPECT_FALSE(again.StoredPasswordUnreadable());
    EXPECT_EQ(DataProtection::keyState(), DataProtection::KeyState::Usable);
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so every other
// character of a label becomes '_'.
INSTANTIATE_TEST_SUITE_P(Keys, UnreadablePasswordTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<KeyDamage>& testCase) {
                             std::string name;
                             for (const char* c = testCase.param.label; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(UnreadablePassword, ReadablePasswordAndNoPasswordAreNotFlagged)
{
    TestHome home;
    TAppSettings none;
    none.ReadFromRegistry();
    EXPECT_FALSE(none.StoredPasswordUnreadable());
    // The first save in an empty home must write a password that reads back and is not flagged.
    none.psw = QStringLiteral("p");
    none.WriteToRegistry();
    TAppSettings readable;
    readable.ReadFromRegistry();
    EXPECT_FALSE(readable.StoredPasswordUnreadable());
    EXPECT_EQ(readable.psw, QStringLiteral("p"));
}

} // namespace
