#pragma once

#include "common/database/TADOConnection.h"
#include "common/records/TPersonInfoRecord.h"

#include <QString>
#include <cstdint>

class TADOQuery;
class TDM1;

// The scratch query's busy mark: 1234 = in use, anything else free (release writes 1235).
// It stops nested use on the window thread; it is not a lock between threads.
constexpr int kQueryBusyTag = 1234;
constexpr int kQueryFreeTag = 1235;

bool AcquireQuery(TADOQuery& query);
void ReleaseQuery(TADOQuery& query);

// Runs one statement on a query it acquires ("Share DB Control没有解锁！" and false when the
// query is in use). On success the query stays acquired, open on the result when the text
// contains SELECT; the caller reads and then calls ReleaseQuery. A failing statement
// releases the query and throws EDatabaseError. params replace the query's parameters once
// it is acquired.
bool RunSql(TADOQuery* query, const QString& sql, const TParameters& params = {});

// "Update <Table> set <Field>=<Value> [where <Condition>]" on the scratch query. Value and
// Condition are SQL written by the program (TRUE, FALSE, NOT multiselcheck), never data.
bool UpdateField(TDM1& dm, const QString& table, const QString& field, const QString& value,
                 const QString& condition);

// No row key found.
constexpr std::int64_t kNoKey = -1;

// Looks up the rows named Name and compares each with Other (DuplicateTest): the first
// identical row wins (1), else the last same-person row (2), else 0. Found and FoundKey
// describe that row.
int FindPersonByName(TDM1& dm, const QString& name, const TPersonInfoRecord& other, TPersonInfoRecord& found,
                     std::int64_t& foundKey);
bool InsertPerson(TDM1& dm, const TPersonInfoRecord& record);
// Overwrites exactly the row FoundKey; an empty accountvalue keeps the stored points.
bool UpdateFoundPerson(TDM1& dm, std::int64_t foundKey, const TPersonInfoRecord& record);
// Update or insert; a database error runs the permission repair and gives false.
bool SavePerson(TDM1& dm, std::int64_t foundKey, const TPersonInfoRecord& record, bool update);
