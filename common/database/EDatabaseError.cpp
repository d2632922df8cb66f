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
