#include "DbTestSupport.h"
#include "TestHome.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/PathHelpers.h"
#include "common/settings/TAppSettings.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The repair reopens the database the way the programs' own start does: an error of the
// reopening (here the backup before an upgrade) reaches the user as a message and never
// leaves the repair, which the windows call straight from their button and action slots.
TEST(RepairPermissionsTest, AnErrorOfTheReopeningIsShownNotThrown)
{
    TestHome home;
    ScriptedDialogs dialogs;
    TAppSettings settings;
    QDir().mkpath(DataFolder());
    const QString path = DataFolder() + QStringLiteral("/Brivnote.Dat");
    settings.DBFileName = path;
    DbTestSupport::writeOldVersion(path, 2);
    // A folder where the backup should go: the copy cannot replace it.
    QDir().mkpath(path + QStringLiteral(".bak/keep"));
    TDM1 dm(settings);
    bool repaired = false;
    EXPECT_NO_THROW(repaired = dm.RepairDbPermissions());
    EXPECT_TRUE(repaired);
    ASSERT_FALSE(dialogs.calls().isEmpty());
    EXPECT_EQ(dialogs.calls().last().kind, Dialogs::Kind::Error);
    EXPECT_TRUE(dialogs.texts().last().startsWith(QStringLiteral("备份数据库文件失败，原因：")))
        << dialogs.texts().last().toStdString();
}

} // namespace
