/*
 * Checks, with no widgets, that a BirthdayRow passed through RecordFormValues::fromRow and then
 * toRow comes back field for field. The table includes stored birthdays the picker cannot show,
 * which must still survive unchanged. A second test checks that a date, calendar and sex typed
 * into the values replace the stored ones.
 */
#include "manager/RecordFormValues.h"

#include <gtest/gtest.h>

namespace {

struct RowCase
{
    const char* what;
    int year, month, day;
    bool gregorian;
    bool shown; // whether the picker can show the stored birthday
};

// Gives every contact column its own distinct text, so any field that toRow drops or swaps shows
// up as a mismatch.
BirthdayRow storedRow(const RowCase& c)
{
    BirthdayRow row;
    row.iid = 7;
    row.name = QStringLiteral("张三");
    row.year = c.year;
    row.month = c.month;
    row.day = c.day;
    row.gregorian = c.gregorian;
    row.telNum1 = QStringLiteral("13800138000");
    row.telNum2 = QStringLiteral("010-1234");
    row.email1 = QStringLiteral("z@x.cn");
    row.email2 = QStringLiteral("女");
    row.cardNum = QStringLiteral("A1");
    row.accountValue = QStringLiteral("12");
    row.caption = QStringLiteral("a\r\nb");
    return row;
}

class RecordFormRowTest : public ::testing::TestWithParam<RowCase>
{
};

// A record shown in the form and saved unchanged keeps every stored value, whichever
// calendar it is in; a birthday the picker cannot show stays as stored.
TEST_P(RecordFormRowTest, ShownAndSavedUnchangedKeepsTheRow)
{
    const RowCase& c = GetParam();
    const BirthdayRow stored = storedRow(c);
    const RecordFormValues shown = RecordFormValues::fromRow(stored);
    // hasDate follows the case's shown flag; month 13 and a lunar year of 1850 have no showable
    // date.
    EXPECT_EQ(shown.hasDate, c.shown) << c.what;
    EXPECT_EQ(shown.name, stored.name);
    EXPECT_EQ(shown.phone, stored.telNum1);
    EXPECT_EQ(shown.sex, stored.email2);
    EXPECT_EQ(shown.note, stored.caption);
    // The stored row is the base that toRow starts from, so fields the form does not carry, such
    // as iid, telNum2 and email1, must come from it unchanged.
    const BirthdayRow saved = shown.toRow(stored);
    EXPECT_EQ(saved.year, stored.year) << c.what;
    EXPECT_EQ(saved.month, stored.month) << c.what;
    EXPECT_EQ(saved.day, stored.day) << c.what;
    EXPECT_EQ(saved.gregorian, stored.gregorian) << c.what;
    EXPECT_EQ(saved.iid, stored.iid);
    EXPECT_EQ(saved.name, stored.name);
    EXPECT_EQ(saved.telNum1, stored.telNum1);
    EXPECT_EQ(saved.telNum2, stored.telNum2);
    EXPECT_EQ(saved.email1, stored.email1);
    EXPECT_EQ(saved.email2, stored.email2);
    EXPECT_EQ(saved.cardNum, stored.cardNum);
    EXPECT_EQ(saved.accountValue, stored.accountValue);
    EXPECT_EQ(saved.caption, stored.caption);
}

// The last two cases are the ones with no showable date; their year, month, day and calendar must
// still be saved exactly as stored.
INSTANTIATE_TEST_SUITE_P(Table, RecordFormRowTest,
                         ::testing::Values(RowCase{"gregorian", 1990, 5, 7, true, true},
                                           RowCase{"lunar", 1985, 8, 15, false, true},
                                           RowCase{"lunar leap month", 2020, -4, 10, false, true},
                                           RowCase{"month 13", 1990, 13, 1, true, false},
                                           RowCase{"lunar year before 1900", 1850, 3, 3, false, false}));

TEST(RecordFormRow, TheFormsDateAndSexReplaceTheStoredOnes)
{
    // Only the birthday parts of the case are used here, so its description is left empty.
    BirthdayRow stored = storedRow({"", 1990, 5, 7, true, true});
    RecordFormValues typed = RecordFormValues::fromRow(stored);
    typed.gregorian = false;
    typed.date = QDate(2020, 6, 1); // lunar 2020, leap 4th month, 10th day
    // This sex text is one the record does not store, and the test expects it to be saved as an
    // empty email2.
    typed.sex = QStringLiteral("不关心");
    const BirthdayRow saved = typed.toRow(stored);
    EXPECT_EQ(saved.year, 2020);
    // A lunar leap month is written back as a negative month number.
    EXPECT_EQ(saved.month, -4);
    EXPECT_EQ(saved.day, 10);
    EXPECT_FALSE(saved.gregorian);
    EXPECT_EQ(saved.email2, QString());
}

} // namespace
