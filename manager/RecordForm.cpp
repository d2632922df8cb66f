/*
 * Builds the record fields used in two places, the detail panel and a record dialog, choosing
 * labels, the points button and the note layout by Place. The constructor builds three groups and
 * only then connects the editors to fieldEdited, sexChosen and noteEdited. values and setValues
 * move a whole record between RecordFormValues and the widgets, converting the note through
 * RecordTexts. setRecordControlsEnabled switches the controls on or off together.
 */
#include "manager/RecordForm.h"

#include "manager/RecordTexts.h"
#include "manager/controls/TVekDatePicker.h"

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

namespace {

// Sets the object name and hands the widget back, so the call can wrap a new expression.
template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

bool inPanel(RecordForm::Place place)
{
    return place == RecordForm::Place::DetailPanel;
}

} // namespace

RecordForm::RecordForm(Place place, QWidget* parent) : QWidget(parent)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(buildBasicGroup(place));
    box->addWidget(buildModeGroup(place));
    // In the panel the note takes the height that is left; the dialog keeps a fixed box.
    box->addWidget(buildNoteGroup(place), inPanel(place) ? 1 : 0);

    // Line edits report every text change through textChanged, including the changes setValues
    // makes.
    for (QLineEdit* e : {m_nameEdit, m_phoneEdit, m_cardEdit, m_pointsEdit})
        connect(e, &QLineEdit::textChanged, this, &RecordForm::fieldEdited);
    connect(m_birthdayPicker, &TVekDatePicker::OnChange, this, &RecordForm::fieldEdited);
    // Radios report clicked, which setChecked in setValues does not emit, so only the user's
    // choice counts as an edit.
    connect(m_gregorianRadio, &QRadioButton::clicked, this, &RecordForm::fieldEdited);
    connect(m_lunarRadio, &QRadioButton::clicked, this, &RecordForm::fieldEdited);
    // Connected after buildBasicGroup filled the combo, so the index change from adding its items
    // reaches no slot.
    connect(m_sexCombo, &QComboBox::currentIndexChanged, this, &RecordForm::sexChosen);
    connect(m_noteEdit, &QPlainTextEdit::textChanged, this, &RecordForm::noteEdited);
}

QWidget* RecordForm::buildBasicGroup(Place place)
{
    auto* basic = new QGroupBox(QStringLiteral("基本信息"), this);
    auto* form = new QFormLayout(basic);
    m_nameEdit = named(new QLineEdit(basic), "nameEdit");
    m_birthdayPicker = named(new TVekDatePicker(basic), "birthdayPicker");
    // A stored birthday that cannot be shown leaves the panel's picker empty; a new record
    // always starts with a day.
    m_birthdayPicker->SetCanSetNull(inPanel(place));
    m_phoneEdit = named(new QLineEdit(basic), "phoneEdit");
    m_sexCombo = named(new QComboBox(basic), "sexCombo");
    m_sexCombo->addItems(SexItems());
    m_cardEdit = named(new QLineEdit(basic), "cardEdit");
    m_pointsEdit = named(new QLineEdit(basic), "pointsEdit");
    form->addRow(QStringLiteral("姓名"), m_nameEdit);
    // The panel labels these 生日 and 总积分, the dialog 日期 and 积分.
    form->addRow(inPanel(place) ? QStringLiteral("生日") : QStringLiteral("日期"), m_birthdayPicker);
    form->addRow(QStringLiteral("手机"), m_phoneEdit);
    form->addRow(QStringLiteral("性别"), m_sexCombo);
    form->addRow(QStringLiteral("卡号"), m_cardEdit);
    form->addRow(inPanel(place) ? QStringLiteral("总积分") : QStringLiteral("积分"), m_pointsEdit);
    // The add-points button is created only in the panel; setRecordControlsEnabled tests it before
    // use.
    if (inPanel(place)) {
        // Under the total it changes, so the two read as one.
        m_addPointsButton = named(new QPushButton(QStringLiteral("增添积分"), basic), "addPointsButton");
        connect(m_addPointsButton, &QPushButton::clicked, this, &RecordForm::addPointsClicked);
        form->addRow(QString(), m_addPointsButton);
    }
    return basic;
}

