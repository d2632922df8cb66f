#include "common/database/DbMaintenance.h"

#include "common/database/EDatabaseError.h"
#include "common/database/FileCopy.h"
#include "common/database/TADOConnection.h"
#include "common/database/TDM1.h"
#include "common/settings/TAppSettings.h"
#include "maker/orv_common/orv_common.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlcipher/sqlite3.h>
#include <unistd.h>

namespace {

MaintenanceStepCheck g_stepCheck;

// The name the copy is attached under while it is written; no table of ours has it.
constexpr char kCopySchema[] = "brivano_copy";

void requireStep(const char* step)
{
    if (g_stepCheck && !g_stepCheck(QString::fromLatin1(step)))
        throw EDatabaseError(QStringLiteral("%1: %2").arg(QString::fromLatin1(step),
                                                          QString::fromLocal8Bit(std::strerror(ENOSPC))),
                             SQLITE_FULL);
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

void closeDataModule(TDM1& dm)
{
    dm.RecordQuery.Close();
    dm.TempADOQuery.Close();
    dm.TotalADOConnection.Close();
}

// Runs one statement with text bindings; its first column of the first row, as text.
QString runStatement(sqlite3* db, const QByteArray& sql, const QList<QByteArray>& texts = {})
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
    for (int i = 0; i < texts.size(); ++i) {
        // Never a null pointer: a null binding would mean "no key" to ATTACH, which then
        // takes the main file's key instead of leaving the copy plain.
        const char* data = texts[i].isEmpty() ? "" : texts[i].constData();
        sqlite3_bind_text(stmt, i + 1, data, static_cast<int>(texts[i].size()), SQLITE_TRANSIENT);
    }
    QString first;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first.isNull() && sqlite3_column_text(stmt, 0))
            first = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    if (rc != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        const int code = sqlite3_extended_errcode(db);
        sqlite3_finalize(stmt);
        throw EDatabaseError(message, code);
    }
    sqlite3_finalize(stmt);
    return first;
}

