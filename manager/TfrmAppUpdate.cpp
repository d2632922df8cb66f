/*
 * Builds the update offer dialog: a heading, a nested layout that setnoticeItems fills with one
 * command-link button per item, a stretch, and a cancel button. Each item button remembers its
 * index, and a click passes that index to chooseItem. chooseItem records the index and the
 * matching item pointer, then accepts, so the caller reads resultIndex and resultItem after exec.
 * Item texts are read as UTF-16 pointers from the borrowed tnoticeItems structure, so that
 * structure must stay alive while the dialog and its result are in use.
 */
#include "manager/TfrmAppUpdate.h"

#include <QCommandLinkButton>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 8;
constexpr int kDesignWidth = 411;
constexpr int kDesignHeight = 198;

// A null text pointer becomes an empty string, so a missing field prints as nothing instead of
// being read.
QString textOf(const orv_char16* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace

TfrmAppUpdate::TfrmAppUpdate(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("软件更新"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    // This is only the starting size; setnoticeItems calls adjustSize once its buttons are added.
    resize(kDesignWidth, kDesignHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    auto* heading = new QLabel(QStringLiteral("有以下更新信息:"), this);
    heading->setObjectName(QStringLiteral("headingLabel"));
    layout->addWidget(heading);
    m_itemsLayout = new QVBoxLayout();
    layout->addLayout(m_itemsLayout);
    layout->addStretch(1);
    auto* cancel = new QCommandLinkButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QCommandLinkButton::clicked, this, &QDialog::reject);
    layout->addWidget(cancel);
}

QString TfrmAppUpdate::ItemCaption(const tnoticeItem& item)
{
    const QString showName = textOf(item.pshowname);
    // Example: with an empty show name and an item name "X", the caption is "点击更新:X".
    return QStringLiteral("点击更新:%1").arg(showName.isEmpty() ? textOf(item.pitemname) : showName);
}

QString TfrmAppUpdate::ItemHint(const tnoticeItem& item, bool first)
{
    // Only later items in compare mode 1 drop the version lines; the first item always shows both
    // versions, whatever its mode.
    if (!first && item.versionCompareMode == 1)
        return textOf(item.pcaption);
    return QStringLiteral("服务器上版本：%1\r本地版本：%2\r%3")
        .arg(textOf(item.pversionNew), textOf(item.pversionLocal), textOf(item.pcaption));
}

void TfrmAppUpdate::setnoticeItems(const tnoticeItems* items)
{
    m_pitems = items;
    // A null or empty result adds no buttons and skips adjustSize; m_pitems is stored before this
    // check, so it is stored either way.
    if (!items || items->itemscount <= 0)
        return;
    for (int i = 0; i < items->itemscount; ++i) {
        QCommandLinkButton* button = addItemButton(i);
        button->setText(ItemCaption(items->pitems[i]));
        // The hint's lines are carriage-return separated; Qt breaks lines at line feeds.
        button->setDescription(ItemHint(items->pitems[i], i == 0).replace(u'\r', u'\n'));
    }
    adjustSize();
}

QCommandLinkButton* TfrmAppUpdate::addItemButton(int index)
{
    auto* button = new QCommandLinkButton(this);
    button->setObjectName(QStringLiteral("itemButton%1").arg(index));
    connect(button, &QCommandLinkButton::clicked, this, [this, index]() { chooseItem(index); });
    m_itemsLayout->addWidget(button);
    m_itemButtons.append(button);
    return button;
}

void TfrmAppUpdate::chooseItem(int index)
{
    m_resultIndex = index;
    // The index is checked against the stored result again, so a null result or an out-of-range
    // index gives a null item while resultIndex still keeps the index.
    m_resultitem =
        (m_pitems && index >= 0 && index < m_pitems->itemscount) ? &m_pitems->pitems[index] : nullptr;
    accept();
}
