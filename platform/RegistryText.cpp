/*
 * Converts between the registry export text format and RegistryData. parse() decodes UTF-16LE with
 * a byte order mark or UTF-8, then Parser walks the lines: blanks and ";" comments are skipped,
 * the header must come first, "[path]" opens or creates a key and "[-path]" removes a tree, and
 * value lines set or delete values in the current key, with hex bodies joined across backslash
 * continuations. format() writes the header and then each key with its values, picking quoted
 * text, dword or hex per value. Key and value lookups ignore case and keep the first spelling.
 */
#include "platform/RegistryText.h"

#include <QStringDecoder>

namespace {

const QLatin1StringView kHeader5("Windows Registry Editor Version 5.00");
const QLatin1StringView kHeader4("REGEDIT4");

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A leading FF FE selects UTF-16LE and is dropped; otherwise the bytes are read as UTF-8, skipping
// an EF BB BF mark. Invalid sequences make this return false, which parse() reports as unreadable
// text.
bool decode(const QByteArray& bytes, QString* text)
{
    if (bytes.startsWith("\xff\xfe")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        *text = d(bytes.mid(2));
        return !d.hasError();
    }
    QStringDecoder d(QStringDecoder::Utf8);
    *text = d(bytes.startsWith("\xef\xbb\xbf") ? bytes.mid(3) : bytes);
    return !d.hasError();
}

// A quoted text starting at `pos` (on the opening quote). Only \\ and \" are escapes,
// as in the export format; any other backslash stands for itself.
bool readQuoted(const QString& line, qsizetype* pos, QString* out)
{
    // On success *pos is set just past the closing quote. For example "C:\dir" yields C:\dir,
    // because a backslash before d is not an escape.
    qsizetype i = *pos + 1;
    out->clear();
    while (i < line.size()) {
        const QChar c = line[i];
        if (c == u'"') {
            *pos = i + 1;
            return true;
        }
        if (c == u'\\' && i + 1 < line.size() && (line[i + 1] == u'\\' || line[i + 1] == u'"')) {
            out->append(line[i + 1]);
            i += 2;
            continue;
        }
        out->append(c);
        ++i;
    }
    return false; // unterminated: a truncated line
}

// Spaces and tabs are removed, then the text is split on commas and each part must be one or two
// hex digits. For example " 0a, ff," gives the two bytes 0a ff: the empty part after the last
// comma is skipped, while an empty part anywhere else fails.
bool parseHexBytes(QStringView text, QByteArray* out)
{
    out->clear();
    const QString compact = text.toString().remove(u' ').remove(u'\t');
    if (compact.isEmpty())
        return true;
    const QStringList parts = compact.split(u',');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& p = parts[i];
        if (p.isEmpty() && i == parts.size() - 1)
            break; // a trailing comma
        bool ok = false;
        const uint b = p.toUInt(&ok, 16);
        if (!ok || p.size() > 2 || b > 0xff)
            return false;
        out->append(char(b));
    }
    return true;
}

// Backslashes are doubled before quotes are escaped, so the backslash added in front of a quote is
// not doubled again.
QString escaped(const QString& text)
{
    QString out = text;
    out.replace(u'\\', QLatin1StringView("\\\\"));
    out.replace(u'"', QLatin1StringView("\\\""));
    return u'"' + out + u'"';
}

// Strings that round-trip through the quoted form: terminated, no line breaks, no inner zero.
bool quotable(const RegistryValue& v)
{
    // The data must be whole UTF-16 units ending in a zero unit, and the text up to the first zero
    // must use every unit but that last one: "ab" needs (2 + 1) * 2 = 6 bytes. A String value that
    // fails this (odd size, no terminator, an inner zero) is written as hex(1), so its bytes
    // survive unchanged.
    if (v.data.size() % 2 != 0 || !v.data.endsWith(QByteArray(2, '\0')))
        return false;
    const QString text = v.toText();
    if ((text.size() + 1) * 2 != v.data.size())
        return false;
    return !text.contains(u'\n') && !text.contains(u'\r');
}

// line arrives holding the 'name=hex:' prefix. Bytes are written as two-digit hex joined by
// commas; once a line passes 76 characters after a comma it ends with a backslash and the next
// starts with two spaces, which valueData joins back together. Empty data leaves only the prefix.
void appendHex(QByteArray& out, QByteArray line, const QByteArray& data)
{
    for (qsizetype i = 0; i < data.size(); ++i) {
        line += QByteArray::number(uchar(data[i]), 16).rightJustified(2, '0');
        if (i + 1 < data.size()) {
            line += ',';
            if (line.size() > 76) {
                out += line + "\\\n";
                line = "  ";
            }
        }
    }
    out += line + '\n';
}

