/*
 * Runs the whole notifier against a fixed clock to check how birthdays between the stored
 * last-shown day and today are listed under the missed heading. Each test fills a fresh database
 * with June birthdays, may write the stored day and lock flag, then calls runOn for one or more
 * days. runOn installs a window runner that captures the lock state and page and closes the window
 * at once. Assertions read the captured page, the slice cut by missedSection, the day written back
 * to the settings and the scripted dialogs' texts.
 */
#include "../service/FakeService.h"
#include "QtTestMain.h"
#include "TestHome.h"
#include "common/database/TADOQuery.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/TAppSettings.h"
#include "notifier/NotifierRun.h"
#include "notifier/TNVKNotifyF.h"
#include "platform/Clock.h"
#include "platform/TermSignal.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <optional>

// Starts of the notifier days apart with a fixed clock: the birthdays of the days between
// lead the page once, whatever the stored day says.
class NotifierMissedRunTest : public QtTestCase
{
    Q_OBJECT

private:
    // What the window runner saw of the last window shown during a run.
    struct SeenWindow
    {
        // Taken from pswCookie(); the tests read it as whether the details were shown unlocked.
        bool unlocked = false;
        QString page;
    };

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<TermSignal> m_closeSignal;
    // Reset at the start of every runOn, so an empty value after a run means that run opened no
    // window.
    std::optional<SeenWindow> m_window;

    QString databasePath() const { return m_home->dataHome() + QStringLiteral("/nvk2016/Brivnote.Dat"); }

    // Gregorian birthdays in June, one person a day.
    void createDatabase(const QList<int>& juneDays)
    {
        // The database directory under the test home must exist before LoadDB can create the file
        // there.
        QVERIFY(QDir().mkpath(QFileInfo(databasePath()).absolutePath()));
        TAppSettings settings;
        settings.ReadFromRegistry();
        TDM1 dm(settings);
        QVERIFY(dm.LoadDB(QString(), QString()));
        for (const int day : juneDays) {
            TADOQuery insert(&dm.TotalADOConnection);
            // One person per day, named after the day and with a number ending in it, so both can
            // be searched for in the page; day 5 gives 六月5日生 and 13900005.
            insert.SQL = QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian,TelNum1) "
                                        "VALUES('六月%1日生',1980,6,%1,1,'1390000%1')")
                             .arg(day);
            insert.ExecSQL();
        }
    }

    // Read-modify-write keeps the other stored settings; NoNotifyNoPsw 0 is the mode in which
    // NotifierRunTest expects a protected database to show a locked reminder rather than none.
    static void storeSettings(const QString& lastShownDay, bool locked = false)
    {
        TAppSettings settings;
        settings.ReadFromRegistry();
        settings.LastShownDay = lastShownDay;
        settings.haspsw = locked;
        settings.NoNotifyNoPsw = 0;
        settings.WriteToRegistry();
    }

    static QString storedLastShownDay()
    {
        TAppSettings settings;
        settings.ReadFromRegistry();
        return settings.LastShownDay;
    }

    void runOn(const QDate& day, const QStringList& arguments = {})
    {
        // The run sees this day at 08:00 as "now", which is the day compared with the stored
        // last-shown day.
        Clock::setNow(QDateTime(day, QTime(8, 0)));
        m_window.reset();
        NotifierRun notifier(*m_closeSignal);
        // Called with the window the run builds; closing it inside the runner lets run() go on to
        // its remaining steps.
        notifier.setWindowRunner([this](TNVKNotifyF& window) {
            window.show();
            m_window = SeenWindow{window.pswCookie(), window.pageHtml()};
            window.close();
        });
        notifier.run(arguments);
    }

    // The part of the page under the missed heading, up to the next heading.
    QString missedSection() const
    {
        const QString& page = m_window->page;
        // An empty result stands for "no missed section" in the assertions.
        const qsizetype start = page.indexOf(QStringLiteral("错过的生日"));
        if (start < 0)
            return QString();
        // The section ends at today's heading if present, else at the recent list heading, else at
        // the page end, since mid with -1 takes the rest.
        qsizetype end = page.indexOf(QStringLiteral("今日寿星</span>"), start);
        if (end < 0)
            end = page.indexOf(QStringLiteral("最近生日榜"), start);
        return page.mid(start, end < 0 ? -1 : end - start);
    }

    // Runs before every test function; the fake service has to be listening on the runtime socket
    // before any notifier starts.
    void initTestFunction() override
    {
        m_home = std::make_unique<TestHome>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_service = std::make_unique<FakeService>(m_home->runtimeDir() + QStringLiteral("/nvkservice"));
        QVERIFY(m_service->listening());
        m_closeSignal = std::make_unique<TermSignal>();
        m_window.reset();
    }

