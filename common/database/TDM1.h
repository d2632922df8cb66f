#pragma once

#include "common/database/TADOConnection.h"
#include "common/database/TADOQuery.h"
#include "common/database/TDataSource.h"

#include <QDateTime>
#include <QString>
#include <functional>

class EDatabaseError;
class TAppSettings;

using TTableScrlEvent = std::function<void(TADOQuery& dataSet)>;
using TDBStateChangeEvent = std::function<void(TDataSource& source)>;
// Returns whether the edit may be dropped; false keeps it and stops the move that asked.
using TBeforeCancelEvent = std::function<bool(TADOQuery& dataSet)>;

// The data module: one per program, created after the settings and kept for the life of
// the process. It owns the one connection and the record queries, and never shows a
// window itself (messages, questions and the password prompt go through Dialogs).
class TDM1
{
public:
    explicit TDM1(TAppSettings& settings);
    ~TDM1();
    TDM1(const TDM1&) = delete;
    TDM1& operator=(const TDM1&) = delete;

    TADOConnection TotalADOConnection;
    // Whatever statement it holds (all records, a keyword search, the due list), it edits
    // table BirthDay.
    TADOQuery RecordQuery;
    TDataSource RecordSource;
    TADOQuery TempADOQuery;

    // Assigned by the window that shows the data; empty in the notifier.
    TTableScrlEvent OnTableScroll;
    TDBStateChangeEvent OnDbStateChange;
    TBeforeCancelEvent OnBeforeCancel;

    // Asked when the file stays busy (the other program's write outlasted the busy
    // time-out) while LoadDB opens it: true tries again, false gives up and LoadDB returns
    // false. Unassigned, the user is asked (retry or cancel).
    std::function<bool()> OnDatabaseBusy;
    // The last LoadDB gave up because the file stayed busy, not because it is unusable.
    bool GaveUpWhileBusy() const { return m_gaveUpWhileBusy; }

    // The notifier lists no records: it has LoadDB open RecordQuery on the first row only,
    // which still proves the table reads, instead of holding every person in memory.
    bool RecordQueryFirstRowOnly = false;

    TAppSettings& Settings() { return m_settings; }

    // Finds, creates or upgrades the file named by DBFileName. P_Psw returns a password the
    // user typed here. False only when creating a new file failed.
    bool InitDBFile(QString& P_Psw);
    // Opens TotalADOConnection and RecordQuery on all rows ("select * from BirthDay", then a
    // line break and orderstr when given; see RecordQueryFirstRowOnly). True when the
    // database is open.
    bool LoadDB(QString P_Psw, const QString& orderstr);
    // Gives the file's owner read and write when it cannot be opened for writing, then
    // reopens the database. Always true.
    bool RepairDbPermissions();

    // Fills DataSet (attached to TotalADOConnection) with the rows that are due: whose next
    // observed birthday (ObservedBirthday) falls from GSDate to lvCountDays days later. The
    // lunar date of GSDate (y2a, m2a, d2a, isleapa) is taken by the callers; the window's lunar
    // days follow from its Gregorian ones. name, when not empty, must occur in FName or
    // FCaption (bound, never spliced); orderstr is an ORDER BY list written by the program.
    void GetGSCLNBirthdayQuery(TADOQuery& DataSet, const QDateTime& GSDate, unsigned short y2a,
                               unsigned int m2a, unsigned short d2a, int isleapa, int lvCountDays,
                               const QString& name, const QString& orderstr);

private:
    void DataModuleCreate();
    void RecordQueryAfterScroll(TADOQuery& dataSet);
    bool RecordQueryBeforeCancel(TADOQuery& dataSet);
    void RecordSourceStateChange(TDataSource& source);

    void takeOverVirtualStore();
    bool createFromTemplate(const QString& path);
    int readVersion(TADOConnection& connection);
    bool hasDueIndex(TADOConnection& connection);
    void upgrade(TADOConnection& connection, const QString& path, int version);
    bool reportOpenError(const EDatabaseError& e);
    bool retryWhenBusy();
    void protectDataFiles();
    void warnWhenStoredPasswordUnreadable();
    bool initWaitingWhileBusy(QString& P_Psw);

    TAppSettings& m_settings;
    bool m_gaveUpWhileBusy = false;
    bool m_unreadablePasswordShown = false;
};

// The manager's question when the database file stays busy; a Retry/Cancel box.
QString DatabaseBusyText();

// LoadDB for the programs' own calls. The errors LoadDB leaves to its caller (a failed
// backup before an upgrade, a failing upgrade statement, settings that cannot be written)
// are shown as an error box with their text and the call returns false, as if opening had
// failed, instead of ending the program with nothing on screen.
bool LoadDBShowingErrors(TDM1& dm, const QString& P_Psw);

// The password prompt used when the database rejects a password: true and the typed text
// on OK.
bool AskPassword(QString& typed);
// True when the file can be opened for reading and writing and its first byte read.
bool IsFileAccessible(const QString& path);
