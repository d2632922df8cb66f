#include "TestKeyringSession.h"

#include <csignal>

void TestKeyringSession::SetUp()
{
    m_keyring = std::make_unique<TestKeyring>(m_service);
    ASSERT_TRUE(m_keyring->ready()) << m_keyring->problem().toStdString();
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_keyring->busAddress().toUtf8());
}

void TestKeyringSession::TearDown()
{
    // GLib's connection to the session bus raises SIGTERM when the bus goes away, as at the
    // end of a login session; here the bus goes first only because the run is over.
    std::signal(SIGTERM, SIG_IGN);
    m_keyring.reset();
}
