/*
 * Drives the date picker the way a user would, with key clicks, mouse clicks and its popup month
 * calendar, and checks the committed date, the built text, the focused field and how often
 * OnChange fires. Each test builds a fresh host window through makePicker, and the shared m_host
 * and m_picker are torn down again in cleanup. The clock is pinned to Today in initTestFunction,
 * so anything that falls back to "now" gives a fixed result. Table-driven tests fill their rows in
 * a _data slot and read them back with QFETCH. The helpers press and fieldText turn shorthand keys
 * into events and cut one field out of the built text.
 */
#include "manager/controls/TVekDatePicker.h"

#include "QtTestMain.h"
#include "common/dialogs/Dialogs.h"
#include "manager/controls/TVekMonthCalendar.h"
#include "platform/Clock.h"

#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <memory>

namespace {

// The day the tests live on: a Wednesday.
const QDate Today(2024, 5, 15);

// Maps 'U' and 'D' to the Up and Down arrow keys and types every other character as text, so "24U"
// types 2, then 4, then presses Up, while '+' and '-' reach the picker as typed characters.
void press(QWidget* w, const QString& keys)
{
    for (QChar c : keys) {
        if (c == QLatin1Char('U'))
            QTest::keyClick(w, Qt::Key_Up);
        else if (c == QLatin1Char('D'))
            QTest::keyClick(w, Qt::Key_Down);
        else
            QTest::keyClicks(w, QString(c));
    }
}

// Cuts one field out of BuildDateText by fixed offsets, which fits the long format with
// one-character separators, e.g. "2023年 4月10日": field 1 gives "2023", field 2 gives " 4" and field
// 3 gives "10".
QString fieldText(TVekDatePicker& picker, int field)
{
    const QString text = picker.BuildDateText();
    // Any field number other than 1 or 2 is read as the day.
    const int start = field == 1 ? 0 : field == 2 ? 5 : 8;
    return text.mid(start, field == 1 ? 4 : 2);
}

} // namespace

// The picker driven through key and mouse events, the way a user types a birthday.
class TVekDatePickerTest : public QtTestCase
{
    Q_OBJECT

private:
    // Pins the clock to Today at 10:30, so that Delete-then-digit, Insert and the calendar's today
    // line all give Today.
    void initTestFunction() override;

private slots:
    // Qt Test runs this slot after each test function. It destroys the host, and with it the
    // picker, and replaces the pinned clock value with a null QDateTime.
    void cleanup();

    void typesAndCommitsFields_data();
    void typesAndCommitsFields();
    void typingKeepsTheFocusedField();
    void escapeDropsTypedDigits();
    void setDateDropsTypedDigits_data();
    void setDateDropsTypedDigits();
    void stepsFields_data();
    void stepsFields();
    void stepRaisesChangeEvenAtTheLimit();
    void showsLeapMonthMarker();
    void lunarDayThirtyTriesTheOtherLeapFlag();
    void lunarDayThirtyMissingInBothMonthsIsRefused();
    void deleteEmptiesAndDigitRestoresToday();
    void deleteNeedsCanSetNull();
    void windowShortcutsLeaveThePickerItsKeys();
    void readOnlySwallowsEdits();
    void arrowKeysMoveBetweenFields();
    void mouseFocusesTheFieldUnderIt();
    void calendarKeysPickADay();
    void calendarClickInFirstRowPicksPreviousMonth();
    void calendarArrowStepsAndRepeatsWhileHeld();
    void calendarMenusChangeTheShownDay();
    void popupOpensAbovePickerNearScreenBottom();
    void clickElsewhereClosesCalendar();
    void heightFollowsTheFont();
    void highlightsOnlyTheDigitsOfTheFocusedField();

private:
    // Replaces any earlier host, which destroys the earlier picker with it. It returns nullptr if
    // the window never becomes active, so every caller checks the result with QVERIFY before it
    // sends events.
    TVekDatePicker* makePicker(const QPoint& at = QPoint(100, 100));

    // Owns the host window, and with it the layout, the picker and any extra widgets a test adds.
    std::unique_ptr<QWidget> m_host;
    // Non-owning; it points into m_host's child tree and is cleared in cleanup.
    TVekDatePicker* m_picker = nullptr;
};

void TVekDatePickerTest::initTestFunction()
{
    Clock::setNow(QDateTime(Today, QTime(10, 30)));
}

void TVekDatePickerTest::cleanup()
{
    // The reset comes first so the picker is gone before the clock is changed under it.
    m_host.reset();
    m_picker = nullptr;
    Clock::setNow(QDateTime());
}

TVekDatePicker* TVekDatePickerTest::makePicker(const QPoint& at)
{
    m_host = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_host.get());
    m_picker = new TVekDatePicker(m_host.get());
    layout->addWidget(m_picker);
    m_host->move(at);
    m_host->show();
    m_host->activateWindow();
    // Focus-in, focus-out and popup handling need an active window, so a test that runs without
    // one would check nothing real.
    if (!QTest::qWaitForWindowActive(m_host.get()))
        return nullptr;
    // The picker needs the keyboard focus; clickElsewhereClosesCalendar relies on it losing the
    // focus later.
    m_picker->setFocus();
    return m_picker;
}

