#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The desktop's Secret Service (GNOME Keyring, KWallet, KeePassXC) through QtKeychain. A
// secret kept there is tied to the user's login instead of to a file in the home folder, so a
// copy of the home folder does not carry it.
//
// Every call waits for the keyring's answer, but never longer than a few seconds: a keyring
// whose unlock prompt nobody answers must not hold a program up. Once a call found no keyring,
// was refused, or got no answer in time, this process leaves the keyring alone and every
// later call fails at once, so the wait is paid at most once per process.
// The calls need a QCoreApplication; without one there is no keyring.
namespace Keyring {

enum class Status
{
    Done,
    NotFound,    // the keyring answered, but holds no such entry
    Unavailable, // no keyring, locked and not unlocked, or no answer in time
};

struct ReadResult
{
    Status status = Status::Unavailable;
    QByteArray secret; // only with Done
};

// Entries are named by the caller; all of them sit under the programs' own service name.
Status store(const QString& entry, const QByteArray& secret);
ReadResult read(const QString& entry);
Status remove(const QString& entry);

} // namespace Keyring
