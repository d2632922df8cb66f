/*
 * Turns text into the line form vCard and iCalendar share. escapeText quotes the characters that
 * carry meaning inside a value, and fold splits a finished content line into UTF-8 physical lines.
 * Callers escape each value first, build the whole line, and fold it last.
 */
#include "common/exchange/ContentLine.h"

QString ContentLine::escapeText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u';':
            out += QStringLiteral("\\;");
            break;
        case u',':
            out += QStringLiteral("\\,");
            break;
        case u'\r':
            // CR LF counts as one break, so "a\r\nb" becomes a, backslash, n, b: a single escape,
            // not two.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QStringLiteral("\\n");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray ContentLine::fold(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / MaxOctets * 3 + 2);
    qsizetype start = 0;
    int room = MaxOctets; // the first line has all 75; a continuation's blank takes one
    // A 200-byte ASCII line comes out as 75, 74 and 51 bytes, the last two lines each after a
    // leading blank.
    while (bytes.size() - start > room) {
        qsizetype cut = start + room;
        // Back up to the first byte of a UTF-8 sequence.
        while (cut > start && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        out += bytes.mid(start, cut - start);
        out += "\r\n ";
        start = cut;
        room = MaxOctets - 1;
    }
    out += bytes.mid(start);
    out += "\r\n";
    return out;
}
