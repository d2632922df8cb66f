/*
 * Tests RunSchedule, which keeps one pending notifier run time in a file, clamps it to at most a
 * day after the clock, and emits runDue once when that time passes. The fixture fixes Clock at
 * kNoon for each test and clears it afterwards. The schedule's timers fire only while the Qt event
 * loop runs, so spinUntil pumps events until a condition holds, and spin pumps for a fixed time to
 * show that something does not happen. Stored times are whole seconds from RunSchedule::secondsOf,
 * one number per file followed by a newline.
 */
#include "service/RunSchedule.h"

#include "TestHome.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// A fixed wall-clock noon, so every clamp and due time can be compared exactly.
const QDateTime kNoon(QDate(2026, 3, 10), QTime(12, 0, 0));
// The slice handed to each schedule, kept short so a wall-clock jump is noticed quickly.
constexpr int kSliceMs = 20;

// Spins the event loop (the schedule's timers only run inside it) for `ms`, or until
// `done` holds. A busy machine may be slow; the bound only keeps a broken test from hanging.
template <typename Done> bool spinUntil(Done done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        // Each round processes events for up to 10 ms and then sleeps 2 ms; the final done() gives
        // the answer even when the deadline has passed.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}

// Spins for a fixed time, for checks that something does not happen.
void spin(int ms)
{
    spinUntil([] { return false; }, ms);
}

class RunScheduleTest : public ::testing::Test
{
protected:
    void SetUp() override { Clock::setNow(kNoon); }
    void TearDown() override { Clock::setNow(QDateTime()); }

    QString storePath() const { return m_home.path() + QStringLiteral("/next"); }
    qint64 storedSeconds() const
    {
        QFile f(storePath());
        // -1 stands for no file, which no stored time in these tests can equal.
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : -1;
    }
    void writeStore(const QDateTime& when)
    {
        QFile f(storePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(RunSchedule::secondsOf(when)) + '\n');
    }

    TestHome m_home;
};

TEST_F(RunScheduleTest, SecondsCountBothWays)
{
    // Round trips at the start of 2012, at a normal day and at the last second of a leap day.
    for (const QDateTime& moment :
         {QDateTime(QDate(2012, 1, 1), QTime(0, 0)), kNoon, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))})
        EXPECT_EQ(RunSchedule::wallClockOf(RunSchedule::secondsOf(moment)), moment)
            << moment.toString().toStdString();
    // One day plus one second after the start of 2012 is 86400 + 1 = 86401, which pins down both
    // the starting point and the unit.
    EXPECT_EQ(RunSchedule::secondsOf(QDateTime(QDate(2012, 1, 2), QTime(0, 0, 1))), 86401);
}

TEST_F(RunScheduleTest, ARequestedTimeIsKeptAtMostADayAhead)
{
    const struct
    {
        const char* name;
        QDateTime asked;
        QDateTime kept;
    } cases[] = {
        {"six hours", kNoon.addSecs(6 * 3600), kNoon.addSecs(6 * 3600)},
        {"exactly a day", kNoon.addDays(1), kNoon.addDays(1)},
        {"a day and a second", kNoon.addDays(1).addSecs(1), kNoon.addDays(1)},
        {"next year", kNoon.addYears(1), kNoon.addDays(1)},
        {"the last second there is", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)), kNoon.addDays(1)},
        {"an hour ago", kNoon.addSecs(-3600), kNoon.addSecs(-3600)},
    };
    // Times more than a day ahead are clamped to kNoon plus one day, even the largest date
    // QDateTime holds; times in the past are kept as asked.
    for (const auto& c : cases) {
        RunSchedule schedule(storePath(), kSliceMs);
        const std::optional<QDateTime> kept = schedule.request(RunSchedule::secondsOf(c.asked));
        ASSERT_TRUE(kept) << c.name;
        EXPECT_EQ(*kept, c.kept) << c.name;
        // The return value of request, due() and the file must all agree on the kept time.
        EXPECT_EQ(schedule.due(), c.kept) << c.name;
        EXPECT_EQ(storedSeconds(), RunSchedule::secondsOf(c.kept)) << c.name;
    }
}

