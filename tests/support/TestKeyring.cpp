/*
 * Builds a private D-Bus session bus and, on request, a Secret Service on it, all inside one
 * temporary folder. The constructor creates the folder tree, then startBus writes a bus
 * configuration and runs dbus-daemon. startService launches either gnome-keyring-daemon or the
 * silent service binary, and waitForName then polls the bus until that process owns the Secret
 * Service name. The first failure is stored as text in m_problem and later steps are skipped, so
 * ready() reports it. environment() hands the bus address to child processes, and runSecretTool
 * uses it to read and clear entries without going through the code under test.
 */
#include "TestKeyring.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QUuid>

namespace {
// One bound, in milliseconds, shared by every start, read, write and wait in this file, so a
// missing or stuck tool fails after 20 seconds instead of hanging the test.
constexpr int kStartMs = 20000;
const QString kSecretService = QStringLiteral("org.freedesktop.secrets");
// The value of the "server" attribute under which entries are searched and cleared.
const QString kProgramsService = QStringLiteral("Brivano");
// The login keyring's password: a test value, given to the daemon on its standard input.
const QByteArray kKeyringPassword("test keyring password");
} // namespace

TestKeyring::TestKeyring(Service service)
{
    // If the temporary folder could not be made, m_problem is set and nothing is started.
    if (!m_folder.isValid()) {
        m_problem = QStringLiteral("no temporary folder");
        return;
    }
    // The keyring daemon's HOME and XDG folders are pointed here, so they must exist before it
    // starts.
    for (const char* sub : {"/home/.local/share", "/home/.config", "/run"})
        QDir().mkpath(m_folder.path() + QLatin1String(sub));
    // The XDG base directory rules require the runtime folder to be accessible by its owner only
    // (mode 0700).
    QFile::setPermissions(m_folder.path() + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The service needs the bus address, so it is started only when the bus came up.
    if (startBus() && service != Service::None)
        startService(service);
}

TestKeyring::~TestKeyring()
{
    // The service is stopped before the bus it is connected to; each process is killed and given
    // up to 5 seconds to end.
    for (QProcess* p : {&m_service, &m_bus}) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}

bool TestKeyring::startBus()
{
    const QString config = m_folder.path() + QStringLiteral("/bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_problem = QStringLiteral("cannot write ") + config;
        return false;
    }
    // The configuration listens on a socket inside the temporary folder, authenticates with Unix
    // credentials (EXTERNAL), and lets any connection own any name and send to any destination. It
    // lists no service directories, so the bus never activates a service by itself.
    file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:path=" +
               QFile::encodeName(m_folder.path()) +
               "/bus</listen><auth>EXTERNAL</auth>"
               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    file.close();
    m_bus.setProcessChannelMode(QProcess::SeparateChannels);
    // --nofork keeps the daemon a child of m_bus so the destructor can kill it; --print-address
    // makes it write its address as one line on standard output.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                 QStringLiteral("--print-address")});
    // Both waits are bounded: the process must start, and it must then print something on standard
    // output.
    if (!m_bus.waitForStarted(kStartMs) || !m_bus.waitForReadyRead(kStartMs)) {
        m_problem = QStringLiteral("dbus-daemon did not start: ") + m_bus.errorString();
        return false;
    }
    // Only the first line is read; trimmed() removes its newline.
    m_address = QString::fromUtf8(m_bus.readLine().trimmed());
    if (m_address.isEmpty())
        m_problem = QStringLiteral("dbus-daemon printed no address");
    return !m_address.isEmpty();
}

QProcessEnvironment TestKeyring::environment() const
{
    // Starts from this process's environment and replaces only the session bus address.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    return env;
}

bool TestKeyring::startService(Service service)
{
    QProcessEnvironment env = environment();
    // HOME and the XDG variables point into the temporary folder, so the daemon's keyring files
    // stay out of the user's own folders.
    env.insert(QStringLiteral("HOME"), m_folder.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_folder.path() + QStringLiteral("/home/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.path() + QStringLiteral("/home/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path() + QStringLiteral("/run"));
    env.remove(QStringLiteral("DISPLAY")); // no unlock prompt may appear anywhere
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_service.setProcessEnvironment(env);
    // The daemon's error output goes straight to the test's stderr, while its standard output
    // stays captured.
    m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (service == Service::Unlocked) {
        m_service.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                         QStringLiteral("--components=secrets")});
        // Nothing runs this process's event loop meanwhile: the password is written here.
        if (m_service.waitForStarted(kStartMs)) {
            // With --unlock, gnome-keyring-daemon reads the login password from standard input;
            // closing the write channel marks the end of that input.
            m_service.write(kKeyringPassword);
            m_service.waitForBytesWritten(kStartMs);
            m_service.closeWriteChannel();
        }
    } else {
        // A project-built binary, started with no arguments.
        m_service.start(QStringLiteral(BRIVANO_BIN_DIR "/silent_secret_service"), {});
    }
    // In the Unlocked case this wait has already succeeded and returns at once; a failed start in
    // either case is reported here.
    if (!m_service.waitForStarted(kStartMs)) {
        m_problem = m_service.program() + QStringLiteral(" did not start: ") + m_service.errorString();
        return false;
    }
    // A started process is not yet usable; success requires that it owns the Secret Service name
    // on the bus.
    return waitForName(kSecretService);
}

