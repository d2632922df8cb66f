/*
 * Holds the statement-level operations on the data module's scratch query. Each one goes through
 * RunSql, which marks the query busy through its Tag and leaves it marked on success. Every caller
 * must therefore call ReleaseQuery after reading, either directly or through ReleaseGuard. Numeric
 * text is converted by integerOf, which throws EDatabaseError, so SavePerson's catch also covers
 * an invalid year or points value. FindPersonByName uses DuplicateTest to locate a matching row
 * whose key UpdateFoundPerson can then overwrite.
 */
#include "common/database/RecordOperations.h"

#include "common/database/BirthdayRowReader.h"
#include "common/database/DuplicateTest.h"
#include "common/database/EDatabaseError.h"
#include "common/database/JetDialect.h"
#include "common/database/TADOQuery.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"

namespace {

// Releases the scratch query on every way out of an operation.
struct ReleaseGuard
{
    TADOQuery& query;
    // The guard is created only after RunSql succeeds, so it releases only a query this call
    // acquired, even when reading a row throws.
    ~ReleaseGuard() { ReleaseQuery(query); }
};

qlonglong integerOf(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are accepted (" 12 " gives 12). Empty text or "12a" throws, and the
    // message quotes the untrimmed text.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw EDatabaseError(QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
    return v;
}

QVariant number(const QString& text)
{
    return QVariant::fromValue(integerOf(text));
}

} // namespace

bool AcquireQuery(TADOQuery& query)
{
    // A second acquire while the tag shows "in use" fails instead of reopening the query under a
    // caller that is still reading it.
    if (query.Tag == kQueryBusyTag)
        return false;
    query.Tag = kQueryBusyTag;
    return true;
}

void ReleaseQuery(TADOQuery& query)
{
    query.Tag = kQueryFreeTag;
}

bool RunSql(TADOQuery* query, const QString& sql, const TParameters& params)
{
    if (!query)
        return false;
    if (!AcquireQuery(*query)) {
        Dialogs::instance().message(Dialogs::Kind::Plain, QStringLiteral("Share DB Control没有解锁！"));
        return false;
    }
    try {
        query->Close();
        query->SQL = sql;
        query->SetParams(params);
        // Whether to open a result set or execute is decided by whether the upper-cased text
        // contains SELECT anywhere.
        if (sql.toUpper().contains(QLatin1String("SELECT")))
            query->Open();
        else
            query->ExecSQL();
    } catch (...) {
        // Releasing before rethrowing leaves the query free for the next operation after a failed
        // statement.
        ReleaseQuery(*query);
        throw;
    }
    return true;
}

bool UpdateField(TDM1& dm, const QString& table, const QString& field, const QString& value,
                 const QString& condition)
{
    QString sql =
        QStringLiteral("Update ") + table + QStringLiteral(" set ") + field + QStringLiteral("=") + value;
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    const bool ok = RunSql(&dm.TempADOQuery, sql);
    if (ok)
        ReleaseQuery(dm.TempADOQuery);
    return ok;
}

int FindPersonByName(TDM1& dm, const QString& name, const TPersonInfoRecord& other, TPersonInfoRecord& found,
                     std::int64_t& foundKey)
{
    // Outputs are reset first, so a refused acquire returns 0 with an empty record and kNoKey.
    found.Clear();
    foundKey = kNoKey;
    int result = 0;
    TADOQuery& q = dm.TempADOQuery;
    if (!RunSql(&q, QStringLiteral("SELECT * FROM BirthDay WHERE FName=:name ORDER BY IID"),
                {{QStringLiteral("name"), name}}))
        return 0;
    ReleaseGuard release{q};
    const BirthdayRowReader reader(q);
    // Rows come in IID order. A same-person row (2) is remembered and the loop goes on, so a later
    // one replaces it, while an identical row (1) ends the search. Example: rows A(2), B(1), C(2)
    // give 1 with B.
    for (q.First(); !q.Eof(); q.Next()) {
        const BirthdayRow stored = reader.read();
        const TPersonInfoRecord row = TPersonInfoRecord::fromRow(stored);
        const int compared = DuplicateTest(row, other);
        if (compared == 0)
            continue;
        found = row;
        foundKey = stored.iid;
        result = compared;
        if (compared == 1)
            break;
    }
    return result;
}

