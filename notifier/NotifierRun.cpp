#include "notifier/NotifierRun.h"

#include "common/database/EDatabaseError.h"
#include "common/database/TADOQuery.h"
#include "common/database/TDM1.h"
#include "common/database/TakeOver.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/ERegistryException.h"
#include "common/settings/TAppSettings.h"
#include "maker/orv_common/orv_common.h"
#include "notifier/DesktopNotifier.h"
#include "notifier/NotifierDatabase.h"
#include "notifier/TNVKNotifyF.h"
#include "platform/Clock.h"
#include "platform/PrivateFiles.h"
#include "platform/TermSignal.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {

using NotifierStartup::ReminderMode;

// Tries after the first while the manager holds the file, each one the connection's busy
// time-out (10 s) long: about a minute in all.
constexpr int kBusyRetries = 5;

// The error text of a failing statement, shown as the run time would show it.
void ShowDatabaseError(const EDatabaseError& e)
{
    Dialogs::instance().message(Dialogs::Kind::Error, e.Message());
}

// A hive that cannot be written only means the missed days come again on the next start;
// nobody at a reminder that opened by itself should have to answer for that.
void RememberShownDay(TAppSettings& settings, const QDate& today)
{
    try {
        settings.WriteLastShownDay(today);
    } catch (const ERegistryException& e) {
        ORV_Log_Error("storing the last shown day failed: %s", e.what());
    }
}

ReminderNotice NoticeFor(const QList<BirthdayRow>& rows, const QList<tlistiteminfo>& missed, bool locked)
{
    ReminderLists lists = ReminderLists::build(rows, ReminderToday::take());
    lists.fmissed_list = missed;
    return ReminderNotice::of(lists, locked);
}

void ShowUntilClosed(TNVKNotifyF& window)
{
    window.show();
    QApplication::exec();
}

} // namespace

NotifierRun::NotifierRun(TermSignal& closeSignal)
    : m_closeSignal(closeSignal), m_readDueRows(ReadDueRows), m_readMissedRows(ReadMissedRows),
      m_runWindow(ShowUntilClosed)
{
}

QList<BirthdayRow> NotifierRun::ReadDueRows(TDM1& dm, TADOQuery& query)
{
    NotifierDatabase::RunDueQuery(dm, query, QStringLiteral("BMonth,BDay"));
    return NotifierDatabase::ReadRows(query);
}

QList<BirthdayRow> NotifierRun::ReadMissedRows(TDM1& dm, TADOQuery& query, const MissedDays& days)
{
    NotifierDatabase::RunMissedQuery(dm, query, days);
    return NotifierDatabase::ReadRows(query);
}

QList<tlistiteminfo> NotifierRun::readMissedBirthdays(TDM1& dm, TADOQuery& query, TAppSettings& settings)
{
    // The day is remembered once the missed rows are read, so that each of them is listed on
    // one start only; rows that could not be read stay missed for the next run.
    const QDate today = Clock::today();
    const std::optional<MissedDays> days = MissedDays::since(settings.LastShownDay, today);
    QList<BirthdayRow> rows;
    try {
        if (days)
            rows = m_readMissedRows(dm, query, *days);
        RememberShownDay(settings, today);
    } catch (const EDatabaseError& e) {
        if (!e.IsBusy())
            ShowDatabaseError(e);
    }
    return days ? ReminderLists::missedList(rows, *days) : QList<tlistiteminfo>();
}

bool NotifierRun::runReminder(TDM1& dm, TAppSettings& settings, ReminderMode mode, bool onDemand)
{
    TADOQuery startup(&dm.TotalADOConnection);
    try {
        // A probe that the table is there and readable. The query keeps every row it reads,
        // and the due query reads the whole table anyway, so one row is enough here.
        startup.SQL = QStringLiteral("SELECT * FROM BirthDay LIMIT 1");
        startup.Open();
        startup.Close();
    } catch (const EDatabaseError& e) {
        if (e.IsBusy())
            return true; // held by the other program: no reminder now, the next run comes
        ShowDatabaseError(e);
        return false;
    }

    QList<BirthdayRow> rows;
    try {
        rows = m_readDueRows(dm, startup);
    } catch (const EDatabaseError& e) {
        if (!e.IsBusy())
            ShowDatabaseError(e);
        return true;
    }

    const QList<tlistiteminfo> missed = readMissedBirthdays(dm, startup, settings);
    if (rows.isEmpty() && missed.isEmpty()) {
        if (onDemand)
            InfoMessage(QStringLiteral("最近没有人过生日！"));
        return true;
    }
    if (m_closeSignal.requested())
        return true; // asked to close before there was a window to close

    TNVKNotifyF window(settings);
    window.setPswCookie(mode == ReminderMode::Details);
    window.setStartupRows(rows);
    window.setMissedList(missed);
    window.setUnlockHandler([&dm](const QString& password, QList<BirthdayRow>* found) {
        if (!LoadDBShowingErrors(dm, password))
            return false;
        try {
            TADOQuery query(&dm.TotalADOConnection);
            NotifierDatabase::RunDueQuery(dm, query, QString());
            *found = NotifierDatabase::ReadRows(query);
        } catch (const EDatabaseError& e) {
            ShowDatabaseError(e);
        }
        return true;
    });
    QObject::connect(&m_closeSignal, &TermSignal::terminateRequested, &window, &QWidget::close);

    // A reminder that opened by itself also goes to the desktop's notification list, where
    // it stays after the window has closed itself; one asked for is already in front.
    DesktopNotifier desktop(m_desktopBus.value_or(QDBusConnection::sessionBus()));
    if (!onDemand)
        desktop.send(NoticeFor(rows, missed, mode != ReminderMode::Details));
    QObject::connect(&desktop, &DesktopNotifier::viewRequested, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    m_runWindow(window);
    return true;
}

void NotifierRun::run(const QStringList& arguments)
{
    const bool onDemand = NotifierStartup::IsOnDemand(arguments);

    auto settings = std::make_unique<TAppSettings>();
    settings->ReadFromRegistry();
    if (settings->runonce) {
        EnsureDataFolder(*settings);
        MigrateOldVersionData(*settings);
    }
    PrivateFiles::makeFolder(QFileInfo(settings->absoluteDBFileName()).absolutePath());

    const ReminderMode mode = NotifierStartup::ReminderModeOf(settings->haspsw, settings->NoNotifyNoPsw);
    if (mode == ReminderMode::None)
        return; // no reminder: neither the database nor the service hears of this run

    TDM1 dm(*settings);
    dm.RecordQueryFirstRowOnly = true;
    dm.OnDatabaseBusy = NotifierDatabase::QuietRetriesWhileBusy(kBusyRetries);
    bool reachedDueQuery = false;
    if (LoadDBShowingErrors(dm, settings->psw)) {
        dm.OnDatabaseBusy = nullptr; // the unlock of the page is asked for by someone at the window
        reachedDueQuery = runReminder(dm, *settings, mode, onDemand);
    }
    // A file that stayed busy is not a broken one: this run is skipped, the next is due.
    if (reachedDueQuery || dm.GaveUpWhileBusy())
        NotifierStartup::checkandnotifydaemon(*settings, !m_closeSignal.requested());
}
