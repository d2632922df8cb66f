#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// One typed registry value as the registry itself keeps it: a type code and the raw
// bytes (strings as UTF-16LE with their terminating zero, DWORDs as four bytes, little
// endian). Keeping the raw form means a value of a type this program does not know, or
// of a surprising size, survives a rewrite of the hive unchanged.
struct RegistryValue
{
    enum Type : int
    {
        None = 0,
        String = 1,       // REG_SZ
        ExpandString = 2, // REG_EXPAND_SZ
        Binary = 3,       // REG_BINARY
        DWord = 4,        // REG_DWORD
        MultiString = 7,  // REG_MULTI_SZ
        QWord = 11,       // REG_QWORD
    };

    QString name; // as written; compared without case
    int type = None;
    QByteArray data;

    static RegistryValue fromString(const QString& name, const QString& text, int type = String);
    static RegistryValue fromDWord(const QString& name, quint32 value);
    static RegistryValue fromBinary(const QString& name, const QByteArray& bytes);

    bool isString() const { return type == String || type == ExpandString; }
    // A DWORD is only a DWORD when it has exactly four bytes.
    bool isDWord() const { return type == DWord && data.size() == 4; }
    QString toText() const;  // string types; text up to the first zero
    quint32 toDWord() const; // valid only when isDWord()
};
