#pragma once

#include "common/records/BirthdayRow.h"

#include <QList>

class TADOQuery;

// The one reader from a query over table BirthDay to BirthdayRow. The columns are looked up
// once; a column the query does not select reads as empty (null), so the notifier's due
// query, the manager's record query and the scratch lookups all use it.
class BirthdayRowReader
{
public:
    explicit BirthdayRowReader(TADOQuery& query);

    // The current row (the edit buffer while the query is being edited).
    BirthdayRow read() const;
    // Every row from the first; leaves the cursor after the last. Nothing when the query's
    // edited row was kept (its BeforeCancel refused to leave it).
    QList<BirthdayRow> readAll();

private:
    enum Column
    {
        Key,
        Name,
        Year,
        Month,
        Day,
        Caption,
        Gregorian,
        Tel1,
        Tel2,
        Mail1,
        Mail2,
        Card,
        Points,
        Ticked,
        Count
    };

    template <typename T> struct Filling
    {
        Column column;
        T BirthdayRow::*member;
    };

    QString text(Column c) const;
    std::optional<int> integer(Column c) const;
    bool boolean(Column c) const;

    TADOQuery& m_query;
    int m_index[Count];
};
