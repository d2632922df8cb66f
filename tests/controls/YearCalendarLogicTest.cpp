/*
 * Checks the year calendar's logic without a window: YearCalendarLayout's hit testing, panel and
 * day-cell placement, cell-to-date mapping and slide and zoom steps, the month names, YearMarker's
 * mapping of a stored Gregorian or lunar birthday onto a day of a given year, the TDaysCountInfo
 * table of marked month-day entries and DayNames' tool-tip text. The layout functions take control
 * size, slot size and positions as plain arguments, so each expected rectangle in the data rows is
 * worked out by hand. YearMarker::entryOf answers with the index TDaysCountInfo::indexOf gives,
 * the same kind of index DayNames::add takes.
 */
#include "QtTestCase.h"
#include "manager/controls/DayNames.h"
#include "manager/controls/TDaysCountInfo.h"
#include "manager/controls/YearCalendarLayout.h"
#include "manager/controls/YearMarker.h"

#include <QThread>
#include <atomic>

using namespace YearCalendarLayout;

namespace {

// The first field flags a Gregorian date; the rows below give lunar() a negative month for the
// leap month of that number.
ObservedBirthday::Stored gregorian(int month, int day)
{
    return ObservedBirthday::Stored{true, month, day};
}

ObservedBirthday::Stored lunar(int month, int day)
{
    return ObservedBirthday::Stored{false, month, day};
}

} // namespace

// Lets Stored be a QTest data column.
Q_DECLARE_METATYPE(ObservedBirthday::Stored)

