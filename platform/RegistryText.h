#pragma once

#include "platform/RegistryValue.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The contents of one hive: keys in file order, each with its values in file order.
// Key paths include the root name ("HKEY_CURRENT_USER\Software\...") exactly as the
// export format writes them; lookups ignore case.
struct RegistryKeyData
{
    QString path;
    QList<RegistryValue> values;

    const RegistryValue* find(const QString& name) const;
    void set(const RegistryValue& value); // replaces in place, keeping the stored name's position
    bool remove(const QString& name);
};

struct RegistryData
{
    QList<RegistryKeyData> keys;

    const RegistryKeyData* find(const QString& path) const;
    RegistryKeyData* find(const QString& path);
    RegistryKeyData& ensure(const QString& path);
    // Removes the key and every key below it.
    void removeTree(const QString& path);
};

// The registry export text format ("Windows Registry Editor Version 5.00").
namespace RegistryText {
// Parses UTF-8 (or UTF-16LE with a byte order mark, as regedit writes it). Returns false
// on anything it cannot read with certainty: a missing header, an unterminated string, a
// stray line, bad hex. The caller then treats the whole file as damaged rather than
// trusting a half-read copy.
bool parse(const QByteArray& bytes, RegistryData* out, QString* error = nullptr);
QByteArray format(const RegistryData& data);
} // namespace RegistryText
