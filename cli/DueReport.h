#pragma once

#include "common/records/BirthdayRow.h"
#include "notifier/ReminderToday.h"
#include "notifier/tlistiteminfo.h"

#include <QByteArray>
#include <QList>
#include <QString>

class TDM1;

// The due list of brivano: the rows the due query selects, sorted into today's and the
// coming birthdays by the notifier's own list building, with the notifier's texts.
class DueReport
{
public:
    struct Entry
    {
        tlistiteminfo item;
        bool today = false;
        QString dateText; // as on the reminder page, with the age
    };

    // Runs the due query from `date` for `days` days.
    static DueReport query(TDM1& dm, const QDate& date, int days);
    static DueReport of(const QList<BirthdayRow>& rows, const QDate& date, int days);

    // Headings and one paragraph per person, as the reminder page lists them.
    QString text() const;
    // One object: the first day, the days, and the people (today's first).
    QByteArray json() const;

    const QList<Entry>& entries() const { return m_entries; }

private:
    ReminderToday m_today;
    int m_days = 0;
    QList<Entry> m_entries;
};
