/*
 * Paints a button face once, at construction, and shows it as the label's picture. Mouse moves are
 * sent on in the parent's coordinates, and a left release inside the face emits clicked. This lets
 * a normal face and a hover face placed together act as one button.
 */
#include "notifier/TFaceImage.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TFaceImage::TFaceImage(const QString& label, QSize size, bool hover, QWidget* parent)
    : QLabel(parent), m_label(label), m_hover(hover)
{
    setFixedSize(size);
    // The face is painted in the parent's font when there is a parent, and in the label's own font
    // otherwise.
    setPixmap(drawFace(label, size, hover, parent ? parent->font() : font()));
    // Tracking makes mouseMoveEvent fire without a button held, which mouseMoved needs to report
    // hover positions.
    setMouseTracking(true);
    setAccessibleName(label);
    if (hover)
        setCursor(Qt::PointingHandCursor);
}

QPixmap TFaceImage::drawFace(const QString& label, QSize size, bool hover, const QFont& font)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline inside the pixmap. For a 77x28 face the
    // frame runs from (0.5, 0.5) to (76.5, 27.5), so no stroke is cut off at the edges.
    const QRectF frame = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    if (hover) {
        fill.setColorAt(0, QColor(0xFF, 0xF6, 0xD5));
        fill.setColorAt(1, QColor(0xF5, 0xC8, 0x5C));
    } else {
        fill.setColorAt(0, QColor(0xFD, 0xFD, 0xFD));
        fill.setColorAt(1, QColor(0xD6, 0xD6, 0xD6));
    }
    QPainterPath path;
    path.addRoundedRect(frame, 4, 4);
    painter.fillPath(path, fill);
    painter.setPen(hover ? QColor(0xC0, 0x80, 0x10) : QColor(0x8A, 0x8A, 0x8A));
    painter.drawPath(path);
    painter.setFont(font);
    painter.setPen(hover ? QColor(0x80, 0x20, 0x00) : QColor(0x20, 0x20, 0x20));
    painter.drawText(frame, Qt::AlignCenter, label);
    return pixmap;
}

void TFaceImage::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(mapToParent(event->position().toPoint()));
    QLabel::mouseMoveEvent(event);
}

void TFaceImage::mouseReleaseEvent(QMouseEvent* event)
{
    // The click counts only when the release lands inside the face, so a press dragged off the
    // face ends without clicked.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}
