/*
 * Keeps one run time as a decimal line in a small file. load reads at most 65 bytes and accepts
 * only digits followed by one newline and within the plausible range, telling a missing file apart
 * from a damaged one; save writes the same form through QSaveFile, and clear deletes the file.
 */
#include "service/NextRunStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
constexpr qint64 kMaxFileBytes = 64;
constexpr qint64 kLastSecond = 253402300799LL - 1325376000LL; // 9999-12-31 23:59:59, counted from 2012
} // namespace

NextRunStore::NextRunStore(QString path) : m_path(std::move(path)) {}

bool NextRunStore::isPlausible(qint64 secondsSince2012)
{
    return secondsSince2012 >= 0 && secondsSince2012 <= kLastSecond;
}

std::optional<qint64> NextRunStore::parse(const QByteArray& digits)
{
    // Past 18 digits a value could overflow qint64, so longer text is refused before toLongLong,
    // even a 19-character "0000000000000000001".
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    const qint64 value = digits.toLongLong();
    if (!isPlausible(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> NextRunStore::load(bool* corrupt) const
{
    if (corrupt)
        *corrupt = false;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.read(kMaxFileBytes + 1);
    // A value without its newline, e.g. "123", counts as corrupt.
    const std::optional<qint64> value = text.endsWith('\n') ? parse(text.chopped(1)) : std::nullopt;
    if (value)
        return value;
    if (corrupt)
        *corrupt = true;
    return std::nullopt;
}

bool NextRunStore::save(qint64 secondsSince2012) const
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = QByteArray::number(secondsSince2012) + '\n';
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool NextRunStore::clear() const
{
    // A missing file counts as cleared.
    return !QFile::exists(m_path) || QFile::remove(m_path);
}
