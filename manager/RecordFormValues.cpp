#include "manager/RecordFormValues.h"

#include "common/database/TADOQuery.h"
#include "common/services/Lunar.h"

#include <QStringList>
#include <cstdlib>

namespace {

constexpr int kLastLunarYear = 2100;
constexpr int kFirstLunarYear = 1900;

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
    for (int y = year; y <= kLastLunarYear; ++y) {
        try {
            const QDate date = DateOfLunar(y, month, day, leap);
            if (date.isValid())
                return date;
        } catch (const EConvertError&) {
            // this year has no such day; try the next one
        }
    }
    return QDate();
}

} // namespace

bool BirthDateUsable(const RecordFormValues& values)
{
    if (!values.hasDate || !values.date.isValid())
        return false;
    return values.gregorian || !LunarOfDate(values.date).isNull();
}

void FillRecordFromValues(TADOQuery& query, const RecordFormValues& values)
{
    int year = 0;
    int month = 0;
    int day = 0;
    bool haveDate = values.hasDate && values.date.isValid();
    if (haveDate && values.gregorian) {
        year = values.date.year();
        month = values.date.month();
        day = values.date.day();
    } else if (haveDate) {
        const LunarDate lunar = LunarOfDate(values.date);
        haveDate = !lunar.isNull();
        year = lunar.year;
        month = lunar.leap == 1 ? -lunar.month : lunar.month;
        day = lunar.day;
    }
    query.FieldByName(QStringLiteral("FName")).SetAsString(values.name);
    query.FieldByName(QStringLiteral("TelNum1")).SetAsString(values.phone);
    query.FieldByName(QStringLiteral("cardnum")).SetAsString(values.card);
    query.FieldByName(QStringLiteral("accountvalue")).SetAsString(values.points);
    query.FieldByName(QStringLiteral("EMail2")).SetAsString(storedSex(values.sex));
    if (haveDate) {
        query.FieldByName(QStringLiteral("BYear")).SetAsInteger(year);
        query.FieldByName(QStringLiteral("BMonth")).SetAsInteger(month);
        query.FieldByName(QStringLiteral("BDay")).SetAsInteger(day);
        query.FieldByName(QStringLiteral("FGregorian")).SetAsBoolean(values.gregorian);
    }
    query.FieldByName(QStringLiteral("FCaption")).SetAsString(values.note);
}

QDate StoredBirthDate(const StoredBirth& birth)
{
    if (birth.year == 0 || birth.month == 0 || birth.day == 0)
        return QDate();
    if (birth.gregorian) {
        if (birth.month < 0)
            return QDate();
        const QDate date(birth.year, birth.month, birth.day); // invalid when impossible
        // The picker shows four-digit years only.
        return date.isValid() && date.year() >= 100 && date.year() <= 9999 ? date : QDate();
    }
    const int month = std::abs(birth.month);
    if (month > 12 || birth.day < 1 || birth.day > 30)
        return QDate();
    return lunarBirthDate(birth.year, month, birth.day, birth.month < 0 ? 1 : 0);
}

QStringList SexItems()
{
    return {QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("不关心")};
}

int SexItemIndex(const QString& stored)
{
    return static_cast<int>(SexItems().indexOf(stored));
}
