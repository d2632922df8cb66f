#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <memory>

// A session bus of the test's own (a dbus-daemon that knows no services to start), and
// optionally the fake notification server on it. Both processes end with the object.
class PrivateBus
{
public:
    explicit PrivateBus(const QString& folder);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool running() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    QDBusConnection connection() const;

    // Starts the fake server ("answer", "hang" or "invoke"); true once it owns the name.
    bool startServer(const QString& mode);
    // The Notify calls it has seen, one line each.
    QStringList notifications() const;

private:
    QString m_folder;
    QString m_address;
    QString m_connectionName;
    QProcess m_daemon;
    QProcess m_server;
};
