/*
 * A table of 372 flags, one per month-and-day slot. The counting worker writes it and the window
 * reads it without a lock.
 */
#include "manager/controls/TDaysCountInfo.h"

int TDaysCountInfo::indexOf(int month, int day)
{
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return -1;
    // Every month has 31 slots whatever its length: 29 February is 31 + 28 = 59, and 31 December
    // is 371, the last slot.
    return (month - 1) * 31 + (day - 1);
}

void TDaysCountInfo::clear()
{
    for (std::atomic<int>& entry : m_entries)
        entry.store(0, std::memory_order_relaxed);
}

void TDaysCountInfo::mark(int entry)
{
    // Out-of-range entries are dropped without marking anything.
    if (entry >= 0 && entry < Size)
        m_entries[static_cast<std::size_t>(entry)].store(1, std::memory_order_relaxed);
}

bool TDaysCountInfo::marked(int month, int day) const
{
    const int entry = indexOf(month, day);
    return entry >= 0 && m_entries[static_cast<std::size_t>(entry)].load(std::memory_order_relaxed) > 0;
}

int TDaysCountInfo::markedCount() const
{
    int count = 0;
    // This counts marked slots, not birthdays: several people on one day count once.
    for (const std::atomic<int>& entry : m_entries)
        count += entry.load(std::memory_order_relaxed) > 0 ? 1 : 0;
    return count;
}
