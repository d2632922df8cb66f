/*
 * Tests the RecordTexts helpers, which turn stored values into grid and message texts, check phone
 * and points input, and build history and note lines. It also tests StoredBirthDate and
 * SexItemIndex, which map a BirthdayRow's birthday and sex text onto what the picker and the sex
 * combo show. The missing-lunar-day test uses DateOfLunar and LunarOfDate to find and verify its
 * cases instead of hard-coding them.
 */
#include "manager/RecordTexts.h"

#include "common/services/Lunar.h"
#include "manager/RecordFormValues.h"

#include <gtest/gtest.h>

using namespace RecordTexts;

TEST(RecordTexts, MonthColumnMarksLeapMonths)
{
    // A negative month gets the leap prefix, and the number shown is its absolute value.
    EXPECT_EQ(monthText(-4), QStringLiteral("闰4"));
    EXPECT_EQ(monthText(-12), QStringLiteral("闰12"));
    EXPECT_EQ(monthText(4), QStringLiteral("4"));
    EXPECT_EQ(calendarText(true), QStringLiteral("公历"));
    EXPECT_EQ(calendarText(false), QStringLiteral("农历"));
}

struct AgeCase
{
    int birthYear;
    bool gregorian;
    const char16_t* expected;
};

class AgeText : public ::testing::TestWithParam<AgeCase>
{
};

