#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// One row of table BirthDay: the one shape of a person the programs pass around. Read from
// a query by BirthdayRowReader (common/database); the record files, the phone lists, the
// grids and the reminder lists only see this, so they are checked without a database.
struct BirthdayRow
{
    std::int64_t iid = -1;    // IID; -1 when the query selects none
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
    bool ticked = false;      // multiselcheck
};
