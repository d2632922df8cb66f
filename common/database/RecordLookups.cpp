/*
 * Runs the manager's lookups on the birthday table through the data module's queries. The keyword
 * search reopens the shared record query directly. The two counts go through RunSql on the scratch
 * query and release it after reading the result.
 */
#include "common/database/RecordLookups.h"

#include "common/database/EDatabaseError.h"
#include "common/database/RecordOperations.h"
#include "common/database/TDM1.h"

namespace {

const QString kKeywordSql = QStringLiteral(
    "select * from BirthDay where FName like :k escape '\\' or FCaption like :k escape '\\' "
    "or TelNum1 like :k escape '\\' or cardnum like :k escape '\\' or accountvalue like :k escape '\\'");

} // namespace

QString RecordLookups::ContainsPattern(const QString& keyword)
{
    QString escaped = keyword;
    // The backslash is doubled first, so the backslashes added for % and _ are not escaped again:
    // "50%_x" becomes "%50\%\_x%".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

void RecordLookups::OpenKeywordSearch(const QString& keyword)
{
    TADOQuery& q = m_dm.RecordQuery;
    q.Close();
    q.ClearParams();
    // An empty keyword lists every record with no parameter bound.
    if (keyword.isEmpty()) {
        q.SQL = QStringLiteral("select * from BirthDay");
    } else {
        q.SQL = kKeywordSql;
        q.SetParam(QStringLiteral("k"), ContainsPattern(keyword));
    }
    q.Open();
}

int RecordLookups::CountNamed(const QString& name)
{
    TADOQuery& scratch = m_dm.TempADOQuery;
    if (!RunSql(&scratch, QStringLiteral("select IID from BirthDay where FName=:n"),
                {{QStringLiteral("n"), name}}))
        return 0;
    const int count = scratch.RecordCount();
    ReleaseQuery(scratch);
    return count;
}

std::optional<int> RecordLookups::CountAll()
{
    TADOQuery& scratch = m_dm.TempADOQuery;
    try {
        // A failed acquire or a database error gives no count instead of an exception.
        if (!RunSql(&scratch, QStringLiteral("select count(*) from BirthDay")))
            return std::nullopt;
        const int count = scratch.Fields(0).AsInteger();
        ReleaseQuery(scratch);
        return count;
    } catch (const EDatabaseError&) {
        return std::nullopt;
    }
}
