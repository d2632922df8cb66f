#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Draws every cell of the record grid itself: alternating row colours (the window colour
// and a pale blue), the selected row light blue with black text, the text at the cell's
// left and top edges.
class RecordGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QColor alternateRowColor() { return QColor(240, 251, 255); }
    static QColor selectedRowColor() { return QColor(166, 202, 240); }
    // The background of a row as painted.
    static QColor rowBackground(int row, bool selected, const QColor& windowColor);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
