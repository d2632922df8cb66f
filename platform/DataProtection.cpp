#include "platform/DataProtection.h"

#include "platform/Keyring.h"
#include "platform/Paths.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "BP" + format version, so a later change of scheme can tell its own blobs apart.
const QByteArray kMagic("BP\x01", 3);
// "BK" + format version, then the keyring entry's name in UTF-8: where the secret is, never
// the secret.
const QByteArray kKeyringMagic("BK\x01", 3);
constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;

// One entry per data folder, so that two homes sharing one login keyring keep apart; the
// marker names the entry, so a home folder moved later still finds it.
QString keyringEntry()
{
    return QStringLiteral("stored password of ") + Paths::dataHome();
}

std::optional<QByteArray> storeInKeyring(const QByteArray& plain)
{
    const QString entry = keyringEntry();
    if (Keyring::store(entry, plain) != Keyring::Status::Done)
        return std::nullopt;
    return kKeyringMagic + entry.toUtf8();
}

QString entryOf(const QByteArray& marker)
{
    return QString::fromUtf8(marker.mid(kKeyringMagic.size()));
}

std::optional<QByteArray> readFromKeyring(const QByteArray& marker)
{
    const QString entry = entryOf(marker);
    if (entry.isEmpty())
        return std::nullopt;
    Keyring::ReadResult found = Keyring::read(entry);
    if (found.status != Keyring::Status::Done)
        return std::nullopt; // the entry removed, the keyring gone or silent: as a lost key
    return std::move(found.secret);
}

// The key lives only in this buffer and is wiped on every path out.
class MasterKey
{
public:
    MasterKey() { sodium_memzero(m_key, sizeof m_key); }
    ~MasterKey() { sodium_memzero(m_key, sizeof m_key); }
    MasterKey(const MasterKey&) = delete;
    MasterKey& operator=(const MasterKey&) = delete;
    unsigned char* data() { return m_key; }

    bool load(bool create)
    {
        if (sodium_init() < 0)
            return false;
        const QByteArray path = QFile::encodeName(DataProtection::keyFilePath());
        if (readFrom(path))
            return true;
        return create && errno == ENOENT && createAt(path, false) && readFrom(path);
    }

    // A fresh key renamed over whatever is at the path (a symbolic link itself, not its target).
    bool renew()
    {
        if (sodium_init() < 0)
            return false;
        const QByteArray path = QFile::encodeName(DataProtection::keyFilePath());
        return createAt(path, true) && readFrom(path);
    }

    bool readable()
    {
        return sodium_init() >= 0 && readFrom(QFile::encodeName(DataProtection::keyFilePath()));
    }

private:
    bool readFrom(const QByteArray& path)
    {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return false;
        struct stat st;
        bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == off_t(kKeySize) &&
                  ::read(fd, m_key, kKeySize) == ssize_t(kKeySize);
        ::close(fd);
        if (!ok) {
            sodium_memzero(m_key, sizeof m_key);
            errno = EINVAL; // a key file that is there but unusable is never replaced
        }
        return ok;
    }

    // Written complete under a temporary name, then linked into place: link() fails when
    // another process made the key first, and then both use that one. Replacing renames
    // over the old file instead.
    bool createAt(const QByteArray& path, bool replace)
    {
        const QString folder = QFileInfo(QFile::decodeName(path)).absolutePath();
        if (!PrivateFiles::makeFolder(folder))
            return false;
        PrivateFiles::restrict(folder); // also when an earlier release made it
        unsigned char fresh[kKeySize];
        randombytes_buf(fresh, sizeof fresh);
        QByteArray temp = path + ".tmp-XXXXXX";
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) {
            sodium_memzero(fresh, sizeof fresh);
            return false;
        }
        bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, fresh, sizeof fresh) == ssize_t(sizeof fresh) &&
                  ::fsync(fd) == 0;
        sodium_memzero(fresh, sizeof fresh);
        ok = ::close(fd) == 0 && ok;
        if (ok && replace) {
            if (::rename(temp.constData(), path.constData()) == 0)
                return true;
            ok = false;
        } else if (ok && ::link(temp.constData(), path.constData()) != 0 && errno != EEXIST) {
            ok = false;
        }
        ::unlink(temp.constData());
        return ok;
    }

    unsigned char m_key[kKeySize];
};

} // namespace

namespace DataProtection {

QString keyFilePath()
{
    return Paths::dataHome() + QStringLiteral("/brivano/master.key");
}

KeyState keyState()
{
    MasterKey key;
    if (key.readable())
        return KeyState::Usable;
    struct stat st;
    const QByteArray path = QFile::encodeName(keyFilePath());
    return ::lstat(path.constData(), &st) != 0 && errno == ENOENT ? KeyState::Missing : KeyState::Unusable;
}

bool renewKey()
{
    MasterKey key;
    return key.renew();
}

bool opensWithKeyFile(const QByteArray& blob)
{
    return blob.startsWith(kMagic);
}

std::optional<QByteArray> movedToKeyring(const QByteArray& blob, const QByteArray& plain)
{
    if (!opensWithKeyFile(blob))
        return std::nullopt;
    return storeInKeyring(plain);
}

std::optional<QByteArray> protect(const QByteArray& plain)
{
    if (std::optional<QByteArray> marker = storeInKeyring(plain))
        return marker;
    MasterKey key;
    if (!key.load(true))
        return std::nullopt;
    QByteArray blob(qsizetype(kMagic.size() + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) +
                        plain.size(),
                    '\0');
    memcpy(blob.data(), kMagic.constData(), size_t(kMagic.size()));
    auto* nonce = reinterpret_cast<unsigned char*>(blob.data()) + kMagic.size();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    auto* box = nonce + crypto_secretbox_NONCEBYTES;
    crypto_secretbox_easy(box, reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce, key.data());
    return blob;
}

void forget(const QByteArray& blob)
{
    if (blob.startsWith(kKeyringMagic) && !entryOf(blob).isEmpty())
        Keyring::remove(entryOf(blob));
}

std::optional<QByteArray> unprotect(const QByteArray& blob)
{
    if (blob.startsWith(kKeyringMagic))
        return readFromKeyring(blob);
    const qsizetype head = kMagic.size() + qsizetype(crypto_secretbox_NONCEBYTES);
    if (blob.size() < head + qsizetype(crypto_secretbox_MACBYTES) || !blob.startsWith(kMagic))
        return std::nullopt;
    MasterKey key;
    if (!key.load(false))
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(blob.constData()) + kMagic.size();
    const auto* box = nonce + crypto_secretbox_NONCEBYTES;
    const qsizetype boxSize = blob.size() - head;
    QByteArray plain(boxSize - qsizetype(crypto_secretbox_MACBYTES), '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box,
                                   static_cast<unsigned long long>(boxSize), nonce, key.data()) != 0)
        return std::nullopt;
    return plain;
}

} // namespace DataProtection
