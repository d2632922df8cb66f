#pragma once

#include <QDate>
#include <QString>

// The due-birthday statement. Day keys fold a month and a day into 70*month+day (a lunar
// leap month adds 35 so it sorts right after its ordinary month); both calendars' windows
// become key ranges, wrapping at the turn of the year.
struct DueBirthdayWindow
{
    QDate first; // Gregorian first day
    QDate last;  // first + lvCountDays
    int lunarYear1 = 0, lunarMonth1 = 1, lunarDay1 = 1, lunarLeap1 = 0;
    int lunarYear2 = 0, lunarMonth2 = 1, lunarDay2 = 1, lunarLeap2 = 0;
};

struct DueBirthdaySql
{
    QString text;        // the statement; a name filter appears as :name
    QString namePattern; // "%" + name + "%" when a name was given, else empty
};

// Builds the statement; the name is bound as :name (LIKE with "\" as escape character, so
// "%", "_" and "\" in the search text match themselves).
DueBirthdaySql BuildDueBirthdaySql(const DueBirthdayWindow& window, const QString& name,
                                   const QString& orderstr);
