/*
 * Turns the control size, a point or a date into the rectangles and indexes the year calendar
 * draws and hit-tests with. Hit testing checks the two strip buttons before the months area. A day
 * under the mouse is found in two steps: cellAt maps a point to a panel's cell, then dayInCell
 * maps that cell to a date, undoing dayCellRect's counting. The slide and zoom helpers give the
 * grid top and the slot size for each animation frame.
 */
#include "manager/controls/YearCalendarLayout.h"

#include <array>

namespace YearCalendarLayout {

QRect monthsArea(const QSize& control)
{
    return QRect(0, 0, control.width() - StripWidth, control.height());
}

QRect stripArea(const QSize& control)
{
    return QRect(control.width() - StripWidth, 0, StripWidth, control.height());
}

QRect upButtonRect(const QSize& control)
{
    return QRect(control.width() - StripWidth, 0, StripWidth, ButtonHeight);
}

QRect downButtonRect(const QSize& control)
{
    return QRect(control.width() - StripWidth, control.height() - ButtonHeight, StripWidth, ButtonHeight);
}

QSize slotSize(const QSize& control)
{
    return QSize((control.width() - StripWidth) / 4, control.height() / 3);
}

int hitIndex(const QSize& control, const QSize& slot, const QPoint& pos)
{
    if (upButtonRect(control).contains(pos))
        return UpButtonIndex;
    if (downButtonRect(control).contains(pos))
        return DownButtonIndex;
    if (!monthsArea(control).contains(pos) || slot.width() <= 0 || slot.height() <= 0)
        return NothingIndex;
    // Integer division maps the point to a slot; e.g. a 736 x 300 control has 175 x 100 slots, so
    // (400, 150) gives row 1, column 2, index 7.
    const int row = pos.y() / slot.height();
    const int column = pos.x() / slot.width();
    // When the months area does not divide evenly, the leftover pixels at its right or bottom give
    // column 4 or row 3, which count as nothing.
    if (row > 2 || column > 3)
        return NothingIndex;
    return row * 4 + column + 1;
}

QRect panelRect(int month, int pass, const QSizeF& slot, const QPoint& origin)
{
    const int column = (month - 1) % 4;
    // Pass 1 adds three rows, so e.g. month 5 of the second year lands on row 4, column 0.
    const int row = pass * 3 + (month - 1) / 4;
    const int left = origin.x() + static_cast<int>(column * slot.width());
    const int top = origin.y() + static_cast<int>(row * slot.height());
    // Taking 8 pixels off the slot leaves the gap between neighbouring panels.
    return QRect(left, top, static_cast<int>(slot.width()) - 8, static_cast<int>(slot.height()) - 8);
}

DayGrid dayGrid(const QRect& panel)
{
    DayGrid grid;
    // E.g. a 167 x 92 panel has a 15-pixel title, columns of (167 - 4) / 7 = 23 and rows of (92 -
    // 15) / 6 = 12.
    const int title = panel.height() / 6;
    grid.left = panel.left() + 2;
    grid.top = panel.top() + title;
    grid.columnWidth = (panel.width() - 4) / 7;
    grid.rowHeight = (panel.height() - title) / 6;
    return grid;
}

int firstColumn(const QDate& firstOfMonth)
{
    // QDate::dayOfWeek gives Monday 1 to Sunday 7, so % 7 turns Sunday into 0 and leaves the other
    // days at their number.
    return firstOfMonth.dayOfWeek() % 7;
}

QRect dayCellRect(const QRect& panel, const QDate& date)
{
    const DayGrid grid = dayGrid(panel);
    // Counts cells from the grid's first one; a month starting in column 3 puts day 10 at 12,
    // which is row 1, column 5.
    const int slot = firstColumn(QDate(date.year(), date.month(), 1)) + date.day() - 1;
    return QRect(grid.left + (slot % 7) * grid.columnWidth, grid.top + (slot / 7) * grid.rowHeight,
                 grid.columnWidth - 4, grid.rowHeight - 4);
}

QPoint cellAt(const QRect& panel, const QPoint& pos)
{
    const DayGrid grid = dayGrid(panel);
    // The 4-pixel gaps between cells still map to the cell on their left or above.
    if (grid.columnWidth <= 0 || grid.rowHeight <= 0 || pos.x() < grid.left || pos.y() < grid.top)
        return QPoint(-1, -1);
    const int column = (pos.x() - grid.left) / grid.columnWidth;
    const int row = (pos.y() - grid.top) / grid.rowHeight;
    if (column > 6 || row > 5)
        return QPoint(-1, -1);
    return QPoint(column, row);
}

QDate dayInCell(const QDate& firstOfMonth, const QPoint& cell)
{
    if (cell.x() < 0 || cell.y() < 0)
        return QDate();
    // Undoes dayCellRect's counting: with the first in column 3, cell (5, 1) gives 7 + 5 - 3 + 1 =
    // 10.
    const int day = cell.y() * 7 + cell.x() - firstColumn(firstOfMonth) + 1;
    if (day < 1 || day > firstOfMonth.daysInMonth())
        return QDate();
    return firstOfMonth.addDays(day - 1);
}

int slideDownTop(int frame, int height)
{
    // Starts a full height above GridOffset and reaches it at frame 15; e.g. height 300, frame 5
    // gives 5 - 300 + 100 = -195.
    return GridOffset - height + frame * height / SlideFrames;
}

int slideUpTop(int frame, int height)
{
    // Multiplying before dividing keeps the steps even; e.g. height 300, frame 5 gives 5 - 100 =
    // -95.
    return GridOffset - frame * height / SlideFrames;
}

QSizeF zoomSlot(const QSizeF& from, const QSizeF& to, int frame)
{
    // Without this the last frame would stop at 11/12 of the way; e.g. from a width of 100 to 160,
    // frame 6 gives 130.
    if (frame >= ZoomFrames - 1)
        return to;
    return from + (to - from) * frame / ZoomFrames;
}

QString monthName(int month)
{
    static const std::array<const char16_t*, 12> names = {u"一月", u"二月", u"三月",   u"四月",
                                                          u"五月", u"六月", u"七月",   u"八月",
                                                          u"九月", u"十月", u"十一月", u"十二月"};
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf16(names[static_cast<std::size_t>(month - 1)]);
}

} // namespace YearCalendarLayout
