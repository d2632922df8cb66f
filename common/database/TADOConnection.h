#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

// A bound value for a statement: either by name (":name", "@name" or "$name" in the
// text) or by position ("?"; Name empty, taken in order).
struct TParameter
{
    QString Name;
    QVariant Value;
};
using TParameters = QVector<TParameter>;

// The one connection of a program to its database file, opened from the connection string
// of TAppSettings::GetConectString. The key is applied first and then proven by a read,
// so a wrong key surfaces as EDatabaseError::IsPasswordError() at Open, not at the first
// query. A plain SQLite file (no key) opens with any password given, as Jet files without
// a password did. Both programs keep the file open at once; BusyTimeoutMs makes one wait
// for the other's write instead of failing, from the first statement of Open on. A file
// still held after it raises EDatabaseError::IsBusy(), never a key or open error.
class TADOConnection
{
public:
    TADOConnection() = default;
    ~TADOConnection();
    TADOConnection(const TADOConnection&) = delete;
    TADOConnection& operator=(const TADOConnection&) = delete;

    // The parts of a connection string this build uses.
    struct Target
    {
        QString path;
        QString password;
    };
    // Reads Data Source and Jet OLEDB:Database Password (quoted or bare).
    static Target ParseConnectionString(const QString& connectionString);

    QString ConnectionString;
    int BusyTimeoutMs = 10000;

    // Opens ConnectionString. Throws EDatabaseError (file missing, not a database, wrong key).
    void Open();
    void Open(const QString& path, const QString& password);
    void Close();
    bool Connected() const { return m_db != nullptr; }
    QString FileName() const { return m_path; }
    // True when the open file is encrypted (it was opened with a key it needed).
    bool Encrypted() const { return m_encrypted; }

    // Runs one statement that returns no rows; returns the number of changed rows.
    int Execute(const QString& sql, const TParameters& params = {});
    // Runs a statement and returns the first column of its first row (null when none).
    QVariant ScalarQuery(const QString& sql, const TParameters& params = {});
    std::int64_t LastInsertId() const;

    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;

    // For the query layer: a statement with its parameters bound, handed back with Finish.
    // The SQL text passes through JetDialect::toSqlite first. Statements are kept for reuse
    // by their text: the import looks up thousands of names with one statement.
    sqlite3_stmt* Prepare(const QString& sql, const TParameters& params);
    void Finish(sqlite3_stmt* stmt);
    sqlite3* Handle() const { return m_db; }
    // Throws the connection's current error as EDatabaseError.
    [[noreturn]] void RaiseLastError(int rc) const;

private:
    bool tryOpen(const QString& path, const QString& key, int* rc, QString* message);
    void configure();

    void clearCache();

    sqlite3* m_db = nullptr;
    QHash<QByteArray, sqlite3_stmt*> m_idle; // prepared statements not in use, by their text
    QString m_path;
    bool m_encrypted = false;
};
