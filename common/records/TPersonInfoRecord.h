#pragma once

#include "common/records/BirthdayRow.h"

#include <QString>

// One person's values as texts, the form in which record files carry them and the import
// compares them. Members are spelled as the columns they fill.
struct TPersonInfoRecord
{
    QString FName;
    QString BYear;  // decimal
    QString BMonth; // decimal, negative for a lunar leap month
    QString BDay;   // decimal
    bool FGregorian = true;
    QString FCaption;
    QString TelNum1;
    QString TelNum2;
    QString EMail1;
    QString EMail2; // the sex
    QString cardnum;
    QString accountvalue = QStringLiteral("0");

    void Clear() { *this = TPersonInfoRecord(); }
    bool operator==(const TPersonInfoRecord&) const = default;

    // A stored row as the import compares it: numbers as decimal texts (empty when null),
    // contact texts trimmed, a sex other than "男" or "女" dropped.
    static TPersonInfoRecord fromRow(const BirthdayRow& row);
};
