#include "TestHome.h"
#include "common/settings/TAppSettings.h"
#include "platform/RegistryHive.h"

#include <gtest/gtest.h>

namespace {

QStringList storedNames()
{
    const auto key = RegistryHive(RegistryHive::Root::CurrentUser).readKey(kBrivdeskSettingsKey);
    QStringList names;
    if (key) {
        for (const RegistryValue& v : key->values)
            names << v.name;
    }
    return names;
}

// The notifier's day is its own value: written alone, never by a first start, and left as
// it is by the other program's writes.
TEST(LastShownDayTest, IsWrittenAloneAndSurvivesTheOtherProgramsWrites)
{
    TestHome home;
    TAppSettings notifier;
    notifier.ReadFromRegistry();
    ASSERT_TRUE(notifier.runonce);
    notifier.WriteLastShownDay(QDate(2024, 6, 6));
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("LastShownDay")}); // not a first start's set
    EXPECT_EQ(notifier.LastShownDay, QStringLiteral("2024-06-06"));

    TAppSettings manager;
    manager.ReadFromRegistry();
    EXPECT_EQ(manager.LastShownDay, QStringLiteral("2024-06-06"));
    EXPECT_TRUE(manager.runonce); // the notifier's write did not end the first start

    notifier.WriteLastShownDay(QDate(2024, 6, 7));
    manager.NotifyDays = 9;
    manager.WriteToRegistry(); // read before the notifier's second write
    TAppSettings reader;
    reader.ReadFromRegistry();
    EXPECT_EQ(reader.LastShownDay, QStringLiteral("2024-06-07"));
    EXPECT_EQ(reader.NotifyDays, 9);
    EXPECT_FALSE(storedNames().isEmpty());
}

} // namespace
