#pragma once

#include <QByteArray>
#include <optional>

// Per-user protection of small secrets (the database password kept in the settings).
// The key is 32 random bytes in $XDG_DATA_HOME/brivano/master.key, mode 0600, made on
// first use; only this user can read it, which is the same promise the desktop's own
// per-user protection gives. Data protected under another user's key, or changed in
// any byte, does not unprotect.
namespace DataProtection {
// protect() never replaces a key file that is there but unusable (truncated, a folder, not
// readable): that is renewKey()'s job, asked for only when the user gives the secret again.
std::optional<QByteArray> protect(const QByteArray& plain);
std::optional<QByteArray> unprotect(const QByteArray& blob);
QString keyFilePath();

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
