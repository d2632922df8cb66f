#pragma once

#include "manager/RecordFormValues.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TVekDatePicker;

// The new-record dialog. It lives for one modal run; the caller reads the controls
// afterwards (TMainF::FillRecordFromForm).
class TNewBthDayF : public QDialog
{
    Q_OBJECT

public:
    explicit TNewBthDayF(QWidget* parent = nullptr);

    // The typed values; the points history line is not in the note yet.
    RecordFormValues formValues() const;

    QLineEdit* Edit1a = nullptr;
    TVekDatePicker* VekDatePicker1 = nullptr;
    QLineEdit* telnumEdit = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* cardNumEdit = nullptr;
    QLineEdit* Edit4 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label13 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    void Button1Click();
    void Button2Click();

private:
    void FormCreate();
    void Edit1aChange();
    void ComboBox1Change();
    void buildControls();

    bool mask = false;
};