TEST_F(RunScheduleTest, AStoredTimeFarAheadIsPulledInWhenReadBack)
{
    writeStore(kNoon.addYears(1));
    RunSchedule schedule(storePath(), kSliceMs);
    // restore(false) reads the file, applies the same one-day clamp and writes the clamped time
    // back.
    schedule.restore(false);
    EXPECT_EQ(schedule.due(), kNoon.addDays(1));
    EXPECT_EQ(storedSeconds(), RunSchedule::secondsOf(kNoon.addDays(1)));
}

TEST_F(RunScheduleTest, AClockSetBackAfterTheRequestPullsTheRunIn)
{
    // The clock ran a month ahead when the notifier asked for its run.
    Clock::setNow(kNoon.addMonths(1));
    RunSchedule schedule(storePath(), kSliceMs);
    // Six hours past the advanced clock is within a day at that point; once the clock is moved
    // back a month, the time lies about a month ahead, and the schedule must notice this by itself
    // and clamp it to kNoon plus a day.
    schedule.request(RunSchedule::secondsOf(kNoon.addMonths(1).addSecs(6 * 3600)));
    Clock::setNow(kNoon); // corrected
    EXPECT_TRUE(spinUntil([&] { return schedule.due() == kNoon.addDays(1); }));
    EXPECT_EQ(storedSeconds(), RunSchedule::secondsOf(kNoon.addDays(1)));
}

TEST_F(RunScheduleTest, ATimePassedDuringASuspendIsNoticedWithinASliceAndRunsOnce)
{
    RunSchedule schedule(storePath(), kSliceMs);
    QSignalSpy runs(&schedule, &RunSchedule::runDue);
    schedule.request(RunSchedule::secondsOf(kNoon.addSecs(6 * 3600)));
    // Five slices with the clock unchanged, while the run is still six hours off.
    spin(5 * kSliceMs);
    EXPECT_EQ(runs.count(), 0); // not early

    // Resumed seven hours later: the wall clock jumped, the monotonic timer did not.
    Clock::setNow(kNoon.addSecs(7 * 3600));
    // Only the wall clock moved, so the schedule can find the passed time only by rechecking the
    // clock on its slices.
    EXPECT_TRUE(spinUntil([&] { return runs.count() > 0; }));
    EXPECT_EQ(runs.count(), 1);
    EXPECT_FALSE(schedule.due());
    EXPECT_FALSE(QFile::exists(storePath()));

    // Checked again, and the same time asked for again: still one run.
    schedule.check();
    // Asking again for the time that has already run returns no value and schedules nothing.
    EXPECT_FALSE(schedule.request(RunSchedule::secondsOf(kNoon.addSecs(6 * 3600))));
    spin(5 * kSliceMs);
    EXPECT_EQ(runs.count(), 1);
    EXPECT_FALSE(QFile::exists(storePath()));

    // The next time the notifier asks for is kept as usual.
    EXPECT_TRUE(schedule.request(RunSchedule::secondsOf(kNoon.addSecs(13 * 3600))));
    Clock::setNow(kNoon.addSecs(13 * 3600));
    EXPECT_TRUE(spinUntil([&] { return runs.count() > 1; }));
    EXPECT_EQ(runs.count(), 2);
}

TEST_F(RunScheduleTest, ALoginRunStandsForAPassedStoredTime)
{
    const struct
    {
        const char* name;
        QDateTime stored;
        bool loginStart;
        int runs;
    } cases[] = {
        {"passed, login run", kNoon.addSecs(-60), true, 0},
        {"passed, no login run", kNoon.addSecs(-60), false, 1},
        {"still ahead, login run", kNoon.addSecs(3600), true, 0},
    };
    // A login start stands in place of the run for a stored time that has passed, so no signal is
    // emitted; a passed time without a login start runs once; a future time is not run early.
    for (const auto& c : cases) {
        writeStore(c.stored);
        RunSchedule schedule(storePath(), kSliceMs);
        QSignalSpy runs(&schedule, &RunSchedule::runDue);
        schedule.restore(c.loginStart);
        if (c.runs > 0) {
            EXPECT_TRUE(spinUntil([&] { return runs.count() >= c.runs; })) << c.name;
        }
        spin(5 * kSliceMs);
        EXPECT_EQ(runs.count(), c.runs) << c.name;
        // The file survives only while its time is still ahead; a passed time is used up either
        // way.
        EXPECT_EQ(QFile::exists(storePath()), c.stored > kNoon) << c.name;
        // Removed so the next case starts from the store it writes itself.
        QFile::remove(storePath());
    }
}

} // namespace
