// The manager's calendar page on a prepared database at a fixed date.

#include "manager/CalendarPage.h"

#include "ManagerControls.h"
#include "ManagerTestDb.h"
#include "QtTestMain.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/TAppSettings.h"
#include "manager/TMainF.h"
#include "manager/controls/TXCalendar.h"
#include "manager/controls/YearCalendarLayout.h"
#include "platform/Clock.h"

#include <QHelpEvent>
#include <QTemporaryDir>
#include <QToolTip>
#include <memory>
#include <sqlcipher/sqlite3.h>

namespace {

// The window opens on this date's year, 2026, and the expected mark lists rely on it.
const QDate Today(2026, 12, 15);
// The exact fill colour of a marked cell in the drawn frame. cellColour is compared against it
// pixel for pixel.
const QColor MarkedCell(62, 158, 255);

const QList<PersonRow> kPeople = {
    Person(QStringLiteral("闰四月初十"), 1990, -4, 10, false),
    Person(QStringLiteral("四月初十"), 1990, 4, 10, false),
    Person(QStringLiteral("闰四月三十"), 1990, -4, 30, false),
    Person(QStringLiteral("二月廿九"), 1988, 2, 29, true),
    Person(QStringLiteral("五月十七"), 1990, 5, 17, true),
    Person(QStringLiteral("腊月十五"), 1990, 12, 15, false),
    Person(QStringLiteral("腊月三十"), 1990, 12, 30, false),
};

// Asks the page about every day of the year in ascending order. The result can then be compared
// directly with an ordered list of expected dates.
QList<QDate> shownMarks(const CalendarPage& page, int year)
{
    QList<QDate> days;
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1))
        if (page.marked(d))
            days.append(d);
    return days;
}

} // namespace

class CalendarPageTest : public QtTestCase
{
    Q_OBJECT

private:
    // Runs before each test function. It fixes the clock, creates fresh scripted dialogs, a
    // temporary directory and settings, and writes a template database into that directory. Each
    // is held by unique_ptr so that cleanup can destroy them in a set order.
    void initTestFunction() override
    {
        Clock::setNow(QDateTime(Today, QTime(9, 0)));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<TAppSettings>();
        m_settings->DBFileName = m_dir->path() + QStringLiteral("/Brivnote.Dat");
        m_settings->auto_check_update = false; // tests never reach the maker's server
        QVERIFY(WriteTemplateDatabase(m_settings->DBFileName));
    }

    // Uses its own connection, separate from the window's, and wraps all the inserts in one
    // transaction, so many rows cost one commit.
    void addPeople(const QList<PersonRow>& people)
    {
        TADOConnection c;
        c.Open(m_settings->DBFileName, QString());
        c.Execute(QStringLiteral("BEGIN"));
        for (const PersonRow& r : people)
            AddRow(c, r);
        c.Execute(QStringLiteral("COMMIT"));
    }

