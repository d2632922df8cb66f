#pragma once

#include <QByteArray>
#include <optional>

// What the service makes of one message from a client.
namespace ServiceMessage {
// "+ok," and the message's length in characters (the message is in the ANSI code page).
QByteArray replyTo(const QByteArray& message);
// The run time of a next-run message "nt=<seconds since 2012>"; nothing for any other
// message or for a value that is not a plausible time.
std::optional<qint64> nextRunOf(const QByteArray& message);
} // namespace ServiceMessage
