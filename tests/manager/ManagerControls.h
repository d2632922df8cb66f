#pragma once

#include "manager/RecordForm.h"
#include "manager/controls/TVekDatePicker.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QtGlobal>

// The manager's windows keep their controls private; tests find them by object name.

template <typename T> T* namedChild(const QObject& root, const char* name)
{
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control named %s", name);
    return found;
}

// The record form of the main window (its detail panel) or of the new-record dialog.
inline RecordForm* recordFormOf(const QObject& window)
{
    if (auto* panel = window.findChild<RecordForm*>(QStringLiteral("recordPanel")))
        return panel;
    return namedChild<RecordForm>(window, "recordForm");
}

// A control of the record form, called on the window or dialog that holds the form.
template <typename T> struct FormControl
{
    const char* objectName;
    T* operator()(const QObject& window) const { return namedChild<T>(*recordFormOf(window), objectName); }
};

// A control of the window or dialog itself.
template <typename T> struct WindowControl
{
    const char* objectName;
    T* operator()(const QObject& window) const { return namedChild<T>(window, objectName); }
};

inline constexpr FormControl<QLineEdit> nameEdit{"nameEdit"}, phoneEdit{"phoneEdit"}, cardEdit{"cardEdit"},
    pointsEdit{"pointsEdit"};
inline constexpr FormControl<QComboBox> sexCombo{"sexCombo"};
inline constexpr FormControl<QRadioButton> gregorianRadio{"gregorianRadio"}, lunarRadio{"lunarRadio"};
inline constexpr FormControl<QPlainTextEdit> noteEdit{"noteEdit"};
inline constexpr FormControl<TVekDatePicker> birthdayPicker{"birthdayPicker"};

// The main window's, the new-record dialog's and the about box's.
inline constexpr WindowControl<QTableView> recordGrid{"recordGrid"};
inline constexpr WindowControl<QLineEdit> keywordEdit{"keywordEdit"};
inline constexpr WindowControl<QWidget> searchBar{"searchBar"};
inline constexpr WindowControl<QTabWidget> pageTabs{"pageTabs"};
inline constexpr WindowControl<QPushButton> saveButton{"saveButton"}, okButton{"okButton"};
inline constexpr WindowControl<QLabel> keywordHintLabel{"keywordHintLabel"}, panelHintLabel{"panelHintLabel"},
    stateStatusLabel{"stateStatusLabel"}, countStatusLabel{"countStatusLabel"},
    todayStatusLabel{"todayStatusLabel"}, reminderHintLabel{"reminderHintLabel"},
    versionLabel{"versionLabel"};

inline QAction* namedAction(const QObject& w, const char* name)
{
    return namedChild<QAction>(w, name);
}
