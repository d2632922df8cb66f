/*
 * Compares the rows the due-birthday statement from TDM1::GetGSCLNBirthdayQuery returns with an
 * independent reading of the rule in keptOn and dueInWindow. The comparison runs over one file
 * holding every Gregorian month and day, every lunar month and day in both ordinary and leap form,
 * and malformed rows. The file and the loaded TDM1 are made once per suite and shared by all
 * tests, so a test that adds rows must delete them again. Further tests check that a leap-month
 * window selects only leap-month birthdays and that search text is matched literally.
 */
#include "DbTestSupport.h"
#include "TestHome.h"
#include "common/database/DueBirthdaySql.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/services/Lunar.h"
#include "common/settings/TAppSettings.h"
#include "maker/orv_datetime/orv_datetime.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// ---- selection against an independent reading of the rule ----------------------------------

// Whether a stored birthday is kept on `date`, read from the rule's own words with the
// calendar service: the same day, or the month's last day when the month is shorter than
// the birthday's day (a place in its month for a day no year has); a lunar leap month the
// year lacks counts as the ordinary month.
bool keptOn(bool gregorian, int month, int day, const QDate& date)
{
    if (gregorian) {
        if (date.month() != month)
            return false;
        // Example: day 31 in June is kept on June 30, day 30 in February 2023 on February 28, and
        // day 0 on the 1st.
        return date.day() == day || (day > date.daysInMonth() && date.day() == date.daysInMonth()) ||
               (day < 1 && date.day() == 1);
    }
    const LunarDate l = LunarOfDate(date);
    // A negative month stands for the lunar leap month of that number, so only the magnitude is
    // compared with the lunar month of the date.
    const int magnitude = std::abs(month);
    if (l.month != magnitude)
        return false;
    // yearHasLeap decides whether a leap-month birthday waits for the leap month itself or falls
    // back to the ordinary month of that number.
    const bool yearHasLeap = PDateIsValid(l.year, magnitude, 1, 1) == 1;
    // A leap birthday is refused on an ordinary-month day only when the year also has that leap
    // month; an ordinary birthday is always refused on leap-month days.
    if (month < 0 ? (l.leap == 0 && yearHasLeap) : l.leap == 1)
        return false;
    // The date is the last day of its lunar month (the 29th or 30th) when the next day starts a
    // new month.
    const bool lastDay = LunarOfDate(date.addDays(1)).day == 1;
    // Example: a birthday on day 30 in a 29-day lunar month is kept on day 29.
    return l.day == day || (day > l.day && lastDay) || (day < 1 && l.day == 1);
}

// Due: kept on some day of the window (every day of it is on or after today, so the next
// kept day is then inside it too).
bool dueInWindow(bool gregorian, int month, int day, const QDate& first, int days)
{
    // Month 0, months beyond 12 and negative Gregorian months are never due; day 0 or 32 is still
    // due, on the first or last day of the month, through keptOn.
    if (month == 0 || std::abs(month) > 12 || (gregorian && month < 0))
        return false;
    // The bound is inclusive: days 0 checks today only, and days 5 checks six dates.
    for (int i = 0; i <= days; ++i) {
        if (keptOn(gregorian, month, day, first.addDays(i)))
            return true;
    }
    return false;
}

class DueSelectionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The shared objects are static, so they live on the heap from here until
        // TearDownTestSuite.
        home = new TestHome;
        path = home->path() + QStringLiteral("/due.dat");
        DbTestSupport::writeTemplate(path);
        // One transaction wraps the 1092 regular inserts plus the malformed ones.
        QStringList rows{QStringLiteral("BEGIN")};
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= 31; ++d) {
                rows << QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) "
                                       "VALUES('g',2000,%1,%2,-1)")
                            .arg(m)
                            .arg(d);
                // Lunar months have at most 30 days; each day is stored for month m and for -m, so
                // every month has a leap variant, even in years without one.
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
        // Days no year has, months no calendar has, and a missing month.
        rows << QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) VALUES"
                               "('bad',2000,3,0,-1),('bad',2000,1,32,-1),('bad',2000,13,1,-1),"
                               "('bad',2000,-3,5,-1),('bad',2000,5,0,0),('bad',2000,-4,31,0),"
                               "('bad',2000,13,1,0),('bad',2000,0,1,0),('bad',2000,NULL,1,0)")
             << QStringLiteral("UPDATE BirthDay SET FGregorian=1 WHERE FGregorian=-1 AND BDay%2=0")
             << QStringLiteral("COMMIT");
        DbTestSupport::exec(path, rows);
        settings = new TAppSettings;
        settings->DBFileName = path;
        dm = new TDM1(*settings);
        ASSERT_TRUE(dm->LoadDB(QString(), QString()));
    }
    static void TearDownTestSuite()
    {
        // Objects are deleted in the reverse order of their creation; dm goes first because it was
        // built from *settings.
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
    // The windows cover year ends, February in leap and ordinary years, lengths 0, 364, 365 and
    // 800 days, and 2020, which has a leap fourth month.
    const WindowCase cases[] = {
        {2024, 3, 10, 5},  {2023, 12, 28, 7},  {2024, 1, 1, 0},    {2023, 12, 31, 1}, {2024, 2, 25, 10},
        {2023, 2, 25, 10}, {2023, 12, 20, 80}, {2024, 2, 5, 10},   {2024, 2, 9, 2},   {2023, 3, 18, 10},
        {2023, 4, 15, 10}, {2020, 5, 20, 10},  {2020, 6, 15, 10},  {2020, 6, 1, 5},   {2024, 3, 1, 365},
        {2024, 3, 1, 364}, {2024, 2, 29, 365}, {2024, 1, 1, 360},  {2025, 1, 25, 10}, {2023, 1, 20, 3},
        {2023, 8, 14, 3},  {2025, 7, 23, 40},  {2033, 12, 20, 20}, {2024, 12, 31, 0}, {2024, 11, 29, 5},
        {2024, 5, 15, 5},  {2026, 6, 13, 5},   {2020, 6, 18, 5},   {2020, 6, 20, 0},  {2023, 2, 25, 5},
        {2023, 2, 28, 0},  {2024, 3, 1, 800},  {2023, 7, 1, 31},
    };
    for (const WindowCase& c : cases) {
        const QDate first(c.y, c.m, c.d);
        const LunarDate l1 = LunarOfDate(first);
        // The 08:30 time of day and the lunar date of first are passed in; only the date is meant
        // to decide the result.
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
            // Rows with a NULL month are skipped; AsBoolean reads both -1 and 1 as Gregorian.
            if (!all.FieldByName(QStringLiteral("BMonth")).IsNull() &&
                dueInWindow(all.FieldByName(QStringLiteral("FGregorian")).AsBoolean(),
                            all.FieldByName(QStringLiteral("BMonth")).AsInteger(),
                            all.FieldByName(QStringLiteral("BDay")).AsInteger(), first, c.days))
                expected.insert(all.FieldByName(QStringLiteral("IID")).AsString());
        }
        // An empty expected set would let an empty result pass, so every case must expect some
        // row.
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
    // 2020-06-01 is day 10 of the leap fourth month, so this five-day window runs from leap 4/10
    // to leap 4/15.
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
    // Ordering by BMonth,BDay makes the list deterministic; no row from the ordinary fourth month
    // (4/…) may appear.
    EXPECT_EQ(lunar,
              (QStringList{QStringLiteral("-4/10"), QStringLiteral("-4/11"), QStringLiteral("-4/12"),
                           QStringLiteral("-4/13"), QStringLiteral("-4/14"), QStringLiteral("-4/15")}));
}

// Search texts are bound and matched literally, in the name or the note.
TEST_F(DueSelectionTest, SearchTextMatchesLiterally)
{
    // Every row falls on January 1, which the 400-day window from 2024-01-01 contains, so only the
    // search text decides the result; BYear 1 marks these rows for deletion.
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
    // The shared file must lose these rows, or other tests in the suite would select them.
    DbTestSupport::exec(path, {QStringLiteral("DELETE FROM BirthDay WHERE BYear=1")});
}

} // namespace
