#include "cli/CliProgram.h"
#include "cli/StderrDialogs.h"

#include <QCoreApplication>

// brivano: the birthday list for scripts and terminals, over the programs' own core.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brivano"));
    StderrDialogs dialogs;
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return CliProgram().run(arguments);
}
