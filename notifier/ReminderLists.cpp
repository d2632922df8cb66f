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
        const std::optional<ObservedBirthday> coming = comingBirthday(item, today);
        const bool todays = coming && !coming->impossible && coming->date == today.date;
        if (coming && !coming->impossible) {
            item.notify_date = coming->date;
        } else {
            // A row whose date no year has is kept and marked, never dropped.
            item.fname += dataErrorMark();
            item.fcaption = dataErrorMark();
        }
        (todays ? lists.ftoday_list : lists.frecent_list).append(item);
        NotifierLog::info("TNVKNotifyF.SetTable:loop record:%d finished", int(i));
    }
    // A null date (a damaged record) is the smallest QDate and so sorts first.
    std::stable_sort(
        lists.frecent_list.begin(), lists.frecent_list.end(),
        [](const tlistiteminfo& a, const tlistiteminfo& b) { return a.notify_date < b.notify_date; });
    return lists;
}

QList<tlistiteminfo> ReminderLists::missedList(const QList<BirthdayRow>& rows, const MissedDays& days)
{
    QList<tlistiteminfo> missed;
    for (const BirthdayRow& row : rows) {
        tlistiteminfo item(row);
        // The window is at most a month long, so the first observed birthday from its first
        // day is the only one that can fall inside it.
        const std::optional<ObservedBirthday> observed = ObservedBirthday::next(item.stored(), days.first);
        if (!observed || observed->impossible || !days.contains(observed->date))
            continue;
        item.notify_date = observed->date;
        missed.append(item);
    }
    std::stable_sort(missed.begin(), missed.end(), [](const tlistiteminfo& a, const tlistiteminfo& b) {
        return a.notify_date < b.notify_date;
    });
    return missed;
}

std::optional<ObservedBirthday> ReminderLists::comingBirthday(const tlistiteminfo& item,
                                                              const ReminderToday& today)
{
    return ObservedBirthday::next(item.stored(), today.date);
}
