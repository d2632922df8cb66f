/*
 * Tests RecordGridModel, the grid model loaded from a TADOQuery over a ManagerTestDb. reload
 * copies the query's records into rows, sortBy orders them by a column and marks that column's
 * title, and bookmarkAt and rowOfBookmark map view rows to query records in both directions. Later
 * tests post edits, inserts and deletes through the query and pass them on with refreshCurrentRow
 * or removeBookmark, checking that rows stay mapped without a reload. The fixture's
 * QAbstractItemModelTester fails at once on any model signal sequence that breaks Qt's model
 * rules. FillRecord checks how FillRecordFromValues writes form values into a row in edit mode.
 */
#include "manager/RecordGridModel.h"

#include "ManagerTestDb.h"
#include "manager/RecordFormValues.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Reads cellText for every row of one column, in view order, so each sort can be checked as a
// single list.
QStringList column(const RecordGridModel& model, int col)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.cellText(r, col);
    return out;
}

class GridFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Four records mix both calendars, a leap month, an empty points value and a birth year
        // equal to the current year.
        db.insert(Person(QStringLiteral("张三"), 1990, 5, 17, true, QStringLiteral("13800000000"),
                         QStringLiteral("20"), QStringLiteral("C9")));
        db.insert(Person(QStringLiteral("李四"), 2020, -4, 1, false, QString(), QStringLiteral("100"),
                         QStringLiteral("A1")));
        db.insert(
            Person(QStringLiteral("王五"), 2024, 1, 2, true, QString(), QString(), QStringLiteral("B5")));
        db.insert(
            Person(QStringLiteral("阿六"), 1985, 12, 30, false, QString(), QStringLiteral("3"), QString()));
        db.openAll(query);
        // Both current years are 2024, so ages below are 2024 minus the birth year; for example,
        // 1985 gives 39, and 2024 gives an empty age.
        model.setToday(2024, 2024);
    }

    ManagerTestDb db;
    TADOQuery query;
    RecordGridModel model;
    // Declared after the model, so it is built after it and destroyed before it.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(GridFixture, NamesSortInPinyinOrderBothWays)
{
    ASSERT_TRUE(model.reload(query));
    // Ascending names follow pinyin order, not the raw character order.
    model.sortBy(ColName, true);
    EXPECT_EQ(column(model, ColName), (QStringList{QStringLiteral("阿六"), QStringLiteral("李四"),
                                                   QStringLiteral("王五"), QStringLiteral("张三")}));
    model.sortBy(ColName, false);
    EXPECT_EQ(column(model, ColName), (QStringList{QStringLiteral("张三"), QStringLiteral("王五"),
                                                   QStringLiteral("李四"), QStringLiteral("阿六")}));
}

TEST_F(GridFixture, NumberColumnsSortByValue)
{
    model.reload(query);
    model.sortBy(ColYear, true);
    EXPECT_EQ(column(model, ColYear), (QStringList{QStringLiteral("1985"), QStringLiteral("1990"),
                                                   QStringLiteral("2020"), QStringLiteral("2024")}));
    model.sortBy(ColPoints, false);
    // Points sort as numbers: text order would put "3" first in descending order, and the empty
    // value sorts last.
    EXPECT_EQ(column(model, ColPoints),
              (QStringList{QStringLiteral("100"), QStringLiteral("20"), QStringLiteral("3"), QString()}));
}

TEST_F(GridFixture, CellsShowLeapMonthCalendarAndAge)
{
    model.reload(query);
    model.sortBy(ColName, true); // 阿六, 李四, 王五, 张三
    // The leap month shows with a prefix, and lunar records show the lunar calendar text.
    EXPECT_EQ(column(model, ColMonth), (QStringList{QStringLiteral("12"), QStringLiteral("闰4"),
                                                    QStringLiteral("1"), QStringLiteral("5")}));
    EXPECT_EQ(column(model, ColCalendar), (QStringList{QStringLiteral("农历"), QStringLiteral("农历"),
                                                       QStringLiteral("公历"), QStringLiteral("公历")}));
    // The record born in the current year shows an empty age, not a zero age.
    EXPECT_EQ(column(model, ColAge), (QStringList{QStringLiteral("39岁"), QStringLiteral("4岁"), QString(),
                                                  QStringLiteral("34岁")}));
    // None of these records gives the birth column any text.
    EXPECT_EQ(column(model, ColBirth), (QStringList{QString(), QString(), QString(), QString()}));
}

TEST_F(GridFixture, TitlesCarryTheSortArrow)
{
    model.reload(query);
    // The spy starts after reload, so it counts only the two sortBy calls, one header change each.
    QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
    model.sortBy(ColYear, true);
    EXPECT_EQ(model.headerData(ColYear, Qt::Horizontal).toString(), QStringLiteral("年▲"));
    EXPECT_EQ(model.headerData(ColName, Qt::Horizontal).toString(), QStringLiteral("姓名"));
    model.sortBy(ColYear, false);
    EXPECT_EQ(model.headerData(ColYear, Qt::Horizontal).toString(), QStringLiteral("年▼"));
    EXPECT_EQ(header.count(), 2);
}

