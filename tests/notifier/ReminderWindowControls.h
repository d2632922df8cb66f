/*
 * Lookup helpers for the tests: each finds a child of the reminder window by object name and casts
 * it to the expected widget or timer type. A missing or mistyped control stops the whole run
 * through qFatal instead of handing a null pointer to the test.
 */
#pragma once

#include <QLabel>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

// The reminder window's controls as the tests find them: by object name.
template <typename T = QWidget> T* control(const QWidget* window, const char* name)
{
    // findChild searches all descendants, so a control nested inside the button bar is still found
    // from the top-level window.
    T* found = window->findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

inline QToolButton* button(const QWidget* window, const char* name)
{
    return control<QToolButton>(window, name);
}

inline QLabel* countdownLabel(const QWidget* window)
{
    return control<QLabel>(window, "countdownLabel");
}

inline QTimer* countdownTimer(const QWidget* window)
{
    return control<QTimer>(window, "countdownTimer");
}

inline QTextBrowser* pageBrowser(const QWidget* window)
{
    return control<QTextBrowser>(window, "pageBrowser");
}
