#pragma once

#include <QByteArray>
#include <optional>

// Per-user protection of small secrets (the database password kept in the settings).
// The key is 32 random bytes in $XDG_DATA_HOME/brivano/master.key, mode 0600, made on
// first use; only this user can read it, which is the same promise the desktop's own
// per-user protection gives. Data protected under another user's key, or changed in
// any byte, does not unprotect.
namespace DataProtection {
std::optional<QByteArray> protect(const QByteArray& plain);
std::optional<QByteArray> unprotect(const QByteArray& blob);
QString keyFilePath();
} // namespace DataProtection
