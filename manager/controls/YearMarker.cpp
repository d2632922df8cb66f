/*
 * Caches, for one year, the marks-table entry of each stored birthday. entryOf fills a table cell
 * chosen by calendar, month and day on first use. It gets the value from computeEntry, which asks
 * ObservedBirthday for the day observed in that year.
 */
#include "manager/controls/YearMarker.h"

#include "manager/controls/TDaysCountInfo.h"

#include <cstdlib>

YearMarker::YearMarker(int year) : m_year(year)
{
    // Unknown (-2) differs from -1, the result for no mark, so a day without a mark is cached too.
    for (auto& calendar : m_entries)
        for (auto& month : calendar)
            month.fill(Unknown);
}

std::optional<QDate> YearMarker::markedDay(const ObservedBirthday::Stored& stored, int year)
{
    const std::optional<ObservedBirthday> observed = ObservedBirthday::inYear(stored, year);
    if (!observed || !observed->date.isValid())
        return std::nullopt;
    return observed->date;
}

int YearMarker::computeEntry(const ObservedBirthday::Stored& stored) const
{
    const std::optional<QDate> day = markedDay(stored, m_year);
    return day ? TDaysCountInfo::indexOf(day->month(), day->day()) : -1;
}

int YearMarker::entryOf(const ObservedBirthday::Stored& stored)
{
    // A negative month is the lunar leap form: its absolute value indexes the table and its sign
    // picks the third calendar.
    const int month = std::abs(stored.month);
    if (month > 12 || stored.day < 0 || stored.day > 31)
        return computeEntry(stored); // damaged values are rare: not worth a place
    const std::size_t calendar = stored.gregorian ? 0 : (stored.month < 0 ? 2 : 1);
    int& entry = m_entries[calendar][static_cast<std::size_t>(month)][static_cast<std::size_t>(stored.day)];
    if (entry == Unknown)
        entry = computeEntry(stored);
    return entry;
}
