#pragma once

#include <QDateTime>
#include <QString>

// The exchange with the background service nvkservice, the same in both programs. Every
// exchange is one message and one reply and blocks the caller for at most its time-out.

// The pipe the service listens on.
inline constexpr char kServicePipeName[] = "\\\\.\\pipe\\nvkservice";

// The reply to `message` (sent in the ANSI code page), or empty when there was none.
QString SendToService(const QString& message, int timeoutMs);

// True when the service acknowledged `message`: a reply "+ok," followed by the message's
// length in characters. Any other outcome is written to the log and gives false.
bool ContactService(const QString& message, int timeoutMs);

// The contact test: is the service there and answering?
bool TestService(int timeoutMs);

// True when `reply` acknowledges a message of `messageLength` characters.
bool IsServiceAcknowledgement(const QString& reply, qsizetype messageLength);

// Seconds from 1 January 2012 00:00:00 to `moment`, both read as local wall-clock times.
qint64 SecondsSince2012(const QDateTime& moment);

// Asks the service to start the notifier at `moment`. Failures show only in the log.
void notifydaemon_time(const QDateTime& moment);