bool TestKeyring::waitForName(const QString& name)
{
    // A fresh, unique connection name on every call, so a cached QDBusConnection is never reused.
    const QString connectionName =
        QStringLiteral("test-keyring-") + QUuid::createUuid().toString(QUuid::Id128);
    bool owned = false;
    {
        // The connection object lives in this inner block, so it is destroyed before
        // disconnectFromBus below releases the named connection.
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, connectionName);
        const QDeadlineTimer deadline(kStartMs);
        // Polls every 50 ms until the name is owned, the deadline passes, the connection drops, or
        // the service process stops running. A crashed daemon therefore ends the loop early
        // instead of using up the full 20 s.
        while (bus.isConnected() && !deadline.hasExpired() && m_service.state() == QProcess::Running) {
            owned = bus.interface()->isServiceRegistered(name);
            if (owned)
                break;
            QThread::msleep(50);
        }
    }
    QDBusConnection::disconnectFromBus(connectionName);
    if (!owned)
        m_problem = m_service.program() + QStringLiteral(" did not take ") + name;
    return owned;
}

// Runs secret-tool against this bus and returns true only for a run that finished, exited normally
// and gave exit code 0; out and err may be null. Standard input is closed at once so the tool
// never waits for input. A run past the deadline is killed and counts as a failure, but whatever
// output it produced is still handed back.
bool TestKeyring::runSecretTool(const QStringList& arguments, QByteArray* out, QByteArray* err) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("secret-tool"), arguments);
    tool.closeWriteChannel();
    const bool ended = tool.waitForFinished(kStartMs);
    if (!ended)
        tool.kill();
    if (out)
        *out = tool.readAllStandardOutput();
    if (err)
        *err = tool.readAllStandardError();
    return ended && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QList<QByteArray> TestKeyring::secrets() const
{
    QByteArray out;
    // A failed search returns an empty list, which looks the same as having no entries.
    if (!runSecretTool(
            {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"), kProgramsService},
            &out, nullptr))
        return {};
    QList<QByteArray> found;
    // In the search output, only lines starting with "secret = " carry a value. The text after
    // that 9-character prefix is base64-decoded, and each such line adds one element.
    for (const QByteArray& line : out.split('\n')) {
        if (line.startsWith("secret = "))
            found.append(QByteArray::fromBase64(line.mid(9).trimmed()));
    }
    return found;
}

bool TestKeyring::removeEntries() const
{
    // secret-tool clear fails when there was nothing to remove: the search afterwards decides.
    runSecretTool({QStringLiteral("clear"), QStringLiteral("server"), kProgramsService}, nullptr, nullptr);
    // Only a successful search that prints no "secret = " line counts as everything removed.
    QByteArray out;
    return runSecretTool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"),
                          kProgramsService},
                         &out, nullptr) &&
           !out.contains("secret = ");
}
