#include "notifier/FaceButton.h"

#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The style draws nothing of its own around the picture: no frame, no hover panel, no
// padding, so the button is exactly its face and the face fills it. A raised tool button
// shows its icon's Active pixmap while the mouse is over it; that is the hover face.
const QString kFaceStyle =
    QStringLiteral("QToolButton{border:none;margin:0;padding:0;background:transparent;}");

} // namespace

FaceButton::FaceButton(const QString& label, QSize size, QWidget* parent) : QToolButton(parent)
{
    const QFont& faceFont = parent ? parent->font() : font();
    QIcon faces;
    faces.addPixmap(drawFace(label, size, false, faceFont), QIcon::Normal);
    faces.addPixmap(drawFace(label, size, true, faceFont), QIcon::Active);
    setIcon(faces);
    setIconSize(size);
    setFixedSize(size);
    setText(label);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus); // as the pictures were: Escape and the page keep the keyboard
    setStyleSheet(kFaceStyle);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
}

QPixmap FaceButton::drawFace(const QString& label, QSize size, bool hover, const QFont& font)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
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
