/*
 * Wraps a RegistryHive so that one key is worked on at a time. OpenKey copies the key's values
 * into m_snapshot, and reads are answered from that copy. Each write or delete changes the copy
 * and is also queued in m_pending or m_pendingRemovals. Commit hands the queued set for m_key to
 * the hive's update in one call, and throws ERegistryException with the hive's lastError when
 * update fails. Writes need a successful OpenKey first; CloseKey, opening another key and the
 * destructor each commit what is queued.
 */
#include "common/settings/TRegistryEx.h"

#include "common/settings/ERegistryException.h"

TRegistryEx::TRegistryEx(RegistryHive::Root root) : m_hive(std::make_unique<RegistryHive>(root)) {}

TRegistryEx::TRegistryEx(std::unique_ptr<RegistryHive> hive) : m_hive(std::move(hive)) {}

TRegistryEx::~TRegistryEx()
{
    // Queued writes still reach the hive here when CloseKey was never called; a failure is
    // swallowed.
    try {
        Commit();
    } catch (const ERegistryException&) {
        // A destructor cannot report; callers that care close the key themselves.
    }
}

bool TRegistryEx::OpenKey(const QString& key, bool canCreate)
{
    // Commits the earlier key's queued writes while m_key still names it; otherwise they would be
    // sent under the new key.
    if (m_open)
        CloseKey();
    std::optional<RegistryKeyData> snapshot = m_hive->readKey(key);
    if (!snapshot) {
        if (!canCreate || !m_hive->createKey(key))
            return false;
        snapshot = RegistryKeyData{key, {}};
    }
    m_snapshot = *snapshot;
    m_key = key;
    m_open = true;
    return true;
}

void TRegistryEx::CloseKey()
{
    if (!m_open)
        return;
    m_open = false;
    // m_key is kept so that the Commit below still targets the key just closed; from here on,
    // reads return their defaults.
    m_snapshot = RegistryKeyData();
    Commit();
}

void TRegistryEx::Commit()
{
    if (m_pending.isEmpty() && m_pendingRemovals.isEmpty())
        return;
    // std::exchange empties both queues before the hive is asked, so a set that fails is not sent
    // again by a later Commit or by the destructor.
    const QList<RegistryValue> values = std::exchange(m_pending, {});
    const QStringList removals = std::exchange(m_pendingRemovals, {});
    if (!m_hive->update(m_key, values, removals))
        throw ERegistryException(m_hive->lastError());
}

bool TRegistryEx::KeyExists(const QString& key) const
{
    return m_hive->readKey(key).has_value();
}

bool TRegistryEx::DeleteKey(const QString& key)
{
    return m_hive->deleteKey(key);
}

std::optional<RegistryValue> TRegistryEx::Value(const QString& name) const
{
    if (!m_open)
        return std::nullopt;
    if (const RegistryValue* v = m_snapshot.find(name))
        return *v;
    return std::nullopt;
}

bool TRegistryEx::ValueExists(const QString& name) const
{
    return Value(name).has_value();
}

int TRegistryEx::GetDataType(const QString& name) const
{
    const auto v = Value(name);
    return v ? v->type : RegistryValue::None;
}

QStringList TRegistryEx::GetValueNames() const
{
    QStringList names;
    for (const RegistryValue& v : m_snapshot.values)
        names << v.name;
    return names;
}

bool TRegistryEx::ReadBoolDef(const QString& name, bool defValue) const
{
    const auto v = Value(name);
    return v && v->isDWord() ? v->toDWord() != 0 : defValue;
}

qint32 TRegistryEx::ReadIntegerDef(const QString& name, qint32 defValue) const
{
    const auto v = Value(name);
    // The DWORD is reinterpreted: a stored 0xFFFFFFFF reads as -1, which is what WriteInteger's
    // quint32 cast stores for -1.
    return v && v->isDWord() ? qint32(v->toDWord()) : defValue;
}

QString TRegistryEx::ReadStringDef(const QString& name, const QString& defValue) const
{
    const auto v = Value(name);
    if (!v || !v->isString())
        return defValue;
    const QString text = v->toText();
    return text.isEmpty() ? defValue : text;
}

std::optional<QByteArray> TRegistryEx::ReadBinaryData(const QString& name) const
{
    const auto v = Value(name);
    if (!v || v->type != RegistryValue::Binary)
        return std::nullopt;
    return v->data;
}

void TRegistryEx::stage(const RegistryValue& value)
{
    if (!m_open)
        throw ERegistryException(QStringLiteral("no registry key is open to write \"%1\"").arg(value.name));
    // Changing the snapshot lets reads see the value before it is committed. Names match without
    // regard to case, so writing "Psw" replaces a queued "psw", and a queued delete of that name
    // is withdrawn so that the later write wins.
    m_snapshot.set(value);
    m_pendingRemovals.removeIf(
        [&](const QString& n) { return n.compare(value.name, Qt::CaseInsensitive) == 0; });
    for (RegistryValue& p : m_pending) {
        if (p.name.compare(value.name, Qt::CaseInsensitive) == 0) {
            p = value;
            return;
        }
    }
    m_pending.append(value);
}

void TRegistryEx::WriteBool(const QString& name, bool value)
{
    stage(RegistryValue::fromDWord(name, value ? 1 : 0));
}

void TRegistryEx::WriteInteger(const QString& name, qint32 value)
{
    stage(RegistryValue::fromDWord(name, quint32(value)));
}

void TRegistryEx::WriteString(const QString& name, const QString& value)
{
    stage(RegistryValue::fromString(name, value));
}

void TRegistryEx::WriteExpandString(const QString& name, const QString& value)
{
    stage(RegistryValue::fromString(name, value, RegistryValue::ExpandString));
}

void TRegistryEx::WriteBinaryData(const QString& name, const QByteArray& value)
{
    stage(RegistryValue::fromBinary(name, value));
}

void TRegistryEx::DeleteValue(const QString& name)
{
    if (!m_open)
        throw ERegistryException(QStringLiteral("no registry key is open to delete \"%1\"").arg(name));
    m_snapshot.remove(name);
    m_pending.removeIf(
        [&](const RegistryValue& v) { return v.name.compare(name, Qt::CaseInsensitive) == 0; });
    // A later write of the same name takes this removal back out in stage.
    m_pendingRemovals << name;
}
