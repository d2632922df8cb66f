#pragma once

#include "manager/controls/DayNames.h"
#include "manager/controls/TDaysCountInfo.h"

#include <QString>
#include <QThread>
#include <functional>
#include <memory>

class TADOConnection;

// The day-counting worker: fills the calendar's marks table for one year on a thread of
// its own, through a database connection of its own (never a query of the window's
// thread), and tells the window by queued signals. It never touches a window.
//
// One worker counts one year once; the window frees it when it has finished. Freeing it
// asks it to stop and waits for it to end.
class tcal_thread : public QThread
{
    Q_OBJECT

public:
    // year 0 counts the current year. The connection string names the database file and
    // its password, as the data module's connection was opened with.
    tcal_thread(int year, const QString& connectionString, std::shared_ptr<TDaysCountInfo> marks,
                QObject* parent = nullptr);
    ~tcal_thread() override;

    int year() const { return m_year; }
    // The names per day of the finished count (empty before it has finished).
    DayNames takeNames() { return std::move(m_names); }

    // Progress notices start this long after the count started, and then come at most
    // once per ProgressIntervalMs: a short count repaints nothing until it is done.
    static constexpr int ProgressDelayMs = 500;
    static constexpr int ProgressIntervalMs = 100;

    // The count itself: clears marks and names, then marks every person on the observed
    // birthday of year (see YearMarker). progress is called after a marked row once due;
    // stop is asked now and then and ends the count early when true. Throws
    // EDatabaseError when the database cannot be read.
    static void FillDaysCountInfo(TADOConnection& connection, int year, TDaysCountInfo& marks,
                                  DayNames& names, const std::function<void()>& progress = {},
                                  const std::function<bool()>& stop = {});

signals:
    // Queued to the window: repaint the calendar with the marks found so far.
    void countProgress();
    // Queued to the window: the count has ended (finished, stopped or failed).
    void countFinished();

protected:
    void run() override;

private:
    const int m_year;
    const QString m_connectionString;
    const std::shared_ptr<TDaysCountInfo> m_marks;
    DayNames m_names;
};
