/*
 * Spaces progress notices: none up to the delay, then one per interval.
 */
#include "manager/ProgressPacer.h"

bool ProgressPacer::due(qint64 elapsedMs)
{
    if (elapsedMs <= m_delayMs)
        return false;
    if (m_lastNotice >= 0 && elapsedMs - m_lastNotice < m_intervalMs)
        return false;
    m_lastNotice = elapsedMs;
    return true;
}
