#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TDM1;

// The manager's import: the command "导入生日..." and a record file handed over at start
// (the first program argument, or a later start's hand-over). The import itself is
// RecordImport; this adds the dialogs, the conflict window and, for a file that takes
// longer than a second, a progress dialog whose "取消导入" stops it as the conflict
// window's button does.
class ImportCommand
{
public:
    ImportCommand(TDM1& dm, QWidget* window);

    // Settles an edited record before the list is read again; false stops the import.
    std::function<bool()> beforeImport;
    // Told after every import, whatever it stored (the calendar's marks count again).
    std::function<void()> afterImport;

    // "导入生日...": the open dialog, then the import.
    void LoadActionExecute();
    // "确认要把"…"记录导入吗?"; Yes imports. A file offered while an import runs (a later
    // start handing one over) waits for it and is offered next, never lost.
    void ImportOffered(const QString& path);
    // ImportRecordFile: one import with its messages.
    void ImportRecordFile(const QString& path);

private:
    void offerWaitingFiles();
    void runImport(const QString& path);

    TDM1& m_dm;
    QWidget* m_window;
    QStringList m_offered;
    bool m_running = false;
    bool m_offering = false;
};
