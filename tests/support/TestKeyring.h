#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A session bus of the test's own (a dbus-daemon that starts no services) with a Secret
// Service on it, or none. The real one is gnome-keyring-daemon with a login keyring unlocked
// by a test password, its files in a folder of its own outside every test HOME; the silent
// one takes the name and never answers, like a keyring waiting for an unlock prompt nobody
// sees. Every start and every wait is bounded, so a missing tool fails the test instead of
// hanging it. The processes end with the object.
class TestKeyring
{
public:
    enum class Service
    {
        None,
        Unlocked,
        Silent,
    };

    explicit TestKeyring(Service service);
    ~TestKeyring();
    TestKeyring(const TestKeyring&) = delete;
    TestKeyring& operator=(const TestKeyring&) = delete;

    // The bus is up and the service, if any, owns its name; else why not.
    bool ready() const { return m_problem.isEmpty(); }
    QString problem() const { return m_problem; }
    QString busAddress() const { return m_address; }
    // The calling environment with this bus as the session bus, for a child process.
    QProcessEnvironment environment() const;

    // Looked at with secret-tool, independently of the code under test: the secrets kept
    // under the programs' service name, decoded from the base64 QtKeychain stores.
    QList<QByteArray> secrets() const;
    // Removes every entry under the programs' service name, as a user could in the keyring's
    // own window. True when none is left.
    bool removeEntries() const;

private:
    bool startBus();
    bool startService(Service service);
    bool waitForName(const QString& name);
    bool runSecretTool(const QStringList& arguments, QByteArray* out, QByteArray* err) const;

    QTemporaryDir m_folder;
    QString m_address;
    QString m_problem;
    QProcess m_bus;
    QProcess m_service;
};
