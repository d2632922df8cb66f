/*
 * Wraps one SQLCipher-enabled SQLite connection and turns every failure into EDatabaseError. It
 * parses an ADO-style connection string into a path and password, then opens and keys the file. A
 * probe read makes a wrong key fail at open rather than at the first query. Statements are
 * prepared with named or positional parameters bound from QVariants. Finished statements go to a
 * small cache keyed by their SQL text, which the next Prepare of the same text takes back. Close
 * finalizes that cache before closing the handle.
 */
#include "common/database/TADOConnection.h"

#include "common/database/ColumnValue.h"
#include "common/database/EDatabaseError.h"
#include "common/database/JetDialect.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlcipher/sqlite3.h>

namespace {

// A whole database is at least one page; an encrypted one is a whole number of pages.
// Anything else cannot be a database under any key, so it is not treated as a key error.
bool couldBeEncryptedDatabase(const QString& path)
{
    // Example: 4096 bytes passes, while 1000 or 4097 bytes fails, since neither is a whole number
    // of 512-byte units.
    const qint64 size = QFileInfo(path).size();
    return size >= 512 && size % 512 == 0;
}

bool hasPlainHeader(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // True only when the first 16 bytes equal SQLite's plain header. An unreadable file counts as
    // not plain.
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

void requireSqlCipher(sqlite3* db)
{
    // The check runs once per process, after the first success. A failure throws and leaves the
    // flag unset, so a later open checks again.
    static bool checked = false;
    if (checked)
        return;
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &stmt, nullptr) == SQLITE_OK &&
              sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0) != nullptr;
    sqlite3_finalize(stmt);
    // Without SQLCipher a key would be ignored and a protected file written in clear.
    if (!ok)
        throw EDatabaseError(QStringLiteral("the database library has no encryption support"), SQLITE_MISUSE);
    checked = true;
}

QString unquote(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        v = v.mid(1, v.size() - 2);
    return v;
}

} // namespace

TADOConnection::~TADOConnection()
{
    Close();
}

