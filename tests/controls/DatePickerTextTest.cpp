/*
 * Tests the picker's text and field functions from DatePickerText and the grid functions from
 * MonthCalendarGrid as plain functions. These cover text building, typing digits, normalising and
 * stepping fields, cell dates, pixel layout, month stepping and popup placement. Each `_data` slot
 * declares columns and rows, and the slot of the same name fetches one row and checks one function
 * call against it. No widget or window is created.
 */
#include "manager/controls/DatePickerText.h"

#include "QtTestCase.h"
#include "manager/controls/MonthCalendarGrid.h"

using namespace DatePickerText;

// The picker's text building and the calendar's cell arithmetic, without a window.
class DatePickerTextTest : public QtTestCase
{
    Q_OBJECT

private slots:
    void buildsText_data();
    void buildsText();
    void fieldPositionsHoldForEveryForm();
    void typesDigits_data();
    void typesDigits();
    void normalisesFields_data();
    void normalisesFields();
    void stepsGregorianFields_data();
    void stepsGregorianFields();
    void firstRowStartsInThePreviousMonth_data();
    void firstRowStartsInThePreviousMonth();
    void mapsPointsToCells();
    void stepsCalendarMonth_data();
    void stepsCalendarMonth();
    void placesPopup_data();
    void placesPopup();
};

void DatePickerTextTest::buildsText_data()
{
    QTest::addColumn<PickerFields>("fields");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("leadZero");
    QTest::addColumn<bool>("lunar");
    QTest::addColumn<QString>("text");

    // The fourth field is the lunar leap-month flag; it is only shown in lunar long form, as the
    // rows below check.
    const PickerFields may5{2024, 5, 3, 0};
    const PickerFields leap{2020, 4, 10, 1};
    const int dfLong = int(TDateDisplayFormat::dfLong);
    const int dfShort = int(TDateDisplayFormat::dfShort);
    // Year, month and day have fixed widths of 4, 2 and 2. Month 5 becomes " 5" when blank-padded
    // and "05" with leadZero.
    QTest::newRow("long blank-padded")
        << may5 << false << dfLong << false << false << QStringLiteral("2024年 5月 3日");
    QTest::newRow("long zero-padded")
        << may5 << false << dfLong << true << false << QStringLiteral("2024年05月03日");
    QTest::newRow("short blank-padded")
        << may5 << false << dfShort << false << false << QStringLiteral("2024/ 5/ 3");
    QTest::newRow("short zero-padded")
        << may5 << false << dfShort << true << false << QStringLiteral("2024/05/03");
    // The year is padded to four characters in the same way: 100 becomes " 100", or "0100" with
    // leadZero.
    QTest::newRow("year below 1000") << PickerFields{100, 1, 1, 0} << false << dfLong << false << false
                                     << QStringLiteral(" 100年 1月 1日");
    QTest::newRow("year below 1000 zero-padded")
        << PickerFields{100, 12, 31, 0} << false << dfShort << true << false << QStringLiteral("0100/12/31");
    // In lunar long form the leap flag replaces the month suffix with 闰; the short form and
    // Gregorian mode ignore the flag.
    QTest::newRow("lunar leap month marks 闰")
        << leap << false << dfLong << false << true << QStringLiteral("2020年 4闰10日");
    QTest::newRow("lunar leap month zero-padded")
        << leap << false << dfLong << true << true << QStringLiteral("2020年04闰10日");
    QTest::newRow("short form has no leap marker")
        << leap << false << dfShort << false << true << QStringLiteral("2020/ 4/10");
    QTest::newRow("leap flag ignored in Gregorian mode")
        << leap << false << dfLong << false << false << QStringLiteral("2020年 4月10日");
    // A null date prints dashes in the same widths, whatever the fields hold.
    QTest::newRow("empty long") << may5 << true << dfLong << false << false
                                << QStringLiteral("----年--月--日");
    QTest::newRow("empty short") << may5 << true << dfShort << true << false << QStringLiteral("----/--/--");
}

void DatePickerTextTest::buildsText()
{
    QFETCH(PickerFields, fields);
    QFETCH(bool, isNull);
    QFETCH(int, format);
    QFETCH(bool, leadZero);
    QFETCH(bool, lunar);
    QFETCH(QString, text);
    DateTextStyle style;
    // The format column is stored as int and cast back to the enum here.
    style.format = TDateDisplayFormat(format);
    style.leadZero = leadZero;
    style.mode = lunar ? TShowMode::smLunar : TShowMode::smGregorian;
    QCOMPARE(buildDateText(fields, isNull, style), text);
}

