/*
 * Builds vCard text from BirthdayRow values. Each property goes through ContentLine::fold, and
 * text values go through ContentLine::escapeText. The Gregorian birthday comes from
 * gregorianBirthday and becomes BDAY. A lunar birthday becomes words from lunarBirthdayNote. Those
 * words are joined with the person's note into a single NOTE.
 */
#include "common/exchange/VCardWriter.h"

#include "common/exchange/ContentLine.h"
#include "common/services/Lunar.h"

#include <QDate>
#include <QStringList>

QString VCardWriter::lunarBirthdayNote(const BirthdayRow& row)
{
    // The note needs only month and day, so a lunar birthday without a year still gets one.
    if (row.gregorian || !row.month || !row.day)
        return QString();
    const int month = *row.month < 0 ? -*row.month : *row.month;
    // Out-of-range values give no note rather than the "?" or "31日" text LunarMonthDayText would
    // produce.
    if (month < 1 || month > 12 || *row.day < 1 || *row.day > 30)
        return QString();
    return QStringLiteral("农历生日：") + LunarMonthDayText(month, *row.day, *row.month < 0 ? 1 : 0);
}

QDate VCardWriter::gregorianBirthday(const BirthdayRow& row)
{
    // A negative (leap) month or an impossible day such as 30 February makes the QDate invalid,
    // and card then writes no BDAY.
    if (!row.gregorian || !row.year || !row.month || !row.day || *row.year <= 0)
        return QDate();
    return QDate(*row.year, *row.month, *row.day);
}

QByteArray VCardWriter::card(const BirthdayRow& row)
{
    const auto line = [](const QString& text) { return ContentLine::fold(text); };
    const QString name = ContentLine::escapeText(row.name);
    QByteArray out = line(QStringLiteral("BEGIN:VCARD")) + line(QStringLiteral("VERSION:3.0"));
    // Only a row read with its IID gets a UID. The same IID always gives the same UID text.
    if (row.iid >= 0)
        out += line(QStringLiteral("UID:brivano-contact-%1").arg(row.iid));
    out += line(QStringLiteral("FN:") + name);
    // The whole name as the family name: Chinese names are not split by a blank.
    out += line(QStringLiteral("N:") + name + QStringLiteral(";;;;"));
    // Only the two phones and the first e-mail become properties. The sex, card number and points
    // are not written.
    if (!row.telNum1.isEmpty())
        out += line(QStringLiteral("TEL;TYPE=CELL:") + ContentLine::escapeText(row.telNum1));
    if (!row.telNum2.isEmpty())
        out += line(QStringLiteral("TEL;TYPE=VOICE:") + ContentLine::escapeText(row.telNum2));
    if (!row.email1.isEmpty())
        out += line(QStringLiteral("EMAIL;TYPE=INTERNET:") + ContentLine::escapeText(row.email1));
    const QDate birthday = gregorianBirthday(row);
    if (birthday.isValid())
        out += line(QStringLiteral("BDAY;VALUE=DATE:") + birthday.toString(QStringLiteral("yyyy-MM-dd")));
    // The note and the lunar text are joined by a line break and escaped once, giving one NOTE
    // property.
    QStringList note;
    if (!row.caption.isEmpty())
        note += row.caption;
    const QString lunar = lunarBirthdayNote(row);
    if (!lunar.isEmpty())
        note += lunar;
    if (!note.isEmpty())
        out += line(QStringLiteral("NOTE:") + ContentLine::escapeText(note.join(QLatin1Char('\n'))));
    out += line(QStringLiteral("END:VCARD"));
    return out;
}

QByteArray VCardWriter::cards(const QList<BirthdayRow>& rows)
{
    QByteArray out;
    for (const BirthdayRow& row : rows)
        out += card(row);
    return out;
}
