#include "common/exchange/RecordFileReader.h"

#include "common/dialogs/Dialogs.h"
#include "common/exchange/ExchangeTexts.h"
#include "common/exchange/RecordLineCodec.h"

#include <QFileInfo>
#include <cstring>

namespace {

constexpr qsizetype ChunkBytes = qsizetype{64} * 1024;
constexpr qsizetype ShownLineChars = 200;
constexpr qsizetype EncodingSampleBytes = qsizetype{256} * 1024;
const QByteArray Utf8Bom("\xEF\xBB\xBF");

// A code point a record of names, dates, phones and notes plausibly holds.
bool plausibleCharacter(char32_t c)
{
    if (c < 0x20)
        return c == u'\t' || c == u'\r' || c == u'\n';
    if (c >= 0x7F && c < 0xA0)
        return false; // C1 controls: what GBK bytes decode to when misread as Latin-1 UTF-8
    if (c >= 0xE000 && c < 0xF900)
        return false; // private use
    if (c >= 0xFFF0 && c < 0x10000)
        return c == 0xFFFD;
    if (c >= 0x30000)
        return false; // planes with no common characters
    return true;
}

// Field k of a line: the text between the k-th and the (k+1)-th separator, or to the end
// of the line after the last one; field 0 is the text before the first separator, and a
// line without any separator has only empty fields.
class Fields
{
public:
    static constexpr qsizetype Known = 16; // more than any layout has

    Fields(const QByteArray& line, char separator) : m_line(line)
    {
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = line.indexOf(separator, from);
            if (m_count < Known)
                m_start[m_count] = from;
            ++m_count;
            if (at < 0) {
                if (m_count <= Known)
                    m_end[m_count - 1] = line.size();
                break;
            }
            if (m_count <= Known)
                m_end[m_count - 1] = at;
            from = at + 1;
            if (m_count > Known)
                break; // later fields are never asked for
        }
    }

    QByteArrayView at(qsizetype k) const
    {
        if (m_count < 2 || k >= m_count || k >= Known)
            return QByteArrayView();
        return QByteArrayView(m_line).sliced(m_start[k], m_end[k] - m_start[k]);
    }
    bool hasSeparator() const { return m_count > 1; }

private:
    QByteArrayView m_line;
    qsizetype m_count = 0;
    qsizetype m_start[Known] = {};
    qsizetype m_end[Known] = {};
};

bool containsTrue(QByteArrayView field)
{
    return field.toByteArray().toUpper().contains("TRUE");
}

enum class VersionKind
{
    Number,
    TooLarge,
    NotANumber
};

// The number between the first "=" and the next "=" (or the end of the line). Digits only,
// with an optional sign and blanks around them; a number too long for an int is still a
// number, and a larger version than this program knows.
VersionKind parseVersion(const QByteArray& line, int& version)
{
    const qsizetype first = line.indexOf('=');
    const qsizetype next = line.indexOf('=', first + 1);
    QByteArray text = line.mid(first + 1, next < 0 ? -1 : next - first - 1).trimmed();
    bool negative = false;
    if (text.startsWith('+') || text.startsWith('-')) {
        negative = text.startsWith('-');
        text.remove(0, 1);
    }
    if (text.isEmpty())
        return VersionKind::NotANumber;
    for (char c : text) {
        if (c < '0' || c > '9')
            return VersionKind::NotANumber;
    }
    while (text.size() > 1 && text.startsWith('0'))
        text.remove(0, 1);
    if (text.size() > 9)
        return negative ? VersionKind::NotANumber : VersionKind::TooLarge;
    version = negative ? -text.toInt() : text.toInt();
    return VersionKind::Number;
}

// Month or day of a CSV date: its integer value as decimal text, "0" when it is none. A
// month written "闰05" is the fifth month as a leap month, stored as -5; older files wrote
// the variant "润05", which means the same.
QString csvNumber(const QString& part, bool month)
{
    QString digits = part;
    bool leap = false;
    if (month && (digits.startsWith(u'闰') || digits.startsWith(u'润'))) {
        leap = true;
        digits.remove(0, 1);
    }
    bool ok = false;
    const int value = digits.toInt(&ok, 10);
    if (!ok)
        return QStringLiteral("0");
    return QString::number(leap ? -value : value);
}

void splitCsvDate(const QString& date, TPersonInfoRecord& record)
{
    QChar separator;
    for (QChar c : {QChar(u'-'), QChar(u'/'), QChar(u'.')}) {
        if (date.contains(c)) {
            separator = c;
            break;
        }
    }
    QString month;
    QString day;
    if (separator.isNull()) {
        record.BYear = date.left(4);
        month = date.mid(4, 2);
        day = date.mid(6, 2);
    } else {
        const QStringList parts = date.split(separator);
        record.BYear = parts.value(0);
        month = parts.value(1);
        day = parts.value(2);
    }
    record.BMonth = csvNumber(month, true);
    record.BDay = csvNumber(day, false);
}

