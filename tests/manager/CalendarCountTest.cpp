// The calendar's day count over a real database file, on the calling thread and on the worker.

#include "ManagerTestDb.h"
#include "common/database/EDatabaseError.h"
#include "manager/ProgressPacer.h"
#include "manager/tcal_thread.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

namespace {

const QList<PersonRow> kPeople = {
    Person(QStringLiteral("闰四月初十"), 1990, -4, 10, false),
    Person(QStringLiteral("闰四月三十"), 1990, -4, 30, false),
    Person(QStringLiteral("二月廿九"), 1988, 2, 29, true),
    Person(QStringLiteral("腊月三十"), 1990, 12, 30, false),
    Person(QStringLiteral("十月卅一"), 1990, 10, 31, true),
};

QList<QDate> markedDays(const TDaysCountInfo& marks, int year)
{
    QList<QDate> days;
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1))
        if (marks.marked(d.month(), d.day()))
            days.append(d);
    return days;
}

QString connectionStringOf(const QString& path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=")
        .arg(path);
}

struct YearCase
{
    const char* name;
    int year;
    QList<QDate> marked;
};

class CalendarCountByYear : public testing::TestWithParam<YearCase>
{
};

} // namespace

TEST_P(CalendarCountByYear, MarksEachPersonOnTheObservedBirthday)
{
    const YearCase& c = GetParam();
    ManagerTestDb db;
    for (const PersonRow& row : kPeople)
        db.insert(row);
    TDaysCountInfo marks;
    DayNames names;
    tcal_thread::FillDaysCountInfo(db.connection(), c.year, marks, names);
    EXPECT_EQ(markedDays(marks, c.year), c.marked);
}

// 2020 has a leap fourth month of 29 days and a twelfth month of 30; 2023 has no leap fourth
// month, and its twelfth month has 30 days.
// A lunar year's twelfth month ends in the next Gregorian year: its days are marked on the
// January or February day of the displayed calendar.
INSTANTIATE_TEST_SUITE_P(
    Years, CalendarCountByYear,
    testing::Values(
        YearCase{"LeapMonthOfTwentyNineDays",
                 2020,
                 {QDate(2020, 2, 11), QDate(2020, 2, 29), QDate(2020, 6, 1), QDate(2020, 6, 20),
                  QDate(2020, 10, 31)}},
        YearCase{"CommonYearWithoutTheLeapMonth",
                 2023,
                 {QDate(2023, 2, 9), QDate(2023, 2, 28), QDate(2023, 5, 28), QDate(2023, 6, 17),
                  QDate(2023, 10, 31)}},
        YearCase{"YearOneHundredHasNoLunarMarks", 100, {QDate(100, 2, 28), QDate(100, 10, 31)}},
        YearCase{"YearNineThousandNineHundredNinetyNine", 9999, {QDate(9999, 2, 28), QDate(9999, 10, 31)}},
        YearCase{"AfterTheLunarTable", 2101, {QDate(2101, 2, 28), QDate(2101, 10, 31)}}),
    [](const testing::TestParamInfo<YearCase>& testParam) { return std::string(testParam.param.name); });

TEST(CalendarCount, KeepsTenNamesPerDayAndCountsTheRest)
{
    ManagerTestDb db;
    for (int i = 1; i <= 12; ++i)
        db.insert(Person(QStringLiteral("人%1").arg(i), 1990, 3, 8));
    db.insert(Person(QStringLiteral("月底"), 1990, 3, 31));
    TDaysCountInfo marks;
    DayNames names;
    tcal_thread::FillDaysCountInfo(db.connection(), 2026, marks, names);
    EXPECT_EQ(names.count(3, 8), 12);
    EXPECT_EQ(names.names(3, 8).size(), DayNames::MaxNames);
    EXPECT_TRUE(names.toolTip(3, 8).endsWith(QStringLiteral("人10等12人")));
    EXPECT_EQ(names.toolTip(3, 31), QStringLiteral("月底"));
    EXPECT_EQ(marks.markedCount(), 2);
}

