#pragma once

#include "common/records/BirthdayRow.h"

#include <QDate>
#include <QString>

class TADOQuery;

// What a record form (the main window's detail panel or the new-record dialog) holds,
// read out of its controls. FillRecordFromForm of either window builds one of these and
// hands it to FillRecordFromValues, so the copying rules live in one tested place.
struct RecordFormValues
{
    QString name;
    QString phone;
    QString sex; // the chosen item: "男", "女", "不关心" or empty
    QString card;
    QString points;
    QString note; // as stored: lines joined by CR LF
    bool gregorian = true;
    // False while the date picker is empty: the record's stored date could not be shown,
    // and the user has not chosen another one.
    bool hasDate = false;
    QDate date; // the picker's Gregorian day

    // What the form shows for a stored row: its birthday as the picker's day (no date when
    // StoredBirthDate cannot show it), its sex as stored.
    static RecordFormValues fromRow(const BirthdayRow& row);
    // The stored row with the form's columns taken from the form: name, phone, card, points,
    // sex ("男" or "女", else empty), note and, when the form holds a date that can be stored
    // in its calendar, BYear, BMonth, BDay and FGregorian (a lunar birthday as its lunar
    // year, month and day with a leap month negated).
    BirthdayRow toRow(const BirthdayRow& stored) const;
};

// Whether the form holds a birthday that can be stored in the chosen calendar: the picker
// is not empty, and for a lunar birthday its day lies within the years the lunar calendar
// covers. Saving a form without one would store no date, or a date in the other calendar
// than the form shows.
bool BirthDateUsable(const RecordFormValues& values);

// Copies the values (RecordFormValues::toRow) into the current row of the query, which the
// caller has put into edit or insert state; does not post. Without a date the stored BYear,
// BMonth, BDay and FGregorian are left as they are, so a record that could not be shown
// never receives a date it did not have.
void FillRecordFromValues(TADOQuery& query, const RecordFormValues& values);

// The Gregorian day the date picker shows for a stored birthday (BYear, BMonth, BDay and
// FGregorian of the row), or an invalid QDate when it cannot be shown (a null or zero
// field, an impossible date, a lunar year the calendar does not cover). A lunar day that
// does not exist in its year (the 30th of a 29-day month) moves to the first later year, up
// to 2100, in which it exists.
QDate StoredBirthDate(const BirthdayRow& row);

// The sex item a stored EMail2 selects: the index of the item with exactly that text in
// SexItems(), else -1 (no selection).
int SexItemIndex(const QString& stored);
// "男", "女", "不关心".
QStringList SexItems();