// Keeps all lines and the index m_at as members so valueData can consume continuation lines and
// move m_at past them for run()'s loop.
class Parser
{
public:
    explicit Parser(RegistryData* out) : m_out(out) {}

    bool run(const QString& text, QString* error)
    {
        // Splitting on LF and dropping a trailing CR makes LF and CRLF files read the same.
        m_lines = text.split(u'\n');
        for (QString& l : m_lines) {
            if (l.endsWith(u'\r'))
                l.chop(1);
        }
        bool headerSeen = false;
        for (m_at = 0; m_at < m_lines.size(); ++m_at) {
            const QString line = m_lines[m_at].trimmed();
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            bool ok;
            // The first line that is neither blank nor a comment must be one of the two headers;
            // any other line there fails the parse.
            if (!headerSeen) {
                ok = line == kHeader5 || line == kHeader4;
                headerSeen = ok;
            } else if (line.startsWith(u'[')) {
                ok = keyLine(line);
            } else {
                ok = valueLine(m_lines[m_at]);
            }
            if (!ok) {
                if (error)
                    *error = QStringLiteral("line %1 cannot be read").arg(m_at + 1);
                return false;
            }
        }
        if (!headerSeen && error)
            *error = QStringLiteral("no header");
        return headerSeen;
    }

private:
    // "[-path]" removes that key and everything below it and clears m_current, so value lines
    // after it fail until the next key line. "[]" and a blank path fail; brackets inside the path
    // are not checked.
    bool keyLine(const QString& line)
    {
        if (!line.endsWith(u']') || line.size() < 3)
            return false;
        QString path = line.mid(1, line.size() - 2);
        if (path.startsWith(u'-')) {
            m_out->removeTree(path.mid(1));
            m_current = nullptr;
            return true;
        }
        if (path.trimmed().isEmpty())
            return false;
        m_current = &m_out->ensure(path);
        return true;
    }

    // "@" names the default value, stored with an empty name. After the name come optional spaces,
    // "=", and then either "-", which deletes that value, or its data.
    bool valueLine(const QString& raw)
    {
        if (!m_current)
            return false;
        const QString line = raw.trimmed();
        QString name;
        qsizetype pos = 0;
        if (line.startsWith(u'@')) {
            pos = 1;
        } else if (!line.startsWith(u'"') || !readQuoted(line, &pos, &name)) {
            return false;
        }
        while (pos < line.size() && line[pos].isSpace())
            ++pos;
        if (pos >= line.size() || line[pos] != u'=')
            return false;
        QString rest = line.mid(pos + 1).trimmed();
        if (rest == QLatin1StringView("-")) {
            m_current->remove(name);
            return true;
        }
        RegistryValue value;
        value.name = name;
        if (!valueData(rest, &value))
            return false;
        m_current->set(value);
        return true;
    }

    // A quoted text becomes a String and nothing may follow its closing quote; "dword:" takes one
    // to eight hex digits with no sign; "hex:" gives Binary, and "hex(t):" takes the type t in
    // hex, so "hex(2):" is an ExpandString.
    bool valueData(const QString& rest, RegistryValue* value)
    {
        if (rest.startsWith(u'"')) {
            QString text;
            qsizetype pos = 0;
            if (!readQuoted(rest, &pos, &text) || !rest.mid(pos).trimmed().isEmpty())
                return false;
            *value = RegistryValue::fromString(value->name, text);
            return true;
        }
        if (rest.startsWith(QLatin1StringView("dword:"), Qt::CaseInsensitive)) {
            const QString digits = rest.mid(6).trimmed();
            bool ok = false;
            const uint v = digits.toUInt(&ok, 16);
            if (!ok || digits.isEmpty() || digits.size() > 8 || digits.startsWith(u'+') ||
                digits.startsWith(u'-'))
                return false;
            *value = RegistryValue::fromDWord(value->name, v);
            return true;
        }
        if (!rest.startsWith(QLatin1StringView("hex"), Qt::CaseInsensitive))
            return false;
        int type = RegistryValue::Binary;
        qsizetype colon = rest.indexOf(u':');
        if (colon < 0)
            return false;
        const QString head = rest.left(colon).toLower();
        if (head != QLatin1StringView("hex")) {
            if (!head.startsWith(QLatin1StringView("hex(")) || !head.endsWith(u')'))
                return false;
            bool ok = false;
            type = head.mid(4, head.size() - 5).toInt(&ok, 16);
            if (!ok || type < 0)
                return false;
        }
        QString body = rest.mid(colon + 1);
        // A body whose trimmed end is a backslash continues on the next line, which is appended
        // while m_at moves on, so run() resumes after the last continuation line. Continuing into
        // the end of the text or into a blank line fails.
        while (body.trimmed().endsWith(u'\\')) {
            body = body.trimmed();
            body.chop(1);
            if (++m_at >= m_lines.size() || m_lines[m_at].trimmed().isEmpty())
                return false; // continued into nothing: the file was cut here
            body += m_lines[m_at].trimmed();
        }
        value->type = type;
        return parseHexBytes(body, &value->data);
    }

