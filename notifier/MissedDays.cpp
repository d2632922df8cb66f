#include "notifier/MissedDays.h"

QDate MissedDays::lastShownDayOf(const QString& stored, const QDate& today)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    const QDate day = QDate::fromString(stored, format);
    // Read back strictly: "2024-6-1 ", a day with a time after it or a year before the
    // common era is not this program's.
    if (!day.isValid() || day.year() < 1 || day.toString(format) != stored || day > today)
        return today;
    return day;
}

std::optional<MissedDays> MissedDays::since(const QString& stored, const QDate& today)
{
    const QDate shown = lastShownDayOf(stored, today);
    const QDate earliest = today.addDays(-kLongestLookBack);
    MissedDays days{qMax(shown.addDays(1), earliest), today.addDays(-1)};
    if (days.first > days.last)
        return std::nullopt;
    return days;
}
