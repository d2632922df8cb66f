// The one observed birthday a year, end to end: the due statement of the data module, the
// notifier's reading of its rows, the lists and the texts, checked day by day against a
// reading of the rule on ICU's Chinese calendar.

#include "IcuLunarOracle.h"
#include "TestHome.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/PathHelpers.h"
#include "common/settings/TAppSettings.h"
#include "maker/orv_datetime/orv_datetime.h"
#include "notifier/NotifierDatabase.h"
#include "notifier/ReminderLists.h"
#include "notifier/ReminderPage.h"
#include "notifier/ReminderTexts.h"
#include "platform/Clock.h"

#include <QDir>
#include <QHash>
#include <gtest/gtest.h>
#include <memory>

namespace {

const IcuLunarOracle& oracle()
{
    static const IcuLunarOracle o(2019, 2032);
    return o;
}

struct Shape
{
    bool gregorian;
    int month; // negative: a lunar leap month
    int day;

    QString name() const
    {
        return QStringLiteral("%1%2/%3")
            .arg(gregorian ? QStringLiteral("g") : QStringLiteral("l"))
            .arg(month)
            .arg(day);
    }
};

// Lunar dates come from the program's calendar service here: ICU's Chinese calendar puts the
// new year of 2027 a day later than the published tables do, and this table is about the
// rule, not the calendar (which has its own checks against ICU).
bool observedOn(const Shape& s, const QDate& date)
{
    if (s.gregorian)
        return oracleObservedOn(oracle(), true, s.month, s.day, date);
    const LunarDate l = LunarOfDate(date);
    const int month = std::abs(s.month);
    if (l.month != month)
        return false;
    const bool yearHasLeap = PDateIsValid(l.year, month, 1, 1) == 1;
    if (s.month < 0 ? (l.leap == 0 && yearHasLeap) : l.leap == 1)
        return false;
    const bool lastDay = LunarOfDate(date.addDays(1)).day == 1;
    return l.day == s.day || (s.day > l.day && lastDay);
}

// The first day within the window on which the birthday is kept; null when none.
QDate observedInWindow(const Shape& s, const QDate& today, int days)
{
    for (int i = 0; i <= days; ++i) {
        if (observedOn(s, today.addDays(i)))
            return today.addDays(i);
    }
    return QDate();
}

// A database of the given people, read the way the notifier reads it at start-up.
class DueFixture
{
public:
    explicit DueFixture(const QList<Shape>& shapes, int birthYear = 1990)
    {
        QDir().mkpath(DataFolder());
        m_settings.DBFileName = DataFolder() + QStringLiteral("/rule.dat");
        m_dm = std::make_unique<TDM1>(m_settings);
        if (!m_dm->LoadDB(QString(), QString()))
            throw std::runtime_error("database not created");
        for (const Shape& s : shapes) {
            m_dm->TotalADOConnection.Execute(
                QStringLiteral(
                    "INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) VALUES(:n,:y,:m,:d,:g)"),
                {{QStringLiteral("n"), s.name()},
                 {QStringLiteral("y"), birthYear},
                 {QStringLiteral("m"), s.month},
                 {QStringLiteral("d"), s.day},
                 {QStringLiteral("g"), s.gregorian ? -1 : 0}});
        }
    }
    ~DueFixture() { Clock::setNow(QDateTime()); }

    ReminderLists listsOn(const QDate& today, int days)
    {
        Clock::setNow(QDateTime(today, QTime(8, 0)));
        m_dm->Settings().NotifyDays = days;
        TADOQuery query;
        NotifierDatabase::RunDueQuery(*m_dm, query, QStringLiteral("BMonth,BDay"));
        return ReminderLists::build(NotifierDatabase::ReadRows(query), ReminderToday::of(today));
    }

private:
    TestHome m_home;
    ScriptedDialogs m_dialogs;
    TAppSettings m_settings;
    std::unique_ptr<TDM1> m_dm;
};

QString dateText(const tlistiteminfo& item, const QDate& today)
{
    const ReminderToday t = ReminderToday::of(today);
    return ReminderTexts::ItemDateText(item, ReminderTexts::AgeText(item, t), t);
}

} // namespace

