/*
 * Checks the lunar calendar service: the text of lunar month-day pairs and of grid cells, the
 * month and day name lists, conversion in both directions against the data file, walking lunar
 * dates by days, and today as read from the clock. Conversion tests read LunarYearsFile once and
 * fail at once when it reports an error. Clock tests set Clock and clear it in TearDown so the
 * injected time doesn't reach other tests.
 */
#include "common/services/Lunar.h"

#include "LunarYearsFile.h"
#include "platform/Clock.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

// Source literals are UTF-8, so names built from them go through fromUtf8 to compare equal to the
// service's QStrings.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Converts to std::string so gtest can compare against the char literals and print mismatches.
std::string S(const QString& text)
{
    return text.toStdString();
}

} // namespace

struct MonthDayText
{
    int month, day, leap;
    const char* text;
};

class LunarMonthDayTexts : public ::testing::TestWithParam<MonthDayText>
{
};

TEST_P(LunarMonthDayTexts, ReadAsInTheGridAndTheReminderPage)
{
    const MonthDayText& p = GetParam();
    // The cases show the fallbacks. A month outside 1 to 12 prints as a question mark, and a day
    // outside 1 to 30 prints as its number with a suffix. Only leap value 1 adds the leap prefix,
    // even to an unknown month.
    EXPECT_EQ(S(LunarMonthDayText(p.month, p.day, p.leap)), p.text);
}

INSTANTIATE_TEST_SUITE_P(
    Lunar, LunarMonthDayTexts,
    ::testing::Values(MonthDayText{4, 15, 1, "闰四月十五"}, MonthDayText{12, 1, 0, "十二月初一"},
                      MonthDayText{0, 31, 0, "?月31日"}, MonthDayText{11, 30, 1, "闰十一月三十"},
                      MonthDayText{1, 20, 0, "一月二十"}, MonthDayText{10, 21, 0, "十月廿一"},
                      MonthDayText{3, 5, -1, "三月初五"}, MonthDayText{3, 5, 2, "三月初五"},
                      MonthDayText{2, 0, 0, "二月0日"}, MonthDayText{2, -3, 0, "二月-3日"},
                      MonthDayText{-4, 1, 0, "?月初一"}, MonthDayText{13, 10, 0, "?月初十"},
                      MonthDayText{INT_MAX, INT_MIN, 1, "闰?月-2147483648日"}));

TEST(Lunar, NamesAreIndexedByTheNumber)
{
    const QStringList months = U("一 二 三 四 五 六 七 八 九 十 十一 十二").split(QLatin1Char(' '));
    const QStringList days = U("初一 初二 初三 初四 初五 初六 初七 初八 初九 初十 十一 十二 十三 十四 十五 "
                               "十六 十七 十八 十九 二十 廿一 廿二 廿三 廿四 廿五 廿六 廿七 廿八 廿九 三十")
                                 .split(QLatin1Char(' '));
    // Both lists carry an empty entry at index 0 so that month n and day n sit at index n.
    EXPECT_EQ(LunarMonthNames(), QStringList{QString()} + months);
    EXPECT_EQ(LunarDayNames(), QStringList{QString()} + days);
}

struct CellText
{
    QDate date;
    const char* text;
};

class LunarCellTexts : public ::testing::TestWithParam<CellText>
{
};

