#pragma once

#include "common/services/ObservedBirthday.h"

#include <QDate>
#include <array>
#include <optional>

// Where the year calendar marks a person: on the observed birthday of the displayed year,
// the same rule the reminders follow. A Gregorian birthday is taken in that Gregorian
// year, a lunar one in the lunar year of that number; a birthday late in the lunar year
// that falls in January or February of the next Gregorian year is marked on that day of
// the displayed calendar (only month and day are marked). Outside the lunar calendar's
// years a lunar birthday has no mark.
//
// One marker serves one year and remembers each stored month and day it has seen, since
// a count meets the same few hundred of them over and over.
class YearMarker
{
public:
    explicit YearMarker(int year);

    int year() const { return m_year; }
    // The day marked for a stored birthday (its year is the Gregorian year the day falls
    // in), or none.
    static std::optional<QDate> markedDay(const ObservedBirthday::Stored& stored, int year);
    // The marks table entry (TDaysCountInfo::indexOf) for a stored birthday, or -1.
    int entryOf(const ObservedBirthday::Stored& stored);

private:
    static constexpr int Unknown = -2;
    int computeEntry(const ObservedBirthday::Stored& stored) const;

    int m_year;
    // By calendar and leap flag (Gregorian, lunar, lunar leap), month 1..12, day 0..31.
    std::array<std::array<std::array<int, 32>, 13>, 3> m_entries;
};
