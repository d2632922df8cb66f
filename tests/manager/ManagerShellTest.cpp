/*
 * Drives the assembled manager through the ways a session ends and through its start. The tests
 * cover a SIGTERM stop request, a session logout with or without leave to interact, a day change
 * under an open window, the first current row, raising, and the real binary's single-instance
 * channel. Each window test builds a Manager on kPeople with the clock pinned to one fixed moment.
 * Outcomes are checked against the scripted dialog texts, the values in the file and the lines the
 * manager leaves in one log file shared by the whole case.
 */
#include "ManagerControls.h"
#include "ManagerDesk.h"
#include "ManagerTestDb.h"
#include "QtTestMain.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/LogPaths.h"
#include "common/settings/TAppSettings.h"
#include "maker/orv_common/orv_common.h"
#include "manager/RecordGridModel.h"
#include "manager/TMainF.h"
#include "platform/Clock.h"
#include "platform/InstanceChannel.h"
#include "platform/SingleInstance.h"
#include "platform/TermSignal.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <memory>

namespace {

// The manager with a stop-request watcher wired as the program wires it.
struct Manager : ManagerDesk
{
    // The connection needs the window, which only exists once open() has run, so it is made after
    // open().
    explicit Manager(const QList<PersonRow>& rows) : ManagerDesk(rows)
    {
        // Far from the count: a close through the close query would suggest a backup.
        settings.lastsaverecordcount = 100;
        open();
        QObject::connect(&watcher, &TermSignal::terminateRequested, window.get(), &TMainF::CloseOnTerminate);
    }
    // The tests use this edit state to see that a control change put the record into editing, and
    // whether the stop request or the logout ended it.
    bool editing() const { return dm->RecordQuery.State() == TDataSetState::dsEdit; }

    TermSignal watcher;
};

// Stored in this order, so the lowest record id (张三) is not the first by name (李四).
const QList<PersonRow> kPeople = {
    Person(QStringLiteral("张三"), 1990, 5, 17, true, QStringLiteral("13800000000"), {}, {}, {},
           QStringLiteral("老客户")),
    Person(QStringLiteral("李四"), 2020, -4, 1, false),
    Person(QStringLiteral("王五"), 1985, 12, 3, true, {}, {}, {}, {}, QStringLiteral("老客户")),
};

// Reads the whole file as UTF-8, giving an empty string when it cannot be opened, so a log not yet
// written contains nothing.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class ManagerShellTest : public QtTestCase
{
    Q_OBJECT

    QString m_logPath;

    // Every test function starts at the same pinned moment of Clock, so ages and the today label
    // do not follow the real date.
    void initTestFunction() override { Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 30))); }

