#pragma once

#include "common/database/TADOConnection.h"
#include "common/database/TADOQuery.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A fresh database made from the built-in template in a temporary folder, with a record
// query on BirthDay, for tests that need rows without the data module.
struct PersonRow
{
    QString name;
    int year = 1990;
    int month = 1;
    int day = 1;
    bool gregorian = true;
    QString phone;
    QString points;
    QString card;
    QString sex;
    QString note;
};

inline PersonRow Person(const QString& name, int year = 1990, int month = 1, int day = 1,
                        bool gregorian = true, const QString& phone = {}, const QString& points = {},
                        const QString& card = {}, const QString& sex = {}, const QString& note = {})
{
    PersonRow row;
    row.name = name;
    row.year = year;
    row.month = month;
    row.day = day;
    row.gregorian = gregorian;
    row.phone = phone;
    row.points = points;
    row.card = card;
    row.sex = sex;
    row.note = note;
    return row;
}

class ManagerTestDb
{
public:
    ManagerTestDb();
    QString path() const { return m_path; }
    TADOConnection& connection() { return m_connection; }
    // Inserts one row straight into the table.
    void insert(const PersonRow& row);
    // Opens "select * from BirthDay" on query (attached to this connection).
    void openAll(TADOQuery& query);

private:
    QTemporaryDir m_dir;
    QString m_path;
    TADOConnection m_connection;
};

// Inserts one row straight into the table.
void AddRow(TADOConnection& connection, const PersonRow& row);

// Writes the template database to path; false when it could not.
bool WriteTemplateDatabase(const QString& path);
// The template database at path holding the rows, as a manager finds it at start.
bool WriteDatabaseWith(const QString& path, const QList<PersonRow>& rows);
