// BrivdeskP: the manager. Start-up opens the log, takes the single-instance lock (a later
// start asks the running one to come forward and ends), reads the settings, opens the
// database and shows the main window; shutdown releases the window before the data module
// and the data module before the settings.

#include "common/database/TDM1.h"
#include "common/database/TakeOver.h"
#include "common/dialogs/Dialogs.h"
#include "common/dialogs/QtDialogs.h"
#include "common/dialogs/QtTranslation.h"
#include "common/exchange/MailOutbox.h"
#include "common/services/ServiceControl.h"
#include "common/services/ServiceLink.h"
#include "common/settings/LogPaths.h"
#include "common/settings/PathHelpers.h"
#include "common/settings/TAppSettings.h"
#include "maker/orv_common/orv_common.h"
#include "manager/ConnectAtBoundary.h"
#include "manager/FileTypeRegistration.h"
#include "manager/ManagerStartup.h"
#include "manager/TMainF.h"
#include "platform/Clock.h"
#include "platform/InstanceChannel.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "platform/TermSignal.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QSessionManager>
#include <QThread>
#include <QTimer>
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

// The question comes from the event loop, not from inside the socket's signal, and the
// window queues files that arrive while it is busy with another.
void offerLater(TMainF* window, const QString& path)
{
    QTimer::singleShot(
        0, window, [window, path]() { RunAtEventBoundary([&]() { window->OfferImport(path); }, window); });
}

// A later start hands its record file to the running manager. The running one may be
// starting up (not listening yet) or ending (about to let the lock go): keep trying, and
// take over as the running manager once the lock is free, so the path is never lost.
enum class HandOver
{
    Delivered,
    LockFree,
    Failed
};

HandOver handOver(const QString& channelPath, const QString& command, const QString& argument,
                  std::unique_ptr<SingleInstance>& instance)
{
    constexpr int kAttempts = 100;
    constexpr int kPauseMs = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (InstanceChannel::send(channelPath, command, argument))
            return HandOver::Delivered;
        if (argument.isEmpty())
            return HandOver::Failed; // a plain raise is not worth waiting for
        instance = std::make_unique<SingleInstance>(QStringLiteral("nvkmgr"));
        if (instance->acquired())
            return HandOver::LockFree;
        QThread::msleep(kPauseMs);
    }
    return HandOver::Failed;
}

// The record file named by the first argument, made absolute: the running manager has
// another working folder. Qt's own options are not looked at here.
QString firstArgumentPath(int argc, char* argv[])
{
    if (argc < 2 || argv[1][0] == '-')
        return QString();
    return QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath();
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

int runManager(const QString& channelPath, const QString& firstArgument)
{
    TMainF* window = nullptr;
    InstanceChannel channel;
    // Record files handed over before the window exists wait for it.
    QStringList offered;
    if (!firstArgument.isEmpty())
        offered.append(firstArgument);
    QObject::connect(&channel, &InstanceChannel::received,
                     [&window, &offered](const QString& command, const QString& argument) {
                         if (command == QStringLiteral("raise")) {
                             RunAtEventBoundary([&window]() { raiseForAnotherStart(window); }, window);
                         } else if (command == QStringLiteral("import") && !argument.isEmpty()) {
                             ORV_Log_Info("another start of mgr handed over a record file.");
                             RunAtEventBoundary([&window]() { raiseForAnotherStart(window); }, window);
                             if (window && window->isVisible())
                                 offerLater(window, argument);
                             else
                                 offered.append(argument);
                         }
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
        FileTypeRegistration::RegisterFileType(QStringLiteral("ntd"), QStringLiteral("*.ntd"),
                                               QStringLiteral("Brivano生日记录"), Paths::executablePath());
        MailOutbox::removeOld(Clock::now());
        TermSignal sigterm;
        ConnectAtBoundary(&sigterm, &TermSignal::terminateRequested, mainForm.get(),
                          &TMainF::CloseOnTerminate);
        connectSessionManager(*mainForm);
        if (!TestService(kServiceTestTimeoutMs))
            AskStartService(*settings);
        // A stop request that came while the service question was up: never show the window.
        if (!sigterm.requested()) {
            mainForm->show();
            for (const QString& path : std::as_const(offered))
                offerLater(mainForm.get(), path);
            offered.clear();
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
    const QString recordFile = firstArgumentPath(argc, argv);
    auto instance = std::make_unique<SingleInstance>(QStringLiteral("nvkmgr"));
    if (!instance->acquired()) {
        // The running one comes to the front (and offers the file) instead; nothing is
        // shown from here.
        const QString channelPath = instance->channelPath();
        const HandOver result = recordFile.isEmpty()
                                    ? handOver(channelPath, QStringLiteral("raise"), QString(), instance)
                                    : handOver(channelPath, QStringLiteral("import"), recordFile, instance);
        if (result != HandOver::LockFree) {
            if (result == HandOver::Failed && !recordFile.isEmpty())
                ORV_Log_Error("mgr could not hand a record file to the running one.");
            ORV_Log_Info("mgr is already running one instance,so exit.");
            ORV_Log_Close_all();
            return result == HandOver::Failed && !recordFile.isEmpty() ? 1 : 0;
        }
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
        // The installed icon, and the desktop entry a window manager groups the windows under.
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("brivano")));
        QGuiApplication::setDesktopFileName(QStringLiteral("brivano-manager"));
        result = runManager(instance->channelPath(), recordFile);
    }
    ORV_Log_Close_all();
    return result;
}
