/*
 * Works out reminder dates from a stored birth. birthDay turns the stored date into a Gregorian
 * QDate, using the lunar library for lunar births. hundredDays and monthsLater both call it first,
 * so a birth that cannot be converted yields no reminder. Results outside four-digit Gregorian
 * years are dropped. The key functions turn dates into comparable integers based on today's date
 * from Clock.
 */
#include "common/services/AuxiliaryReminderDates.h"

#include "common/services/Lunar.h"
#include "maker/orv_datetime/orv_datetime.h"
#include "platform/Clock.h"

#include <cstdlib>

namespace {

constexpr int kFirstLunarYear = 1900;
constexpr int kLastLunarYear = 2100;
// The dates a record can show and store: four-digit Gregorian years.
constexpr int kFirstGregorianYear = 100;
constexpr int kLastGregorianYear = 9999;
constexpr int kHundredthDayOffset = 99;

bool storableGregorian(const QDate& day)
{
    return day.isValid() && day.year() >= kFirstGregorianYear && day.year() <= kLastGregorianYear;
}

// The year range is checked before PDateIsValid, which must return exactly 1.
bool existingLunar(int year, int month, int day, int leap)
{
    return year >= kFirstLunarYear && year <= kLastLunarYear && month >= 1 && month <= 12 &&
           PDateIsValid(year, month, day, leap) == 1;
}

} // namespace

QDate AuxiliaryReminderDates::birthDay(const Stored& birth)
{
    if (birth.gregorian) {
        // Zero or a negative month cannot be a Gregorian month, so it is rejected before a QDate
        // is built.
        if (birth.month < 1)
            return QDate();
        const QDate day(birth.year, birth.month, birth.day);
        return storableGregorian(day) ? day : QDate();
    }
    const int month = std::abs(birth.month);
    const int leap = birth.month < 0 ? 1 : 0;
    // The date is checked here so that an impossible lunar date returns an invalid QDate instead
    // of reaching DateOfLunar.
    if (!existingLunar(birth.year, month, birth.day, leap))
        return QDate();
    return DateOfLunar(birth.year, month, birth.day, leap);
}

std::optional<AuxiliaryReminderDates::Target> AuxiliaryReminderDates::hundredDays(const Stored& birth)
{
    const QDate born = birthDay(birth);
    if (!born.isValid())
        return std::nullopt;
    // For example, a birth on 2024-01-01 plus 99 days gives 2024-04-09.
    const QDate day = born.addDays(kHundredthDayOffset);
    if (!storableGregorian(day))
        return std::nullopt;
    // The stored form is always Gregorian, even for a lunar birth.
    return Target{day, Stored{true, day.year(), day.month(), day.day()}};
}

std::optional<AuxiliaryReminderDates::Target> AuxiliaryReminderDates::monthsLater(const Stored& birth,
                                                                                  int months)
{
    // This runs even for Gregorian births, so a stored date birthDay rejects gives no reminder.
    if (!birthDay(birth).isValid())
        return std::nullopt;
    if (birth.gregorian) {
        // QDate::addMonths clamps to the month's end, so 2024-01-31 plus one month is 2024-02-29.
        const QDate day = QDate(birth.year, birth.month, birth.day).addMonths(months);
        if (!storableGregorian(day))
            return std::nullopt;
        return Target{day, Stored{true, day.year(), day.month(), day.day()}};
    }
    int year = birth.year;
    int month = std::abs(birth.month);
    int day = birth.day;
    int leap = birth.month < 0 ? 1 : 0;
    // incPMonth changes year, month, day and leap in place. Any result other than 1, or a target
    // date that does not exist, gives no reminder.
    if (incPMonth(&year, &month, &day, &leap, months, 1) != 1 || !existingLunar(year, month, day, leap))
        return std::nullopt;
    // The leap flag is folded back into the stored month as its sign.
    return Target{DateOfLunar(year, month, day, leap), Stored{false, year, leap == 1 ? -month : month, day}};
}

bool AuxiliaryReminderDates::hasPassed(const QDate& day)
{
    return Clock::now() > QDateTime(day, QTime(0, 0));
}

qint64 AuxiliaryReminderDates::dayKey(int year, int month, int day)
{
    // The day is below 70, so months never overlap, and 840 covers twelve months. For example,
    // 2024-03-15 gives 2024×840 + 210 + 15 = 1700385.
    return qint64{year} * 840 + qint64{month} * 70 + day;
}

AuxiliaryReminderDates::TodayKeys AuxiliaryReminderDates::todayKeys()
{
    const QDate today = Clock::today();
    // The lunar key drops the leap mark, so a leap month's days key the same as the ordinary month
    // of that number.
    const LunarDate lunar = LunarOfDate(today);
    return TodayKeys{dayKey(today.year(), today.month(), today.day()),
                     dayKey(lunar.year, std::abs(lunar.month), lunar.day)};
}
