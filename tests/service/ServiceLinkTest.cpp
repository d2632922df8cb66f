/*
 * Tests the client side of the service link against FakeService on the socket path under a private
 * test home: acknowledgements, time-outs, encoding, reply truncation, argument checks and the
 * next-run message. SetUp sends the library's log to link.log so the tests can check the lines it
 * writes. The later tests drive AskStartService through ScriptedDialogs and read the choice back
 * from the stored settings. They also point set_daemon and StartNotifierOnDemand at recording
 * scripts that leave their arguments in <name>.args.
 */
#include "common/services/ServiceLink.h"

#include "FakeService.h"
#include "TestHome.h"
#include "common/dialogs/Dialogs.h"
#include "common/services/ServiceControl.h"
#include "common/settings/TAppSettings.h"
#include "common/settings/TRegistryEx.h"
#include "maker/orv_common/orv_common.h"
#include "maker/orv_utils/orv_utils.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/TermSignal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// FakeService listens here, and the library finds the service under this path.
QString socketPath(const TestHome& home)
{
    return home.runtimeDir() + QStringLiteral("/nvkservice");
}

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Waits (bounded) until `path` exists and holds a whole line.
QString waitForLine(const QString& path)
{
    // Up to 100 reads 50 ms apart; a trailing newline shows the recorder's rename is done. On
    // time-out it returns whatever is there, possibly empty.
    for (int i = 0; i < 100; ++i) {
        const QString text = readFile(path);
        if (text.endsWith(QLatin1Char('\n')))
            return text;
        QThread::msleep(50);
    }
    return readFile(path);
}

// A program in `folder` that writes its arguments to `folder`/<name>.args and ends.
void writeRecorder(const QString& folder, const QString& name)
{
    // The script prints each argument followed by '|', then a newline, into a temporary file and
    // renames it, so a single /regstart comes out as "/regstart|\n".
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.args.tmp\"\necho >> \"$0.args.tmp\"\nmv \"$0.args.tmp\" "
            "\"$0.args\"\n");
    f.close();
    ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

class ServiceLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_logPath = m_home.path() + QStringLiteral("/link.log");
        ORV_Log_QuickInit("ntc", QFile::encodeName(m_logPath).constData(), 0, 1, 0);
    }
    // Closes every log, so the next test's init starts afresh.
    void TearDown() override { ORV_Log_Close_all(); }

    QString log() const { return readFile(m_logPath); }

    TestHome m_home;
    QString m_logPath;
};

struct AckCase
{
    const char* reply;
    bool acknowledged;
};

class AcknowledgementTest : public ServiceLinkTest, public ::testing::WithParamInterface<AckCase>
{
};

TEST_P(AcknowledgementTest, ContactTestAcceptsOnlyOkWithTheMessageLength)
{
    FakeService service(socketPath(m_home));
    ASSERT_TRUE(service.listening());
    service.setReply(QByteArray(GetParam().reply));

    // Only a lowercase "+ok," followed by a number equal to the length of contact_test counts:
    // "+ok,0012" still reads as 12, while a trailing character, upper case or a missing plus sign
    // do not.
    EXPECT_EQ(TestService(3000), GetParam().acknowledged);
    // Exactly one message goes out per TestService call, whatever the reply.
    ASSERT_EQ(service.received(), QList<QByteArray>{QByteArray("contact_test")});
    const QString line = QStringLiteral("Failed to contact notifyserivce:recv is ") +
                         QString::fromLatin1(GetParam().reply) + QLatin1Char('\n');
    // The library logs a rejected reply along with its text, and the line may appear only for
    // failures.
    EXPECT_EQ(log().contains(line), !GetParam().acknowledged) << log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Replies, AcknowledgementTest,
                         ::testing::Values(AckCase{"+ok,12", true}, AckCase{"+ok,5", false},
                                           AckCase{"+ok,", false}, AckCase{"+ok,12x", false},
                                           AckCase{"+OK,12", false}, AckCase{"ok,12", false},
                                           AckCase{"+ok,0012", true}, AckCase{"-err", false}));

TEST_F(ServiceLinkTest, NoServiceMeansNoReplyAndTheErrorLine)
{
    // With nothing listening the reply is empty, and the failure line shows an empty reply text.
    EXPECT_EQ(SendToService(QStringLiteral("contact_test"), 3000), QString());
    EXPECT_FALSE(TestService(3000));
    EXPECT_TRUE(log().contains(QStringLiteral("Failed to contact notifyserivce:recv is \n")))
        << log().toStdString();
}

TEST_F(ServiceLinkTest, AServiceThatClosesWithoutAnswerGivesNoReply)
{
    FakeService service(socketPath(m_home));
    service.setMode(FakeService::Mode::CloseWithoutReply);
    EXPECT_FALSE(TestService(3000));
    // The message did arrive; only the answer was missing.
    EXPECT_EQ(service.received().size(), 1);
}

