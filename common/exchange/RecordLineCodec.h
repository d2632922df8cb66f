#pragma once

#include "common/records/BirthdayRow.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The byte layout of record files: the ".ntd" header, one record per line with twelve
// fields each followed by the byte 0xFF, or the CSV form with ten fields each followed by
// ",". Text is GBK; lines end with CR LF.
//
// Every text field is escaped: the file's separator becomes the full-width comma, a
// backslash is doubled, CR LF and LF become backslash-n. Phone, e-mail, sex, card and
// points used to be written as they were stored, so a comma in a card number shifted every
// later field of a CSV line and a line break split the record; they are escaped like the
// name now, which older readers still read (they only see a doubled backslash).
class RecordLineCodec
{
public:
    static constexpr char NtdSeparator = '\xFF';
    static constexpr char CsvSeparator = ',';
    static constexpr int Version = 3;

    // The 24 bytes that mark a record file, without the version number.
    static QByteArray headerMark();
    // headerMark(), "0003", CR LF.
    static QByteArray headerLine();

    static QString escape(const QString& text, bool csv);
    // One pass left to right: backslash-n becomes CR LF, a doubled backslash one backslash.
    static QString unescape(const QString& text);

    // `replaced` (optional) grows by the characters GBK could not hold.
    static QByteArray ntdLine(const BirthdayRow& row, int* replaced = nullptr);
    static QByteArray csvLine(const BirthdayRow& row, int* replaced = nullptr);
    // Year-month-day with two-digit month and day; a lunar leap month is written as "闰"
    // and its two-digit number (1990-闰05-07), which the reader turns back into -5.
    static QString csvDate(const BirthdayRow& row);

    // GBK for text; plain ASCII is copied without a conversion.
    static QByteArray encodeText(const QString& text, int* replaced);
    static QString decodeText(QByteArrayView bytes, int* replaced);
};
