/*
 * Launches the service and the notifier as detached processes from a given folder, and runs the
 * start-up question. AskStartService reads AutoDaemonA and shows a yes/no box. Yes calls
 * set_daemon to start and register the service; No stores the setting off through WriteAutoDaemon.
 */
#include "common/services/ServiceControl.h"

#include "common/dialogs/Dialogs.h"
#include "common/settings/ERegistryException.h"
#include "common/settings/TAppSettings.h"
#include "maker/orv_common/orv_common.h"
#include "platform/Launcher.h"
#include "platform/TermSignal.h"

#include <QProcess>

void set_daemon(bool start, const QString& folder)
{
    // The format push and tick count pair with the end and pop below, closed in reverse order.
    ORV_Log_FormatPush(1);
    ORV_Log_BeginTickCount();
    // The service's parameter text is " /regstart" or " /stop"; the blank only separates it
    // from the program name, so the program gets the word itself.
    const QString parameters = start ? QStringLiteral(" /regstart") : QStringLiteral(" /stop");
    Launcher::startDetached(folder + QStringLiteral("/nvkservice"), QProcess::splitCommand(parameters));
    ORV_Log_EndTickCount("set_daemon()", -1);
    ORV_Log_FormatPop(1);
}

QString StartServicePromptText()
{
    return QStringLiteral("开机自动提醒生日服务程序未启动！\r\r"
                          "点击\"是\"按钮：开启开机自动提醒生日服务程序\r"
                          "点击\"否\"按钮：禁用开机自动提醒生日服务程序！");
}

void AskStartService(TAppSettings& settings, const QString& folder)
{
    if (!settings.AutoDaemonA) {
        ORV_Log_Info("the start-up service is disabled (autodaemon off), not asking to start it");
        return;
    }
    const Dialogs::Answer answer =
        Dialogs::instance().ask(StartServicePromptText(), Dialogs::Buttons::YesNo, QStringLiteral("Brivano"));
    // Checked after the box closes, so a SIGTERM that dismissed the box leaves both the service
    // and the setting untouched.
    if (TermSignal::received())
        return;
    if (answer == Dialogs::Answer::Yes) {
        set_daemon(true, folder);
        return;
    }
    // A failed write is only logged. WriteAutoDaemon has already set AutoDaemonA false in memory,
    // so this process does not ask again.
    try {
        settings.WriteAutoDaemon(false);
    } catch (const ERegistryException& e) {
        ORV_Log_Error("storing autodaemon off failed: %s", e.what());
    }
}

bool StartNotifierOnDemand(const QString& folder)
{
    return Launcher::startDetached(folder + QStringLiteral("/BrivalertP"), {QStringLiteral("msg")});
}
