#pragma once

#include "common/records/BirthdayRow.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Birthdays for calendar programs: one iCalendar (RFC 5545) file, UTF-8, CR LF, folded.
//
// A Gregorian birthday is one all-day event repeating every year. 29 February repeats
// with RFC 7529's RSCALE=GREGORIAN and SKIP=BACKWARD, which keeps it on 28 February in a
// common year, the day the reminder keeps it on. Calendar programs cannot repeat on a
// lunar rule, so a lunar birthday is one event per lunar year for the coming years, each
// on that year's observed day (ObservedBirthday). Every event has an alarm NotifyDays
// days ahead and a UID made from the record's key (and the lunar year), so importing a
// newer file updates the events instead of doubling them.
class ICalendarWriter
{
public:
    struct Options
    {
        QDate today;        // the lunar events start with the birthday on or after it
        int years = 10;     // lunar years written per lunar birthday
        int notifyDays = 5; // the alarm this many days ahead
        QDateTime stamp;    // DTSTAMP, the time of the export
    };

    // The unfolded content lines of one person's events (none for a day no year has).
    static QStringList events(const BirthdayRow& row, const Options& options);
    // `eventCount` and `peopleCount` (optional) receive the events written and the people
    // they belong to; a record whose date no year has gets none.
    static QByteArray calendar(const QList<BirthdayRow>& rows, const Options& options,
                               int* eventCount = nullptr, int* peopleCount = nullptr);

    static QString uid(const BirthdayRow& row, int lunarYear = 0);

private:
    static QStringList gregorianEvent(const BirthdayRow& row, const Options& options);
    static QStringList lunarEvents(const BirthdayRow& row, const Options& options);
    static QStringList event(const QString& uid, const QDate& day, const QString& summary,
                             const QString& description, const QString& rrule, const Options& options);
    static QString description(const BirthdayRow& row, const QString& extra);
};
