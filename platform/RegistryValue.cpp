/*
 * Builds values in the raw byte form and reads text and numbers back from it. Strings become
 * UTF-16LE with a two-byte zero terminator, DWORDs four little-endian bytes, and binary data stays
 * as given.
 */
#include "platform/RegistryValue.h"

#include <QtEndian>

namespace {
QByteArray utf16le(const QString& text)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bytes.append(char(u & 0xff));
        bytes.append(char(u >> 8));
    }
    bytes.append(2, '\0'); // the terminating zero the registry keeps with every string
    return bytes;
}
} // namespace

RegistryValue RegistryValue::fromString(const QString& name, const QString& text, int type)
{
    return RegistryValue{name, type, utf16le(text)};
}

RegistryValue RegistryValue::fromDWord(const QString& name, quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return RegistryValue{name, DWord, bytes};
}

RegistryValue RegistryValue::fromBinary(const QString& name, const QByteArray& bytes)
{
    return RegistryValue{name, Binary, bytes};
}

QString RegistryValue::toText() const
{
    QString text;
    const qsizetype units = data.size() / 2;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        // Each byte pair is one unit, low byte first; an odd last byte is ignored and the first
        // zero unit ends the text, so 41 00 00 00 gives "A".
        const char16_t u = char16_t(uchar(data[2 * i]) | (uchar(data[2 * i + 1]) << 8));
        if (u == 0)
            break;
        text.append(QChar(u));
    }
    return text;
}

quint32 RegistryValue::toDWord() const
{
    return isDWord() ? qFromLittleEndian<quint32>(data.constData()) : 0;
}
