/*
 * Checks how a reminder notice is built from the reminder lists and how DesktopNotifier sends it
 * over D-Bus. The table test feeds ReminderNotice::of with today's, coming and missed names, with
 * and without the lock. Each fixture test gets its own PrivateBus rooted in a temporary directory.
 * Where a server is needed, it is started in a named mode (answer, hang or invoke) before the
 * notifier is built on the bus connection. The test then watches send's return value, the later
 * answered signal, notificationId and viewRequested, and reads back what the server recorded.
 */
#include "notifier/DesktopNotifier.h"

#include "PrivateBus.h"
#include "notifier/ReminderNotice.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Only fname is set; every other field keeps its default, which is all the notice code is shown to
// read.
tlistiteminfo named(const QString& name)
{
    tlistiteminfo item;
    item.fname = name;
    return item;
}

QList<tlistiteminfo> people(const QStringList& names)
{
    QList<tlistiteminfo> items;
    for (const QString& name : names)
        items.append(named(name));
    return items;
}

TEST(ReminderNoticeTest, CountsTodayFirstAndNamesOnlyWhileUnlocked)
{
    // The summary counts today's people when there are any, and otherwise everyone coming or
    // missed; for "two today" it is 2, not 3. The body lists at most three names, missed before
    // coming, and then adds 等. It is empty while locked. An all-empty row yields an empty notice,
    // and a name's markup is escaped rather than passed through.
    const struct
    {
        const char* name;
        QStringList today, coming, missed;
        bool locked;
        QString summary, body;
    } cases[] = {
        {"two today",
         {QStringLiteral("甲"), QStringLiteral("乙")},
         {QStringLiteral("丙")},
         {},
         false,
         QStringLiteral("今天有2人过生日"),
         QStringLiteral("甲、乙")},
        {"four today",
         {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")},
         {},
         {},
         false,
         QStringLiteral("今天有4人过生日"),
         QStringLiteral("甲、乙、丙等")},
        {"coming and missed",
         {},
         {QStringLiteral("丙")},
         {QStringLiteral("戊")},
         false,
         QStringLiteral("最近有2人过生日"),
         QStringLiteral("戊、丙")},
        {"locked",
         {QStringLiteral("甲")},
         {QStringLiteral("丙")},
         {},
         true,
         QStringLiteral("今天有1人过生日"),
         QString()},
        {"locked, coming",
         {},
         {QStringLiteral("丙")},
         {},
         true,
         QStringLiteral("最近有1人过生日"),
         QString()},
        {"nobody", {}, {}, {}, false, QString(), QString()},
        {"markup in a name",
         {QStringLiteral("<b>甲</b>&")},
         {},
         {},
         false,
         QStringLiteral("今天有1人过生日"),
         QStringLiteral("&lt;b&gt;甲&lt;/b&gt;&amp;")},
    };
    // Each row builds fresh lists, and the row's name is streamed into every failure so the
    // failing case can be found.
    for (const auto& c : cases) {
        ReminderLists lists;
        lists.ftoday_list = people(c.today);
        lists.frecent_list = people(c.coming);
        lists.fmissed_list = people(c.missed);
        const ReminderNotice notice = ReminderNotice::of(lists, c.locked);
        EXPECT_EQ(notice.summary, c.summary) << c.name;
        EXPECT_EQ(notice.body, c.body) << c.name;
    }
}

class DesktopNotifierTest : public ::testing::Test
{
protected:
    // The ASSERTs stop the test before any bus call when the directory or bus could not be set up.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_bus = std::make_unique<PrivateBus>(m_dir.path());
        ASSERT_TRUE(m_bus->running());
    }

    // A fixed two-person notice, so the server tests can compare the recorded line exactly.
    static ReminderNotice notice() { return {QStringLiteral("今天有2人过生日"), QStringLiteral("甲、乙")}; }

    // Declared before m_bus, so it is destroyed after it: the bus shuts down before its directory
    // is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<PrivateBus> m_bus;
};

