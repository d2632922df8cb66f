/*
 * Maps between the drop-down calendar's pixels, its grid cells and dates. Every function derives
 * its result from the shown month and the row and column units, and none keeps state.
 */
#include "manager/controls/MonthCalendarGrid.h"

#include "manager/controls/DatePickerText.h"

#include <algorithm>

namespace MonthCalendarGrid {

Units unitsFor(int textHeight, int averageCharWidth, int sundayNameLength)
{
    // Example: text height 16, average width 7 and a Sunday name of length 3 give u = 23 and w = 8
    // * 10 + 2 = 82.
    return Units{textHeight + 7, (averageCharWidth + 1) * (2 * sundayNameLength + 4) + 2};
}

QDate firstCellDate(const QDate& shown)
{
    // Example: when the first of the month falls on a Wednesday (3), the top-left cell is the
    // Sunday three days earlier.
    const QDate first(shown.year(), shown.month(), 1);
    // dayOfWeek runs Monday 1 .. Sunday 7, so a Sunday steps back a whole week.
    return first.addDays(-first.dayOfWeek());
}

QDate cellDate(const QDate& shown, int row, int column)
{
    return firstCellDate(shown).addDays(row * 7 + column);
}

QPoint cellOf(const QDate& shown, const QDate& date)
{
    // The index counts days from the top-left cell across 42 cells; index 10 is column 3 of row 1.
    const qint64 index = firstCellDate(shown).daysTo(date);
    if (index < 0 || index >= qint64{DayRows} * 7)
        return QPoint(-1, -1);
    return QPoint(int(index % 7), int(index / 7));
}

QRect cellRect(const Units& units, int row, int column)
{
    return QRect(column * units.w, (FirstDayRow + row) * units.u, units.w, units.u);
}

QPoint cellAt(const Units& units, const QPoint& pos)
{
    if (units.u <= 0 || units.w <= 0 || pos.x() < 0 || pos.y() < 0)
        return QPoint(-1, -1);
    // Example: with u = 23, y = 80 falls in band 3, which is grid row 0. Column 7 is the 4-pixel
    // margin past the last column, so it is rejected.
    const int row = pos.y() / units.u - FirstDayRow;
    const int column = pos.x() / units.w;
    if (row < 0 || row >= DayRows || column > 6)
        return QPoint(-1, -1);
    return QPoint(column, row);
}

bool onTodayLine(const Units& units, const QSize& size, const QPoint& pos)
{
    return units.u > 0 && pos.y() / units.u == TodayRow && pos.x() >= 0 && pos.x() < size.width();
}

QRect previousArrowArea(const Units& units)
{
    // The left arrow covers the first half column of the two title rows, inset by 3 pixels.
    return QRect(QPoint(3, 3), QPoint(units.w / 2 + 3, 2 * units.u - 3));
}

QRect nextArrowArea(const Units& units, int width)
{
    return QRect(QPoint(width - units.w / 2 - 3, 3), QPoint(width - 3, 2 * units.u - 3));
}

QRect monthTitleArea(const Units& units, int width)
{
    // The title area starts at the middle of the width, is one column wide and starts half a row
    // down.
    return QRect(QPoint(width / 2, units.u / 2), QPoint(width / 2 + units.w, 3 * units.u / 2));
}

QString titleText(const QDate& shown)
{
    return DatePickerText::zeroPad(shown.year(), 4) + QStringLiteral(" 年 ") +
           DatePickerText::zeroPad(shown.month(), 2) + QStringLiteral(" 月");
}

QDate stepMonth(const QDate& date, int step)
{
    // At the ends of the range the month stays and the day becomes 1.
    if (step < 0 && date.year() == 100 && date.month() == 1)
        return QDate(100, 1, 1);
    if (step > 0 && date.year() == 9999 && date.month() == 12)
        return QDate(9999, 12, 1);
    // The month is moved from the first of the month so addMonths never has to clamp, and the day
    // is clamped afterwards: 2024-01-31 plus one month gives 2024-02-29.
    const QDate first = QDate(date.year(), date.month(), 1).addMonths(step);
    return QDate(first.year(), first.month(), std::min(date.day(), first.daysInMonth()));
}

QDate withMonth(const QDate& date, int month)
{
    const int days = QDate(date.year(), month, 1).daysInMonth();
    return QDate(date.year(), month, std::min(date.day(), days));
}

QPoint popupPosition(const QRect& pickerOnScreen, const QSize& calendar, const QRect& screen)
{
    int y = pickerOnScreen.bottom() + 1;
    if (y + calendar.height() > screen.bottom() + 1)
        y = pickerOnScreen.top() - calendar.height();
    // The std::max keeps the upper bound at or above the screen's left edge, so a calendar wider
    // than the screen is placed at that edge.
    const int x = std::clamp(pickerOnScreen.left(), screen.left(),
                             std::max(screen.left(), screen.right() + 1 - calendar.width()));
    return QPoint(x, y);
}

} // namespace MonthCalendarGrid