TEST_P(LunarCellTexts, ShowTheMonthOnItsFirstDayAndTheDayOtherwise)
{
    // A day that starts a month shows the month name, with the leap prefix for a leap month; other
    // days show the day name. Days outside the calendar and an invalid QDate give an empty string.
    EXPECT_EQ(S(LunarCellText(GetParam().date)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Lunar, LunarCellTexts,
                         ::testing::Values(CellText{{2023, 3, 22}, "闰二月"}, CellText{{2023, 3, 23}, "初二"},
                                           CellText{{2023, 4, 20}, "三月"}, CellText{{2024, 2, 10}, "一月"},
                                           CellText{{2024, 2, 9}, "三十"},
                                           CellText{{2033, 12, 22}, "闰十一月"},
                                           CellText{{2034, 1, 20}, "十二月"}, CellText{{2024, 9, 11}, "初九"},
                                           CellText{{1900, 1, 30}, ""}, CellText{{100, 1, 1}, ""},
                                           CellText{{9999, 12, 31}, ""}, CellText{QDate(), ""}));

TEST(Lunar, ConversionsAgreeWithTheFileOnMonthBoundaries)
{
    const LunarYearsFile& file = LunarYearsFile::instance();
    ASSERT_TRUE(file.error.isEmpty()) << S(file.error);
    for (const LunarDay& day : file.days) {
        // Only first days and days 29 and 30 are checked, the days where a conversion that is off
        // by a month length would show.
        if (day.lunar.day != 1 && day.lunar.day < 29)
            continue;
        ASSERT_EQ(LunarOfDate(day.gregorian), day.lunar) << S(day.gregorian.toString(Qt::ISODate));
        ASSERT_EQ(DateOfLunar(day.lunar), day.gregorian);
        // Both overloads of DateOfLunar must agree with the file and with each other.
        ASSERT_EQ(DateOfLunar(day.lunar.year, day.lunar.month, day.lunar.day, day.lunar.leap), day.gregorian);
    }
}

TEST(Lunar, DaysOutsideTheCalendarHaveNoLunarDate)
{
    EXPECT_TRUE(LunarOfDate(QDate()).isNull());
    EXPECT_TRUE(LunarOfDate(QDate(1900, 1, 30)).isNull());
    EXPECT_TRUE(LunarOfDate(QDate(100, 1, 1)).isNull());
    EXPECT_TRUE(LunarOfDate(QDate(9999, 12, 31)).isNull());
    EXPECT_FALSE(LunarOfDate(QDate(1900, 1, 31)).isNull());
}

TEST(Lunar, DateOfALunarDateThatDoesNotExistRaisesTheEncodingError)
{
    // Each date is missing from the calendar or out of range: a leap fourth month in 2024, a 30th
    // in a 29-day month, years outside 1900 to 2100, month 0, and all zeros.
    const std::vector<LunarDate> impossible = {{2024, 4, 1, 1},  {2024, 12, 30, 0}, {2101, 1, 1, 0},
                                               {1899, 12, 1, 0}, {2024, 0, 1, 0},   {0, 0, 0, 0}};
    for (const LunarDate& d : impossible)
        EXPECT_THROW(DateOfLunar(d), EConvertError) << d.year << "-" << d.month << "-" << d.day;
}

TEST(Lunar, AddingDaysWalksTheCalendar)
{
    // Steps cross the lunar new year and enter a leap month, since 2033's leap eleventh follows
    // its eleventh. Going past either end of the table, or adding INT_MAX days, gives a null date
    // instead of throwing; only a start date that doesn't exist throws.
    EXPECT_EQ(LunarAddDays({2023, 12, 30, 0}, 1), (LunarDate{2024, 1, 1, 0}));
    EXPECT_EQ(LunarAddDays({2024, 1, 1, 0}, -1), (LunarDate{2023, 12, 30, 0}));
    EXPECT_EQ(LunarAddDays({2033, 11, 30, 0}, 1), (LunarDate{2033, 11, 1, 1}));
    // Lunar 2020-4-1 falls on 2020-04-23, so walking 365 days must land where QDate arithmetic
    // lands.
    EXPECT_EQ(LunarAddDays({2020, 4, 1, 0}, 365), LunarOfDate(QDate(2020, 4, 23).addDays(365)));
    EXPECT_TRUE(LunarAddDays({2100, 12, 29, 0}, 1).isNull());
    EXPECT_TRUE(LunarAddDays({1900, 1, 1, 0}, -1).isNull());
    EXPECT_TRUE(LunarAddDays({2024, 1, 1, 0}, INT_MAX).isNull());
    EXPECT_THROW(LunarAddDays({2024, 4, 1, 1}, 0), EConvertError);
}

TEST(Lunar, AddingNoDaysKeepsEveryExistingDate)
{
    const LunarYearsFile& file = LunarYearsFile::instance();
    ASSERT_TRUE(file.error.isEmpty());
    // Every 37th day samples the whole table while keeping the run short.
    for (size_t i = 0; i < file.days.size(); i += 37)
        ASSERT_EQ(LunarAddDays(file.days[i].lunar, 0), file.days[i].lunar);
}

class LunarClock : public ::testing::Test
{
protected:
    void TearDown() override { Clock::setNow(QDateTime()); }
};

TEST_F(LunarClock, TodayTurnsOverAtMidnight)
{
    // 2024-02-09 is lunar 2023-12-30, the last day before the new year, so one millisecond before
    // midnight checks that neither today nor its lunar date turns early.
    Clock::setNow(QDateTime(QDate(2024, 2, 9), QTime(23, 59, 59, 999)));
    EXPECT_EQ(TodayDate(), QDate(2024, 2, 9));
    EXPECT_EQ(LunarOfDate(TodayDate()), (LunarDate{2023, 12, 30, 0}));
    Clock::setNow(QDateTime(QDate(2024, 2, 10), QTime(0, 0)));
    EXPECT_EQ(TodayDate(), QDate(2024, 2, 10));
    EXPECT_EQ(LunarOfDate(TodayDate()), (LunarDate{2024, 1, 1, 0}));
}

TEST(Lunar, MinuteTimeDropsMillisecondsAndCountsSeconds)
{
    const QDateTime t(QDate(2024, 2, 9), QTime(23, 59, 58, 999));
    EXPECT_EQ(MinuteTimeOf(t), MinuteTimeOf(QDateTime(QDate(2024, 2, 9), QTime(23, 59, 58))));
    const QDateTime later(QDate(2024, 3, 1), QTime(0, 0, 1));
    // The difference equals the seconds between the two moments, so despite its name the encoded
    // value advances by one per second.
    EXPECT_EQ(MinuteTimeOf(later) - MinuteTimeOf(t), QDateTime(t.date(), QTime(23, 59, 58)).secsTo(later));
}
