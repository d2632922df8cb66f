#pragma once

#include "platform/RegistryHive.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// Registry access in the manner of the desktop's registry class: open a key, read and
// write its values, close it. Reads come from a snapshot taken by OpenKey. Writes are
// collected and reach the hive together at CloseKey (or Commit), as one locked
// read-modify-write, so a whole set of values is never half-written or interleaved
// with another program's set. A failed commit raises ERegistryException.
class TRegistryEx
{
public:
    explicit TRegistryEx(RegistryHive::Root root = RegistryHive::Root::CurrentUser);
    explicit TRegistryEx(std::unique_ptr<RegistryHive> hive); // for other files and tests
    ~TRegistryEx();                                           // commits what is pending, quietly
    TRegistryEx(const TRegistryEx&) = delete;
    TRegistryEx& operator=(const TRegistryEx&) = delete;

    // Opens `key` (below the root, '\' separated). With canCreate an absent key is
    // created at once. False when the key is absent (and not created) or cannot be made.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key) { return OpenKey(key, false); }
    void CloseKey(); // commits pending writes; may raise ERegistryException
    void Commit();   // the same without closing
    bool KeyExists(const QString& key) const;
    bool DeleteKey(const QString& key);
    QString CurrentPath() const { return m_key; }
    bool isOpen() const { return m_open; }

    bool ValueExists(const QString& name) const;
    int GetDataType(const QString& name) const; // RegistryValue::Type, None when missing
    std::optional<RegistryValue> Value(const QString& name) const;
    QStringList GetValueNames() const;

    // The stored DWORD as a Boolean (any nonzero is true); default when missing or not a DWORD.
    bool ReadBoolDef(const QString& name, bool defValue) const;
    // The stored DWORD; default when missing or not a DWORD.
    qint32 ReadIntegerDef(const QString& name, qint32 defValue) const;
    // A string or expandable string, unexpanded; default when missing, another type, or empty.
    QString ReadStringDef(const QString& name, const QString& defValue) const;
    std::optional<QByteArray> ReadBinaryData(const QString& name) const;

    // Writes need an open key; without one they raise ERegistryException.
    void WriteBool(const QString& name, bool value);
    void WriteInteger(const QString& name, qint32 value);
    void WriteString(const QString& name, const QString& value);
    void WriteExpandString(const QString& name, const QString& value);
    void WriteBinaryData(const QString& name, const QByteArray& value);
    void DeleteValue(const QString& name);

    RegistryHive& hive() { return *m_hive; }

private:
    void stage(const RegistryValue& value);

    std::unique_ptr<RegistryHive> m_hive;
    QString m_key;
    bool m_open = false;
    RegistryKeyData m_snapshot;
    QList<RegistryValue> m_pending;
    QStringList m_pendingRemovals;
};
