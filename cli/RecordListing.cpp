/*
 * Lists records. query runs the manager's keyword search on the data module's RecordQuery and
 * reads every row it selects. text, json and csv then render such a list for standard output, all
 * in UTF-8.
 */
#include "cli/RecordListing.h"

#include "common/database/BirthdayRowReader.h"
#include "common/database/RecordLookups.h"
#include "common/database/TDM1.h"
#include "common/exchange/RecordLineCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QList<BirthdayRow> RecordListing::query(TDM1& dm, const QString& search)
{
    RecordLookups(dm).OpenKeywordSearch(search);
    return BirthdayRowReader(dm.RecordQuery).readAll();
}

namespace {

QString oneLine(const QString& value)
{
    QString line = value;
    // CRLF is replaced first, so it becomes one blank rather than two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return line;
}

QString birthdayText(const BirthdayRow& row)
{
    // A lunar birthday carries a prefix and a Gregorian one carries none; csvDate gives the date
    // itself.
    return (row.gregorian ? QString() : QStringLiteral("农历")) + RecordLineCodec::csvDate(row);
}

QJsonValue optionalNumber(const std::optional<int>& value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

} // namespace

QByteArray RecordListing::text(const QList<BirthdayRow>& rows)
{
    QString out;
    for (const BirthdayRow& row : rows) {
        const QStringList fields = {oneLine(row.name), birthdayText(row), oneLine(row.telNum1),
                                    oneLine(row.cardNum), oneLine(row.caption)};
        out += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

QByteArray RecordListing::json(const QList<BirthdayRow>& rows)
{
    QJsonArray records;
    for (const BirthdayRow& row : rows) {
        // A negative stored month marks a leap month: -4 gives month 4 with leap true. A missing
        // month gives null with leap false.
        const int month = row.month.value_or(0);
        records.append(QJsonObject{
            {QStringLiteral("name"), row.name},
            {QStringLiteral("calendar"),
             row.gregorian ? QStringLiteral("gregorian") : QStringLiteral("lunar")},
            {QStringLiteral("year"), optionalNumber(row.year)},
            {QStringLiteral("month"), row.month ? QJsonValue(month < 0 ? -month : month) : QJsonValue()},
            {QStringLiteral("day"), optionalNumber(row.day)},
            {QStringLiteral("leap"), month < 0},
            {QStringLiteral("sex"), row.email2},
            {QStringLiteral("phone"), row.telNum1},
            {QStringLiteral("phone2"), row.telNum2},
            {QStringLiteral("email"), row.email1},
            {QStringLiteral("card"), row.cardNum},
            {QStringLiteral("points"), row.accountValue},
            {QStringLiteral("note"), row.caption},
        });
    }
    return QJsonDocument(records).toJson(QJsonDocument::Indented);
}

QByteArray RecordListing::csv(const QList<BirthdayRow>& rows)
{
    QByteArray out;
    for (const BirthdayRow& row : rows)
        out += RecordLineCodec::decodeText(RecordLineCodec::csvLine(row), nullptr).toUtf8();
    return out;
}
