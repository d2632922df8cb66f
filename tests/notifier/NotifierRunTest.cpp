/*
 * Walks the notifier's start sequence through password modes, command-line arguments, a failing
 * due query, a database that will not open and a service that is not listening. run wraps the
 * due-rows reader so every call is counted and can be swapped for a test reader. It installs a
 * window runner that records lock state, page and the number of service messages received while
 * the window was open. The fake service on the runtime socket records what the notifier tells it;
 * most tests expect "contact_test" then the next-run message. initTestFunction fixes the clock to
 * 1 June 2024 08:00 before every test.
 */
#include "notifier/NotifierRun.h"

#include "../service/FakeService.h"
#include "QtTestMain.h"
#include "TestHome.h"
#include "common/database/EDatabaseError.h"
#include "common/database/TADOQuery.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/services/ServiceControl.h"
#include "common/settings/TAppSettings.h"
#include "notifier/TNVKNotifyF.h"
#include "platform/Clock.h"
#include "platform/TermSignal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <optional>

// The notifier's start sequence from the settings to the service, with scripted dialogs, a
// fake service on the real socket and a window that closes as soon as it has been looked at.
class NotifierRunTest : public QtTestCase
{
    Q_OBJECT

private:
    struct SeenWindow
    {
        bool unlocked = false;
        QString page;
        // Messages the fake service had received when the window was captured; a run that told the
        // service before closing the window would make this non-zero.
        qsizetype serviceMessagesWhileOpen = -1;
    };

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<TermSignal> m_closeSignal;
    std::optional<SeenWindow> m_window;
    // Calls of the due-rows reader in this test; 0 means the run stopped before querying.
    int m_dueQueries = 0;

    QString databasePath() const { return m_home->dataHome() + QStringLiteral("/nvk2016/Brivnote.Dat"); }

    static void storeProtection(bool haspsw, int noNotifyNoPsw)
    {
        TAppSettings settings;
        settings.ReadFromRegistry();
        settings.haspsw = haspsw;
        settings.NoNotifyNoPsw = noNotifyNoPsw;
        settings.WriteToRegistry();
    }

    // A database with one person whose birthday is today (the clock's 1 June).
    void createDatabaseWithPersonDueToday()
    {
        QVERIFY(QDir().mkpath(QFileInfo(databasePath()).absolutePath()));
        TAppSettings settings;
        settings.ReadFromRegistry();
        TDM1 dm(settings);
        QVERIFY(dm.LoadDB(QString(), QString()));
        TADOQuery insert(&dm.TotalADOConnection);
        // Born 1 June 1980, Gregorian, so due on the fixed clock's day; the name and number are
        // looked for in the page.
        insert.SQL = QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian,TelNum1) "
                                    "VALUES('寿星甲',1980,6,1,1,'13900000000')");
        insert.ExecSQL();
    }

    // Runs the sequence with the real due query (counted) and a window that is shown,
    // looked at and closed.
    void run(const QStringList& arguments, NotifierRun::DueRowsReader reader = {})
    {
        NotifierRun notifier(*m_closeSignal);
        // The count is taken before the call, so a reader that throws is counted too; without a
        // test reader the real NotifierRun::ReadDueRows runs.
        notifier.setDueRowsReader([this, reader](TDM1& dm, TADOQuery& query) {
            ++m_dueQueries;
            return reader ? reader(dm, query) : NotifierRun::ReadDueRows(dm, query);
        });
        notifier.setWindowRunner([this](TNVKNotifyF& window) {
            window.show();
            // The service count is read before close(), while the window is still open.
            m_window = SeenWindow{window.pswCookie(), window.pageHtml(), m_service->received().size()};
            window.close();
        });
        notifier.run(arguments);
    }

    // "nt=" and the seconds from 2012-01-01 00:00 to six hours after the clock's 08:00.
    static QByteArray nextRunMessage()
    {
        // Both ends are UTC so no zone shift enters: 4535 days plus 14 hours give 391874400
        // seconds, hence "nt=391874400".
        const QDateTime from(QDate(2012, 1, 1), QTime(0, 0), Qt::UTC);
        return "nt=" + QByteArray::number(from.secsTo(QDateTime(QDate(2024, 6, 1), QTime(14, 0), Qt::UTC)));
    }

    QList<QByteArray> told() const { return m_service->received(); }

