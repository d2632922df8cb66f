/*
 * Turns one person into one line of a record file and converts single fields between file bytes
 * and text. A line is built by LineBuilder: each field is escaped (for text fields) or written as
 * it is (for numbers, the date and the calendar flag), then encoded as ASCII or GBK, then followed
 * by the separator. The builder ends the line with CR LF. The `replaced` counter is passed through
 * to every field of the line, so after one call it holds the total for that line added to whatever
 * it held before.
 */
#include "common/exchange/RecordLineCodec.h"

#include "platform/Gbk.h"

namespace {

const QChar FullWidthComma(0xFF0C); // GBK A3 AC

// Empty text counts as ASCII. encodeText uses this test to choose a plain Latin-1 copy instead of
// the GBK encoder.
bool isAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

QString number(const std::optional<int>& value)
{
    return value ? QString::number(*value) : QString();
}

// Pads single digits only: 5 gives "05" and 12 gives "12". Negative values are left to the caller,
// which strips the sign first.
QString twoDigits(int value)
{
    return value >= 0 && value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

// Every field, including the last, is followed by the separator. So a line is field, separator, …,
// field, separator, CR LF.
class LineBuilder
{
public:
    LineBuilder(char separator, int* replaced) : m_separator(separator), m_replaced(replaced)
    {
        m_line.reserve(160);
    }

    void plain(const QString& text) { raw(RecordLineCodec::encodeText(text, m_replaced)); }
    // The comma is replaced only in CSV lines; in ".ntd" lines a comma stays a comma.
    void escaped(const QString& text) { plain(RecordLineCodec::escape(text, m_separator == ',')); }
    void raw(const QByteArray& bytes)
    {
        m_line.append(bytes);
        m_line.append(m_separator);
    }
    QByteArray finish()
    {
        m_line.append("\r\n", 2);
        return m_line;
    }

private:
    char m_separator;
    int* m_replaced;
    QByteArray m_line;
};

const char* boolText(bool value)
{
    return value ? "True" : "False";
}

// From the calendar flag on, both layouts write the same fields in the same order.
void appendFlagAndContacts(LineBuilder& line, const BirthdayRow& row)
{
    // The flag is written as the raw word "True" or "False", without escaping or GBK.
    line.raw(QByteArray(boolText(row.gregorian)));
    line.escaped(row.telNum1);
    line.escaped(row.telNum2);
    line.escaped(row.email1);
    line.escaped(row.email2);
    line.escaped(row.cardNum);
    line.escaped(row.accountValue);
}

} // namespace

QByteArray RecordLineCodec::headerMark()
{
    // "FILEVER(禁止修改此行!) =" in GBK; kept as bytes so no conversion can change it.
    return QByteArray("FILEVER(\xBD\xFB\xD6\xB9\xD0\xDE\xB8\xC4\xB4\xCB\xD0\xD0!) =");
}

QByteArray RecordLineCodec::headerLine()
{
    return headerMark() + QByteArray("0003\r\n");
}

QString RecordLineCodec::escape(const QString& text, bool csv)
{
    // The same result as replacing, in this order, the separator by the full-width comma,
    // "\" by "\\", CR LF by LF and LF by "\n". The ".ntd" separator 0xFF is a byte no GBK
    // text holds, so only the CSV comma needs replacing.
    const qsizetype n = text.size();
    // A first scan looks for any character that needs escaping. Only when it finds one is a new
    // string built, starting with the untouched prefix.
    qsizetype first = 0;
    while (first < n) {
        const QChar c = text.at(first);
        if (c == u'\\' || c == u'\n' || c == u'\r' || (csv && c == u','))
            break;
        ++first;
    }
    if (first == n)
        return text; // nothing to escape: share the text
    QString out;
    out.reserve(n + 8);
    out.append(QStringView(text).left(first));
    for (qsizetype i = first; i < n; ++i) {
        const QChar c = text.at(i);
        if (csv && c == u',') {
            out.append(FullWidthComma);
        } else if (c == u'\\') {
            out.append(u'\\').append(u'\\');
        } else if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') {
            out.append(u'\\').append(u'n');
            ++i;
        } else if (c == u'\n') {
            out.append(u'\\').append(u'n');
        } else {
            out.append(c);
        }
    }
    return out;
}

// Backslash pairs are consumed left to right. So the text backslash, backslash, n decodes to a
// backslash followed by n, not to a line break. Every backslash-n comes back as CR LF, even where
// escape saw only LF. A backslash followed by any other character, or at the end, is kept.
QString RecordLineCodec::unescape(const QString& text)
{
    if (!text.contains(u'\\'))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' && i + 1 < n && text.at(i + 1) == u'n') {
            out.append(u'\r').append(u'\n');
            ++i;
        } else if (c == u'\\' && i + 1 < n && text.at(i + 1) == u'\\') {
            out.append(u'\\');
            ++i;
        } else {
            out.append(c);
        }
    }
    return out;
}

// Twelve fields: name, year, month, day, note, flag, then the six contact fields. Year, month and
// day are written unescaped and are empty when null.
QByteArray RecordLineCodec::ntdLine(const BirthdayRow& row, int* replaced)
{
    LineBuilder line(NtdSeparator, replaced);
    line.escaped(row.name);
    line.plain(number(row.year));
    line.plain(number(row.month));
    line.plain(number(row.day));
    line.escaped(row.caption);
    appendFlagAndContacts(line, row);
    return line.finish();
}

// Ten fields: the three date parts share one field written by csvDate.
QByteArray RecordLineCodec::csvLine(const BirthdayRow& row, int* replaced)
{
    LineBuilder line(CsvSeparator, replaced);
    line.escaped(row.name);
    line.plain(csvDate(row));
    line.escaped(row.caption);
    appendFlagAndContacts(line, row);
    return line.finish();
}

// Missing parts leave empty text between the dashes. For example, with no year, month 3 and day 15
// the result is "-03-15".
QString RecordLineCodec::csvDate(const BirthdayRow& row)
{
    QString month;
    if (row.month)
        month = *row.month < 0 ? QStringLiteral("闰") + twoDigits(-*row.month) : twoDigits(*row.month);
    const QString day = row.day ? twoDigits(*row.day) : QString();
    return number(row.year) + u'-' + month + u'-' + day;
}

// The count is only added to, never reset, and is skipped when the pointer is null. The ASCII path
// never changes it.
QByteArray RecordLineCodec::encodeText(const QString& text, int* replaced)
{
    if (isAscii(text))
        return text.toLatin1();
    int count = 0;
    QByteArray bytes = Gbk::encode(text, &count);
    if (replaced)
        *replaced += count;
    return bytes;
}

QString RecordLineCodec::decodeText(QByteArrayView bytes, int* replaced)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    int count = 0;
    QString text = Gbk::decode(bytes.toByteArray(), &count);
    if (replaced)
        *replaced += count;
    return text;
}
