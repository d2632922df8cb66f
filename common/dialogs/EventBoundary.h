#pragma once

#include "common/dialogs/Dialogs.h"

#include <exception>
#include <utility>

// Qt's event loop must never see an exception: it is not built to unwind through signal
// delivery, and the program would end with nothing on screen. Every entry point the event
// loop calls (a slot, a timer, a signal handler) that reaches into the core runs its body
// through here. An error that escapes the body is shown in an error box and the loop goes on,
// as after any other failed command.
void ReportAtEventBoundary(const QString& text, QObject* owner);

template <typename Body> bool RunAtEventBoundary(Body&& body, QObject* owner = nullptr)
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const std::exception& e) {
        ReportAtEventBoundary(QString::fromUtf8(e.what()), owner);
    } catch (...) {
        ReportAtEventBoundary(QString(), owner);
    }
    return false;
}