void DatePickerTextTest::fieldPositionsHoldForEveryForm()
{
    // The highlight and the mouse read the fields at fixed positions; a separator or
    // filler other than the defaults must not move them.
    DateTextStyle style;
    style.separator = QLatin1Char('.');
    style.space = QLatin1Char('_');
    for (auto format : {TDateDisplayFormat::dfLong, TDateDisplayFormat::dfShort}) {
        style.format = format;
        const QString text = buildDateText(PickerFields{1987, 11, 9, 0}, false, style);
        QCOMPARE(text.mid(fieldStart(Year), fieldLength(Year)), QStringLiteral("1987"));
        QCOMPARE(text.mid(fieldStart(Month), fieldLength(Month)), QStringLiteral("11"));
        QCOMPARE(text.mid(fieldStart(Day), fieldLength(Day)), QStringLiteral(" 9"));
        // The null text must also have the same length, or the fixed field positions would not
        // hold for an empty picker.
        QCOMPARE(buildDateText(PickerFields{}, true, style).size(), text.size());
    }
}

void DatePickerTextTest::typesDigits_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("value");

    // A field keeps taking digits while the result fits: up to 4 digits for the year, 12 for the
    // month, 31 for the day. A digit that would overflow starts the field over: "23" gives 2, then
    // 23 > 12, so 3; "195" gives 19, then 195 > 31, so 5.
    QTest::newRow("year 2024") << int(Year) << QStringLiteral("2024") << 2024;
    QTest::newRow("fifth year digit starts over") << int(Year) << QStringLiteral("20245") << 5;
    QTest::newRow("year 45") << int(Year) << QStringLiteral("45") << 45;
    QTest::newRow("month 1 2") << int(Month) << QStringLiteral("12") << 12;
    QTest::newRow("month 2 3") << int(Month) << QStringLiteral("23") << 3;
    QTest::newRow("month 1 5") << int(Month) << QStringLiteral("15") << 5;
    QTest::newRow("month 1 0") << int(Month) << QStringLiteral("10") << 10;
    QTest::newRow("month 0 9") << int(Month) << QStringLiteral("09") << 9;
    QTest::newRow("day 3 1") << int(Day) << QStringLiteral("31") << 31;
    QTest::newRow("day 3 2") << int(Day) << QStringLiteral("32") << 2;
    QTest::newRow("day 2 9") << int(Day) << QStringLiteral("29") << 29;
    QTest::newRow("day 3 0") << int(Day) << QStringLiteral("30") << 30;
    QTest::newRow("day 1 9 then 5") << int(Day) << QStringLiteral("195") << 5;
}

void DatePickerTextTest::typesDigits()
{
    QFETCH(int, field);
    QFETCH(QString, digits);
    QFETCH(int, value);
    // Typing starts from the field's fresh value, not from any earlier date.
    int current = freshValue(field);
    for (QChar c : digits)
        current = typeDigit(field, current, c.digitValue());
    QCOMPARE(current, value);
}

void DatePickerTextTest::normalisesFields_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("value");

    // A year below 100 is read as two digits: 0–30 map to 2000–2030 and 31–99 to 1931–1999. A year
    // of 100 or more is kept. Month and day are clamped to 1–12 and 1–31.
    QTest::newRow("year 5") << int(Year) << 5 << 2005;
    QTest::newRow("year 0") << int(Year) << 0 << 2000;
    QTest::newRow("year 30") << int(Year) << 30 << 2030;
    QTest::newRow("year 31") << int(Year) << 31 << 1931;
    QTest::newRow("year 45") << int(Year) << 45 << 1945;
    QTest::newRow("year 99") << int(Year) << 99 << 1999;
    QTest::newRow("year 100 kept") << int(Year) << 100 << 100;
    QTest::newRow("month 0") << int(Month) << 0 << 1;
    QTest::newRow("month 13") << int(Month) << 13 << 12;
    QTest::newRow("day 0") << int(Day) << 0 << 1;
    QTest::newRow("day 32") << int(Day) << 32 << 31;
}

void DatePickerTextTest::normalisesFields()
{
    QFETCH(int, field);
    QFETCH(int, typed);
    QFETCH(int, value);
    QCOMPARE(normaliseField(field, typed), value);
}

