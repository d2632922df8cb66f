/*
 * Paints the calendar's small pictures with QPainter onto fresh, antialiased, transparent pixmaps
 * of fixed size. Each function stands alone and keeps no state, so a caller can redraw a picture
 * whenever its colours change.
 */
#include "manager/controls/CalendarArt.h"

#include <QPainter>
#include <QPolygon>

namespace CalendarArt {

namespace {

// A new QPixmap's pixels are undefined, so it is cleared to transparent before anything is drawn
// on it.
QPixmap transparent(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QPixmap arrow(Arrow direction, bool pressed, const QColor& face, const QColor& ink)
{
    QPixmap pixmap = transparent(16, 16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A round button whose triangle sinks one pixel while held.
    p.setPen(Qt::NoPen);
    p.setBrush(pressed ? face.darker(130) : face);
    // Inset by half a pixel so the antialiased rim of the 15-pixel circle stays inside the 16 x 16
    // pixmap.
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    const int shift = pressed ? 1 : 0;
    QPolygon triangle;
    // Previous points left with its tip at x 5 and Next points right with its tip at x 11; both
    // span rows 4 to 12 around the centre row 8.
    if (direction == Arrow::Previous)
        triangle << QPoint(10, 4) << QPoint(10, 12) << QPoint(5, 8);
    else
        triangle << QPoint(6, 4) << QPoint(6, 12) << QPoint(11, 8);
    triangle.translate(shift, shift);
    p.setBrush(ink);
    p.drawPolygon(triangle);
    return pixmap;
}

QPixmap todayCellMark(const QColor& ink)
{
    QPixmap pixmap = transparent(39, 14);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(Qt::NoBrush);
    // The outline runs one pixel in from each edge so the 1.5-pixel pen is not cut off.
    p.drawRoundedRect(QRectF(1, 1, 37, 12), 5, 5);
    return pixmap;
}

QPixmap todayLineMark(const QColor& ink)
{
    QPixmap pixmap = transparent(40, 12);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(Qt::NoBrush);
    // A 24 x 10 frame centred in the 40-pixel width, leaving 8 pixels clear at each side.
    p.drawRoundedRect(QRectF(8, 1, 24, 10), 4, 4);
    return pixmap;
}

} // namespace CalendarArt