QByteArray quotedName(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

QStringList userTables(sqlite3* db)
{
    QStringList tables;
    sqlite3_stmt* stmt = nullptr;
    const char* sql = "SELECT name FROM main.sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' "
                      "ESCAPE '\\' ORDER BY name";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
    while (sqlite3_step(stmt) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return tables;
}

// The copy is whole: SQLite finds nothing wrong in it and every table holds as many rows
// as the original. The schema objects are counted too, so a lost index does not pass.
void checkCopy(sqlite3* db)
{
    const QString integrity = runStatement(db, QByteArray("PRAGMA ") + kCopySchema + ".integrity_check");
    if (integrity != QLatin1String("ok"))
        throw EDatabaseError(QStringLiteral("the new file is damaged: ") + integrity, SQLITE_CORRUPT);
    const QByteArray objects =
        "SELECT count(*) FROM %1.sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
    if (runStatement(db, QByteArray(objects).replace("%1", "main")) !=
        runStatement(db, QByteArray(objects).replace("%1", kCopySchema)))
        throw EDatabaseError(QStringLiteral("the new file lacks tables or indexes"), SQLITE_CORRUPT);
    for (const QString& table : userTables(db)) {
        const QByteArray name = quotedName(table);
        const QString before = runStatement(db, "SELECT count(*) FROM main." + name);
        const QString after =
            runStatement(db, QByteArray("SELECT count(*) FROM ") + kCopySchema + '.' + name);
        if (before != after)
            throw EDatabaseError(
                QStringLiteral("the new file holds %1 of %2 rows of %3").arg(after, before, table),
                SQLITE_CORRUPT);
    }
}

void syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EDatabaseError(systemError(errno), SQLITE_IOERR);
    const int rc = ::fsync(fd);
    const int saved = errno;
    ::close(fd);
    if (rc != 0)
        throw EDatabaseError(systemError(saved), SQLITE_IOERR);
}

// The rename itself is only durable once the folder's entry is on disk.
void syncFolderOf(const QString& path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Removes the temporary copy (and a journal SQLite may have left beside it) unless released.
class TemporaryCopy
{
public:
    explicit TemporaryCopy(QString path) : m_path(std::move(path)) {}
    ~TemporaryCopy()
    {
        if (m_path.isEmpty())
            return;
        QFile::remove(m_path);
        QFile::remove(m_path + QStringLiteral("-journal"));
    }
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;

    const QString& path() const { return m_path; }
    void release() { m_path.clear(); }

private:
    QString m_path;
};

// A copy left behind by a rewrite that was killed holds the same customers as the
// database; the manager runs one rewrite at a time, so any such copy is stale.
void removeStaleCopies(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({QStringLiteral("~SM??????.tmp"), QStringLiteral("~SM??????.tmp-journal")},
                       QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
}

// Writes path's content under toKey into a new file beside it and puts that in its place.
void rewriteWithKey(const QString& path, const QString& fromKey, const QString& toKey, int busyTimeoutMs)
{
    const QString folder = QFileInfo(path).absolutePath();
    removeStaleCopies(folder);
    TemporaryCopy copy(NewTempFileName(folder));
    if (copy.path().isEmpty())
        throw EDatabaseError(QStringLiteral("cannot create a temporary file in ") + folder, SQLITE_CANTOPEN);
    {
        TADOConnection source;
        source.BusyTimeoutMs = busyTimeoutMs;
        source.Open(path, fromKey);
        sqlite3* db = source.Handle();
        runStatement(db, QByteArray("ATTACH DATABASE ?1 AS ") + kCopySchema + " KEY ?2",
                     {QFile::encodeName(copy.path()), toKey.toUtf8()});
        // Written while the other program cannot change the original: what it writes
        // meanwhile waits for the lock, instead of going into a file about to be replaced.
        runStatement(db, "BEGIN IMMEDIATE");
        try {
            requireStep("export");
            runStatement(db, QByteArray("SELECT sqlcipher_export('") + kCopySchema + "')");
            requireStep("check");
            checkCopy(db);
            runStatement(db, "COMMIT");
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        runStatement(db, QByteArray("DETACH DATABASE ") + kCopySchema);
    }
    {
        // The new key opens the copy, and a copy meant to be plain is plain.
        TADOConnection check;
        check.Open(copy.path(), toKey);
        if (check.Encrypted() == toKey.isEmpty())
            throw EDatabaseError(QStringLiteral("the new file did not take the new password"),
                                 SQLITE_CORRUPT);
    }
    requireStep("sync");
    syncFile(copy.path());
    requireStep("replace");
    if (::rename(QFile::encodeName(copy.path()).constData(), QFile::encodeName(path).constData()) != 0)
        throw EDatabaseError(systemError(errno), SQLITE_IOERR);
    copy.release();
    syncFolderOf(path);
}

bool rewriteReporting(const QString& path, const QString& fromKey, const QString& toKey, int busyTimeoutMs,
                      QString& error)
{
    try {
        rewriteWithKey(path, fromKey, toKey, busyTimeoutMs);
        return true;
    } catch (const EDatabaseError& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    ORV_Log_Error("rewriting the database failed: %s", error.toUtf8().constData());
    return false;
}

// Copies oldPath to newPath (through a temporary file beside newPath) and proves the copy
// opens with password. The original is read-locked meanwhile, so the other program's write
// does not land half in the copy.
void copyDatabase(const QString& oldPath, const QString& password, const QString& newPath, int busyTimeoutMs)
{
    TADOConnection source;
    source.BusyTimeoutMs = busyTimeoutMs;
    source.Open(oldPath, password);
    source.BeginTrans();
    source.ScalarQuery(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    QString copyError;
    const bool copied = CopyFileReplacing(oldPath, newPath, &copyError);
    source.RollbackTrans();
    source.Close();
    if (!copied)
        throw EDatabaseError(copyError, SQLITE_CANTOPEN);
    try {
        TADOConnection check;
        check.Open(newPath, password);
        const QVariant integrity = check.ScalarQuery(QStringLiteral("PRAGMA quick_check"));
        if (integrity.toString() != QLatin1String("ok"))
            throw EDatabaseError(QStringLiteral("the new file is damaged: ") + integrity.toString(),
                                 SQLITE_CORRUPT);
    } catch (...) {
        QFile::remove(newPath);
        throw;
    }
}

bool samePlace(const QString& a, const QString& b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

} // namespace

void SetMaintenanceStepCheck(MaintenanceStepCheck check)
{
    g_stepCheck = std::move(check);
}

QString NewTempFileName(const QString& folder)
{
    QTemporaryFile file(folder + QStringLiteral("/~SMXXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    PrivateFiles::restrict(file);
    // The empty file is kept, not only its name: nobody can take the name in between, and
    // the copy written into it keeps the owner-only mode.
    return file.fileName();
}

bool CompactDbFile(TDM1& dm, const QString& path, const QString& password, QString& error)
{
    closeDataModule(dm);
    const bool rewritten =
        rewriteReporting(path, password, password, dm.TotalADOConnection.BusyTimeoutMs, error);
    const bool reopened = LoadDBShowingErrors(dm, password);
    return rewritten && reopened;
}

bool ChangeDbPassword(TDM1& dm, const QString& path, const QString& oldPassword, const QString& newPassword,
                      QString& error)
{
    closeDataModule(dm);
    const bool replaced =
        rewriteReporting(path, oldPassword, newPassword, dm.TotalADOConnection.BusyTimeoutMs, error);
    const bool reopened = LoadDBShowingErrors(dm, replaced ? newPassword : oldPassword);
    return replaced && reopened;
}

bool RelocateDbFile(TDM1& dm, const QString& oldPath, const QString& password, const QString& newPath,
                    QString& error, bool overwrite)
{
    closeDataModule(dm);
    const bool same = samePlace(oldPath, newPath);
    bool ok = true;
    bool copied = false;
    if (!same && (overwrite || !QFileInfo::exists(newPath))) {
        try {
            copyDatabase(oldPath, password, newPath, dm.TotalADOConnection.BusyTimeoutMs);
            copied = true;
        } catch (const EDatabaseError& e) {
            error = e.Message();
            ok = false;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            ok = false;
        }
    }
    if (ok)
        dm.Settings().DBFileName = newPath;
    else
        ORV_Log_Error("moving the database failed: %s", error.toUtf8().constData());
    const bool reopened = LoadDBShowingErrors(dm, password);
    // The old file goes only once the copy is the open database: until then it is the one
    // whole file there is.
    if (copied && reopened && samePlace(dm.TotalADOConnection.FileName(), newPath)) {
        if (!QFile::remove(oldPath))
            ORV_Log_Error("removing the moved database's old file failed: %s", oldPath.toUtf8().constData());
    }
    return ok && reopened;
}
