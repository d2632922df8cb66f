#pragma once

#include <QString>
#include <optional>

// The values of one row of table BirthDay as the record-file and phone-list writers need
// them. The query adapters fill it from the current row; the line encoders only see this,
// so the byte layout can be checked without a database.
struct BirthdayRow
{
    QString name;             // FName
    std::optional<int> year;  // BYear; empty when the column is null
    std::optional<int> month; // BMonth; negative for a lunar leap month
    std::optional<int> day;   // BDay
    QString caption;          // FCaption, the note
    bool gregorian = false;   // FGregorian; a null column counts as false
    QString telNum1;          // TelNum1, the mobile number
    QString telNum2;          // TelNum2
    QString email1;           // EMail1
    QString email2;           // EMail2, the sex
    QString cardNum;          // cardnum
    QString accountValue;     // accountvalue as decimal text; empty when null
};
