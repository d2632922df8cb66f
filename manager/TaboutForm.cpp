#include "manager/TaboutForm.h"

#include "manager/WebAddresses.h"
#include "platform/Launcher.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kButtonWidth = 60;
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
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Label2 = new QLabel(VersionLine(), this);
    layout->addWidget(Label2);
    layout->addWidget(new QLabel(QStringLiteral("Brivano 生日提醒软件"), this));
    layout->addWidget(new QLabel(QStringLiteral("版权所有 Brivano 开发组"), this));
    Label5 = new QLabel(this);
    Label5->setText(QStringLiteral("<a href=\"%1\" style=\"color:blue\">%1</a>").arg(ProductPageAddress()));
    Label5->setCursor(Qt::PointingHandCursor);
    Label5->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(Label5, &QLabel::linkActivated, this, [](const QString& url) { Launcher::openUrl(url); });
    layout->addWidget(Label5);
    // The button is placed by hand (placeButton), outside the label stack; the layout only
    // keeps room for it.
    Button1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Button1->setMinimumWidth(kButtonWidth);
    Button1->setMaximumWidth(kButtonWidth);
    layout->addSpacing(8 + Button1->sizeHint().height());
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TaboutForm::placeButton()
{
    const int h = Button1->sizeHint().height();
    const int bottom = layout() ? layout()->contentsMargins().bottom() : 0;
    Button1->setGeometry((width() - kButtonWidth) / 2, height() - bottom - h, kButtonWidth, h);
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
