#pragma once

#include "common/records/BirthdayRow.h"
#include "common/services/ObservedBirthday.h"
#include "notifier/MissedDays.h"
#include "notifier/ReminderToday.h"
#include "notifier/tlistiteminfo.h"

#include <QList>
#include <optional>

// Today's birthdays and the coming ones, built from the due rows: every row becomes one
// item dated on its next observed birthday; the coming list is sorted by that day.
class ReminderLists
{
public:
    static ReminderLists build(const QList<BirthdayRow>& rows, const ReminderToday& today);

    // The next observed birthday of an item, on or after today. No value: the item has no
    // place in the calendar (month 13 and the like).
    static std::optional<ObservedBirthday> comingBirthday(const tlistiteminfo& item,
                                                          const ReminderToday& today);

    // The people whose observed birthday fell on one of the missed days, each dated on it,
    // earliest first. A damaged record is left to the other lists, which mark it.
    static QList<tlistiteminfo> missedList(const QList<BirthdayRow>& rows, const MissedDays& days);

    static const QString& dataErrorMark();

    QList<tlistiteminfo> ftoday_list;
    QList<tlistiteminfo> frecent_list;
    QList<tlistiteminfo> fmissed_list;
};
