#pragma once

#include <QRect>
#include <QString>
#include <optional>

// Keeps a window's position and size between runs in the current user's settings hive,
// under the key `keyName` and the section `section` below it.
class TFormPlacement
{
public:
    TFormPlacement(const QString& keyName, const QString& section);

    std::optional<QRect> read() const;       // none when nothing usable was stored
    bool write(const QRect& geometry) const; // false when the hive could not be written

    QString keyPath() const { return m_key + QLatin1Char('\\') + m_section; }

private:
    QString m_key;
    QString m_section;
};
