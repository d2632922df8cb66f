#pragma once

#include "common/exchange/ExportTargets.h"
#include "common/exchange/RecordFileExport.h"

#include <QString>
#include <functional>
#include <optional>

class QObject;
class TADOQuery;
class TDM1;

// The manager's commands that write records out: all records (".ntd" or CSV), the current
// result, the current record, all records as CSV, the phone list, and the two send
// commands. They need no widgets: every dialog goes through Dialogs.
class ExportCommands
{
public:
    ExportCommands(TDM1& dm, QObject* window);

    // True while the list shows the recent birthdays instead of a search.
    std::function<bool()> recentViewOn;
    // Shows how far an export of records is; false cancels it (nothing is written).
    ExportProgress exportProgress;

    // "导出所有生日...": also the close-time backup. True when a file was written.
    bool SaveAllToActionExecute();
    // "导出当前结果...".
    bool saveCurrentResult();
    // "导出单个生日...".
    bool saveSingleRecord();
    // "以CSV导出所有生日(逗号分隔文件)".
    bool saveAllAsCsv();
    // "导出所有号码列表...".
    bool exportPhoneList();
    // "导出为vCard联系人..." and "导出为iCalendar日历...": every record, for phones and
    // calendar programs.
    bool exportVCard();
    bool exportICalendar();
    // "发送选中生日" and "发送所有生日".
    bool sendSelected();
    bool sendAll();

    // Lunar years the calendar export writes per lunar birthday.
    static constexpr int CalendarYears = 10;

private:
    QString chooseFile(const QString& filter, int& filterIndex, const QString& presetName,
                       const QString& folderValue);
    bool mayOverwrite(const QString& path);
    // The dialog on the first filter, the target its choice names, and the overwrite
    // question; nothing when the user gave up on either.
    std::optional<ExportTargets::Target> chooseTarget(const QString& filter, const QString& presetName,
                                                      const QString& folderValue,
                                                      ExportTargets::Target (*targetOf)(const QString&, int));
    bool selectAllRecords(TADOQuery& q);
    // Every record through `write`, which fills the closing message; the message is shown
    // when it succeeded.
    bool writeEveryRecord(const std::function<bool(TADOQuery& q, QString& message)>& write);
    bool writeAllRecords(const QString& path, bool csv, bool countAsBackup);
    bool hasRows() const;
    bool recent() const { return recentViewOn && recentViewOn(); }

    TDM1& m_dm;
    QObject* m_window;
};