    // Builds the data module from the settings, loads it and shows the window. It waits for the
    // window to be exposed, because dayRect and frame depend on real widget sizes. The page is
    // found by its object name.
    void openWindow()
    {
        m_dm = std::make_unique<TDM1>(*m_settings);
        QVERIFY(m_dm->LoadDB(QString(), QString()));
        m_window = std::make_unique<TMainF>(*m_dm);
        m_window->resize(1000, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_page = namedChild<CalendarPage>(*m_window, "calendarPage");
        m_calendar = m_page->calendar();
    }

    // Tab index 1 is the calendar page. Switching to it draws the calendar and disables the recent
    // and search actions.
    void showCalendarPage() { namedChild<QTabWidget>(*m_window, "pageTabs")->setCurrentIndex(1); }

    // The count for the displayed year has run to its end.
    bool counted() const
    {
        // All three conditions must hold. A finished count alone is not enough, because a resize
        // in progress leaves the cells empty. Callers poll this with QTRY.
        return !m_page->counting() && m_window->calendarMarksValid() && !m_page->resizing();
    }

    QColor cellColour(const QDate& date) const
    {
        // Away from the day number in the top-left corner.
        const QRect cell = m_calendar->dayRect(date);
        // Two pixels in from the bottom-right corner, to stay clear of the cell's edge.
        return m_calendar->frame().toImage().pixelColor(cell.bottomRight() - QPoint(2, 2));
    }

    void clickYearButton(bool next)
    {
        // Both button rectangles are computed from the calendar's current size; next selects the
        // down button.
        const QRect button = next ? YearCalendarLayout::downButtonRect(m_calendar->size())
                                  : YearCalendarLayout::upButtonRect(m_calendar->size());
        QTest::mouseClick(m_calendar, Qt::LeftButton, {}, button.center());
    }

    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TAppSettings> m_settings;
    std::unique_ptr<TDM1> m_dm;
    std::unique_ptr<TMainF> m_window;
    CalendarPage* m_page = nullptr;
    TXCalendar* m_calendar = nullptr;

private slots:
    // The window goes first because it was built on *m_dm. The data module follows, then the
    // settings, and the directory last, so the database file outlives everything that used it.
    void cleanup()
    {
        m_window.reset();
        m_dm.reset();
        m_settings.reset();
        m_dir.reset();
        m_dialogs.reset();
        Clock::setNow(QDateTime());
    }

    // Leap-month, day-30, 29-February and late-twelfth-month people, in two years.
    void marksTheDisplayedYear()
    {
        addPeople(kPeople);
        openWindow();
        showCalendarPage();
        QTRY_VERIFY_WITH_TIMEOUT(counted(), 10000);
        // 2026 has no leap fourth month, whose fourth month has 29 days; its twelfth month
        // ends on 5 February 2027 after 29 days.
        const QList<QDate> marks2026 = {QDate(2026, 1, 22), QDate(2026, 2, 5),  QDate(2026, 2, 28),
                                        QDate(2026, 5, 17), QDate(2026, 5, 26), QDate(2026, 6, 14)};
        QCOMPARE(shownMarks(*m_page, 2026), marks2026);
        // The marked day must be drawn in the mark colour and the day before it must not, so the
        // colour comes from the marks and not from the whole area.
        QCOMPARE(cellColour(QDate(2026, 5, 26)), MarkedCell);
        QVERIFY(cellColour(QDate(2026, 5, 25)) != MarkedCell);

        // Moving to the next year starts a new count, which must finish before the 2027 marks are
        // read.
        clickYearButton(true);
        QCOMPARE(m_calendar->ViewCurrentYear(), 2027);
        QTRY_VERIFY_WITH_TIMEOUT(counted(), 10000);
        const QList<QDate> marks2027 = {QDate(2027, 1, 11), QDate(2027, 1, 25), QDate(2027, 2, 28),
                                        QDate(2027, 5, 15), QDate(2027, 5, 17), QDate(2027, 6, 4)};
        QCOMPARE(shownMarks(*m_page, 2027), marks2027);
        QCOMPARE(cellColour(QDate(2027, 6, 4)), MarkedCell);

        // Two steps back go from 2027 through 2026 to 2025; only the count for the final year is
        // awaited.
        clickYearButton(false);
        clickYearButton(false);
        QCOMPARE(m_calendar->ViewCurrentYear(), 2025);
        QTRY_VERIFY_WITH_TIMEOUT(counted(), 10000);
        // 2025 has a leap sixth month only; 2028 is a leap year on the Gregorian side.
        QVERIFY(shownMarks(*m_page, 2025).contains(QDate(2025, 2, 28)));
        // The page keeps marks only for the displayed year, 2025, so 26 May, marked in 2026, is
        // unmarked here.
        QVERIFY(!shownMarks(*m_page, 2026).contains(QDate(2026, 5, 26)));
        // No dialog at all means no counting error was reported in any of the three years.
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    void namesTheDayInTheToolTip()
    {
        QList<PersonRow> people;
        for (int i = 1; i <= 12; ++i)
            people.append(Person(QStringLiteral("同日%1").arg(i), 1990, 3, 8));
        people.append(Person(QStringLiteral("独自"), 1990, 3, 9));
        addPeople(people);
        openWindow();
        showCalendarPage();
        QTRY_VERIFY_WITH_TIMEOUT(counted(), 10000);
        QCOMPARE(m_page->dayToolTip(QDate(2026, 3, 9)), QStringLiteral("独自"));
        QVERIFY(m_page->dayToolTip(QDate(2026, 3, 10)).isEmpty());
        const QPoint cell = m_calendar->dayRect(QDate(2026, 3, 8)).center();
        QHelpEvent help(QEvent::ToolTip, cell, m_calendar->mapToGlobal(cell));
        // The platform prints this warning when the tooltip is raised; declaring it expected keeps
        // it from counting as unexpected output.
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        QCoreApplication::sendEvent(m_calendar, &help);
        // Ten names, the most a day keeps, then the total of twelve. QTRY is used because the
        // tooltip can appear after the event returns.
        QTRY_COMPARE(QToolTip::text(),
                     QStringLiteral("同日1、同日2、同日3、同日4、同日5、同日6、同日7、同日8、同日9、"
                                    "同日10等12人"));
    }

    void disablesRecentAndSearchWhileShown()
    {
        // Only the template database is loaded; the actions do not depend on the records.
        openWindow();
        QAction* recent = namedChild<QAction>(*m_window, "actionShowRecent");
        QAction* search = namedChild<QAction>(*m_window, "actionToggleSearch");
        QVERIFY(recent->isEnabled() && search->isEnabled());
        showCalendarPage();
        // Showing the calendar disables both actions, and going back to tab 0 enables them again.
        QVERIFY(!recent->isEnabled());
        QVERIFY(!search->isEnabled());
        namedChild<QTabWidget>(*m_window, "pageTabs")->setCurrentIndex(0);
        QVERIFY(recent->isEnabled() && search->isEnabled());
    }

    // While the window's size changes the cells stay empty; they come back once it settles.
    void leavesCellsEmptyWhileResizing()
    {
        addPeople({Person(QStringLiteral("甲"), 1990, 7, 7)});
        openWindow();
        showCalendarPage();
        QTRY_VERIFY_WITH_TIMEOUT(counted(), 10000);
        QCOMPARE(cellColour(QDate(2026, 7, 7)), MarkedCell);
        m_window->resize(1100, 760);
        // The resize alone puts the page into its resizing state; the forced draw that follows
        // must leave the cell empty.
        QVERIFY(m_page->resizing());
        m_calendar->DrawYearCalendar(true, TXCalendar::amNoAni);
        QVERIFY(cellColour(QDate(2026, 7, 7)) != MarkedCell);
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->resizing(), 5000);
        QCOMPARE(cellColour(QDate(2026, 7, 7)), MarkedCell);
    }

    // A changed list (an add, a delete, an import) clears the window's flag; the page counts
    // again when it is next drawn.
    void countsAgainAfterTheRecordsChanged()
    {
        addPeople({Person(QStringLiteral("甲"), 1990, 7, 7)});
        openWindow();
        showCalendarPage();
        QTRY_VERIFY_WITH_TIMEOUT(counted(), 10000);
        QVERIFY(!m_page->marked(QDate(2026, 8, 8)));
        addPeople({Person(QStringLiteral("乙"), 1990, 8, 8)});
        // The test clears the flag itself, as record-changing code would, because addPeople writes
        // on a separate connection.
        m_window->setCalendarMarksValid(false);
        // Leaving the page and returning draws it again, which starts the new count.
        namedChild<QTabWidget>(*m_window, "pageTabs")->setCurrentIndex(0);
        showCalendarPage();
        QTRY_VERIFY_WITH_TIMEOUT(counted() && m_page->marked(QDate(2026, 8, 8)), 10000);
        QVERIFY(m_page->marked(QDate(2026, 7, 7)));
    }

    // A year change while a long count runs: the marks shown end up those of the new year,
    // never the old year's.
    void marksBelongToTheDisplayedYearAfterAChangeDuringACount()
    {
        {
            TADOConnection c;
            c.Open(m_settings->DBFileName, QString());
            // Sixty thousand rows inserted in one statement make the 2026 count slow enough that
            // it is still running when the year changes.
            QCOMPARE(sqlite3_exec(
                         c.Handle(),
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                         "INSERT INTO BirthDay(FName, BYear, BMonth, BDay, FGregorian) "
                         "SELECT 'p' || i, 1990, 1, 1, -1 FROM n",
                         nullptr, nullptr, nullptr),
                     SQLITE_OK);
        }
        addPeople({Person(QStringLiteral("四月初十"), 1990, 4, 10, false)});
        openWindow();
        QTRY_VERIFY(!m_page->resizing()); // cells are drawn again
        showCalendarPage();
        m_calendar->DrawYearCalendar(true, TXCalendar::amNoAni); // starts the count for 2026
        // The 2026 count must still be running at this point, or the year change would not test an
        // overlapping count.
        QVERIFY(m_page->counting());
        clickYearButton(true);
        QTRY_VERIFY_WITH_TIMEOUT(counted(), 20000);
        QCOMPARE(m_calendar->ViewCurrentYear(), 2027);
        QVERIFY(m_page->marked(QDate(2027, 5, 15)));
        QVERIFY(!m_page->marked(QDate(2027, 5, 26))); // 2026's day
        QCOMPARE(cellColour(QDate(2027, 5, 15)), MarkedCell);
        QVERIFY(cellColour(QDate(2027, 5, 26)) != MarkedCell);
    }

    // Closing the window while a count runs stops the worker before the data module goes.
    void closingStopsARunningCount()
    {
        {
            TADOConnection c;
            c.Open(m_settings->DBFileName, QString());
            // Sixty thousand rows spread across many months and days keep the count busy while the
            // window is closed.
            QCOMPARE(sqlite3_exec(
                         c.Handle(),
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                         "INSERT INTO BirthDay(FName, BYear, BMonth, BDay, FGregorian) "
                         "SELECT 'p' || i, 1990, 1 + i % 12, 1 + i % 28, 0 FROM n",
                         nullptr, nullptr, nullptr),
                     SQLITE_OK);
        }
        openWindow();
        QTRY_VERIFY(!m_page->resizing());
        showCalendarPage();
        m_calendar->DrawYearCalendar(true, TXCalendar::amNoAni);
        QVERIFY(m_page->counting());
        // The window is destroyed mid-count, before the data module. The test asks only that this
        // returns and that no dialog was shown.
        m_window.reset();
        m_dm.reset();
        QVERIFY(m_dialogs->calls().isEmpty());
    }
};

BRIVANO_QTEST_MAIN(CalendarPageTest)
#include "CalendarPageTest.moc"
