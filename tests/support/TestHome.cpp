/*
 * Points HOME and five XDG variables at folders inside a fresh temporary directory, creating each
 * folder. The previous values are restored on destruction, and QTemporaryDir then removes the
 * directory itself.
 */
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

namespace {
const char* const kVars[6] = {
    "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_DIRS", "XDG_CACHE_HOME"};

QString tempBase()
{
    // ctest gives each test executable its own base folder; a test run by hand uses /tmp.
    const QByteArray base = qgetenv("BRIVANO_TEST_HOME_BASE");
    if (base.isEmpty())
        return QDir::tempPath() + QStringLiteral("/brivano-test-XXXXXX");
    QDir().mkpath(QString::fromLocal8Bit(base));
    return QString::fromLocal8Bit(base) + QStringLiteral("/home-XXXXXX");
}
} // namespace

TestHome::TestHome() : m_dir(tempBase())
{
    for (int i = 0; i < 6; ++i)
        m_saved[i] = qgetenv(kVars[i]);
    // The order matches kVars; the cache folder has no accessor, so its path is built here.
    const QString values[6] = {path(),       configHome(), dataHome(),
                               runtimeDir(), configDirs(), path() + QStringLiteral("/.cache")};
    for (int i = 0; i < 6; ++i) {
        QDir().mkpath(values[i]);
        qputenv(kVars[i], values[i].toLocal8Bit());
    }
    // Owner-only access, as the XDG spec requires of the runtime folder.
    QFile::setPermissions(runtimeDir(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TestHome::~TestHome()
{
    for (int i = 0; i < 6; ++i) {
        // A variable that was unset comes back unset, not as an empty value.
        if (m_saved[i].isNull())
            qunsetenv(kVars[i]);
        else
            qputenv(kVars[i], m_saved[i]);
    }
}
