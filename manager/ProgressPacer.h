#pragma once

#include <QtGlobal>

// When a long job's progress notices are due: none in the first delayMs (a short job
// shows only its result), then at most one per intervalMs, so the receiver repaints
// while the job runs without being flooded by a notice per row.
class ProgressPacer
{
public:
    ProgressPacer(int delayMs, int intervalMs) : m_delayMs(delayMs), m_intervalMs(intervalMs) {}

    // elapsedMs since the job started; true when a notice should go now.
    bool due(qint64 elapsedMs);

private:
    int m_delayMs;
    int m_intervalMs;
    qint64 m_lastNotice = -1;
};