// The year calendar's layout, cell-to-date mapping and day marks, without a window.
class YearCalendarLogicTest : public QtTestCase
{
    Q_OBJECT

private slots:
    void findsWhatIsUnderTheMouse_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("index");
        // An 836 x 600 control: months area 800 wide, slots 200 x 200.
        QTest::newRow("first month") << QPoint(0, 0) << 1;
        // 799 / 200 gives column 3 and 199 / 200 row 0, so the index is 0 * 4 + 3 + 1 = 4.
        QTest::newRow("fourth month, last pixel") << QPoint(799, 199) << 4;
        QTest::newRow("second row") << QPoint(0, 200) << 5;
        // Column 650 / 200 = 3 and row 599 / 200 = 2: index 2 * 4 + 3 + 1 = 12.
        QTest::newRow("twelfth month") << QPoint(650, 599) << 12;
        // x 800 starts the 36-wide strip right of the months; the up button covers its rows 0 to
        // 29, the down button rows 570 to 599.
        QTest::newRow("up button") << QPoint(800, 0) << UpButtonIndex;
        QTest::newRow("up button, last row") << QPoint(835, 29) << UpButtonIndex;
        QTest::newRow("strip below the up button") << QPoint(820, 30) << NothingIndex;
        QTest::newRow("down button") << QPoint(835, 570) << DownButtonIndex;
        QTest::newRow("strip above the down button") << QPoint(820, 569) << NothingIndex;
        QTest::newRow("left of the control") << QPoint(-1, 10) << NothingIndex;
    }
    void findsWhatIsUnderTheMouse()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, index);
        const QSize control(836, 600);
        // 800 / 4 = 200 wide and 600 / 3 = 200 high.
        QCOMPARE(slotSize(control), QSize(200, 200));
        QCOMPARE(hitIndex(control, slotSize(control), pos), index);
    }

    void placesMonthPanelsFourToARow_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("pass");
        QTest::addColumn<QRect>("panel");
        // Slots of 100.5 x 80.75 from (5, 5): positions are truncated when used, sizes too.
        QTest::newRow("January") << 1 << 0 << QRect(5, 5, 92, 72);
        // April is column 3: 3 * 100.5 = 301.5, truncated to 301; May's row 1 gives 80.75 to 80,
        // December's row 2 gives 161.5 to 161.
        QTest::newRow("April") << 4 << 0 << QRect(5 + 301, 5, 92, 72);
        QTest::newRow("May") << 5 << 0 << QRect(5, 5 + 80, 92, 72);
        QTest::newRow("December") << 12 << 0 << QRect(5 + 301, 5 + 161, 92, 72);
        // Pass 1 is the next year, three rows lower: 3 * 80.75 = 242.25 to 242; its December in
        // row 5 gives 403.75 to 403.
        QTest::newRow("January of the next year, three rows below") << 1 << 1 << QRect(5, 5 + 242, 92, 72);
        QTest::newRow("December of the next year") << 12 << 1 << QRect(5 + 301, 5 + 403, 92, 72);
    }
    void placesMonthPanelsFourToARow()
    {
        QFETCH(int, month);
        QFETCH(int, pass);
        QFETCH(QRect, panel);
        QCOMPARE(panelRect(month, pass, QSizeF(100.5, 80.75), QPoint(5, 5)), panel);
    }

    void placesDaysUnderTheirWeekday_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QRect>("cell");
        // Panel (10, 20) 144 x 120: title 20 high, rows 16, columns (144 - 4) / 7 = 20.
        // September 2024 starts on a Sunday, May 2024 on a Wednesday.
        QTest::newRow("first day on a Sunday") << QDate(2024, 9, 1) << QRect(12, 40, 16, 12);
        QTest::newRow("Saturday of the first week") << QDate(2024, 9, 7) << QRect(12 + 120, 40, 16, 12);
        QTest::newRow("wraps to the next row") << QDate(2024, 9, 8) << QRect(12, 56, 16, 12);
        // Wednesday is column 3: 12 + 3 * 20 = 72.
        QTest::newRow("first day on a Wednesday") << QDate(2024, 5, 1) << QRect(12 + 60, 40, 16, 12);
        // March 2025 starts on a Saturday: the 31st is the sixth row's Monday.
        QTest::newRow("sixth row") << QDate(2025, 3, 31) << QRect(12 + 20, 40 + 80, 16, 12);
    }
    void placesDaysUnderTheirWeekday()
    {
        QFETCH(QDate, date);
        QFETCH(QRect, cell);
        const QRect panel(10, 20, 144, 120);
        QCOMPARE(dayCellRect(panel, date), cell);
        // Every point of the cell maps back to the same day.
        const QDate first(date.year(), date.month(), 1);
        // Both corners are mapped back, covering the whole 16 x 12 cell.
        QCOMPARE(dayInCell(first, cellAt(panel, cell.topLeft())), date);
        QCOMPARE(dayInCell(first, cellAt(panel, cell.bottomRight())), date);
    }

    void mapsCellsWithoutADayToNothing_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::newRow("title row") << QPoint(20, 30);
        // May 2024 starts on a Wednesday, so row 0's Sunday is empty; its 31st falls in row 4,
        // column 5, leaving row 5 empty.
        QTest::newRow("cell before the first (May 2024, Sunday)") << QPoint(15, 45);
        QTest::newRow("cell after the last (May 2024, row 5)") << QPoint(15, 40 + 16 * 5 + 2);
        // 10 + 2 + 140 + 1 = 153 is past the seventh column, which ends at 151.
        QTest::newRow("right of the seventh column") << QPoint(10 + 2 + 140 + 1, 45);
        // Six rows of 16 from y 40 end at 135, so 137 lies below them.
        QTest::newRow("below the sixth row") << QPoint(20, 20 + 20 + 96 + 1);
    }
    void mapsCellsWithoutADayToNothing()
    {
        QFETCH(QPoint, pos);
        QVERIFY(!dayInCell(QDate(2024, 5, 1), cellAt(QRect(10, 20, 144, 120), pos)).isValid());
    }

    void slidesAndZoomsInTheirFrames()
    {
        // Down: the new year starts one height above and reaches the top in frame 15.
        QCOMPARE(slideDownTop(1, 600), 5 - 600 + 40);
        QCOMPARE(slideDownTop(SlideFrames, 600), 5);
        // 7 * 601 = 4207 is divided by 15 and truncated to 280: the product comes before the
        // division.
        QCOMPARE(slideDownTop(7, 601), 5 - 601 + 7 * 601 / 15);
        // Up: the old year leaves over the top; frame 15 puts the new one (three rows below) at 5.
        QCOMPARE(slideUpTop(1, 600), 5 - 40);
        QCOMPARE(slideUpTop(SlideFrames, 600), 5 - 600);
        // Zoom: twelfths of the way, the last frame exactly at the end.
        QCOMPARE(zoomSlot(QSizeF(100, 50), QSizeF(220, 110), 0), QSizeF(100, 50));
        // Frame 6 is six twelfths of the way: half of 120 added to 100 gives 160, half of 60 added
        // to 50 gives 80; frame 11 would be 210 wide at eleven twelfths but lands on 220.
        QCOMPARE(zoomSlot(QSizeF(100, 50), QSizeF(220, 110), 6), QSizeF(160, 80));
        QCOMPARE(zoomSlot(QSizeF(100, 50), QSizeF(220, 110), ZoomFrames - 1), QSizeF(220, 110));
    }

    void namesTheMonths()
    {
        QCOMPARE(monthName(1), QStringLiteral("一月"));
        QCOMPARE(monthName(10), QStringLiteral("十月"));
        QCOMPARE(monthName(12), QStringLiteral("十二月"));
        // A month outside 1 to 12 gives an empty name.
        QVERIFY(monthName(13).isEmpty());
    }

    void marksTheObservedBirthday_data()
    {
        QTest::addColumn<ObservedBirthday::Stored>("stored");
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("marked"); // invalid: no mark
        QTest::newRow("Gregorian") << gregorian(5, 17) << 2024 << QDate(2024, 5, 17);
        QTest::newRow("29 February in a leap year") << gregorian(2, 29) << 2024 << QDate(2024, 2, 29);
        // In a common year a 29 February birthday is marked on 28 February.
        QTest::newRow("29 February in a common year") << gregorian(2, 29) << 2023 << QDate(2023, 2, 28);
        QTest::newRow("Gregorian in year 100") << gregorian(12, 31) << 100 << QDate(100, 12, 31);
        QTest::newRow("Gregorian in year 9999") << gregorian(1, 1) << 9999 << QDate(9999, 1, 1);
        QTest::newRow("Gregorian month 13") << gregorian(13, 1) << 2024 << QDate();
        QTest::newRow("lunar ordinary month") << lunar(4, 10) << 2024 << QDate(2024, 5, 17);
        // 2024 has no leap fourth month, so the stored leap month falls back to the ordinary
        // fourth month's date.
        QTest::newRow("leap month the year lacks") << lunar(-4, 10) << 2024 << QDate(2024, 5, 17);
        QTest::newRow("leap month the year has") << lunar(-6, 10) << 2025 << QDate(2025, 8, 3);
        QTest::newRow("ordinary month of a leap year") << lunar(6, 10) << 2025 << QDate(2025, 7, 4);
        // 2020's leap fourth month has 29 days; day 30 is marked on its last day, 20 June.
        QTest::newRow("day 30 of a 29-day leap month") << lunar(-4, 30) << 2020 << QDate(2020, 6, 20);
        // The twelfth lunar month of the lunar year begun in 2024 runs into January 2025, so the
        // mark lands in the next Gregorian year.
        QTest::newRow("late twelfth month in the next January")
            << lunar(12, 15) << 2024 << QDate(2025, 1, 14);
        QTest::newRow("day 30 of a 29-day twelfth month") << lunar(12, 30) << 2024 << QDate(2025, 1, 28);
        // Lunar birthdays get no mark outside the table's years, 1899 before it and 2101 after,
        // while Gregorian ones still work in 100 and 9999.
        QTest::newRow("lunar before the table") << lunar(1, 1) << 1899 << QDate();
        QTest::newRow("lunar after the table") << lunar(1, 1) << 2101 << QDate();
        QTest::newRow("lunar in year 100") << lunar(1, 1) << 100 << QDate();
        QTest::newRow("lunar in year 9999") << lunar(1, 1) << 9999 << QDate();
    }
    void marksTheObservedBirthday()
    {
        QFETCH(ObservedBirthday::Stored, stored);
        QFETCH(int, year);
        QFETCH(QDate, marked);
        const std::optional<QDate> day = YearMarker::markedDay(stored, year);
        // No value compares as an invalid QDate, matching the no-mark rows.
        QCOMPARE(day.value_or(QDate()), marked);
        // The cached entry, asked twice, names the same month and day.
        YearMarker marker(year);
        // -1 is what entryOf gives when there is no mark.
        const int expected = marked.isValid() ? TDaysCountInfo::indexOf(marked.month(), marked.day()) : -1;
        QCOMPARE(marker.entryOf(stored), expected);
        // The second call must give the same entry, so a cached answer matches a fresh one.
        QCOMPARE(marker.entryOf(stored), expected);
    }

    void keepsCachedEntriesApartByCalendarAndLeapFlag()
    {
        // 2025: 六月初十 is 4 July, 闰六月初十 3 August; Gregorian 6/10 is 10 June.
        YearMarker marker(2025);
        // Month 6 day 10 in three variants gives three different entries, so the cache must not
        // key on month and day alone.
        QCOMPARE(marker.entryOf(lunar(6, 10)), TDaysCountInfo::indexOf(7, 4));
        QCOMPARE(marker.entryOf(lunar(-6, 10)), TDaysCountInfo::indexOf(8, 3));
        QCOMPARE(marker.entryOf(gregorian(6, 10)), TDaysCountInfo::indexOf(6, 10));
    }

    void indexesTheMarksTable_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("entry");
        QTest::newRow("1 January") << 1 << 1 << 0;
        // Each month takes 31 entries, index = (month - 1) * 31 + (day - 1): 1 February is 31, 31
        // December is 11 * 31 + 30 = 371.
        QTest::newRow("31 January") << 1 << 31 << 30;
        QTest::newRow("1 February") << 2 << 1 << 31;
        QTest::newRow("31 December") << 12 << 31 << 371;
        // A day or month out of range gives -1.
        QTest::newRow("day 0") << 3 << 0 << -1;
        QTest::newRow("day 32") << 3 << 32 << -1;
        QTest::newRow("month 0") << 0 << 1 << -1;
        QTest::newRow("month 13") << 13 << 1 << -1;
    }
    void indexesTheMarksTable()
    {
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, entry);
        QCOMPARE(TDaysCountInfo::indexOf(month, day), entry);
    }

    void marksAndClearsDays()
    {
        TDaysCountInfo table;
        QCOMPARE(table.markedCount(), 0);
        table.mark(TDaysCountInfo::indexOf(2, 29));
        // Marking the same entry twice counts once.
        table.mark(TDaysCountInfo::indexOf(2, 29));
        table.mark(TDaysCountInfo::indexOf(12, 31));
        // -1 and Size lie outside the table and are ignored, so the count stays at 2.
        table.mark(-1);
        table.mark(TDaysCountInfo::Size);
        QVERIFY(table.marked(2, 29));
        QVERIFY(table.marked(12, 31));
        QVERIFY(!table.marked(3, 1));
        QCOMPARE(table.markedCount(), 2);
        table.clear();
        QCOMPARE(table.markedCount(), 0);
    }

    // A reader on another thread sees each entry either clear or marked while a writer fills
    // the table (the sanitizer build checks that the sharing is race-free).
    void sharesTheTableWithAReader()
    {
        TDaysCountInfo table;
        std::atomic<bool> done{false};
        // lastSeen and shrank are touched only by the reader until wait() returns; the main thread
        // reads them after that.
        int lastSeen = 0;
        bool shrank = false;
        QThread* reader = QThread::create([&]() {
            while (!done.load()) {
                const int seen = table.markedCount();
                // The writer only marks, so the count seen must never go down.
                shrank = shrank || seen < lastSeen;
                lastSeen = seen;
            }
        });
        reader->start();
        // Later rounds re-mark entries already set, which must not raise the count past Size.
        for (int round = 0; round < 200; ++round)
            for (int entry = 0; entry < TDaysCountInfo::Size; ++entry)
                table.mark(entry);
        done.store(true);
        // wait() returns once the thread has finished, so it can then be deleted.
        reader->wait();
        delete reader;
        QVERIFY(!shrank);
        QCOMPARE(table.markedCount(), TDaysCountInfo::Size);
    }

    void namesTheDayInItsToolTip_data()
    {
        QTest::addColumn<int>("people");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("nobody") << 0 << QString();
        QTest::newRow("one") << 1 << QStringLiteral("人1");
        QTest::newRow("three") << 3 << QStringLiteral("人1、人2、人3");
        // Up to ten names are joined with 、.
        QTest::newRow("ten") << 10 << QStringLiteral("人1、人2、人3、人4、人5、人6、人7、人8、人9、人10");
        // Past ten, the first ten are listed and 等 with the total follows.
        QTest::newRow("twelve") << 12
                                << QStringLiteral("人1、人2、人3、人4、人5、人6、人7、人8、人9、人10等12人");
    }
    void namesTheDayInItsToolTip()
    {
        QFETCH(int, people);
        QFETCH(QString, toolTip);
        DayNames names;
        for (int i = 1; i <= people; ++i)
            names.add(TDaysCountInfo::indexOf(3, 8), QStringLiteral("人%1").arg(i));
        // A name on 9 March must not leak into 8 March's tip or count.
        names.add(TDaysCountInfo::indexOf(3, 9), QStringLiteral("别人"));
        // An add with index -1 must not touch either day.
        names.add(-1, QStringLiteral("无处"));
        QCOMPARE(names.toolTip(3, 8), toolTip);
        QCOMPARE(names.count(3, 8), people);
        QCOMPARE(names.toolTip(3, 9), QStringLiteral("别人"));
        names.clear();
        // clear removes every name, leaving an empty tip.
        QCOMPARE(names.toolTip(3, 9), QString());
    }
};

BRIVANO_QTEST_CORE_MAIN(YearCalendarLogicTest)
#include "YearCalendarLogicTest.moc"
