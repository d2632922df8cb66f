#pragma once

#include "common/exchange/TReplaceRecordConfirmResult.h"
#include "common/records/TPersonInfoRecord.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class TDM1;

// One import of a record file into the database: each person read is looked up by name;
// identical ones are listed and skipped, new ones added, and for one already stored with
// other details the caller's question decides. It shows its own messages and summary
// through Dialogs and needs no window, so a command-line tool can run it too.
//
// Writes go in transactions of a bounded size, so that a large file does not pay one disk
// sync per person, while an interrupted run (cancelled, failed, killed) loses at most the
// last open batch and never leaves a half-written record: the file's records stored so far
// always form a prefix of its new records. Every question is asked with no transaction
// open, so the other program is never kept waiting on the user.
class RecordImport
{
public:
    // Shows the conflict dialog; remember is set to the state of its check box.
    using AskReplace = std::function<TReplaceRecordConfirmResult(
        const TPersonInfoRecord& existing, const TPersonInfoRecord& incoming, bool& remember)>;
    // Called now and then with the bytes read and the file's size; false stops the import as
    // "取消导入" does.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    struct Limits
    {
        int batchRecords = 1000;
        int batchMs = 500;
        // How often the progress callback runs: often enough to keep a window painting.
        int progressMs = 50;
    };

    struct Outcome
    {
        bool ran = false; // false: missing, too new or unreadable file
        int stored = 0;
        QStringList identical;
        bool allIdentical = true;
        bool cancelled = false;
        bool formatError = false;
        bool storeFailed = false; // a person could not be stored
    };

    RecordImport(TDM1& dm, AskReplace askReplace);
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // Called once reading has ended, before the closing messages: a progress display goes.
    void setReadingDone(std::function<void()> done) { m_readingDone = std::move(done); }
    void setLimits(Limits limits) { m_limits = limits; }
    // After a failed store the data module repairs the file's mode and reopens it, which also
    // writes the settings (on by default, as the windowed programs want it).
    void setPermissionRepair(bool on) { m_repairPermissions = on; }

    // ImportRecordFile: runs one import and reports it.
    Outcome run(const QString& fileName);

private:
    enum class Step
    {
        Next,
        Stop
    };
    Step handle(const TPersonInfoRecord& incoming, Outcome& outcome);
    bool save(std::int64_t key, const TPersonInfoRecord& record, bool update);
    void beginBatch();
    void commitBatch();
    void commitWhenDue();
    void keepWhatWasStored(Outcome& outcome);
    void readingDone();
    void summarize(const Outcome& outcome);
    void refreshRecordQuery();

    TDM1& m_dm;
    AskReplace m_askReplace;
    Progress m_progress;
    std::function<void()> m_readingDone;
    Limits m_limits;
    bool m_repairPermissions = true;
    bool m_remembered = false;
    TReplaceRecordConfirmResult m_rememberedChoice = rcrIngnore;
    int m_batchCount = 0;
    QElapsedTimer m_batchClock;
};
