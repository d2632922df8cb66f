#pragma once

#include "common/exchange/BirthdayRow.h"

class TADOQuery;

// Reads the current row of a query over table BirthDay into a BirthdayRow. The columns
// are looked up once; a column the query does not have reads as empty, so the notifier's
// reminder query and the manager's record query both do.
class BirthdayRowReader
{
public:
    explicit BirthdayRowReader(TADOQuery& query);

    BirthdayRow read() const;

private:
    enum Column
    {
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
        Count
    };

    QString text(Column c) const;
    std::optional<int> integer(Column c) const;

    TADOQuery& m_query;
    int m_index[Count];
};
