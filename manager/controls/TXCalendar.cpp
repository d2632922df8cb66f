/*
 * Implements a year calendar widget: twelve month panels placed by YearCalendarLayout beside a
 * control strip that shows the previous, current and next year between up and down buttons. All
 * drawing goes into the off-screen pixmap m_bitmap through composeFrame. paintEvent only copies
 * it, composing it first when m_composePending is set or the size no longer matches.
 * DrawYearCalendar picks a plain redraw, a slide when the year changes, or a zoom when a resize
 * changed the panel size. Animations compose and repaint frame by frame inside the call. Optional
 * callbacks let the owner paint day cells, follow the hovered day and supply tool tips.
 */
#include "manager/controls/TXCalendar.h"

#include "manager/controls/YearCalendarLayout.h"
#include "manager/controls/YearStripArt.h"
#include "platform/Clock.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

using namespace YearCalendarLayout;

namespace {

// Fill for the background and panels, panel outline, outline of the panel under the mouse, and
// fills for Sunday and Saturday cells.
const QColor kBackground(247, 247, 238);
const QColor kPanelBorder(197, 197, 197);
const QColor kPanelUnderMouse(49, 106, 197);
const QColor kSunday(250, 230, 230);
const QColor kSaturday(206, 219, 242);

// A rectangle as the grid defines it: the outline on its first and last pixels inside,
// filled with the brush (QPainter's 1-pixel outline would reach one pixel further).
void drawBox(QPainter& p, const QRect& r)
{
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

} // namespace

TXCalendar::TXCalendar(QWidget* parent) : QWidget(parent)
{
    // Hover highlighting needs move events even when no button is held.
    setMouseTracking(true);
    // Clicking the calendar never takes the focus from the window's fields.
    setFocusPolicy(Qt::NoFocus);
    // paintEvent covers every pixel with the bitmap, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The starting year is clamped into FirstYear..LastYear, the same bounds the buttons respect.
    m_currentYear = std::clamp(Clock::today().year(), FirstYear, LastYear);
    m_separatorBitmap = YearStripArt::separator();
    m_backBitmap = YearStripArt::back();
    // Fills six pictures: 0–2 are the up button and 3–5 the down button, each as Normal, MouseOn,
    // Click. buttonPicture relies on this order.
    int i = 0;
    for (const YearStripArt::Direction d : {YearStripArt::Direction::Up, YearStripArt::Direction::Down})
        for (const YearStripArt::Look look :
             {YearStripArt::Look::Normal, YearStripArt::Look::MouseOn, YearStripArt::Look::Click})
            m_buttonBitmaps[static_cast<std::size_t>(i++)] = YearStripArt::button(d, look);
    m_slot = slotSize(size());
    m_preSlot = m_slot;
}

TXCalendar::~TXCalendar() = default;

// ---- drawing -----------------------------------------------------------------------------

void TXCalendar::DrawYearCalendar(bool eraseBack, TAniMode mode)
{
    // While the widget is hidden nothing is composed. The next paint composes instead.
    if (!isVisible()) {
        m_composePending = true;
        return;
    }
    switch (mode) {
    case amNoAni:
        composeFrame(eraseBack, m_currentYear, QSizeF(m_slot), GridOffset);
        showFrame();
        break;
    case amDown:
    case amUp:
        slide(mode);
        break;
    case amZoomIn:
        zoom(eraseBack);
        break;
    }
    // Whatever was drawn, the current slot becomes the starting size of the next zoom.
    m_preSlot = m_slot;
}

void TXCalendar::redrawOnNextPaint()
{
    m_composePending = true;
    update();
}

void TXCalendar::slide(TAniMode mode)
{
    // The grid holds two years: sliding down draws the new year with the old one below it
    // coming down into view; sliding up draws the old year with the new one below it
    // moving up.
    const int height = this->height();
    // Pass 0 draws year and pass 1 draws year + 1 below it. Pressing up from Y+1 to Y slides with
    // Y above the old Y+1, while pressing down from Y-1 to Y starts from Y-1 with Y below.
    const int year = mode == amDown ? m_currentYear : m_currentYear - 1;
    for (int k = 1; k <= SlideFrames; ++k) {
        const int top = mode == amDown ? slideDownTop(k, height) : slideUpTop(k, height);
        composeFrame(true, year, QSizeF(m_slot), top);
        // The animation runs inside this call, so other events wait until the last frame.
        QThread::msleep(1);
        showFrame();
    }
    // The final frame shows only the current year at the resting offset.
    composeFrame(true, m_currentYear, QSizeF(m_slot), GridOffset);
    showFrame();
}

void TXCalendar::zoom(bool eraseBack)
{
    // Clearing the flag stops paintEvent from scheduling the zoom again.
    m_zoomPending = false;
    QSizeF from = QSizeF(m_preSlot);
    // The first zoom grows from half the slot; later zooms start from the slot before the resize.
    if (m_firstDraw) {
        from = QSizeF(m_slot) / 2;
        m_firstDraw = false;
    }
    for (int k = 0; k < ZoomFrames; ++k) {
        // Only the first frame follows eraseBack. Later frames always erase, because panels of a
        // new size would leave traces of the last frame.
        composeFrame(k == 0 ? eraseBack : true, m_currentYear, zoomSlot(from, QSizeF(m_slot), k), GridOffset);
        showFrame();
    }
}

void TXCalendar::composeFrame(bool eraseBack, int year, const QSizeF& slot, int top)
{
    const qreal ratio = devicePixelRatioF();
    // The bitmap is kept in device pixels with the widget's ratio and is recreated, at least 1×1,
    // when the size changes. A new bitmap is always erased.
    const QSize pixels = size() * ratio;
    if (m_bitmap.size() != pixels || m_bitmap.isNull()) {
        m_bitmap = QPixmap(pixels.expandedTo(QSize(1, 1)));
        m_bitmap.setDevicePixelRatio(ratio);
        eraseBack = true;
    }
    QPainter p(&m_bitmap);
    if (eraseBack)
        eraseBitmap(p);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    // Clipping to the months area keeps sliding panels off the control strip.
    p.setClipRect(monthsArea(size()));
    drawYearMonths(p, year, slot, GridOffset, top);
    m_composePending = false;
    ++m_framesComposed;
}

void TXCalendar::eraseBitmap(QPainter& p)
{
    p.setPen(kBackground);
    p.setBrush(kBackground);
    p.fillRect(QRect(QPoint(0, 0), size()), kBackground);
    drawCtrlStrip(p);
}

// Look 0 is normal, 1 is under the mouse and 2 is under the mouse with the left button down. For
// example, the down button under a held left button gives index 3 + 2 = 5.
const QPixmap& TXCalendar::buttonPicture(int index) const
{
    int look = 0;
    if (m_mouseOnIndex == index)
        look = m_mouseLeftDown ? 2 : 1;
    const std::size_t first = index == UpButtonIndex ? 0 : 3;
    return m_buttonBitmaps[first + static_cast<std::size_t>(look)];
}

void TXCalendar::drawCtrlStrip(QPainter& p)
{
    const QRect strip = stripArea(size());
    p.drawPixmap(strip, m_backBitmap);
    p.drawPixmap(strip.left(), SeparatorOffset, m_separatorBitmap);
    p.drawPixmap(strip.left(), strip.bottom() + 1 - m_separatorBitmap.height() - SeparatorOffset,
                 m_separatorBitmap);

    // Numbers are placed by their top-left corner.
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const int ascent = p.fontMetrics().ascent();
    // drawText places text by its baseline, so adding the ascent puts each number by its top edge.
    auto number = [&](int year, int top) { p.drawText(strip.left(), top + ascent, QString::number(year)); };
    number(m_currentYear, strip.height() / 2);

    const QPixmap& up = buttonPicture(UpButtonIndex);
    p.drawPixmap(strip.left(), strip.top(), up);
    number(m_currentYear - 1, StripYearOffset);
    const QPixmap& down = buttonPicture(DownButtonIndex);
    p.drawPixmap(strip.left(), strip.bottom() + 1 - down.height(), down);
    number(m_currentYear + 1, strip.bottom() + 1 - StripYearOffset);
}

void TXCalendar::drawYearMonths(QPainter& p, int year, const QSizeF& slot, int left, int top)
{
    const QPen border(kPanelBorder);
    const QPen underMouse(kPanelUnderMouse);
    const QColor brush = kBackground;
    p.setBrush(brush);
    // Pass 0 draws year and pass 1 draws year + 1 at the same left edge. The hovered panel gets a
    // second outline one pixel outside its own in both passes.
    for (int pass = 0; pass < 2; ++pass) {
        for (int month = 1; month <= 12; ++month) {
            const QRect panel = panelRect(month, pass, slot, QPoint(left, top));
            if (month == m_mouseOnIndex) {
                p.setPen(underMouse);
                drawBox(p, panel.adjusted(-1, -1, 1, 1));
            }
            p.setPen(border);
            drawBox(p, panel);
            // An invalid first-of-month date makes drawMonthDays draw nothing for that panel.
            drawMonthDays(p, QDate(year + pass, month, 1), panel);
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(panel.left() + 2, panel.top() + 2 + p.fontMetrics().ascent(), monthName(month));
            p.setPen(border);
        }
    }
}

void TXCalendar::drawMonthDays(QPainter& p, const QDate& firstOfMonth, const QRect& panel)
{
    if (!firstOfMonth.isValid())
        return;
    const DayGrid grid = dayGrid(panel);
    const QColor remembered = p.brush().color();
    const QBrush brush = p.brush();
    const QPen pen = p.pen();
    const QFont font = p.font();
    // Column 0 is Sunday. After column 6 the next day wraps to column 0 of the next row. For
    // example, a 31-day month starting in column 5 puts day 3 in row 1, column 0.
    int column = firstColumn(firstOfMonth);
    int row = 0;
    const int days = firstOfMonth.daysInMonth();
    for (int day = 1; day <= days; ++day) {
        if (column > 6) {
            column = 0;
            ++row;
        }
        const QRect cell(grid.left + column * grid.columnWidth, grid.top + row * grid.rowHeight,
                         grid.columnWidth - 4, grid.rowHeight - 4);
        p.setBrush(column == 0 ? kSunday : column == 6 ? kSaturday : remembered);
        drawBox(p, cell);
        // The owner's callback may draw over the cell. Brush and pen are restored after it, and
        // the font only when it changed.
        if (OnYearDrawDayEvent) {
            OnYearDrawDayEvent(*this, p, firstOfMonth.addDays(day - 1), cell);
            p.setBrush(brush);
            p.setPen(pen);
            // Setting a font always resolves it anew; most cells leave it as it was.
            if (p.font() != font)
                p.setFont(font);
        }
        ++column;
    }
    p.setBrush(remembered);
}

void TXCalendar::showFrame()
{
    // Synchronous: each frame of an animation reaches the screen before the next is composed.
    if (isVisible())
        repaint();
}

void TXCalendar::scheduleZoom()
{
    // Any number of paints before the zero-delay call runs schedule it only once. The zoom then
    // runs only if it is still pending.
    if (m_zoomScheduled)
        return;
    m_zoomScheduled = true;
    QTimer::singleShot(0, this, [this]() {
        m_zoomScheduled = false;
        if (m_zoomPending)
            DrawYearCalendar(true, amZoomIn);
    });
}

void TXCalendar::paintEvent(QPaintEvent*)
{
    if (m_zoomPending)
        scheduleZoom();
    // If a zoom is pending, this frame is drawn at the zoom's starting size, so the animation does
    // not jump.
    if (m_composePending || m_bitmap.size() != size() * devicePixelRatioF()) {
        // With a zoom to come, the picture starts where the zoom will start.
        QSizeF slot(m_slot);
        if (m_zoomPending)
            slot = m_firstDraw ? QSizeF(m_slot) / 2 : QSizeF(m_preSlot);
        composeFrame(true, m_currentYear, slot, GridOffset);
    }
    QPainter(this).drawPixmap(0, 0, m_bitmap);
}

void TXCalendar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the old slot as the zoom start, computes the new slot and leaves the zoom to the next
    // paint.
    m_preSlot = m_slot;
    m_slot = slotSize(size());
    m_zoomPending = true;
}

