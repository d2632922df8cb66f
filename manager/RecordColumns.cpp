/*
 * Maps each RecordColumn value to its title, BirthDay field and design width through one table
 * indexed by the enum, and decides which columns a title click may sort.
 */
#include "manager/RecordColumns.h"

#include <array>

namespace {

struct ColumnInfo
{
    const char16_t* title;
    const char16_t* field;
    int width;
};

// Entries must stay in enum order, because the accessors index this array directly by column
// number.
const std::array<ColumnInfo, RecordColumnCount> kColumns = {{
    {u"姓名", u"FName", 100},
    {u"生日", u"", 0},
    {u"年", u"BYear", 52},
    {u"月", u"BMonth", 30},
    {u"日", u"BDay", 30},
    {u"提醒方式", u"FGregorian", 80},
    {u"今年年龄", u"TelNum2", 72},
    {u"手机号码", u"TelNum1", -1},
    {u"总积分", u"accountvalue", -1},
    {u"卡号", u"cardnum", -1},
}};

bool inRange(int column)
{
    return column >= 0 && column < RecordColumnCount;
}

} // namespace

namespace RecordColumns {

QString title(int column)
{
    return inRange(column) ? QString::fromUtf16(kColumns[static_cast<size_t>(column)].title) : QString();
}

QString fieldName(int column)
{
    return inRange(column) ? QString::fromUtf16(kColumns[static_cast<size_t>(column)].field) : QString();
}

int width(int column)
{
    return inRange(column) ? kColumns[static_cast<size_t>(column)].width : -1;
}

bool sortable(int column)
{
    // Besides age and phone, the hidden birthday column is unsortable.
    return inRange(column) && column != ColAge && column != ColPhone && column != ColBirth;
}

int validSortColumn(int column)
{
    // e.g. a stored 1, 6 or 12 gives ColName (0); 3 stays 3.
    return sortable(column) ? column : ColName;
}

} // namespace RecordColumns
