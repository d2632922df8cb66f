/*
 * Drives a real TXCalendar window with its clock fixed to 15 December 2026, so the view opens on
 * 2026, and checks what it composes and how it answers the mouse. initTestFunction builds and
 * shows a fresh 836 x 600 control before each test, and cleanup destroys it, so no test sees
 * another's year, size or callbacks. Pixels are read from frame(), the control's composed image,
 * and located through dayRect and the YearCalendarLayout functions. Callbacks such as
 * OnYearDrawDayEvent are hooked to count, place and paint cells frame by frame.
 */
#include "manager/controls/TXCalendar.h"

#include "QtTestMain.h"
#include "manager/controls/YearCalendarLayout.h"
#include "platform/Clock.h"

#include <QHelpEvent>
#include <QPainter>
#include <QSet>
#include <QToolTip>
#include <memory>

using namespace YearCalendarLayout;

namespace {

// The fixed "today"; its year is where the view starts unless a test sets another time.
const QDate Today(2026, 12, 15);
// Expected cell colours, compared exactly against pixels of the composed frame.
const QColor Background(247, 247, 238);
const QColor Sunday(250, 230, 230);
const QColor Saturday(206, 219, 242);
const QColor PanelUnderMouse(49, 106, 197);

} // namespace

// The year calendar drawn and driven on its own, without the manager.
class TXCalendarTest : public QtTestCase
{
    Q_OBJECT

private:
    void initTestFunction() override
    {
        // Set before the control is built so that it reads this time when it picks its first year.
        Clock::setNow(QDateTime(Today, QTime(10, 0)));
        m_calendar = std::make_unique<TXCalendar>();
        // At 836 x 600 the months area is 800 wide and each slot is 200 x 200, giving three
        // visible rows of four months.
        m_calendar->resize(836, 600);
        m_calendar->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_calendar.get()));
        // Showing triggers the first paint and the zoom after it; settling lets those frames
        // finish before any test counts frames or reads pixels.
        settle();
    }

    // Lets the zoom that follows the first paint run to its end.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Reads the control's composed frame, not the screen.
    QColor pixel(const QPoint& pos) const { return m_calendar->frame().toImage().pixelColor(pos); }
    QColor cellColour(const QDate& date) const { return pixel(m_calendar->dayRect(date).center()); }
    QPoint upButton() const { return upButtonRect(m_calendar->size()).center(); }
    QPoint downButton() const { return downButtonRect(m_calendar->size()).center(); }

    std::unique_ptr<TXCalendar> m_calendar;

