/*
 * Makes test databases from the built-in template. The template bytes are written over the target
 * file, then rows are inserted one by one with positional parameters. ManagerTestDb keeps its own
 * folder, file and open connection for its lifetime, while WriteDatabaseWith opens a connection
 * only for its insertions.
 */
#include "ManagerTestDb.h"

#include "common/database/TemplateDatabase.h"

#include <QFile>

bool WriteTemplateDatabase(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArrayView bytes = TemplateDatabase();
    // A short write counts as failure, as does a file that cannot be opened for truncating.
    return file.write(bytes.data(), bytes.size()) == bytes.size();
}

bool WriteDatabaseWith(const QString& path, const QList<PersonRow>& rows)
{
    if (!WriteTemplateDatabase(path))
        return false;
    TADOConnection connection;
    connection.Open(path, QString());
    for (const PersonRow& row : rows)
        AddRow(connection, row);
    return true;
}

ManagerTestDb::ManagerTestDb() : m_path(m_dir.path() + QStringLiteral("/Brivnote.Dat"))
{
    WriteTemplateDatabase(m_path);
    m_connection.Open(m_path, QString());
}

void ManagerTestDb::insert(const PersonRow& row)
{
    AddRow(m_connection, row);
}

void AddRow(TADOConnection& connection, const PersonRow& row)
{
    // Values bind in column order. gregorian is stored as -1 for true and 0 for false, points goes
    // to accountvalue, and sex goes into the EMail2 column.
    connection.Execute(QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian,TelNum1,"
                                      "accountvalue,cardnum,EMail2,FCaption) VALUES(?,?,?,?,?,?,?,?,?,?)"),
                       {{QString(), row.name},
                        {QString(), row.year},
                        {QString(), row.month},
                        {QString(), row.day},
                        {QString(), row.gregorian ? -1 : 0},
                        {QString(), row.phone},
                        {QString(), row.points},
                        {QString(), row.card},
                        {QString(), row.sex},
                        {QString(), row.note}});
}

void ManagerTestDb::openAll(TADOQuery& query)
{
    // The query runs on this object's connection, so it sees every row added through insert().
    query.Connection = &m_connection;
    query.SetTableName(QStringLiteral("BirthDay"));
    query.SQL = QStringLiteral("select * from BirthDay");
    query.Open();
}
