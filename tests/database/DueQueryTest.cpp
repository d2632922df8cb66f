#include "DbTestSupport.h"
#include "TestHome.h"
#include "common/database/DueBirthdaySql.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/services/Lunar.h"
#include "common/settings/TAppSettings.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

DueBirthdayWindow window(QDate first, int days, LunarDate l1, LunarDate l2)
{
    DueBirthdayWindow w;
    w.first = first;
    w.last = first.addDays(days);
    w.lunarYear1 = l1.year, w.lunarMonth1 = l1.month, w.lunarDay1 = l1.day, w.lunarLeap1 = l1.leap;
    w.lunarYear2 = l2.year, w.lunarMonth2 = l2.month, w.lunarDay2 = l2.day, w.lunarLeap2 = l2.leap;
    return w;
}

TEST(DueBirthdaySqlTest, WorkedExampleWithinOneYear)
{
    const auto sql = BuildDueBirthdaySql(window(QDate(2024, 3, 10), 5, {2024, 2, 1, 0}, {2024, 2, 6, 0}),
                                         QString(), QStringLiteral("BMonth,BDay"));
    EXPECT_EQ(
        sql.text,
        QStringLiteral(
            "SELECT * FROM BirthDay  WHERE (((ABS(BMonth)*70+BDay)>=220) AND ((ABS(BMonth)*70+BDay)<=225) "
            "AND "
            "(FGregorian<>0)) OR (((((((BMonth*70+BDay)>=141) AND ((BMonth*70+BDay)<=146)) AND (BMonth > "
            "0))) OR "
            "(((((ABS(BMonth)*70+35+BDay)>=141) AND ((ABS(BMonth)*70+35+BDay)<=146)) AND (BMonth < 0)))) AND "
            "(FGregorian=0)) ORDER BY BMonth,BDay"));
    EXPECT_TRUE(sql.namePattern.isEmpty());
}

TEST(DueBirthdaySqlTest, WorkedExampleAcrossBothNewYears)
{
    const auto sql = BuildDueBirthdaySql(window(QDate(2023, 12, 28), 7, {2023, 12, 28, 0}, {2024, 1, 5, 0}),
                                         QString(), QString());
    EXPECT_EQ(
        sql.text,
        QStringLiteral(
            "SELECT * FROM BirthDay  WHERE ((((ABS(BMonth)*70+BDay)<=74 OR (ABS(BMonth)*70+BDay)>=868)) "
            "AND (((ABS(BMonth)<>2) OR (BDay<>29))) AND (FGregorian<>0)) OR ((((((BMonth*70+BDay)<=75 OR "
            "(BMonth*70+BDay)>=868) AND (BMonth > 0))) OR ((((ABS(BMonth)*70+35+BDay)<=75 OR "
            "(ABS(BMonth)*70+35+BDay)>=868) AND (BMonth < 0)))) AND (FGregorian=0))"));
}

struct TextCase
{
    const char* label;
    int days;
    const char* name;
    const char* order;
    const char* expected;
};

class DueBirthdayTextTest : public ::testing::TestWithParam<TextCase>
{
};

// A whole Gregorian year leaves no date condition: only the text filter, bound as :name.
TEST_P(DueBirthdayTextTest, BuildsTheStatement)
{
    const TextCase& c = GetParam();
    const auto sql = BuildDueBirthdaySql(window(QDate(2024, 3, 1), c.days, {2024, 1, 21, 0}, {2025, 2, 2, 0}),
                                         QString::fromUtf8(c.name), QString::fromUtf8(c.order));
    EXPECT_EQ(sql.text, QString::fromUtf8(c.expected)) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Statements, DueBirthdayTextTest,
    ::testing::Values(
        TextCase{"whole year, no filter", 365, "", "", "SELECT * FROM BirthDay "},
        TextCase{
            "whole year, filter", 366, "O'Neil", "FName",
            "SELECT * FROM BirthDay  WHERE (FName LIKE :name ESCAPE '\\' OR FCaption LIKE :name ESCAPE '\\') "
            "ORDER BY FName"},
        TextCase{
            "no lunar condition for a lunar year", 300, "x", "",
            "SELECT * FROM BirthDay  WHERE ((((ABS(BMonth)*70+BDay)>=211) AND ((ABS(BMonth)*70+BDay)<=866) "
            "AND (FGregorian<>0))) AND (FName LIKE :name ESCAPE '\\' OR FCaption LIKE :name ESCAPE '\\')"}));

