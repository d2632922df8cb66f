#include "notifier/ReminderTexts.h"

namespace ReminderTexts {

namespace {

QString daysLeftText(int days)
{
    return QStringLiteral("－还剩%1天").arg(days);
}

QString actualBirthdayNote(const QString& actual)
{
    return QStringLiteral("(注：实际生日%1,今年无此生日)").arg(actual);
}

QString errorText(int year, const QString& month, int day)
{
    return QStringLiteral("%1-%2-%3 (错误)").arg(year).arg(month).arg(day);
}

} // namespace

int Age(const tlistiteminfo& item, const ReminderToday& today)
{
    int age = 0;
    if (item.FGregorian) {
        age = today.date.year() - item.Year;
        if (item.monthMagnitude() < today.date.month())
            ++age;
    } else {
        age = today.lunar.year - item.Year;
        const int leap = item.isLeap() ? 1 : 0;
        if (item.monthMagnitude() * 2 + leap < today.lunar.month * 2 + today.lunar.leap)
            ++age;
    }
    return age;
}

QString AgeText(const tlistiteminfo& item, const ReminderToday& today)
{
    const int age = Age(item, today);
    if (age >= 2)
        return QStringLiteral("%1岁,").arg(age);
    if (age == 1)
        return QStringLiteral("1周岁,");
    return QString();
}

QString GregorianDayText(const QString& ageText, int year, int month, int day, const ReminderToday& today)
{
    const std::optional<ObservedBirthday> observed = ObservedBirthday::next({true, month, day}, today.date);
    if (!observed || observed->impossible)
        return errorText(year, QString::number(month), day);
    const QDate date = observed->date;
    QString text = QStringLiteral(" (") + ageText + BirthdayDateText(date.month(), date.day(), 0, true, {});
    if (observed->substitute)
        text += actualBirthdayNote(QStringLiteral("%1月%2日").arg(month).arg(day));
    const qint64 left = today.date.daysTo(date);
    if (left > 0)
        text += daysLeftText(int(left));
    return text + QLatin1Char(')');
}

QString LunarDayText(const QString& ageText, int month, int day, int leap, const LunarDate& notified,
                     const ReminderToday& today)
{
    // The notified date carries its own lunar year, so a birthday kept early in the next
    // lunar year is counted there, whatever today's month and day.
    const int left = ReminderCalendar::daysBetween(today.lunar, notified);

    QString text = QStringLiteral(" (") + ageText + BirthdayDateText(month, day, leap, false, notified);
    if (left == 1) {
        const LunarDate birthday{notified.year, month, day, leap};
        if (ReminderCalendar::addDays(today.lunar, 1) == birthday)
            text += daysLeftText(1);
        else
            text += QStringLiteral(" (今年不存在该日期)");
    } else if (left > 1) {
        text += daysLeftText(left);
    }
    return text + QLatin1Char(')');
}

QString BirthdayDateText(int month, int day, int leap, bool gregorian, const LunarDate& second)
{
    if (gregorian)
        return QStringLiteral("%1月%2日").arg(month).arg(day);
    QString text;
    const QDate date = ReminderCalendar::gregorianOf(second);
    if (date.isValid())
        text = QStringLiteral("%1月%2日").arg(date.month()).arg(date.day());
    text += QStringLiteral("－农历") + ReminderCalendar::monthDayText(second.month, second.day, second.leap);
    if (month != second.month || day != second.day || leap != second.leap)
        text += actualBirthdayNote(ReminderCalendar::monthDayText(month, day, leap));
    return text;
}

QString ItemDateText(const tlistiteminfo& item, const QString& ageText, const ReminderToday& today)
{
    // A Gregorian month is passed as stored: a negative one is a damaged record, not March.
    if (item.FGregorian)
        return GregorianDayText(ageText, item.Year, item.Month, item.Day, today);
    const int month = item.monthMagnitude();
    // A lunar birthday without a coming date (a damaged record) gets the error form rather
    // than a date computed from nothing.
    if (item.notify_date.isNull()) {
        const QString monthText = (item.isLeap() ? QStringLiteral("闰") : QString()) + QString::number(month);
        return errorText(item.Year, monthText, item.Day);
    }
    const LunarDate notified = ReminderCalendar::lunarOf(item.notify_date);
    return LunarDayText(ageText, month, item.Day, item.isLeap() ? 1 : 0, notified, today);
}

QString MissedDateText(const tlistiteminfo& item, const ReminderToday& today)
{
    // Seen from the day itself the text has no days-left part, so the days past go where
    // the days left would stand.
    const ReminderToday thatDay = ReminderToday::of(item.notify_date);
    QString text = ItemDateText(item, AgeText(item, thatDay), thatDay);
    if (text.endsWith(QLatin1Char(')')))
        text.chop(1);
    return text + QStringLiteral("－已过%1天)").arg(item.notify_date.daysTo(today.date));
}

} // namespace ReminderTexts
