/*
 * Builds the about box as a fixed-size stack of labels, taking the version line and the product
 * link from two static helpers that callers can also use on their own. The OK button is not in the
 * layout. The constructor reserves its height as bottom spacing, and placeButton centres the
 * button in that strip on each show and resize, so it follows the dialog's final size. Activating
 * the link opens its address through the platform launcher, run at an event boundary.
 */
#include "manager/TaboutForm.h"

#include "common/dialogs/EventBoundary.h"
#include "manager/WebAddresses.h"
#include "platform/Launcher.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The one button width, used both for the size limits and for centring in placeButton.
constexpr int kButtonWidth = 60;
// The left margin is wider than the others, which are 24 on the right and 16 at top and bottom.
constexpr int kLeftMargin = 60;

} // namespace

QString TaboutForm::VersionLine()
{
    return QStringLiteral("%1 V%2").arg(QStringLiteral("Brivano"), QStringLiteral(BRIVANO_VERSION));
}

QString TaboutForm::ProductPageAddress()
{
    return WebAddresses::productPage();
}

TaboutForm::TaboutForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于 %1%2").arg(QString(), QStringLiteral("Brivano")));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kLeftMargin, 16, 24, 16);
    // SetFixedSize makes the dialog take its layout's size hint and stops the user from resizing
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_versionLabel = new QLabel(VersionLine(), this);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    layout->addWidget(m_versionLabel);
    layout->addWidget(new QLabel(QStringLiteral("Brivano 生日提醒软件"), this));
    layout->addWidget(new QLabel(QStringLiteral("版权所有 Brivano 开发组"), this));
    m_productLinkLabel = new QLabel(this);
    m_productLinkLabel->setObjectName(QStringLiteral("productLinkLabel"));
    m_productLinkLabel->setText(
        QStringLiteral("<a href=\"%1\" style=\"color:blue\">%1</a>").arg(ProductPageAddress()));
    m_productLinkLabel->setCursor(Qt::PointingHandCursor);
    m_productLinkLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(m_productLinkLabel, &QLabel::linkActivated, this,
            [this](const QString& url) { RunAtEventBoundary([&url]() { Launcher::openUrl(url); }, this); });
    layout->addWidget(m_productLinkLabel);
    // The button is placed by hand (placeButton), outside the label stack; the layout only
    // keeps room for it.
    m_okButton = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setMinimumWidth(kButtonWidth);
    m_okButton->setMaximumWidth(kButtonWidth);
    // An 8-pixel gap plus the button's own height gives the empty strip that placeButton fills;
    // without it the button would cover the link label.
    layout->addSpacing(8 + m_okButton->sizeHint().height());
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TaboutForm::placeButton()
{
    const int h = m_okButton->sizeHint().height();
    // Sitting above the bottom margin (16 here) keeps the button as far from the edge as the
    // labels are; with no layout the margin counts as zero.
    const int bottom = layout() ? layout()->contentsMargins().bottom() : 0;
    // Example: in a 300-wide dialog the 60-wide button starts at x = (300 - 60) / 2 = 120.
    m_okButton->setGeometry((width() - kButtonWidth) / 2, height() - bottom - h, kButtonWidth, h);
}

void TaboutForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    placeButton();
}

void TaboutForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeButton();
}
