#include "manager/MultiSelectModel.h"

#include "ManagerTestDb.h"
#include "manager/RecordGridModel.h"

#include <gtest/gtest.h>

namespace {

// The batch delete window shows month and age exactly as the main grid does.
TEST(MultiSelectTexts, MonthAndAgeReadAsInTheMainGrid)
{
    ManagerTestDb db;
    db.insert(Person(QStringLiteral("李四"), 2020, -4, 1, false));
    db.insert(Person(QStringLiteral("张三"), 1990, 5, 17, true));
    db.insert(Person(QStringLiteral("王五"), 2024, 12, 3, true)); // born this year: no age
    TADOQuery query;
    db.openAll(query);

    MultiSelectModel batch;
    batch.setToday(2024, 2023);
    batch.reload(query);
    RecordGridModel grid;
    grid.setToday(2024, 2023);
    ASSERT_TRUE(grid.reload(query));

    ASSERT_EQ(batch.rowCount(), 3);
    for (int r = 0; r < batch.rowCount(); ++r) {
        const int g = grid.rowOfBookmark(batch.bookmarkAt(r));
        ASSERT_GE(g, 0);
        EXPECT_EQ(batch.index(r, MultiSelectModel::ColMonth).data().toString(), grid.cellText(g, ColMonth));
        EXPECT_EQ(batch.index(r, MultiSelectModel::ColAge).data().toString(), grid.cellText(g, ColAge));
    }
    // And what that is, for the record in the leap fourth month counted in lunar years.
    EXPECT_EQ(batch.index(0, MultiSelectModel::ColMonth).data().toString(), QStringLiteral("闰4"));
    EXPECT_EQ(batch.index(0, MultiSelectModel::ColAge).data().toString(), QStringLiteral("3岁"));
    EXPECT_EQ(batch.index(1, MultiSelectModel::ColAge).data().toString(), QStringLiteral("34岁"));
    EXPECT_EQ(batch.index(2, MultiSelectModel::ColAge).data().toString(), QString());
}

} // namespace