// ---- mouse -------------------------------------------------------------------------------

QRect TXCalendar::dayRect(const QDate& date) const
{
    // Only days of the shown year have a rectangle. It is the resting, non-animated pass 0 layout.
    if (date.year() != m_currentYear)
        return QRect();
    const QRect panel = panelRect(date.month(), 0, QSizeF(m_slot), QPoint(GridOffset, GridOffset));
    return dayCellRect(panel, date);
}

QDate TXCalendar::dayAt(const QPoint& pos) const
{
    const int month = hitIndex(size(), m_slot, pos);
    // Values of hitIndex outside 1..12, such as the buttons or nothing, give an invalid date.
    if (month < 1 || month > 12)
        return QDate();
    const QRect panel = panelRect(month, 0, QSizeF(m_slot), QPoint(GridOffset, GridOffset));
    return dayInCell(QDate(m_currentYear, month, 1), cellAt(panel, pos));
}

void TXCalendar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int index = hitIndex(size(), m_slot, pos);
    // Redraws only when the hovered panel or button changes, to move the highlight.
    if (index != m_mouseOnIndex) {
        m_mouseOnIndex = index;
        DrawYearCalendar(true, amNoAni);
    }
    trackDayCell(pos);
}

void TXCalendar::trackDayCell(const QPoint& pos)
{
    // m_mouseOnMonth and m_mouseOnCell hold the last place reported. The callback fires on each
    // change of cell that lands on a valid day of the month.
    const int month = m_mouseOnIndex >= 1 && m_mouseOnIndex <= 12 ? m_mouseOnIndex : -1;
    QPoint cell(-1, -1);
    if (month > 0)
        cell = cellAt(panelRect(month, 0, QSizeF(m_slot), QPoint(GridOffset, GridOffset)), pos);
    if (month == m_mouseOnMonth && cell == m_mouseOnCell)
        return;
    m_mouseOnMonth = month;
    m_mouseOnCell = cell;
    if (month < 0 || !OnDaysMouseMoveEvent)
        return;
    const QDate date = dayInCell(QDate(m_currentYear, month, 1), cell);
    if (date.isValid())
        OnDaysMouseMoveEvent(*this, date, pos.x(), pos.y());
}

