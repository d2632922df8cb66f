// BrivdeskP: the manager. Start-up opens the log, takes the single-instance lock, reads the
// settings, opens the database and shows the main window; shutdown releases the window
// before the data module and the data module before the settings.

#include "common/database/TDM1.h"
#include "common/database/TakeOver.h"
#include "common/dialogs/Dialogs.h"
#include "common/dialogs/QtDialogs.h"
#include "common/dialogs/QtTranslation.h"
#include "common/services/ServiceControl.h"
#include "common/services/ServiceLink.h"
#include "common/settings/LogPaths.h"
#include "common/settings/PathHelpers.h"
#include "common/settings/TAppSettings.h"
#include "maker/orv_common/orv_common.h"
#include "manager/ManagerStartup.h"
#include "manager/TMainF.h"
#include "platform/SingleInstance.h"
#include "platform/TermSignal.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <memory>

namespace {

constexpr int kServiceTestTimeoutMs = 3000;

// Without any display Qt would abort with a platform-plugin error; say what to do instead.
bool haveDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void warnWhenServiceProgramIsMissing()
{
    if (QFileInfo::exists(ProgramFolder() + QStringLiteral("/nvkservice")))
        return;
    Dialogs::instance().message(Dialogs::Kind::Plain, ManagerStartup::MissingServiceText(),
                                QStringLiteral("Brivano"));
}

void runFirstStartSteps(const TAppSettings& settings)
{
    if (!settings.runonce)
        return;
    EnsureDataFolder(settings);
    MigrateOldVersionData(settings);
}

int runManager()
{
    QDir::setCurrent(ProgramFolder());
    QtDialogs dialogs;
    Dialogs::install(&dialogs);
    warnWhenServiceProgramIsMissing();

    auto settings = std::make_unique<TAppSettings>();
    settings->ReadFromRegistry();
    runFirstStartSteps(*settings);
    ManagerStartup::EnsureDatabaseFolder(*settings);

    auto dm = std::make_unique<TDM1>(*settings);
    QString password;
    if (ManagerStartup::StartupPassword(*settings, &password) && LoadDBShowingErrors(*dm, password)) {
        auto mainForm = std::make_unique<TMainF>(*dm);
        TermSignal sigterm;
        QObject::connect(&sigterm, &TermSignal::terminateRequested, mainForm.get(),
                         &TMainF::CloseOnTerminate);
        if (!TestService(kServiceTestTimeoutMs))
            AskStartService();
        // A stop request that came while the service question was up: never show the window.
        if (!sigterm.requested()) {
            mainForm->show();
            QApplication::exec();
        }
        mainForm.reset(); // the window and its workers go before the data module
    }
    dm.reset();
    settings.reset();
    Dialogs::install(nullptr);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    ORV_Log_QuickInit("ntc", LogPathBytes(ManagerLogPath()).constData(), 0, 1, 0);
    const SingleInstance instance(QStringLiteral("nvkmgr"));
    if (!instance.acquired()) {
        ORV_Log_Info("mgr is already running one instance,so exit.");
        ORV_Log_Close_all();
        return 0;
    }
    if (!haveDisplay()) {
        std::fputs("BrivdeskP needs a graphical display. Without one, run it under a virtual display, "
                   "for example: xvfb-run -a BrivdeskP\n",
                   stderr);
        ORV_Log_Close_all();
        return 1;
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        InstallQtChineseTranslation();
        result = runManager();
    }
    ORV_Log_Close_all();
    return result;
}
