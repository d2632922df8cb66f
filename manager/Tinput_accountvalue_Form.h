#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The points dialog of the detail panel's "增添积分": one box for the points of a purchase.
// It closes with OK only when the box holds an integer (a sign allowed); otherwise it says
// so and stays open. It lives for one modal run.
class Tinput_accountvalue_Form : public QDialog
{
    Q_OBJECT

public:
    explicit Tinput_accountvalue_Form(QWidget* parent = nullptr);

    // How often the dialog was shown; the box takes the focus the first time only.
    int fshowcount = 0;

    // The points typed, once the dialog closed with OK.
    int points() const { return m_points; }

    // OK (the button or Enter in the box) checks the box first: FormCloseQuery.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();

    QLabel* m_promptLabel = nullptr;
    QLineEdit* m_pointsEdit = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    int m_points = 0;
};