private slots:
    void cleanup()
    {
        // The control goes before the clock is reset, and the clock is set to an invalid QDateTime
        // so a test that changed it leaves nothing behind.
        m_calendar.reset();
        Clock::setNow(QDateTime());
    }

    void showsTheCurrentYearAtFirst()
    {
        QCOMPARE(m_calendar->ViewCurrentYear(), 2026);
        QCOMPARE(m_calendar->ViewMode(), TXCalendar::cvmYear);
    }

    void coloursWeekendCells_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QColor>("colour");
        // February 2026 starts on a Sunday.
        QTest::newRow("first day on a Sunday") << QDate(2026, 2, 1) << Sunday;
        QTest::newRow("Saturday") << QDate(2026, 2, 7) << Saturday;
        QTest::newRow("weekday") << QDate(2026, 2, 4) << Background;
        // 27 December 2026 is day 361 of a year starting on a Thursday: 360 days is 51 weeks and 3
        // days later, a Sunday.
        QTest::newRow("last Sunday of the year") << QDate(2026, 12, 27) << Sunday;
    }
    void coloursWeekendCells()
    {
        QFETCH(QDate, date);
        QFETCH(QColor, colour);
        QCOMPARE(cellColour(date), colour);
    }

    // The callback sees every day of both drawn years once per frame, at the cell where the
    // control drew it, and what it paints stays in the frame.
    void callsBackForEveryCellOfBothYears()
    {
        QList<QDate> dates;
        bool rectsMatch = true;
        m_calendar->OnYearDrawDayEvent = [&](TXCalendar&, QPainter& canvas, const QDate& date,
                                             const QRect& rect) {
            dates.append(date);
            // 2027's panels are drawn three rows lower (pass 1), below the 600-pixel window, so
            // only 2026 cells are checked against dayRect.
            if (date.year() == 2026)
                rectsMatch = rectsMatch && rect == m_calendar->dayRect(date);
            if (date == QDate(2026, 6, 10)) {
                canvas.setBrush(Qt::green);
                canvas.setPen(Qt::green);
                canvas.drawRect(rect);
            }
            // Left changed on purpose: the control restores its pen, brush and font.
            canvas.setBrush(Qt::black);
        };
        // Draws one frame without animation, so the callback runs once per day and the counts
        // below describe that single frame.
        m_calendar->DrawYearCalendar(true, TXCalendar::amNoAni);
        // 2026 and 2027 are both common years: 365 days each.
        QCOMPARE(dates.size(), 365 + 365);
        // 730 distinct dates from 730 calls means no day was reported twice.
        QCOMPARE(QSet<QDate>(dates.begin(), dates.end()).size(), 730);
        QCOMPARE(dates.first(), QDate(2026, 1, 1));
        QCOMPARE(dates.last(), QDate(2027, 12, 31));
        QVERIFY(rectsMatch);
        QCOMPARE(cellColour(QDate(2026, 6, 10)), QColor(Qt::green));
        // The next day keeps the background, so the black brush left in the painter did not reach
        // later cells.
        QCOMPARE(cellColour(QDate(2026, 6, 11)), Background);
    }

    void highlightsTheMonthUnderTheMouse()
    {
        // March is month 3 in pass 0, the shown year: fourth column of the first row, placed from
        // GridOffset with the control's own slot size.
        const QRect march =
            panelRect(3, 0, QSizeF(slotSize(m_calendar->size())), QPoint(GridOffset, GridOffset));
        // One pixel above and left of the panel; it takes the highlight colour only while the
        // mouse is on March.
        const QPoint outside = march.topLeft() - QPoint(1, 1);
        QCOMPARE(pixel(outside), Background);
        QTest::mouseMove(m_calendar.get(), march.center());
        // Month panels hit-test as indices 1 to 12, so 3 is March.
        QCOMPARE(m_calendar->mouseOnIndex(), 3);
        QCOMPARE(pixel(outside), PanelUnderMouse);
        QTest::mouseMove(m_calendar.get(), upButton());
        QCOMPARE(m_calendar->mouseOnIndex(), UpButtonIndex);
        QCOMPARE(pixel(outside), Background);
    }

    // The button's picture has three looks: normal, mouse on, held.
    void showsTheButtonLooks()
    {
        const QRect button = upButtonRect(m_calendar->size());
        const auto picture = [&]() { return m_calendar->frame().toImage().copy(button); };
        // (20, 20) lies inside January's panel, away from the button, which gives the normal look.
        QTest::mouseMove(m_calendar.get(), QPoint(20, 20));
        const QImage normal = picture();
        QTest::mouseMove(m_calendar.get(), button.center());
        const QImage mouseOn = picture();
        QTest::mousePress(m_calendar.get(), Qt::LeftButton, {}, button.center());
        const QImage held = picture();
        QVERIFY(normal != mouseOn);
        QVERIFY(mouseOn != held);
        QVERIFY(normal != held);
        // Releasing over the pressed button also starts a slide; cleanup then discards the
        // control.
        QTest::mouseRelease(m_calendar.get(), Qt::LeftButton, {}, button.center());
    }

    void slidesOnlyWhenReleasedOverThePressedButton_data()
    {
        QTest::addColumn<bool>("pressUp");
        QTest::addColumn<bool>("releaseUp");
        QTest::addColumn<int>("year");
        QTest::newRow("up, released over up: previous year") << true << true << 2025;
        QTest::newRow("down, released over down: next year") << false << false << 2027;
        QTest::newRow("up, released over down: nothing") << true << false << 2026;
        QTest::newRow("down, released over up: nothing") << false << true << 2026;
    }
    void slidesOnlyWhenReleasedOverThePressedButton()
    {
        QFETCH(bool, pressUp);
        QFETCH(bool, releaseUp);
        QFETCH(int, year);
        // Frames composed so far, so only this press, move and release are counted.
        const int before = m_calendar->framesComposed();
        QTest::mousePress(m_calendar.get(), Qt::LeftButton, {}, pressUp ? upButton() : downButton());
        QTest::mouseMove(m_calendar.get(), releaseUp ? upButton() : downButton());
        QTest::mouseRelease(m_calendar.get(), Qt::LeftButton, {}, releaseUp ? upButton() : downButton());
        QCOMPARE(m_calendar->ViewCurrentYear(), year);
        // A slide is 15 frames and the final one; redraws for the button looks come on top.
        const bool slid = year != 2026;
        // Without a slide, the button redraws alone must stay below a slide's 16 frames.
        QCOMPARE(m_calendar->framesComposed() - before >= SlideFrames + 1, slid);
    }

    // Each slide frame moves the grid by a fifteenth of the height; the new year ends at the top.
    void slidesTheGridFrameByFrame_data()
    {
        QTest::addColumn<bool>("up");
        QTest::newRow("to the next year") << true;
        QTest::newRow("to the previous year") << false;
    }
    void slidesTheGridFrameByFrame()
    {
        QFETCH(bool, up);
        QList<int> januaryTops; // of the new year's first panel, once per frame
        const int newYear = up ? 2027 : 2025;
        m_calendar->OnYearDrawDayEvent = [&](TXCalendar&, QPainter&, const QDate& date, const QRect& rect) {
            if (date == QDate(newYear, 1, 1))
                januaryTops.append(rect.top());
        };
        // Sliding up to the next year is started by the down button; sliding down to the previous
        // year by the up button.
        const QPoint button = up ? downButton() : upButton();
        QTest::mousePress(m_calendar.get(), Qt::LeftButton, {}, button);
        QTest::mouseRelease(m_calendar.get(), Qt::LeftButton, {}, button);
        // The slide's frames and its final frame are the last drawings.
        QVERIFY(januaryTops.size() >= SlideFrames + 1);
        // Keeps the last 16 tops: slide frames 1 to 15 at indices 0 to 14 and the final frame at
        // 15.
        januaryTops = januaryTops.mid(januaryTops.size() - SlideFrames - 1);
        const int height = m_calendar->height();
        const int slotHeight = slotSize(m_calendar->size()).height();
        // The new year's January: first in the grid when sliding down, three rows below when up.
        const auto gridTop = [&](int k) {
            // For a 600-high control with 200-high slots, frame 15 of the up slide gives 5 - 600 +
            // 3 * 200 = 5.
            return up ? slideUpTop(k, height) + 3 * slotHeight : slideDownTop(k, height);
        };
        // Compares each frame's move from frame 1, not absolute tops, so the check rests on the
        // step pattern of slideUpTop and slideDownTop.
        for (int k = 2; k <= SlideFrames; ++k)
            QCOMPARE(januaryTops.at(k - 1) - januaryTops.at(0), gridTop(k) - gridTop(1));
        // Both ways the new January reaches GridOffset at frame 15: down gives 5, up gives 5 - 600
        // + 600 = 5.
        QCOMPARE(gridTop(SlideFrames), GridOffset);
        // The final frame places the day exactly where the resting layout does.
        QCOMPARE(januaryTops.last(), m_calendar->dayRect(QDate(newYear, 1, 1)).top());
    }

    // A size change zooms from the old to the new slot size in 12 frames; the last frame is
    // the plain drawing at the new size.
    void zoomsAfterASizeChange()
    {
        QList<int> widths;
        m_calendar->OnYearDrawDayEvent = [&](TXCalendar&, QPainter&, const QDate& date, const QRect& rect) {
            if (date == QDate(2026, 1, 1))
                widths.append(rect.width());
        };
        const int before = m_calendar->framesComposed();
        // A larger size means larger slots, so 1 January's cell should widen across the frames.
        m_calendar->resize(1036, 720);
        // Polls until the zoom frames are composed, since the resize is handled through events.
        QTRY_VERIFY(m_calendar->framesComposed() - before >= ZoomFrames);
        // One 1 January cell per composed frame: a frame that skipped the callback would break the
        // count.
        QCOMPARE(widths.size(), m_calendar->framesComposed() - before);
        QVERIFY(widths.first() < widths.last());
        QCOMPARE(widths.last(), m_calendar->dayRect(QDate(2026, 1, 1)).width());
        const QImage zoomed = m_calendar->frame().toImage();
        // Redraws plainly at the new size; an identical image shows the last zoom frame is that
        // plain drawing.
        m_calendar->DrawYearCalendar(true, TXCalendar::amNoAni);
        QCOMPARE(m_calendar->frame().toImage(), zoomed);
    }

    void reportsTheDayUnderTheMouse()
    {
        QList<QDate> days;
        m_calendar->OnDaysMouseMoveEvent = [&](TXCalendar&, const QDate& date, int, int) {
            days.append(date);
        };
        const QRect ninth = m_calendar->dayRect(QDate(2026, 3, 9));
        // One pixel inside the cell's corner, so the next move stays in the same cell.
        QTest::mouseMove(m_calendar.get(), ninth.topLeft() + QPoint(1, 1));
        QTest::mouseMove(m_calendar.get(), ninth.center()); // the same cell: no second call
        // The cell after 31 March holds no day.
        QTest::mouseMove(m_calendar.get(),
                         m_calendar->dayRect(QDate(2026, 3, 31)).center() +
                             QPoint(m_calendar->dayRect(QDate(2026, 3, 31)).width() + 4, 0));
        // Comes after a move over the empty cell, so entering a new day after leaving one is
        // reported.
        QTest::mouseMove(m_calendar.get(), m_calendar->dayRect(QDate(2026, 11, 30)).center());
        // Exactly two reports: the repeat inside 9 March and the empty cell after 31 March produce
        // none.
        QCOMPARE(days, (QList<QDate>{QDate(2026, 3, 9), QDate(2026, 11, 30)}));
    }

    void showsTheDayToolTip()
    {
        // Only 8 March has names; the empty string elsewhere means no tip.
        m_calendar->OnDayToolTip = [](const QDate& date) {
            return date == QDate(2026, 3, 8) ? QStringLiteral("张三、李四") : QString();
        };
        const QPoint cell = m_calendar->dayRect(QDate(2026, 3, 8)).center();
        // A synthetic tool-tip help event at the cell's centre, with the matching global position.
        QHelpEvent help(QEvent::ToolTip, cell, m_calendar->mapToGlobal(cell));
        // Showing the tip makes the platform plugin print this warning; ignoreMessage expects it
        // and keeps it out of the log.
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        QCoreApplication::sendEvent(m_calendar.get(), &help);
        // Polls, as the tip may appear after the event returns.
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("张三、李四"));
        const QPoint other = m_calendar->dayRect(QDate(2026, 3, 9)).center();
        QHelpEvent none(QEvent::ToolTip, other, m_calendar->mapToGlobal(other));
        QCoreApplication::sendEvent(m_calendar.get(), &none);
        // The empty text for 9 March must hide the tip shown for 8 March.
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void stopsAtTheEdgeYears_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("up");
        // At year 100 the up button must not move the view; at 9999 the down button must not.
        QTest::newRow("no year before 100") << QDate(100, 6, 1) << true;
        QTest::newRow("no year after 9999") << QDate(9999, 6, 1) << false;
    }
    void stopsAtTheEdgeYears()
    {
        QFETCH(QDate, today);
        QFETCH(bool, up);
        Clock::setNow(QDateTime(today, QTime(10, 0)));
        // Rebuilt after the clock change, replacing the control initTestFunction made for 2026.
        m_calendar = std::make_unique<TXCalendar>();
        m_calendar->resize(836, 600);
        int cells = 0;
        // Installed before show so the first paint is counted.
        m_calendar->OnYearDrawDayEvent = [&](TXCalendar&, QPainter&, const QDate&, const QRect&) { ++cells; };
        m_calendar->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_calendar.get()));
        settle();
        QCOMPARE(m_calendar->ViewCurrentYear(), today.year());
        // Cells were drawn, so the edge years lay out and paint.
        QVERIFY(cells > 0);
        const QPoint button = up ? upButton() : downButton();
        QTest::mouseClick(m_calendar.get(), Qt::LeftButton, {}, button);
        // Clicking toward the missing year leaves the view unchanged.
        QCOMPARE(m_calendar->ViewCurrentYear(), today.year());
        // The other way still moves.
        const QPoint back = up ? downButton() : upButton();
        QTest::mouseClick(m_calendar.get(), Qt::LeftButton, {}, back);
        QCOMPARE(m_calendar->ViewCurrentYear(), today.year() + (up ? 1 : -1));
    }
};

BRIVANO_QTEST_MAIN(TXCalendarTest)
#include "TXCalendarTest.moc"
