/*
 * Converts between a record form's values and a stored BirthdayRow, and writes those values into a
 * query's fields. fromRow turns the stored year, month, day and calendar into the picker's
 * Gregorian day through StoredBirthDate. toRow goes the other way and turns a lunar choice into
 * lunar fields with LunarOfDate. FillRecordFromValues builds a row with toRow and copies its
 * columns, and BirthDateUsable tells beforehand whether such a date exists.
 */
#include "manager/RecordFormValues.h"

#include "common/database/TADOQuery.h"
#include "common/records/BirthdayColumns.h"
#include "common/services/Lunar.h"

#include <QStringList>
#include <cstdlib>

namespace {

constexpr int kLastLunarYear = 2100;
constexpr int kFirstLunarYear = 1900;

// Only the two exact items survive; "不关心", an empty choice or any other text is stored as empty.
QString storedSex(const QString& chosen)
{
    if (chosen == QStringLiteral("男") || chosen == QStringLiteral("女"))
        return chosen;
    return QString();
}

QDate lunarBirthDate(int year, int month, int day, int leap)
{
    // Outside the lunar calendar's range the first later valid year would be 1900 for
    // every old record: show nothing rather than a date the record never had.
    if (year < kFirstLunarYear || year > kLastLunarYear)
        return QDate();
    // Tries the same month and day in each later year: a 30th of a month that has 29 days in the
    // stored year is tried one year later, and so on up to kLastLunarYear.
    for (int y = year; y <= kLastLunarYear; ++y) {
        try {
            const QDate date = DateOfLunar(y, month, day, leap);
            if (date.isValid())
                return date;
        } catch (const EConvertError&) {
            // this year has no such day; try the next one
        }
    }
    // No year up to kLastLunarYear has that day.
    return QDate();
}

} // namespace

bool BirthDateUsable(const RecordFormValues& values)
{
    if (!values.hasDate || !values.date.isValid())
        return false;
    // A Gregorian date only has to be valid; a lunar one also needs LunarOfDate to convert it,
    // which fails outside the covered years.
    return values.gregorian || !LunarOfDate(values.date).isNull();
}

RecordFormValues RecordFormValues::fromRow(const BirthdayRow& row)
{
    RecordFormValues v;
    v.name = row.name;
    v.phone = row.telNum1;
    v.sex = row.email2;
    v.card = row.cardNum;
    v.points = row.accountValue;
    v.note = row.caption;
    v.gregorian = row.gregorian;
    v.date = StoredBirthDate(row);
    v.hasDate = v.date.isValid();
    return v;
}

BirthdayRow RecordFormValues::toRow(const BirthdayRow& stored) const
{
    BirthdayRow row = stored;
    row.name = name;
    row.telNum1 = phone;
    row.cardNum = card;
    row.accountValue = points;
    row.email2 = storedSex(sex);
    row.caption = note;
    if (hasDate && date.isValid() && gregorian) {
        row.year = date.year();
        row.month = date.month();
        row.day = date.day();
        row.gregorian = true;
    } else if (hasDate && date.isValid()) {
        const LunarDate lunar = LunarOfDate(date);
        // When the day has no lunar equivalent, the stored date and calendar are kept unchanged.
        if (!lunar.isNull()) {
            row.year = lunar.year;
            // A leap month is stored negated: leap month 4 becomes -4, which StoredBirthDate and
            // the grid's month order read back.
            row.month = lunar.leap == 1 ? -lunar.month : lunar.month;
            row.day = lunar.day;
            row.gregorian = false;
        }
    }
    return row;
}

void FillRecordFromValues(TADOQuery& query, const RecordFormValues& values)
{
    using namespace BirthdayColumns;
    // Starting from an empty row keeps the date fields empty unless toRow filled them, and the
    // check below relies on that.
    const BirthdayRow row = values.toRow(BirthdayRow());
    auto field = [&query](QLatin1StringView column) { return query.FieldByName(QString(column)); };
    field(FName).SetAsString(row.name);
    field(TelNum1).SetAsString(row.telNum1);
    field(cardnum).SetAsString(row.cardNum);
    field(accountvalue).SetAsString(row.accountValue);
    field(EMail2).SetAsString(row.email2);
    // toRow leaves the date of the row it starts from (none) when the form holds none.
    if (row.year && row.month && row.day) {
        field(BYear).SetAsInteger(*row.year);
        field(BMonth).SetAsInteger(*row.month);
        field(BDay).SetAsInteger(*row.day);
        field(FGregorian).SetAsBoolean(row.gregorian);
    }
    field(FCaption).SetAsString(row.caption);
}

QDate StoredBirthDate(const BirthdayRow& row)
{
    const int year = row.year.value_or(0);
    const int month = row.month.value_or(0); // negative: a lunar leap month
    const int day = row.day.value_or(0);
    // A zero is treated like a null field, so such a record shows no date.
    if (year == 0 || month == 0 || day == 0)
        return QDate();
    if (row.gregorian) {
        if (month < 0)
            return QDate();
        const QDate date(year, month, day); // invalid when impossible
        // The picker shows four-digit years only.
        return date.isValid() && date.year() >= 100 && date.year() <= 9999 ? date : QDate();
    }
    const int lunarMonth = std::abs(month);
    // Lunar months run 1 to 12 and days 1 to 30; anything else is rejected before conversion.
    if (lunarMonth > 12 || day < 1 || day > 30)
        return QDate();
    // The sign of the stored month becomes the leap flag: -4 converts as month 4 with leap 1.
    return lunarBirthDate(year, lunarMonth, day, month < 0 ? 1 : 0);
}

QStringList SexItems()
{
    return {QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("不关心")};
}

int SexItemIndex(const QString& stored)
{
    // An empty or unrecognised EMail2 matches no item.
    return static_cast<int>(SexItems().indexOf(stored));
}
