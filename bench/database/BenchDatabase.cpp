// The data module against bare SQLCipher on a list of 100,000 people: opening with all
// rows, the due query, and 10,000 lookups by name. Each "Raw" benchmark is the floor the
// matching one is measured against; the ratios are printed at the end.

#include "common/database/DueBirthdayFunction.h"
#include "common/database/RecordOperations.h"
#include "common/database/TDM1.h"
#include "common/database/TemplateDatabase.h"
#include "common/services/Lunar.h"
#include "common/settings/TAppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sqlcipher/sqlite3.h>
#include <string>

namespace {

constexpr int kPeople = 100000;
constexpr int kLookups = 10000;
// One key encrypts the exported file in makeDatabase and opens it again in openRaw and LoadDB.
const char* const kKey = "bench-key";

// Keeps the folder alive for the whole run. g_path is the encrypted file every benchmark opens,
// and makeDatabase sets it.
std::unique_ptr<QTemporaryDir> g_dir;
QString g_path;

// The key is applied right after opening and before any statement, as SQLCipher requires. The
// negative cache size is counted in KiB, giving 64 MiB. Return codes go unchecked, so callers only
// see a failure at prepare.
sqlite3* openRaw()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(g_path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_key(db, kKey, static_cast<int>(std::strlen(kKey)));
    sqlite3_exec(db, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
    return db;
}

// Row i is stored under nameOf(i), so the lookup benchmarks can rebuild any stored name from its
// index without reading the table.
std::string nameOf(int i)
{
    return "姓名" + std::to_string(i);
}

// A keyed list of people written once, in one transaction.
void makeDatabase()
{
    g_dir = std::make_unique<QTemporaryDir>();
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        qputenv(var, g_dir->path().toUtf8());
    g_path = g_dir->path() + QStringLiteral("/Brivnote.Dat");
    // Rows go into an unencrypted copy of the template first, and the keyed file is exported from
    // it afterwards.
    const QString plain = g_dir->path() + QStringLiteral("/plain.dat");
    QFile file(plain);
    if (!file.open(QIODevice::WriteOnly) || file.write(TemplateDatabase().toByteArray()) <= 0)
        std::abort();
    file.close();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(plain).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian,FCaption,TelNum1,TelNum2,EMail1,"
        "EMail2,cardnum,accountvalue) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)",
        -1, &ins, nullptr);
    for (int i = 0; i < kPeople; ++i) {
        const std::string name = nameOf(i), phone = "138" + std::to_string(10000000 + i);
        // Every third row is lunar (FGregorian 0) and the rest are Gregorian (-1). Months cycle 1
        // to 12, and lunar rows whose index is also a multiple of 31 store the month negated. For
        // example, i = 93 gives 1 + 93 % 12 = 10, stored as -10.
        const bool gregorian = i % 3 != 0;
        const int month = 1 + i % 12;
        // SQLITE_TRANSIENT makes SQLite copy the name and phone, because their std::strings die at
        // the end of each pass.
        sqlite3_bind_text(ins, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 2, 1940 + i % 80);
        sqlite3_bind_int(ins, 3, !gregorian && i % 31 == 0 ? -month : month);
        sqlite3_bind_int(ins, 4, 1 + i % (gregorian ? 28 : 30));
        sqlite3_bind_int(ins, 5, gregorian ? -1 : 0);
        sqlite3_bind_text(ins, 6, "老客户，喜欢绿茶", -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 7, phone.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 8, "", -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 9, "", -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 10, i % 2 ? "男" : "女", -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 11, "VIP0001", -1, SQLITE_STATIC);
        sqlite3_bind_int(ins, 12, i % 500);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Attaching with KEY creates the keyed file at g_path, and sqlcipher_export copies the plain
    // database's schema and rows into it. Either failure prints SQLite's message and aborts.
    const std::string attach =
        "ATTACH DATABASE '" + QFile::encodeName(g_path).toStdString() + "' AS enc KEY '" + kKey + "'";
    if (sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "SELECT sqlcipher_export('enc')", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot encrypt the bench database: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
    sqlite3_exec(db, "DETACH DATABASE enc", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Reads every column of every row the way a grid would touch it once.
int64_t drainRaw(sqlite3_stmt* stmt)
{
    int64_t sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            // A text column adds its byte count plus one for the fetched pointer, so the text is
            // really produced; "VIP0001" adds 8. Other columns add their integer value, which is 0
            // for NULL.
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                sum += sqlite3_column_bytes(stmt, c) + (sqlite3_column_text(stmt, c) != nullptr);
            else
                sum += sqlite3_column_int64(stmt, c);
        }
    }
    return sum;
}

// Reads only three fields per row by name, summing two string lengths and the month. First()
// rewinds, so the same query can be drained again on every pass.
int64_t drainQuery(TADOQuery& q)
{
    int64_t sum = 0;
    const QString names[] = {QStringLiteral("FName"), QStringLiteral("BMonth"), QStringLiteral("TelNum1")};
    for (q.First(); !q.Eof(); q.Next()) {
        sum += q.FieldByName(names[0]).AsString().size();
        sum += q.FieldByName(names[1]).AsInteger();
        sum += q.FieldByName(names[2]).AsString().size();
    }
    return sum;
}

void BM_RawOpenAndScan(benchmark::State& state)
{
    // Open, key and full scan all sit inside the loop, matching BM_LoadDBAllRows, which builds a
    // new data module on each pass.
    for (auto _ : state) {
        sqlite3* db = openRaw();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "select * from BirthDay", -1, &stmt, nullptr) != SQLITE_OK)
            state.SkipWithError("raw scan failed");
        benchmark::DoNotOptimize(drainRaw(stmt));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
}

void BM_LoadDBAllRows(benchmark::State& state)
{
    TAppSettings settings;
    settings.DBFileName = g_path;
    for (auto _ : state) {
        // A new data module each iteration puts opening and loading in the time. The run errors
        // unless all kPeople rows were loaded.
        TDM1 dm(settings);
        if (!dm.LoadDB(QString::fromUtf8(kKey), QString()) || dm.RecordQuery.RecordCount() != kPeople)
            state.SkipWithError("LoadDB failed");
        benchmark::DoNotOptimize(drainQuery(dm.RecordQuery));
    }
}

// A fixed day keeps the due set the same on every run.
const QDate kToday(2024, 3, 10);

// Builds the due statement through the data module with the same arguments as BM_DueQuery. It
// returns the text so the raw benchmark runs exactly that SQL.
QString dueSql()
{
    TAppSettings settings;
    settings.DBFileName = g_path;
    TDM1 dm(settings);
    dm.LoadDB(QString::fromUtf8(kKey), QString());
    const LunarDate l = LunarOfDate(kToday);
    dm.GetGSCLNBirthdayQuery(dm.TempADOQuery, QDateTime(kToday, QTime()), static_cast<unsigned short>(l.year),
                             static_cast<unsigned>(l.month), static_cast<unsigned short>(l.day), l.leap, 5,
                             QString(), QStringLiteral("BMonth,BDay"));
    return dm.TempADOQuery.SQL;
}

// The same statement on bare SQLCipher: the index search and the rule's function, without
// the data module's statement building, cursor and cells.
void BM_RawDueQuery(benchmark::State& state)
{
    sqlite3* db = openRaw();
    // The statement calls the rule's function, so it is installed on this connection before
    // anything is prepared.
    DueBirthdayFunction::install(db);
    // Built once outside the loop, so only preparing and stepping are timed.
    const QByteArray sql = dueSql().toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            state.SkipWithError("raw due query failed");
        benchmark::DoNotOptimize(drainRaw(stmt));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}

void BM_DueQuery(benchmark::State& state)
{
    // The database is loaded once. Each iteration rebuilds the statement through
    // GetGSCLNBirthdayQuery and reads it, so statement building is timed too. The rows counter
    // comes from the last pass.
    TAppSettings settings;
    settings.DBFileName = g_path;
    TDM1 dm(settings);
    dm.LoadDB(QString::fromUtf8(kKey), QString());
    const LunarDate l = LunarOfDate(kToday);
    TADOQuery q;
    for (auto _ : state) {
        dm.GetGSCLNBirthdayQuery(q, QDateTime(kToday, QTime()), static_cast<unsigned short>(l.year),
                                 static_cast<unsigned>(l.month), static_cast<unsigned short>(l.day), l.leap,
                                 5, QString(), QStringLiteral("BMonth,BDay"));
        benchmark::DoNotOptimize(drainQuery(q));
    }
    state.counters["rows"] = q.RecordCount();
}

void BM_RawLookups(benchmark::State& state)
{
    sqlite3* db = openRaw();
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT * FROM BirthDay WHERE FName=? ORDER BY IID", -1, &stmt, nullptr) !=
            SQLITE_OK)
            state.SkipWithError("raw lookup failed");
        int64_t sum = 0;
        for (int i = 0; i < kLookups; ++i) {
            // i * 7 % kPeople runs 0, 7, 14 … 69993. Since 9999 * 7 stays below kPeople, the
            // 10,000 names are distinct and each matches one stored row.
            const std::string name = nameOf(i * 7 % kPeople);
            sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sum += drainRaw(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_FindPersonByName(benchmark::State& state)
{
    // Looks up the same 10,000 names through FindPersonByName and counts a non-negative result as
    // found. The run errors unless every lookup finds its person.
    TAppSettings settings;
    settings.DBFileName = g_path;
    TDM1 dm(settings);
    dm.LoadDB(QString::fromUtf8(kKey), QString());
    TPersonInfoRecord other;
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < kLookups; ++i) {
            other.FName = QString::fromStdString(nameOf(i * 7 % kPeople));
            other.BYear = QStringLiteral("1");
            TPersonInfoRecord match;
            std::int64_t key = kNoKey;
            found += FindPersonByName(dm, other.FName, other, match, key) >= 0;
        }
        if (found != kLookups)
            state.SkipWithError("lookup failed");
    }
}

// MinTime(2.0) adds "/min_time:2.000" to the run name, and RatioReporter looks runs up by that
// name.
BENCHMARK(BM_RawOpenAndScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadDBAllRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawDueQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DueQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLookups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindPersonByName)->Unit(benchmark::kMillisecond);

// Prints each measured/floor ratio after the run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Prints the runs as usual, then keeps each run's adjusted real time under its name.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    // After the table, prints measured over floor for each pair. Each name is looked up first with
    // the min-time suffix, then bare; a name never reported reads as 0, and a zero floor prints
    // nothing. For example, 120 ms over 60 ms prints 2.00. All benchmarks use milliseconds, so the
    // ratio carries no unit.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const std::pair<const char*, const char*> pairs[] = {{"BM_LoadDBAllRows", "BM_RawOpenAndScan"},
                                                             {"BM_DueQuery", "BM_RawDueQuery"},
                                                             {"BM_FindPersonByName", "BM_RawLookups"}};
        for (const auto& [measured, floor] : pairs) {
            const auto m = m_times.find(std::string(measured) + "/min_time:2.000");
            const auto f = m_times.find(std::string(floor) + "/min_time:2.000");
            const double mv = m != m_times.end() ? m->second : m_times[measured];
            const double fv = f != m_times.end() ? f->second : m_times[floor];
            if (fv > 0)
                std::printf("ratio %-22s / %-20s = %.2f\n", measured, floor, mv / fv);
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Built once for all benchmarks, after the flags are parsed and before the first run.
    makeDatabase();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