bool isEmptyRecord(const TPersonInfoRecord& r)
{
    auto zeroOrEmpty = [](const QString& s) { return s.isEmpty() || s == QStringLiteral("0"); };
    return r.FName.isEmpty() && r.BYear.isEmpty() && r.TelNum1.isEmpty() && r.FCaption.isEmpty() &&
           zeroOrEmpty(r.BMonth) && zeroOrEmpty(r.BDay);
}

} // namespace

RecordFileReader::RecordFileReader() = default;
RecordFileReader::~RecordFileReader() = default;

bool RecordFileReader::isCsvName(const QString& fileName)
{
    return fileName.toUpper().endsWith(QStringLiteral(".CSV"));
}

RecordFileReader::OpenResult RecordFileReader::open(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists()) {
        InfoMessage(ExchangeTexts::fileMissing());
        return OpenResult::Missing;
    }
    auto file = std::make_unique<QFile>(fileName);
    if (info.isDir() || !file->open(QIODevice::ReadOnly))
        return OpenResult::Unreadable;
    m_file = std::move(file);
    return open(m_file.get(), isCsvName(fileName));
}

bool RecordFileReader::looksLikeUtf8(QByteArrayView sample)
{
    const auto* p = reinterpret_cast<const unsigned char*>(sample.data());
    const qsizetype n = sample.size();
    bool multiByte = false;
    qsizetype i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            if (!plausibleCharacter(lead))
                return false;
            ++i;
            continue;
        }
        int length = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        if (i + length > n) {
            // Cut by the end of the sample: the bytes that are there must still continue it.
            for (qsizetype k = i + 1; k < n; ++k) {
                if ((p[k] & 0xC0) != 0x80)
                    return false;
            }
            break;
        }
        for (int k = 1; k < length; ++k) {
            const unsigned char b = p[i + k];
            if ((b & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (b & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000) || !plausibleCharacter(c))
            return false;
        multiByte = true;
        i += length;
    }
    return multiByte;
}

qint64 RecordFileReader::position() const
{
    if (!m_device)
        return 0;
    return m_device->pos() - (m_buffer.size() - m_pos);
}

RecordFileReader::OpenResult RecordFileReader::open(QIODevice* device, bool csv)
{
    m_device = device;
    m_csv = csv;
    m_version = 0;
    m_buffer.clear();
    m_pos = 0;
    m_deviceEnd = false;
    m_failed = false;
    m_hasPushedBack = false;
    m_replaced = 0;
    m_utf8 = false;
    if (m_csv) {
        detectEncoding();
        return OpenResult::Ok;
    }
    return readHeader();
}

RecordFileReader::OpenResult RecordFileReader::readHeader()
{
    QByteArray line;
    if (!readLine(line))
        return m_failed ? OpenResult::Unreadable : OpenResult::Ok;
    if (line.contains(RecordLineCodec::headerMark())) {
        int version = 0;
        switch (parseVersion(line, version)) {
        case VersionKind::TooLarge:
            InfoMessage(ExchangeTexts::versionTooNew());
            return OpenResult::TooNew;
        case VersionKind::Number:
            if (version > RecordLineCodec::Version) {
                InfoMessage(ExchangeTexts::versionTooNew());
                return OpenResult::TooNew;
            }
            m_version = version;
            return OpenResult::Ok;
        case VersionKind::NotANumber:
            break;
        }
    }
    // No header, or one without a number: the line is the first record of a version 0 file.
    m_pushedBack = line;
    m_hasPushedBack = true;
    return OpenResult::Ok;
}

RecordFileReader::ReadResult RecordFileReader::next(TPersonInfoRecord& record)
{
    if (!m_device)
        return ReadResult::End;
    QByteArray line;
    while (readLine(line)) {
        record.Clear();
        if (m_csv) {
            parseCsv(line, record);
        } else {
            parseNtd(line, record);
        }
        if (m_failed)
            return ReadResult::Error;
        if (!isEmptyRecord(record))
            return ReadResult::Record;
    }
    return m_failed ? ReadResult::Error : ReadResult::End;
}

QString RecordFileReader::lastLine() const
{
    if (m_utf8)
        return QString::fromUtf8(m_lastLine.left(ShownLineChars * 4)).left(ShownLineChars);
    int ignored = 0;
    return RecordLineCodec::decodeText(m_lastLine.left(ShownLineChars * 2), &ignored).left(ShownLineChars);
}

