#include "common/database/BirthdayRowReader.h"

#include "common/database/TADOQuery.h"
#include "common/records/BirthdayColumns.h"

BirthdayRowReader::BirthdayRowReader(TADOQuery& query) : m_query(query)
{
    using namespace BirthdayColumns;
    static const QLatin1StringView names[Count] = {IID,      FName,      BYear,        BMonth,       BDay,
                                                   FCaption, FGregorian, TelNum1,      TelNum2,      EMail1,
                                                   EMail2,   cardnum,    accountvalue, multiselcheck};
    for (int c = 0; c < Count; ++c)
        m_index[c] = query.FieldIndex(QString(names[c]));
}

BirthdayRow BirthdayRowReader::read() const
{
    BirthdayRow row;
    if (m_index[Key] >= 0 && !m_query.Fields(m_index[Key]).IsNull())
        row.iid = m_query.Fields(m_index[Key]).AsLargeInt();
    row.name = text(Name);
    row.year = integer(Year);
    row.month = integer(Month);
    row.day = integer(Day);
    row.caption = text(Caption);
    row.gregorian = boolean(Gregorian);
    row.telNum1 = text(Tel1);
    row.telNum2 = text(Tel2);
    row.email1 = text(Mail1);
    row.email2 = text(Mail2);
    row.cardNum = text(Card);
    row.accountValue = text(Points);
    row.ticked = boolean(Ticked);
    return row;
}

QList<BirthdayRow> BirthdayRowReader::readAll()
{
    QList<BirthdayRow> rows;
    rows.reserve(m_query.RecordCount());
    for (m_query.First(); !m_query.Eof(); m_query.Next())
        rows.append(read());
    return rows;
}

QString BirthdayRowReader::text(Column c) const
{
    if (m_index[c] < 0)
        return QString();
    const TField field = m_query.Fields(m_index[c]);
    return field.IsNull() ? QString() : field.AsString();
}

std::optional<int> BirthdayRowReader::integer(Column c) const
{
    if (m_index[c] < 0)
        return std::nullopt;
    const TField field = m_query.Fields(m_index[c]);
    if (field.IsNull())
        return std::nullopt;
    return field.AsInteger();
}

// A Jet Boolean: any stored value other than 0 is true; null is false.
bool BirthdayRowReader::boolean(Column c) const
{
    if (m_index[c] < 0)
        return false;
    const TField field = m_query.Fields(m_index[c]);
    return !field.IsNull() && field.AsBoolean();
}
