#pragma once

#include <QLabel>

// One face of a picture button: a fixed-size picture of a push button with its label.
// A button is a pair, a normal face that is always shown and a hover face on top of it
// that appears while the mouse is over the button and takes the click.
class TFaceImage : public QLabel
{
    Q_OBJECT
public:
    TFaceImage(const QString& label, QSize size, bool hover, QWidget* parent);

    // The picture of a push button with the label centred; the hover face is highlighted.
    static QPixmap drawFace(const QString& label, QSize size, bool hover, const QFont& font);

    QString label() const { return m_label; }
    bool isHoverFace() const { return m_hover; }

signals:
    void clicked();
    void mouseMoved(QPoint posInParent);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_label;
    bool m_hover;
};
