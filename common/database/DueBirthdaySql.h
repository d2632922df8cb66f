#pragma once

#include <QDate>
#include <QString>

// The due-birthday statement. It selects, through the index on (BMonth, BDay), the few
// rows whose stored month and day could be kept on a day of the window (a cheap superset:
// per stored month one day range, open-ended at a month's first and last day so that
// 29 February, a lunar day 30 and damaged days are caught), and lets BirthdayDue decide
// each of them exactly with the observed-birthday rule (see DueBirthdayFunction).
struct DueBirthdaySql
{
    QString text;        // the statement; a name filter appears as :name
    QString namePattern; // "%" + name + "%" when a name was given, else empty
};

// The rows due from `first` to `days` days later, both ends included. The name is bound as
// :name (LIKE with "\" as escape character, so "%", "_" and "\" in the search text match
// themselves); orderstr is an ORDER BY list written by the program.
DueBirthdaySql BuildDueBirthdaySql(const QDate& first, int days, const QString& name,
                                   const QString& orderstr);
