#include "manager/ExchangeActions.h"

#include "common/dialogs/EventBoundary.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

ExchangeActions::ExchangeActions(TDM1& dm, QWidget* window)
    : QObject(window), m_window(window), m_import(dm, window), m_export(dm, window)
{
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
              [this]() { m_export.exportPhoneList(); })},
        {make(QStringLiteral("发送选中生日"), "actionSendSelected", [this]() { m_export.sendSelected(); }),
         make(QStringLiteral("发送所有生日"), "actionSendAll", [this]() { m_export.sendAll(); })},
    };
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
        menu->insertActions(before, group);
        menu->insertSeparator(before);
    }
}
