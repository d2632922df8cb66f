/*
 * Reads one result column by the storage type SQLite reports and converts it to a QVariant. read
 * sets only the member matching that type, so the others keep zero or an empty view.
 */
#include "common/database/ColumnValue.h"

#include <QString>
#include <sqlcipher/sqlite3.h>

ColumnValue ColumnValue::read(sqlite3_stmt* stmt, int column)
{
    ColumnValue v;
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        v.m_type = Type::Integer;
        v.m_integer = sqlite3_column_int64(stmt, column);
        break;
    case SQLITE_FLOAT:
        v.m_type = Type::Real;
        v.m_real = sqlite3_column_double(stmt, column);
        break;
    case SQLITE_NULL:
        break;
    default: {
        // Texts and blobs alike are read as UTF-8 text; the files hold no blobs.
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        const int bytes = sqlite3_column_bytes(stmt, column);
        v.m_type = Type::Text;
        // A null pointer from sqlite3_column_text still yields Type::Text with an empty view, not
        // Null.
        v.m_text = text ? QByteArrayView(text, bytes) : QByteArrayView("", 0);
    }
    }
    return v;
}

QVariant ColumnValue::toVariant() const
{
    switch (m_type) {
    case Type::Integer:
        return QVariant::fromValue<qlonglong>(m_integer);
    case Type::Real:
        return m_real;
    case Type::Text:
        return QString::fromUtf8(m_text);
    case Type::Null:
        break;
    }
    return QVariant();
}