// Each row types digits into one field, checks the blank-padded field while typing ("shown"), then
// commits with '.' and checks the date. The rows pin the typing rules: a digit past the field
// width starts the field over ("20245" shows "   5"), and a second digit that cannot extend the
// first starts over too ("23" in the month shows " 3", "32" in the day shows " 2").
void TVekDatePickerTest::typesAndCommitsFields_data()
{
    QTest::addColumn<bool>("lunar");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("shown"); // the field while typing
    QTest::addColumn<QDate>("committed");

    const QDate start(2023, 4, 10);
    QTest::newRow("year 2024") << false << start << 1 << QStringLiteral("2024") << QStringLiteral("2024")
                               << QDate(2024, 4, 10);
    // After the restart only "5" remains, and it commits as a short year, giving 2005.
    QTest::newRow("fifth year digit gives 5, commits as 2005")
        << false << start << 1 << QStringLiteral("20245") << QStringLiteral("   5") << QDate(2005, 4, 10);
    // Two-digit years are expanded: 45 lands in the 1900s while 30 lands in the 2000s.
    QTest::newRow("year 45 commits as 1945")
        << false << start << 1 << QStringLiteral("45") << QStringLiteral("  45") << QDate(1945, 4, 10);
    QTest::newRow("year 30 commits as 2030")
        << false << start << 1 << QStringLiteral("30") << QStringLiteral("  30") << QDate(2030, 4, 10);
    QTest::newRow("month 1 2") << false << start << 2 << QStringLiteral("12") << QStringLiteral("12")
                               << QDate(2023, 12, 10);
    QTest::newRow("month 2 3") << false << start << 2 << QStringLiteral("23") << QStringLiteral(" 3")
                               << QDate(2023, 3, 10);
    QTest::newRow("month 1 5") << false << start << 2 << QStringLiteral("15") << QStringLiteral(" 5")
                               << QDate(2023, 5, 10);
    // A lone 0 in the month is not refused; it commits as January.
    QTest::newRow("month 0 commits as 1")
        << false << start << 2 << QStringLiteral("0") << QStringLiteral(" 0") << QDate(2023, 1, 10);
    QTest::newRow("day 3 1") << false << QDate(2023, 5, 10) << 3 << QStringLiteral("31")
                             << QStringLiteral("31") << QDate(2023, 5, 31);
    QTest::newRow("day 3 2") << false << start << 3 << QStringLiteral("32") << QStringLiteral(" 2")
                             << QDate(2023, 4, 2);
    QTest::newRow("day 2 9") << false << start << 3 << QStringLiteral("29") << QStringLiteral("29")
                             << QDate(2023, 4, 29);
    // The day is clamped to the length of the month, so 31 in April 2023 becomes the 30th.
    QTest::newRow("day 31 in April clamps to 30")
        << false << start << 3 << QStringLiteral("31") << QStringLiteral("31") << QDate(2023, 4, 30);
    QTest::newRow("day 29 in February of a common year")
        << false << QDate(2023, 2, 1) << 3 << QStringLiteral("29") << QStringLiteral("29")
        << QDate(2023, 2, 28);
    // Changing the month clamps the kept day, so January 31 moves to February 29 in the leap year
    // 2024.
    QTest::newRow("month 2 keeps Jan 31 inside February")
        << false << QDate(2024, 1, 31) << 2 << QStringLiteral("2") << QStringLiteral(" 2")
        << QDate(2024, 2, 29);
    // Lunar 2023 二月初十 is 2023-03-01; 三月初十 is 2023-04-29; 2024 二月初十 is 2024-03-19.
    QTest::newRow("lunar month typed") << true << QDate(2023, 3, 1) << 2 << QStringLiteral("3")
                                       << QStringLiteral(" 3") << QDate(2023, 4, 29);
    // A typed lunar year keeps the lunar month and day, so the lunar date maps to a different
    // Gregorian date in the new year.
    QTest::newRow("lunar year typed") << true << QDate(2023, 3, 1) << 1 << QStringLiteral("24")
                                      << QStringLiteral("  24") << QDate(2024, 3, 19);
}

// Checks both halves of a commit: the typed digits are shown but not stored, and nothing is stored
// or signalled until '.' ends the edit.
void TVekDatePickerTest::typesAndCommitsFields()
{
    QFETCH(bool, lunar);
    QFETCH(QDate, start);
    QFETCH(int, field);
    QFETCH(QString, digits);
    QFETCH(QString, shown);
    QFETCH(QDate, committed);

    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetShowMode(lunar ? TShowMode::smLunar : TShowMode::smGregorian);
    picker->SetDate(start);
    picker->setFocusPos(field);
    QSignalSpy changed(picker, &TVekDatePicker::OnChange);

    QTest::keyClicks(picker, digits);
    QVERIFY(picker->isEditing());
    QCOMPARE(fieldText(*picker, field), shown);
    // Date() still returns the old value while digits are pending.
    QCOMPARE(picker->Date(), start); // nothing is committed while typing
    QCOMPARE(changed.count(), 0);

    QTest::keyClick(picker, Qt::Key_Period);
    QVERIFY(!picker->isEditing());
    QCOMPARE(picker->Date(), committed);
    // OnChange fires once when the commit changes the value, and not at all when the committed
    // date equals the start.
    QCOMPARE(changed.count(), committed == start ? 0 : 1);
    // The next field wraps around: 1 moves to 2, 2 moves to 3, and 3 moves back to 1.
    QCOMPARE(picker->focusPos(), field % 3 + 1); // "." moves on, wrapping to the year
}

