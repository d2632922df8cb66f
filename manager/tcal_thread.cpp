/*
 * Counts, on a thread of its own, which days of one year carry a birthday. run opens its own
 * connection from the stored string and hands FillDaysCountInfo a paced progress callback and a
 * stop check on the thread's interruption flag. FillDaysCountInfo clears the results and makes two
 * passes over BirthDay, Gregorian rows first and then the rest. Each pass uses markRows, which
 * maps a row's stored month and day to a YearMarker entry, marks it in the shared marks table and
 * files the name under that entry. Database and standard errors clear the results and are logged,
 * and countFinished follows in every case.
 */
#include "manager/tcal_thread.h"

#include "common/database/EDatabaseError.h"
#include "common/database/TADOConnection.h"
#include "maker/orv_common/orv_common.h"
#include "manager/ProgressPacer.h"
#include "manager/controls/YearMarker.h"
#include "platform/Clock.h"

#include <QElapsedTimer>
#include <sqlcipher/sqlite3.h>

namespace {

// Rows between two looks at the stop request.
constexpr int kStopCheckRows = 1024;

// One pass over the birthdays of one calendar: every row's stored month and day is
// marked where the marker puts it.
void markRows(TADOConnection& connection, const QString& sql, bool gregorian, YearMarker& marker,
              TDaysCountInfo& marks, DayNames& names, const std::function<void()>& progress,
              const std::function<bool()>& stop)
{
    // The statement is prepared with no bound values.
    sqlite3_stmt* stmt = connection.Prepare(sql, {});
    int rc = SQLITE_ROW;
    int rows = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // The stop check runs only on every 1024th row, such as rows 1024 and 2048, so it stays
        // cheap. Without a stop function the counter is never advanced, because the check
        // short-circuits first.
        if (stop && ++rows % kStopCheckRows == 0 && stop())
            break;
        // BMonth and BDay are whole numbers; a damaged value reads as 0 and has no place.
        const ObservedBirthday::Stored stored{gregorian, sqlite3_column_int(stmt, 0),
                                              sqlite3_column_int(stmt, 1)};
        // A negative entry means the marker gives this stored day no place in the year, so the row
        // is neither marked nor named.
        const int entry = marker.entryOf(stored);
        if (entry < 0)
            continue;
        marks.mark(entry);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        // The byte count is read after the text, so the length matches the UTF-8 form that was
        // just fetched.
        const int length = sqlite3_column_bytes(stmt, 2);
        names.add(entry, QString::fromUtf8(text, length));
        if (progress)
            progress();
    }
    // A stop that breaks out leaves rc at SQLITE_ROW, so an early stop counts as success here.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        connection.Finish(stmt);
        connection.RaiseLastError(rc);
    }
    connection.Finish(stmt);
}

} // namespace

tcal_thread::tcal_thread(int year, const QString& connectionString, std::shared_ptr<TDaysCountInfo> marks,
                         QObject* parent)
    : QThread(parent), m_year(year), m_connectionString(connectionString), m_marks(std::move(marks))
{
}

tcal_thread::~tcal_thread()
{
    // The thread is asked to stop and then joined, so run never outlives the members it reads.
    requestInterruption();
    wait();
}

void tcal_thread::FillDaysCountInfo(TADOConnection& connection, int year, TDaysCountInfo& marks,
                                    DayNames& names, const std::function<void()>& progress,
                                    const std::function<bool()>& stop)
{
    // Both are cleared first, so a count that stops early holds only this count's marks.
    marks.clear();
    names.clear();
    YearMarker marker(year == 0 ? Clock::today().year() : year);
    // Boolean columns hold 0 or a non-zero truth value (Jet wrote -1): compare with <>0.
    markRows(connection, QStringLiteral("Select BMonth,BDay,FName from BirthDay Where FGregorian<>0"), true,
             marker, marks, names, progress, stop);
    // The check is repeated between the passes so that a stop requested during the first pass
    // skips the second.
    if (stop && stop())
        return;
    markRows(connection, QStringLiteral("Select BMonth,BDay,FName from BirthDay Where FGregorian=0"), false,
             marker, marks, names, progress, stop);
}

void tcal_thread::run()
{
    QElapsedTimer started;
    started.start();
    // progress emits only when the pacer reports it is due, measured from the start: nothing
    // before 500 ms, then at most once every 100 ms.
    ProgressPacer pacer(ProgressDelayMs, ProgressIntervalMs);
    const auto progress = [&]() {
        if (pacer.due(started.elapsed()))
            emit countProgress();
    };
    const auto stop = [this]() { return isInterruptionRequested(); };
    try {
        // The connection lives only inside run, so it is opened, used and closed on the worker
        // thread.
        TADOConnection connection;
        connection.ConnectionString = m_connectionString;
        connection.Open();
        FillDaysCountInfo(connection, m_year, *m_marks, m_names, progress, stop);
    } catch (const EDatabaseError& e) {
        // Nothing is shown: the calendar stays without marks and the log says why.
        m_marks->clear();
        m_names.clear();
        ORV_Log_Error("calendar day count for %d failed: %s", m_year, e.Message().toUtf8().constData());
    } catch (const std::exception& e) {
        m_marks->clear();
        m_names.clear();
        ORV_Log_Error("calendar day count for %d failed: %s", m_year, e.what());
    }
    // This is reached after success, an early stop or a caught error alike.
    emit countFinished();
}
