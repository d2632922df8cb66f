#include "manager/TNewBthDayF.h"

#include "common/dialogs/Dialogs.h"
#include "manager/RecordFormControls.h"
#include "manager/RecordTexts.h"
#include "manager/controls/TVekDatePicker.h"
#include "platform/Clock.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TNewBthDayF::TNewBthDayF(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("添加新生日"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    buildControls();
    FormCreate();
}

void TNewBthDayF::buildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setSizeConstraint(QLayout::SetFixedSize);

    auto* basic = new QGroupBox(QStringLiteral("基本信息"), this);
    auto* form = new QFormLayout(basic);
    Edit1a = new QLineEdit(basic);
    VekDatePicker1 = new TVekDatePicker(basic);
    VekDatePicker1->SetCanSetNull(false);
    telnumEdit = new QLineEdit(basic);
    ComboBox1 = new QComboBox(basic);
    ComboBox1->addItems(SexItems());
    cardNumEdit = new QLineEdit(basic);
    Edit4 = new QLineEdit(basic);
    form->addRow(QStringLiteral("姓名"), Edit1a);
    form->addRow(QStringLiteral("日期"), VekDatePicker1);
    form->addRow(QStringLiteral("手机"), telnumEdit);
    form->addRow(QStringLiteral("性别"), ComboBox1);
    form->addRow(QStringLiteral("卡号"), cardNumEdit);
    form->addRow(QStringLiteral("积分"), Edit4);
    root->addWidget(basic);

    auto* mode = new QGroupBox(QStringLiteral("提醒模式"), this);
    auto* modeRow = new QHBoxLayout(mode);
    RadioButton1 = new QRadioButton(QStringLiteral("公历生日"), mode);
    RadioButton2 = new QRadioButton(QStringLiteral("农历生日"), mode);
    modeRow->addWidget(RadioButton1);
    modeRow->addWidget(RadioButton2);
    root->addWidget(mode);

    auto* notes = new QGroupBox(QStringLiteral("备注描述"), this);
    auto* notesBox = new QVBoxLayout(notes);
    Memo1 = new QPlainTextEdit(notes);
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(80);
    notesBox->addWidget(Memo1);
    auto* tip =
        new QLabel(QStringLiteral("提示：提醒备注是在生日提醒的时候显示在生日提醒对话框的辅助说明"), notes);
    tip->setWordWrap(true);
    notesBox->addWidget(tip);
    root->addWidget(notes);

    Label13 = new QLabel(this);
    Label13->setStyleSheet(QStringLiteral("color: red"));
    root->addWidget(Label13);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button1->setDefault(true);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    root->addLayout(buttons);

    connect(Edit1a, &QLineEdit::textChanged, this, &TNewBthDayF::Edit1aChange);
    connect(VekDatePicker1, &TVekDatePicker::OnChange, this, &TNewBthDayF::Edit1aChange);
    connect(telnumEdit, &QLineEdit::textChanged, this, &TNewBthDayF::Edit1aChange);
    connect(cardNumEdit, &QLineEdit::textChanged, this, &TNewBthDayF::Edit1aChange);
    connect(Edit4, &QLineEdit::textChanged, this, &TNewBthDayF::Edit1aChange);
    connect(RadioButton1, &QRadioButton::clicked, this, &TNewBthDayF::Edit1aChange);
    connect(RadioButton2, &QRadioButton::clicked, this, &TNewBthDayF::Edit1aChange);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TNewBthDayF::ComboBox1Change);
    connect(Button1, &QPushButton::clicked, this, &TNewBthDayF::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TNewBthDayF::Button2Click);
}

void TNewBthDayF::FormCreate()
{
    mask = true;
    Edit1a->clear();
    telnumEdit->clear();
    cardNumEdit->clear();
    Edit4->clear();
    Memo1->clear();
    ComboBox1->setCurrentIndex(2); // "不关心"
    VekDatePicker1->SetDate(RecordTexts::newRecordDefaultDate(Clock::today()));
    RadioButton1->setChecked(true);
    mask = false;
    Edit1aChange();
}

void TNewBthDayF::Edit1aChange()
{
    if (mask)
        return;
    const bool gregorian = RadioButton1->isChecked();
    VekDatePicker1->SetShowMode(gregorian ? TShowMode::smGregorian : TShowMode::smLunar);
    if (VekDatePicker1->IsNull()) {
        Label13->clear();
        return;
    }
    Label13->setText(RecordTexts::reminderSettingText(VekDatePicker1->Date(), gregorian));
}

void TNewBthDayF::ComboBox1Change()
{
    // The sex choice changes nothing else in the dialog.
}

void TNewBthDayF::Button1Click()
{
    if (Edit1a->text().isEmpty()) {
        InfoMessage(QStringLiteral("请填写姓名。"), this);
        return;
    }
    if (!RecordTexts::phoneTextValid(telnumEdit->text())) {
        InfoMessage(QStringLiteral("号码格式错误!"), this);
        return;
    }
    switch (RecordTexts::checkPoints(Edit4->text())) {
    case RecordTexts::PointsCheck::NotInteger:
        InfoMessage(QStringLiteral("积分输入错误！"), this);
        return;
    case RecordTexts::PointsCheck::NotPositive:
        Dialogs::instance().message(Dialogs::Kind::Plain, QStringLiteral("积分必须大于0!"), QString(), this);
        return;
    case RecordTexts::PointsCheck::Ok:
        break;
    }
    if (!BirthDateUsable(formValues())) {
        Dialogs::instance().message(Dialogs::Kind::Plain, QStringLiteral("输入日期错误!"), QString(), this);
        return;
    }
    accept();
}

void TNewBthDayF::Button2Click()
{
    reject();
}

RecordFormValues TNewBthDayF::formValues() const
{
    return RecordFormControls{Edit1a, telnumEdit, ComboBox1,    cardNumEdit,
                              Edit4,  Memo1,      RadioButton1, VekDatePicker1}
        .values();
}
