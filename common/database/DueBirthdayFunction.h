#pragma once

#include <QDate>
#include <QString>

struct sqlite3;

// The SQL function BirthdayDue(FGregorian, BMonth, BDay, today, days): 1 when the stored
// birthday's next observed day lies within today .. today + days (today as a Julian day
// number), else 0. It lets the due statement decide each candidate row with the same rule
// the reminder lists and the manager's recent view use, inside the one statement.
class DueBirthdayFunction
{
public:
    // Makes the function known to the connection (once; later calls only check).
    static void install(sqlite3* db);
    // The call for a window, as written into the statement.
    static QString call(const QDate& first, int days);
};
