/*
 * Builds the database layer's exception and answers two questions about it: was the key refused,
 * and did SQLite report the file busy.
 */
#include "common/database/EDatabaseError.h"

EDatabaseError::EDatabaseError(const QString& message, int code, bool passwordError)
    : std::runtime_error(message.toStdString()), m_message(message), m_code(code),
      m_passwordError(passwordError)
{
}

bool EDatabaseError::IsPasswordError() const
{
    return m_passwordError || m_message.contains(QStringLiteral("密码")) ||
           m_message.contains(QStringLiteral("password"), Qt::CaseInsensitive);
}

bool EDatabaseError::IsBusy() const
{
    constexpr int kSqliteBusy = 5; // SQLITE_BUSY; extended codes keep it in the low byte
    return (m_code & 0xff) == kSqliteBusy;
}
