#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <sys/types.h>

// The framing both ends of the service socket agree on: a 4-byte big-endian length, then
// that many bytes. A frame longer than kMaxFrameBytes is refused without being read, so a
// client cannot make the service buffer megabytes.
namespace PipeFrame {
constexpr quint32 kHeaderBytes = 4;
constexpr quint32 kMaxFrameBytes = 64 * 1024;

QByteArray header(quint32 length);
quint32 lengthOf(const unsigned char* header);

// The socket of a pipe name such as "\\.\pipe\nvkservice": its last component, in the
// runtime folder. Empty for a name without a usable last component.
QString socketPath(const QString& pipeName);

// True when the process at the other end of the connected socket runs as this user;
// *peerPid (optional) receives its process id.
bool peerIsSameUser(int fd, pid_t* peerPid = nullptr);
} // namespace PipeFrame
