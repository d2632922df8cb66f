/*
 * Maps each Column to a query field index once, in the constructor. read then builds a BirthdayRow
 * from the query's current record through text and integer, which turn a missing column or a NULL
 * field into an empty string or nullopt.
 */
#include "common/exchange/BirthdayRowReader.h"

#include "common/database/TADOQuery.h"

BirthdayRowReader::BirthdayRowReader(TADOQuery& query) : m_query(query)
{
    // The names follow the Column enum's order, so m_index[c] holds the field index of names[c];
    // it is negative when the query lacks that field.
    static const char* const names[Count] = {"FName",    "BYear",      "BMonth",  "BDay",
                                             "FCaption", "FGregorian", "TelNum1", "TelNum2",
                                             "EMail1",   "EMail2",     "cardnum", "accountvalue"};
    for (int c = 0; c < Count; ++c)
        m_index[c] = query.FieldIndex(QString::fromLatin1(names[c]));
}

BirthdayRow BirthdayRowReader::read() const
{
    BirthdayRow row;
    row.name = text(Name);
    row.year = integer(Year);
    row.month = integer(Month);
    row.day = integer(Day);
    row.caption = text(Caption);
    // Gregorian reads false when the column is missing or NULL, not only when it is stored as
    // false.
    row.gregorian = m_index[Gregorian] >= 0 && !m_query.Fields(m_index[Gregorian]).IsNull() &&
                    m_query.Fields(m_index[Gregorian]).AsBoolean();
    row.telNum1 = text(Tel1);
    row.telNum2 = text(Tel2);
    row.email1 = text(Mail1);
    row.email2 = text(Mail2);
    row.cardNum = text(Card);
    row.accountValue = text(Points);
    return row;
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