void TXCalendar::mousePressEvent(QMouseEvent* event)
{
    m_mouseOnIndex = hitIndex(size(), m_slot, event->position().toPoint());
    m_mouseDownIndex = m_mouseOnIndex;
    if (m_mouseOnIndex == UpButtonIndex || m_mouseOnIndex == DownButtonIndex) {
        // The Click look is shown only for the left button. Another button pressed on a button
        // shows the normal look.
        const bool held = event->button() == Qt::LeftButton;
        if (held != m_mouseLeftDown) {
            m_mouseLeftDown = held;
            DrawYearCalendar(true, amNoAni);
        }
    }
}

void TXCalendar::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = hitIndex(size(), m_slot, event->position().toPoint());
    m_mouseOnIndex = index;
    // The button loses its Click look whenever the release lands on something.
    if (index != NothingIndex && m_mouseLeftDown) {
        m_mouseLeftDown = false;
        DrawYearCalendar(true, amNoAni);
    }
    m_mouseLeftDown = false;
    const int pressed = m_mouseDownIndex;
    m_mouseDownIndex = NothingIndex;
    // The year changes only when press and release hit the same button, so dragging off a button
    // cancels it.
    if (index != pressed)
        return;
    // Up shows the earlier year with a downward slide, and Down shows the later year with an
    // upward slide, each within FirstYear..LastYear.
    if (index == UpButtonIndex && m_currentYear > FirstYear) {
        --m_currentYear;
        DrawYearCalendar(true, amDown);
    } else if (index == DownButtonIndex && m_currentYear < LastYear) {
        ++m_currentYear;
        DrawYearCalendar(true, amUp);
    }
}

void TXCalendar::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Forgetting the tracked cell makes re-entering the same cell report it again.
    m_mouseOnMonth = -1;
    m_mouseOnCell = QPoint(-1, -1);
    if (m_mouseOnIndex != NothingIndex) {
        m_mouseOnIndex = NothingIndex;
        DrawYearCalendar(true, amNoAni);
    }
}

bool TXCalendar::event(QEvent* event)
{
    // Tool-tip events are always consumed here, even when no tip is shown.
    if (event->type() == QEvent::ToolTip) {
        showDayToolTip(static_cast<QHelpEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void TXCalendar::showDayToolTip(QHelpEvent* help)
{
    const QDate date = dayAt(help->pos());
    const QString text = date.isValid() && OnDayToolTip ? OnDayToolTip(date) : QString();
    // Without a day or a text, any open tip is hidden and the event is ignored.
    if (text.isEmpty()) {
        QToolTip::hideText();
        help->ignore();
        return;
    }
    // Passing the day's rectangle hides the tip once the pointer leaves that cell.
    QToolTip::showText(help->globalPos(), text, this, dayRect(date));
}