    RegistryData* m_out;
    QStringList m_lines;
    qsizetype m_at = 0;
    RegistryKeyData* m_current = nullptr; // keys are only appended at a key line, which resets this
};

} // namespace

const RegistryValue* RegistryKeyData::find(const QString& name) const
{
    for (const RegistryValue& v : values) {
        if (sameName(v.name, name))
            return &v;
    }
    return nullptr;
}

void RegistryKeyData::set(const RegistryValue& value)
{
    for (RegistryValue& v : values) {
        if (sameName(v.name, value.name)) {
            const QString kept = v.name; // the first spelling stays, as the registry keeps it
            v = value;
            v.name = kept;
            return;
        }
    }
    values.append(value);
}

bool RegistryKeyData::remove(const QString& name)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (sameName(values[i].name, name)) {
            values.removeAt(i);
            return true;
        }
    }
    return false;
}

const RegistryKeyData* RegistryData::find(const QString& path) const
{
    for (const RegistryKeyData& k : keys) {
        if (sameName(k.path, path))
            return &k;
    }
    return nullptr;
}

RegistryKeyData* RegistryData::find(const QString& path)
{
    for (RegistryKeyData& k : keys) {
        if (sameName(k.path, path))
            return &k;
    }
    return nullptr;
}

// An existing key is returned whatever the case of path; otherwise a new key is appended at the
// end. The reference points into keys, so it holds only until keys next grows or shrinks.
RegistryKeyData& RegistryData::ensure(const QString& path)
{
    if (RegistryKeyData* k = find(path))
        return *k;
    keys.append(RegistryKeyData{path, {}});
    return keys.last();
}

// Matches the key itself and every key whose path starts with it plus a backslash, both without
// case, so "A\B" takes "a\b\C" but leaves "A\BC".
void RegistryData::removeTree(const QString& path)
{
    const QString below = path + u'\\';
    keys.removeIf([&](const RegistryKeyData& k) {
        return sameName(k.path, path) || k.path.startsWith(below, Qt::CaseInsensitive);
    });
}

namespace RegistryText {

// Parsing goes into a local copy that is assigned only on success, so *out is empty after any
// failure instead of half filled.
bool parse(const QByteArray& bytes, RegistryData* out, QString* error)
{
    *out = RegistryData();
    QString text;
    if (!decode(bytes, &text)) {
        if (error)
            *error = QStringLiteral("not UTF-8 or UTF-16 text");
        return false;
    }
    RegistryData parsed;
    if (!Parser(&parsed).run(text, error))
        return false;
    *out = parsed;
    return true;
}

// Each key is followed by a blank line and an empty value name is written as "@". A DWORD becomes
// eight zero-padded hex digits: 255 is written as dword:000000ff.
QByteArray format(const RegistryData& data)
{
    QByteArray out = QByteArray(kHeader5.data(), kHeader5.size()) + "\n\n";
    for (const RegistryKeyData& key : data.keys) {
        out += '[' + key.path.toUtf8() + "]\n";
        for (const RegistryValue& v : key.values) {
            const QByteArray name = (v.name.isEmpty() ? QStringLiteral("@") : escaped(v.name)).toUtf8() + '=';
            if (v.type == RegistryValue::String && quotable(v))
                out += name + escaped(v.toText()).toUtf8() + '\n';
            else if (v.isDWord())
                out += name + "dword:" + QByteArray::number(v.toDWord(), 16).rightJustified(8, '0') + '\n';
            else if (v.type == RegistryValue::Binary)
                appendHex(out, name + "hex:", v.data);
            else
                appendHex(out, name + "hex(" + QByteArray::number(v.type, 16) + "):", v.data);
        }
        out += '\n';
    }
    return out;
}

} // namespace RegistryText