TEST_F(ServiceLinkTest, ASilentServiceIsGivenUpAfterTheTimeOut)
{
    FakeService service(socketPath(m_home));
    service.setMode(FakeService::Mode::Silent);
    // The fake holds a silent connection for up to 250 polls of 20 ms, so ending under 4000 ms
    // shows the client gave up first, even with a zero time-out.
    for (const int timeoutMs : {0, 300}) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(TestService(timeoutMs));
        // It waited, but did not hang on the silent peer.
        EXPECT_GE(clock.elapsed(), qMax(timeoutMs, ORV_PIPE_IMMEDIATE_MS) - 20);
        EXPECT_LT(clock.elapsed(), 4000);
    }
}

TEST_F(ServiceLinkTest, ZeroTimeOutStillHearsARunningService)
{
    FakeService service(socketPath(m_home));
    // A zero time-out still leaves enough time for a prompt service to answer.
    EXPECT_TRUE(TestService(0));
}

TEST_F(ServiceLinkTest, MessageGoesOutInTheAnsiCodePageAndCountsCharacters)
{
    FakeService service(socketPath(m_home));
    const QString message = QStringLiteral("生日提醒");
    // The acknowledgement counts characters, and this text has four.
    service.setReply("+ok,4");
    EXPECT_TRUE(ContactService(message, 3000));
    service.setReply("+ok,8"); // the byte count is not the acknowledgement
    EXPECT_FALSE(ContactService(message, 3000));
    ASSERT_EQ(service.received().size(), 2);
    // The bytes on the wire are the GBK encoding of the text.
    EXPECT_EQ(service.received().first(), Gbk::encode(message));
}

TEST_F(ServiceLinkTest, ReplyIsCutAtTheBufferAndAtItsFirstNul)
{
    FakeService service(socketPath(m_home));
    service.setReply(QByteArray(3000, 'a'));
    // A 3000-byte reply is cut to the 1025 bytes that SendToService keeps.
    EXPECT_EQ(SendToService(QStringLiteral("x"), 3000), QString(1025, QLatin1Char('a')));

    char small[8];
    // With an 8-byte buffer the library fills all eight bytes and returns 8, leaving no room for a
    // terminator.
    EXPECT_EQ(sendPipeMessage2Service("x", 1, small, int(sizeof small), "\\\\.\\pipe\\nvkservice", 3000), 8);
    EXPECT_EQ(QByteArray(small, 8), QByteArray(8, 'a'));

    service.setReply(QByteArray("+ok,1\0junk", 10));
    // The NUL ends the text, so the bytes after it are dropped.
    EXPECT_EQ(SendToService(QStringLiteral("x"), 3000), QStringLiteral("+ok,1"));
}

TEST_F(ServiceLinkTest, LibraryRejectsBadArguments)
{
    char reply[16];
    EXPECT_EQ(sendPipeMessage2Service("x", 1, nullptr, 16, "nvkservice", 100), ORV_PIPE_BAD_ARGUMENT);
    EXPECT_EQ(sendPipeMessage2Service("x", -1, reply, 16, "nvkservice", 100), ORV_PIPE_BAD_ARGUMENT);
    EXPECT_EQ(sendPipeMessage2Service("x", 1, reply, 16, nullptr, 100), ORV_PIPE_BAD_ARGUMENT);
    // A pipe prefix with an empty name passes the argument check but finds no service.
    EXPECT_EQ(sendPipeMessage2Service("x", 1, reply, 16, "\\\\.\\pipe\\", 100), ORV_PIPE_NO_SERVICE);
}

TEST_F(ServiceLinkTest, NextRunIsSentAsSecondsSince2012LocalTime)
{
    FakeService service(socketPath(m_home));
    const QDateTime moment(QDate(2024, 3, 15), QTime(14, 30, 0));
    // Counted on the wall clock, independently of the library.
    const qint64 expected = QDate(2012, 1, 1).daysTo(moment.date()) * 86400 + 14 * 3600 + 30 * 60;
    const QByteArray message = "nt=" + QByteArray::number(expected);
    // The fake acknowledges with the message's own length, so the library logs no failure line.
    service.setReply("+ok," + QByteArray::number(message.size()));

    notifydaemon_time(moment);

    EXPECT_EQ(service.received(), QList<QByteArray>{message});
    // One second past the start of 2012 is 1, the same unit the daemon's file uses.
    EXPECT_EQ(SecondsSince2012(QDateTime(QDate(2012, 1, 1), QTime(0, 0, 1))), 1);
    EXPECT_FALSE(log().contains(QStringLiteral("Failed to contact"))) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("notifydaemon_time()"))) << log().toStdString();
}

