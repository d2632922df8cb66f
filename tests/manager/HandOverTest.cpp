// The real program: a later start given a record file hands the path to the running
// manager, which takes it (and asks about it); the later start ends without a window.

#include "QtTestMain.h"
#include "platform/InstanceChannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class HandOverTest : public QtTestCase
{
    Q_OBJECT

private slots:
    void aLaterStartHandsItsFileToTheRunningManager()
    {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString runtime = home.path() + QStringLiteral("/run");
        const QString config = home.path() + QStringLiteral("/.config");
        const QString data = home.path() + QStringLiteral("/.local/share");
        for (const QString& folder : {runtime, config + QStringLiteral("/brivano"), data})
            QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), home.path() + QStringLiteral("/system"));
        QFile hive(config + QStringLiteral("/brivano/HKEY_CURRENT_USER.reg"));
        QVERIFY(hive.open(QIODevice::WriteOnly));
        hive.write("Windows Registry Editor Version 5.00\r\n\r\n"
                   "[HKEY_CURRENT_USER\\Software\\Vekware\\Brivdesk09]\r\n\"autodaemon\"=dword:00000000\r\n"
                   "\"auto_check_update\"=dword:00000000\r\n");
        hive.close();
        const QString channel = runtime + QStringLiteral("/nvkmgr.sock");
        const QString log = data + QStringLiteral("/Orvane/nvkapp/mgr.log");

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(QStringLiteral(BRIVANO_BIN_DIR "/BrivdeskP"), {});
        QVERIFY(first.waitForStarted());
        // Whatever fails below, the running manager does not outlive the test.
        const auto stopFirst = qScopeGuard([&first]() {
            if (first.state() != QProcess::NotRunning) {
                first.kill();
                first.waitForFinished();
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(channel), 20000);

        // A relative path: the running manager has another working folder.
        QVERIFY(QFile(home.filePath(QStringLiteral("friends.ntd"))).open(QIODevice::WriteOnly));
        QProcess second;
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(home.path());
        second.start(QStringLiteral(BRIVANO_BIN_DIR "/BrivdeskP"), {QStringLiteral("friends.ntd")});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(readAll(log).contains(QStringLiteral("handed over a record file")), 30000);
        QCOMPARE(first.state(), QProcess::Running);

        // The record file type was registered for this user on the way.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(data + QStringLiteral("/mime/packages/brivano-ntd.xml")),
                                 10000);
        QVERIFY(QFileInfo::exists(data + QStringLiteral("/applications/brivano-manager.desktop")));

        first.terminate(); // the question that is up goes away with the window
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
    }
};

BRIVANO_QTEST_MAIN(HandOverTest)
#include "HandOverTest.moc"