// Extra digits never push the focus on to the next field. "1111" keeps restarting the month at two
// digits and ends as "11", and '/' commits it and moves on just as '.' does.
void TVekDatePickerTest::typingKeepsTheFocusedField()
{
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetDate(QDate(2023, 4, 10));
    picker->setFocusPos(2);
    QTest::keyClicks(picker, QStringLiteral("1111"));
    QCOMPARE(picker->focusPos(), 2);
    QCOMPARE(fieldText(*picker, 2), QStringLiteral("11"));
    QTest::keyClicks(picker, QStringLiteral("/"));
    QCOMPARE(picker->Date(), QDate(2023, 11, 10));
    QCOMPARE(picker->focusPos(), 3);
}

// With no field set the year has the focus, so "19" is pending in the year. Escape drops it and
// the text goes back to the stored value.
void TVekDatePickerTest::escapeDropsTypedDigits()
{
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetDate(QDate(2023, 4, 10));
    QTest::keyClicks(picker, QStringLiteral("19"));
    QTest::keyClick(picker, Qt::Key_Escape);
    QVERIFY(!picker->isEditing());
    QCOMPARE(picker->BuildDateText(), QStringLiteral("2023年 4月10日"));
    // Right would commit any pending digits before it moves, so an unchanged date shows that
    // Escape left nothing behind.
    QTest::keyClick(picker, Qt::Key_Right); // nothing left to commit
    QCOMPARE(picker->Date(), QDate(2023, 4, 10));
}

// A host that shows another record sets the value while digits are typed: they belong to
// the old value, and committing them later must not bring its other fields back.
void TVekDatePickerTest::setDateDropsTypedDigits_data()
{
    QTest::addColumn<bool>("lunar");
    QTest::addColumn<QDate>("next");
    QTest::newRow("gregorian") << false << QDate(1985, 12, 3);
    QTest::newRow("lunar") << true << QDate(2020, 5, 23);
    QTest::newRow("same value") << false << QDate(2023, 4, 10);
}
// The spy starts after the typing, so the snapshot at changes counts whatever SetDate itself
// signalled. The later Right and Left must add nothing to it, the "same value" row included.
void TVekDatePickerTest::setDateDropsTypedDigits()
{
    QFETCH(bool, lunar);
    QFETCH(QDate, next);
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetShowMode(lunar ? TShowMode::smLunar : TShowMode::smGregorian);
    picker->SetDate(QDate(2023, 4, 10));
    picker->setFocusPos(3);
    QTest::keyClicks(picker, QStringLiteral("2"));
    QVERIFY(picker->isEditing());
    QSignalSpy changed(picker, &TVekDatePicker::OnChange);
    picker->SetDate(next);
    QVERIFY(!picker->isEditing());
    QCOMPARE(picker->Date(), next);
    const int changes = int(changed.count());
    QTest::keyClick(picker, Qt::Key_Right); // a commit finds nothing typed
    QTest::keyClick(picker, Qt::Key_Left);
    QCOMPARE(picker->Date(), next);
    QCOMPARE(int(changed.count()), changes);
}

// Each row steps one field with arrow keys or with typed '+' and '-'. The rows pin clamping, the
// 100-01-01 and 9999-12-31 bounds and carrying across month and year ends, plus lunar leap-month
// handling.
void TVekDatePickerTest::stepsFields_data()
{
    QTest::addColumn<bool>("lunar");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("keys"); // U, D, + or -
    QTest::addColumn<QDate>("result");

    QTest::newRow("Jan 31 month up") << false << QDate(2023, 1, 31) << 2 << QStringLiteral("U")
                                     << QDate(2023, 2, 28);
    // Stepping the year from February 29 into a common year clamps the day to 28.
    QTest::newRow("Feb 29 year up") << false << QDate(2024, 2, 29) << 1 << QStringLiteral("+")
                                    << QDate(2025, 2, 28);
    QTest::newRow("December 9999 month up stays")
        << false << QDate(9999, 12, 5) << 2 << QStringLiteral("U") << QDate(9999, 12, 5);
    QTest::newRow("January 100 month down stays")
        << false << QDate(100, 1, 5) << 2 << QStringLiteral("D") << QDate(100, 1, 5);
    QTest::newRow("last day up stays")
        << false << QDate(9999, 12, 31) << 3 << QStringLiteral("U") << QDate(9999, 12, 31);
    QTest::newRow("first day down stays")
        << false << QDate(100, 1, 1) << 3 << QStringLiteral("-") << QDate(100, 1, 1);
    // Day steps carry into the next month and year, and month steps carry back across a year.
    QTest::newRow("day up across a year")
        << false << QDate(2023, 12, 31) << 3 << QStringLiteral("U") << QDate(2024, 1, 1);
    QTest::newRow("month down across a year")
        << false << QDate(2024, 1, 15) << 2 << QStringLiteral("D") << QDate(2023, 12, 15);
    // The pending "24" first commits as 2024, and Up then moves the committed year on to 2025.
    QTest::newRow("typed digits commit before the step")
        << false << QDate(2023, 1, 31) << 1 << QStringLiteral("24U") << QDate(2025, 1, 31);
    // Lunar 2020 has a leap fourth month: 四月初十 2020-05-02, 闰四月初十 2020-06-01,
    // 五月初十 2020-06-30; 2021 has no leap fourth month: 四月初十 2021-05-21.
    QTest::newRow("lunar day down moves one day back")
        << true << QDate(2020, 6, 1) << 3 << QStringLiteral("D") << QDate(2020, 5, 31);
    // In lunar mode the leap fourth month counts as its own step between the fourth and the fifth
    // month.
    QTest::newRow("lunar month up enters the leap month")
        << true << QDate(2020, 5, 2) << 2 << QStringLiteral("U") << QDate(2020, 6, 1);
    QTest::newRow("lunar month up leaves the leap month")
        << true << QDate(2020, 6, 1) << 2 << QStringLiteral("U") << QDate(2020, 6, 30);
    QTest::newRow("lunar month down back into the leap month")
        << true << QDate(2020, 6, 30) << 2 << QStringLiteral("D") << QDate(2020, 6, 1);
    // A year step that lands in a year without the matching leap month falls back to the ordinary
    // month of that number.
    QTest::newRow("lunar year up drops a leap flag the year lacks")
        << true << QDate(2020, 6, 1) << 1 << QStringLiteral("U") << QDate(2021, 5, 21);
    QTest::newRow("lunar year up") << true << QDate(2020, 5, 2) << 1 << QStringLiteral("U")
                                   << QDate(2021, 5, 21);
    // Past the lunar range the step is refused and the date stays as it was.
    QTest::newRow("lunar step past the table keeps the value")
        << true << QDate(2101, 1, 20) << 1 << QStringLiteral("U") << QDate(2101, 1, 20);
}

