#pragma once

#include "manager/controls/MonthCalendarGrid.h"

#include <QDate>
#include <QPoint>
#include <QTimer>
#include <QWidget>

class QKeyEvent;
class QMenu;

// The date picker's drop-down: a bordered popup that never takes the focus. The picker
// keeps the keyboard and forwards keys through KeyDown; a left release over a day or the
// today line reports the chosen day through DayChosen.
class TVekMonthCalendar : public QWidget
{
    Q_OBJECT

public:
    explicit TVekMonthCalendar(QWidget* owner = nullptr);

    QDate date() const { return FDate; }
    void setDate(const QDate& date);
    // Today, passed in by the picker when it drops down so that painting never reads
    // the clock.
    QDate today() const { return m_today; }
    void setToday(const QDate& today);

    virtual int GetBorderHeight() const;
    // Recomputes the layout units from the font, fixes the size and returns the text
    // height.
    virtual int GetUnits();
    MonthCalendarGrid::Units units() const { return MonthCalendarGrid::Units{FUnitHeight, FUnitWidth}; }

    // Keys forwarded from the picker while the calendar is shown.
    void KeyDown(QKeyEvent* event);
    // Ends any mouse tracking, as when the window system cancels a capture.
    void CancelMode();
    // The month arrow held: 0 none, 1 previous, 2 next.
    int buttonPressed() const { return FBtnPress; }
    bool timerActive() const { return FTimerActive; }
    QPoint mouseCell() const { return FMouseRectAt; }

    QMenu* gotoTodayMenu() const { return FGotoTodayMenu; }
    QMenu* monthMenu() const { return FMonthMenu; }

signals:
    void DayChosen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void StepMonth();
    void GotoToday();
    void SelectMonth(int month);
    void SelectDay(const QDate& date);
    void TrackAt(const QPoint& pos);
    void ReleaseArrow();
    void SetMouseCell(const QPoint& cell);
    QRect GridRect() const;
    QRect ArrowRect(int which) const;

    void PaintTitle(QPainter& p);
    void PaintWeekdays(QPainter& p);
    void PaintDays(QPainter& p);
    void PaintCell(QPainter& p, const QDate& day, const QRect& cell);
    void PaintTodayLine(QPainter& p);

    int FBtnPress = 0;
    QDate FDate;
    QMenu* FGotoTodayMenu = nullptr;
    QMenu* FMonthMenu = nullptr;
    QPoint FMouseRectAt{-1, -1};
    bool FTracking = false;
    bool FTimerActive = false;
    int FUnitHeight = 0;
    int FUnitWidth = 0;

    QDate m_today;
    QTimer m_repeat;
};
