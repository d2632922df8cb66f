/*
 * Hands out the current time under one mutex. A valid time set through setNow wins over the system
 * clock, and today() is the date part of now().
 */
#include "platform/Clock.h"

#include <atomic>
#include <mutex>

namespace {
std::mutex g_lock;
QDateTime g_fixed;
} // namespace

namespace Clock {

QDateTime now()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setNow(const QDateTime& fixed)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_fixed = fixed;
}

} // namespace Clock
