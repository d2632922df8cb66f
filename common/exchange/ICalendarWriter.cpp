/*
 * Produces the iCalendar export from birthday rows. calendar wraps the events of every row, events
 * picks the Gregorian or the lunar path, and both paths end in event, which lays out one VEVENT
 * with its alarm. Lines stay unfolded until calendar has counted them; only then is each one
 * folded into bytes.
 */
#include "common/exchange/ICalendarWriter.h"

#include "common/exchange/ContentLine.h"
#include "common/services/Lunar.h"
#include "common/services/ObservedBirthday.h"

namespace {

QString dateValue(const QDate& day)
{
    return day.toString(QStringLiteral("yyyyMMdd"));
}

QString alarmTrigger(int days)
{
    // Five days gives "-P5D", a trigger five days before the start; zero or fewer gives "PT0S", at
    // the start itself.
    return days > 0 ? QStringLiteral("-P%1D").arg(days) : QStringLiteral("PT0S");
}

// The first year the Gregorian event stands in: the year of birth when the date exists in
// it, else the latest year up to this one that has the date.
QDate firstGregorianDay(const BirthdayRow& row, const QDate& today)
{
    const int month = row.month.value_or(0);
    const int day = row.day.value_or(0);
    if (row.year && *row.year > 0 && QDate::isValid(*row.year, month, day))
        return QDate(*row.year, month, day);
    // Any eight years in a row hold a leap year (1897 to 1903 hold none, 1904 is one), so 29
    // February is always found. A day no year has, such as 30 February, gives an invalid date.
    for (int year = today.year(); year > today.year() - 8; --year) {
        if (QDate::isValid(year, month, day))
            return QDate(year, month, day);
    }
    return QDate();
}

} // namespace

QString ICalendarWriter::uid(const BirthdayRow& row, int lunarYear)
{
    // Record 42 gives "brivano-birthday-42@brivano", and its event for lunar year 2030 gives
    // "brivano-birthday-42-2030@brivano".
    const QString key = QString::number(row.iid);
    return lunarYear > 0 ? QStringLiteral("brivano-birthday-%1-%2@brivano").arg(key).arg(lunarYear)
                         : QStringLiteral("brivano-birthday-%1@brivano").arg(key);
}

