// BrivalertP: shows whose birthday is today or coming, then tells the service when to run
// it next. Started at login and by the service, or by the manager with "msg".

#include "common/database/EDatabaseError.h"
#include "common/database/TADOQuery.h"
#include "common/database/TDM1.h"
#include "common/database/TakeOver.h"
#include "common/dialogs/Dialogs.h"
#include "common/dialogs/QtDialogs.h"
#include "common/settings/LogPaths.h"
#include "common/settings/PathHelpers.h"
#include "common/settings/TAppSettings.h"
#include "maker/orv_common/orv_common.h"
#include "notifier/NotifierDatabase.h"
#include "notifier/NotifierStartup.h"
#include "notifier/TNVKNotifyF.h"
#include "platform/SingleInstance.h"
#include "platform/TermSignal.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {

using NotifierStartup::ReminderMode;

// The error text of a failing statement, shown as the run time would show it.
void ShowDatabaseError(const EDatabaseError& e)
{
    Dialogs::instance().message(Dialogs::Kind::Error, e.Message());
}

// Runs the due query and, when anyone is due, the reminder window until it closes.
// False when the run did not get as far as the due query.
bool RunReminder(TDM1& dm, TAppSettings& settings, ReminderMode mode, bool onDemand, TermSignal& closeSignal)
{
    TADOQuery startup(&dm.TotalADOConnection);
    try {
        // A probe that the table is there and readable. The query keeps every row it reads,
        // and the due query reads the whole table anyway, so one row is enough here.
        startup.SQL = QStringLiteral("SELECT * FROM BirthDay LIMIT 1");
        startup.Open();
        startup.Close();
    } catch (const EDatabaseError& e) {
        ShowDatabaseError(e);
        return false;
    }

    QList<BirthdayRow> rows;
    try {
        NotifierDatabase::RunDueQuery(dm, startup, QStringLiteral("BMonth,BDay"));
        rows = NotifierDatabase::ReadRows(startup);
    } catch (const EDatabaseError& e) {
        ShowDatabaseError(e);
        return true;
    }

    if (rows.isEmpty()) {
        if (onDemand)
            InfoMessage(QStringLiteral("最近没有人过生日！"));
        return true;
    }
    if (closeSignal.requested())
        return true; // asked to close before there was a window to close

    TNVKNotifyF window(settings);
    window.setPswCookie(mode == ReminderMode::Details);
    window.setStartupRows(rows);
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
    QObject::connect(&closeSignal, &TermSignal::terminateRequested, &window, &QWidget::close);
    window.show();
    QApplication::exec();
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    ORV_Log_QuickInit("ntc", LogPathBytes(NotifierLogPath()).constData(), 0, 1, 0);
    const SingleInstance instance(QStringLiteral("Vekware NVKV2007"));
    if (!instance.acquired()) {
        ORV_Log_Close_all();
        return 0;
    }

    QApplication app(argc, argv);
    QDir::setCurrent(ProgramFolder());
    QtDialogs dialogs;
    Dialogs::install(&dialogs);
    const bool onDemand = NotifierStartup::IsOnDemand(QCoreApplication::arguments().mid(1));

    auto settings = std::make_unique<TAppSettings>();
    settings->ReadFromRegistry();
    if (settings->runonce) {
        EnsureDataFolder(*settings);
        MigrateOldVersionData(*settings);
    }
    QDir().mkpath(QFileInfo(settings->absoluteDBFileName()).absolutePath());

    // SIGTERM closes the reminder window (connected when it exists). Without one it ends
    // any box on screen, so that a stop request never waits for a click.
    TermSignal closeSignal;
    QObject::connect(&closeSignal, &TermSignal::terminateRequested, &app, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->done(QDialog::Rejected);
    });
    const ReminderMode mode = NotifierStartup::ReminderModeOf(settings->haspsw, settings->NoNotifyNoPsw);
    if (mode == ReminderMode::None) {
        settings.reset();
        ORV_Log_Close_all();
        return 0;
    }

    bool reachedDueQuery = false;
    {
        TDM1 dm(*settings);
        dm.RecordQueryFirstRowOnly = true;
        if (LoadDBShowingErrors(dm, settings->psw)) {
            reachedDueQuery = RunReminder(dm, *settings, mode, onDemand, closeSignal);
            if (reachedDueQuery)
                NotifierStartup::checkandnotifydaemon(*settings, !closeSignal.requested());
        }
    }
    Dialogs::install(nullptr);
    settings.reset();
    ORV_Log_Close_all();
    return 0;
}