TEST_F(GridFixture, ReadingLeavesTheCursorAndRaisesNoScroll)
{
    // The cursor is moved before reload, so the test can prove that reload puts it back.
    query.SetRecNo(3);
    const auto bookmark = query.GetBookmark();
    int scrolls = 0;
    // Reload must neither fire AfterScroll nor leave the handler removed once it is done.
    query.AfterScroll = [&scrolls](TADOQuery&) { ++scrolls; };
    ASSERT_TRUE(model.reload(query));
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(query.GetBookmark(), bookmark);
    EXPECT_TRUE(static_cast<bool>(query.AfterScroll));
    EXPECT_EQ(model.rowCount(), 4);
}

TEST_F(GridFixture, RefusesToReloadWhileEditing)
{
    model.reload(query);
    // While the query is in edit state, reload refuses and keeps the old four rows, even though a
    // fifth record now exists.
    query.Edit();
    db.insert(Person(QStringLiteral("新人")));
    EXPECT_FALSE(model.reload(query));
    EXPECT_EQ(model.rowCount(), 4);
    // Leaves edit state so the fixture is torn down with no pending edit.
    query.Cancel();
}

TEST_F(GridFixture, BookmarksMapRowsBothWaysAfterSorting)
{
    model.reload(query);
    model.sortBy(ColName, false);
    for (int r = 0; r < model.rowCount(); ++r) {
        // Each row's bookmark must land the query on the record whose name that row shows.
        query.GotoBookmark(model.bookmarkAt(r));
        EXPECT_EQ(query.FieldByName(QStringLiteral("FName")).AsString(), model.cellText(r, ColName));
        EXPECT_EQ(model.rowOfBookmark(model.bookmarkAt(r)), r);
    }
    // An out-of-range row gives bookmark -1, and an unknown bookmark gives row -1.
    EXPECT_EQ(model.bookmarkAt(-1), -1);
    EXPECT_EQ(model.rowOfBookmark(12345), -1);
}

TEST_F(GridFixture, PostedEditsAndInsertsShowWithoutAReload)
{
    model.reload(query);
    model.sortBy(ColName, true);
    // Edit 李四 (view row 1): the row stays in place and shows the new text.
    query.GotoBookmark(model.bookmarkAt(1));
    query.Edit();
    query.FieldByName(QStringLiteral("FName")).SetAsString(QStringLiteral("周七"));
    query.Post();
    // refreshCurrentRow reads the query's current record into its existing row without re-sorting,
    // so the edited row stays at row 1.
    model.refreshCurrentRow(query);
    EXPECT_EQ(model.cellText(1, ColName), QStringLiteral("周七"));
    // A new record lands where the sort puts it.
    query.Insert();
    query.FieldByName(QStringLiteral("FName")).SetAsString(QStringLiteral("陈八"));
    query.Post();
    // The spy starts here, so only the inserted record's row is counted.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.refreshCurrentRow(query);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 5);
    // The new name sorts between the first and second names, so it is inserted at row 1 and the
    // edited row moves down to row 2.
    EXPECT_EQ(model.cellText(1, ColName), QStringLiteral("陈八"));
    EXPECT_EQ(model.rowOfBookmark(query.GetBookmark()), 1);
    // The edited name now sorts by its new key.
    model.sortBy(ColName, true);
    // After re-sorting, the edited name, which sorts after all the others in pinyin, moves to the
    // end.
    EXPECT_EQ(column(model, ColName).last(), QStringLiteral("周七"));
}

// The first records of a new database arrive one by one into a grid that started empty.
TEST(GridFromEmpty, InsertedRowsSortIntoAGridThatStartedEmpty)
{
    ManagerTestDb db;
    TADOQuery query;
    db.openAll(query);
    RecordGridModel model;
    // Reload of an empty query succeeds with no rows, and each refresh below must insert the new
    // record at its sorted place.
    ASSERT_TRUE(model.reload(query));
    model.sortBy(ColName, true);
    for (const QString& name : {QStringLiteral("张三"), QStringLiteral("阿六"), QStringLiteral("李四")}) {
        query.Insert();
        query.FieldByName(QStringLiteral("FName")).SetAsString(name);
        query.Post();
        model.refreshCurrentRow(query);
    }
    EXPECT_EQ(column(model, ColName),
              (QStringList{QStringLiteral("阿六"), QStringLiteral("李四"), QStringLiteral("张三")}));
    model.sortBy(ColName, false);
    EXPECT_EQ(column(model, ColName),
              (QStringList{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("阿六")}));
}

TEST_F(GridFixture, DeletedRowsLeaveTheGrid)
{
    model.reload(query);
    model.sortBy(ColName, true);
    query.GotoBookmark(model.bookmarkAt(0));
    const auto bookmark = query.GetBookmark();
    // The bookmark is taken before Delete, because the record can no longer be reached once it is
    // gone.
    query.Delete();
    model.removeBookmark(bookmark);
    EXPECT_EQ(column(model, ColName),
              (QStringList{QStringLiteral("李四"), QStringLiteral("王五"), QStringLiteral("张三")}));
    // After the removal, the rows below the deleted one must map to their new row numbers.
    for (int r = 0; r < model.rowCount(); ++r)
        EXPECT_EQ(model.rowOfBookmark(model.bookmarkAt(r)), r);
}

