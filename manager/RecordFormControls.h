#pragma once

#include "manager/RecordFormValues.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TVekDatePicker;

// The controls of one person's form, as both the detail panel and the new-record dialog
// hold them, read the same way into the values FillRecordFromForm stores.
struct RecordFormControls
{
    QLineEdit* name = nullptr;
    QLineEdit* phone = nullptr;
    QComboBox* sex = nullptr;
    QLineEdit* card = nullptr;
    QLineEdit* points = nullptr;
    QPlainTextEdit* memo = nullptr;
    QRadioButton* gregorian = nullptr;
    TVekDatePicker* date = nullptr;

    RecordFormValues values() const;
};
