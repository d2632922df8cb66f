#pragma once

#include "common/dialogs/Dialogs.h"

#include <cstdio>

// The Dialogs seam of the command line: every message box becomes a paragraph on standard
// error (UTF-8), every question is answered No, and no file dialog or password prompt is
// ever shown (the program asks for the password itself, at the terminal).
class StderrDialogs : public Dialogs
{
public:
    explicit StderrDialogs(std::FILE* out = stderr); // installs itself
    ~StderrDialogs() override;                       // uninstalls itself
    StderrDialogs(const StderrDialogs&) = delete;
    StderrDialogs& operator=(const StderrDialogs&) = delete;

    void message(Kind kind, const QString& text, const QString& caption, QObject* owner) override;
    Answer ask(const QString& text, Buttons buttons, const QString& caption, QObject* owner) override;
    QString openFile(FileRequest& request, QObject* owner) override;
    QString saveFile(FileRequest& request, QObject* owner) override;
    bool password(const QString& label, QString* typed, QObject* owner) override;

    // A box's text as lines: "\r\n" and "\r" become "\n", with one "\n" at the end.
    static QString asLines(const QString& text);

private:
    void print(const QString& text);

    std::FILE* m_out;
};
