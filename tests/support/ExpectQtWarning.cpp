/*
 * Keeps a process-wide list of live expectations behind one mutex. Construction registers an
 * object; destruction unregisters it and then fails the case if nothing matched. absorb credits
 * the first live expectation whose pattern matches a message.
 */
#include "ExpectQtWarning.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace {
// Qt may log from any thread, so the live expectations sit behind one lock.
std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<ExpectQtWarning*>& registry()
{
    static std::vector<ExpectQtWarning*> live;
    return live;
}
} // namespace

ExpectQtWarning::ExpectQtWarning(const QString& pattern) : m_pattern(pattern)
{
    EXPECT_TRUE(m_pattern.isValid()) << "bad pattern: " << pattern.toStdString();
    const std::lock_guard<std::mutex> hold(registryLock());
    registry().push_back(this);
}

ExpectQtWarning::~ExpectQtWarning()
{
    {
        const std::lock_guard<std::mutex> hold(registryLock());
        auto& live = registry();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }
    // Checked after the lock is released, so the failure report never runs while the lock is held.
    EXPECT_GT(m_seen, 0) << "no Qt warning matched \"" << m_pattern.pattern().toStdString() << '"';
}

int ExpectQtWarning::seen() const
{
    const std::lock_guard<std::mutex> hold(registryLock());
    return m_seen;
}

bool ExpectQtWarning::absorb(const QString& message)
{
    const std::lock_guard<std::mutex> hold(registryLock());
    // Registration order decides: when patterns overlap, only the oldest live match is counted.
    for (ExpectQtWarning* expected : registry()) {
        if (expected->m_pattern.match(message).hasMatch()) {
            ++expected->m_seen;
            return true;
        }
    }
    return false;
}
