#pragma once

#include <QToolButton>

// A button of the reminder window's bar: a tool button that shows the program's own
// picture of a push button with its label, and the highlighted picture while the mouse is
// over it. The label is the button's text, for tests and screen readers; the pictures
// carry it on screen.
class FaceButton : public QToolButton
{
    Q_OBJECT
public:
    FaceButton(const QString& label, QSize size, QWidget* parent);

    // The picture of a push button with the label centred; the hover face is highlighted.
    static QPixmap drawFace(const QString& label, QSize size, bool hover, const QFont& font);
};
