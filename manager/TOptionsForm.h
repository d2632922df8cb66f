#pragma once

#include "platform/Paths.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class TAppSettings;
class TDM1;

// The manager's settings dialog "设置". The values on its pages reach the settings only
// through OK; Cancel or closing drops them. Three actions take effect at once and stay done
// whatever closes the dialog: starting or stopping the background service, compacting the
// database and changing its password (which also writes the settings as they were).
// Created for one modal run; a service that does not answer is reported before it shows.
class TOptionsForm : public QDialog
{
    Q_OBJECT

public:
    // serviceFolder holds the service program (the programs' own folder).
    explicit TOptionsForm(TDM1& dm, QWidget* parent = nullptr,
                          const QString& serviceFolder = Paths::programFolder());

    static QString ServiceMissingText();
    static QString TooManyDaysText();
    static QString UpdateCheckOffText();
    static QString PasswordsDifferText();
    // The question when a database file already waits at the chosen place.
    static QString ExistingFileQuestion(const QString& oldDbFileName);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildGeneralPage();
    void buildDisplayPage();
    void buildDataPage();
    void buildUpdatePage();
    void FormCreate();

    void applyLocationRule();
    void refreshServiceStatus();
    void toggleService();
    void compactDatabase();
    void protectionClicked();
    void changePassword();
    void chooseDatabaseFolder();
    void acceptOptions(); // OK: the checks in order, then the settings are stored
    void storePageValues();
    void moveDatabaseWhenAsked();

    TDM1& m_dm;
    TAppSettings& m_settings;
    QString m_serviceFolder;
    // Set while the location rule rewrites the field's own text.
    bool m_changing = false;

    QTabWidget* m_pageTabs = nullptr;
    QSpinBox* m_notifyDaysSpin = nullptr;
    QLabel* m_serviceStatusLabel = nullptr;
    QPushButton* m_serviceButton = nullptr;
    QRadioButton* m_silentWhenProtectedRadio = nullptr;
    QRadioButton* m_detailsAfterPasswordRadio = nullptr;
    QRadioButton* m_normalWhenProtectedRadio = nullptr;
    QCheckBox* m_delayCloseCheck = nullptr;
    QCheckBox* m_lockTotalCheck = nullptr;
    QCheckBox* m_protectionCheck = nullptr;
    QPushButton* m_passwordButton = nullptr;
    QLineEdit* m_databaseFileEdit = nullptr;
    QToolButton* m_databaseBrowseButton = nullptr;
    QPushButton* m_compactButton = nullptr;
    QCheckBox* m_autoUpdateCheck = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QTimer* m_serviceTimer = nullptr;
};