// Every lunar shape (each month with and without its leap flag, days 1, 29 and 30) and the
// Gregorian month ends, on every day of 2020-2030: each listed person is dated on the first
// day of the window the rule keeps the birthday on, today's list holds exactly those kept
// today, and everyone kept within the window is listed.
TEST(ObservedBirthdayTable, ListsExactlyThePeopleKeptWithinTheWindow)
{
    QList<Shape> shapes;
    for (int month = 1; month <= 12; ++month) {
        for (int day : {1, 29, 30}) {
            shapes << Shape{false, month, day} << Shape{false, -month, day};
        }
    }
    for (const auto& [month, day] : {std::pair{1, 1}, {1, 31}, {2, 28}, {2, 29}, {3, 1}, {4, 30}, {12, 31}})
        shapes << Shape{true, month, day};
    QHash<QString, Shape> byName;
    for (const Shape& s : shapes)
        byName.insert(s.name(), s);
    DueFixture db(shapes);

    const int windows[] = {5, 0, 1, 12, 30, 5, 3};
    int listed = 0;
    int index = 0;
    for (QDate today(2020, 1, 1); today <= QDate(2030, 12, 31); today = today.addDays(1), ++index) {
        const int days = windows[index % std::size(windows)];
        const ReminderLists lists = db.listsOn(today, days);
        const std::string where = today.toString(Qt::ISODate).toStdString() + " + " + std::to_string(days);
        QSet<QString> seen;
        for (const auto* list : {&lists.ftoday_list, &lists.frecent_list}) {
            for (const tlistiteminfo& item : *list) {
                ASSERT_TRUE(byName.contains(item.fname)) << where << " " << item.fname.toStdString();
                const QDate expected = observedInWindow(byName[item.fname], today, days);
                ASSERT_EQ(item.notify_date, expected) << where << " " << item.fname.toStdString();
                ASSERT_EQ(list == &lists.ftoday_list, expected == today)
                    << where << " " << item.fname.toStdString();
                seen.insert(item.fname);
            }
        }
        for (const Shape& s : shapes) {
            if (observedInWindow(s, today, days).isValid()) {
                ASSERT_TRUE(seen.contains(s.name())) << where << " missing " << s.name().toStdString();
            }
        }
        for (qsizetype i = 1; i < lists.frecent_list.size(); ++i)
            ASSERT_LE(lists.frecent_list[i - 1].notify_date, lists.frecent_list[i].notify_date) << where;
        listed += int(seen.size());
    }
    EXPECT_GT(listed, 4000);
}

// Born on day 10 of a leap fourth month; lunar 2024 has no leap month.
TEST(ObservedBirthdayExamples, LeapMonthBirthdayInAYearWithoutIt)
{
    DueFixture db({{false, -4, 10}});
    ASSERT_EQ(oracle().leapMonthOf(2024), 0);
    const QDate today(2024, 5, 15);
    ASSERT_EQ(oracle().lunarOf(today), (LunarDate{2024, 4, 8, 0}));
    const ReminderLists lists = db.listsOn(today, 5);
    ASSERT_TRUE(lists.ftoday_list.isEmpty());
    ASSERT_EQ(lists.frecent_list.size(), 1);
    EXPECT_EQ(lists.frecent_list[0].notify_date, QDate(2024, 5, 17));
    EXPECT_EQ(dateText(lists.frecent_list[0], today),
              QStringLiteral(" (34岁,5月17日－农历四月初十(注：实际生日闰四月初十,今年无此生日)－还剩2天)"));

    // Past this year's day, at the turn of the month: not listed at all.
    ASSERT_EQ(oracle().lunarOf(QDate(2026, 6, 13)), (LunarDate{2026, 4, 28, 0}));
    const ReminderLists later = db.listsOn(QDate(2026, 6, 13), 5);
    EXPECT_TRUE(later.ftoday_list.isEmpty());
    EXPECT_TRUE(later.frecent_list.isEmpty());
}

