#pragma once

#include "common/dialogs/EventBoundary.h"

#include <QObject>

// Connects a signal to a member function of receiver that takes no arguments (whatever the
// signal carries is dropped), running it through RunAtEventBoundary: the windows' commands
// reach into the database and the settings, and no error of theirs may unwind into Qt.
template <typename Sender, typename Signal, typename Receiver, typename Method>
QMetaObject::Connection ConnectAtBoundary(Sender* sender, Signal signal, Receiver* receiver, Method method)
{
    return QObject::connect(sender, signal, receiver, [receiver, method](auto&&...) {
        RunAtEventBoundary([receiver, method]() { (receiver->*method)(); }, receiver);
    });
}
