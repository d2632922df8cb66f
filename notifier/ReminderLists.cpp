#include "notifier/ReminderLists.h"

#include "notifier/NotifierLog.h"

#include <algorithm>

const QString& ReminderLists::dataErrorMark()
{
    static const QString mark = QStringLiteral("[数据异常]");
    return mark;
}

ReminderLists ReminderLists::build(const QList<BirthdayRow>& rows, const ReminderToday& today)
{
    ReminderLists lists;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        NotifierLog::info("TNVKNotifyF.SetTable:loop record:%d", int(i));
        tlistiteminfo item(rows[i]);
        bool todays = false;
        if (const std::optional<QDate> coming = comingBirthday(item, today)) {
            item.notify_date = *coming;
            todays = isToday(item, today);
        } else {
            // A row with an impossible date is kept and marked, never dropped.
            item.fname += dataErrorMark();
            item.fcaption = dataErrorMark();
        }
        (todays ? lists.ftoday_list : lists.frecent_list).append(item);
        NotifierLog::info("TNVKNotifyF.SetTable:loop record:%d finished", int(i));
    }
    // A null date (none could be worked out) is the smallest QDate and so sorts first.
    std::stable_sort(
        lists.frecent_list.begin(), lists.frecent_list.end(),
        [](const tlistiteminfo& a, const tlistiteminfo& b) { return a.notify_date < b.notify_date; });
    return lists;
}

std::optional<QDate> ReminderLists::comingBirthday(const tlistiteminfo& item, const ReminderToday& today)
{
    return item.FGregorian ? comingGregorian(item, today) : comingLunar(item, today);
}

std::optional<QDate> ReminderLists::comingGregorian(const tlistiteminfo& item, const ReminderToday& today)
{
    int year = today.date.year();
    if (item.Month * 35 + item.Day < today.dayKey())
        ++year;
    const QDate date(year, item.Month, item.Day); // 29 February of a common year stays invalid
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> ReminderLists::comingLunar(const tlistiteminfo& item, const ReminderToday& today)
{
    const int m = item.monthMagnitude();
    int year = today.lunar.year;
    if (m * 35 + item.Day < today.lunarDayKey())
        ++year;

    std::optional<LunarDate> chosen;
    const LunarDate birthday{year, m, item.Day, item.isLeap() ? 1 : 0};
    if (ReminderCalendar::isValid(birthday)) {
        chosen = birthday;
    } else if (!item.isLeap()) {
        const LunarDate dayBefore{year, m, item.Day - 1, 0};
        if (ReminderCalendar::isValid(dayBefore))
            chosen = dayBefore; // the month is one day shorter this year
        else if (m >= 1 && m <= 12 && item.Day >= 1 && item.Day <= 30)
            chosen = ReminderCalendar::nextMonth(birthday);
        else
            return std::nullopt; // month 13, day 0 and the like: no calendar has them
    } else {
        const LunarDate ordinary{year, m, item.Day, 0};
        if (!ReminderCalendar::isValid(ordinary))
            return QDate(); // no date this year, but not a bad record
        chosen = ordinary;
    }
    if (!ReminderCalendar::isValid(*chosen))
        return std::nullopt;
    const QDate date = ReminderCalendar::gregorianOf(*chosen);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool ReminderLists::isToday(const tlistiteminfo& item, const ReminderToday& today)
{
    if (item.FGregorian)
        return item.Month == today.date.month() && item.Day == today.date.day();
    const int leap = item.isLeap() ? 1 : 0;
    if (item.monthMagnitude() != today.lunar.month || leap != today.lunar.leap)
        return false;
    if (item.Day == today.lunar.day)
        return true;
    // On the last day of a lunar month a birthday on the day this month lacks is today's.
    return item.Day == today.lunar.day + 1 && today.isLastDayOfLunarMonth();
}