TADOConnection::Target TADOConnection::ParseConnectionString(const QString& cs)
{
    // Quoted values may hold ';' (a password can), so the password runs from its opening
    // quote to the quote that ends it before ";Data Source=" when that form is used.
    Target t;
    // Example: Database Password="a;b";Data Source=x.db gives the password a;b through the quoted
    // form. Database Password=abc;Data Source=x.db falls to the bare form, which stops at the
    // first ';'.
    static const QRegularExpression quotedPsw(QStringLiteral("Database Password=\"(.*)\";\\s*Data Source="),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression barePsw(QStringLiteral("Database Password=([^;]*)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression source(QStringLiteral("Data Source=(\"[^\"]*\"|[^;]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = quotedPsw.match(cs);
    if (m.hasMatch())
        t.password = m.captured(1);
    else if ((m = barePsw.match(cs)).hasMatch())
        t.password = unquote(m.captured(1));
    // The last "Data Source=" is used, so one written inside an earlier password does not win. Its
    // value is a quoted run or the text up to the next ';'.
    const qsizetype from = cs.lastIndexOf(QLatin1String("Data Source="), -1, Qt::CaseInsensitive);
    if (from >= 0) {
        const QRegularExpressionMatch s = source.match(cs, from);
        if (s.hasMatch())
            t.path = unquote(s.captured(1));
    }
    return t;
}

void TADOConnection::Open()
{
    const Target t = ParseConnectionString(ConnectionString);
    Open(t.path, t.password);
}

bool TADOConnection::tryOpen(const QString& path, const QString& key, int* rc, QString* message)
{
    // sqlite3_open_v2 can leave a handle in m_db even when it fails. The error text is therefore
    // read from that handle when present, and the handle is closed on every failure path.
    const QByteArray file = QFile::encodeName(path);
    *rc = sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    if (*rc == SQLITE_OK) {
        // The wait applies from the first statement on: the key check and the probe read
        // meet the other program's write as much as any later query does.
        sqlite3_busy_timeout(m_db, BusyTimeoutMs);
        requireSqlCipher(m_db);
        if (!key.isEmpty()) {
            const QByteArray k = key.toUtf8();
            *rc = sqlite3_key(m_db, k.constData(), static_cast<int>(k.size()));
        }
    }
    // A key is checked only when a page is read. Counting sqlite_master forces that read, so a
    // wrong key shows up here, typically as SQLITE_NOTADB.
    if (*rc == SQLITE_OK)
        *rc = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (*rc == SQLITE_OK)
        return true;
    *message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(*rc));
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    return false;
}

void TADOConnection::Open(const QString& path, const QString& password)
{
    Close();
    if (!QFileInfo::exists(path))
        throw EDatabaseError(QStringLiteral("unable to open database file: ") + path, SQLITE_CANTOPEN);
    // SQLite takes an empty file for an empty database; for us it is a damaged one.
    if (QFileInfo(path).size() == 0)
        throw EDatabaseError(QStringLiteral("file is not a database"), SQLITE_NOTADB);
    int rc = SQLITE_OK;
    QString message;
    bool ok = tryOpen(path, password, &rc, &message);
    // Marked encrypted only when a non-empty password opened the file on the first try.
    m_encrypted = ok && !password.isEmpty();
    // The keyed open failed as "not a database", but the file has the plain header, so it is
    // reopened with no key.
    if (!ok && rc == SQLITE_NOTADB && !password.isEmpty() && hasPlainHeader(path)) {
        // A file without a password opens with any password, as it always did.
        ok = tryOpen(path, QString(), &rc, &message);
        m_encrypted = false;
    }
    if (!ok) {
        // NOTADB on a file that is neither plain nor sized in whole pages gets the fixed "file is
        // not a database" text and no password flag. NOTADB on a page-sized, non-plain file is
        // flagged as a key problem. Other codes keep SQLite's message.
        const bool keyProblem =
            rc == SQLITE_NOTADB && !hasPlainHeader(path) && couldBeEncryptedDatabase(path);
        if (rc == SQLITE_NOTADB && !keyProblem)
            message = QStringLiteral("file is not a database");
        throw EDatabaseError(message, rc, keyProblem);
    }
    m_path = path;
    configure();
}

void TADOConnection::configure()
{
    // Also sets a page cache of up to 64 MiB; a negative cache_size counts in KiB.
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    // Enough page cache for the whole file of a large list: without it every scan of an
    // encrypted file decrypts every page again. The cache grows only as pages are read.
    sqlite3_exec(m_db, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
}

void TADOConnection::clearCache()
{
    for (sqlite3_stmt* stmt : std::as_const(m_idle))
        sqlite3_finalize(stmt);
    m_idle.clear();
}

void TADOConnection::Finish(sqlite3_stmt* stmt)
{
    if (!stmt)
        return;
    // Reset and cleared bindings mean a reused statement starts before its first row with every
    // parameter NULL.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    const QByteArray text(sqlite3_sql(stmt));
    constexpr qsizetype kMaxIdle = 32;
    // The statement is finalized instead of cached when the connection is closed, the same text is
    // already cached, or 32 statements are idle. The cache therefore holds at most one statement
    // per text.
    if (!m_db || m_idle.contains(text) || m_idle.size() >= kMaxIdle) {
        sqlite3_finalize(stmt);
        return;
    }
    m_idle.insert(text, stmt);
}

void TADOConnection::Close()
{
    clearCache();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_path.clear();
    m_encrypted = false;
}

void TADOConnection::RaiseLastError(int rc) const
{
    // Uses the extended code when a handle exists; IsBusy masks it to the low byte.
    const QString message =
        m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int code = m_db ? sqlite3_extended_errcode(m_db) : rc;
    throw EDatabaseError(message, code);
}

namespace {

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    // Bool binds -1 or 0, every integer kind binds as 64-bit, byte arrays bind as blobs, and
    // anything else binds as UTF-8 text. SQLITE_TRANSIENT makes SQLite copy the bytes, because the
    // local arrays die on return.
    if (v.isNull() || !v.isValid()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int64(stmt, index, v.toBool() ? JetDialect::kTrue : JetDialect::kFalse);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(stmt, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

int namedIndex(sqlite3_stmt* stmt, const QString& name)
{
    if (name.startsWith(QLatin1Char(':')) || name.startsWith(QLatin1Char('@')) ||
        name.startsWith(QLatin1Char('$')))
        return sqlite3_bind_parameter_index(stmt, name.toUtf8().constData());
    for (const char* prefix : {":", "@", "$"}) {
        const int i = sqlite3_bind_parameter_index(stmt, (QLatin1String(prefix) + name).toUtf8().constData());
        if (i > 0)
            return i;
    }
    return 0;
}

} // namespace

sqlite3_stmt* TADOConnection::Prepare(const QString& sql, const TParameters& params)
{
    if (!m_db)
        throw EDatabaseError(QStringLiteral("the connection is not open"), SQLITE_MISUSE);
    const QByteArray text = sql.toUtf8();
    // take removes the cached statement, so a second Prepare of the same text meanwhile compiles
    // its own copy.
    sqlite3_stmt* stmt = m_idle.take(text);
    if (!stmt) {
        const int rc =
            sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &stmt, nullptr);
        if (rc != SQLITE_OK)
            RaiseLastError(rc);
    }
    // Empty or comment-only SQL prepares with SQLITE_OK but yields no statement.
    if (!stmt)
        throw EDatabaseError(QStringLiteral("the statement is empty"), SQLITE_MISUSE);
    const int count = sqlite3_bind_parameter_count(stmt);
    // Unnamed parameters fill the '?' slots from left to right, skipping named ones. Example: in
    // "a=:x and b=?" one unnamed value binds slot 2.
    int positional = 1;
    for (const TParameter& p : params) {
        int index = 0;
        if (p.Name.isEmpty()) {
            while (positional <= count) {
                const char* n = sqlite3_bind_parameter_name(stmt, positional);
                ++positional;
                if (!n || n[0] == '?') {
                    index = positional - 1;
                    break;
                }
            }
        } else {
            index = namedIndex(stmt, p.Name);
        }
        // Finishing before the throw returns the statement to the cache or finalizes it, so
        // nothing leaks.
        if (index <= 0) {
            Finish(stmt);
            throw EDatabaseError(QStringLiteral("parameter not found in the statement: ") + p.Name,
                                 SQLITE_RANGE);
        }
        bindValue(stmt, index, p.Value);
    }
    return stmt;
}

int TADOConnection::Execute(const QString& sql, const TParameters& params)
{
    sqlite3_stmt* stmt = Prepare(sql, params);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // The message belongs to the connection until the statement is reset.
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        const int code = sqlite3_extended_errcode(m_db);
        Finish(stmt);
        throw EDatabaseError(message, code);
    }
    Finish(stmt);
    // sqlite3_changes counts the most recent INSERT, UPDATE or DELETE, so after BEGIN or COMMIT
    // the number belongs to an earlier statement.
    return sqlite3_changes(m_db);
}

QVariant TADOConnection::ScalarQuery(const QString& sql, const TParameters& params)
{
    sqlite3_stmt* stmt = Prepare(sql, params);
    QVariant result;
    // Only the first row is stepped. An empty result gives an invalid QVariant, and Finish
    // discards any further rows.
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        result = ColumnValue::read(stmt, 0).toVariant();
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        const int code = sqlite3_extended_errcode(m_db);
        Finish(stmt);
        throw EDatabaseError(message, code);
    }
    Finish(stmt);
    return result;
}

std::int64_t TADOConnection::LastInsertId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

void TADOConnection::BeginTrans()
{
    Execute(QStringLiteral("BEGIN"));
}

void TADOConnection::CommitTrans()
{
    Execute(QStringLiteral("COMMIT"));
}

void TADOConnection::RollbackTrans()
{
    // Runs only inside an open transaction, so it can follow a failed BEGIN or COMMIT without a
    // second error.
    if (InTransaction())
        Execute(QStringLiteral("ROLLBACK"));
}

bool TADOConnection::InTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}