// Born on day 30 of a leap fourth month; 2020's leap fourth month has 29 days.
TEST(ObservedBirthdayExamples, ThirtiethOfAShortLeapMonth)
{
    DueFixture db({{false, -4, 30}});
    ASSERT_EQ(oracle().monthLength(2020, 4, 1), 29);
    const ReminderLists lists = db.listsOn(QDate(2020, 6, 18), 5);
    ASSERT_TRUE(lists.ftoday_list.isEmpty());
    ASSERT_EQ(lists.frecent_list.size(), 1);
    EXPECT_EQ(lists.frecent_list[0].notify_date, QDate(2020, 6, 20));
    EXPECT_EQ(
        dateText(lists.frecent_list[0], QDate(2020, 6, 18)),
        QStringLiteral(" (30岁,6月20日－农历闰四月廿九(注：实际生日闰四月三十,今年无此生日)－还剩2天)"));

    const ReminderLists onTheDay = db.listsOn(QDate(2020, 6, 20), 5);
    ASSERT_EQ(onTheDay.ftoday_list.size(), 1);
    EXPECT_TRUE(onTheDay.frecent_list.isEmpty());
    EXPECT_EQ(dateText(onTheDay.ftoday_list[0], QDate(2020, 6, 20)),
              QStringLiteral(" (30岁,6月20日－农历闰四月廿九(注：实际生日闰四月三十,今年无此生日))"));
}

TEST(ObservedBirthdayExamples, LeapDayInACommonYearIsKeptOnTheTwentyEighth)
{
    DueFixture db({{true, 2, 29}}, 1988);
    const ReminderLists lists = db.listsOn(QDate(2023, 2, 25), 5);
    ASSERT_EQ(lists.frecent_list.size(), 1);
    const tlistiteminfo& item = lists.frecent_list[0];
    EXPECT_EQ(item.notify_date, QDate(2023, 2, 28));
    EXPECT_EQ(item.fname, QStringLiteral("g2/29")); // a sound record, not marked
    EXPECT_EQ(dateText(item, QDate(2023, 2, 25)),
              QStringLiteral(" (35岁,2月28日(注：实际生日2月29日,今年无此生日)－还剩3天)"));

    const ReminderLists onTheDay = db.listsOn(QDate(2023, 2, 28), 5);
    ASSERT_EQ(onTheDay.ftoday_list.size(), 1);
    EXPECT_EQ(dateText(onTheDay.ftoday_list[0], QDate(2023, 2, 28)),
              QStringLiteral(" (35岁,2月28日(注：实际生日2月29日,今年无此生日))"));
    // In a leap year it is its own day, without a note.
    const ReminderLists leapYear = db.listsOn(QDate(2024, 2, 27), 5);
    ASSERT_EQ(leapYear.frecent_list.size(), 1);
    EXPECT_EQ(dateText(leapYear.frecent_list[0], QDate(2024, 2, 27)),
              QStringLiteral(" (36岁,2月29日－还剩2天)"));
}

// On the last day of an ordinary month, a leap-month day 30 coming a month later is written
// on the page among the coming birthdays, not taken for today's.
TEST(ObservedBirthdayExamples, PageWritesEveryListedPerson)
{
    // A 29-day ordinary month followed by its leap month.
    int year = 2001;
    int month = 0;
    for (; year < 2100 && month == 0; ++year) {
        for (int m = 1; m <= 12; ++m) {
            if (PDateIsValid(year, m, 1, 1) == 1 && PDateIsValid(year, m, 30, 0) == 0)
                month = m;
        }
    }
    ASSERT_GT(month, 0);
    --year;
    DueFixture db({{false, -month, 30}, {false, month, 30}});
    const QDate today = DateOfLunar(year, month, 29, 0);
    const ReminderLists lists = db.listsOn(today, 30);
    ASSERT_EQ(lists.ftoday_list.size(), 1);
    ASSERT_EQ(lists.frecent_list.size(), 1);
    const QByteArray page =
        ReminderPage::fullPage(lists.ftoday_list, lists.frecent_list, ReminderToday::of(today));
    EXPECT_EQ(page.count(QStringLiteral("l%1/30").arg(month).toLatin1()), 1);
    EXPECT_EQ(page.count(QStringLiteral("l-%1/30").arg(month).toLatin1()), 1);
}
