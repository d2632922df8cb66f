#pragma once

#include "common/services/Lunar.h"

#include <QDate>
#include <optional>

// The one day a year on which a person's birthday is kept, and whether it falls due.
//
// Every person has exactly one observed birthday a year. A Gregorian birthday is kept on
// its own day, 29 February on 28 February in a common year. A lunar birthday is kept in
// its month with its leap flag; when the lunar year lacks that leap month, in the ordinary
// month of the same number; when the month lacks day 30, on its day 29.
//
// A stored date that no year has (day 0, day 32, 31 April, lunar day 31) is not a
// birthday, but it keeps a place in its month (the nearest day) so that a damaged record
// surfaces once a year beside its neighbours instead of never; `impossible` marks it.
// A month outside 1..12 has no place at all.
class ObservedBirthday
{
public:
    // As the database stores it: a negative lunar month is a leap month.
    struct Stored
    {
        bool gregorian = true;
        int month = 0;
        int day = 0;
    };

    QDate date;              // the Gregorian day it is kept on
    LunarDate lunar;         // for a lunar birthday, that day in the lunar calendar
    bool substitute = false; // kept on another day than the actual one
    bool impossible = false; // the stored date exists in no year

    // The observed birthday in a Gregorian year (for a Gregorian birthday) or a lunar year
    // (for a lunar one); none when it has no place or lies outside the lunar calendar.
    static std::optional<ObservedBirthday> inYear(const Stored& stored, int year);
    // The first observed birthday on or after `today`: this year's, else next year's.
    static std::optional<ObservedBirthday> next(const Stored& stored, const QDate& today);
    // Due: the next observed birthday lies within today .. today + days.
    static std::optional<ObservedBirthday> due(const Stored& stored, const QDate& today, int days);

private:
    static std::optional<ObservedBirthday> gregorianIn(const Stored& stored, int year);
    static std::optional<ObservedBirthday> lunarIn(const Stored& stored, int lunarYear);
};
