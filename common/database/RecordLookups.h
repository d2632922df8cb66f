#pragma once

#include <QString>
#include <optional>

class TADOQuery;
class TDM1;

// The manager's reads of the birthday table that are not the record list itself: the
// keyword search that reopens the record query, the same-name check before an insert and
// the record count behind the backup question. The statements live here so the window
// only decides when to run them.
class RecordLookups
{
public:
    explicit RecordLookups(TDM1& dm) : m_dm(dm) {}

    // Reopens the record query on every record, or, for a keyword, on the records whose
    // name, note, phone, card or points contain it (its own % and _ match themselves).
    // Throws EDatabaseError.
    void OpenKeywordSearch(const QString& keyword);
    // How many records carry exactly this name. Throws EDatabaseError.
    int CountNamed(const QString& name);
    // How many records the table holds, or nothing when it cannot be read.
    std::optional<int> CountAll();

    // "contains the keyword" as a LIKE pattern with '\' as its escape character.
    static QString ContainsPattern(const QString& keyword);

private:
    TDM1& m_dm;
};
