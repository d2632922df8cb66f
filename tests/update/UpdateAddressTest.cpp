// The update address setting: its default under the maker's site, a stored address, and a
// first start that leaves it unstored so that the default can move with a release.

#include "TestHome.h"
#include "common/settings/TAppSettings.h"
#include "common/settings/TRegistryEx.h"

#include <gtest/gtest.h>

namespace {

// The address the settings must fall back to when nothing usable is stored.
const QString kDefault = QStringLiteral("https://brivano.example.org/nvk/update_chs_std.xml");

void storeAddress(const QString& value)
{
    // Writes update_url under the settings key in the current user's hive; ASSERT_TRUE here
    // requires this function to return void.
    TRegistryEx r(RegistryHive::Root::CurrentUser);
    ASSERT_TRUE(r.OpenKey(kBrivdeskSettingsKey, true));
    r.WriteString(QStringLiteral("update_url"), value);
    r.CloseKey();
}

bool addressStored()
{
    TRegistryEx r(RegistryHive::Root::CurrentUser);
    // True only when the key opens and the update_url value exists, whatever its content.
    return r.OpenKeyReadOnly(kBrivdeskSettingsKey) && r.ValueExists(QStringLiteral("update_url"));
}

struct AddressCase
{
    const char* name;
    const char* stored; // nullptr: not stored
    QString expected;
};

class UpdateAddressTest : public ::testing::TestWithParam<AddressCase>
{
protected:
    TestHome home;
};

// An empty stored string must read as the default, the same as no value at all; any other string
// is used as it stands, even plain http with a port.
const AddressCase kCases[] = {
    {"unset", nullptr, kDefault},
    {"empty", "", kDefault},
    {"ownServer", "http://updates.lan:8080/nvk/update_chs_std.xml",
     QStringLiteral("http://updates.lan:8080/nvk/update_chs_std.xml")},
};

} // namespace

TEST_P(UpdateAddressTest, ReadsTheStoredAddressOrTheDefault)
{
    if (GetParam().stored)
        storeAddress(QString::fromUtf8(GetParam().stored));
    TAppSettings s;
    s.ReadFromRegistry();
    EXPECT_EQ(s.update_url, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Addresses, UpdateAddressTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AddressCase>& testParam) {
                             return std::string(testParam.param.name);
                         });

TEST(UpdateAddressWriteTest, AFirstStartLeavesItUnstoredAndAChangeStoresIt)
{
    // A first read reports runonce, and writing at that point must not store the default address,
    // so a later release's default still applies. Once the address is changed it is stored, and a
    // fresh read returns it.
    TestHome home;
    TAppSettings s;
    s.ReadFromRegistry();
    ASSERT_TRUE(s.runonce);
    s.WriteToRegistry();
    EXPECT_FALSE(addressStored());

    s.update_url = QStringLiteral("https://mirror.example.net/nvk/update_chs_std.xml");
    s.WriteToRegistry();
    EXPECT_TRUE(addressStored());
    TAppSettings again;
    again.ReadFromRegistry();
    EXPECT_EQ(again.update_url, s.update_url);
}
