#include "common/database/DueBirthdaySql.h"

namespace {

QString num(int v)
{
    return QString::number(v);
}

int lunarKey(int month, int day, int leap)
{
    return 70 * std::abs(month) + day + (leap == 1 ? 35 : 0);
}

// The Gregorian condition: one key range, or two when the window crosses New Year; empty
// when it covers a whole year.
QString gregorianCondition(const DueBirthdayWindow& w)
{
    const int m1 = w.first.month(), d1 = w.first.day();
    const int m2 = w.last.month(), d2 = w.last.day();
    const QString k1 = num(70 * m1 + d1), k2 = num(70 * m2 + d2);
    QString g;
    if (w.last.year() - w.first.year() > 0) {
        if (m2 < m1 || (m2 == m1 && d2 < d1))
            g = QStringLiteral("((ABS(BMonth)*70+BDay)<=") + k2 +
                QStringLiteral(" OR (ABS(BMonth)*70+BDay)>=") + k1 + QStringLiteral(")");
    } else {
        g = QStringLiteral("((ABS(BMonth)*70+BDay)>=") + k1 + QStringLiteral(")") +
            QStringLiteral(" AND ((ABS(BMonth)*70+BDay)<=") + k2 + QStringLiteral(")");
    }
    // 29 February counts only when the window starts in a leap year.
    if (!QDate::isLeapYear(w.first.year()) && !g.isEmpty())
        g = QStringLiteral("(") + g + QStringLiteral(") AND (((ABS(BMonth)<>2) OR (BDay<>29)))");
    return g;
}

// The lunar key range for the key expression f; empty when the window crosses the lunar
// new year without its end coming before its start (about a lunar year or more).
QString lunarRange(const DueBirthdayWindow& w, const QString& f)
{
    const QString s = num(lunarKey(w.lunarMonth1, w.lunarDay1, w.lunarLeap1));
    const QString e = num(lunarKey(w.lunarMonth2, w.lunarDay2, w.lunarLeap2));
    if (w.lunarYear2 - w.lunarYear1 > 0) {
        const bool wraps =
            std::abs(w.lunarMonth2) < std::abs(w.lunarMonth1) ||
            (w.lunarLeap2 == w.lunarLeap1 && w.lunarMonth1 == w.lunarMonth2 && w.lunarDay1 > w.lunarDay2);
        if (!wraps)
            return QString();
        return QStringLiteral("(") + f + QStringLiteral("<=") + e + QStringLiteral(" OR ") + f +
               QStringLiteral(">=") + s + QStringLiteral(")");
    }
    return QStringLiteral("((") + f + QStringLiteral(">=") + s + QStringLiteral(") AND (") + f +
           QStringLiteral("<=") + e + QStringLiteral("))");
}

} // namespace

DueBirthdaySql BuildDueBirthdaySql(const DueBirthdayWindow& window, const QString& name,
                                   const QString& orderstr)
{
    DueBirthdaySql out;
    QString w;
    const QString g = gregorianCondition(window);
    if (!g.isEmpty()) {
        w = QStringLiteral("(") + g + QStringLiteral(" AND (FGregorian<>0)") + QStringLiteral(")");
        QString l1 = lunarRange(window, QStringLiteral("(BMonth*70+BDay)"));
        if (!l1.isEmpty()) {
            l1 = QStringLiteral("(") + l1 + QStringLiteral(" AND (BMonth > 0)") + QStringLiteral(")");
            const QString l2 = QStringLiteral("(") +
                               lunarRange(window, QStringLiteral("(ABS(BMonth)*70+35+BDay)")) +
                               QStringLiteral(" AND (BMonth < 0)") + QStringLiteral(")");
            w += QStringLiteral(" OR ") + QStringLiteral("(((") + l1 + QStringLiteral(")") +
                 QStringLiteral(" OR ") + QStringLiteral("(") + l2 + QStringLiteral(")") +
                 QStringLiteral(")") + QStringLiteral(" AND (FGregorian=0)") + QStringLiteral(")");
        }
    }
    if (!name.isEmpty()) {
        // Bound, never spliced; "%", "_" and "\" in the search text match themselves.
        QString escaped = name;
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
        escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
        out.namePattern = QLatin1Char('%') + escaped + QLatin1Char('%');
        const QString cond =
            QStringLiteral("(FName LIKE :name ESCAPE '\\' OR FCaption LIKE :name ESCAPE '\\')");
        w = w.isEmpty() ? cond
                        : QStringLiteral("(") + w + QStringLiteral(")") + QStringLiteral(" AND ") + cond;
    }
    if (!w.isEmpty())
        w = QStringLiteral(" WHERE ") + w;
    if (!orderstr.isEmpty())
        w += QStringLiteral(" ORDER BY ") + orderstr;
    out.text = QStringLiteral("SELECT * FROM BirthDay ") + w;
    return out;
}
