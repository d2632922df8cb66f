#pragma once

#include <array>
#include <atomic>

// The day marks of the displayed year: 12 months of 31 entries, entry (month - 1) * 31 +
// (day - 1) above 0 when somebody's birthday falls on that day.
//
// The counting worker writes the table while the window thread reads it for drawing,
// without a lock. Each entry is an atomic, so the sharing is defined behaviour; relaxed
// order is enough because an entry only ever changes between 0 and 1 and a drawing made
// meanwhile may show any mix of them (the marks found so far). The worker's finished
// notice reaches the window through the event queue, which orders the final state.
class TDaysCountInfo
{
public:
    static constexpr int Size = 372;

    // The entry of a month and day, or -1 outside 1..12 and 1..31.
    static int indexOf(int month, int day);

    void clear();
    void mark(int entry);
    bool marked(int month, int day) const;
    int markedCount() const;

private:
    std::array<std::atomic<int>, Size> m_entries{};
};
