/*
 * Paints each grid cell itself: a background from rowBackground, then the cell's display text on
 * one line, elided at the right to fit.
 */
#include "manager/RecordGridDelegate.h"

#include <QPainter>

QColor RecordGridDelegate::rowBackground(int row, bool selected, const QColor& windowColor)
{
    if (selected)
        return selectedRowColor();
    // Row 0 takes the window colour, row 1 the alternate colour, and so on.
    return row % 2 == 0 ? windowColor : alternateRowColor();
}

void RecordGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QColor window = option.palette.color(QPalette::Base);
    // The pen and font are saved and restored so they don't carry into the next cell.
    painter->save();
    painter->fillRect(option.rect, rowBackground(index.row(), selected, window));
    painter->setPen(selected ? QColor(Qt::black) : option.palette.color(QPalette::Text));
    painter->setFont(option.font);
    const QString text = index.data(Qt::DisplayRole).toString();
    // Insets two pixels on the left, top and right, none at the bottom.
    const QRect area = option.rect.adjusted(2, 2, -2, 0);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
    painter->restore();
}
