#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The one password prompt of both programs. Each caller sets the prompt's text, runs it
// modally and reads Password.
class TPasswordDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget* parent = nullptr);

    QLabel* promptLabel;
    QLineEdit* Password;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* event) override;
};
