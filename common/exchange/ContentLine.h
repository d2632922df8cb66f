#pragma once

#include <QByteArray>
#include <QString>

// The line syntax vCard 3.0 (RFC 2426) and iCalendar (RFC 5545) share: text values with
// their backslash escapes, and long lines folded after at most 75 octets of UTF-8, the
// continuation starting with one blank. A fold never cuts a UTF-8 sequence, so a reader
// that unfolds before decoding and one that decodes first both get the name back whole.
class ContentLine
{
public:
    static constexpr int MaxOctets = 75;

    // "\" -> "\\", ";" -> "\;", "," -> "\,", a line break (CR LF, LF or CR) -> "\n".
    static QString escapeText(const QString& text);
    // The line in UTF-8, folded, each physical line ending in CR LF.
    static QByteArray fold(const QString& line);
};
