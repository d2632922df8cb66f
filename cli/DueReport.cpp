/*
 * Builds the due list. query turns the date into its lunar date, runs the data module's birthday
 * query over the requested days and hands the rows to of. of passes them through the notifier's
 * ReminderLists and keeps today's entries followed by the recent ones, each with the notifier's
 * date and age text. text and json render only those stored entries, so both outputs list the same
 * people in the same order.
 */
#include "cli/DueReport.h"

#include "common/database/BirthdayRowReader.h"
#include "common/database/TADOQuery.h"
#include "common/database/TDM1.h"
#include "common/exchange/RecordLineCodec.h"
#include "common/services/Lunar.h"
#include "notifier/ReminderLists.h"
#include "notifier/ReminderTexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

DueReport DueReport::query(TDM1& dm, const QDate& date, int days)
{
    // Lunar birthdays are matched against the lunar date of the same day, including whether its
    // month is a leap month.
    const LunarDate lunar = LunarOfDate(date);
    TADOQuery q(&dm.TotalADOConnection);
    // The order the notifier asks for, so today's people come in the same order.
    dm.GetGSCLNBirthdayQuery(q, QDateTime(date, QTime(0, 0)), static_cast<unsigned short>(lunar.year),
                             static_cast<unsigned>(lunar.month), static_cast<unsigned short>(lunar.day),
                             lunar.leap, days, QString(), QStringLiteral("BMonth,BDay"));
    return of(BirthdayRowReader(q).readAll(), date, days);
}

DueReport DueReport::of(const QList<BirthdayRow>& rows, const QDate& date, int days)
{
    DueReport report;
    report.m_today = ReminderToday::of(date);
    report.m_days = days;
    // The notifier's own list building decides who is due today and who is coming, so this report
    // sorts people the same way the reminder does.
    const ReminderLists lists = ReminderLists::build(rows, report.m_today);
    const auto add = [&report](const QList<tlistiteminfo>& list, bool today) {
        for (const tlistiteminfo& item : list) {
            const QString age = ReminderTexts::AgeText(item, report.m_today);
            report.m_entries.append({item, today, ReminderTexts::ItemDateText(item, age, report.m_today)});
        }
    };
    // Today's entries are appended first, and text relies on that order to print each heading at
    // most once.
    add(lists.ftoday_list, true);
    add(lists.frecent_list, false);
    return report;
}

QString DueReport::text() const
{
    if (m_entries.isEmpty())
        return QStringLiteral("最近没有人过生日！\n");
    QString out;
    bool comingHeadingDone = false;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        // The today heading appears only when the first entry is a today one. With no today
        // entries, the output starts directly with the recent heading and no blank line.
        if (i == 0 && e.today)
            out += QStringLiteral("今日寿星\n");
        if (!e.today && !comingHeadingDone) {
            // A blank line separates the sections only when today's entries came before.
            out += (i == 0 ? QString() : QStringLiteral("\n")) + QStringLiteral("最近生日榜\n");
            comingHeadingDone = true;
        }
        // dateText is trimmed here, but json emits it as stored.
        out += e.item.fname + QStringLiteral("    ") + e.dateText.trimmed() + QLatin1Char('\n');
        const std::pair<QString, QString> fields[] = {
            {QStringLiteral("性别："), e.item.email2},
            {QStringLiteral("电话："), e.item.telnum1},
            {QStringLiteral("卡号："), e.item.cardnum},
            {QStringLiteral("备注："), e.item.fcaption},
        };
        for (const auto& [label, value] : fields) {
            // Empty fields are skipped, and line breaks inside a value become blanks so each field
            // stays on one indented line.
            if (!value.isEmpty())
                out += QStringLiteral("    ") + label +
                       QString(value).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QLatin1Char('\n');
        }
    }
    return out;
}

QByteArray DueReport::json() const
{
    QJsonArray people;
    for (const Entry& e : m_entries) {
        const tlistiteminfo& it = e.item;
        // Holds only the stored date, so that csvDate formats it the same way the record files do.
        BirthdayRow stored;
        stored.year = it.Year;
        stored.month = it.Month;
        stored.day = it.Day;
        stored.gregorian = it.FGregorian;
        QJsonObject person{
            {QStringLiteral("name"), it.fname},
            {QStringLiteral("calendar"),
             it.FGregorian ? QStringLiteral("gregorian") : QStringLiteral("lunar")},
            {QStringLiteral("stored"),
             QJsonObject{{QStringLiteral("year"), it.Year},
                         {QStringLiteral("month"), it.monthMagnitude()},
                         {QStringLiteral("day"), it.Day},
                         {QStringLiteral("leap"), it.isLeap()},
                         {QStringLiteral("text"), RecordLineCodec::csvDate(stored)}}},
            {QStringLiteral("today"), e.today},
            {QStringLiteral("text"), e.dateText},
            {QStringLiteral("sex"), it.email2},
            {QStringLiteral("phone"), it.telnum1},
            {QStringLiteral("card"), it.cardnum},
            {QStringLiteral("note"), it.fcaption},
        };
        // Without a valid notify_date the three keys are still present as JSON null, so every
        // person object has the same keys.
        if (it.notify_date.isValid()) {
            person.insert(QStringLiteral("observed"), it.notify_date.toString(Qt::ISODate));
            // Days from the report date to the observed day: a report on the 10th of a month and
            // an observed day on the 13th give 3.
            person.insert(QStringLiteral("days_left"), int(m_today.date.daysTo(it.notify_date)));
            person.insert(QStringLiteral("age"), ReminderTexts::Age(it, m_today));
        } else {
            person.insert(QStringLiteral("observed"), QJsonValue());
            person.insert(QStringLiteral("days_left"), QJsonValue());
            person.insert(QStringLiteral("age"), QJsonValue());
        }
        people.append(person);
    }
    const QJsonObject root{
        {QStringLiteral("date"), m_today.date.toString(Qt::ISODate)},
        {QStringLiteral("days"), m_days},
        {QStringLiteral("people"), people},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
