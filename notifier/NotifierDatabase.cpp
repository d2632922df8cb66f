#include "notifier/NotifierDatabase.h"

#include "common/database/TADOQuery.h"
#include "common/database/TDM1.h"
#include "common/services/Lunar.h"
#include "common/settings/TAppSettings.h"
#include "maker/orv_common/orv_common.h"
#include "platform/Clock.h"

#include <optional>

namespace NotifierDatabase {

namespace {

std::optional<int> intOf(const TField& field)
{
    if (field.IsNull())
        return std::nullopt;
    return field.AsInteger();
}

} // namespace

QList<BirthdayRow> ReadRows(TADOQuery& query)
{
    QList<BirthdayRow> rows;
    rows.reserve(query.RecordCount());
    const TField name = query.FieldByName(QStringLiteral("FName"));
    const TField year = query.FieldByName(QStringLiteral("BYear"));
    const TField month = query.FieldByName(QStringLiteral("BMonth"));
    const TField day = query.FieldByName(QStringLiteral("BDay"));
    const TField caption = query.FieldByName(QStringLiteral("FCaption"));
    const TField gregorian = query.FieldByName(QStringLiteral("FGregorian"));
    const TField tel1 = query.FieldByName(QStringLiteral("TelNum1"));
    const TField tel2 = query.FieldByName(QStringLiteral("TelNum2"));
    const TField email1 = query.FieldByName(QStringLiteral("EMail1"));
    const TField email2 = query.FieldByName(QStringLiteral("EMail2"));
    const TField card = query.FieldByName(QStringLiteral("cardnum"));
    const TField account = query.FieldByName(QStringLiteral("accountvalue"));
    for (query.First(); !query.Eof(); query.Next()) {
        BirthdayRow row;
        row.name = name.AsString();
        row.year = intOf(year);
        row.month = intOf(month);
        row.day = intOf(day);
        row.caption = caption.AsString();
        row.gregorian = !gregorian.IsNull() && gregorian.AsBoolean();
        row.telNum1 = tel1.AsString();
        row.telNum2 = tel2.AsString();
        row.email1 = email1.AsString();
        row.email2 = email2.AsString();
        row.cardNum = card.AsString();
        row.accountValue = account.IsNull() ? QString() : account.AsString();
        rows.append(row);
    }
    return rows;
}

void RunDueQuery(TDM1& dm, TADOQuery& query, const QString& orderstr)
{
    const QDateTime now = Clock::now();
    const LunarDate lunar = LunarOfDate(now.date());
    dm.GetGSCLNBirthdayQuery(query, now, static_cast<unsigned short>(lunar.year),
                             static_cast<unsigned>(lunar.month), static_cast<unsigned short>(lunar.day),
                             lunar.leap, dm.Settings().NotifyDays, QString(), orderstr);
}

std::function<bool()> QuietRetriesWhileBusy(int retries)
{
    return [left = retries]() mutable {
        if (left <= 0) {
            ORV_Log_Error("db file still busy, giving up this run");
            return false;
        }
        --left;
        return true;
    };
}

} // namespace NotifierDatabase
