/*
 * Copies a BirthdayRow's fields into a page item. An unset month, year or day becomes 0, and
 * notify_date stays null.
 */
#include "notifier/tlistiteminfo.h"

tlistiteminfo::tlistiteminfo(const BirthdayRow& row)
    : FGregorian(row.gregorian), Month(row.month.value_or(0)), Year(row.year.value_or(0)),
      Day(row.day.value_or(0)), fname(row.name), email2(row.email2), telnum1(row.telNum1),
      fcaption(row.caption), cardnum(row.cardNum), accountvalue(row.accountValue)
{
}