bool InsertPerson(TDM1& dm, const TPersonInfoRecord& r)
{
    // The numeric fields are converted while the parameters are built, before RunSql, so a bad
    // value throws without touching the busy mark. Empty points are stored as 0.
    const TParameters params = {
        {QStringLiteral("FName"), r.FName},
        {QStringLiteral("BYear"), number(r.BYear)},
        {QStringLiteral("BMonth"), number(r.BMonth)},
        {QStringLiteral("BDay"), number(r.BDay)},
        {QStringLiteral("FGregorian"),
         QVariant::fromValue<qlonglong>(r.FGregorian ? JetDialect::kTrue : JetDialect::kFalse)},
        {QStringLiteral("FCaption"), r.FCaption},
        {QStringLiteral("TelNum1"), r.TelNum1},
        {QStringLiteral("TelNum2"), r.TelNum2},
        {QStringLiteral("EMail1"), r.EMail1},
        {QStringLiteral("EMail2"), r.EMail2},
        {QStringLiteral("cardnum"), r.cardnum},
        {QStringLiteral("accountvalue"),
         number(r.accountvalue.isEmpty() ? QStringLiteral("0") : r.accountvalue)},
    };
    const QString sql = QStringLiteral(
        "INSERT INTO "
        "BirthDay(FName,BYear,BMonth,BDay,FGregorian,FCaption,TelNum1,TelNum2,EMail1,EMail2,cardnum,"
        "accountvalue) "
        "VALUES(:FName,:BYear,:BMonth,:BDay,:FGregorian,:FCaption,:TelNum1,:TelNum2,:EMail1,:EMail2,"
        ":cardnum,:accountvalue)");
    const bool ok = RunSql(&dm.TempADOQuery, sql, params);
    if (ok)
        ReleaseQuery(dm.TempADOQuery);
    return ok;
}

bool UpdateFoundPerson(TDM1& dm, std::int64_t foundKey, const TPersonInfoRecord& r)
{
    TParameters params = {
        {QStringLiteral("BYear"), number(r.BYear)},
        {QStringLiteral("BMonth"), number(r.BMonth)},
        {QStringLiteral("BDay"), number(r.BDay)},
        {QStringLiteral("FGregorian"), QVariant::fromValue<qlonglong>(r.FGregorian ? 1 : 0)},
        {QStringLiteral("TelNum1"), r.TelNum1},
        {QStringLiteral("TelNum2"), r.TelNum2},
        {QStringLiteral("EMail1"), r.EMail1},
        {QStringLiteral("EMail2"), r.EMail2},
        {QStringLiteral("cardnum"), r.cardnum},
    };
    QString sql =
        QStringLiteral("UPDATE BirthDay SET BYear=:BYear,BMonth=:BMonth,BDay=:BDay,FGregorian=:FGregorian,"
                       "TelNum1=:TelNum1,TelNum2=:TelNum2,EMail1=:EMail1,EMail2=:EMail2,cardnum=:cardnum");
    // Empty points text leaves the column out of the SET list, so the stored value stays.
    if (!r.accountvalue.isEmpty()) {
        sql += QStringLiteral(",accountvalue=:accountvalue");
        params.append({QStringLiteral("accountvalue"), number(r.accountvalue)});
    }
    sql += QStringLiteral(",FCaption=:FCaption WHERE IID=:IID");
    params.append({QStringLiteral("FCaption"), r.FCaption});
    params.append({QStringLiteral("IID"), QVariant::fromValue<qlonglong>(foundKey)});
    TADOQuery& q = dm.TempADOQuery;
    if (!RunSql(&q, sql, params))
        return false;
    ReleaseQuery(q);
    // The row may have been deleted meanwhile (the other program shares the file).
    return q.RowsAffected() == 1;
}

bool SavePerson(TDM1& dm, std::int64_t foundKey, const TPersonInfoRecord& record, bool update)
{
    try {
        return update ? UpdateFoundPerson(dm, foundKey, record) : InsertPerson(dm, record);
    } catch (const EDatabaseError&) {
        // Any database error, including unparsable numeric text, runs the permission repair and
        // returns false rather than throwing.
        dm.RepairDbPermissions();
        return false;
    }
}