TEST_F(DesktopNotifierTest, WithoutABusNothingIsSent)
{
    // A connection under a name that was never connected; send must report failure rather than try
    // the call.
    DesktopNotifier notifier(QDBusConnection(QStringLiteral("never connected")));
    EXPECT_FALSE(notifier.send(notice()));
}

TEST_F(DesktopNotifierTest, WithoutAServerOnTheBusNothingIsSent)
{
    // The bus runs, but nobody owns the notification service there.
    DesktopNotifier notifier(m_bus->connection());
    EXPECT_FALSE(notifier.send(notice()));
}

TEST_F(DesktopNotifierTest, TheServerGetsTheNoticeWithItsActionAndKeepsIt)
{
    ASSERT_TRUE(m_bus->startServer(QStringLiteral("answer")));
    DesktopNotifier notifier(m_bus->connection());
    QSignalSpy answered(&notifier, &DesktopNotifier::answered);
    ASSERT_TRUE(notifier.send(notice()));
    // answered carries one bool; the 20 s bound only keeps a broken run from hanging.
    ASSERT_TRUE(answered.wait(20000));
    EXPECT_TRUE(answered.first().first().toBool());
    // 7 is the id the server returns for every answered Notify.
    EXPECT_EQ(notifier.notificationId(), 7u);
    // The record shows one action pair (key view, label 查看), an expire timeout of -1 and a
    // resident hint of true.
    EXPECT_EQ(m_bus->notifications(),
              QStringList{QStringLiteral("今天有2人过生日\t甲、乙\tview|查看\t-1\ttrue")});
}

TEST_F(DesktopNotifierTest, NothingToTellSendsNothing)
{
    ASSERT_TRUE(m_bus->startServer(QStringLiteral("answer")));
    DesktopNotifier notifier(m_bus->connection());
    // An empty notice is refused before any call, so the server records nothing.
    EXPECT_FALSE(notifier.send(ReminderNotice{}));
    EXPECT_EQ(m_bus->notifications(), QStringList());
}

// send must return before the reply, or lack of one, arrives. The notifier's own time-out later
// ends the wait with answered(false) and leaves the id at 0.
TEST_F(DesktopNotifierTest, AHangingServerDoesNotHoldTheReminder)
{
    ASSERT_TRUE(m_bus->startServer(QStringLiteral("hang")));
    DesktopNotifier notifier(m_bus->connection());
    QSignalSpy answered(&notifier, &DesktopNotifier::answered);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(notifier.send(notice()));
    // A blocking call would only have come back at its time-out.
    EXPECT_LT(clock.elapsed(), DesktopNotifier::kNotifyTimeoutMs);
    EXPECT_TRUE(answered.isEmpty());
    // The notifier's time-out plus the same 20 s margin used elsewhere.
    ASSERT_TRUE(answered.wait(DesktopNotifier::kNotifyTimeoutMs + 20000));
    EXPECT_FALSE(answered.first().first().toBool());
    EXPECT_EQ(notifier.notificationId(), 0u);
}

// In invoke mode the server emits view for id 8, dismiss for id 7 and view for id 7. Only the last
// one may raise viewRequested.
TEST_F(DesktopNotifierTest, ViewOnOurNotificationAsksForTheWindow)
{
    ASSERT_TRUE(m_bus->startServer(QStringLiteral("invoke")));
    DesktopNotifier notifier(m_bus->connection());
    QSignalSpy view(&notifier, &DesktopNotifier::viewRequested);
    ASSERT_TRUE(notifier.send(notice()));
    ASSERT_TRUE(view.wait(20000));
    QSignalSpy more(&notifier, &DesktopNotifier::viewRequested);
    // A short extra wait, so any late or duplicate emission would still be counted before the
    // check.
    more.wait(300); // the other ids and keys the server sent are not ours
    EXPECT_EQ(view.count(), 1);
}

} // namespace
