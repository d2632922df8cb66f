/*
 * Reads rows of table BirthDay from a TADOQuery into BirthdayRow values. The constructor resolves
 * each Column to the query's field position once, into m_index. read copies the current row
 * through three tables of column/member pairs. text, integer and boolean turn a missing column
 * (negative index) or a null field into an empty string, nullopt or false. readAll walks the
 * cursor from First and collects read for each row it reaches.
 */
#include "common/database/BirthdayRowReader.h"

#include "common/database/TADOQuery.h"
#include "common/records/BirthdayColumns.h"

BirthdayRowReader::BirthdayRowReader(TADOQuery& query) : m_query(query)
{
    using namespace BirthdayColumns;
    // The order must match the Column enum, since entry c fills m_index[c]; Count sizes both.
    static const QLatin1StringView names[Count] = {IID,      FName,      BYear,        BMonth,       BDay,
                                                   FCaption, FGregorian, TelNum1,      TelNum2,      EMail1,
                                                   EMail2,   cardnum,    accountvalue, multiselcheck};
    for (int c = 0; c < Count; ++c)
        m_index[c] = query.FieldIndex(QString(names[c]));
}

BirthdayRow BirthdayRowReader::read() const
{
    // Which member each column fills, by the kind of value it holds.
    using TextColumn = Filling<QString>;
    using NumberColumn = Filling<std::optional<int>>;
    using FlagColumn = Filling<bool>;
    static constexpr TextColumn texts[] = {
        {Name, &BirthdayRow::name},    {Caption, &BirthdayRow::caption},    {Tel1, &BirthdayRow::telNum1},
        {Tel2, &BirthdayRow::telNum2}, {Mail1, &BirthdayRow::email1},       {Mail2, &BirthdayRow::email2},
        {Card, &BirthdayRow::cardNum}, {Points, &BirthdayRow::accountValue}};
    static constexpr NumberColumn numbers[] = {
        {Year, &BirthdayRow::year}, {Month, &BirthdayRow::month}, {Day, &BirthdayRow::day}};
    static constexpr FlagColumn flags[] = {{Gregorian, &BirthdayRow::gregorian},
                                           {Ticked, &BirthdayRow::ticked}};

    BirthdayRow row;
    // The key is read on its own as a large integer; a missing or null key leaves iid as the
    // default-constructed row holds it.
    if (m_index[Key] >= 0 && !m_query.Fields(m_index[Key]).IsNull())
        row.iid = m_query.Fields(m_index[Key]).AsLargeInt();
    for (const TextColumn& c : texts)
        row.*c.member = text(c.column);
    for (const NumberColumn& c : numbers)
        row.*c.member = integer(c.column);
    for (const FlagColumn& c : flags)
        row.*c.member = boolean(c.column);
    return row;
}

QList<BirthdayRow> BirthdayRowReader::readAll()
{
    QList<BirthdayRow> rows;
    // RecordCount only sizes the reservation; the loop alone decides how many rows are read.
    rows.reserve(m_query.RecordCount());
    // A query whose edited row was kept cannot move: nothing is read rather than one row
    // again and again.
    for (bool moved = m_query.First(); moved && !m_query.Eof(); moved = m_query.Next())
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
    // Null is tested first, so AsBoolean is never asked for a null field.
    return !field.IsNull() && field.AsBoolean();
}
