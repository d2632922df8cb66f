#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The days on which nobody saw the reminder: after the last day it was shown (or could
// have been), up to yesterday, and no more than the last 30 of them.
struct MissedDays
{
    static constexpr int kLongestLookBack = 30;

    QDate first;
    QDate last;

    int count() const { return int(first.daysTo(last)) + 1; }
    bool contains(const QDate& day) const { return day >= first && day <= last; }

    // The stored day as yyyy-MM-dd. Anything else, a missing value or a day after today
    // (the clock was set back) reads as today: nothing was missed.
    static QDate lastShownDayOf(const QString& stored, const QDate& today);
    // Nothing when no whole day lies between the last shown day and today.
    static std::optional<MissedDays> since(const QString& stored, const QDate& today);
};
