#pragma once

#include <QString>
#include <QStringList>
#include <array>

// The names whose birthday falls on each day of the counted year, for the calendar's
// tooltips: the first MaxNames of each day and how many there are in all. Built by the
// counting worker beside the marks and handed to the window when the count has finished.
class DayNames
{
public:
    static constexpr int MaxNames = 10;

    // entry as TDaysCountInfo::indexOf; out-of-range entries are ignored.
    void add(int entry, const QString& name);
    void clear();
    int count(int month, int day) const;
    QStringList names(int month, int day) const;
    // "甲、乙、丙", and "等N人" after the tenth name when there are more; empty for a day
    // without birthdays.
    QString toolTip(int month, int day) const;

private:
    std::array<QStringList, 372> m_names;
    std::array<int, 372> m_counts{};
};
