#include "common/database/DueBirthdaySql.h"

#include "common/database/DueBirthdayFunction.h"
#include "common/services/Lunar.h"
#include "maker/orv_datetime/orv_datetime.h"

#include <QMap>
#include <algorithm>
#include <climits>

namespace {

// Stored days of one stored month that may be kept on some day of the window. INT_MIN and
// INT_MAX stand for "no bound": at a month's first day a day 0 has its place, at its last
// day every longer day (29 February, day 30, day 32).
struct DayRange
{
    int from = INT_MAX;
    int to = INT_MIN;

    void add(int day, int monthLength)
    {
        from = std::min(from, day == 1 ? INT_MIN : day);
        to = std::max(to, day == monthLength ? INT_MAX : day);
    }
};

using Candidates = QMap<int, DayRange>; // by stored BMonth

void addGregorianDay(Candidates& c, const QDate& day)
{
    c[day.month()].add(day.day(), day.daysInMonth());
}

void addLunarDay(Candidates& c, const QDate& day)
{
    const LunarDate l = LunarOfDate(day);
    if (l.isNull())
        return;
    const int length = getPMonthDays(l.year, l.month, l.leap);
    if (l.leap == 1) {
        c[-l.month].add(l.day, length);
        return;
    }
    c[l.month].add(l.day, length);
    // A leap month this year lacks is kept in the ordinary month.
    if (getPMonthDays(l.year, l.month, 1) == 0)
        c[-l.month].add(l.day, length);
}

QString candidateCondition(const Candidates& candidates)
{
    QStringList terms;
    for (auto it = candidates.cbegin(); it != candidates.cend(); ++it) {
        QString term = QStringLiteral("(BMonth=%1").arg(it.key());
        if (it->from != INT_MIN)
            term += QStringLiteral(" AND BDay>=%1").arg(it->from);
        if (it->to != INT_MAX)
            term += QStringLiteral(" AND BDay<=%1").arg(it->to);
        terms << term + QLatin1Char(')');
    }
    if (terms.isEmpty())
        return QStringLiteral("(0)");
    return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

} // namespace

DueBirthdaySql BuildDueBirthdaySql(const QDate& first, int days, const QString& name, const QString& orderstr)
{
    DueBirthdaySql out;
    Candidates candidates;
    // Past a year and a lunar month every stored month is whole; the ranges stop growing.
    const int scanned = std::min(days, 420);
    for (int i = 0; i <= scanned; ++i) {
        const QDate day = first.addDays(i);
        addGregorianDay(candidates, day);
        addLunarDay(candidates, day);
    }
    QString w =
        candidateCondition(candidates) + QStringLiteral(" AND ") + DueBirthdayFunction::call(first, days);
    if (!name.isEmpty()) {
        // Bound, never spliced; "%", "_" and "\" in the search text match themselves.
        QString escaped = name;
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
        escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
        out.namePattern = QLatin1Char('%') + escaped + QLatin1Char('%');
        w += QStringLiteral(" AND (FName LIKE :name ESCAPE '\\' OR FCaption LIKE :name ESCAPE '\\')");
    }
    w = QStringLiteral(" WHERE ") + w;
    if (!orderstr.isEmpty())
        w += QStringLiteral(" ORDER BY ") + orderstr;
    out.text = QStringLiteral("SELECT * FROM BirthDay ") + w;
    return out;
}
