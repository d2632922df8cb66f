/*
 * Stores a window rectangle as four integers (Left, Top, Width, Height) under keyPath() through
 * TRegistryEx. read opens the key read-only and rejects sizes that could hide the window. write
 * reports a failed open or a registry exception as false rather than throwing.
 */
#include "notifier/TFormPlacement.h"

#include "common/settings/ERegistryException.h"
#include "common/settings/TRegistryEx.h"

namespace {
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
} // namespace

TFormPlacement::TFormPlacement(const QString& keyName, const QString& section)
    : m_key(keyName), m_section(section)
{
}

std::optional<QRect> TFormPlacement::read() const
{
    TRegistryEx registry;
    // A key that cannot be opened means nothing was stored.
    if (!registry.OpenKeyReadOnly(keyPath()))
        return std::nullopt;
    // Each missing value reads as 0, so an entry without Width or Height fails the size check
    // below and yields no placement.
    const QRect geometry(registry.ReadIntegerDef(kLeft, 0), registry.ReadIntegerDef(kTop, 0),
                         registry.ReadIntegerDef(kWidth, 0), registry.ReadIntegerDef(kHeight, 0));
    // A hand-edited or half-written entry must not make the window vanish.
    if (geometry.width() <= 0 || geometry.height() <= 0 || geometry.width() > 20000 ||
        geometry.height() > 20000)
        return std::nullopt;
    return geometry;
}

bool TFormPlacement::write(const QRect& geometry) const
{
    // Registry errors arrive as ERegistryException and become a plain false, so callers only have
    // to log them.
    try {
        TRegistryEx registry;
        if (!registry.OpenKey(keyPath(), true))
            return false;
        registry.WriteInteger(kLeft, geometry.left());
        registry.WriteInteger(kTop, geometry.top());
        registry.WriteInteger(kWidth, geometry.width());
        registry.WriteInteger(kHeight, geometry.height());
        registry.CloseKey();
        return true;
    } catch (const ERegistryException&) {
        return false;
    }
}
