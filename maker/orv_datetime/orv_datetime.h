#ifndef ORV_DATETIME_H
#define ORV_DATETIME_H

/*
 * liborv_datetime: Chinese lunar calendar and minute-time values, plain C.
 *
 * The calendar covers lunar years 1900 to 2100 exactly, that is the Gregorian days
 * 1900-01-31 (lunar 1900, month 1, day 1) to 2101-01-28 (the last day of lunar 2100).
 * It is a table compiled from data/lunar_years.tsv, the published official calendar;
 * nothing is computed astronomically.
 *
 * A lunar date is four integers: year, month 1..12 (always positive), day 1..30 and a
 * leap flag (1 = the leap month that follows the month of the same number, 0 = the
 * ordinary month; any other value is rejected).
 *
 * Outside the table (a Gregorian day before 1900-01-31 or after 2101-01-28, a lunar year
 * outside 1900..2100, a month or day out of range, a day beyond the month's length, a
 * leap flag for a year without that leap month) every function answers with the "no
 * date" result: out values become 0 and the function returns 0. Any int32 input is safe;
 * nothing reads outside the table, nothing allocates, every function is thread-safe.
 *
 * Out pointers may be NULL; a NULL out value is simply not written.
 */

#include <stdint.h>

#if defined(_WIN32)
#define ORV_DATETIME_API __declspec(dllexport)
#else
#define ORV_DATETIME_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Lunar date of a Gregorian day. Returns 1, or 0 (all outs 0) outside the table or for a
 * Gregorian date that does not exist. */
ORV_DATETIME_API int32_t GDateToPDate(int32_t year, int32_t month, int32_t day, int32_t* lunarYear,
                                      int32_t* lunarMonth, int32_t* lunarDay, int32_t* leap);

/* Gregorian day of a lunar date. Returns 1, or 0 (all outs 0) when the lunar date does not
 * exist (see PDateIsValid). */
ORV_DATETIME_API int32_t PDateToGDate(int32_t lunarYear, int32_t lunarMonth, int32_t lunarDay, int32_t leap,
                                      int32_t* year, int32_t* month, int32_t* day);

/* 1 when the lunar month (or its leap month) occurs in that year and the day is within
 * the month's length, otherwise 0. */
ORV_DATETIME_API int32_t PDateIsValid(int32_t lunarYear, int32_t lunarMonth, int32_t lunarDay, int32_t leap);

/* Length of the lunar month, 29 or 30; 0 when the year has no such month (a leap flag
 * for a year without that leap month included). */
ORV_DATETIME_API int32_t getPMonthDays(int32_t lunarYear, int32_t lunarMonth, int32_t leap);

/*
 * Moves a lunar date by `months` lunar months, in place. A leap month counts as a month
 * of its own: from the 4th month of 2020, +1 gives the leap 4th month, +2 the 5th. The
 * year carries across the lunar new year in both directions. A day that the target month
 * does not have (30 in a 29-day month) becomes that month's last day. The start month
 * must exist (year, month and leap flag as for getPMonthDays) and the day must be 1..30;
 * the day may exceed the start month's own length, so a 30th asked for in a short month
 * can still be stepped on.
 *
 * `flag` is accepted for the callers that pass it (always 1) and has no effect.
 *
 * Returns 1, or 0 with all four values set to 0 when the start is not a lunar month of
 * the table or the result falls outside lunar 1900..2100.
 */
ORV_DATETIME_API int32_t incPMonth(int32_t* lunarYear, int32_t* lunarMonth, int32_t* lunarDay, int32_t* leap,
                                   int32_t months, int32_t flag);

/* Days from the first lunar date to the second, positive when the second is later;
 * 0 when either date does not exist. */
ORV_DATETIME_API int32_t DaysBetweenPDate(int32_t year1, int32_t month1, int32_t day1, int32_t leap1,
                                          int32_t year2, int32_t month2, int32_t day2, int32_t leap2);

/*
 * Minute-time values: seconds since 1970-01-01 00:00:00 of the same wall clock (no time
 * zone, no leap seconds), for proleptic Gregorian years 1 to 9999. Only differences of
 * two values mean anything to the callers.
 *
 * EncodeMinuteTime answers 0 for fields that do not form a time (month 13, 31 April,
 * hour 24, second 60, year outside 1..9999).
 */
ORV_DATETIME_API int64_t EncodeMinuteTime(int32_t year, int32_t month, int32_t day, int32_t hour,
                                          int32_t minute, int32_t second);

/* Seconds from b to a (a - b), saturated at the int64 limits. */
ORV_DATETIME_API int64_t secondsDelta(int64_t a, int64_t b);

/* The value moved by that many minutes or seconds, saturated at the int64 limits. */
ORV_DATETIME_API int64_t IncMinute(int64_t value, int64_t minutes);
ORV_DATETIME_API int64_t IncSecond(int64_t value, int64_t seconds);

/* Splits a value into its fields. Returns 1, or 0 (all outs 0) for a value outside the
 * years 1..9999. */
ORV_DATETIME_API int32_t DecodeMinuteTime(int64_t value, int32_t* year, int32_t* month, int32_t* day,
                                          int32_t* hour, int32_t* minute, int32_t* second);

#ifdef __cplusplus
}
#endif

#endif /* ORV_DATETIME_H */
