#pragma once

#include "TestKeyring.h"

#include <gtest/gtest.h>
#include <memory>

// A test executable's whole run inside one private session bus with the given Secret
// Service: the bus becomes this process's session bus before the first test, because the
// keyring library keeps the first bus it reaches for the life of the process. A bus or
// keyring that does not come up fails the run; nothing is skipped.
class TestKeyringSession : public ::testing::Environment
{
public:
    explicit TestKeyringSession(TestKeyring::Service service) : m_service(service) {}

    void SetUp() override;
    void TearDown() override;
    TestKeyring& keyring() { return *m_keyring; }

private:
    TestKeyring::Service m_service;
    std::unique_ptr<TestKeyring> m_keyring;
};
