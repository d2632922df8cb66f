/*
 * Builds the texts that the record grid, the status bar, the detail panel and the confirmation
 * boxes show, and checks the phone and points inputs. Each function stands alone and keeps no
 * state. The lunar forms come from LunarOfDate and LunarMonthDayText. Notes move between their
 * stored CR LF form and the LF form the memo edits.
 */
#include "manager/RecordTexts.h"

#include "common/services/Lunar.h"

#include <cstdlib>

namespace RecordTexts {

QString monthText(int storedMonth)
{
    // A leap month is stored negated: -4 gives "闰4", while 4 gives "4".
    if (storedMonth < 0)
        return QStringLiteral("闰") + QString::number(std::abs(storedMonth));
    return QString::number(storedMonth);
}

QString calendarText(bool gregorian)
{
    return gregorian ? QStringLiteral("公历") : QStringLiteral("农历");
}

QString ageText(int birthYear, bool gregorian, int todayYear, int todayLunarYear)
{
    // A lunar birthday counts from today's lunar year. With a birth year of 1990 and a current
    // year of 2024 the age is 34, shown as "34岁"; a birth year equal to or after the current year
    // gives an empty cell.
    const int age = (gregorian ? todayYear : todayLunarYear) - birthYear;
    if (age <= 0)
        return QString();
    return QString::number(age) + QStringLiteral("岁");
}

QString todayText(const QDate& today)
{
    const LunarDate lunar = LunarOfDate(today);
    const QString gregorian =
        QStringLiteral("%1年%2月%3日").arg(today.year()).arg(today.month()).arg(today.day());
    const QString lunarText =
        QStringLiteral("－农历%1年").arg(lunar.year) + LunarMonthDayText(lunar.month, lunar.day, lunar.leap);
    return QStringLiteral("今天是 %1").arg(gregorian + lunarText);
}

QString reminderSettingText(const QDate& date, bool gregorian)
{
    QString when;
    if (gregorian) {
        when = QStringLiteral("阳历%1月%2日").arg(date.month()).arg(date.day());
    } else {
        const LunarDate lunar = LunarOfDate(date);
        when = QStringLiteral("农历") + LunarMonthDayText(lunar.month, lunar.day, lunar.leap);
    }
    return QStringLiteral("当前设置：每年%1提醒").arg(when);
}

bool phoneTextValid(const QString& phone)
{
    // The characters are checked after trimming, so an empty or all-blank phone loops zero times
    // and passes.
    for (const QChar c : phone.trimmed()) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digit && c != QLatin1Char('-') && c != QLatin1Char('+'))
            return false;
    }
    return true;
}

PointsCheck checkPoints(const QString& points)
{
    // Emptiness is tested before trimming. A text of blanks only is therefore not empty here; it
    // trims to nothing, fails toInt and gives NotInteger.
    if (points.isEmpty())
        return PointsCheck::Ok;
    bool ok = false;
    const int value = points.trimmed().toInt(&ok);
    if (!ok)
        return PointsCheck::NotInteger;
    // "0" and "-5" give NotPositive, "12a" gives NotInteger, and " 7 " gives Ok.
    return value > 0 ? PointsCheck::Ok : PointsCheck::NotPositive;
}

QString pointsHistoryLine(const QDateTime& now, int points)
{
    const QDate d = now.date();
    const QTime t = now.time();
    return QStringLiteral("%1-%2-%3 %4:%5 消费%6分")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(points);
}

QString appendNoteLine(const QString& note, const QString& line)
{
    // No separator is added after a note whose last line is already ended, such as one ending in
    // CR LF.
    if (note.isEmpty() || note.endsWith(QLatin1Char('\n')))
        return note + line;
    return note + QStringLiteral("\r\n") + line;
}

QString noteToMemo(const QString& stored)
{
    QString memo = stored;
    memo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // This runs after the CR LF pass, so only lone CRs are left to turn into LF.
    memo.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return memo;
}

QString memoToNote(const QString& memo)
{
    // Normalising first keeps existing CR LF pairs from turning into CR CR LF: "a\r\nb\nc" becomes
    // "a\r\nb\r\nc".
    QString note = noteToMemo(memo);
    note.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return note;
}

bool backupSuggested(int recordCount, int lastSavedCount)
{
    // The difference counts in both directions. A count of 12 or 8 against 10 suggests a backup;
    // 11 against 10 does not.
    return std::abs(recordCount - lastSavedCount) >= 2;
}

QString deleteQuestion(const QString& name)
{
    return QStringLiteral("你选择了删除\"") + name +
           QStringLiteral("\"的记录，记录删除后无法恢复，确认要删除吗?");
}

QString sameNameQuestion(const QString& name)
{
    return name + QStringLiteral("已经存在，确认要添加吗?");
}

QDate newRecordDefaultDate(const QDate& today)
{
    const QDate earlier(today.year() - 25, today.month(), today.day());
    // A QDate built from a day the earlier year lacks is invalid. 29 February taken back 25 years
    // lands on a year without that day, so today is returned.
    return earlier.isValid() ? earlier : today;
}

} // namespace RecordTexts
