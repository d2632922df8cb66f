#pragma once

#include <QString>

// The service's command lines.
namespace DaemonCommands {
// Paths the service uses; all follow HOME and XDG_*.
QString socketPath();
QString lockPath();
QString nextRunPath();
QString logPath();
// The notifier: BrivalertP beside the service, unless NVKSERVICE_NOTIFIER names another
// program (the tests' stand-in).
QString notifierProgram();

// Runs the service in this process until SIGTERM/SIGINT. Returns the exit code; a second
// instance ends at once with 0.
int run(bool loginStart);
// "/regstart": registers the start at login and starts the service unless it runs.
int regstart();
// "/stop": removes the registration and stops a running service.
int stop();
} // namespace DaemonCommands
