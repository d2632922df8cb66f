/*
 * Builds a fixed-width modal password prompt with a label, a masked line edit and OK/Cancel
 * buttons that accept or reject the dialog. Callers set promptLabel's text before exec and read
 * Password afterwards. On show, the dialog centres itself when it has no parent and puts focus in
 * the edit.
 */
#include "common/dialogs/TPasswordDlg.h"

#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TPasswordDlg::TPasswordDlg(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("密码输入对话框"));
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(13);
    setFont(f);

    promptLabel = new QLabel(QStringLiteral("输入密码:"), this);
    promptLabel->setObjectName(QStringLiteral("promptLabel"));
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    OKBtn = new QPushButton(QStringLiteral("确定"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // As the default button, OK accepts when Enter is pressed in the password field.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(promptLabel);
    layout->addWidget(Password);
    layout->addLayout(buttons);
    setFixedWidth(300);
}

void TPasswordDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog without a parent is centred on the primary screen's available area; with a parent,
    // placement is left to Qt.
    if (!parentWidget()) {
        if (QScreen* s = QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - rect().center());
    }
    // Focus goes to the edit on every show, so typing starts there.
    Password->setFocus();
}
