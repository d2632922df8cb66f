/*
 * Works out a points addition from the panel's texts without touching any widget. enteredPoints
 * parses the typed points, and add parses the total, sums in 64 bits and appends the dated history
 * line to the note.
 */
#include "manager/PointsAddition.h"

#include "manager/RecordTexts.h"

#include <limits>

namespace PointsAddition {

std::optional<int> enteredPoints(const QString& text)
{
    bool ok = false;
    // toInt fails on anything but an optionally signed integer within int, so "12abc" or
    // 3000000000 give none.
    const int points = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(points) : std::nullopt;
}

Result add(const QString& totalText, int points, const QString& note, const QDateTime& now)
{
    Result result;
    const QString trimmed = totalText.trimmed();
    qint64 total = 0;
    if (!trimmed.isEmpty()) {
        bool ok = false;
        total = trimmed.toInt(&ok);
        if (!ok) {
            result.error = QStringLiteral("总积分“%1”不是有效的整数，积分没有增添。").arg(totalText);
            return result;
        }
    }
    // The sum is taken in 64 bits so the range check sees the true value. E.g. total 2147483600
    // plus 100 gives 2147483700, which is beyond int and returns an error.
    const qint64 sum = total + points;
    if (sum > std::numeric_limits<int>::max() || sum < std::numeric_limits<int>::min()) {
        result.error = QStringLiteral("总积分加上%1分超出了允许的范围，积分没有增添。").arg(points);
        return result;
    }
    result.total = QString::number(sum);
    result.note = RecordTexts::appendNoteLine(note, RecordTexts::pointsHistoryLine(now, points));
    return result;
}

} // namespace PointsAddition