private:
    // Every test starts at 1 June 2024 08:00, the day createDatabaseWithPersonDueToday relies on.
    void initTestFunction() override
    {
        m_home = std::make_unique<TestHome>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_service = std::make_unique<FakeService>(m_home->runtimeDir() + QStringLiteral("/nvkservice"));
        QVERIFY(m_service->listening());
        m_closeSignal = std::make_unique<TermSignal>();
        m_window.reset();
        m_dueQueries = 0;
        Clock::setNow(QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
    }

private slots:
    void cleanup()
    {
        Clock::setNow(QDateTime());
        m_closeSignal.reset();
        m_service.reset();
        m_dialogs.reset();
        m_home.reset();
    }

    void passwordModes_data()
    {
        QTest::addColumn<bool>("haspsw");
        QTest::addColumn<int>("noNotifyNoPsw");
        QTest::addColumn<bool>("reminded");
        QTest::addColumn<bool>("unlocked");
        // Without protection the mode does not matter; with it, mode 1 means no reminder, mode 2
        // details, and any other mode, 0 or 7 here, a locked page.
        QTest::newRow("no protection, mode 1") << false << 1 << true << true;
        QTest::newRow("no protection, mode 0") << false << 0 << true << true;
        QTest::newRow("protection, mode 1: no reminder") << true << 1 << false << false;
        QTest::newRow("protection, mode 2: details") << true << 2 << true << true;
        QTest::newRow("protection, mode 0: locked") << true << 0 << true << false;
        QTest::newRow("protection, mode 7: locked") << true << 7 << true << false;
    }

    void passwordModes()
    {
        QFETCH(bool, haspsw);
        QFETCH(int, noNotifyNoPsw);
        QFETCH(bool, reminded);
        QFETCH(bool, unlocked);
        createDatabaseWithPersonDueToday();
        storeProtection(haspsw, noNotifyNoPsw);
        // The database is made first so settings can be stored, then removed; a run that gives no
        // reminder must not recreate it, and the reminded rows make it again.
        QVERIFY(QFile::remove(databasePath())); // recreated by any run that opens it
        if (reminded)
            createDatabaseWithPersonDueToday();
        run({});
        QCOMPARE(m_dialogs->texts(), QStringList());
        if (!reminded) {
            QVERIFY(!m_window);
            QCOMPARE(m_dueQueries, 0);
            // No reminder means no open database, no due query and nothing sent to the service.
            QVERIFY(!QFile::exists(databasePath()));
            QCOMPARE(told(), QList<QByteArray>());
            return;
        }
        QVERIFY(m_window);
        QCOMPARE(m_window->unlocked, unlocked);
        QCOMPARE(m_window->page.contains(QStringLiteral("寿星甲")), unlocked);
        // A locked page shows the password prompt in place of the person's name.
        QCOMPARE(m_window->page.contains(QStringLiteral("请输入密码方可查阅详细信息")), !unlocked);
        QCOMPARE(m_window->serviceMessagesWhileOpen, 0); // told only after the window has closed
        QCOMPARE(told(), (QList<QByteArray>{"contact_test", nextRunMessage()}));
    }

    void onDemandOnlyForExactlyMsg_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("onDemand");
        // "msg" counts only as the first argument and exactly so; case, extra characters or a
        // leading space make the run a scheduled one.
        QTest::newRow("msg") << QStringList{QStringLiteral("msg")} << true;
        QTest::newRow("msg and more") << QStringList{QStringLiteral("msg"), QStringLiteral("x")} << true;
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("MSG") << QStringList{QStringLiteral("MSG")} << false;
        QTest::newRow("msg2") << QStringList{QStringLiteral("msg2")} << false;
        QTest::newRow(" msg") << QStringList{QStringLiteral(" msg")} << false;
        QTest::newRow("msg second") << QStringList{QStringLiteral("x"), QStringLiteral("msg")} << false;
    }

    void onDemandOnlyForExactlyMsg()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, onDemand);
        // A new database has nobody due, yet the due query still runs once; only an on-demand run
        // reports that, as an information dialog.
        run(arguments); // nobody due in a new database
        QCOMPARE(m_dueQueries, 1);
        QVERIFY(!m_window);
        QCOMPARE(m_dialogs->texts(),
                 onDemand ? QStringList{QStringLiteral("最近没有人过生日！")} : QStringList());
        if (onDemand)
            QCOMPARE(m_dialogs->calls().first().kind, Dialogs::Kind::Information);
        QCOMPARE(told(), (QList<QByteArray>{"contact_test", nextRunMessage()}));
    }

    void aFailedDueQueryIsShownAndTheNextRunStillScheduled()
    {
        // The thrown message is expected verbatim in an error dialog, and the service is still
        // told of the next run.
        run({QStringLiteral("msg")}, [](TDM1&, TADOQuery&) -> QList<BirthdayRow> {
            throw EDatabaseError(QStringLiteral("no such column: BMonth"));
        });
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("no such column: BMonth")});
        QCOMPARE(m_dialogs->calls().first().kind, Dialogs::Kind::Error);
        QVERIFY(!m_window);
        QCOMPARE(told(), (QList<QByteArray>{"contact_test", nextRunMessage()}));
    }

    void aDatabaseThatDoesNotOpenEndsTheRunWithoutTheService()
    {
        createDatabaseWithPersonDueToday();
        QFile file(databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 8192 bytes of 'x' replace the whole file.
        file.write(QByteArray(8192, 'x')); // neither SQLite nor any key opens this
        file.close();
        run({QStringLiteral("msg")}); // the password prompt and the file dialog are cancelled
        QCOMPARE(m_dueQueries, 0);
        QVERIFY(!m_window);
        QVERIFY(!m_dialogs->calls().isEmpty());
        // Neither the start-service prompt nor the nobody-due message may appear, and nothing
        // reaches the service.
        QVERIFY(!m_dialogs->texts().contains(StartServicePromptText()));
        QVERIFY(!m_dialogs->texts().contains(QStringLiteral("最近没有人过生日！")));
        QCOMPARE(told(), QList<QByteArray>());
    }

    void aServiceThatIsNotThereIsOfferedToStart()
    {
        // Resetting the first fake service leaves nobody on the runtime socket; the replacement
        // listens elsewhere, so the reminder still shows and the only dialog is the question
        // offering to start the service.
        m_service.reset(); // nobody listens on the socket
        m_service = std::make_unique<FakeService>(m_home->path() + QStringLiteral("/elsewhere"));
        createDatabaseWithPersonDueToday();
        run({});
        QVERIFY(m_window);
        QCOMPARE(m_dialogs->texts(), QStringList{StartServicePromptText()});
        QCOMPARE(m_dialogs->calls().first().kind, Dialogs::Kind::Question);
    }
};

BRIVANO_QTEST_MAIN(NotifierRunTest)
#include "NotifierRunTest.moc"
