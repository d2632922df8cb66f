#pragma once

#include "maker/orv_common/orv_update.h"

#include <QDialog>
#include <QList>

class QCommandLinkButton;
class QVBoxLayout;

// The offer dialog "软件更新": one command-link button per offered item, in the result's
// order, above "取消". Choosing an item closes it accepted with that item as the result.
// The dialog shows a result it does not own; the result must outlive it.
class TfrmAppUpdate : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAppUpdate(QWidget* parent = nullptr);

    // Fills one button per item; the result has at least one.
    void setnoticeItems(const tnoticeItems* items);

    int resultIndex() const { return m_resultIndex; }
    const tnoticeItem* resultItem() const { return m_resultitem; }

    // "点击更新:" and the item's show name, or its item name when that is empty.
    static QString ItemCaption(const tnoticeItem& item);
    // The versions and the description, separated by single carriage returns; the
    // description alone for an item after the first that asks for it (compare mode 1).
    static QString ItemHint(const tnoticeItem& item, bool first);

private:
    QCommandLinkButton* addItemButton(int index);
    void chooseItem(int index);

    QVBoxLayout* m_itemsLayout = nullptr;
    QList<QCommandLinkButton*> m_itemButtons;
    const tnoticeItems* m_pitems = nullptr;
    int m_resultIndex = -1;
    const tnoticeItem* m_resultitem = nullptr;
};