// A new count starts from nothing: marks of the year before do not stay.
TEST(CalendarCount, ClearsTheMarksOfTheCountBefore)
{
    ManagerTestDb db;
    db.insert(Person(QStringLiteral("甲"), 1990, 7, 7));
    TDaysCountInfo marks;
    DayNames names;
    marks.mark(TDaysCountInfo::indexOf(1, 1));
    names.add(TDaysCountInfo::indexOf(1, 1), QStringLiteral("旧"));
    tcal_thread::FillDaysCountInfo(db.connection(), 2026, marks, names);
    EXPECT_EQ(markedDays(marks, 2026), QList<QDate>{QDate(2026, 7, 7)});
    EXPECT_EQ(names.count(1, 1), 0);
}

TEST(CalendarCount, StopsWhenAsked)
{
    ManagerTestDb db;
    db.connection().Execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < 3000; ++i)
        db.insert(Person(QStringLiteral("甲"), 1990, 1, 1));
    db.connection().Execute(QStringLiteral("COMMIT"));
    db.insert(Person(QStringLiteral("乙"), 1990, 4, 10, false));
    TDaysCountInfo marks;
    DayNames names;
    int asked = 0;
    tcal_thread::FillDaysCountInfo(db.connection(), 2026, marks, names, {},
                                   [&asked]() { return ++asked > 0; });
    EXPECT_GT(asked, 0);
    EXPECT_FALSE(marks.marked(5, 26)); // the lunar pass never ran
    EXPECT_LT(names.count(1, 1), 3000);
}

TEST(CalendarCount, ReportsADatabaseItCannotRead)
{
    ManagerTestDb db;
    db.connection().Execute(QStringLiteral("DROP TABLE BirthDay"));
    TDaysCountInfo marks;
    DayNames names;
    EXPECT_THROW(tcal_thread::FillDaysCountInfo(db.connection(), 2026, marks, names), EDatabaseError);
}

// The worker opens its own connection; a file that is no database leaves no marks and
// still ends with its finished notice.
TEST(CalendarCountWorker, EndsWithoutMarksOnAnUnreadableFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.Dat"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    auto marks = std::make_shared<TDaysCountInfo>();
    marks->mark(0);
    tcal_thread worker(2026, connectionStringOf(path), marks);
    QSignalSpy finished(&worker, &tcal_thread::countFinished);
    worker.start();
    ASSERT_TRUE(worker.wait(20000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(marks->markedCount(), 0);
}

TEST(CalendarCountWorker, CountsOnItsOwnConnection)
{
    ManagerTestDb db;
    for (const PersonRow& row : kPeople)
        db.insert(row);
    auto marks = std::make_shared<TDaysCountInfo>();
    tcal_thread worker(2020, connectionStringOf(db.path()), marks);
    QSignalSpy finished(&worker, &tcal_thread::countFinished);
    worker.start();
    ASSERT_TRUE(worker.wait(20000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(markedDays(*marks, 2020).size(), 5);
    EXPECT_EQ(worker.takeNames().toolTip(2, 29), QStringLiteral("二月廿九"));
}

// Progress notices: none in the first half second, then one per interval at most.
TEST(CalendarCountProgress, WaitsHalfASecondThenPacesTheNotices)
{
    ProgressPacer pacer(tcal_thread::ProgressDelayMs, tcal_thread::ProgressIntervalMs);
    const QList<std::pair<qint64, bool>> calls = {
        {0, false},   {250, false}, {500, false}, {501, true}, {502, false},
        {600, false}, {601, true},  {650, false}, {900, true}, {901, false},
    };
    for (const auto& [elapsed, due] : calls)
        EXPECT_EQ(pacer.due(elapsed), due) << "at " << elapsed << " ms";
}
