#include "common/database/RecordOperations.h"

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
    ~ReleaseGuard() { ReleaseQuery(query); }
};

qlonglong integerOf(const QString& text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw EDatabaseError(QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
    return v;
}

QVariant number(const QString& text)
{
    return QVariant::fromValue(integerOf(text));
}

TPersonInfoRecord recordOfRow(TADOQuery& q)
{
    TPersonInfoRecord r;
    r.name = q.FieldByName(QStringLiteral("FName")).AsString();
    r.Year = q.FieldByName(QStringLiteral("BYear")).AsString();
    r.Month = q.FieldByName(QStringLiteral("BMonth")).AsString();
    r.Day = q.FieldByName(QStringLiteral("BDay")).AsString();
    r.Captiona = q.FieldByName(QStringLiteral("FCaption")).AsString();
    r.telnum1 = q.FieldByName(QStringLiteral("TelNum1")).AsString();
    r.TelNum2 = q.FieldByName(QStringLiteral("TelNum2")).AsString();
    r.accountvalue = q.FieldByName(QStringLiteral("accountvalue")).AsString();
    r.Gregorian = q.FieldByName(QStringLiteral("FGregorian")).AsBoolean();
    r.EMail1 = q.FieldByName(QStringLiteral("EMail1")).AsString().trimmed();
    r.email2 = q.FieldByName(QStringLiteral("EMail2")).AsString().trimmed();
    if (r.email2 != QStringLiteral("男") && r.email2 != QStringLiteral("女"))
        r.email2.clear();
    r.cardnum = q.FieldByName(QStringLiteral("cardnum")).AsString().trimmed();
    return r;
}

} // namespace

bool AcquireQuery(TADOQuery& query)
{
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
        if (sql.toUpper().contains(QLatin1String("SELECT")))
            query->Open();
        else
            query->ExecSQL();
    } catch (...) {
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
    found.Clear();
    foundKey = kNoKey;
    int result = 0;
    TADOQuery& q = dm.TempADOQuery;
    if (!RunSql(&q, QStringLiteral("SELECT * FROM BirthDay WHERE FName=:name ORDER BY IID"),
                {{QStringLiteral("name"), name}}))
        return 0;
    ReleaseGuard release{q};
    for (q.First(); !q.Eof(); q.Next()) {
        const TPersonInfoRecord row = recordOfRow(q);
        const int compared = DuplicateTest(row, other);
        if (compared == 0)
            continue;
        found = row;
        foundKey = q.FieldByName(QStringLiteral("IID")).AsLargeInt();
        result = compared;
        if (compared == 1)
            break;
    }
    return result;
}

bool InsertPerson(TDM1& dm, const TPersonInfoRecord& r)
{
    const TParameters params = {
        {QStringLiteral("FName"), r.name},
        {QStringLiteral("BYear"), number(r.Year)},
        {QStringLiteral("BMonth"), number(r.Month)},
        {QStringLiteral("BDay"), number(r.Day)},
        {QStringLiteral("FGregorian"),
         QVariant::fromValue<qlonglong>(r.Gregorian ? JetDialect::kTrue : JetDialect::kFalse)},
        {QStringLiteral("FCaption"), r.Captiona},
        {QStringLiteral("TelNum1"), r.telnum1},
        {QStringLiteral("TelNum2"), r.TelNum2},
        {QStringLiteral("EMail1"), r.EMail1},
        {QStringLiteral("EMail2"), r.email2},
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
        {QStringLiteral("BYear"), number(r.Year)},
        {QStringLiteral("BMonth"), number(r.Month)},
        {QStringLiteral("BDay"), number(r.Day)},
        {QStringLiteral("FGregorian"), QVariant::fromValue<qlonglong>(r.Gregorian ? 1 : 0)},
        {QStringLiteral("TelNum1"), r.telnum1},
        {QStringLiteral("TelNum2"), r.TelNum2},
        {QStringLiteral("EMail1"), r.EMail1},
        {QStringLiteral("EMail2"), r.email2},
        {QStringLiteral("cardnum"), r.cardnum},
    };
    QString sql =
        QStringLiteral("UPDATE BirthDay SET BYear=:BYear,BMonth=:BMonth,BDay=:BDay,FGregorian=:FGregorian,"
                       "TelNum1=:TelNum1,TelNum2=:TelNum2,EMail1=:EMail1,EMail2=:EMail2,cardnum=:cardnum");
    if (!r.accountvalue.isEmpty()) {
        sql += QStringLiteral(",accountvalue=:accountvalue");
        params.append({QStringLiteral("accountvalue"), number(r.accountvalue)});
    }
    sql += QStringLiteral(",FCaption=:FCaption WHERE IID=:IID");
    params.append({QStringLiteral("FCaption"), r.Captiona});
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
        dm.RepairDbPermissions();
        return false;
    }
}
