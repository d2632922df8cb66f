/*
 * Builds the points dialog: a prompt, one line edit, and OK and Cancel, fixed at its natural size.
 * The first show centres it on the primary screen's available area and gives the box the focus;
 * later shows leave its position alone. Every close passes through done. On accept, done parses
 * the text with PointsAddition::enteredPoints and either stores the number for points() or shows
 * an error and leaves the dialog open. On reject it closes without parsing.
 */
#include "manager/Tinput_accountvalue_Form.h"

#include "common/dialogs/Dialogs.h"
#include "manager/PointsAddition.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

Tinput_accountvalue_Form::Tinput_accountvalue_Form(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("增添积分"));
    auto* root = new QVBoxLayout(this);
    m_promptLabel = new QLabel(QStringLiteral("请输入积分然后按“Enter”按键点击“确定”按钮"), this);
    m_promptLabel->setObjectName(QStringLiteral("promptLabel"));
    root->addWidget(m_promptLabel);
    m_pointsEdit = new QLineEdit(this);
    m_pointsEdit->setObjectName(QStringLiteral("pointsEdit"));
    root->addWidget(m_pointsEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    // Enter in the box presses the default button: OK.
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    root->addLayout(buttons);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Clears the box and the show counter before the first show; showEvent centres and focuses the
    // dialog only while the counter is zero.
    FormCreate();
    // A fixed border: the dialog keeps the size its contents ask for.
    setFixedSize(sizeHint());
}

void Tinput_accountvalue_Form::FormCreate()
{
    m_pointsEdit->clear();
    fshowcount = 0;
}

void Tinput_accountvalue_Form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (fshowcount == 0) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        m_pointsEdit->setFocus();
    }
    ++fshowcount;
}

void Tinput_accountvalue_Form::done(int result)
{
    if (result == QDialog::Accepted) {
        const std::optional<int> points = PointsAddition::enteredPoints(m_pointsEdit->text());
        if (!points) {
            Dialogs::instance().message(Dialogs::Kind::Plain,
                                        QStringLiteral("积分格式输入错误，只允许输入数字"), QString(), this);
            // Returning without calling the base keeps the dialog open and leaves m_points at its
            // earlier value.
            return;
        }
        m_points = *points;
    }
    QDialog::done(result);
}
