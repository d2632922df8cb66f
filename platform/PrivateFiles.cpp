#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// A file the program has just made gets exactly the private mode. An existing one only loses
// what group and others had: its owner's bits stay as the user set them, so a file the user
// made read-only is not quietly made writable again.
bool restrictOpen(int fd, const struct stat& st, bool justMade)
{
    if (st.st_uid != ::geteuid())
        return false; // root running the program must not take a user's file away from them
    const mode_t privateMode = S_ISDIR(st.st_mode) ? kFolderMode : kFileMode;
    const mode_t wanted = justMade ? privateMode : (st.st_mode & 07777 & ~mode_t(077));
    if ((st.st_mode & 07777) == wanted)
        return true;
    return ::fchmod(fd, wanted) == 0;
}

} // namespace

namespace PrivateFiles {

bool makeFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).absolutePath();
    if (parent != clean && !makeFolder(parent))
        return false;
    const QByteArray name = QFile::encodeName(clean);
    if (::mkdir(name.constData(), kFolderMode) != 0)
        return errno == EEXIST && QFileInfo(clean).isDir();
    // The umask may have taken more than the group and other bits.
    ::chmod(name.constData(), kFolderMode);
    return true;
}

bool restrict(const QString& path)
{
    // Opened without following a link, so a link planted in our folder changes nothing elsewhere.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    const bool ok =
        ::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && restrictOpen(fd, st, false);
    ::close(fd);
    return ok;
}

bool restrict(QFileDevice& file)
{
    const int fd = file.handle();
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        return restrictOpen(fd, st, true);
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void restrictFolderAndFiles(const QString& folder)
{
    if (!restrict(folder))
        return;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink())
            restrict(entry.absoluteFilePath());
    }
}

} // namespace PrivateFiles
