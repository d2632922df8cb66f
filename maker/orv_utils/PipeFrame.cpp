/*
 * Frames the service socket traffic: header and lengthOf write and read the 4-byte big-endian
 * length prefix and undo each other, socketPath maps a pipe name to a socket file in the runtime
 * folder, and peerIsSameUser checks the credentials the kernel reports for a connected peer.
 */
#include "maker/orv_utils/PipeFrame.h"

#include "platform/Paths.h"

#include <sys/socket.h>
#include <unistd.h>

namespace PipeFrame {

QByteArray header(quint32 length)
{
    QByteArray h(int(kHeaderBytes), '\0');
    for (int i = 0; i < int(kHeaderBytes); ++i)
        h[i] = char((length >> (8 * (3 - i))) & 0xffu);
    return h;
}

quint32 lengthOf(const unsigned char* header)
{
    return (quint32(header[0]) << 24) | (quint32(header[1]) << 16) | (quint32(header[2]) << 8) |
           quint32(header[3]);
}

QString socketPath(const QString& pipeName)
{
    // Either separator counts; with none, both searches give -1 and the whole name is kept.
    const qsizetype cut =
        qMax(pipeName.lastIndexOf(QLatin1Char('\\')), pipeName.lastIndexOf(QLatin1Char('/')));
    const QString name = pipeName.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    const QString folder = Paths::runtimeDir();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

bool peerIsSameUser(int fd, pid_t* peerPid)
{
    struct ucred cred
    {
    };
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    if (peerPid)
        *peerPid = cred.pid;
    return cred.uid == geteuid();
}

} // namespace PipeFrame
