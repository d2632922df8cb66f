#pragma once

#include <QString>

// One person's values as texts, the form in which record files carry them.
struct TPersonInfoRecord
{
    QString name;  // FName
    QString Year;  // BYear, decimal
    QString Month; // BMonth, decimal, negative for a lunar leap month
    QString Day;   // BDay, decimal
    bool Gregorian = true;
    QString Captiona; // FCaption
    QString telnum1;  // TelNum1
    QString TelNum2;
    QString EMail1;
    QString email2; // EMail2, the sex
    QString cardnum;
    QString accountvalue = QStringLiteral("0");

    void Clear() { *this = TPersonInfoRecord(); }
    bool operator==(const TPersonInfoRecord&) const = default;
};
