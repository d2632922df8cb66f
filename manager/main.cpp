// BrivdeskP: the manager. Start-up opens the log, takes the single-instance lock (a later
// start asks the running one to come forward and ends), reads the settings, opens the
// database and shows the main window; shutdown releases the window before the data module
// and the data module before the settings.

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
#include "manager/ConnectAtBoundary.h"
#include "manager/ManagerStartup.h"
#include "manager/TMainF.h"
#include "platform/InstanceChannel.h"
#include "platform/SingleInstance.h"
#include "platform/TermSignal.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSessionManager>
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

// Another start of the manager asked for this one. Before the main window exists only a
// box (the password prompt) can be brought forward.
void raiseForAnotherStart(TMainF* window)
{
    if (window && window->isVisible()) {
        ORV_Log_Info("another start of mgr asked for this one, raising its window.");
        window->RaiseFromAnotherStart();
        return;
    }
    ORV_Log_Info("another start of mgr asked for this one before its window was shown.");
    if (QWidget* box = QApplication::activeModalWidget()) {
        box->raise();
        box->activateWindow();
    }
}

// Logout through the session manager: the close query may be asked when the session
// manager lets the program interact; No interaction, or none granted, settles the edit as
// a stop request does.
void connectSessionManager(TMainF& window)
{
    QObject::connect(
        qApp, &QGuiApplication::commitDataRequest, &window,
        [&window](QSessionManager& manager) {
            const bool mayInteract = manager.allowsInteraction();
            bool stay = false;
            RunAtEventBoundary([&]() { stay = !window.CommitSessionData(mayInteract); }, &window);
            if (stay)
                manager.cancel();
            if (mayInteract)
                manager.release();
        },
        Qt::DirectConnection);
}

int runManager(const QString& channelPath)
{
    TMainF* window = nullptr;
    InstanceChannel channel;
    QObject::connect(&channel, &InstanceChannel::received, [&window](const QString& command, const QString&) {
        if (command == QStringLiteral("raise"))
            RunAtEventBoundary([&window]() { raiseForAnotherStart(window); }, window);
    });
    if (!channel.listen(channelPath))
        ORV_Log_Error("mgr cannot listen for later starts at %s", QFile::encodeName(channelPath).constData());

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
        window = mainForm.get();
        TermSignal sigterm;
        ConnectAtBoundary(&sigterm, &TermSignal::terminateRequested, mainForm.get(),
                          &TMainF::CloseOnTerminate);
        connectSessionManager(*mainForm);
        if (!TestService(kServiceTestTimeoutMs))
            AskStartService(*settings);
        // A stop request that came while the service question was up: never show the window.
        if (!sigterm.requested()) {
            mainForm->show();
            QApplication::exec();
        }
        window = nullptr;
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
        // The running one comes to the front instead; nothing is shown from here.
        InstanceChannel::send(instance.channelPath(), QStringLiteral("raise"));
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
        result = runManager(instance.channelPath());
    }
    ORV_Log_Close_all();
    return result;
}