void DatePickerTextTest::stepsGregorianFields_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("step");
    QTest::addColumn<QDate>("to");

    // Stepping clamps the day to the target month's length and carries across the year end. A step
    // that would leave years 100–9999 returns the date unchanged.
    QTest::newRow("Jan 31 month up clamps") << int(Month) << QDate(2023, 1, 31) << 1 << QDate(2023, 2, 28);
    QTest::newRow("Feb 29 year up clamps") << int(Year) << QDate(2024, 2, 29) << 1 << QDate(2025, 2, 28);
    QTest::newRow("Feb 29 year back to leap year")
        << int(Year) << QDate(2024, 2, 29) << -4 << QDate(2020, 2, 29);
    QTest::newRow("December month up carries")
        << int(Month) << QDate(2023, 12, 15) << 1 << QDate(2024, 1, 15);
    QTest::newRow("January month down carries")
        << int(Month) << QDate(2024, 1, 31) << -1 << QDate(2023, 12, 31);
    QTest::newRow("December 9999 stays") << int(Month) << QDate(9999, 12, 20) << 1 << QDate(9999, 12, 20);
    QTest::newRow("January 100 stays") << int(Month) << QDate(100, 1, 20) << -1 << QDate(100, 1, 20);
    QTest::newRow("year 9999 stays") << int(Year) << QDate(9999, 3, 1) << 1 << QDate(9999, 3, 1);
    QTest::newRow("year 100 stays") << int(Year) << QDate(100, 3, 1) << -1 << QDate(100, 3, 1);
    QTest::newRow("day across year end") << int(Day) << QDate(2023, 12, 31) << 1 << QDate(2024, 1, 1);
    QTest::newRow("last day stays") << int(Day) << QDate(9999, 12, 31) << 1 << QDate(9999, 12, 31);
    QTest::newRow("first day stays") << int(Day) << QDate(100, 1, 1) << -1 << QDate(100, 1, 1);
}

void DatePickerTextTest::stepsGregorianFields()
{
    QFETCH(int, field);
    QFETCH(QDate, from);
    QFETCH(int, step);
    QFETCH(QDate, to);
    // Any field other than Year or Month is stepped as a day.
    switch (field) {
    case Year:
        QCOMPARE(stepGregorianYear(from, step), to);
        break;
    case Month:
        QCOMPARE(stepGregorianMonth(from, step), to);
        break;
    default:
        QCOMPARE(stepDay(from, step), to);
    }
}

void DatePickerTextTest::firstRowStartsInThePreviousMonth_data()
{
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QDate>("firstCell");
    QTest::addColumn<int>("rowOfFirst");

    // The grid always starts on a Sunday. January 1, 2023 is a Sunday, so a whole week from
    // December 25 fills row 0 and the 1st lands in row 1.
    QTest::newRow("month starting on Sunday shows a whole week before")
        << QDate(2023, 1, 17) << QDate(2022, 12, 25) << 1;
    // June 1, 2024 is a Saturday, so the grid starts 6 days earlier, on May 26, and the 1st is in
    // row 0.
    QTest::newRow("month starting on Saturday") << QDate(2024, 6, 30) << QDate(2024, 5, 26) << 0;
    QTest::newRow("month starting on Monday") << QDate(2024, 1, 9) << QDate(2023, 12, 31) << 0;
    QTest::newRow("year 100 reaches into year 99") << QDate(100, 1, 5) << QDate(99, 12, 27) << 0;
}

void DatePickerTextTest::firstRowStartsInThePreviousMonth()
{
    QFETCH(QDate, shown);
    QFETCH(QDate, firstCell);
    QFETCH(int, rowOfFirst);
    const QDate first = MonthCalendarGrid::firstCellDate(shown);
    QCOMPARE(first, firstCell);
    // In Qt, dayOfWeek() 7 is Sunday.
    QCOMPARE(first.dayOfWeek(), 7);
    QCOMPARE(MonthCalendarGrid::cellDate(shown, 0, 0), firstCell);
    // The grid has 6 rows of 7 columns, so its last cell (row 5, column 6) is 41 days after the
    // first.
    QCOMPARE(MonthCalendarGrid::cellDate(shown, 5, 6), firstCell.addDays(41));
    const QDate firstOfMonth(shown.year(), shown.month(), 1);
    // cellOf returns x as the column and y as the row, while cellDate takes the row first.
    const QPoint at = MonthCalendarGrid::cellOf(shown, firstOfMonth);
    QCOMPARE(MonthCalendarGrid::cellDate(shown, at.y(), at.x()), firstOfMonth);
    QCOMPARE(at.y(), rowOfFirst);
}

