#pragma once

#include "common/exchange/BirthdayRow.h"
#include "notifier/MissedDays.h"
#include "notifier/NotifierStartup.h"
#include "notifier/tlistiteminfo.h"

#include <QDBusConnection>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class TADOQuery;
class TAppSettings;
class TDM1;
class TNVKNotifyF;
class TermSignal;

// One run of the notifier once it holds its single-instance lock and has its application
// and dialogs: settings and first-start steps, the password mode, the database, the due
// query, the reminder window, and the next run time for the service. The due query and the
// window's message loop can be replaced, so that the sequence runs under a test.
class NotifierRun
{
public:
    // Runs the due query into `query` and reads its rows; raises EDatabaseError.
    using DueRowsReader = std::function<QList<BirthdayRow>(TDM1& dm, TADOQuery& query)>;
    // Runs the query for the missed days into `query` and reads its rows; raises EDatabaseError.
    using MissedRowsReader =
        std::function<QList<BirthdayRow>(TDM1& dm, TADOQuery& query, const MissedDays& days)>;
    // Shows the window and returns once it has closed.
    using WindowRunner = std::function<void(TNVKNotifyF& window)>;

    explicit NotifierRun(TermSignal& closeSignal);

    // The reader a run starts with: the due query for today, sorted by month and day.
    static QList<BirthdayRow> ReadDueRows(TDM1& dm, TADOQuery& query);

    static QList<BirthdayRow> ReadMissedRows(TDM1& dm, TADOQuery& query, const MissedDays& days);

    void setDueRowsReader(DueRowsReader reader) { m_readDueRows = std::move(reader); }
    void setMissedRowsReader(MissedRowsReader reader) { m_readMissedRows = std::move(reader); }
    void setWindowRunner(WindowRunner runner) { m_runWindow = std::move(runner); }
    // The bus the desktop notification goes to; the session bus unless set.
    void setDesktopBus(const QDBusConnection& bus) { m_desktopBus = bus; }

    void run(const QStringList& arguments); // the arguments after the program name

private:
    // False when the run did not get as far as the due query.
    bool runReminder(TDM1& dm, TAppSettings& settings, NotifierStartup::ReminderMode mode, bool onDemand);
    // The birthdays of the days since the reminder was last shown; remembers today.
    QList<tlistiteminfo> readMissedBirthdays(TDM1& dm, TADOQuery& query, TAppSettings& settings);

    TermSignal& m_closeSignal;
    DueRowsReader m_readDueRows;
    MissedRowsReader m_readMissedRows;
    WindowRunner m_runWindow;
    std::optional<QDBusConnection> m_desktopBus;
};
