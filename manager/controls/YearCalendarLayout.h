#pragma once

#include <QDate>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

// Layout and cell-to-date mapping of the year calendar, as plain functions.
//
// The control is the months area on the left and the year strip (StripWidth pixels) on
// the right. The months area holds three rows of four month slots; the grid is drawn
// for two years, the second continuing three slot rows below the first, so that a slide
// can move one year out while the next comes in.
namespace YearCalendarLayout {

constexpr int StripWidth = 36;
constexpr int ButtonHeight = 30;
constexpr int GridOffset = 5; // left and top offset of the month grid
constexpr int SlideFrames = 15;
constexpr int ZoomFrames = 12;
constexpr int SeparatorOffset = 84; // the strip's separators, from its top and bottom
constexpr int StripYearOffset = 50; // the previous and next year, from the top and bottom

// What the mouse is over: 1..12 a month panel, or one of these.
constexpr int NothingIndex = -1;
constexpr int UpButtonIndex = 13;
constexpr int DownButtonIndex = 14;

// The years the strip steps through; the drawn second year may be one more.
constexpr int FirstYear = 100;
constexpr int LastYear = 9999;

QRect monthsArea(const QSize& control);
QRect stripArea(const QSize& control);
QRect upButtonRect(const QSize& control);
QRect downButtonRect(const QSize& control);
// One month slot: height / 3 by (width - StripWidth) / 4, whole pixels.
QSize slotSize(const QSize& control);

// The index under a point (see above), for a control of this size and slot.
int hitIndex(const QSize& control, const QSize& slot, const QPoint& pos);

// The panel of a month (1..12) of the first (pass 0) or second (pass 1) drawn year, for
// a grid with this slot size whose first panel starts at origin. Slot positions advance
// by the fractional slot size and are truncated when used.
QRect panelRect(int month, int pass, const QSizeF& slot, const QPoint& origin);

// Inside a panel: a title row of a sixth of its height, then six rows of seven columns
// (Sunday first) over the panel narrowed by two pixels on each side.
struct DayGrid
{
    int left = 0; // of the first column
    int top = 0;  // of the first row
    int columnWidth = 0;
    int rowHeight = 0;
};
DayGrid dayGrid(const QRect& panel);
// The column of the first day of the month: its weekday, Sunday 0.
int firstColumn(const QDate& firstOfMonth);
// The rectangle of a day's cell (column width - 4 by row height - 4 at the column's left).
QRect dayCellRect(const QRect& panel, const QDate& date);
// The column and row of the cell under a point, or (-1, -1) outside the six rows.
QPoint cellAt(const QRect& panel, const QPoint& pos);
// The day held by a cell of a month, or an invalid date for the cells before the first
// and after the last.
QDate dayInCell(const QDate& firstOfMonth, const QPoint& cell);

// The top of the grid in frame k (1..SlideFrames) of a slide over a control this high:
// down after the year went down by one, up after it went up.
int slideDownTop(int frame, int height);
int slideUpTop(int frame, int height);
// The slot size in frame k (0..ZoomFrames - 1) of the zoom from one slot size to another.
QSizeF zoomSlot(const QSizeF& from, const QSizeF& to, int frame);

// "一月" .. "十二月".
QString monthName(int month);

} // namespace YearCalendarLayout