void DatePickerTextTest::mapsPointsToCells()
{
    // The expected geometry is rows of u = 24 and columns of w = 82, with day rows starting at 3u
    // = 72. The whole size is 7·82 + 4 by 10·24 + 2.
    const auto units = MonthCalendarGrid::unitsFor(17, 7, 3);
    QCOMPARE(units.u, 24);
    QCOMPARE(units.w, 8 * 10 + 2);
    QCOMPARE(units.size(), QSize(7 * 82 + 4, 10 * 24 + 2));
    // A cell's top and left edges belong to it: (5, 72) is row 0, column 0. y = 71 lies above the
    // grid, y = 216 is its exclusive bottom, and x = 7·82 + 1 is past the last column; all three
    // give (-1, -1).
    QCOMPARE(MonthCalendarGrid::cellAt(units, QPoint(5, 3 * 24)), QPoint(0, 0));
    QCOMPARE(MonthCalendarGrid::cellAt(units, QPoint(6 * 82 + 1, 9 * 24 - 1)), QPoint(6, 5));
    QCOMPARE(MonthCalendarGrid::cellAt(units, QPoint(5, 3 * 24 - 1)), QPoint(-1, -1));
    QCOMPARE(MonthCalendarGrid::cellAt(units, QPoint(5, 9 * 24)), QPoint(-1, -1));
    QCOMPARE(MonthCalendarGrid::cellAt(units, QPoint(7 * 82 + 1, 4 * 24)), QPoint(-1, -1));
    // 9u + 3 is just below the last day row, on the today line.
    QVERIFY(MonthCalendarGrid::onTodayLine(units, units.size(), QPoint(100, 9 * 24 + 3)));
    // Row 2, column 3 starts at x = 3·82 and y = (3 + 2)·24.
    QCOMPARE(MonthCalendarGrid::cellRect(units, 2, 3), QRect(3 * 82, 5 * 24, 82, 24));
}

void DatePickerTextTest::stepsCalendarMonth_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("step");
    QTest::addColumn<QDate>("to");

    // Unlike stepGregorianMonth, this month step returns the first of the current month when the
    // step would leave years 100–9999.
    QTest::newRow("back clamps the day") << QDate(2024, 3, 31) << -1 << QDate(2024, 2, 29);
    QTest::newRow("forward across the year") << QDate(2024, 12, 31) << 1 << QDate(2025, 1, 31);
    QTest::newRow("January 100 stays on the first") << QDate(100, 1, 20) << -1 << QDate(100, 1, 1);
    QTest::newRow("December 9999 stays on the first") << QDate(9999, 12, 20) << 1 << QDate(9999, 12, 1);
}

void DatePickerTextTest::stepsCalendarMonth()
{
    QFETCH(QDate, from);
    QFETCH(int, step);
    QFETCH(QDate, to);
    QCOMPARE(MonthCalendarGrid::stepMonth(from, step), to);
}

void DatePickerTextTest::placesPopup_data()
{
    QTest::addColumn<QRect>("picker");
    QTest::addColumn<QPoint>("position");

    // All rows use a 300×200 popup on a 1024×768 screen. It goes left-aligned under the picker, at
    // y = 125, when 125 + 200 ≤ 768. At y = 700 the bottom would be 925, so it goes above at 700 −
    // 200 = 500. At 543 it ends at exactly 768 and still fits below. At x = 900 it is pulled in to
    // 1024 − 300 = 724, and at x = −50 it is pushed out to 0.
    QTest::newRow("below, left-aligned") << QRect(100, 100, 200, 25) << QPoint(100, 125);
    QTest::newRow("above near the bottom") << QRect(100, 700, 200, 25) << QPoint(100, 500);
    QTest::newRow("fits exactly below") << QRect(100, 543, 200, 25) << QPoint(100, 568);
    QTest::newRow("kept on screen at the right") << QRect(900, 100, 200, 25) << QPoint(724, 125);
    QTest::newRow("kept on screen at the left") << QRect(-50, 100, 200, 25) << QPoint(0, 125);
}

void DatePickerTextTest::placesPopup()
{
    QFETCH(QRect, picker);
    QFETCH(QPoint, position);
    QCOMPARE(MonthCalendarGrid::popupPosition(picker, QSize(300, 200), QRect(0, 0, 1024, 768)), position);
}

// Plain functions only: no application window, no widgets on the link line.
BRIVANO_QTEST_CORE_MAIN(DatePickerTextTest)
#include "DatePickerTextTest.moc"
