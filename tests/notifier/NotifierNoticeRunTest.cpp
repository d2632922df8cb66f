/*
 * Checks the desktop notification a whole notifier run sends over a private D-Bus session, where a
 * fake notification server records what reaches it. run fixes the clock to 1 June 2024 08:00,
 * hands the notifier the private bus connection and installs a window runner that hides the window
 * right after showing it. The runner then polls until the window is visible again or a deadline
 * passes, and records which happened. Tests start the server in a named mode, or not at all, and
 * compare the recorded notifications and m_windowCameBack.
 */
#include "../service/FakeService.h"
#include "PrivateBus.h"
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

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <memory>

// The desktop notification of whole notifier runs, on a private bus with a fake
// notification server.
class NotifierNoticeRunTest : public QtTestCase
{
    Q_OBJECT

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<TermSignal> m_closeSignal;
    std::unique_ptr<PrivateBus> m_bus;
    // True when the hidden window was visible again before the deadline ran out.
    bool m_windowCameBack = false;
    // Reset to 300 ms before every test; only the test that expects the window back raises it.
    int m_waitForViewMs = 300; // how long a put-away window waits for "查看"

    QString databasePath() const { return m_home->dataHome() + QStringLiteral("/nvk2016/Brivnote.Dat"); }

    // Gregorian birthdays in June (1980), one person each.
    void createDatabase(const QList<int>& juneDays)
    {
        QVERIFY(QDir().mkpath(QFileInfo(databasePath()).absolutePath()));
        TAppSettings settings;
        settings.ReadFromRegistry();
        TDM1 dm(settings);
        QVERIFY(dm.LoadDB(QString(), QString()));
        // Days may repeat: {1, 1, 3} gives two people born on 1 June with the same name.
        for (const int day : juneDays) {
            TADOQuery insert(&dm.TotalADOConnection);
            insert.SQL = QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) "
                                        "VALUES('六月%1日生',1980,6,%1,1)")
                             .arg(day);
            insert.ExecSQL();
        }
    }

    // Only the lock flag and mode 0 are written; the other stored settings are kept.
    static void storeLocked(bool locked)
    {
        TAppSettings settings;
        settings.ReadFromRegistry();
        settings.haspsw = locked;
        settings.NoNotifyNoPsw = 0;
        settings.WriteToRegistry();
    }

    // A run on 1 June 2024 whose window is put away and waits (bounded) for the desktop to
    // bring it back.
    void run(const QStringList& arguments)
    {
        // 1 June at 08:00, so people born on 1 June are due today.
        Clock::setNow(QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
        NotifierRun notifier(*m_closeSignal);
        notifier.setDesktopBus(m_bus->connection());
        notifier.setWindowRunner([this](TNVKNotifyF& window) {
            window.show();
            // Once hidden, only something outside the runner, such as the notification's "查看"
            // action, can make the window visible again.
            window.hide();
            QDeadlineTimer deadline(m_waitForViewMs);
            // QTest::qWait keeps the event loop running in 10 ms steps so bus messages can arrive
            // and show the window; the loop stops at the deadline otherwise.
            while (!deadline.hasExpired() && !window.isVisible())
                QTest::qWait(10);
            m_windowCameBack = window.isVisible();
            window.close();
        });
        notifier.run(arguments);
    }

    void initTestFunction() override
    {
        m_home = std::make_unique<TestHome>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_service = std::make_unique<FakeService>(m_home->runtimeDir() + QStringLiteral("/nvkservice"));
        QVERIFY(m_service->listening());
        m_closeSignal = std::make_unique<TermSignal>();
        // The private bus is started in the test home and must be running before any test starts a
        // server on it.
        m_bus = std::make_unique<PrivateBus>(m_home->path());
        QVERIFY(m_bus->running());
        m_windowCameBack = false;
        m_waitForViewMs = 300;
    }

private slots:
    void cleanup()
    {
        Clock::setNow(QDateTime());
        // The bus goes first, before the fixtures created ahead of it.
        m_bus.reset();
        m_closeSignal.reset();
        m_service.reset();
        m_dialogs.reset();
        m_home.reset();
    }

    void aReminderThatOpensByItselfIsAlsoADesktopNotification_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("sent");
        // Tab-separated fields: a summary counting the two people born 1 June, a body naming both
        // joined by 、, then the "view|查看" action and the last fields.
        QTest::newRow("details") << false
                                 << QStringLiteral(
                                        "今天有2人过生日\t六月1日生、六月1日生\tview|查看\t-1\ttrue");
        // Locked: the count is still sent but the body with the names is empty.
        QTest::newRow("locked") << true << QStringLiteral("今天有2人过生日\t\tview|查看\t-1\ttrue");
    }

    void aReminderThatOpensByItselfIsAlsoADesktopNotification()
    {
        QFETCH(bool, locked);
        QFETCH(QString, sent);
        // The server runs in the mode named "invoke"; the test expects the window to come back as
        // if "查看" had been pressed.
        QVERIFY(m_bus->startServer(QStringLiteral("invoke")));
        // 20 s is only an upper bound, because the poll ends as soon as the window is visible.
        m_waitForViewMs = 20000; // bounded; ends as soon as the window is back
        // Only the two people born 1 June appear in the notification text; the 3rd is not counted.
        createDatabase({1, 1, 3});
        storeLocked(locked);
        run({});
        QCOMPARE(m_bus->notifications(), QStringList{sent});
        QVERIFY(m_windowCameBack); // "查看" on the notification
    }

    void aReminderAskedForSendsNone()
    {
        QVERIFY(m_bus->startServer(QStringLiteral("answer")));
        createDatabase({3});
        // An on-demand run given "msg" is expected to send no notification even with a server
        // answering.
        run({QStringLiteral("msg")});
        QCOMPARE(m_bus->notifications(), QStringList());
    }

    void withoutAServerTheReminderStillShows()
    {
        // No server is started: nothing is recorded, the window stays hidden for the 300 ms wait,
        // and no dialog is shown.
        createDatabase({3});
        run({});
        QCOMPARE(m_bus->notifications(), QStringList());
        QVERIFY(!m_windowCameBack);
        QCOMPARE(m_dialogs->texts(), QStringList());
    }
};

BRIVANO_QTEST_MAIN(NotifierNoticeRunTest)
#include "NotifierNoticeRunTest.moc"