// ---- selection against an independent reading of the rule ----------------------------------

// Whether a stored birthday falls in the window, written from the rule's own words: day keys
// of 70*month+day (+35 for a lunar leap month), inclusive ranges that wrap at the turn of
// the year, no 29 February unless the window starts in a leap year, every row when the
// Gregorian window covers a whole year.
struct Oracle
{
    QDate first, last;
    LunarDate l1, l2;

    static bool inRange(int key, int from, int to, bool wraps)
    {
        return wraps ? key >= from || key <= to : key >= from && key <= to;
    }

    bool wholeYear() const
    {
        return last.year() > first.year() &&
               70 * last.month() + last.day() >= 70 * first.month() + first.day();
    }

    bool due(bool gregorian, int month, int day) const
    {
        if (wholeYear())
            return true;
        if (gregorian) {
            if (month == 2 && day == 29 && !QDate::isLeapYear(first.year()))
                return false;
            return inRange(70 * month + day, 70 * first.month() + first.day(), 70 * last.month() + last.day(),
                           last.year() > first.year());
        }
        const int key = 70 * std::abs(month) + day + (month < 0 ? 35 : 0);
        const int from = 70 * l1.month + l1.day + (l1.leap ? 35 : 0);
        const int to = 70 * l2.month + l2.day + (l2.leap ? 35 : 0);
        if (l2.year > l1.year)
            return to < from && inRange(key, from, to, true);
        return inRange(key, from, to, false);
    }
};

class DueSelectionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        home = new TestHome;
        path = home->path() + QStringLiteral("/due.dat");
        DbTestSupport::writeTemplate(path);
        QStringList rows{QStringLiteral("BEGIN")};
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= 31; ++d) {
                rows << QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) "
                                       "VALUES('g',2000,%1,%2,-1)")
                            .arg(m)
                            .arg(d);
                if (d <= 30) {
                    // Lunar rows store true as 1 and false as 0 here; Gregorian ones as -1.
                    rows << QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) "
                                           "VALUES('l',2000,%1,%2,0)")
                                .arg(m)
                                .arg(d)
                         << QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) "
                                           "VALUES('l',2000,%1,%2,0)")
                                .arg(-m)
                                .arg(d);
                }
            }
        }
        rows << QStringLiteral("UPDATE BirthDay SET FGregorian=1 WHERE FGregorian=-1 AND BDay%2=0")
             << QStringLiteral("COMMIT");
        DbTestSupport::exec(path, rows);
        settings = new TAppSettings;
        settings->DBFileName = path;
        dm = new TDM1(*settings);
        ASSERT_TRUE(dm->LoadDB(QString(), QString()));
    }
    static void TearDownTestSuite()
    {
        delete dm;
        delete settings;
        delete home;
    }

    static TestHome* home;
    static QString path;
    static TAppSettings* settings;
    static TDM1* dm;
};
TestHome* DueSelectionTest::home = nullptr;
QString DueSelectionTest::path;
TAppSettings* DueSelectionTest::settings = nullptr;
TDM1* DueSelectionTest::dm = nullptr;

struct WindowCase
{
    int y, m, d, days;
};

