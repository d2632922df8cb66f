/*
 * Drives a TVekDatePicker's drop-down calendar with mouse clicks sent to QWindows, with the clock
 * fixed so that "today" is a known date. openPicker builds a fresh host window for each test, with
 * the picker above a spare widget, and clicks the picker's button to open the calendar. Each test
 * then clicks points computed from the calendar's units(): `u` is the row height and `w` the
 * column width, and the points are in the popup window's coordinates. After every test, cleanup
 * destroys the host and hands the clock an empty time, so no window or fixed time carries over.
 */
#include "QtTestMain.h"
#include "manager/controls/TVekDatePicker.h"
#include "manager/controls/TVekMonthCalendar.h"
#include "platform/Clock.h"

#include <QMenu>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

namespace {

// The fixed date that Clock reports, and the one todayLineChoosesToday expects the today line to
// choose.
const QDate Today(2024, 5, 15);

} // namespace

// The drop-down calendar clicked the way a window system delivers a click: to the popup's
// own window first, which hands it on to the calendar widget. Sending events straight to
// the widget would skip the window, and with it what every real click goes through.
class CalendarPopupMouseTest : public QtTestCase
{
    Q_OBJECT

private:
    // Fixes Clock at Today, 10:30, before each test function.
    void initTestFunction() override;

private slots:
    void cleanup();

    void clickOnADayChoosesIt();
    void arrowsStepTheMonthAndKeepTheCalendarOpen();
    void titleOpensTheMonthMenu();
    void todayLineChoosesToday();
    void pickerButtonClosesTheOpenCalendar();
    void clickElsewhereInTheWindowClosesIt();

private:
    TVekDatePicker* openPicker(const QDate& value);
    QWindow* popupWindow() const;
    QPoint pickerButton() const;

    // Owns the host window; m_picker and m_other are its children, so resetting it in cleanup
    // destroys them too, and their pointers are nulled there.
    std::unique_ptr<QWidget> m_host;
    TVekDatePicker* m_picker = nullptr;
    QWidget* m_other = nullptr;
};

void CalendarPopupMouseTest::initTestFunction()
{
    Clock::setNow(QDateTime(Today, QTime(10, 30)));
}

void CalendarPopupMouseTest::cleanup()
{
    m_host.reset();
    m_picker = nullptr;
    m_other = nullptr;
    Clock::setNow(QDateTime());
}

// Returns null if the host never becomes active or the calendar does not show, so every caller
// QVERIFYs the result. The picker takes focus before the click, so clickOnADayChoosesIt can check
// that focus is back on it afterwards.
TVekDatePicker* CalendarPopupMouseTest::openPicker(const QDate& value)
{
    m_host = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_host.get());
    m_picker = new TVekDatePicker(m_host.get());
    layout->addWidget(m_picker);
    m_other = new QWidget(m_host.get());
    // The spare widget gives the window an area outside the picker for
    // clickElsewhereInTheWindowClosesIt to click.
    m_other->setMinimumSize(200, 250);
    layout->addWidget(m_other);
    m_host->move(100, 100);
    m_host->show();
    m_host->activateWindow();
    if (!QTest::qWaitForWindowActive(m_host.get()))
        return nullptr;
    m_picker->setFocus();
    m_picker->SetDate(value);
    // The click goes to the host's QWindow at the button's point, the same way as the later clicks
    // on the calendar.
    QTest::mouseClick(m_host->windowHandle(), Qt::LeftButton, {}, pickerButton());
    if (!m_picker->listVisible() || !QTest::qWaitForWindowExposed(m_picker->calendar()))
        return nullptr;
    return m_picker;
}

QWindow* CalendarPopupMouseTest::popupWindow() const
{
    return m_picker->calendar()->windowHandle();
}

// The picker's drop-down button, in the host window's coordinates.
QPoint CalendarPopupMouseTest::pickerButton() const
{
    // x is the middle of the button strip at the right edge, moved 2 px further in. With width 150
    // and buttonWidth 20, x = 150 - 10 - 2 = 138; y is the vertical middle.
    const QPoint inPicker(m_picker->width() - m_picker->buttonWidth() / 2 - 2, m_picker->height() / 2);
    return m_picker->mapTo(m_host.get(), inPicker);
}

void CalendarPopupMouseTest::clickOnADayChoosesIt()
{
    TVekDatePicker* picker = openPicker(QDate(2023, 1, 17)); // 2023-01-01 is a Sunday
    QVERIFY(picker);
    // Day rows start at 3u and columns at 0, with Sunday first. The point (3.5w, 4.5u) therefore
    // falls in column 3 of row 1.
    const auto units = picker->calendar()->units();
    // Second row, Wednesday: 2023-01-04.
    const QPoint cell(3 * units.w + units.w / 2, 4 * units.u + units.u / 2);
    QTest::mouseClick(popupWindow(), Qt::LeftButton, {}, cell);
    QVERIFY(!picker->listVisible());
    QCOMPARE(picker->Date(), QDate(2023, 1, 4));
    // Choosing a day must leave keyboard focus on the picker, not on the closed popup.
    QVERIFY(picker->hasFocus());
}