QString ICalendarWriter::description(const BirthdayRow& row, const QString& extra)
{
    QStringList lines;
    // The joined lines become one escaped DESCRIPTION, where each '\n' turns into the text escape.
    // Empty fields leave no line.
    if (!extra.isEmpty())
        lines += extra;
    const std::pair<QString, QString> fields[] = {
        {QStringLiteral("电话："), row.telNum1},
        {QStringLiteral("卡号："), row.cardNum},
        {QStringLiteral("备注："), row.caption},
    };
    for (const auto& [label, value] : fields) {
        if (!value.isEmpty())
            lines += label + value;
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList ICalendarWriter::event(const QString& id, const QDate& day, const QString& summary,
                                   const QString& text, const QString& rrule, const Options& options)
{
    // DTSTART and DTEND are dates without times, and the end is exclusive, so the event covers
    // exactly its one day.
    QStringList lines = {
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:") + id,
        QStringLiteral("DTSTAMP:") + options.stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")),
        QStringLiteral("DTSTART;VALUE=DATE:") + dateValue(day),
        QStringLiteral("DTEND;VALUE=DATE:") + dateValue(day.addDays(1)),
    };
    if (!rrule.isEmpty())
        lines += QStringLiteral("RRULE:") + rrule;
    lines += QStringLiteral("SUMMARY:") + ContentLine::escapeText(summary);
    if (!text.isEmpty())
        lines += QStringLiteral("DESCRIPTION:") + ContentLine::escapeText(text);
    // The summary is reused as the alarm's text. TRANSP:TRANSPARENT keeps the all-day event from
    // marking the time as busy.
    lines += {
        QStringLiteral("CATEGORIES:") + ContentLine::escapeText(QStringLiteral("生日")),
        QStringLiteral("TRANSP:TRANSPARENT"),
        QStringLiteral("BEGIN:VALARM"),
        QStringLiteral("ACTION:DISPLAY"),
        QStringLiteral("DESCRIPTION:") + ContentLine::escapeText(summary),
        QStringLiteral("TRIGGER:") + alarmTrigger(options.notifyDays),
        QStringLiteral("END:VALARM"),
        QStringLiteral("END:VEVENT"),
    };
    return lines;
}

QStringList ICalendarWriter::gregorianEvent(const BirthdayRow& row, const Options& options)
{
    const QDate first = firstGregorianDay(row, options.today);
    if (!first.isValid())
        return {};
    // firstGregorianDay returns only valid dates, so 29 February here means a leap year of birth,
    // or the latest leap year it found.
    const bool leapDay = first.month() == 2 && first.day() == 29;
    const QString rrule = leapDay ? QStringLiteral("RSCALE=GREGORIAN;FREQ=YEARLY;SKIP=BACKWARD")
                                  : QStringLiteral("FREQ=YEARLY");
    return event(uid(row), first, row.name + QStringLiteral("的生日"), description(row, QString()), rrule,
                 options);
}

QStringList ICalendarWriter::lunarEvents(const BirthdayRow& row, const Options& options)
{
    const ObservedBirthday::Stored stored{false, row.month.value_or(0), row.day.value_or(0)};
    const std::optional<ObservedBirthday> next = ObservedBirthday::next(stored, options.today);
    // When there is no next observed birthday, or ObservedBirthday marks it impossible, the person
    // gets no events.
    if (!next || next->impossible)
        return {};
    // A negative stored month marks a leap month; its absolute value is the month itself.
    const int month = stored.month < 0 ? -stored.month : stored.month;
    const int leap = stored.month < 0 ? 1 : 0;
    const QString actual = LunarMonthDayText(month, stored.day, leap);
    const QString summary = row.name + QStringLiteral("的生日（农历") + actual + QStringLiteral("）");
    QStringList lines;
    // With the default of ten, ten lunar years are tried, starting from the year of the next
    // birthday. A year with no kept day is skipped, so fewer events can result.
    for (int i = 0; i < options.years; ++i) {
        const int lunarYear = next->lunar.year + i;
        const std::optional<ObservedBirthday> kept = ObservedBirthday::inYear(stored, lunarYear);
        if (!kept || kept->impossible)
            continue;
        QString note = QStringLiteral("农历生日：") + actual;
        if (kept->substitute) {
            note += QStringLiteral("\n今年无此日期，在农历") +
                    LunarMonthDayText(kept->lunar.month, kept->lunar.day, kept->lunar.leap) +
                    QStringLiteral("提醒");
        }
        lines += event(uid(row, lunarYear), kept->date, summary, description(row, note), QString(), options);
    }
    return lines;
}

QStringList ICalendarWriter::events(const BirthdayRow& row, const Options& options)
{
    // A row missing its month or day gets no events and so is not counted as a person.
    if (!row.month || !row.day)
        return {};
    return row.gregorian ? gregorianEvent(row, options) : lunarEvents(row, options);
}

QByteArray ICalendarWriter::calendar(const QList<BirthdayRow>& rows, const Options& options, int* eventCount,
                                     int* peopleCount)
{
    QStringList lines = {
        QStringLiteral("BEGIN:VCALENDAR"),
        QStringLiteral("VERSION:2.0"),
        QStringLiteral("PRODID:-//Brivano//Brivano " BRIVANO_VERSION "//ZH"),
        QStringLiteral("CALSCALE:GREGORIAN"),
        QStringLiteral("X-WR-CALNAME:") + ContentLine::escapeText(QStringLiteral("Brivano生日")),
    };
    int count = 0;
    int people = 0;
    for (const BirthdayRow& row : rows) {
        const QStringList more = events(row, options);
        // Events are counted by their BEGIN:VEVENT lines, which works only while the lines are
        // still unfolded.
        count += int(more.count(QStringLiteral("BEGIN:VEVENT")));
        people += more.isEmpty() ? 0 : 1;
        lines += more;
    }
    lines += QStringLiteral("END:VCALENDAR");
    if (eventCount)
        *eventCount = count;
    if (peopleCount)
        *peopleCount = people;
    QByteArray out;
    for (const QString& line : std::as_const(lines))
        out += ContentLine::fold(line);
    return out;
}
