#pragma once

#include <QString>
#include <stdexcept>

// The one error type of the database layer. It carries SQLite's own message and result
// code, so that callers can show the provider's text and tell a rejected key apart from
// every other failure.
class EDatabaseError : public std::runtime_error
{
public:
    explicit EDatabaseError(const QString& message, int code = 1, bool passwordError = false);

    QString Message() const { return m_message; }
    // The SQLite result code (extended where SQLite gave one).
    int ErrorCode() const { return m_code; }
    // The key was rejected, or the file is not a database we can read with it: the
    // stand-in for the provider's authentication failure.
    bool IsPasswordError() const;
    // The other program still held the file when the busy time-out ran out: the file is
    // fine, only not free yet.
    bool IsBusy() const;

private:
    QString m_message;
    int m_code;
    bool m_passwordError;
};
