#pragma once

#include "common/dialogs/Dialogs.h"

// The real dialogs: QMessageBox, QFileDialog and TPasswordDlg.
class QtDialogs : public Dialogs
{
public:
    void message(Kind kind, const QString& text, const QString& caption, QObject* owner) override;
    Answer ask(const QString& text, Buttons buttons, const QString& caption, QObject* owner) override;
    QString openFile(FileRequest& request, QObject* owner) override;
    QString saveFile(FileRequest& request, QObject* owner) override;
    bool password(const QString& label, QString* typed, QObject* owner) override;

    // "Desc|*.a;*.b|Desc2|*.c" -> {"Desc (*.a *.b)", "Desc2 (*.c)"}
    static QStringList qtFilters(const QString& filter);
};