void TVekDatePickerTest::stepsFields()
{
    QFETCH(bool, lunar);
    QFETCH(QDate, start);
    QFETCH(int, field);
    QFETCH(QString, keys);
    QFETCH(QDate, result);

    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetShowMode(lunar ? TShowMode::smLunar : TShowMode::smGregorian);
    picker->SetDate(start);
    picker->setFocusPos(field);
    press(picker, keys);
    // Every step ends in a committed state, even the row that typed digits before stepping.
    QVERIFY(!picker->isEditing());
    QCOMPARE(picker->Date(), result);
}

// At the upper bound Up cannot move the date, yet it still raises OnChange. Down then moves one
// day back, so two signals are counted and the date ends on December 30.
void TVekDatePickerTest::stepRaisesChangeEvenAtTheLimit()
{
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetDate(QDate(9999, 12, 31));
    picker->setFocusPos(3);
    QSignalSpy changed(picker, &TVekDatePicker::OnChange);
    QTest::keyClick(picker, Qt::Key_Up);
    QTest::keyClick(picker, Qt::Key_Down);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(picker->Date(), QDate(9999, 12, 30));
}

// A leap lunar month shows the 闰 marker where the month suffix would be. The short format with
// lead zeros drops the marker, and switching to Gregorian shows the same day by its Gregorian
// numbers.
void TVekDatePickerTest::showsLeapMonthMarker()
{
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetShowMode(TShowMode::smLunar);
    picker->SetDate(QDate(2020, 6, 1));
    QCOMPARE(picker->BuildDateText(), QStringLiteral("2020年 4闰10日"));
    picker->SetDate(QDate(2020, 5, 2));
    QCOMPARE(picker->BuildDateText(), QStringLiteral("2020年 4月10日"));
    picker->SetDate(QDate(2020, 6, 1));
    picker->SetDateFormat(TDateDisplayFormat::dfShort);
    picker->SetLeadZero(true);
    QCOMPARE(picker->BuildDateText(), QStringLiteral("2020/04/10"));
    picker->SetShowMode(TShowMode::smGregorian);
    QCOMPARE(picker->BuildDateText(), QStringLiteral("2020/06/01"));
}

// The day is typed and committed with '.' while the leap month is shown. An empty list of dialog
// texts shows that switching to the ordinary month raised no error.
void TVekDatePickerTest::lunarDayThirtyTriesTheOtherLeapFlag()
{
    // 2020 四月 has 30 days, its leap month 29: a 30th typed in the leap month lands on
    // the ordinary month's 30th, 2020-05-22.
    ScriptedDialogs dialogs;
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetShowMode(TShowMode::smLunar);
    picker->SetDate(QDate(2020, 6, 1));
    picker->setFocusPos(3);
    QTest::keyClicks(picker, QStringLiteral("30."));
    QCOMPARE(dialogs.texts(), QStringList());
    QCOMPARE(picker->Date(), QDate(2020, 5, 22));
    QCOMPARE(picker->BuildDateText(), QStringLiteral("2020年 4月30日"));
}

