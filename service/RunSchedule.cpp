/*
 * Converts the notifier's seconds-since-2012 counts into local wall-clock times and back with the
 * shared minute-time functions, and keeps at most one due time, mirrored on disk. restore and
 * request both go through keep, which clamps the time to a day ahead, saves it and arms the
 * single-shot timer. check, fired by that timer, either arms another slice or, once the wall clock
 * has reached the due time, forgets the time and emits runDue. m_lastRun holds the time that last
 * ran, so the same time requested again is not kept.
 */
#include "service/RunSchedule.h"

#include "maker/orv_common/orv_common.h"
#include "maker/orv_datetime/orv_datetime.h"
#include "platform/Clock.h"

#include <QFile>

namespace {

int64_t baseValue()
{
    return EncodeMinuteTime(2012, 1, 1, 0, 0, 0);
}

QByteArray isoText(const QDateTime& moment)
{
    return moment.toString(Qt::ISODate).toLatin1();
}

} // namespace

RunSchedule::RunSchedule(QString storePath, int wallClockSliceMs, QObject* parent)
    : QObject(parent), m_store(std::move(storePath)), m_sliceMs(qMax(1, wallClockSliceMs))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RunSchedule::check);
}

QDateTime RunSchedule::clamp(const QDateTime& requested, const QDateTime& now)
{
    const QDateTime latest = now.addSecs(kLongestWaitSecs);
    return requested > latest ? latest : requested;
}

QDateTime RunSchedule::wallClockOf(qint64 secondsSince2012)
{
    // The inverse of the notifier's count, with the same minute-time functions.
    const int64_t value = IncSecond(baseValue(), secondsSince2012);
    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // A decode result of 0 gives the end of year 9999, which keep then clamps to a day ahead.
    if (DecodeMinuteTime(value, &y, &mo, &d, &h, &mi, &s) == 0)
        return QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59));
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

qint64 RunSchedule::secondsOf(const QDateTime& moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    const int64_t value = EncodeMinuteTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    return secondsDelta(value, baseValue());
}

void RunSchedule::restore(bool loginStart)
{
    bool corrupt = false;
    const std::optional<qint64> stored = m_store.load(&corrupt);
    if (corrupt) {
        ORV_Log_Error("nvkservice: next run file %s is unreadable, ignored",
                      QFile::encodeName(m_store.path()).constData());
        m_store.clear();
    }
    if (!stored)
        return;
    const QDateTime when = wallClockOf(*stored);
    // Only a login start drops a passed time; otherwise keep arms a zero timeout and check
    // announces it at once.
    if (loginStart && when <= Clock::now()) {
        // Missed while the user was away; the login run stands for it.
        m_lastRun = when;
        // Setting m_lastRun as well makes a later request for the same time refused.
        m_store.clear();
        return;
    }
    keep(when);
}

std::optional<QDateTime> RunSchedule::request(qint64 secondsSince2012)
{
    const QDateTime asked = wallClockOf(secondsSince2012);
    // After the 08:00 run, another request for 08:00 is refused; any other time replaces the kept
    // one.
    if (m_lastRun && asked == *m_lastRun) {
        ORV_Log_Info("nvkservice: %s has run already, not kept again", isoText(asked).constData());
        return std::nullopt;
    }
    keep(asked);
    return m_due;
}

void RunSchedule::keep(const QDateTime& due)
{
    const QDateTime kept = clamp(due, Clock::now());
    // Example: a time three days ahead, asked at noon, is kept for noon tomorrow.
    if (kept != due)
        ORV_Log_Info("nvkservice: next run %s is more than a day ahead, kept at %s", isoText(due).constData(),
                     isoText(kept).constData());
    m_due = kept;
    // A failed save is only logged; the time stays armed in memory.
    if (!m_store.save(secondsOf(kept)))
        ORV_Log_Error("nvkservice: cannot write %s", QFile::encodeName(m_store.path()).constData());
    ORV_Log_Info("nvkservice: next run at %s", isoText(kept).constData());
    arm();
}

void RunSchedule::arm()
{
    if (!m_due) {
        m_timer.stop();
        return;
    }
    const qint64 left = Clock::now().msecsTo(*m_due);
    // The timer covers at most one slice: a due time two hours away fires after 30 s for another
    // comparison, and a passed one fires at 0 ms.
    m_timer.start(int(qBound(qint64(0), left, qint64(m_sliceMs))));
}

void RunSchedule::check()
{
    if (!m_due)
        return;
    const QDateTime now = Clock::now();
    if (now < *m_due) {
        // A clock set back since the time was kept leaves it too far ahead.
        if (clamp(*m_due, now) != *m_due)
            keep(*m_due);
        else
            arm();
        return;
    }
    // Forgotten before it is announced, so that neither a second check nor a restart of
    // the service can start the notifier a second time for it.
    m_lastRun = m_due;
    m_due.reset();
    m_timer.stop();
    m_store.clear();
    emit runDue();
}
