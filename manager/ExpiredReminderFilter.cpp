/*
 * Builds the SQL condition for expired auxiliary reminders from today's two date keys, and reopens
 * the record query on it.
 */
#include "manager/ExpiredReminderFilter.h"

#include "common/database/TDM1.h"

namespace ExpiredReminderFilter {

QString condition(const AuxiliaryReminderDates::TodayKeys& keys)
{
    // A record matches when its name holds either marker and its combined year-month-day key lies
    // below today's key of its own calendar kind; lunar records use the absolute month.
    return QStringLiteral("(((%1) OR (%2)) AND ((%3) OR (%4)))")
        .arg(QStringLiteral(" FName LIKE '%辅助%'"), QStringLiteral(" FName LIKE '%100天%'"),
             QStringLiteral("(BYear*70*12 + BMonth*70 + BDay) < ") + QString::number(keys.gregorian) +
                 QStringLiteral(" AND (FGregorian<>0)"),
             QStringLiteral("(BYear*70*12 + ABS(BMonth)*70 + BDay) < ") + QString::number(keys.lunar) +
                 QStringLiteral(" AND (FGregorian=0)"));
}

QString setexpiredaux(TDM1& dm)
{
    QString filter = condition(AuxiliaryReminderDates::todayKeys());
    TADOQuery& q = dm.RecordQuery;
    q.Close();
    q.ClearParams();
    q.SQL = QStringLiteral("select * from BirthDay Where %1").arg(filter);
    q.Open();
    // The scroll event is optional; without one the query is only reopened.
    if (dm.OnTableScroll)
        dm.OnTableScroll(q);
    return filter;
}

} // namespace ExpiredReminderFilter