// Day 30 fits neither month, so the commit is refused with one error dialog. The date stays put,
// OnChange does not fire, editing ends and the text falls back to the stored day 10.
void TVekDatePickerTest::lunarDayThirtyMissingInBothMonthsIsRefused()
{
    // 2021 四月 has 29 days and 2021 has no leap fourth month.
    ScriptedDialogs dialogs;
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetShowMode(TShowMode::smLunar);
    picker->SetDate(QDate(2021, 5, 21));
    picker->setFocusPos(3);
    QSignalSpy changed(picker, &TVekDatePicker::OnChange);
    QTest::keyClicks(picker, QStringLiteral("30"));
    QTest::keyClick(picker, Qt::Key_Right);
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("输入日期错误!")});
    QCOMPARE(picker->Date(), QDate(2021, 5, 21));
    QCOMPARE(changed.count(), 0);
    QVERIFY(!picker->isEditing());
    QCOMPARE(picker->BuildDateText(), QStringLiteral("2021年 4月10日"));
}

// Delete empties the picker and signals once. While it is empty the text uses placeholder
// characters, Date() throws and Up does nothing.
void TVekDatePickerTest::deleteEmptiesAndDigitRestoresToday()
{
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetDate(QDate(2000, 1, 2));
    QSignalSpy changed(picker, &TVekDatePicker::OnChange);
    QTest::keyClick(picker, Qt::Key_Delete);
    QVERIFY(picker->IsNull());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(picker->BuildDateText(), QStringLiteral("----年--月--日"));
    QVERIFY_THROWS_EXCEPTION(EReadDateError, picker->Date());
    // The macro above checks only the exception type; this block also checks its message.
    try {
        picker->Date();
    } catch (const EReadDateError& e) {
        QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("Can't Read Date Value while it is null"));
    }
    QTest::keyClick(picker, Qt::Key_Up); // no step while empty
    QVERIFY(picker->IsNull());

    // The placeholder character can be changed, and the text picks up the new one at once.
    picker->SetDateSpace(QLatin1Char('*'));
    QCOMPARE(picker->BuildDateText(), QStringLiteral("****年**月**日"));

    // A digit typed into an empty picker first restores Today, then starts editing the year with
    // "9", so the commit gives 2009 with today's month and day.
    QTest::keyClicks(picker, QStringLiteral("9"));
    QVERIFY(!picker->IsNull());
    QCOMPARE(picker->Date(), Today);
    QVERIFY(picker->isEditing());
    QTest::keyClick(picker, Qt::Key_Period);
    QCOMPARE(picker->Date(), QDate(2009, Today.month(), Today.day()));
}

// Delete is ignored while CanSetNull is false. Once it is allowed, Delete empties the picker and
// Insert fills it with Today.
void TVekDatePickerTest::deleteNeedsCanSetNull()
{
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetCanSetNull(false);
    picker->SetDate(QDate(2000, 1, 2));
    QTest::keyClick(picker, Qt::Key_Delete);
    QVERIFY(!picker->IsNull());
    QCOMPARE(picker->Date(), QDate(2000, 1, 2));

    picker->SetCanSetNull(true);
    QTest::keyClick(picker, Qt::Key_Delete);
    QVERIFY(picker->IsNull());
    QTest::keyClick(picker, Qt::Key_Insert);
    QCOMPARE(picker->Date(), Today);
    picker->SetIsNull(true);
    // Turning CanSetNull off while empty takes the picker out of the empty state, and the date
    // reads Today afterwards.
    picker->SetCanSetNull(false); // forbidding the empty state leaves it
    QVERIFY(!picker->IsNull());
    QCOMPARE(picker->Date(), Today);
}

// The main window binds Delete and Insert to its record commands; with the focus in the
// picker those keys empty and refill the date instead.
void TVekDatePickerTest::windowShortcutsLeaveThePickerItsKeys()
{
    // Each key gets a host action with that shortcut. commands staying at 0 shows the picker
    // consumed both keys before the window shortcuts could fire.
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    int commands = 0;
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Insert}) {
        auto* action = new QAction(m_host.get());
        action->setShortcut(QKeySequence(key));
        connect(action, &QAction::triggered, this, [&commands] { ++commands; });
        m_host->addAction(action);
    }
    picker->SetDate(QDate(2000, 1, 2));
    QTest::keyClick(picker, Qt::Key_Delete);
    QVERIFY(picker->IsNull());
    QTest::keyClick(picker, Qt::Key_Insert);
    QCOMPARE(picker->Date(), Today);
    QCOMPARE(commands, 0);
}

