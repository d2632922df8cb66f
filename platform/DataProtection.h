#pragma once

#include <QByteArray>
#include <optional>

// Per-user protection of small secrets (the database password kept in the settings).
// When the desktop's keyring answers, the secret goes there and the blob is only a marker
// naming its entry: a copy of the home folder then does not open. Otherwise the secret is
// sealed with a key of 32 random bytes in $XDG_DATA_HOME/brivano/master.key, mode 0600, made
// on first use; only this user can read it. Data protected under another user's key, or
// changed in any byte, does not unprotect. unprotect() reads both forms, so programs of
// different ages sharing the settings never lock each other out.
namespace DataProtection {
// protect() never replaces a key file that is there but unusable (truncated, a folder, not
// readable): that is renewKey()'s job, asked for only when the user gives the secret again.
std::optional<QByteArray> protect(const QByteArray& plain);
std::optional<QByteArray> unprotect(const QByteArray& blob);
QString keyFilePath();

// A blob sealed with the key file, whose loss or damage is the key file's fault; a keyring
// marker is not.
bool opensWithKeyFile(const QByteArray& blob);
// A blob sealed with the key file, for plain, moved into the keyring when one takes it now:
// the marker that replaces it. Nothing when the blob already names a keyring entry or no
// keyring takes it.
std::optional<QByteArray> movedToKeyring(const QByteArray& blob, const QByteArray& plain);

// The keyring entry a marker names is removed; a blob sealed with the key file needs nothing,
// since the blob itself is the secret's only copy.
void forget(const QByteArray& blob);

enum class KeyState
{
    Missing, // made on the next protect()
    Usable,  // 32 bytes we can read (it may still be another key than the one a blob needs)
    Unusable,
};
KeyState keyState();
// Puts a fresh key in place of an unusable one; what the old key protected stays lost.
// True when a usable key is there afterwards.
bool renewKey();
} // namespace DataProtection
