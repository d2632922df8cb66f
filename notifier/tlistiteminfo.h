#pragma once

#include "common/records/BirthdayRow.h"
#include "common/services/ObservedBirthday.h"

#include <QDate>
#include <QString>

// One due person on the reminder page.
class tlistiteminfo
{
public:
    tlistiteminfo() = default;
    explicit tlistiteminfo(const BirthdayRow& row); // a null number reads as 0

    int monthMagnitude() const { return Month < 0 ? -Month : Month; }
    bool isLeap() const { return Month < 0; }
    ObservedBirthday::Stored stored() const { return {FGregorian, Month, Day}; }

    QDate notify_date; // Gregorian day of the coming birthday; null when none can be worked out
    bool FGregorian = true;
    int Month = 0; // negative: a lunar leap month
    int Year = 0;  // year of birth, a lunar year for lunar birthdays
    int Day = 0;
    QString fname;
    QString email2; // sex
    QString telnum1;
    QString fcaption;
    QString cardnum;
    QString accountvalue; // carried for the exports, never printed
};
