#pragma once

#include <QDateTime>
#include <QStringList>

class TAppSettings;

// The decisions of the notifier's start that need no window and no database.
namespace NotifierStartup {

// Started by the manager's check command: the first argument is exactly "msg".
bool IsOnDemand(const QStringList& arguments); // the arguments after the program name

enum class ReminderMode
{
    Details, // the page with all details
    None,    // no reminder at all: end before the database is opened
    Locked,  // the page waits for the password
};
ReminderMode ReminderModeOf(bool haspsw, int NoNotifyNoPsw);

// The next run: six hours from `now`.
QDateTime NextRunTime(const QDateTime& now);

// Tells the service when to start the notifier again (six hours from now), or offers to
// start the service when it does not answer and the user has not disabled it. A run that
// was asked to close (SIGTERM) passes the time but shows no prompt (mayAsk false).
void checkandnotifydaemon(TAppSettings& settings, bool mayAsk = true);

} // namespace NotifierStartup
