#pragma once

#include "common/records/BirthdayRow.h"

#include <QByteArray>
#include <QList>
#include <QString>

class TDM1;

// The records brivano lists: all of them, or those the manager's keyword search finds.
class RecordListing
{
public:
    static QList<BirthdayRow> query(TDM1& dm, const QString& search);

    // One line per record: name, birthday (year-month-day, 闰 for a leap month, 农历 for a
    // lunar birthday), phone, card and note, separated by tabs; line breaks inside a
    // value become blanks.
    static QByteArray text(const QList<BirthdayRow>& rows);
    static QByteArray json(const QList<BirthdayRow>& rows);
    // The record CSV layout, in UTF-8 instead of GBK.
    static QByteArray csv(const QList<BirthdayRow>& rows);
};
