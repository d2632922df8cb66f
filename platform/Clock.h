#pragma once

#include <QDate>
#include <QDateTime>

// The one source of "now". Tests set a fixed time so that due birthdays, ages and
// reminders come out the same on any day; the programs never set it.
namespace Clock {
QDateTime now();
QDate today();
void setNow(const QDateTime& fixed); // an invalid value returns to the system clock
} // namespace Clock
