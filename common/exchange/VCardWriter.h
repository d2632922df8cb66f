#pragma once

#include "common/records/BirthdayRow.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// Contacts for phones and address books: one vCard 3.0 per person, UTF-8, CR LF, folded
// lines. A Gregorian birthday is the card's BDAY; vCard has no lunar date, so a lunar
// birthday goes into the note in words ("农历生日：闰四月初十").
class VCardWriter
{
public:
    static QByteArray card(const BirthdayRow& row);
    static QByteArray cards(const QList<BirthdayRow>& rows);

    // "农历生日：闰四月初十"; empty for a Gregorian birthday or a month no year has.
    static QString lunarBirthdayNote(const BirthdayRow& row);
    // The stored Gregorian birthday with its year; invalid without a year or for a day no
    // year has.
    static QDate gregorianBirthday(const BirthdayRow& row);
};
