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

inline QLineEdit* nameEdit(const QObject& w)
{
    return namedChild<QLineEdit>(*recordFormOf(w), "nameEdit");
}
inline QLineEdit* phoneEdit(const QObject& w)
{
    return namedChild<QLineEdit>(*recordFormOf(w), "phoneEdit");
}
inline QLineEdit* cardEdit(const QObject& w)
{
    return namedChild<QLineEdit>(*recordFormOf(w), "cardEdit");
}
inline QLineEdit* pointsEdit(const QObject& w)
{
    return namedChild<QLineEdit>(*recordFormOf(w), "pointsEdit");
}
inline QComboBox* sexCombo(const QObject& w)
{
    return namedChild<QComboBox>(*recordFormOf(w), "sexCombo");
}
inline QRadioButton* gregorianRadio(const QObject& w)
{
    return namedChild<QRadioButton>(*recordFormOf(w), "gregorianRadio");
}
inline QRadioButton* lunarRadio(const QObject& w)
{
    return namedChild<QRadioButton>(*recordFormOf(w), "lunarRadio");
}
inline QPlainTextEdit* noteEdit(const QObject& w)
{
    return namedChild<QPlainTextEdit>(*recordFormOf(w), "noteEdit");
}
inline TVekDatePicker* birthdayPicker(const QObject& w)
{
    return namedChild<TVekDatePicker>(*recordFormOf(w), "birthdayPicker");
}

inline QTableView* recordGrid(const QObject& w)
{
    return namedChild<QTableView>(w, "recordGrid");
}
inline QLineEdit* keywordEdit(const QObject& w)
{
    return namedChild<QLineEdit>(w, "keywordEdit");
}
inline QLabel* keywordHintLabel(const QObject& w)
{
    return namedChild<QLabel>(w, "keywordHintLabel");
}
inline QLabel* panelHintLabel(const QObject& w)
{
    return namedChild<QLabel>(w, "panelHintLabel");
}
inline QWidget* searchBar(const QObject& w)
{
    return namedChild<QWidget>(w, "searchBar");
}
inline QPushButton* saveButton(const QObject& w)
{
    return namedChild<QPushButton>(w, "saveButton");
}
inline QTabWidget* pageTabs(const QObject& w)
{
    return namedChild<QTabWidget>(w, "pageTabs");
}
inline QLabel* stateStatusLabel(const QObject& w)
{
    return namedChild<QLabel>(w, "stateStatusLabel");
}
inline QLabel* countStatusLabel(const QObject& w)
{
    return namedChild<QLabel>(w, "countStatusLabel");
}
inline QLabel* todayStatusLabel(const QObject& w)
{
    return namedChild<QLabel>(w, "todayStatusLabel");
}
inline QAction* namedAction(const QObject& w, const char* name)
{
    return namedChild<QAction>(w, name);
}

// The new-record dialog and the about box.
inline QLabel* reminderHintLabel(const QObject& w)
{
    return namedChild<QLabel>(w, "reminderHintLabel");
}
inline QPushButton* okButton(const QObject& w)
{
    return namedChild<QPushButton>(w, "okButton");
}
inline QLabel* versionLabel(const QObject& w)
{
    return namedChild<QLabel>(w, "versionLabel");
}
