#pragma once

#include <QString>
#include <stdexcept>

// A registry write that did not reach the hive. Raised to the caller of the write;
// reads never raise, they fall back to their defaults.
class ERegistryException : public std::runtime_error
{
public:
    explicit ERegistryException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