private slots:
    void cleanup()
    {
        // Undoes the fixed clock, then frees the fixtures in reverse order of creation, the home
        // last.
        Clock::setNow(QDateTime());
        m_closeSignal.reset();
        m_service.reset();
        m_dialogs.reset();
        m_home.reset();
    }

    void aRunFiveDaysLaterListsTheDaysBetweenOnce()
    {
        // The settings of a fresh home hold no stored day, so the first run on 1 June has nothing
        // missed and stores 2024-06-01.
        createDatabase({1, 2, 4, 5, 6, 20});
        runOn(QDate(2024, 6, 1));
        QVERIFY(m_window);
        QVERIFY(!m_window->page.contains(QStringLiteral("错过的生日")));
        QCOMPARE(storedLastShownDay(), QStringLiteral("2024-06-01"));

        // Days 2, 4 and 5 lie strictly after the stored 1 June and before today; each must appear
        // once, with 6 - day days passed, so 4 June reads 6月4日－已过2天.
        runOn(QDate(2024, 6, 6));
        QVERIFY(m_window);
        const QString missed = missedSection();
        QVERIFY2(!missed.isEmpty(), qPrintable(m_window->page));
        for (const int day : {2, 4, 5}) {
            const QString name = QStringLiteral("六月%1日生").arg(day);
            QCOMPARE(m_window->page.count(name), 1);
            QVERIFY2(missed.contains(name), qPrintable(name));
            QVERIFY(missed.contains(QStringLiteral("6月%1日－已过%2天").arg(day).arg(6 - day)));
        }
        QVERIFY(!missed.contains(QStringLiteral("六月1日生"))); // it was today on the first run
        QVERIFY(!missed.contains(QStringLiteral("六月6日生"))); // today's
        QVERIFY(m_window->page.contains(QStringLiteral("六月6日生")));
        // The 20th is neither missed nor expected anywhere on the page.
        QCOMPARE(m_window->page.count(QStringLiteral("六月20日生")), 0);
        QCOMPARE(storedLastShownDay(), QStringLiteral("2024-06-06"));

        // The stored day is now 6 June, so a repeat run on that day finds nothing missed and
        // raises no dialog.
        runOn(QDate(2024, 6, 6)); // the six-hourly run the same day
        QVERIFY(m_window);
        QVERIFY(!m_window->page.contains(QStringLiteral("错过的生日")));
        QCOMPARE(m_dialogs->texts(), QStringList());
    }

    // Values the run must not trust: a day after today, text that is no date, and an empty value.
    void aStoredDayThatCannotBeTrustedReadsAsToday_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("in the future") << QStringLiteral("2024-06-30");
        QTest::newRow("garbage") << QStringLiteral("\u0001 not a day \u00ff");
        QTest::newRow("never shown") << QString();
    }

    void aStoredDayThatCannotBeTrustedReadsAsToday()
    {
        QFETCH(QString, stored);
        createDatabase({2, 6});
        storeSettings(stored);
        // With the stored value read as today nothing counts as missed, 2 June is not on the page
        // at all, and the stored day is replaced by today.
        runOn(QDate(2024, 6, 6));
        QVERIFY(m_window);
        QVERIFY(!m_window->page.contains(QStringLiteral("错过的生日")));
        QVERIFY(!m_window->page.contains(QStringLiteral("六月2日生")));
        QCOMPARE(storedLastShownDay(), QStringLiteral("2024-06-06"));
    }

    void onlyTheLastThirtyDaysCount()
    {
        createDatabase({1, 15});
        storeSettings(QStringLiteral("2024-05-01"));
        // Stored 1 May but only thirty days back count: 20 June minus 30 days is 21 May, so both 1
        // and 15 June are missed.
        runOn(QDate(2024, 6, 20)); // the window reaches back to 21 May
        QVERIFY(m_window);
        QVERIFY(missedSection().contains(QStringLiteral("六月15日生")));
        QVERIFY(missedSection().contains(QStringLiteral("六月1日生")));
        m_window.reset();
        // The first run wrote 20 June back, so the stored day is reset to 1 May before the second
        // run.
        storeSettings(QStringLiteral("2024-05-01"));
        // 2 July minus 30 days is 2 June, leaving 1 June out and 15 June in.
        runOn(QDate(2024, 7, 2)); // back to 2 June: the first is out
        QVERIFY(m_window);
        QVERIFY(missedSection().contains(QStringLiteral("六月15日生")));
        QVERIFY(!m_window->page.contains(QStringLiteral("六月1日生")));
    }

    void theLockedPageSaysOnlyHowManyWereMissed()
    {
        createDatabase({2, 4, 6});
        storeSettings(QStringLiteral("2024-06-01"), true);
        // Days 2 and 4 are missed and 6 is today's, so the locked page is expected to give the
        // count 2 without names or numbers.
        runOn(QDate(2024, 6, 6));
        QVERIFY(m_window);
        QVERIFY(!m_window->unlocked);
        QVERIFY(m_window->page.contains(QStringLiteral("错过的生日")));
        QVERIFY(m_window->page.contains(QStringLiteral("一共</span><span lang=EN-US>2</span>")));
        // Every generated name ends in 日生, so its absence means no name at all, today's included.
        QVERIFY(!m_window->page.contains(QStringLiteral("日生")));
        QVERIFY(!m_window->page.contains(QStringLiteral("1390000")));
    }

    // The same expectations for a scheduled run and an on-demand run given "msg".
    void missedBirthdaysAloneOpenTheWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("scheduled") << QStringList{};
        QTest::newRow("on demand") << QStringList{QStringLiteral("msg")};
    }

    void missedBirthdaysAloneOpenTheWindow()
    {
        QFETCH(QStringList, arguments);
        createDatabase({3});
        storeSettings(QStringLiteral("2024-06-01"));
        // The 3rd is missed while nobody falls due from the 20th, and the window still opens
        // without any dialog.
        runOn(QDate(2024, 6, 20), arguments); // nobody due from the 20th
        QVERIFY(m_window);
        QVERIFY(missedSection().contains(QStringLiteral("六月3日生")));
        QCOMPARE(m_dialogs->texts(), QStringList());

        // The stored day is now 20 June, so no window opens; only the on-demand run reports that
        // with the dialog text.
        runOn(QDate(2024, 6, 20), arguments); // nothing left to show
        QVERIFY(!m_window);
        QCOMPARE(m_dialogs->texts(),
                 arguments.isEmpty() ? QStringList() : QStringList{QStringLiteral("最近没有人过生日！")});
    }
};

BRIVANO_QTEST_MAIN(NotifierMissedRunTest)
#include "NotifierMissedRunTest.moc"
