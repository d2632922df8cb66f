/*
 * Builds and inspects test databases through the SQLCipher C API directly, outside the
 * application's data module. Each helper opens its own connection, does its work and closes it, so
 * no file stays open between calls. A failed open, statement or attach throws std::runtime_error,
 * while scalar reports failure as an empty string.
 */
#include "DbTestSupport.h"

#include "common/database/TemplateDatabase.h"

#include <QFile>
#include <sqlcipher/sqlite3.h>
#include <stdexcept>

namespace DbTestSupport {

namespace {

// Creates the file if it is missing. The key is set only when non-empty, so an empty key opens the
// file as plain SQLite.
sqlite3* openRaw(const QString& path, const QString& key)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open test database");
    if (!key.isEmpty()) {
        const QByteArray k = key.toUtf8();
        sqlite3_key(db, k.constData(), static_cast<int>(k.size()));
    }
    return db;
}

void run(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    // On failure the connection is closed before throwing, so the caller must not use db
    // afterwards.
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text =
            std::string("test statement failed: ") + (error ? error : "?") + " in " + sql.toStdString();
        sqlite3_free(error);
        sqlite3_close(db);
        throw std::runtime_error(text);
    }
}

} // namespace

void writeTemplate(const QString& path)
{
    QFile f(path);
    // Replaces any existing file with the bytes of the template database.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(TemplateDatabase().toByteArray()) < 0)
        throw std::runtime_error("cannot write template");
}

// Runs the statements in order on one connection; the first failure throws and leaves the rest
// unrun.
void exec(const QString& path, const QStringList& statements, const QString& key)
{
    sqlite3* db = openRaw(path, key);
    for (const QString& s : statements)
        run(db, s);
    sqlite3_close(db);
}

void encryptCopy(const QString& plainPath, const QString& encryptedPath, const QString& key)
{
    // Removing the target first makes the ATTACH create a fresh file rather than add to an old
    // one.
    QFile::remove(encryptedPath);
    sqlite3* db = openRaw(plainPath, QString());
    sqlite3_stmt* attach = nullptr;
    // The path and key are bound as parameters, so quotes in either cannot break the statement.
    sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS enc KEY ?", -1, &attach, nullptr);
    const QByteArray p = QFile::encodeName(encryptedPath), k = key.toUtf8();
    sqlite3_bind_text(attach, 1, p.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(attach, 2, k.constData(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(attach);
    sqlite3_finalize(attach);
    if (rc != SQLITE_DONE)
        throw std::runtime_error("attach failed");
    // sqlcipher_export copies the schema and rows of the plain main database into the attached
    // file, which is written under its key.
    run(db, QStringLiteral("SELECT sqlcipher_export('enc')"));
    run(db, QStringLiteral("DETACH DATABASE enc"));
    sqlite3_close(db);
}

// Returns the first column of the first row as text. The result is empty when the statement cannot
// be prepared (for example, under a wrong key), returns no row or yields NULL.
QString scalar(const QString& path, const QString& sql, const QString& key)
{
    sqlite3* db = openRaw(path, key);
    sqlite3_stmt* stmt = nullptr;
    QString result;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty byte array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds a legacy database in which columns and versiontb depend on version. Version 2 gives IID,
// NotifyType and multiselcheck before the shared columns, plus a versiontb row holding 2. Version
// 0 gets only IID and the shared columns. Every version gets one person row.
void writeOldVersion(const QString& path, int version)
{
    QFile::remove(path);
    // Version 1 lacks multiselcheck; 2 and 3 lack cardnum and accountvalue; 0 has no
    // versiontb and no NotifyType.
    QString columns = QStringLiteral("IID INTEGER PRIMARY KEY AUTOINCREMENT, ");
    if (version >= 1)
        columns += QStringLiteral("NotifyType INT DEFAULT 0, ");
    if (version >= 2)
        columns += QStringLiteral("multiselcheck YESNO DEFAULT 0, ");
    columns +=
        QStringLiteral("FName VARCHAR(50), BYear INT, BMonth INT, BDay INT, FCaption TEXT, FGregorian YESNO, "
                       "ExtID INT, TelNum1 VARCHAR(30), TelNum2 VARCHAR(30), EMail1 VARCHAR(80), "
                       "EMail2 VARCHAR(80)");
    QStringList statements{QStringLiteral("CREATE TABLE BirthDay(%1)").arg(columns),
                           QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) "
                                          "VALUES('旧人',1980,5,6,-1)")};
    if (version >= 1) {
        statements << QStringLiteral("CREATE TABLE versiontb(vervalue INT)")
                   << QStringLiteral("INSERT INTO versiontb VALUES(%1)").arg(version);
    }
    // Opened without a key, so the legacy file is plain.
    exec(path, statements);
}

} // namespace DbTestSupport