QWidget* RecordForm::buildModeGroup(Place place)
{
    auto* mode = new QGroupBox(QStringLiteral("提醒模式"), this);
    auto* modeRow = new QHBoxLayout(mode);
    m_gregorianRadio =
        named(new QRadioButton(inPanel(place) ? QStringLiteral("阳历") : QStringLiteral("公历生日"), mode),
              "gregorianRadio");
    m_lunarRadio =
        named(new QRadioButton(inPanel(place) ? QStringLiteral("农历") : QStringLiteral("农历生日"), mode),
              "lunarRadio");
    modeRow->addWidget(m_gregorianRadio);
    modeRow->addWidget(m_lunarRadio);
    return mode;
}

QWidget* RecordForm::buildNoteGroup(Place place)
{
    auto* notes = new QGroupBox(QStringLiteral("备注描述"), this);
    auto* notesBox = new QVBoxLayout(notes);
    m_noteEdit = named(new QPlainTextEdit(notes), "noteEdit");
    // Tab moves the focus out of the note instead of inserting a tab character.
    m_noteEdit->setTabChangesFocus(true);
    notesBox->addWidget(m_noteEdit);
    // The dialog gets an 80-pixel note box with a tip below it; the panel's note grows instead.
    if (!inPanel(place)) {
        m_noteEdit->setFixedHeight(80);
        auto* tip = new QLabel(
            QStringLiteral("提示：提醒备注是在生日提醒的时候显示在生日提醒对话框的辅助说明"), notes);
        tip->setWordWrap(true);
        notesBox->addWidget(tip);
    }
    return notes;
}

RecordFormValues RecordForm::values() const
{
    RecordFormValues v;
    v.name = m_nameEdit->text();
    v.phone = m_phoneEdit->text();
    v.sex = m_sexCombo->currentText(); // empty when nothing is selected
    v.card = m_cardEdit->text();
    v.points = m_pointsEdit->text();
    // The editor's text goes through memoToNote here, and noteToMemo in setValues, so the stored
    // and shown forms of the note can differ.
    v.note = RecordTexts::memoToNote(m_noteEdit->toPlainText());
    // Only the gregorian radio is read; unchecked means lunar.
    v.gregorian = m_gregorianRadio->isChecked();
    v.hasDate = !m_birthdayPicker->IsNull();
    // date is filled only when the picker holds a day; otherwise it keeps its default.
    if (v.hasDate)
        v.date = m_birthdayPicker->Date();
    return v;
}

void RecordForm::setValues(const RecordFormValues& values)
{
    m_nameEdit->setText(values.name);
    m_phoneEdit->setText(values.phone);
    m_cardEdit->setText(values.card);
    m_pointsEdit->setText(values.points);
    m_noteEdit->setPlainText(RecordTexts::noteToMemo(values.note));
    m_sexCombo->setCurrentIndex(SexItemIndex(values.sex));
    // Exactly one radio ends up checked, even on a fresh form where neither was.
    m_gregorianRadio->setChecked(values.gregorian);
    m_lunarRadio->setChecked(!values.gregorian);
    // The picker's calendar is switched to match the radios before the date is set.
    showChosenCalendar();
    // A date that cannot be shown leaves the picker empty: it must never keep the previous
    // record's date, which saving would then write into this record.
    m_birthdayPicker->SetDate(values.hasDate ? values.date : QDate());
}

bool RecordForm::gregorianChosen() const
{
    return m_gregorianRadio->isChecked();
}

void RecordForm::showChosenCalendar()
{
    // The gregorian radio chooses smGregorian; otherwise the picker shows smLunar.
    m_birthdayPicker->SetShowMode(gregorianChosen() ? TShowMode::smGregorian : TShowMode::smLunar);
}

void RecordForm::setRecordControlsEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_nameEdit, m_phoneEdit, m_sexCombo, m_birthdayPicker,
                                                      m_gregorianRadio, m_lunarRadio, m_noteEdit})
        w->setEnabled(on);
    // Points go to a record: without one there is nothing to add them to.
    if (m_addPointsButton)
        m_addPointsButton->setEnabled(on);
}
