#pragma once

#include "manager/controls/DayNames.h"
#include "manager/controls/TDaysCountInfo.h"

#include <QDate>
#include <QFont>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QPainter;
class QShowEvent;
class QTimer;
class TDM1;
class TXCalendar;
class tcal_thread;

// The manager's calendar page ("月历视图"): the year calendar filling the page, the marks of
// the displayed year drawn into its day cells, and the worker that counts them.
//
// The marks flag belongs to the main window (record commands clear it after an add, a
// delete or an import); the next drawn day cell then starts a new count. At most one
// worker runs at a time; a count for a year that is no longer displayed is stopped, and
// its marks are never drawn for another year. The worker is stopped and freed before the
// page goes, and the page goes with the main window, before the data module.
class CalendarPage : public QWidget
{
    Q_OBJECT

public:
    struct MarksFlag
    {
        std::function<bool()> valid;
        std::function<void(bool)> setValid;
    };

    CalendarPage(TDM1& dm, MarksFlag marksFlag, QWidget* parent = nullptr);
    ~CalendarPage() override;

    // The main window's size changes: while they come the cells stay empty; the calendar
    // is redrawn ResizeRedrawMs after the last one.
    void watchResizesOf(QWidget* window);
    static constexpr int ResizeRedrawMs = 500;

    TXCalendar* calendar() const { return m_calendar; }
    bool resizing() const { return m_resizing; }
    bool counting() const { return m_worker != nullptr; }
    // Whether a cell of this day shows a mark now: the table belongs to the day's year and
    // has its day marked.
    bool marked(const QDate& date) const;
    // The names of a day of the last finished count, for the tooltip.
    QString dayToolTip(const QDate& date) const;
    // Stops a running count and frees its worker, waiting for it to end.
    void stopCount();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void endWorker();
    void CalendarDrawDay(QPainter& canvas, const QDate& date, const QRect& rect);
    void startCount();
    void countProgressed();
    void countFinished();
    void resizeSettled();
    void redraw();

    TDM1& m_dm;
    MarksFlag m_marksFlag;
    TXCalendar* m_calendar = nullptr;
    QTimer* m_resizeTimer = nullptr;
    bool m_resizing = false;
    int m_caledYear = 0; // the year the marks are counted for
    std::shared_ptr<TDaysCountInfo> m_marks;
    int m_marksYear = 0; // the year the table holds (or is being filled for); 0 none
    std::unique_ptr<tcal_thread> m_worker;
    DayNames m_names;
    int m_namesYear = 0;
    QFont m_boldFont;
    // The day numbers drawn once, in the calendar's font and in bold, at the screen's pixel
    // ratio: a frame has 730 of them, and laying each one out again made the frame several
    // times as slow as its bare grid.
    void drawDayPictures(qreal pixelRatio);
    std::array<QPixmap, 31> m_dayPictures;
    std::array<QPixmap, 31> m_boldDayPictures;
    qreal m_picturesRatio = 0;
};
