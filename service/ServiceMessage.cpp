/*
 * Replies count the message's characters after decoding it, not its bytes; a next-run message is
 * parsed with the store's digit rules after "nt=".
 */
#include "service/ServiceMessage.h"

#include "platform/Gbk.h"
#include "service/NextRunStore.h"

#include <QString>

namespace ServiceMessage {

QByteArray replyTo(const QByteArray& message)
{
    return QByteArrayLiteral("+ok,") + QByteArray::number(Gbk::decode(message).size());
}

std::optional<qint64> nextRunOf(const QByteArray& message)
{
    if (!message.startsWith("nt="))
        return std::nullopt;
    return NextRunStore::parse(message.mid(3));
}

} // namespace ServiceMessage