// Today: Gregorian 2024, lunar 2023 (early in the year, before the lunar new year).
TEST_P(AgeText, CountsFromTheCalendarOfTheRecord)
{
    const AgeCase c = GetParam();
    // The age counts from the current year of the record's own calendar: 1990 gives 34 in
    // Gregorian and 33 in lunar. An age of zero or less gives an empty text.
    EXPECT_EQ(ageText(c.birthYear, c.gregorian, 2024, 2023), QString::fromUtf16(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, AgeText,
                         ::testing::Values(AgeCase{1990, true, u"34岁"}, AgeCase{1990, false, u"33岁"},
                                           AgeCase{2024, true, u""}, AgeCase{2023, false, u""},
                                           AgeCase{2023, true, u"1岁"}, AgeCase{2030, true, u""}));

TEST(RecordTexts, PhoneAcceptsDigitsDashPlusAndSurroundingBlanks)
{
    // Empty text is valid, blanks around the number are allowed, and a blank inside it is not.
    EXPECT_TRUE(phoneTextValid(QString()));
    EXPECT_TRUE(phoneTextValid(QStringLiteral("  +86-138001  ")));
    EXPECT_FALSE(phoneTextValid(QStringLiteral("138 001")));
    EXPECT_FALSE(phoneTextValid(QStringLiteral("138a")));
    EXPECT_FALSE(phoneTextValid(QStringLiteral("１３８"))); // full-width digits are not digits here
}

TEST(RecordTexts, PointsMustBeAPositiveInteger)
{
    // Empty points pass, zero and negative values are not positive, and a decimal or non-numeric
    // text is not an integer.
    EXPECT_EQ(checkPoints(QString()), PointsCheck::Ok);
    EXPECT_EQ(checkPoints(QStringLiteral("100")), PointsCheck::Ok);
    EXPECT_EQ(checkPoints(QStringLiteral("0")), PointsCheck::NotPositive);
    EXPECT_EQ(checkPoints(QStringLiteral("-5")), PointsCheck::NotPositive);
    EXPECT_EQ(checkPoints(QStringLiteral("abc")), PointsCheck::NotInteger);
    EXPECT_EQ(checkPoints(QStringLiteral("1.5")), PointsCheck::NotInteger);
}

TEST(RecordTexts, HistoryLineHasNoLeadingZerosAndGoesLast)
{
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 7));
    // Date and time parts are not padded, so 5 March at 09:07 reads 2024-3-5 9:7.
    EXPECT_EQ(pointsHistoryLine(at, 100), QStringLiteral("2024-3-5 9:7 消费100分"));
    EXPECT_EQ(appendNoteLine(QString(), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(appendNoteLine(QStringLiteral("a"), QStringLiteral("x")), QStringLiteral("a\r\nx"));
    // A note that already ends in CRLF does not get a second break before the new line.
    EXPECT_EQ(appendNoteLine(QStringLiteral("a\r\n"), QStringLiteral("x")), QStringLiteral("a\r\nx"));
    EXPECT_EQ(memoToNote(QStringLiteral("a\nb")), QStringLiteral("a\r\nb"));
    // A lone CR is also turned into an LF.
    EXPECT_EQ(noteToMemo(QStringLiteral("a\r\nb\rc")), QStringLiteral("a\nb\nc"));
}

TEST(RecordTexts, BackupIsSuggestedFromADifferenceOfTwo)
{
    // A backup is suggested only when the two counts differ by two or more in either direction.
    EXPECT_FALSE(backupSuggested(100, 99));
    EXPECT_FALSE(backupSuggested(100, 101));
    EXPECT_FALSE(backupSuggested(100, 100));
    EXPECT_TRUE(backupSuggested(100, 98));
    EXPECT_TRUE(backupSuggested(100, 102));
}

TEST(RecordTexts, NewRecordPresetIsTwentyFiveYearsEarlier)
{
    EXPECT_EQ(newRecordDefaultDate(QDate(2024, 3, 15)), QDate(1999, 3, 15));
    // 25 years before 29 February 2024 would be 1999, which has no 29 February, so the given date
    // is returned unchanged.
    EXPECT_EQ(newRecordDefaultDate(QDate(2024, 2, 29)), QDate(2024, 2, 29));
}

TEST(RecordTexts, TodayAndReminderTextsUseTheLunarCalendar)
{
    // 15 March 2024 is the sixth day of the second lunar month of 2024.
    EXPECT_EQ(todayText(QDate(2024, 3, 15)), QStringLiteral("今天是 2024年3月15日－农历2024年二月初六"));
    // true gives the Gregorian wording with month and day; false gives the lunar month and day of
    // that date.
    EXPECT_EQ(reminderSettingText(QDate(2024, 3, 15), true), QStringLiteral("当前设置：每年阳历3月15日提醒"));
    EXPECT_EQ(reminderSettingText(QDate(2024, 3, 15), false),
              QStringLiteral("当前设置：每年农历二月初六提醒"));
    EXPECT_EQ(deleteQuestion(QStringLiteral("张三")),
              QStringLiteral("你选择了删除\"张三\"的记录，记录删除后无法恢复，确认要删除吗?"));
    EXPECT_EQ(sameNameQuestion(QStringLiteral("张三")), QStringLiteral("张三已经存在，确认要添加吗?"));
}

// The stored birth columns of a row.
struct StoredBirth
{
    int year;
    int month; // negative: lunar leap month
    int day;
    bool gregorian;
};

struct StoredCase
{
    const char* what;
    StoredBirth birth;
    QDate expected; // invalid: the picker is left empty
};

namespace {

// Sets only the birth columns, leaving every other field at its default.
BirthdayRow storedRow(const StoredBirth& birth)
{
    BirthdayRow row;
    row.year = birth.year;
    row.month = birth.month;
    row.day = birth.day;
    row.gregorian = birth.gregorian;
    return row;
}

} // namespace

class StoredBirthDateTest : public ::testing::TestWithParam<StoredCase>
{
};

TEST_P(StoredBirthDateTest, GivesTheDayThePickerShows)
{
    const StoredCase c = GetParam();
    EXPECT_EQ(StoredBirthDate(storedRow(c.birth)), c.expected) << c.what;
}

// Every row with a zero part, an impossible Gregorian day, month 13, a negative month flagged
// Gregorian, a lunar year before the calendar, or lunar day 31 must give an invalid date, which
// leaves the picker empty.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredBirthDateTest,
    ::testing::Values(StoredCase{"gregorian", {1990, 5, 17, true}, QDate(1990, 5, 17)},
                      StoredCase{"zero year", {0, 5, 17, true}, QDate()},
                      StoredCase{"zero month", {1990, 0, 17, false}, QDate()},
                      StoredCase{"zero day", {1990, 5, 0, true}, QDate()},
                      StoredCase{"29 February of a common year", {2023, 2, 29, true}, QDate()},
                      StoredCase{"month 13", {2023, 13, 1, true}, QDate()},
                      StoredCase{"negative gregorian month", {2023, -4, 1, true}, QDate()},
                      // 2020 has a leap fourth month; its first day is 23 May 2020.
                      StoredCase{"lunar leap month", {2020, -4, 1, false}, QDate(2020, 5, 23)},
                      StoredCase{"lunar year before the calendar", {1850, 3, 5, false}, QDate()},
                      StoredCase{"lunar day 31", {2000, 3, 31, false}, QDate()}));

namespace {

// Treats both an invalid QDate and an EConvertError from DateOfLunar as a day that does not exist;
// leap is 1 for a leap month and 0 otherwise.
bool lunarDayExists(int year, int month, int day, int leap)
{
    try {
        return DateOfLunar(year, month, day, leap).isValid();
    } catch (const EConvertError&) {
        return false;
    }
}

} // namespace

// A lunar day missing in its birth year (day 30 of a short month, a leap month the year
// lacks) shows in the first later year that has it.
TEST(StoredBirthDate, MissingLunarDayMovesToTheFirstLaterYearThatHasIt)
{
    struct Case
    {
        int year, month, day, leap;
    };
    std::vector<Case> cases;
    // Takes the first month of lunar 2023 that lacks day 30 and stops there; the size check below
    // fails if no month lacks it.
    for (int month = 1; month <= 12 && cases.empty(); ++month) {
        if (!lunarDayExists(2023, month, 30, 0))
            cases.push_back({2023, month, 30, 0});
    }
    cases.push_back({2021, 4, 1, 1}); // 2021 has no leap month
    ASSERT_EQ(cases.size(), 2u);
    for (const Case& c : cases) {
        ASSERT_FALSE(lunarDayExists(c.year, c.month, c.day, c.leap));
        // The leap case is passed as a negative month, which is how rows store a leap month.
        const QDate shown = StoredBirthDate(storedRow({c.year, c.leap ? -c.month : c.month, c.day, false}));
        ASSERT_TRUE(shown.isValid()) << c.year << "-" << c.month;
        const LunarDate lunar = LunarOfDate(shown);
        EXPECT_GT(lunar.year, c.year);
        EXPECT_EQ(lunar.month, c.month);
        EXPECT_EQ(lunar.day, c.day);
        EXPECT_EQ(lunar.leap, c.leap);
        // Every year from the birth year up to the shown year must also lack the day, which proves
        // that the first later year was chosen.
        for (int y = c.year; y < lunar.year; ++y)
            EXPECT_FALSE(lunarDayExists(y, c.month, c.day, c.leap)) << "skipped year " << y;
    }
}

TEST(SexItems, OnlyAnExactItemTextIsSelected)
{
    // Only the exact item text selects an item; a trailing blank or text in another language gives
    // -1.
    EXPECT_EQ(SexItemIndex(QStringLiteral("男")), 0);
    EXPECT_EQ(SexItemIndex(QStringLiteral("女")), 1);
    EXPECT_EQ(SexItemIndex(QStringLiteral("不关心")), 2);
    EXPECT_EQ(SexItemIndex(QString()), -1);
    EXPECT_EQ(SexItemIndex(QStringLiteral("男 ")), -1);
    EXPECT_EQ(SexItemIndex(QStringLiteral("M")), -1);
}
