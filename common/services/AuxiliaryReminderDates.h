#pragma once

#include <QDate>
#include <QDateTime>
#include <optional>

// The days of a newborn's auxiliary reminders (the hundredth day, a number of months after
// the birth) and the day keys that tell an expired one.
//
// A birth is taken as the database stores it: a Gregorian date, or a lunar date whose
// negative month is a leap month. A stored date that cannot be converted (a zero field, an
// impossible day, a lunar year outside 1900..2100, day 30 in a month that has 29) has no
// reminders at all: a reminder made from it would carry a date the person never had.
class AuxiliaryReminderDates
{
public:
    struct Stored
    {
        bool gregorian = true;
        int year = 0;
        int month = 0; // negative: a lunar leap month
        int day = 0;

        bool operator==(const Stored&) const = default;
    };

    struct Target
    {
        QDate day;     // the Gregorian day the reminder falls on
        Stored stored; // the reminder's date as the record stores it

        bool operator==(const Target&) const = default;
    };

    // The Gregorian day of the stored birth; invalid when it cannot be converted.
    static QDate birthDay(const Stored& birth);
    // The hundredth day, the day of birth counted as the first (birth + 99 days); always a
    // Gregorian date, whatever the birth's calendar.
    static std::optional<Target> hundredDays(const Stored& birth);
    // `months` months after the birth in the birth's own calendar. Gregorian: calendar
    // months, a day the target month lacks becomes its last day. Lunar: lunar months, a leap
    // month counting as a month of its own, as the lunar calendar library steps them.
    static std::optional<Target> monthsLater(const Stored& birth, int months);

    // Whether the reminder's day is over for creating it: the current time (Clock) is later
    // than the day's midnight, so the day itself counts as passed once it has begun.
    static bool hasPassed(const QDate& day);

    // The expired filter's key of a date, year × 840 + month × 70 + day (840 = 70 × 12),
    // which orders dates as the table's columns can compute it.
    static qint64 dayKey(int year, int month, int day);
    // Today's keys (Clock): of the Gregorian date, and of the lunar date with the month
    // without its leap mark.
    struct TodayKeys
    {
        qint64 gregorian = 0;
        qint64 lunar = 0;
    };
    static TodayKeys todayKeys();
};