// A read-only picker ignores digits, Up, '+' and Delete, and never enters editing.
void TVekDatePickerTest::readOnlySwallowsEdits()
{
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetDate(QDate(2000, 1, 2));
    picker->SetReadOnly(true);
    press(picker, QStringLiteral("19U+"));
    QTest::keyClick(picker, Qt::Key_Delete);
    QVERIFY(!picker->isEditing());
    QCOMPARE(picker->Date(), QDate(2000, 1, 2));
    // The calendar still opens but choosing in it changes nothing.
    QTest::keyClick(picker, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(picker->listVisible());
    QTest::keyClick(picker, Qt::Key_Right);
    QTest::keyClick(picker, Qt::Key_Return);
    QVERIFY(!picker->listVisible());
    QCOMPARE(picker->Date(), QDate(2000, 1, 2));
}

// Left on the year does not wrap, unlike '.' on the day, which wraps to the year.
void TVekDatePickerTest::arrowKeysMoveBetweenFields()
{
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetDate(QDate(2023, 4, 10));
    QCOMPARE(picker->focusPos(), 1);
    QTest::keyClick(picker, Qt::Key_Left);
    QCOMPARE(picker->focusPos(), 1);
    QTest::keyClicks(picker, QStringLiteral("1999"));
    QTest::keyClick(picker, Qt::Key_Right); // commits on the way
    QCOMPARE(picker->Date(), QDate(1999, 4, 10));
    QTest::keyClick(picker, Qt::Key_Right);
    QTest::keyClick(picker, Qt::Key_Right);
    QCOMPARE(picker->focusPos(), 3);
    QTest::keyClicks(picker, QStringLiteral("."));
    QCOMPARE(picker->focusPos(), 1);
}

// Clicks are aimed at characters of the built text "2023年 4月10日": index 9 is in the day, 6 in the
// month and 1 in the year.
void TVekDatePickerTest::mouseFocusesTheFieldUnderIt()
{
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetDate(QDate(2023, 4, 10));
    const QString text = picker->BuildDateText();
    const QFontMetrics fm(picker->font());
    const int y = picker->height() / 2;
    // The x of a character: the text's left edge plus the width of the text before it, plus 2
    // pixels to land inside the glyph.
    auto xOf = [&](int chars) { return picker->textLeft() + fm.horizontalAdvance(text.left(chars)) + 2; };

    QTest::keyClicks(picker, QStringLiteral("1988"));
    // The click moves the focus to the day after first committing the pending year digits.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(xOf(9), y));
    QCOMPARE(picker->focusPos(), 3);
    QCOMPARE(picker->Date(), QDate(1988, 4, 10)); // the click committed the year first
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(xOf(6), y));
    QCOMPARE(picker->focusPos(), 2);
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(xOf(1), y));
    QCOMPARE(picker->focusPos(), 1);

    // A point inside the drop button at the right edge. The first click opens the calendar on the
    // picker's date and the second click closes it.
    const QPoint button(picker->width() - picker->buttonWidth() / 2 - 2, y);
    QTest::mouseClick(picker, Qt::LeftButton, {}, button);
    QVERIFY(picker->listVisible());
    QVERIFY(picker->calendar()->isVisible());
    QCOMPARE(picker->calendar()->date(), QDate(1988, 4, 10));
    QVERIFY(picker->hasFocus()); // the popup never takes the focus
    QTest::mouseClick(picker, Qt::LeftButton, {}, button);
    QVERIFY(!picker->listVisible());
    QVERIFY(!picker->calendar()->isVisible());
}