// Months sort by their number, a leap month right after the ordinary month of its number.
TEST(GridMonthSort, LeapMonthFollowsItsOrdinaryMonth)
{
    ManagerTestDb db;
    // Positive months are Gregorian and negative months are lunar leap months; the mixed insertion
    // order leaves all the ordering to the sort.
    for (const int month : {-4, 2, 5, 4, -1, 12, 1})
        db.insert(Person(QStringLiteral("月") + QString::number(month), 2000, month, 1, month > 0));
    TADOQuery query;
    db.openAll(query);
    RecordGridModel model;
    ASSERT_TRUE(model.reload(query));
    // A leap month sorts right after its ordinary month: 1 before leap 1, and 4 before leap 4.
    model.sortBy(ColMonth, true);
    const QStringList ascending = {QStringLiteral("1"), QStringLiteral("闰1"), QStringLiteral("2"),
                                   QStringLiteral("4"), QStringLiteral("闰4"), QStringLiteral("5"),
                                   QStringLiteral("12")};
    EXPECT_EQ(column(model, ColMonth), ascending);
    model.sortBy(ColMonth, false);
    QStringList descending = ascending;
    // Descending is the exact reverse of ascending, so a leap month then comes just before its
    // ordinary month.
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(column(model, ColMonth), descending);
}

// FillRecordFromForm's rules, on a real row.
class FillRecord : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The stored birthday is lunar 1850, third month, fifth day, which the picker cannot show,
        // with a male sex text and a note.
        db.insert(Person(QStringLiteral("旧"), 1850, 3, 5, false, QStringLiteral("1"), QStringLiteral("5"),
                         QString(), QStringLiteral("男"), QStringLiteral("note")));
        db.openAll(query);
        // FillRecordFromValues writes into this edit buffer, and each test calls Post to store it.
        query.Edit();
    }
    // Reads any column of the current record as text.
    QString text(const char* field) { return query.FieldByName(QString::fromLatin1(field)).AsString(); }

    ManagerTestDb db;
    TADOQuery query;
};

TEST_F(FillRecord, LunarLeapMonthIsStoredNegative)
{
    RecordFormValues v;
    v.name = QStringLiteral("李四");
    v.sex = QStringLiteral("女");
    v.gregorian = false;
    v.hasDate = true;
    v.date = QDate(2020, 5, 23); // first day of the leap fourth month of 2020
    FillRecordFromValues(query, v);
    query.Post();
    EXPECT_EQ(text("BYear"), QStringLiteral("2020"));
    // The leap fourth month is stored as -4, and the date 23 May 2020 is its first day.
    EXPECT_EQ(text("BMonth"), QStringLiteral("-4"));
    EXPECT_EQ(text("BDay"), QStringLiteral("1"));
    EXPECT_FALSE(query.FieldByName(QStringLiteral("FGregorian")).AsBoolean());
    EXPECT_EQ(text("EMail2"), QStringLiteral("女"));
}

TEST_F(FillRecord, OtherSexTextsAreStoredEmpty)
{
    RecordFormValues v;
    v.name = QStringLiteral("x");
    v.sex = QStringLiteral("不关心");
    v.hasDate = true;
    // gregorian is left at its default, and the stored calendar flag comes out as Gregorian.
    v.date = QDate(2001, 2, 3);
    FillRecordFromValues(query, v);
    query.Post();
    // A sex text outside the stored set is written as an empty EMail2.
    EXPECT_EQ(text("EMail2"), QString());
    EXPECT_EQ(text("BMonth"), QStringLiteral("2"));
    EXPECT_TRUE(query.FieldByName(QStringLiteral("FGregorian")).AsBoolean());
}

// A record whose date could not be shown keeps its stored date and calendar when the
// other fields are saved.
TEST_F(FillRecord, WithoutADateTheStoredBirthdayStays)
{
    RecordFormValues v;
    v.name = QStringLiteral("新名字");
    v.phone = QStringLiteral("139");
    v.gregorian = true; // the radio button was flipped, but no date was chosen
    v.hasDate = false;
    v.date = QDate(2000, 1, 1); // whatever a control may still hold
    FillRecordFromValues(query, v);
    query.Post();
    EXPECT_EQ(text("FName"), QStringLiteral("新名字"));
    EXPECT_EQ(text("TelNum1"), QStringLiteral("139"));
    // The stored 1850 lunar birthday and calendar flag are kept even though the date was not
    // shown.
    EXPECT_EQ(text("BYear"), QStringLiteral("1850"));
    EXPECT_EQ(text("BMonth"), QStringLiteral("3"));
    EXPECT_EQ(text("BDay"), QStringLiteral("5"));
    EXPECT_FALSE(query.FieldByName(QStringLiteral("FGregorian")).AsBoolean());
}
