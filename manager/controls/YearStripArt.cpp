/*
 * Paints the strip's pictures with QPainter: each function makes a new pixmap, draws on it and
 * returns it. The separator and the buttons start transparent, so the background shows around
 * them. The three button looks differ only in colours and, for Click, a one-pixel shift of the
 * arrow.
 */
#include "manager/controls/YearStripArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>

namespace YearStripArt {

namespace {

// These are the same values as the layout's StripWidth and ButtonHeight, kept separately here.
constexpr int kWidth = 36;
constexpr int kButtonHeight = 30;

QPixmap transparent(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QPixmap back()
{
    // The background tile is filled edge to edge, so it needs no transparent start.
    QPixmap pixmap(kWidth, 30);
    QPainter p(&pixmap);
    // A light panel with a shaded left edge, so the strip reads as apart from the months.
    QLinearGradient shade(0, 0, kWidth, 0);
    shade.setColorAt(0, QColor(214, 214, 200));
    shade.setColorAt(0.15, QColor(236, 236, 226));
    shade.setColorAt(1, QColor(228, 228, 216));
    p.fillRect(pixmap.rect(), shade);
    p.setPen(QColor(197, 197, 197));
    p.drawLine(0, 0, 0, 29);
    return pixmap;
}

QPixmap separator()
{
    QPixmap pixmap = transparent(kWidth, 35);
    QPainter p(&pixmap);
    // An engraved line between two dots, centred in the picture.
    p.setPen(QColor(176, 176, 164));
    p.drawLine(6, 17, kWidth - 7, 17);
    p.setPen(QColor(255, 255, 250));
    p.drawLine(6, 18, kWidth - 7, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(160, 160, 150));
    p.drawRect(3, 16, 2, 2);
    p.drawRect(kWidth - 5, 16, 2, 2);
    return pixmap;
}

QPixmap button(Direction direction, Look look)
{
    QPixmap pixmap = transparent(kWidth, kButtonHeight);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QColor face(236, 236, 226);
    QColor edge(197, 197, 197);
    QColor ink(96, 96, 96);
    if (look == Look::MouseOn) {
        face = QColor(222, 233, 250);
        edge = QColor(49, 106, 197);
        ink = QColor(49, 106, 197);
    } else if (look == Look::Click) {
        face = QColor(190, 208, 238);
        edge = QColor(49, 106, 197);
        ink = QColor(24, 64, 140);
    }
    p.setPen(edge);
    p.setBrush(face);
    // Half-pixel coordinates put the one-pixel antialiased outline on whole pixels, 2 pixels in
    // from the picture's edge.
    p.drawRoundedRect(QRectF(2.5, 2.5, kWidth - 5, kButtonHeight - 5), 4, 4);
    // The triangle sinks one pixel while the button is held.
    const int shift = look == Look::Click ? 1 : 0;
    QPolygon triangle;
    if (direction == Direction::Up)
        triangle << QPoint(18, 9) << QPoint(26, 19) << QPoint(10, 19);
    else
        triangle << QPoint(18, 21) << QPoint(26, 11) << QPoint(10, 11);
    triangle.translate(shift, shift);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(triangle);
    return pixmap;
}

} // namespace YearStripArt