// Arrow keys move the calendar's day while it is open, without touching the picker. From
// 2024-02-27: three Rights give Mar 1, Down gives Mar 8, two Ups give Feb 23 and Left gives Feb
// 22.
void TVekDatePickerTest::calendarKeysPickADay()
{
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetDate(QDate(2024, 2, 27));
    QTest::keyClick(picker, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(picker->listVisible());
    QTest::keyClick(picker, Qt::Key_Right);
    QTest::keyClick(picker, Qt::Key_Right);
    QTest::keyClick(picker, Qt::Key_Right);
    QTest::keyClick(picker, Qt::Key_Down);
    QTest::keyClick(picker, Qt::Key_Up);
    QTest::keyClick(picker, Qt::Key_Up);
    QTest::keyClick(picker, Qt::Key_Left);
    QCOMPARE(picker->calendar()->date(), QDate(2024, 2, 22));
    QCOMPARE(picker->Date(), QDate(2024, 2, 27)); // not yet accepted
    // Escape closes the calendar and drops the day that was moved to.
    QTest::keyClick(picker, Qt::Key_Escape);
    QVERIFY(!picker->listVisible());
    QCOMPARE(picker->Date(), QDate(2024, 2, 27));

    // Alt+Up also opens the calendar, on the stored date again. Down moves 7 days to Mar 5 and
    // Enter accepts it.
    QTest::keyClick(picker, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(picker->calendar()->date(), QDate(2024, 2, 27));
    QTest::keyClick(picker, Qt::Key_Down);
    QTest::keyClick(picker, Qt::Key_Enter);
    QVERIFY(!picker->listVisible());
    QCOMPARE(picker->Date(), QDate(2024, 3, 5));

    // An empty picker opens on today.
    picker->SetIsNull(true);
    QTest::keyClick(picker, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(picker->calendar()->date(), Today);
    // The same Alt+Down closes the calendar again, and the picker stays empty because nothing was
    // accepted.
    QTest::keyClick(picker, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(!picker->listVisible());
    QVERIFY(picker->IsNull());
}

// The day grid starts its rows on a Sunday, and a month that begins on a Sunday gets a whole week
// of the month before in its first row. So the first cell of January 2023 is 2022-12-25.
void TVekDatePickerTest::calendarClickInFirstRowPicksPreviousMonth()
{
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetDate(QDate(2023, 1, 17)); // 2023-01-01 is a Sunday
    picker->DropDown();
    TVekMonthCalendar* calendar = picker->calendar();
    const auto units = calendar->units();
    QSignalSpy changed(picker, &TVekDatePicker::OnChange);
    // Half a column width across and 3.5 rows of units.u down lands in the first day cell, as the
    // mouseCell check confirms.
    const QPoint firstCell(units.w / 2, 3 * units.u + units.u / 2);
    QTest::mouseMove(calendar, firstCell);
    QTest::mousePress(calendar, Qt::LeftButton, {}, firstCell);
    QCOMPARE(calendar->mouseCell(), QPoint(0, 0));
    QTest::mouseRelease(calendar, Qt::LeftButton, {}, firstCell);
    QVERIFY(!picker->listVisible());
    // The day is taken on release, not on press, and choosing it closes the calendar and signals
    // once.
    QCOMPARE(picker->Date(), QDate(2022, 12, 25));
    QCOMPARE(changed.count(), 1);

    // The calendar now shows December 2022, which starts on a Thursday: its first row
    // begins on 2022-11-27 and the second on 2022-12-04.
    picker->DropDown();
    const QPoint secondRow(units.w / 2, 4 * units.u + units.u / 2);
    QTest::mouseClick(calendar, Qt::LeftButton, {}, secondRow);
    QCOMPARE(picker->Date(), QDate(2022, 12, 4));

    // The today line chooses today.
    picker->DropDown();
    // A click in the row at 9.5 units.u is the today line, which takes the pinned Today.
    QTest::mouseClick(calendar, Qt::LeftButton, {}, QPoint(3 * units.w, 9 * units.u + units.u / 2));
    QCOMPARE(picker->Date(), Today);

    // A click on the weekday row chooses nothing.
    picker->DropDown();
    // A click in the weekday header chooses nothing, so the calendar stays open.
    QTest::mouseClick(calendar, Qt::LeftButton, {}, QPoint(units.w, 2 * units.u + 3));
    QVERIFY(picker->listVisible());
}

// The previous arrow sits at the left of the title row and the next arrow at the right. A press
// steps at once and keeps stepping on a timer while the button is held.
void TVekDatePickerTest::calendarArrowStepsAndRepeatsWhileHeld()
{
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetDate(QDate(2024, 3, 31));
    picker->DropDown();
    TVekMonthCalendar* calendar = picker->calendar();
    const auto units = calendar->units();
    const QPoint previous(units.w / 4 + 3, units.u);
    QTest::mousePress(calendar, Qt::LeftButton, {}, previous);
    // March 31 stepped back one month clamps to February 29.
    QCOMPARE(calendar->date(), QDate(2024, 2, 29)); // at once, day clamped
    QCOMPARE(calendar->buttonPressed(), 1);
    QVERIFY(calendar->timerActive());
    // QTRY_VERIFY waits for the timer to step again, into January or earlier.
    QTRY_VERIFY(calendar->date() < QDate(2024, 2, 1)); // and again while held
    // Moving off the arrow clears the pressed button and stops the timer, so the shown month stops
    // changing.
    QTest::mouseMove(calendar, QPoint(calendar->width() / 2, 5 * units.u));
    QCOMPARE(calendar->buttonPressed(), 0);
    QVERIFY(!calendar->timerActive());
    const QDate heldTo = calendar->date();
    // A release over the title chooses nothing, so the calendar stays open and the picker keeps
    // its date.
    QTest::mouseRelease(calendar, Qt::LeftButton, {}, QPoint(calendar->width() / 2, units.u));
    QVERIFY(picker->listVisible()); // released over the title: nothing chosen
    QCOMPARE(calendar->date(), heldTo);
    QCOMPARE(picker->Date(), QDate(2024, 3, 31));

    const QPoint next(calendar->width() - units.w / 4 - 3, units.u);
    QTest::mousePress(calendar, Qt::LeftButton, {}, next);
    QCOMPARE(calendar->buttonPressed(), 2);
    // The next arrow also steps once on press, one month on from where holding stopped.
    QCOMPARE(calendar->date(), MonthCalendarGrid::stepMonth(heldTo, 1));
    QTest::mouseRelease(calendar, Qt::LeftButton, {}, next);
    QVERIFY(!calendar->timerActive());
    QCOMPARE(calendar->buttonPressed(), 0);
}

// The month menu has twelve actions whose data is the month number counted from 1. Choosing
// February from January 31 clamps the day to the 28th.
void TVekDatePickerTest::calendarMenusChangeTheShownDay()
{
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetDate(QDate(2023, 1, 31));
    picker->DropDown();
    TVekMonthCalendar* calendar = picker->calendar();
    const QList<QAction*> months = calendar->monthMenu()->actions();
    QCOMPARE(months.size(), 12);
    QCOMPARE(months.at(1)->text(), QStringLiteral("二月"));
    QCOMPARE(months.at(1)->data().toInt(), 2);
    months.at(1)->trigger();
    QCOMPARE(calendar->date(), QDate(2023, 2, 28));

    const QList<QAction*> today = calendar->gotoTodayMenu()->actions();
    QCOMPARE(today.size(), 1);
    QCOMPARE(today.at(0)->text(), QStringLiteral("转到今天(&G)"));
    // The clock is moved before the trigger, so the go-to-today action reads "now" when it runs
    // rather than when the menu was built.
    Clock::setNow(QDateTime(QDate(2025, 7, 1), QTime(8, 0)));
    today.at(0)->trigger();
    QCOMPARE(calendar->date(), QDate(2025, 7, 1));
    QCOMPARE(calendar->today(), QDate(2025, 7, 1));
    // Going to today only moves the calendar. The calendar stays open and the picker keeps its
    // date.
    QVERIFY(picker->listVisible()); // the calendar stays open
    QCOMPARE(picker->Date(), QDate(2023, 1, 31));
}

// Near the bottom right corner of the screen the calendar opens above the picker, touching its top
// edge, and is shifted left to end at the screen's right edge.
void TVekDatePickerTest::popupOpensAbovePickerNearScreenBottom()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    TVekDatePicker* picker = makePicker(QPoint(screen.right() - 120, screen.bottom() - 60));
    QVERIFY(picker);
    picker->DropDown();
    const QRect onScreen(picker->mapToGlobal(QPoint(0, 0)), picker->size());
    const QRect calendar = picker->calendar()->geometry();
    QCOMPARE(calendar.bottom() + 1, onScreen.top());
    QCOMPARE(calendar.right(), screen.right()); // pushed left to stay on the screen
    picker->CloseUp(false);

    // This second makePicker destroys the first host. Near the top left the calendar opens
    // directly below the picker, aligned to its left edge.
    TVekDatePicker* high = makePicker(QPoint(10, 10));
    QVERIFY(high);
    high->DropDown();
    const QRect pickerRect(high->mapToGlobal(QPoint(0, 0)), high->size());
    QCOMPARE(high->calendar()->geometry().topLeft(), QPoint(pickerRect.left(), pickerRect.bottom() + 1));
}

// A click on another widget closes the calendar without choosing, so the picker's date stays the
// same.
void TVekDatePickerTest::clickElsewhereClosesCalendar()
{
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    auto* other = new QWidget(m_host.get());
    m_host->layout()->addWidget(other);
    other->setMinimumSize(50, 50);
    other->show();
    picker->SetDate(QDate(2023, 1, 17));
    picker->DropDown();
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!picker->listVisible());
    QCOMPARE(picker->Date(), QDate(2023, 1, 17));

    // Losing the focus commits typed digits and closes the calendar.
    auto* next = new QWidget(m_host.get());
    next->setFocusPolicy(Qt::StrongFocus);
    m_host->layout()->addWidget(next);
    next->show();
    picker->setFocus();
    // "1977" is pending in the year when the focus moves away, and the focus-out commits it and
    // closes the calendar.
    QTest::keyClicks(picker, QStringLiteral("1977"));
    picker->DropDown();
    next->setFocus();
    QVERIFY(!picker->listVisible());
    QCOMPARE(picker->Date(), QDate(1977, 1, 17));

    // Moving the owner window leaves no calendar floating where it was.
    picker->setFocus();
    picker->DropDown();
    m_host->move(m_host->pos() + QPoint(30, 30));
    // QTRY_VERIFY waits because the move reaches the picker through window events rather than at
    // once.
    QTRY_VERIFY(!picker->listVisible());
}

// The picker's height is fixed at the font height plus the border height plus 4. A resize to 80 is
// ignored, and a new font sets a new height.
void TVekDatePickerTest::heightFollowsTheFont()
{
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    const int expected = QFontMetrics(picker->font()).height() + picker->GetBorderHeight() + 4;
    QCOMPARE(picker->height(), expected);
    picker->resize(picker->width(), 80);
    QCOMPARE(picker->height(), expected);
    QFont big = picker->font();
    big.setPointSize(big.pointSize() * 2);
    picker->setFont(big);
    QCOMPARE(picker->height(), QFontMetrics(big).height() + picker->GetBorderHeight() + 4);
    // The calendar's size follows its units(), which are worked out from the same font.
    QCOMPARE(picker->calendar()->size(), picker->calendar()->units().size());
}

// With the month focused, " 5" must be highlighted only under the digit: the blank column at index
// 5 must stay clear and the digit column at index 6 must be fully covered.
void TVekDatePickerTest::highlightsOnlyTheDigitsOfTheFocusedField()
{
    TVekDatePicker* picker = makePicker();
    QVERIFY(picker);
    picker->SetDate(QDate(2024, 5, 13)); // month " 5": blank-padded
    picker->setFocusPos(2);
    const QString text = picker->BuildDateText();
    const QFontMetrics fm(picker->font());
    const int y = picker->height() / 2;
    auto columnAt = [&](int chars) { return picker->textLeft() + fm.horizontalAdvance(text.left(chars)); };
    const QColor highlight = picker->palette().color(QPalette::Highlight);

    auto highlighted = [&](int from, int to) {
        const QImage image = picker->grab().toImage();
        int count = 0;
        for (int x = from; x < to; ++x)
            count += image.pixelColor(x, y - fm.height() / 2 + 1) == highlight ? 1 : 0;
        return count;
    };
    // Each column range is trimmed by 1 pixel on either side so that anti-aliased glyph edges are
    // not counted.
    const int blankFrom = columnAt(5) + 1, blankTo = columnAt(6) - 1;
    const int digitFrom = columnAt(6) + 1, digitTo = columnAt(7) - 1;
    QCOMPARE(highlighted(blankFrom, blankTo), 0);
    QCOMPARE(highlighted(digitFrom, digitTo), digitTo - digitFrom);
    QCOMPARE(highlighted(columnAt(0) + 1, columnAt(4) - 1), 0); // the year is not focused

    // No highlight while the calendar is open.
    picker->DropDown();
    QCOMPARE(highlighted(digitFrom, digitTo), 0);
}

BRIVANO_QTEST_MAIN(TVekDatePickerTest)
#include "TVekDatePickerTest.moc"