private slots:
    void initTestCase()
    {
        // One log file in the home folder for the whole case; the stop-request tests search it for
        // the lines the manager writes about the edit it settled.
        m_logPath = QDir::homePath() + QStringLiteral("/shell-test.log");
        ORV_Log_QuickInit("ntc", LogPathBytes(m_logPath).constData(), 0, 1, 0);
    }
    void cleanupTestCase() { ORV_Log_Close_all(); }
    // The pinned moment is reset after every test, including the one that moves the clock itself.
    void cleanup() { Clock::setNow(QDateTime()); }

    // SIGTERM asks nothing: the valid edit is saved, no backup is suggested, the window goes.
    void stopRequestSavesAValidEditWithoutAQuestion()
    {
        Manager m(kPeople);
        TMainF& w = *m.window;
        w.show();
        // Selecting a row loads it into the record form; typing into the phone edit then puts the
        // record query into edit state, which the next line checks.
        recordGrid(w)->selectRow(m.rowNamed(QStringLiteral("王五")));
        phoneEdit(w)->setText(QStringLiteral("13900000000"));
        QVERIFY(m.editing());
        // The signal goes to this process; the watcher turns it into terminateRequested, and
        // QTRY_VERIFY keeps processing events until the window has hidden.
        std::raise(SIGTERM);
        QTRY_VERIFY(!w.isVisible());
        // No box at all was shown, neither the save question nor the backup suggestion: a stop
        // request settles everything by itself.
        QCOMPARE(m.dialogs.texts(), QStringList());
        QCOMPARE(m.stored(QStringLiteral("王五"), QStringLiteral("TelNum1")), QStringLiteral("13900000000"));
        QVERIFY(w.closing());
        QVERIFY(readAll(m_logPath).contains(QStringLiteral("stop request: the edited record")));
    }

    void stopRequestDropsAnEditThatFailsTheSaveChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("failedCheck");
        // Each row breaks one save check; failedCheck is the message that check would show, which
        // the log line quotes instead of showing it.
        QTest::newRow("empty name") << QString() << QStringLiteral("123") << QStringLiteral("名字不能为空!");
        QTest::newRow("bad phone") << QStringLiteral("王五") << QStringLiteral("12 3")
                                   << QStringLiteral("似乎号码不对哦!");
    }
    void stopRequestDropsAnEditThatFailsTheSaveChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, failedCheck);
        Manager m(kPeople);
        TMainF& w = *m.window;
        w.show();
        recordGrid(w)->selectRow(m.rowNamed(QStringLiteral("王五")));
        nameEdit(w)->setText(name);
        phoneEdit(w)->setText(phone);
        std::raise(SIGTERM);
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(m.dialogs.texts(), QStringList());
        // 王五 was stored without a phone, so an empty value proves the rejected edit never reached
        // the file.
        QCOMPARE(m.stored(QStringLiteral("王五"), QStringLiteral("TelNum1")), QString());
        QVERIFY(!m.editing());
        // The log line carries the check's message followed by "), the edit is dropped".
        QVERIFY(readAll(m_logPath).contains(failedCheck + QStringLiteral("), the edit is dropped")));
    }

    // A box that waits for an answer is dismissed; the edit is settled once it has gone.
    void stopRequestDismissesABoxThenSaves()
    {
        Manager m(kPeople);
        TMainF& w = *m.window;
        w.show();
        recordGrid(w)->selectRow(m.rowNamed(QStringLiteral("李四")));
        phoneEdit(w)->setText(QStringLiteral("555"));
        // A modal box owned by the window, run by exec() below, so the stop request arrives inside
        // its nested event loop.
        QDialog box(&w);
        // With zero delay the signal is raised once exec() has started the box's loop.
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        // 42 is neither Accepted nor Rejected, so if the box is still up after 5 s the comparison
        // below fails instead of the test hanging.
        QTimer::singleShot(5000, &box, [&box] { box.done(42); }); // the stop request was lost
        // Rejected shows that the manager dismissed the box itself; the edit is only settled after
        // that.
        QCOMPARE(box.exec(), int(QDialog::Rejected));
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(m.stored(QStringLiteral("李四"), QStringLiteral("TelNum1")), QStringLiteral("555"));
        QCOMPARE(m.dialogs.texts(), QStringList());
    }

    // Logout with leave to interact: the close query, once; Cancel keeps the user working.
    void sessionLogoutMayAskTheCloseQuery()
    {
        Manager m(kPeople);
        TMainF& w = *m.window;
        w.show();
        recordGrid(w)->selectRow(m.rowNamed(QStringLiteral("王五")));
        phoneEdit(w)->setText(QStringLiteral("777"));
        // The scripted dialogs answer in the queued order; this Cancel answers the save question.
        m.dialogs.answer(Dialogs::Answer::Cancel);
        // False tells the session not to end; the question was asked once and the record is still
        // being edited.
        QVERIFY(!w.CommitSessionData(true));
        QCOMPARE(m.dialogs.texts(), QStringList{QStringLiteral("您修改了记录，保存吗?")});
        QVERIFY(m.editing());

        m.dialogs.clear();
        // Yes saves the edit; No then declines the backup suggestion, which comes because the
        // record count is far from lastsaverecordcount.
        m.dialogs.answer(Dialogs::Answer::Yes);
        m.dialogs.answer(Dialogs::Answer::No);
        QVERIFY(w.CommitSessionData(true));
        const QString backup = QStringLiteral(
            "为了您的数据安全,Brivano建议您进行一次数据备份(最好备份到比较安全的地方),确认吗?");
        QCOMPARE(m.dialogs.texts(), (QStringList{QStringLiteral("您修改了记录，保存吗?"), backup}));
        QCOMPARE(m.stored(QStringLiteral("王五"), QStringLiteral("TelNum1")), QStringLiteral("777"));
        // The window closing at the end of the logout asks nothing again.
        m.dialogs.clear();
        // The logout already settled the edit, so closing the window asks nothing.
        QVERIFY(w.close());
        QCOMPARE(m.dialogs.texts(), QStringList());
    }

    void sessionLogoutWithoutInteractionSettlesTheEditSilently()
    {
        Manager m(kPeople);
        TMainF& w = *m.window;
        w.show();
        recordGrid(w)->selectRow(m.rowNamed(QStringLiteral("王五")));
        phoneEdit(w)->setText(QStringLiteral("888"));
        // Without leave to interact the edit is saved with no question, and the query leaves edit
        // state.
        QVERIFY(w.CommitSessionData(false));
        QCOMPARE(m.dialogs.texts(), QStringList());
        QVERIFY(!m.editing());
        QCOMPARE(m.stored(QStringLiteral("王五"), QStringLiteral("TelNum1")), QStringLiteral("888"));
    }

    // Ages count from the year of today; a window left open over New Year's Eve shows the
    // new ages from its first paint on the new day (the lunar year turns later).
    void agesAreCountedAgainOnTheFirstPaintOfANewDay()
    {
        // One minute before the year turns: 张三, born 1990, counts 34 in this year, and 李四, born
        // 2020 in lunar reckoning, counts 4.
        Clock::setNow(QDateTime(QDate(2024, 12, 31), QTime(23, 59)));
        Manager m(kPeople);
        TMainF& w = *m.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int zhang = m.rowNamed(QStringLiteral("张三"));
        const int li = m.rowNamed(QStringLiteral("李四"));
        QCOMPARE(w.gridModel()->cellText(zhang, ColAge), QStringLiteral("34岁"));
        QCOMPARE(w.gridModel()->cellText(li, ColAge), QStringLiteral("4岁"));

        // A minute into the new year. The repaint counts again, so 张三 becomes 35, while 李四,
        // counted in lunar years, stays 4 until the lunar year turns.
        Clock::setNow(QDateTime(QDate(2025, 1, 1), QTime(0, 1)));
        recordGrid(w)->viewport()->repaint();
        QCOMPARE(w.gridModel()->cellText(zhang, ColAge), QStringLiteral("35岁"));
        QCOMPARE(w.gridModel()->cellText(li, ColAge), QStringLiteral("4岁"));

        Clock::setNow(QDateTime(QDate(2025, 1, 29), QTime(0, 1))); // lunar New Year 2025
        recordGrid(w)->viewport()->repaint();
        // The lunar year has now turned too, so 李四 becomes 5.
        QCOMPARE(w.gridModel()->cellText(li, ColAge), QStringLiteral("5岁"));
    }

    // The current row of a freshly built list is the top row of the sorted grid.
    void currentRowIsTheTopRowAfterStartAndSearch()
    {
        Manager m(kPeople); // sorted by name: 李四, 王五, 张三
        TMainF& w = *m.window;
        w.show();
        // The grid's row 0, the record form and the data module's current record must all agree,
        // and none of them may sit on the lowest record id.
        QCOMPARE(recordGrid(w)->currentIndex().row(), 0);
        QCOMPARE(m.currentName(), QStringLiteral("李四"));
        QCOMPARE(nameEdit(w)->text(), QStringLiteral("李四"));
        QCOMPARE(m.dm->RecordQuery.FieldByName(QStringLiteral("FName")).AsString(), QStringLiteral("李四"));

        // Shows the search bar; setting the keyword filters the grid at once, since the row count
        // is checked without waiting.
        w.toggleSearchBar();
        keywordEdit(w)->setText(QStringLiteral("老客户")); // 张三 and 王五; 张三 has the lower id
        QCOMPARE(w.gridModel()->rowCount(), 2);
        QCOMPARE(recordGrid(w)->currentIndex().row(), 0);
        // The filtered list is rebuilt and its top row by name is 王五, although 张三 has the lower
        // id; the form and the query follow the grid.
        QCOMPARE(m.currentName(), QStringLiteral("王五"));
        QCOMPARE(nameEdit(w)->text(), QStringLiteral("王五"));
        QCOMPARE(m.dm->RecordQuery.FieldByName(QStringLiteral("FName")).AsString(), QStringLiteral("王五"));
    }

    void raiseBringsAMinimisedWindowBack()
    {
        Manager m(kPeople);
        TMainF& w = *m.window;
        w.showMinimized();
        QTRY_VERIFY(w.isMinimized());
        // After the call the window must leave the minimised state and become active; QTRY waits
        // for the window system to report it.
        w.RaiseFromAnotherStart();
        QTRY_VERIFY(!w.isMinimized());
        QTRY_VERIFY(w.isActiveWindow());
    }

    // The real program: a second start makes the running one raise its window and ends;
    // SIGTERM ends the running one.
    void secondStartRaisesTheRunningManagerAndSigtermEndsIt()
    {
        // The programs get a home of their own, with the service question switched off.
        QTemporaryDir home;
        // The child processes get a private HOME and private XDG folders, so their settings,
        // socket and log stay apart from the user's.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString runtime = home.path() + QStringLiteral("/run");
        const QString config = home.path() + QStringLiteral("/.config");
        const QString data = home.path() + QStringLiteral("/.local/share");
        for (const QString& folder : {runtime, config + QStringLiteral("/brivano"), data})
            QVERIFY(QDir().mkpath(folder));
        // The runtime folder is made owner-only, which the XDG base directory rules require of
        // XDG_RUNTIME_DIR.
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        // A settings file in the registry-export text form the program reads, with both startup
        // options set to 0, so the program starts without the service question or an update check.
        QFile hive(config + QStringLiteral("/brivano/HKEY_CURRENT_USER.reg"));
        QVERIFY(hive.open(QIODevice::WriteOnly));
        hive.write("Windows Registry Editor Version 5.00\r\n\r\n"
                   "[HKEY_CURRENT_USER\\Software\\Vekware\\Brivdesk09]\r\n\"autodaemon\"=dword:00000000\r\n"
                   "\"auto_check_update\"=dword:00000000\r\n");
        hive.close();
        // The instance socket and the program's log, both inside the private folders.
        const QString channel = runtime + QStringLiteral("/nvkmgr.sock");
        const QString log = data + QStringLiteral("/Orvane/nvkapp/mgr.log");

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(QStringLiteral(BRIVANO_BIN_DIR "/BrivdeskP"), {});
        QVERIFY(first.waitForStarted());
        // The socket file appearing shows that the first instance is listening; up to 20 s are
        // allowed for its start.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(channel), 20000);
        // Listening starts before the window exists: ask, one request at a time, until a
        // request finds the window shown.
        const auto handled = [&log] { return readAll(log).count(QStringLiteral("asked for this one")); };
        bool shown = false;
        // Up to 40 requests. A failed send waits 250 ms and tries again, a sent one waits for its
        // log line, and the loop ends once the log reports a raise.
        for (int attempt = 0; attempt < 40 && !shown; ++attempt) {
            const qsizetype before = handled();
            if (!InstanceChannel::send(channel, QStringLiteral("raise"))) {
                QTest::qWait(250);
                continue;
            }
            QTRY_VERIFY_WITH_TIMEOUT(handled() > before, 10000);
            shown = readAll(log).contains(QStringLiteral("raising its window"));
        }
        QVERIFY(shown);

        // The raise count before the second start, so exactly one more raise is expected from it.
        const qsizetype raisesBefore = readAll(log).count(QStringLiteral("raising its window"));
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(BRIVANO_BIN_DIR "/BrivdeskP"), {});
        // The second instance must end by itself with exit code 0 once it has passed the request
        // on, while the first keeps running.
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE(readAll(log).count(QStringLiteral("raising its window")), raisesBefore + 1);
        QVERIFY(readAll(log).contains(QStringLiteral("mgr is already running one instance,so exit.")));
        QCOMPARE(first.state(), QProcess::Running);

        QElapsedTimer stopping;
        stopping.start();
        // On Unix QProcess::terminate sends SIGTERM, which goes through the same stop-request path
        // as in the window tests.
        first.terminate(); // SIGTERM
        QVERIFY(first.waitForFinished(10000));
        // The time to stop is only logged, not compared.
        qInfo("the manager ended %lld ms after SIGTERM", static_cast<long long>(stopping.elapsed()));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        // The instance socket file is gone after a normal end.
        QVERIFY(!QFileInfo::exists(channel));
    }
};

BRIVANO_QTEST_MAIN(ManagerShellTest)
#include "ManagerShellTest.moc"
