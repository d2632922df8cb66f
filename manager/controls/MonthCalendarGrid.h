#pragma once

#include <QDate>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// Layout and cell-to-date mapping of the drop-down month calendar, as plain functions.
namespace MonthCalendarGrid {

// Rows in units of u from the top: 0-1 title band, 2 weekday names, 3-8 six weeks of
// days, 9 the "today" line. Columns are w wide, Sunday first.
constexpr int FirstDayRow = 3;
constexpr int DayRows = 6;
constexpr int TodayRow = 9;

struct Units
{
    int u = 0; // row height
    int w = 0; // column width
    QSize size() const { return QSize(7 * w + 4, 10 * u + 2); }
};

// u = text height + 7; w = (average character width + 1) * (2 * L + 4) + 2, L being the
// length of the long name of Sunday.
Units unitsFor(int textHeight, int averageCharWidth, int sundayNameLength);

// The date in the top-left cell: the Sunday before the first of the shown month, or the
// Sunday a week earlier when the first is itself a Sunday.
QDate firstCellDate(const QDate& shown);
// The date of a grid cell (row 0..5, column 0..6). Around January of year 100 and
// December 9999 it may lie outside the range the picker accepts; callers clamp.
QDate cellDate(const QDate& shown, int row, int column);
// Grid row (0..5) and column of a date, or (-1, -1) when it is not on the shown page.
QPoint cellOf(const QDate& shown, const QDate& date);
// The pixel rectangle of a grid cell.
QRect cellRect(const Units& units, int row, int column);
// The grid cell under a point, or (-1, -1) outside the day grid.
QPoint cellAt(const Units& units, const QPoint& pos);
bool onTodayLine(const Units& units, const QSize& size, const QPoint& pos);

// Hot areas of the title band.
QRect previousArrowArea(const Units& units);
QRect nextArrowArea(const Units& units, int width);
QRect monthTitleArea(const Units& units, int width);

// "2024 年 05 月"
QString titleText(const QDate& shown);

// One month back or forward; January of year 100 and December of 9999 stay, with the
// day set to 1. The day is clamped to the new month's length.
QDate stepMonth(const QDate& date, int step);
// The same year and day (clamped) in another month.
QDate withMonth(const QDate& date, int month);

// The calendar's top-left corner on the screen: below the picker and left-aligned with
// it, above the picker when it would run past the bottom of the screen; the left edge is
// kept within 0..screen width - calendar width.
QPoint popupPosition(const QRect& pickerOnScreen, const QSize& calendar, const QRect& screen);

} // namespace MonthCalendarGrid
