/*
 * Tests the catch-up of birthdays that passed while no reminder was shown, with today fixed at 10
 * June 2024. MissedDays::since turns the stored last-shown day into the days strictly between it
 * and today. That window is cut to at most 30 days ending yesterday, and anything but a plain,
 * zero-padded, earlier yyyy-MM-dd day is refused. ReminderLists::missedList picks the people whose
 * observed birthday falls in the window, earliest first. ReminderTexts and ReminderPage then turn
 * them into text and a GBK page, which is decoded before it is searched.
 */
#include "notifier/MissedDays.h"
#include "notifier/ReminderLists.h"
#include "notifier/ReminderPage.h"
#include "notifier/ReminderTexts.h"
#include "platform/Gbk.h"

#include <gtest/gtest.h>

namespace {

// 10 June 2024 is the fifth day of the fifth lunar month (the Dragon Boat Festival).
const QDate kToday(2024, 6, 10);

// A false gregorian flag makes month and day a lunar date.
BirthdayRow person(const QString& name, int year, int month, int day, bool gregorian = true)
{
    BirthdayRow row;
    row.name = name;
    row.year = year;
    row.month = month;
    row.day = day;
    row.gregorian = gregorian;
    return row;
}

struct WindowCase
{
    const char* name;
    QString stored;
    // last is only compared when first is valid.
    QDate first; // null: nothing missed
    QDate last;
};

class MissedDaysSince : public ::testing::TestWithParam<WindowCase>
{
};

TEST_P(MissedDaysSince, CoversTheDaysBetweenAndDistrustsTheStoredDay)
{
    const WindowCase& c = GetParam();
    const std::optional<MissedDays> days = MissedDays::since(c.stored, kToday);
    ASSERT_EQ(days.has_value(), c.first.isValid());
    if (days) {
        EXPECT_EQ(days->first, c.first);
        EXPECT_EQ(days->last, c.last);
        // Holds for every accepted case; for half a year ago, the window is 11 May to 9 June,
        // which is 30 days.
        EXPECT_LE(days->count(), MissedDays::kLongestLookBack);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , MissedDaysSince,
    ::testing::Values(
        WindowCase{"five days ago", QStringLiteral("2024-06-05"), QDate(2024, 6, 6), QDate(2024, 6, 9)},
        WindowCase{"two days ago", QStringLiteral("2024-06-08"), QDate(2024, 6, 9), QDate(2024, 6, 9)},
        WindowCase{"yesterday", QStringLiteral("2024-06-09"), {}, {}},
        WindowCase{"today", QStringLiteral("2024-06-10"), {}, {}},
        WindowCase{"thirty days ago", QStringLiteral("2024-05-11"), QDate(2024, 5, 12), QDate(2024, 6, 9)},
        WindowCase{"half a year ago", QStringLiteral("2023-12-01"), QDate(2024, 5, 11), QDate(2024, 6, 9)},
        WindowCase{"never shown", QString(), {}, {}},
        WindowCase{"in the future", QStringLiteral("2024-06-11"), {}, {}},
        WindowCase{"next year", QStringLiteral("2025-01-01"), {}, {}},
        WindowCase{"garbage", QStringLiteral("yesterday"), {}, {}},
        WindowCase{"no such day", QStringLiteral("2024-02-30"), {}, {}},
        WindowCase{"not zero-padded", QStringLiteral("2024-6-5"), {}, {}},
        WindowCase{"trailing blank", QStringLiteral("2024-06-05 "), {}, {}},
        WindowCase{"with a time", QStringLiteral("2024-06-05T08:00:00"), {}, {}}),
    [](const ::testing::TestParamInfo<WindowCase>& testParam) {
        // Test names may hold only letters, digits and underscores, so "five days ago" becomes
        // five_days_ago.
        std::string name = testParam.param.name;
        for (char& ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// Only a valid earlier day is kept. A future day, year 0000, a negative year or an empty value all
// give today.
TEST(MissedDaysTest, TheLastShownDayIsTodayUnlessItIsAPlainEarlierDay)
{
    const struct
    {
        QString stored;
        QDate day;
    } cases[] = {
        {QStringLiteral("2024-06-05"), QDate(2024, 6, 5)},
        {QStringLiteral("2024-06-11"), kToday},
        {QStringLiteral("2099-01-01"), kToday},
        {QStringLiteral("0000-01-01"), kToday},
        {QStringLiteral("-2024-06-05"), kToday},
        {QString(), kToday},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MissedDays::lastShownDayOf(c.stored, kToday), c.day) << c.stored.toStdString();
}

QStringList namesOf(const QList<tlistiteminfo>& items)
{
    QStringList names;
    for (const tlistiteminfo& item : items)
        names.append(item.fname);
    return names;
}

TEST(MissedListTest, TakesThePeopleWhoseObservedBirthdayFellInTheDaysEarliestFirst)
{
    const MissedDays days{QDate(2024, 6, 6), QDate(2024, 6, 9)};
    // Excluded: today's person; the person born on 5 June, the last shown day, which lies outside
    // the window; and impossible months and days. The lunar 5/3 falls on 8 June 2024 and is
    // included.
    const QList<BirthdayRow> rows = {
        person(QStringLiteral("六月七日"), 1980, 6, 7),
        person(QStringLiteral("今天"), 1980, 6, 10),
        person(QStringLiteral("上次提醒那天"), 1980, 6, 5),
        person(QStringLiteral("农历五月初三"), 1990, 5, 3, false), // 8 June 2024
        person(QStringLiteral("第一天"), 1980, 6, 6),
        person(QStringLiteral("十三月"), 1980, 13, 7),
        person(QStringLiteral("零日"), 1980, 6, 0),
        person(QStringLiteral("去年"), 1980, 6, 9 - 365), // nonsense day, never a birthday
    };
    const QList<tlistiteminfo> missed = ReminderLists::missedList(rows, days);
    // Ordered by observed date (6, 7 and 8 June), not by row order.
    EXPECT_EQ(namesOf(missed), (QStringList{QStringLiteral("第一天"), QStringLiteral("六月七日"),
                                            QStringLiteral("农历五月初三")}));
    ASSERT_EQ(missed.size(), 3);
    EXPECT_EQ(missed[0].notify_date, QDate(2024, 6, 6));
    EXPECT_EQ(missed[2].notify_date, QDate(2024, 6, 8));
}

TEST(MissedListTest, AFebruaryTwentyNinthIsMissedOnItsObservedDay)
{
    const MissedDays days{QDate(2023, 2, 27), QDate(2023, 3, 1)};
    const QList<tlistiteminfo> missed =
        ReminderLists::missedList({person(QStringLiteral("闰日"), 1988, 2, 29)}, days);
    ASSERT_EQ(missed.size(), 1);
    // 2023 has no 29 February, so the birthday is observed and dated on the 28th.
    EXPECT_EQ(missed[0].notify_date, QDate(2023, 2, 28));
    // From 28 February to 2 March 2023 is 2 days, because February 2023 has 28 days; the age is
    // 2023 − 1988 = 35.
    EXPECT_EQ(ReminderTexts::MissedDateText(missed[0], ReminderToday::of(QDate(2023, 3, 2))),
              QStringLiteral(" (35岁,2月28日(注：实际生日2月29日,今年无此生日)－已过2天)"));
}

TEST(MissedListTest, DateTextsCountTheDaysPastAndTheAgeReached)
{
    const ReminderToday today = ReminderToday::of(kToday);
    const MissedDays days{QDate(2024, 5, 11), QDate(2024, 6, 9)};
    const struct
    {
        BirthdayRow row;
        QString text;
    } cases[] = {
        {person(QStringLiteral("甲"), 1980, 6, 7), QStringLiteral(" (44岁,6月7日－已过3天)")},
        {person(QStringLiteral("乙"), 2023, 6, 9), QStringLiteral(" (1周岁,6月9日－已过1天)")},
        {person(QStringLiteral("丙"), 2024, 5, 11), QStringLiteral(" (5月11日－已过30天)")},
        {person(QStringLiteral("丁"), 1990, 5, 3, false),
         QStringLiteral(" (34岁,6月8日－农历五月初三－已过2天)")},
    };
    for (const auto& c : cases) {
        const QList<tlistiteminfo> missed = ReminderLists::missedList({c.row}, days);
        ASSERT_EQ(missed.size(), 1) << c.row.name.toStdString();
        EXPECT_EQ(ReminderTexts::MissedDateText(missed[0], today), c.text) << c.row.name.toStdString();
    }
}

QString pageText(const QByteArray& page)
{
    // The pages are GBK bytes, so they are decoded before any text search.
    return Gbk::decode(page);
}

TEST(MissedPageTest, TheMissedSectionLeadsThePage)
{
    const ReminderToday today = ReminderToday::of(kToday);
    const ReminderLists lists = ReminderLists::build(
        {person(QStringLiteral("今天的人"), 1980, 6, 10), person(QStringLiteral("后天的人"), 1980, 6, 12)},
        today);
    const QList<tlistiteminfo> missed = ReminderLists::missedList(
        {person(QStringLiteral("错过的人"), 1980, 6, 7)}, MissedDays{QDate(2024, 6, 6), QDate(2024, 6, 9)});
    const QString page =
        pageText(ReminderPage::fullPage(lists.ftoday_list, lists.frecent_list, today, missed));

    const qsizetype missedAt = page.indexOf(QStringLiteral(">错过的生日<"));
    // The search starts at "<body", so a match earlier in the page does not count as the today
    // section.
    const qsizetype todayAt =
        page.indexOf(QStringLiteral(">今日寿星<"), page.indexOf(QStringLiteral("<body")));
    const qsizetype comingAt = page.indexOf(QStringLiteral(">最近生日榜<"));
    ASSERT_GE(missedAt, 0);
    EXPECT_LT(missedAt, todayAt);
    EXPECT_LT(todayAt, comingAt);
    // The missed person appears exactly once, in the missed section before today's.
    EXPECT_EQ(page.count(QStringLiteral("错过的人")), 1);
    EXPECT_TRUE(
        page.contains(QStringLiteral("错过的人</span></b><span lang=EN-US>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
                                     "&nbsp;</span><span style='font-family:宋体'> (44岁,6月7日－已过3天)"
                                     "</span></p>\r\n")));
    EXPECT_LT(page.indexOf(QStringLiteral("错过的人")), todayAt);

    // Without a missed list the section is left out entirely.
    const QString without = pageText(ReminderPage::fullPage(lists.ftoday_list, lists.frecent_list, today));
    EXPECT_FALSE(without.contains(QStringLiteral("错过的生日")));
}

TEST(MissedPageTest, MoreThanFiveMissedAreCounted)
{
    QList<BirthdayRow> rows;
    for (int day = 1; day <= 6; ++day)
        rows.append(person(QStringLiteral("人%1").arg(day), 1980, 6, day));
    const ReminderToday today = ReminderToday::of(kToday);
    const MissedDays days{QDate(2024, 5, 11), QDate(2024, 6, 9)};
    const QString six =
        pageText(ReminderPage::fullPage({}, {}, today, ReminderLists::missedList(rows, days)));
    // With six missed people the section states the total; with five, no total is shown, and the
    // fifth person is still named.
    EXPECT_TRUE(six.contains(QStringLiteral("一共</span><span lang=EN-US>6</span>")));
    rows.removeLast();
    const QString five =
        pageText(ReminderPage::fullPage({}, {}, today, ReminderLists::missedList(rows, days)));
    EXPECT_FALSE(five.contains(QStringLiteral("一共")));
    EXPECT_TRUE(five.contains(QStringLiteral("人5")));
}

TEST(MissedPageTest, TheLockedPageSaysOnlyHowMany)
{
    const QString locked = pageText(ReminderPage::lockedPage(3));
    EXPECT_TRUE(locked.contains(QStringLiteral("请输入密码方可查阅详细信息")));
    EXPECT_TRUE(locked.contains(QStringLiteral(">错过的生日<")));
    EXPECT_TRUE(locked.contains(QStringLiteral("一共</span><span lang=EN-US>3</span><span "
                                               "style='font-family:宋体'>人</span>")));
    // A count of 0 drops the section and gives the same bytes as the default argument.
    EXPECT_FALSE(pageText(ReminderPage::lockedPage(0)).contains(QStringLiteral("错过的生日")));
    EXPECT_EQ(ReminderPage::lockedPage(0), ReminderPage::lockedPage());
}

} // namespace
