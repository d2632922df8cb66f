/*
 * Exchanges single text messages with the service over its named pipe. SendToService encodes the
 * message as GBK, waits for the reply and decodes it. ContactService checks the reply for "+ok,"
 * followed by the message length. TestService and notifydaemon_time are fixed messages built on
 * ContactService, the latter carrying the seconds since 2012.
 */
#include "common/services/ServiceLink.h"

#include "common/services/Lunar.h"
#include "maker/orv_common/orv_common.h"
#include "maker/orv_datetime/orv_datetime.h"
#include "maker/orv_utils/orv_utils.h"
#include "platform/Gbk.h"

namespace {
constexpr int kReplyBufferBytes = 1025;
const QLatin1String kAckPrefix("+ok,");
} // namespace

QString SendToService(const QString& message, int timeoutMs)
{
    const QByteArray bytes = Gbk::encode(message);
    char reply[kReplyBufferBytes];
    const int rc = sendPipeMessage2Service(bytes.constData(), int(bytes.size()), reply, kReplyBufferBytes,
                                           kServicePipeName, timeoutMs);
    // Zero or a negative result counts as no reply; the empty text then fails any acknowledgement.
    if (rc <= 0)
        return QString();
    // The reply is NUL-terminated or fills the buffer.
    return Gbk::decode(QByteArray(reply, int(qstrnlen(reply, kReplyBufferBytes))));
}

bool IsServiceAcknowledgement(const QString& reply, qsizetype messageLength)
{
    if (!reply.startsWith(kAckPrefix))
        return false;
    bool ok = false;
    qint64 named = reply.mid(kAckPrefix.size()).toLongLong(&ok);
    if (!ok)
        named = 0;
    return named == messageLength;
}

bool ContactService(const QString& message, int timeoutMs)
{
    // The length is counted in QString characters before GBK encoding. Example: "contact_test" has
    // 12, so the reply expected is "+ok,12".
    const qsizetype length = message.size();
    const QString reply = SendToService(message, timeoutMs);
    if (IsServiceAcknowledgement(reply, length))
        return true;
    ORV_Log_Error("Failed to contact notifyserivce:recv is %s", Gbk::encode(reply).constData());
    return false;
}

bool TestService(int timeoutMs)
{
    return ContactService(QStringLiteral("contact_test"), timeoutMs);
}

qint64 SecondsSince2012(const QDateTime& moment)
{
    const qint64 base = EncodeMinuteTime(2012, 1, 1, 0, 0, 0);
    return secondsDelta(MinuteTimeOf(moment), base);
}

void notifydaemon_time(const QDateTime& moment)
{
    ORV_Log_FormatPush(1);
    ORV_Log_BeginTickCount();
    // Example: a moment of 2012-01-01 00:01:00 sends "nt=60".
    ContactService(QStringLiteral("nt=") + QString::number(SecondsSince2012(moment)), 5000);
    ORV_Log_EndTickCount("notifydaemon_time()", -1);
    ORV_Log_FormatPop(1);
}
