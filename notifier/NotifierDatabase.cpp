/*
 * Wraps the notifier's reads of the database. The two Run helpers fill a query through
 * TDM1::GetGSCLNBirthdayQuery, passing the start day's lunar date beside its Gregorian one.
 * ReadRows then collects the query's rows, and QuietRetriesWhileBusy builds the busy handler that
 * counts down tries.
 */
#include "notifier/NotifierDatabase.h"

#include "common/database/BirthdayRowReader.h"
#include "common/database/TADOQuery.h"
#include "common/database/TDM1.h"
#include "common/services/Lunar.h"
#include "common/settings/TAppSettings.h"
#include "maker/orv_common/orv_common.h"
#include "platform/Clock.h"

namespace NotifierDatabase {

QList<BirthdayRow> ReadRows(TADOQuery& query)
{
    return BirthdayRowReader(query).readAll();
}

void RunDueQuery(TDM1& dm, TADOQuery& query, const QString& orderstr)
{
    const QDateTime now = Clock::now();
    // The lunar date of the same day goes along so that lunar birthdays are measured from today as
    // well.
    const LunarDate lunar = LunarOfDate(now.date());
    dm.GetGSCLNBirthdayQuery(query, now, static_cast<unsigned short>(lunar.year),
                             static_cast<unsigned>(lunar.month), static_cast<unsigned short>(lunar.day),
                             lunar.leap, dm.Settings().NotifyDays, QString(), orderstr);
}

void RunMissedQuery(TDM1& dm, TADOQuery& query, const MissedDays& days)
{
    const LunarDate lunar = LunarOfDate(days.first);
    // The window starts at midnight of the first missed day and reaches count()-1 days ahead;
    // three missed days give a span of 2.
    dm.GetGSCLNBirthdayQuery(query, QDateTime(days.first, QTime(0, 0)),
                             static_cast<unsigned short>(lunar.year), static_cast<unsigned>(lunar.month),
                             static_cast<unsigned short>(lunar.day), lunar.leap, days.count() - 1, QString(),
                             QString());
}

std::function<bool()> QuietRetriesWhileBusy(int retries)
{
    // Each returned function keeps its own countdown: with 5 it answers true five times, then
    // false and logs on every later call.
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
