#pragma once

#include <QDate>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>

class QHelpEvent;
class QPainter;

// The year calendar: twelve month panels four to a row and, on the right, a strip with
// the displayed year, the previous and next year and the buttons that slide to them.
// The control knows nothing about birthdays: for every day cell it draws it calls
// OnYearDrawDayEvent, which decides how the cell looks.
//
// Every frame is composed in an off-screen bitmap and then put on the screen at once:
// the slide to the previous or next year (15 frames) and the zoom after a size change
// (12 frames) never show a half-drawn picture. Only the year mode is offered.
class TXCalendar : public QWidget
{
    Q_OBJECT

public:
    enum TCalendarViewMode
    {
        cvmMonth,
        cvmYear
    };
    enum TAniMode
    {
        amNoAni,
        amZoomIn,
        amDown,
        amUp
    };

    // Called for every day cell of both drawn years in every frame; the painter's pen,
    // brush and font are restored afterwards.
    using TYearDrawDayEvent =
        std::function<void(TXCalendar& sender, QPainter& canvas, const QDate& date, const QRect& rect)>;
    // Called when the mouse comes onto another day cell that holds a day.
    using TDaysMouseMoveEvent = std::function<void(TXCalendar& sender, const QDate& date, int x, int y)>;
    // The tooltip of a day; empty for none.
    using TDayToolTipEvent = std::function<QString(const QDate& date)>;

    explicit TXCalendar(QWidget* parent = nullptr);
    ~TXCalendar() override;

    TYearDrawDayEvent OnYearDrawDayEvent;
    TDaysMouseMoveEvent OnDaysMouseMoveEvent;
    TDayToolTipEvent OnDayToolTip;

    int ViewCurrentYear() const { return m_currentYear; }
    // The month view is not offered: the mode is only stored.
    TCalendarViewMode ViewMode() const { return m_viewMode; }
    void setViewMode(TCalendarViewMode mode) { m_viewMode = mode; }

    // Composes the displayed year (with the given animation) and shows every frame. A
    // hidden control only remembers to compose on its next paint.
    void DrawYearCalendar(bool eraseBack, TAniMode mode);
    // Composes the displayed year again on the next paint (the cells' looks have changed).
    void redrawOnNextPaint();

    // What the mouse is over: 1..12 a month, 13 the up button, 14 the down button, -1 nothing.
    int mouseOnIndex() const { return m_mouseOnIndex; }
    // The cell of a day of the displayed year, and the day under a point (invalid for none).
    QRect dayRect(const QDate& date) const;
    QDate dayAt(const QPoint& pos) const;
    // The last composed frame, and how many frames were composed so far.
    const QPixmap& frame() const { return m_bitmap; }
    int framesComposed() const { return m_framesComposed; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void composeFrame(bool eraseBack, int year, const QSizeF& slot, int top);
    void eraseBitmap(QPainter& p);
    void drawCtrlStrip(QPainter& p);
    void drawYearMonths(QPainter& p, int year, const QSizeF& slot, int left, int top);
    void drawMonthDays(QPainter& p, const QDate& firstOfMonth, const QRect& panel);
    void showFrame();
    void slide(TAniMode mode);
    void zoom(bool eraseBack);
    void scheduleZoom();
    void trackDayCell(const QPoint& pos);
    void showDayToolTip(QHelpEvent* help);
    const QPixmap& buttonPicture(int index) const;

    TCalendarViewMode m_viewMode = cvmYear;
    QPixmap m_bitmap;
    QPixmap m_separatorBitmap;
    QPixmap m_backBitmap;
    std::array<QPixmap, 6> m_buttonBitmaps; // up, then down: normal, mouse on, click

    int m_currentYear = 0;
    QSize m_slot;    // one month slot
    QSize m_preSlot; // the slot of the previous drawing, where a zoom starts
    int m_mouseOnIndex = -1;
    int m_mouseOnMonth = -1;
    QPoint m_mouseOnCell{-1, -1};
    int m_mouseDownIndex = -1;
    bool m_mouseLeftDown = false;
    bool m_firstDraw = true;
    bool m_composePending = true; // the bitmap is stale: compose on the next paint
    bool m_zoomPending = false;
    bool m_zoomScheduled = false;
    int m_framesComposed = 0;
};
