// BrivalertP: shows whose birthday is today or coming, then tells the service when to run
// it next. Started at login and by the service, or by the manager with "msg".

#include "common/dialogs/Dialogs.h"
#include "common/dialogs/QtDialogs.h"
#include "common/dialogs/QtTranslation.h"
#include "common/settings/LogPaths.h"
#include "common/settings/PathHelpers.h"
#include "maker/orv_common/orv_common.h"
#include "notifier/NotifierRun.h"
#include "platform/SingleInstance.h"
#include "platform/TermSignal.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QIcon>

int main(int argc, char* argv[])
{
    ORV_Log_QuickInit("ntc", LogPathBytes(NotifierLogPath()).constData(), 0, 1, 0);
    const SingleInstance instance(QStringLiteral("Vekware NVKV2007"));
    if (!instance.acquired()) {
        ORV_Log_Close_all();
        return 0;
    }

    QApplication app(argc, argv);
    InstallQtChineseTranslation();
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("brivano")));
    QDir::setCurrent(ProgramFolder());
    QtDialogs dialogs;
    Dialogs::install(&dialogs);

    // SIGTERM closes the reminder window (connected when it exists). Without one it ends
    // any box on screen, so that a stop request never waits for a click.
    TermSignal closeSignal;
    QObject::connect(&closeSignal, &TermSignal::terminateRequested, &app, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->done(QDialog::Rejected);
    });
    NotifierRun(closeSignal).run(QCoreApplication::arguments().mid(1));

    Dialogs::install(nullptr);
    ORV_Log_Close_all();
    return 0;
}
