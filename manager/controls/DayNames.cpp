/*
 * Collects birthday names for each day entry and turns them into the calendar's tooltip text. It
 * keeps at most MaxNames names per day but counts every one.
 */
#include "manager/controls/DayNames.h"

#include "manager/controls/TDaysCountInfo.h"

void DayNames::add(int entry, const QString& name)
{
    if (entry < 0 || entry >= TDaysCountInfo::Size)
        return;
    const auto e = static_cast<std::size_t>(entry);
    // The count grows for every name while the list stops at MaxNames, so the eleventh name is
    // counted but not kept.
    if (m_counts[e]++ < MaxNames)
        m_names[e].append(name);
}

void DayNames::clear()
{
    for (QStringList& names : m_names)
        names.clear();
    m_counts.fill(0);
}

int DayNames::count(int month, int day) const
{
    const int entry = TDaysCountInfo::indexOf(month, day);
    // Dates outside 1..12 and 1..31 give 0 rather than reading an entry.
    return entry < 0 ? 0 : m_counts[static_cast<std::size_t>(entry)];
}

QStringList DayNames::names(int month, int day) const
{
    const int entry = TDaysCountInfo::indexOf(month, day);
    return entry < 0 ? QStringList() : m_names[static_cast<std::size_t>(entry)];
}

QString DayNames::toolTip(int month, int day) const
{
    const int total = count(month, day);
    if (total == 0)
        return QString();
    QString text = names(month, day).join(QStringLiteral("、"));
    // Example: twelve names show the first ten followed by "等12人".
    if (total > MaxNames)
        text += QStringLiteral("等%1人").arg(total);
    return text;
}
