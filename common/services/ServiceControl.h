#pragma once

#include "platform/Paths.h"

#include <QString>

class TAppSettings;

// Starting and stopping the background service, the prompt that offers to start it, and
// the manager's on-demand run of the notifier. The programs sit in one folder; tests pass
// a folder of their own.

// Starts `folder`/nvkservice with " /regstart" (start) or " /stop", detached; does not
// wait for it and does not look at the outcome (the next contact test shows it).
void set_daemon(bool start, const QString& folder = Paths::programFolder());

// The text of the prompt shown when the service does not answer.
QString StartServicePromptText();

// Asks whether to start the service; Yes starts it with registration. No is the choice the
// box names: the start-up service stays disabled, stored as autodaemon off, and the
// question is not asked again while that setting is off. A box dismissed by a stop request
// (SIGTERM) is no answer and changes nothing.
void AskStartService(TAppSettings& settings, const QString& folder = Paths::programFolder());

// "检查最新生日": starts `folder`/BrivalertP with the single argument "msg" and returns at
// once. False when the program could not be started.
bool StartNotifierOnDemand(const QString& folder = Paths::programFolder());