// "否" says it disables the start-up service: the choice is stored (autodaemon off, and
// nothing else) and the question does not come back.
TEST_F(ServiceLinkTest, NoIsStoredAndTheQuestionDoesNotReturn)
{
    // A recorder named nvkservice in the folder given to AskStartService would leave
    // nvkservice.args behind if anything launched it.
    writeRecorder(m_home.path(), QStringLiteral("nvkservice"));
    ScriptedDialogs dialogs;
    dialogs.answer(Dialogs::Answer::No);
    TAppSettings settings;
    settings.ReadFromRegistry();
    ASSERT_TRUE(settings.AutoDaemonA);
    // With the setting on by default the question is asked, and the No answer turns the setting
    // off both in memory and in the stored key.
    AskStartService(settings, m_home.path());

    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls().first().kind, Dialogs::Kind::Question);
    EXPECT_EQ(dialogs.calls().first().caption, QStringLiteral("Brivano"));
    EXPECT_EQ(
        dialogs.calls().first().text,
        QStringLiteral("开机自动提醒生日服务程序未启动！\r\r点击\"是\"按钮：开启开机自动提醒生日服务程序\r"
                       "点击\"否\"按钮：禁用开机自动提醒生日服务程序！"));
    EXPECT_FALSE(settings.AutoDaemonA);
    TRegistryEx stored;
    ASSERT_TRUE(stored.OpenKeyReadOnly(kBrivdeskSettingsKey));
    // Only autodaemon is written: the No answer stores nothing else.
    EXPECT_EQ(stored.GetValueNames(), QStringList{QStringLiteral("autodaemon")});
    EXPECT_FALSE(stored.ReadBoolDef(QStringLiteral("autodaemon"), true));

    // The next start, in either program, reads the choice and asks nothing.
    TAppSettings nextStart;
    nextStart.ReadFromRegistry();
    AskStartService(nextStart, m_home.path());
    EXPECT_EQ(dialogs.calls().size(), 1);
    // Gives any process started by mistake time to leave its args file before the check that none
    // exists.
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(m_home.path() + QStringLiteral("/nvkservice.args")));
}

TEST_F(ServiceLinkTest, YesStartsTheServiceWithRegistration)
{
    writeRecorder(m_home.path(), QStringLiteral("nvkservice"));
    ScriptedDialogs dialogs;
    dialogs.answer(Dialogs::Answer::Yes);
    TAppSettings settings;
    settings.ReadFromRegistry();
    AskStartService(settings, m_home.path());
    // Yes launches the service with /regstart as its only argument.
    EXPECT_EQ(waitForLine(m_home.path() + QStringLiteral("/nvkservice.args")),
              QStringLiteral("/regstart|\n"));
    EXPECT_TRUE(log().contains(QStringLiteral("set_daemon()"))) << log().toStdString();
    TAppSettings nextStart;
    nextStart.ReadFromRegistry();
    EXPECT_TRUE(nextStart.AutoDaemonA);
}

// A stop request that dismissed the box is not the user's "否".
TEST_F(ServiceLinkTest, ABoxEndedByAStopRequestStoresNothing)
{
    ScriptedDialogs dialogs;
    dialogs.answer(Dialogs::Answer::No);
    TermSignal watcher;
    ASSERT_TRUE(watcher.installed());
    // The raised SIGTERM leaves a stop request pending, so the dialog counts as dismissed by it
    // and its No answer is not stored.
    std::raise(SIGTERM);
    TAppSettings settings;
    settings.ReadFromRegistry();
    AskStartService(settings, m_home.path());
    EXPECT_EQ(dialogs.calls().size(), 1);
    TAppSettings nextStart;
    nextStart.ReadFromRegistry();
    // The setting keeps its default of true.
    EXPECT_TRUE(nextStart.AutoDaemonA);
}

TEST_F(ServiceLinkTest, SetDaemonStopAndTheOnDemandNotifierRun)
{
    writeRecorder(m_home.path(), QStringLiteral("nvkservice"));
    writeRecorder(m_home.path(), QStringLiteral("BrivalertP"));
    // set_daemon(false) runs the nvkservice in the given folder with /stop.
    set_daemon(false, m_home.path());
    EXPECT_EQ(waitForLine(m_home.path() + QStringLiteral("/nvkservice.args")), QStringLiteral("/stop|\n"));
    EXPECT_TRUE(StartNotifierOnDemand(m_home.path()));
    // The notifier is started with the single argument msg.
    EXPECT_EQ(waitForLine(m_home.path() + QStringLiteral("/BrivalertP.args")), QStringLiteral("msg|\n"));
    // A folder without the notifier makes StartNotifierOnDemand return false.
    EXPECT_FALSE(StartNotifierOnDemand(m_home.path() + QStringLiteral("/missing")));
}

} // namespace
