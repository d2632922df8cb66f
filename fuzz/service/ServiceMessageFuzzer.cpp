// libFuzzer entry for what the service reads from a client: a stream of frames (a 4-byte
// big-endian length, then that many bytes), each message answered as the service answers
// it. A length over the limit ends the stream, as the service drops such a client. The
// reply must be a well-formed "+ok,<n>" frame and a next-run time must be a plausible one.
#include "maker/orv_utils/PipeFrame.h"
#include "service/NextRunStore.h"
#include "service/ServiceMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void answer(const QByteArray& message)
{
    if (const std::optional<qint64> next = ServiceMessage::nextRunOf(message)) {
        if (!NextRunStore::isPlausible(*next))
            std::abort();
    }
    const QByteArray reply = ServiceMessage::replyTo(message);
    const QByteArray frame = PipeFrame::header(quint32(reply.size())) + reply;
    if (!reply.startsWith("+ok,") || PipeFrame::lengthOf(reinterpret_cast<const unsigned char*>(
                                         frame.constData())) != quint32(reply.size()))
        std::abort();
    bool ok = false;
    if (reply.mid(4).toLongLong(&ok) < 0 || !ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* at = reinterpret_cast<const char*>(data);
    std::size_t left = size;
    while (left >= PipeFrame::kHeaderBytes) {
        const quint32 length = PipeFrame::lengthOf(reinterpret_cast<const unsigned char*>(at));
        if (PipeFrame::header(length) != QByteArray(at, PipeFrame::kHeaderBytes))
            std::abort();
        at += PipeFrame::kHeaderBytes;
        left -= PipeFrame::kHeaderBytes;
        if (length > PipeFrame::kMaxFrameBytes || length > left)
            return 0; // refused, or the client went away before the message was complete
        answer(QByteArray(at, qsizetype(length)));
        at += length;
        left -= length;
    }
    return 0;
}
