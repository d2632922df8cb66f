/*
 * Builds a day-by-day table from ICU's Chinese calendar over a range of Gregorian years, so lunar
 * results can be checked against something other than the code under test. The constructor walks
 * every day from 1 January of the first year to 31 December of the last. It stores each lunar date
 * in m_days, indexed by days since m_first, and in m_byLunar under a packed key. Every lookup,
 * month length and leap-month query is read from these two tables. The free functions spell out
 * month and day names and decide whether a stored birthday falls on a date.
 */
#include "IcuLunarOracle.h"

#include <memory>
#include <stdexcept>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace {

// Year in the top 32 bits, month from bit 16, day from bit 1, leap flag in bit 0. A day up to 30
// and a month up to 12 never overlap, so different dates give different keys.
quint64 keyOf(const LunarDate& d)
{
    return (quint64(quint32(d.year)) << 32) | (quint64(d.month) << 16) | (quint64(d.day) << 1) |
           quint64(d.leap & 1);
}

} // namespace

IcuLunarOracle::IcuLunarOracle(int firstGregorianYear, int lastGregorianYear)
    : m_first(firstGregorianYear, 1, 1)
{
    UErrorCode status = U_ZERO_ERROR;
    // A fixed zone, so each day's lunar date is read on China's clock whatever the machine's zone
    // is.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone("Asia/Shanghai"));
    icu::GregorianCalendar gregorian(*zone, status);
    std::unique_ptr<icu::Calendar> chinese(
        icu::Calendar::createInstance(zone->clone(), icu::Locale("zh_CN@calendar=chinese"), status));
    // One status serves both creations, so a failure in either stops construction here.
    if (U_FAILURE(status))
        throw std::runtime_error("ICU Chinese calendar unavailable");
    const QDate last(lastGregorianYear, 12, 31);
    for (QDate d = m_first; d <= last; d = d.addDays(1)) {
        gregorian.clear();
        // ICU months count from 0. Noon keeps the instant well inside the day, away from any
        // midnight edge.
        gregorian.set(d.year(), d.month() - 1, d.day(), 12, 0, 0);
        chinese->setTime(gregorian.getTime(status), status);
        LunarDate lunar;
        // ICU counts Chinese years from 2637 BC; the year of the Gregorian calendar in which
        // a lunar year starts is that count minus 2637.
        lunar.year = chinese->get(UCAL_EXTENDED_YEAR, status) - 2637;
        // ICU's Chinese months also count from 0; a leap month repeats its month number with
        // IS_LEAP_MONTH set.
        lunar.month = chinese->get(UCAL_MONTH, status) + 1;
        lunar.day = chinese->get(UCAL_DATE, status);
        lunar.leap = chinese->get(UCAL_IS_LEAP_MONTH, status);
        if (U_FAILURE(status))
            throw std::runtime_error("ICU Chinese calendar failed");
        // Appending in day order is what makes m_first.daysTo(d) the index used by lunarOf.
        m_days.append(lunar);
        m_byLunar.insert(keyOf(lunar), d);
    }
}

LunarDate IcuLunarOracle::lunarOf(const QDate& date) const
{
    // A date before 1 January of the first year gives a negative index, and one after the last
    // year goes past the end; both throw.
    const qint64 index = m_first.daysTo(date);
    if (index < 0 || index >= m_days.size())
        throw std::out_of_range("date outside the oracle's range");
    return m_days[index];
}

QDate IcuLunarOracle::gregorianOf(const LunarDate& lunar) const
{
    // An absent key gives a default-constructed, invalid QDate.
    return m_byLunar.value(keyOf(lunar));
}

int IcuLunarOracle::monthLength(int lunarYear, int month, int leap) const
{
    // Counts down, so the result is the largest day number of that month present in the table. A
    // month that never occurs gives 0.
    for (int day = 30; day >= 1; --day) {
        if (gregorianOf({lunarYear, month, day, leap}).isValid())
            return day;
    }
    return 0;
}

QDate IcuLunarOracle::lastDayOfLunarYear(int lunarYear) const
{
    // The day before the next lunar New Year; it is invalid when that New Year lies outside the
    // table.
    return gregorianOf({lunarYear + 1, 1, 1, 0}).addDays(-1);
}

int IcuLunarOracle::firstOrdinaryMonthWithLength(int lunarYear, int length) const
{
    for (int month = 1; month <= 12; ++month) {
        if (monthLength(lunarYear, month, 0) == length)
            return month;
    }
    return 0;
}

int IcuLunarOracle::leapMonthOf(int lunarYear) const
{
    // Returns the number of the first month whose leap version has any day in the table.
    for (int month = 1; month <= 12; ++month) {
        if (monthLength(lunarYear, month, 1) > 0)
            return month;
    }
    return 0;
}

QString oracleMonthName(int month)
{
    static const char* const names[] = {"一", "二", "三", "四", "五",   "六",
                                        "七", "八", "九", "十", "十一", "十二"};
    // Expects 1 to 12; there is no range check.
    return QString::fromUtf8(names[month - 1]);
}

QString oracleDayName(int day)
{
    static const char* const tens[] = {"初", "十", "廿", "三"};
    static const char* const units[] = {"十", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    if (day == 10)
        return QStringLiteral("初十");
    if (day == 20)
        return QStringLiteral("二十");
    if (day == 30)
        return QStringLiteral("三十");
    // For example, day 15 gives 十 + 五 = 十五 and day 3 gives 初三. The multiples of ten are returned
    // above, because the tens/units pairing does not spell them.
    return QString::fromUtf8(tens[day / 10]) + QString::fromUtf8(units[day % 10]);
}

QString oracleMonthDayText(int month, int day, int leap)
{
    return (leap == 1 ? QStringLiteral("闰") : QString()) + oracleMonthName(month) + QStringLiteral("月") +
           oracleDayName(day);
}

bool oracleObservedOn(const IcuLunarOracle& oracle, bool gregorian, int month, int day, const QDate& date)
{
    if (gregorian) {
        if (date.month() != month)
            return false;
        // For example, a 29 February birthday is kept on 28 February 2023, because that month has
        // only 28 days.
        return date.day() == day || (day > date.daysInMonth() && date.day() == date.daysInMonth());
    }
    const LunarDate l = oracle.lunarOf(date);
    const int magnitude = month < 0 ? -month : month;
    if (l.month != magnitude)
        return false;
    // A leap-month birthday is kept in the leap month itself, or in the ordinary month of the same
    // number when that year has no such leap month. An ordinary birthday is kept only in the
    // ordinary month.
    const bool monthFits = month < 0 ? (l.leap == 1 || oracle.leapMonthOf(l.year) != magnitude) : l.leap == 0;
    if (!monthFits)
        return false;
    const int length = oracle.monthLength(l.year, l.month, l.leap);
    // For example, a day-30 birthday in a 29-day month is kept on day 29.
    return l.day == day || (day > length && l.day == length);
}
