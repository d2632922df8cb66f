/*
 * Reads a form's controls into RecordFormValues, the memo converted to its stored note form.
 */
#include "manager/RecordFormControls.h"

#include "manager/RecordTexts.h"
#include "manager/controls/TVekDatePicker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

RecordFormValues RecordFormControls::values() const
{
    RecordFormValues v;
    v.name = name->text();
    v.phone = phone->text();
    v.sex = sex->currentText(); // empty when nothing is selected
    v.card = card->text();
    v.points = points->text();
    v.note = RecordTexts::memoToNote(memo->toPlainText());
    v.gregorian = gregorian->isChecked();
    // Without a date v.date stays an invalid QDate.
    v.hasDate = !date->IsNull();
    if (v.hasDate)
        v.date = date->Date();
    return v;
}
