#include "platform/RegistryHive.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Upper bound of the lock wait: the loop below counts 2 ms per failed try and gives up once that
// count reaches this value, so time spent in the flock calls themselves is not counted.
constexpr int kLockWaitMs = 10000;

// Builds "what: <system text>" from the errno current at the call.
QString sysError(const QString& what)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Holds the hive's lock file for one read-modify-write.
class LockGuard
{
public:
    // Opens the lock file, creating it as 0600, and polls a non-blocking exclusive flock instead
    // of blocking, so a holder that never lets go makes this writer fail after kLockWaitMs rather
    // than hang. Any error other than "would block" or an interruption ends the wait at once; on
    // failure m_fd is -1 and held() is false.
    explicit LockGuard(const QString& path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        for (int waited = 0; ::flock(m_fd, LOCK_EX | LOCK_NB) != 0; waited += 2) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= kLockWaitMs) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~LockGuard()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing drops the flock
    }
    // A copy would close the same descriptor a second time.
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// write() may take fewer bytes than asked, so this loops until all are written; an interrupted
// call is retried, while an error or a zero-byte write gives false.
bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Temporary files a writer killed mid-write left beside the hive. Every writer holds the
// hive's lock while its temporary file exists, so under the lock none of them is in use.
void removeStaleTemporaries(const QString& hivePath)
{
    // The pattern matches the names save() gives its temporaries: the hive's file name, ".tmp-",
    // then the six characters mkostemp filled in.
    const QFileInfo hive(hivePath);
    QDir folder = hive.absoluteDir();
    const QStringList stale = folder.entryList({hive.fileName() + QStringLiteral(".tmp-*")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : stale)
        folder.remove(name);
}

// Syncing the folder makes the rename's new directory entry durable; when the folder cannot be
// opened this is skipped, since the file's own data was already synced.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// Only LocalMachine is opened read only.
RegistryHive::RegistryHive(Root root)
    : RegistryHive(filePath(root), rootName(root), root == Root::LocalMachine)
{
}

RegistryHive::RegistryHive(const QString& filePath, const QString& rootName, bool readOnly)
    : m_path(filePath), m_root(rootName), m_readOnly(readOnly)
{
}

QString RegistryHive::rootName(Root root)
{
    switch (root) {
    case Root::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case Root::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case Root::LocalMachine:
        break;
    }
    return QStringLiteral("HKEY_LOCAL_MACHINE");
}

// CurrentUser and ClassesRoot live in the user's config home, as "<config
// home>/brivano/HKEY_CURRENT_USER.reg". LocalMachine takes the first config folder that already
// holds its file; when none does, it names the path in the first folder, which read() then treats
// as an empty hive.
QString RegistryHive::filePath(Root root)
{
    const QString name = QStringLiteral("/brivano/") + rootName(root) + QStringLiteral(".reg");
    if (root != Root::LocalMachine)
        return Paths::configHome() + name;
    const QStringList dirs = Paths::configDirs();
    for (const QString& dir : dirs) {
        if (QFileInfo::exists(dir + name))
            return dir + name;
    }
    return dirs.value(0) + name; // absent: reads as empty
}

// Leading and trailing backslashes are stripped and the root put in front, so "\Software\X\"
// becomes "HKEY_CURRENT_USER\Software\X" and an empty key names the root itself.
QString RegistryHive::fullPath(const QString& key) const
{
    QString k = key;
    while (k.startsWith(u'\\'))
        k.remove(0, 1);
    while (k.endsWith(u'\\'))
        k.chop(1);
    return k.isEmpty() ? m_root : m_root + u'\\' + k;
}

// A missing file is not damage: it reads as empty with *damaged false. A file that cannot be
// opened, or whose non-blank content fails to parse, reads as empty with *damaged true; a file of
// only whitespace reads as empty and undamaged.
RegistryData RegistryHive::read(bool* damaged) const
{
    RegistryData data;
    bool bad = false;
    QFile file(m_path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            bad = true;
        } else {
            const QByteArray bytes = file.readAll();
            bad = !bytes.trimmed().isEmpty() && !RegistryText::parse(bytes, &data);
        }
    }
    if (damaged)
        *damaged = bad;
    return data;
}

