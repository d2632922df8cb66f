/*
 * Builds the file menu's import, export and send actions, grouped in m_groups, and gives the
 * export command its progress callback. Each action runs its command through RunAtEventBoundary,
 * with the window as the owner. addTo puts each group into a menu, followed by a separator.
 * showExportProgress is called by the export itself as it writes; it keeps the window responsive
 * and opens a cancellable dialog only once an export has taken a second.
 */
#include "manager/ExchangeActions.h"

#include "common/dialogs/EventBoundary.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QWidget>

ExchangeActions::ExchangeActions(TDM1& dm, QWidget* window)
    : QObject(window), m_window(window), m_import(dm, window), m_export(dm, window)
{
    // Wired before any action exists, so every export of records started from this menu reports
    // through showExportProgress.
    m_export.exportProgress = [this](int done, int total) { return showExportProgress(done, total); };
    m_groups = {
        {make(QStringLiteral("导入生日..."), "actionImportRecords",
              [this]() { m_import.LoadActionExecute(); })},
        {make(QStringLiteral("导出所有生日..."), "actionExportAll",
              [this]() { m_export.SaveAllToActionExecute(); }),
         make(QStringLiteral("导出当前结果..."), "actionExportCurrentResult",
              [this]() { m_export.saveCurrentResult(); }),
         make(QStringLiteral("导出单个生日..."), "actionExportSingle",
              [this]() { m_export.saveSingleRecord(); }),
         make(QStringLiteral("以CSV导出所有生日(逗号分隔文件)"), "actionExportCsv",
              [this]() { m_export.saveAllAsCsv(); }),
         make(QStringLiteral("导出所有号码列表..."), "actionExportPhoneList",
              [this]() { m_export.exportPhoneList(); }),
         make(QStringLiteral("导出为vCard联系人..."), "actionExportVCard",
              [this]() { m_export.exportVCard(); }),
         make(QStringLiteral("导出为iCalendar日历..."), "actionExportICalendar",
              [this]() { m_export.exportICalendar(); })},
        {make(QStringLiteral("发送选中生日"), "actionSendSelected", [this]() { m_export.sendSelected(); }),
         make(QStringLiteral("发送所有生日"), "actionSendAll", [this]() { m_export.sendAll(); })},
    };
}

// A small export finishes before the dialog would come; a large one shows it after a
// second, with 取消 leaving the target as it was. It goes before the closing message.
bool ExchangeActions::showExportProgress(int done, int total)
{
    constexpr int kDelayMs = 1000;
    // The first call of an export drops any dialog left from an earlier one and restarts the clock
    // that the one-second delay is measured on.
    if (done == 0) {
        m_exportProgress.reset();
        m_exportClock.start();
    }
    // The end also covers an empty export: with total 0 the first call closes nothing and returns
    // true.
    if (done >= total) {
        m_exportProgress.reset();
        return true;
    }
    // The dialog comes once the clock reaches the delay. For example, with total 5000, if done is
    // 1200 when a second has passed, the dialog opens with range 0..5000 and shows 1200.
    if (!m_exportProgress && m_exportClock.elapsed() >= kDelayMs) {
        m_exportProgress = std::make_unique<QProgressDialog>(QStringLiteral("正在导出生日记录..."),
                                                             QStringLiteral("取消"), 0, total, m_window);
        m_exportProgress->setObjectName(QStringLiteral("exportProgress"));
        m_exportProgress->setWindowTitle(QStringLiteral("导出生日"));
        m_exportProgress->setWindowModality(Qt::WindowModal);
        m_exportProgress->setMinimumDuration(0);
        // With auto-reset and auto-close off, reaching the maximum neither hides nor resets the
        // dialog; its end is left to the done >= total case.
        m_exportProgress->setAutoReset(false);
        m_exportProgress->setAutoClose(false);
        m_exportProgress->show();
    }
    if (!m_exportProgress) {
        // Before the dialog exists, user input is held back while the window repaints, so no other
        // command can start mid-export.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    }
    m_exportProgress->setValue(done);
    // Once the dialog is up, user input is let through, which is how a click on 取消 reaches
    // wasCanceled.
    QCoreApplication::processEvents();
    const bool go = !m_exportProgress->wasCanceled();
    if (!go)
        m_exportProgress.reset();
    return go;
}

QAction* ExchangeActions::make(const QString& text, const char* name, std::function<void()> command)
{
    auto* action = new QAction(text, m_window);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this,
            [this, command]() { RunAtEventBoundary([&command]() { command(); }, m_window); });
    return action;
}

void ExchangeActions::addTo(QMenu* menu, QAction* before)
{
    for (const QList<QAction*>& group : m_groups) {
        // insertActions with a null `before` appends, so the groups keep their order in either
        // case.
        menu->insertActions(before, group);
        menu->insertSeparator(before);
    }
}
