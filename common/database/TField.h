#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>

class TADOQuery;

// A light handle to one column of a query's current row (or of its edit buffer while the
// query is in edit or insert state). It holds no data of its own: reading goes straight to
// the query's row store, so FieldByName(...).AsString() costs one lookup and one string.
class TField
{
public:
    TField(TADOQuery* query, int index) : m_query(query), m_index(index) {}

    QString FieldName() const;
    int Index() const { return m_index; }

    bool IsNull() const;
    QString AsString() const;
    std::int64_t AsLargeInt() const;
    int AsInteger() const;
    // Jet Boolean: any value other than 0 is true (-1 and 1 alike).
    bool AsBoolean() const;
    QVariant Value() const;

    // Writing needs the query in edit or insert state; otherwise EDatabaseError.
    void SetAsString(const QString& v);
    void SetAsInteger(std::int64_t v);
    void SetAsBoolean(bool v); // stored as -1 / 0, as Jet did
    void SetValue(const QVariant& v);
    void Clear();

private:
    TADOQuery* m_query;
    int m_index;
};
