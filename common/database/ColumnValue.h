#pragma once

#include <QByteArrayView>
#include <QVariant>
#include <cstdint>

struct sqlite3_stmt;

// One column of a statement's current row, taken by the type SQLite stored it with. Every
// reader of result columns goes through here (the data set's row store, the read-back after
// an insert, the connection's single values), so a stored type maps to one value everywhere.
// A text stays a view of SQLite's own buffer: it is valid until the statement steps again
// or is finished.
class ColumnValue
{
public:
    enum class Type : std::uint8_t
    {
        Null,
        Integer,
        Real,
        Text
    };

    static ColumnValue read(sqlite3_stmt* stmt, int column);

    Type type() const { return m_type; }
    std::int64_t integer() const { return m_integer; }
    double real() const { return m_real; }
    QByteArrayView utf8() const { return m_text; }

    // qlonglong, double, QString, or a null QVariant.
    QVariant toVariant() const;

private:
    Type m_type = Type::Null;
    std::int64_t m_integer = 0;
    double m_real = 0;
    QByteArrayView m_text;
};
