#pragma once

#include "service/NextRunStore.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <optional>

// The one run time the service keeps, and the moment it falls due.
//
// A clock that was briefly wrong, or a wrong "nt=", must not park the runs: a kept time
// never lies more than a day after the current wall clock. That holds when the time is
// asked for, when it is read back from disk and at every check, so a clock set back after
// the request pulls the run in as well.
//
// The timer that waits for the run counts monotonic time, which stands still while the
// machine is suspended. Waits are therefore cut into short slices, each of which compares
// the wall clock with the due time: a time that passed during a suspend is noticed within
// one slice of the resume.
//
// A due time starts the notifier once: it is forgotten (in memory and on disk) before the
// run is announced, and the same time asked for again after it has run is not kept again.
class RunSchedule : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kLongestWaitSecs = qint64{24} * 60 * 60;
    static constexpr int kWallClockSliceMs = 30000;

    explicit RunSchedule(QString storePath, int wallClockSliceMs = kWallClockSliceMs,
                         QObject* parent = nullptr);

    // Picks up the stored time. `loginStart`: the caller starts the notifier at login, and
    // that run stands for a stored time that has passed.
    void restore(bool loginStart);
    // Keeps a requested run time, at most a day ahead; returns what was kept (nothing for a
    // time that has already run).
    std::optional<QDateTime> request(qint64 secondsSince2012);

    std::optional<QDateTime> due() const { return m_due; }
    QString storePath() const { return m_store.path(); }

    // The latest a run may be kept for, seen from `now`.
    static QDateTime clamp(const QDateTime& requested, const QDateTime& now);
    // The notifier's count of seconds since 2012-01-01 00:00:00 local time, both ways.
    static QDateTime wallClockOf(qint64 secondsSince2012);
    static qint64 secondsOf(const QDateTime& moment);

public slots:
    // Compares the wall clock with the due time; announces a passed time once.
    void check();

signals:
    void runDue();

private:
    void keep(const QDateTime& due);
    void arm();

    NextRunStore m_store;
    QTimer m_timer;
    int m_sliceMs;
    std::optional<QDateTime> m_due;
    std::optional<QDateTime> m_lastRun; // the due time that last started the notifier
};
