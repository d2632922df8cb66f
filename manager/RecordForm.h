#pragma once

#include "manager/RecordFormValues.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TVekDatePicker;

// One person's form: the basic facts, the reminder calendar and the note, as both the
// main window's detail panel and the new-record dialog show it. The two places label a
// few rows differently and differ in whether the birthday may be left empty.
class RecordForm : public QWidget
{
    Q_OBJECT

public:
    enum class Place
    {
        DetailPanel,
        NewRecordDialog
    };

    explicit RecordForm(Place place, QWidget* parent = nullptr);

    // The typed values, read the way FillRecordFromForm stores them.
    RecordFormValues values() const;
    // Shows the values, the birthday in its calendar; without a date the picker is left
    // empty. Signals as if typed: a caller filling the form blocks them.
    void setValues(const RecordFormValues& values);
    bool gregorianChosen() const;
    // Shows the birthday in the calendar the reminder mode chooses.
    void showChosenCalendar();
    // Enables or disables the controls that edit a record; the card and points boxes stay
    // usable, "增添积分" does not.
    void setRecordControlsEnabled(bool on);

    QLineEdit* nameEdit() const { return m_nameEdit; }
    TVekDatePicker* birthdayPicker() const { return m_birthdayPicker; }
    QLineEdit* phoneEdit() const { return m_phoneEdit; }
    QComboBox* sexCombo() const { return m_sexCombo; }
    QLineEdit* cardEdit() const { return m_cardEdit; }
    QLineEdit* pointsEdit() const { return m_pointsEdit; }
    QRadioButton* gregorianRadio() const { return m_gregorianRadio; }
    QRadioButton* lunarRadio() const { return m_lunarRadio; }
    QPlainTextEdit* noteEdit() const { return m_noteEdit; }
    // The panel's "增添积分"; null in the new-record dialog.
    QPushButton* addPointsButton() const { return m_addPointsButton; }

signals:
    // The user changed the name, birthday, phone, card, points or the reminder mode.
    void fieldEdited();
    void sexChosen();
    void noteEdited();
    void addPointsClicked();

private:
    QWidget* buildBasicGroup(Place place);
    QWidget* buildModeGroup(Place place);
    QWidget* buildNoteGroup(Place place);

    QLineEdit* m_nameEdit = nullptr;
    TVekDatePicker* m_birthdayPicker = nullptr;
    QLineEdit* m_phoneEdit = nullptr;
    QComboBox* m_sexCombo = nullptr;
    QLineEdit* m_cardEdit = nullptr;
    QLineEdit* m_pointsEdit = nullptr;
    QRadioButton* m_gregorianRadio = nullptr;
    QRadioButton* m_lunarRadio = nullptr;
    QPlainTextEdit* m_noteEdit = nullptr;
    QPushButton* m_addPointsButton = nullptr;
};
