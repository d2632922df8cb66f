#pragma once

#include <QChar>
#include <QDate>
#include <QString>

// The picker's text and field arithmetic, kept apart from the widget so that tables of
// typed digits and steps can be checked without a window.

enum class TShowMode
{
    smGregorian,
    smLunar
};
enum class TDateDisplayFormat
{
    dfLong,
    dfShort
};

// The fields as shown or being typed. In lunar mode month is the lunar month number
// (always positive here) and isLeap is 1 for the leap month that follows it.
struct PickerFields
{
    int year = 0;
    int month = 0;
    int day = 0;
    int isLeap = 0;
    bool operator==(const PickerFields&) const = default;
};

struct DateTextStyle
{
    TDateDisplayFormat format = TDateDisplayFormat::dfLong;
    bool leadZero = false;
    QChar separator = QLatin1Char('/');
    QChar space = QLatin1Char('-');
    TShowMode mode = TShowMode::smGregorian;
};

namespace DatePickerText {

// The field numbers the picker focuses: 1 year, 2 month, 3 day.
enum Field
{
    Year = 1,
    Month = 2,
    Day = 3
};

QDate minDate(); // 0100-01-01
QDate maxDate(); // 9999-12-31
QDate clampToRange(const QDate& date);

// value + 10^digits without its first character: ZeroPad(5, 2) is "05".
QString zeroPad(int value, int digits);

// The painted text. Both forms keep the year in characters 0-3, the month in 5-6 and the
// day in 8-9, which the highlight and the mouse rely on.
QString buildDateText(const PickerFields& fields, bool isNull, const DateTextStyle& style);

// First character and length of a field in the built text.
int fieldStart(int field);
int fieldLength(int field);

// The value a field takes before its first typed digit, so that the digit replaces it.
int freshValue(int field);
// The field after one more typed digit (0-9).
int typeDigit(int field, int current, int digit);
// A typed field made usable: two-digit years, month 1..12, day 1..31.
int normaliseField(int field, int value);

int gregorianMonthDays(int year, int month);
// The Gregorian steps of the year and month fields, kept within years 100..9999.
QDate stepGregorianYear(const QDate& date, int step);
QDate stepGregorianMonth(const QDate& date, int step);
// One day in the step's direction, kept within the valid range (both calendars).
QDate stepDay(const QDate& date, int step);

} // namespace DatePickerText
