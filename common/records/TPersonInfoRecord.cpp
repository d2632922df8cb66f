/*
 * Converts a stored BirthdayRow into the text form the import compares with a file's record.
 */
#include "common/records/TPersonInfoRecord.h"

namespace {

QString decimal(const std::optional<int>& value)
{
    return value ? QString::number(*value) : QString();
}

} // namespace

TPersonInfoRecord TPersonInfoRecord::fromRow(const BirthdayRow& row)
{
    TPersonInfoRecord r;
    r.FName = row.name;
    r.BYear = decimal(row.year);
    r.BMonth = decimal(row.month);
    r.BDay = decimal(row.day);
    r.FCaption = row.caption;
    r.TelNum1 = row.telNum1;
    r.TelNum2 = row.telNum2;
    // A null points column gives empty text here, not the struct's default "0".
    r.accountvalue = row.accountValue;
    r.FGregorian = row.gregorian;
    r.EMail1 = row.email1.trimmed();
    r.EMail2 = row.email2.trimmed();
    // Any other value, including blank text, is cleared, so stray sex text never makes two records
    // differ.
    if (r.EMail2 != QStringLiteral("男") && r.EMail2 != QStringLiteral("女"))
        r.EMail2.clear();
    r.cardnum = row.cardNum.trimmed();
    return r;
}
