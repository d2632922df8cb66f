#pragma once

#include "common/exchange/BirthdayRow.h"
#include "notifier/ReminderToday.h"
#include "notifier/tlistiteminfo.h"

#include <QList>
#include <optional>

// Today's birthdays and the coming ones, built from the due rows: every row becomes one
// item with the Gregorian day of its coming birthday; the coming list is sorted by that day.
class ReminderLists
{
public:
    static ReminderLists build(const QList<BirthdayRow>& rows, const ReminderToday& today);

    // The Gregorian day of the coming birthday. No value: the date cannot be formed (bad
    // record). A null date: a leap-month birthday whose day exists neither in this year's
    // leap month nor in the ordinary month.
    static std::optional<QDate> comingBirthday(const tlistiteminfo& item, const ReminderToday& today);
    static bool isToday(const tlistiteminfo& item, const ReminderToday& today);

    static const QString& dataErrorMark();

    QList<tlistiteminfo> ftoday_list;
    QList<tlistiteminfo> frecent_list;

private:
    static std::optional<QDate> comingGregorian(const tlistiteminfo& item, const ReminderToday& today);
    static std::optional<QDate> comingLunar(const tlistiteminfo& item, const ReminderToday& today);
};