bool RecordFileReader::readLine(QByteArray& line)
{
    if (m_failed)
        return false;
    if (m_hasPushedBack) {
        m_hasPushedBack = false;
        line = m_pushedBack;
        m_lastLine = line;
        return true;
    }
    qsizetype searchFrom = m_pos;
    for (;;) {
        const char* start = m_buffer.constData() + searchFrom;
        const void* lf = std::memchr(start, '\n', size_t(m_buffer.size() - searchFrom));
        if (lf || m_deviceEnd) {
            const qsizetype end = lf ? static_cast<const char*>(lf) - m_buffer.constData() : m_buffer.size();
            if (!lf && end == m_pos)
                return false; // nothing left
            line = m_buffer.mid(m_pos, end - m_pos);
            m_pos = lf ? end + 1 : end;
            if (line.endsWith('\r'))
                line.chop(1);
            m_lastLine = line;
            return true;
        }
        if (m_buffer.size() - m_pos > MaxLineBytes) {
            m_lastLine = m_buffer.mid(m_pos, ShownLineChars * 2);
            m_failed = true;
            return false;
        }
        // fillBuffer() drops the bytes before m_pos; go on scanning where this scan ended.
        const qsizetype scanned = m_buffer.size() - m_pos;
        if (!fillBuffer())
            return false;
        searchFrom = m_pos + scanned;
    }
}

bool RecordFileReader::fillBuffer()
{
    // Drop what was read before, then append one chunk.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + ChunkBytes);
    const qint64 got = m_device->read(m_buffer.data() + old, ChunkBytes);
    if (got < 0) {
        m_buffer.resize(old);
        m_lastLine = m_buffer.left(ShownLineChars * 2);
        m_failed = true;
        return false;
    }
    m_buffer.resize(old + qsizetype(got));
    if (got == 0)
        m_deviceEnd = true;
    return true;
}

void RecordFileReader::parseNtd(const QByteArray& line, TPersonInfoRecord& record)
{
    const Fields f(line, RecordLineCodec::NtdSeparator);
    const bool decoded = m_version > 1;
    record.FName = decoded ? escapedText(f.at(0)) : text(f.at(0));
    record.BYear = text(f.at(1));
    record.BMonth = text(f.at(2));
    record.BDay = text(f.at(3));
    record.FCaption = decoded ? escapedText(f.at(4)) : text(f.at(4));
    if (m_version == 1 && f.at(5).isEmpty()) {
        record.accountvalue.clear();
        continueNote(record);
        return;
    }
    record.FGregorian = containsTrue(f.at(5));
    // The phone, e-mail, sex, card and points fields are written escaped by this program;
    // decoding them in the files that decode the name gives them back unchanged.
    record.TelNum1 = decoded ? escapedText(f.at(6)) : text(f.at(6));
    record.TelNum2 = escapedText(f.at(7));
    record.EMail1 = decoded ? escapedText(f.at(8)) : text(f.at(8));
    record.EMail2 = decoded ? escapedText(f.at(9)) : text(f.at(9));
    record.cardnum = decoded ? escapedText(f.at(10)) : text(f.at(10));
    record.accountvalue = decoded ? escapedText(f.at(11)) : text(f.at(11));
}

bool RecordFileReader::continueNote(TPersonInfoRecord& record)
{
    // Version 1 wrote a note's line breaks as they were: the note goes on over the
    // following lines until one carries the calendar flag in its field 1. A file that
    // ends first ends the note.
    QByteArray line;
    qsizetype noteBytes = 0;
    record.FGregorian = false;
    while (readLine(line)) {
        const Fields f(line, RecordLineCodec::NtdSeparator);
        const QByteArrayView part = f.hasSeparator() ? f.at(0) : QByteArrayView(line);
        noteBytes += part.size() + 2;
        if (noteBytes > MaxLineBytes) {
            m_failed = true;
            return false;
        }
        record.FCaption += QStringLiteral("\r\n") + text(part);
        if (!f.at(1).isEmpty()) {
            record.FGregorian = containsTrue(f.at(1));
            return true;
        }
    }
    return !m_failed;
}

void RecordFileReader::parseCsv(const QByteArray& line, TPersonInfoRecord& record)
{
    const Fields f(line, RecordLineCodec::CsvSeparator);
    record.FName = escapedText(f.at(0));
    splitCsvDate(text(f.at(1)), record);
    record.FCaption = escapedText(f.at(2));
    record.FGregorian = containsTrue(f.at(3));
    record.TelNum1 = escapedText(f.at(4));
    record.TelNum2 = escapedText(f.at(5));
    record.EMail1 = escapedText(f.at(6));
    record.EMail2 = escapedText(f.at(7));
    record.cardnum = escapedText(f.at(8));
    record.accountvalue = escapedText(f.at(9));
}

void RecordFileReader::detectEncoding()
{
    const QByteArray sample = m_device->peek(EncodingSampleBytes);
    if (sample.startsWith(Utf8Bom)) {
        m_utf8 = true;
        m_device->read(Utf8Bom.size());
        return;
    }
    m_utf8 = looksLikeUtf8(sample);
}

QString RecordFileReader::text(QByteArrayView bytes)
{
    if (m_utf8)
        return QString::fromUtf8(bytes);
    return RecordLineCodec::decodeText(bytes, &m_replaced);
}

QString RecordFileReader::escapedText(QByteArrayView bytes)
{
    return RecordLineCodec::unescape(text(bytes));
}
