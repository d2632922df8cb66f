/*
 * Registers the SQL function BirthdayDue on a connection and writes the text of its call. The
 * callback turns its five arguments into an ObservedBirthday::Stored, a date and a day count, and
 * returns ObservedBirthday::due as 1 or 0. install first probes by preparing a call, so only a
 * connection lacking the function gets the definition.
 */
#include "common/database/DueBirthdayFunction.h"

#include "common/services/ObservedBirthday.h"

#include <sqlcipher/sqlite3.h>

namespace {

constexpr const char* kName = "BirthdayDue";
constexpr int kArguments = 5;

void birthdayDue(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // A wrong argument count or a null month or day gives 0, so such a row is never due.
    if (argc != kArguments || sqlite3_value_type(argv[1]) == SQLITE_NULL ||
        sqlite3_value_type(argv[2]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    ObservedBirthday::Stored stored;
    // A missing calendar flag counts as lunar, as everywhere the rows are read.
    stored.gregorian = sqlite3_value_type(argv[0]) != SQLITE_NULL && sqlite3_value_int64(argv[0]) != 0;
    stored.month = sqlite3_value_int(argv[1]);
    stored.day = sqlite3_value_int(argv[2]);
    // Argument 4 is a Julian day number, as call writes it with toJulianDay.
    const QDate today = QDate::fromJulianDay(sqlite3_value_int64(argv[3]));
    const int days = sqlite3_value_int(argv[4]);
    sqlite3_result_int(context, ObservedBirthday::due(stored, today, days) ? 1 : 0);
}

bool installed(sqlite3* db)
{
    sqlite3_stmt* probe = nullptr;
    const bool known =
        sqlite3_prepare_v2(db, "SELECT BirthdayDue(0,0,0,0,0)", -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    return known;
}

} // namespace

void DueBirthdayFunction::install(sqlite3* db)
{
    // Defining it again would expire every prepared statement of the connection.
    if (db == nullptr || installed(db))
        return;
    sqlite3_create_function_v2(db, kName, kArguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               birthdayDue, nullptr, nullptr, nullptr);
}

QString DueBirthdayFunction::call(const QDate& first, int days)
{
    return QStringLiteral("BirthdayDue(FGregorian,BMonth,BDay,%1,%2)").arg(first.toJulianDay()).arg(days);
}
