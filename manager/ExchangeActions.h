#pragma once

#include "manager/ExportCommands.h"
#include "manager/ImportCommand.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProgressDialog>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;
class TDM1;

// The record exchange commands of the main window's "文件" menu: import, the exports, the
// phone list and the two send commands, each an action with an object name.
class ExchangeActions : public QObject
{
    Q_OBJECT

public:
    ExchangeActions(TDM1& dm, QWidget* window);

    // Puts the actions into the menu, before `before` (may be null).
    void addTo(QMenu* menu, QAction* before);

    ImportCommand& importCommand() { return m_import; }
    ExportCommands& exportCommands() { return m_export; }

private:
    bool showExportProgress(int done, int total);
    QAction* make(const QString& text, const char* name, std::function<void()> command);

    QWidget* m_window;
    ImportCommand m_import;
    ExportCommands m_export;
    QList<QList<QAction*>> m_groups;
    // The export's progress dialog, made once an export has run for a second.
    std::unique_ptr<QProgressDialog> m_exportProgress;
    QElapsedTimer m_exportClock;
};
