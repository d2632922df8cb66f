/*
 * Runs a private dbus-daemon for a test and, on request, the fake notification server on it. The
 * constructor writes a session-type bus config into the given folder and starts the daemon on a
 * Unix socket there. It keeps the address the daemon prints; if any step fails the address stays
 * empty and running() is false. startServer points the server at that address, and notifications()
 * reads back what the server wrote to notifications.txt. The destructor kills both processes and
 * drops the named connection.
 */
#include "PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcessEnvironment>
#include <QUuid>

PrivateBus::PrivateBus(const QString& folder) : m_folder(folder)
{
    const QString config = m_folder + QStringLiteral("/bus.conf");
    QFile file(config);
    // If the config cannot be written, the constructor stops here with an empty address.
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:path=" +
               QFile::encodeName(m_folder) +
               "/bus</listen><auth>EXTERNAL</auth>"
               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    file.close();
    // --nofork keeps the daemon as this QProcess's own child, so the destructor can kill it.
    // --print-address makes the bus address the first stdout line, which is read below.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address")});
    if (!m_daemon.waitForStarted(20000) || !m_daemon.waitForReadyRead(20000))
        return;
    m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    // A fresh UUID gives each PrivateBus its own connection name, so two instances never share
    // Qt's connection registered under one name.
    m_connectionName = QStringLiteral("private-bus-") + QUuid::createUuid().toString(QUuid::Id128);
    // An address that cannot be connected to is cleared, so running() reports failure. The
    // connection name stays set, so the destructor still disconnects it.
    if (!connection().isConnected())
        m_address.clear();
}

PrivateBus::~PrivateBus()
{
    // The server is killed before the daemon it is connected to.
    for (QProcess* p : {&m_server, &m_daemon}) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

QDBusConnection PrivateBus::connection() const
{
    // connectToBus returns the connection already registered under this name when there is one, so
    // repeated calls share a single connection.
    return QDBusConnection::connectToBus(m_address, m_connectionName);
}

bool PrivateBus::startServer(const QString& mode)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Overriding DBUS_SESSION_BUS_ADDRESS makes the server join this private bus, not the user's
    // session bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    m_server.setProcessEnvironment(env);
    m_server.start(QStringLiteral(BRIVANO_FAKE_NOTIFICATION_SERVER),
                   {m_folder + QStringLiteral("/notifications.txt"), mode});
    // Success needs the server's first stdout line, trimmed, to be exactly "ready".
    return m_server.waitForStarted(20000) && m_server.waitForReadyRead(20000) &&
           m_server.readLine().trimmed() == "ready";
}

QStringList PrivateBus::notifications() const
{
    QFile file(m_folder + QStringLiteral("/notifications.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Removing empty strings drops the piece after the final newline, so "a\nb\n" gives {"a",
    // "b"}. A missing file gives an empty list.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}
