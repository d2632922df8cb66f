/*
 * Makes the notifier's start-up choices that need no window or database: whether the run was asked
 * for on demand, which reminder mode applies, and the next run time. checkandnotifydaemon logs
 * that time and passes it to the service.
 */
#include "notifier/NotifierStartup.h"

#include "common/services/ServiceControl.h"
#include "common/services/ServiceLink.h"
#include "notifier/NotifierLog.h"
#include "platform/Clock.h"

namespace NotifierStartup {

namespace {

void PassRunTimeToService(TAppSettings& settings, const QDateTime& runTime, bool mayAsk)
{
    // When TestService answers, the run time goes to the service. Otherwise only a run with mayAsk
    // calls AskStartService, so a run that was asked to close never prompts.
    if (TestService(5000))
        notifydaemon_time(runTime);
    else if (mayAsk)
        AskStartService(settings);
}

} // namespace

bool IsOnDemand(const QStringList& arguments)
{
    // The empty check comes first so first() is never called on an empty list; "MSG", or "msg" as
    // a later argument, does not count.
    return !arguments.isEmpty() && arguments.first() == QStringLiteral("msg");
}

ReminderMode ReminderModeOf(bool haspsw, int NoNotifyNoPsw)
{
    // Without a password the details are always shown. With one, 1 gives no reminder, 2 gives
    // details, and any other value, 0 included, locks the page.
    if (!haspsw)
        return ReminderMode::Details;
    if (NoNotifyNoPsw == 1)
        return ReminderMode::None;
    if (NoNotifyNoPsw == 2)
        return ReminderMode::Details;
    return ReminderMode::Locked;
}

QDateTime NextRunTime(const QDateTime& now)
{
    // 360 minutes make 21600 seconds, six hours; the qint64 operand keeps the product wide.
    return now.addSecs(qint64{360} * 60);
}

void checkandnotifydaemon(TAppSettings& settings, bool mayAsk)
{
    NotifierLog::beginSection();
    NotifierLog::info("checkandnotifydaemon <-");
    const QDateTime runTime = NextRunTime(Clock::now());
    NotifierLog::info("checkandnotifydaemon(),no record to notify,force check after 6 hours.");
    const QDate d = runTime.date();
    const QTime t = runTime.time();
    NotifierLog::info("checkandnotifydaemon(),notifydatetime:%d-%d-%d %d:%d:%d", d.year(), d.month(), d.day(),
                      t.hour(), t.minute(), t.second());
    PassRunTimeToService(settings, runTime, mayAsk);
    NotifierLog::endSection("checkandnotifydaemon()");
}

} // namespace NotifierStartup