void CalendarPopupMouseTest::arrowsStepTheMonthAndKeepTheCalendarOpen()
{
    TVekDatePicker* picker = openPicker(QDate(2024, 3, 31));
    QVERIFY(picker);
    TVekMonthCalendar* calendar = picker->calendar();
    const auto units = calendar->units();
    // The previous-month arrow sits near the left end of the header line at y = u.
    const QPoint previous(units.w / 4 + 3, units.u);
    QTest::mouseClick(popupWindow(), Qt::LeftButton, {}, previous);
    QVERIFY(picker->listVisible());
    // Going back from March 31 clamps to February 29, the last day of 2024's February;
    // buttonPressed() must be back to 0 once the click is over.
    QCOMPARE(calendar->date(), QDate(2024, 2, 29));
    QCOMPARE(calendar->buttonPressed(), 0);

    const QPoint next(calendar->width() - units.w / 4 - 3, units.u);
    QTest::mouseClick(popupWindow(), Qt::LeftButton, {}, next);
    QTest::mouseClick(popupWindow(), Qt::LeftButton, {}, next);
    QVERIFY(picker->listVisible());
    // Two steps forward from February 29 give April 29: the day comes from the clamped date, not
    // from the original 31.
    QCOMPARE(calendar->date(), QDate(2024, 4, 29));
    QCOMPARE(picker->Date(), QDate(2024, 3, 31)); // nothing chosen yet

    // The stepped page is the one a day is then chosen from: first row, Sunday 2024-03-31.
    QTest::mouseClick(popupWindow(), Qt::LeftButton, {}, QPoint(units.w / 2, 3 * units.u + units.u / 2));
    // April 2024 begins on a Monday, so its first row opens with Sunday March 31 in column 0 at
    // (0.5w, 3.5u); the popup closing shows that a choice was made.
    QCOMPARE(picker->Date(), QDate(2024, 3, 31));
    QVERIFY(!picker->listVisible());
}

void CalendarPopupMouseTest::titleOpensTheMonthMenu()
{
    TVekDatePicker* picker = openPicker(QDate(2023, 1, 31));
    QVERIFY(picker);
    TVekMonthCalendar* calendar = picker->calendar();
    const auto units = calendar->units();
    // Aims just right of the header's centre on the title line.
    QTest::mouseClick(popupWindow(), Qt::LeftButton, {},
                      QPoint(calendar->width() / 2 + units.w / 2, units.u));
    // Polls, because the menu may show after the click call returns.
    QTRY_VERIFY(calendar->monthMenu()->isVisible());
    QVERIFY(picker->listVisible());
    // The second action is the second month; from January 31 the day is clamped, which gives
    // 2023-02-28.
    calendar->monthMenu()->actions().at(1)->trigger(); // 二月
    calendar->monthMenu()->close();
    QVERIFY(picker->listVisible());
    QCOMPARE(calendar->date(), QDate(2023, 2, 28));
}

void CalendarPopupMouseTest::todayLineChoosesToday()
{
    TVekDatePicker* picker = openPicker(QDate(1988, 4, 10));
    QVERIFY(picker);
    const auto units = picker->calendar()->units();
    // y = 9.5u lies below the six day rows, which span 3u to 9u, on the today line.
    QTest::mouseClick(popupWindow(), Qt::LeftButton, {}, QPoint(3 * units.w, 9 * units.u + units.u / 2));
    QVERIFY(!picker->listVisible());
    QCOMPARE(picker->Date(), Today);
}

void CalendarPopupMouseTest::pickerButtonClosesTheOpenCalendar()
{
    TVekDatePicker* picker = openPicker(QDate(2023, 1, 17));
    QVERIFY(picker);
    // A second click on the button while the calendar is open closes it without choosing a date.
    QTest::mouseClick(m_host->windowHandle(), Qt::LeftButton, {}, pickerButton());
    QVERIFY(!picker->listVisible());
    QVERIFY(!picker->calendar()->isVisible());
    QCOMPARE(picker->Date(), QDate(2023, 1, 17));
}

void CalendarPopupMouseTest::clickElsewhereInTheWindowClosesIt()
{
    TVekDatePicker* picker = openPicker(QDate(2023, 1, 17));
    QVERIFY(picker);
    // m_other is a direct child of the host, so its geometry is already in host-window
    // coordinates.
    QTest::mouseClick(m_host->windowHandle(), Qt::LeftButton, {}, m_other->geometry().center());
    QVERIFY(!picker->listVisible());
    QCOMPARE(picker->Date(), QDate(2023, 1, 17));
}

BRIVANO_QTEST_MAIN(CalendarPopupMouseTest)
#include "CalendarPopupMouseTest.moc"