TEST_F(DueSelectionTest, SelectsExactlyTheRowsTheRuleNames)
{
    const WindowCase cases[] = {
        {2024, 3, 10, 5},  {2023, 12, 28, 7},  {2024, 1, 1, 0},    {2023, 12, 31, 1}, {2024, 2, 25, 10},
        {2023, 2, 25, 10}, {2023, 12, 20, 80}, {2024, 2, 5, 10},   {2024, 2, 9, 2},   {2023, 3, 18, 10},
        {2023, 4, 15, 10}, {2020, 5, 20, 10},  {2020, 6, 15, 10},  {2020, 6, 1, 5},   {2024, 3, 1, 365},
        {2024, 3, 1, 364}, {2024, 2, 29, 365}, {2024, 1, 1, 360},  {2025, 1, 25, 10}, {2023, 1, 20, 3},
        {2023, 8, 14, 3},  {2025, 7, 23, 40},  {2033, 12, 20, 20}, {2024, 12, 31, 0}, {2024, 11, 29, 5},
    };
    for (const WindowCase& c : cases) {
        const QDate first(c.y, c.m, c.d);
        const LunarDate l1 = LunarOfDate(first);
        const Oracle oracle{first, first.addDays(c.days), l1, LunarOfDate(first.addDays(c.days))};
        dm->GetGSCLNBirthdayQuery(dm->RecordQuery, QDateTime(first, QTime(8, 30)),
                                  static_cast<unsigned short>(l1.year), static_cast<unsigned>(l1.month),
                                  static_cast<unsigned short>(l1.day), l1.leap, c.days, QString(), QString());
        QSet<QString> selected, expected;
        TADOQuery& q = dm->RecordQuery;
        for (q.First(); !q.Eof(); q.Next())
            selected.insert(q.FieldByName(QStringLiteral("IID")).AsString());
        TADOQuery all(&dm->TotalADOConnection);
        all.SQL = QStringLiteral("select * from BirthDay");
        all.Open();
        for (all.First(); !all.Eof(); all.Next()) {
            if (oracle.due(all.FieldByName(QStringLiteral("FGregorian")).AsBoolean(),
                           all.FieldByName(QStringLiteral("BMonth")).AsInteger(),
                           all.FieldByName(QStringLiteral("BDay")).AsInteger()))
                expected.insert(all.FieldByName(QStringLiteral("IID")).AsString());
        }
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(selected, expected) << first.toString(Qt::ISODate).toStdString() << " + " << c.days
                                      << " lunar " << l1.month << "/" << l1.day << (l1.leap ? " leap" : "");
    }
}

// Day 10 of the leap fourth month of 2020 and five days on: the leap-month person is due,
// the one born in the ordinary fourth month is not.
TEST_F(DueSelectionTest, LeapMonthWindowSelectsOnlyLeapMonthBirthdays)
{
    const QDate today(2020, 6, 1);
    const LunarDate l = LunarOfDate(today);
    ASSERT_EQ(l, (LunarDate{2020, 4, 10, 1}));
    dm->GetGSCLNBirthdayQuery(dm->RecordQuery, QDateTime(today, QTime(0, 0)), 2020, 4, 10, 1, 5, QString(),
                              QStringLiteral("BMonth,BDay"));
    QStringList lunar;
    TADOQuery& q = dm->RecordQuery;
    for (q.First(); !q.Eof(); q.Next()) {
        if (!q.FieldByName(QStringLiteral("FGregorian")).AsBoolean())
            lunar << q.FieldByName(QStringLiteral("BMonth")).AsString() + QLatin1Char('/') +
                         q.FieldByName(QStringLiteral("BDay")).AsString();
    }
    EXPECT_EQ(lunar,
              (QStringList{QStringLiteral("-4/10"), QStringLiteral("-4/11"), QStringLiteral("-4/12"),
                           QStringLiteral("-4/13"), QStringLiteral("-4/14"), QStringLiteral("-4/15")}));
}

// Search texts are bound and matched literally, in the name or the note.
TEST_F(DueSelectionTest, SearchTextMatchesLiterally)
{
    DbTestSupport::exec(
        path, {QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian,FCaption) VALUES"
                              "('O''Neil',1,1,1,-1,''),('100%',1,1,1,-1,''),('1000',1,1,1,-1,''),"
                              "('a_b',1,1,1,-1,''),('axb',1,1,1,-1,''),('x',1,1,1,-1,'C:\\老王\\n'),"
                              "('王小明',1,1,1,-1,'')")});
    const struct
    {
        const char* search;
        QStringList names;
    } cases[] = {
        {"O'Neil", {QStringLiteral("O'Neil")}}, {"100%", {QStringLiteral("100%")}},
        {"a_b", {QStringLiteral("a_b")}},       {"\\老王\\", {QStringLiteral("x")}},
        {"小明", {QStringLiteral("王小明")}},
    };
    for (const auto& c : cases) {
        dm->GetGSCLNBirthdayQuery(dm->RecordQuery, QDateTime(QDate(2024, 1, 1), QTime()), 2023, 11, 20, 0,
                                  400, QString::fromUtf8(c.search), QStringLiteral("IID"));
        QStringList names;
        for (dm->RecordQuery.First(); !dm->RecordQuery.Eof(); dm->RecordQuery.Next())
            names << dm->RecordQuery.FieldByName(QStringLiteral("FName")).AsString();
        EXPECT_EQ(names, c.names) << c.search;
    }
    DbTestSupport::exec(path, {QStringLiteral("DELETE FROM BirthDay WHERE BYear=1")});
}

} // namespace
