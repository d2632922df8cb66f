/*
 * Runs the modal dialog that collects one new birthday record and checks it before the caller
 * takes it. The constructor builds a RecordForm with a reminder hint label and OK/Cancel buttons,
 * then fills the form with defaults. Each edit reported by the form redraws the chosen calendar
 * and recomputes the red hint under the form. OK runs the checks in a fixed order and closes with
 * accept only when every check passes; the caller then reads the record through formValues.
 */
#include "manager/TNewBthDayF.h"

#include "common/dialogs/Dialogs.h"
#include "manager/ConnectAtBoundary.h"
#include "manager/RecordForm.h"
#include "manager/RecordTexts.h"
#include "manager/controls/TVekDatePicker.h"
#include "platform/Clock.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// The title flags keep the dialog on top with only a title and close button;
// MSWindowsFixedSizeDialogHint and the fixed-size layout stop it from being resized.
TNewBthDayF::TNewBthDayF(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("添加新生日"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    buildControls();
    // FormCreate must follow buildControls, because it writes into the widgets that buildControls
    // creates.
    FormCreate();
}

void TNewBthDayF::buildControls()
{
    auto* root = new QVBoxLayout(this);
    // SetFixedSize sizes the dialog to its contents, so the window grows or shrinks as the hint
    // label's text changes.
    root->setSizeConstraint(QLayout::SetFixedSize);

    m_form = new RecordForm(RecordForm::Place::NewRecordDialog, this);
    m_form->setObjectName(QStringLiteral("recordForm"));
    root->addWidget(m_form);

    m_reminderHintLabel = new QLabel(this);
    m_reminderHintLabel->setObjectName(QStringLiteral("reminderHintLabel"));
    m_reminderHintLabel->setStyleSheet(QStringLiteral("color: red"));
    root->addWidget(m_reminderHintLabel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_okButton = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_cancelButton = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_okButton->setDefault(true);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    root->addLayout(buttons);

    ConnectAtBoundary(m_form, &RecordForm::fieldEdited, this, &TNewBthDayF::onRecordFieldEdited);
    ConnectAtBoundary(m_okButton, &QPushButton::clicked, this, &TNewBthDayF::acceptRecord);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TNewBthDayF::FormCreate()
{
    {
        // A fresh form, filled by the program: no edit of the user's yet.
        const QSignalBlocker quiet(m_form);
        // While the blocker is alive, these clears and sets emit no fieldEdited, so the handler is
        // not run once for each field.
        for (QLineEdit* e :
             {m_form->nameEdit(), m_form->phoneEdit(), m_form->cardEdit(), m_form->pointsEdit()})
            e->clear();
        m_form->noteEdit()->clear();
        // Index 2 depends on the order of items in the form's sex combo.
        m_form->sexCombo()->setCurrentIndex(2); // "不关心"
        m_form->birthdayPicker()->SetDate(RecordTexts::newRecordDefaultDate(Clock::today()));
        m_form->gregorianRadio()->setChecked(true);
    }
    // A single explicit call after the blocker ends syncs the calendar view and the hint with the
    // defaults just set.
    onRecordFieldEdited();
}

void TNewBthDayF::onRecordFieldEdited()
{
    m_form->showChosenCalendar();
    TVekDatePicker* picker = m_form->birthdayPicker();
    // An empty date has no reminder to describe, so the hint is cleared instead of computed.
    if (picker->IsNull()) {
        m_reminderHintLabel->clear();
        return;
    }
    m_reminderHintLabel->setText(RecordTexts::reminderSettingText(picker->Date(), m_form->gregorianChosen()));
}

void TNewBthDayF::acceptRecord()
{
    // The checks run in order (name, phone, points, birth date); the first failure shows its
    // message and keeps the dialog open with the typed values intact.
    const RecordFormValues typed = formValues();
    if (typed.name.isEmpty()) {
        InfoMessage(QStringLiteral("请填写姓名。"), this);
        return;
    }
    if (!RecordTexts::phoneTextValid(typed.phone)) {
        InfoMessage(QStringLiteral("号码格式错误!"), this);
        return;
    }
    // A non-integer value and a value of zero or below get different message calls; only Ok
    // continues.
    switch (RecordTexts::checkPoints(typed.points)) {
    case RecordTexts::PointsCheck::NotInteger:
        InfoMessage(QStringLiteral("积分输入错误！"), this);
        return;
    case RecordTexts::PointsCheck::NotPositive:
        Dialogs::instance().message(Dialogs::Kind::Plain, QStringLiteral("积分必须大于0!"), QString(), this);
        return;
    case RecordTexts::PointsCheck::Ok:
        break;
    }
    if (!BirthDateUsable(typed)) {
        Dialogs::instance().message(Dialogs::Kind::Plain, QStringLiteral("输入日期错误!"), QString(), this);
        return;
    }
    accept();
}

RecordFormValues TNewBthDayF::formValues() const
{
    return m_form->values();
}
