#include "platform/SingleInstance.h"

#include "platform/Paths.h"

#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstance::SingleInstance(const QString& name)
{
    const QString folder = Paths::runtimeDir();
    if (folder.isEmpty())
        return; // no folder we can trust: rather not run than share a lock with a stranger
    m_path = folder + u'/' + name + QStringLiteral(".lock");
    // O_CLOEXEC: a program we start must not inherit, and so keep, our lock.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

QString SingleInstance::channelPath() const
{
    return m_path.chopped(QStringLiteral(".lock").size()) + QStringLiteral(".sock");
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
