#pragma once

#include "manager/RecordFormValues.h"

#include <QDialog>

class QLabel;
class QPushButton;
class RecordForm;

// The new-record dialog. It lives for one modal run; the caller reads the typed values
// afterwards (TMainF::FillRecordFromForm).
class TNewBthDayF : public QDialog
{
    Q_OBJECT

public:
    explicit TNewBthDayF(QWidget* parent = nullptr);

    // The typed values; the points history line is not in the note yet.
    RecordFormValues formValues() const;

    // "确定": checks the typed values and closes the dialog when they can be stored.
    void acceptRecord();

private:
    void FormCreate();
    void onRecordFieldEdited();
    void buildControls();

    RecordForm* m_form = nullptr;
    QLabel* m_reminderHintLabel = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
