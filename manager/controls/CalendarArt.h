#pragma once

#include <QColor>
#include <QPixmap>

// The calendar's small pictures, drawn by the program: the month arrows (16 x 16, up and
// pressed), the today cell mark (39 x 14) and the today line mark (40 x 12). Backgrounds
// are transparent.
namespace CalendarArt {

enum class Arrow
{
    Previous,
    Next
};

QPixmap arrow(Arrow direction, bool pressed, const QColor& face, const QColor& ink);
QPixmap todayCellMark(const QColor& ink);
QPixmap todayLineMark(const QColor& ink);

} // namespace CalendarArt