std::optional<RegistryKeyData> RegistryHive::readKey(const QString& key) const
{
    const RegistryData data = read();
    if (const RegistryKeyData* k = data.find(fullPath(key)))
        return *k;
    return std::nullopt;
}

bool RegistryHive::update(const QString& key, const QList<RegistryValue>& values,
                          const QStringList& removeNames)
{
    // A line break in a key or value name cannot be written in the export format; it
    // would make the whole file unreadable, so such a write is refused up front.
    auto breaksLine = [](const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); };
    bool bad = breaksLine(key) || std::any_of(values.begin(), values.end(),
                                              [&](const RegistryValue& v) { return breaksLine(v.name); });
    if (bad) {
        m_error = QStringLiteral("a key or value name holds a line break");
        return false;
    }
    const QString path = fullPath(key);
    // The lambda runs inside modify() on the data just re-read under the lock. The values are set
    // first and the removals run after, so a name both set and listed for removal ends up removed.
    return modify([&](RegistryData& data) {
        RegistryKeyData& k = data.ensure(path);
        for (const RegistryValue& v : values)
            k.set(v);
        for (const QString& name : removeNames)
            k.remove(name);
    });
}

bool RegistryHive::deleteKey(const QString& key)
{
    const QString path = fullPath(key);
    // An absent key leaves the data unchanged, but the file is still rewritten.
    return modify([&](RegistryData& data) { data.removeTree(path); });
}

// The lock is taken before the re-read, so no other writer can change the file between this read
// and the rename in save(); stale temporaries are removed only while holding it, when no writer
// can still own one.
template <typename Change> bool RegistryHive::modify(Change change)
{
    m_error.clear();
    if (m_readOnly) {
        m_error = QStringLiteral("%1 is read only").arg(m_root);
        return false;
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    LockGuard lock(m_path + QStringLiteral(".lock"));
    if (!lock.held()) {
        m_error = sysError(QStringLiteral("cannot lock %1").arg(m_path));
        return false;
    }
    // Re-read under the lock: another program may have written since our last look.
    bool damaged = false;
    RegistryData data = read(&damaged);
    // The unreadable file is renamed away first, so the write below holds only this change on an
    // empty hive while the original bytes survive under the ".bad" name.
    if (damaged && !moveAside())
        return false;
    removeStaleTemporaries(m_path);
    change(data);
    return save(RegistryText::format(data));
}

bool RegistryHive::moveAside()
{
    QString target = m_path + QStringLiteral(".bad");
    for (int i = 1; QFileInfo::exists(target); ++i)
        target = m_path + QStringLiteral(".bad.%1").arg(i);
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0) {
        m_error = sysError(QStringLiteral("cannot move the damaged %1 aside").arg(m_path));
        return false;
    }
    return true;
}

bool RegistryHive::save(const QByteArray& bytes)
{
    // mkostemp replaces the six X's in place, so afterwards temp holds the real file name.
    QByteArray temp = QFile::encodeName(m_path + QStringLiteral(".tmp-XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        m_error = sysError(QStringLiteral("cannot write beside %1").arg(m_path));
        return false;
    }
    // The steps stop at the first failure: mode 0600 whatever the umask, every byte, then fsync so
    // the data is on disk before the rename makes it visible; close is checked too because it can
    // report a late write error.
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    // The rename replaces the hive in one step, so readers see the whole old file or the whole new
    // one; on any failure the temporary is unlinked and the hive is left as it was.
    if (ok)
        ok = ::rename(temp.constData(), QFile::encodeName(m_path).constData()) == 0;
    if (!ok) {
        m_error = sysError(QStringLiteral("cannot write %1").arg(m_path));
        ::unlink(temp.constData());
        return false;
    }
    syncFolder(QFileInfo(m_path).absolutePath());
    return true;
}
