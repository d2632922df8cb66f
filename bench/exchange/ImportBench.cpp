// Importing and exporting 100,000 people, against floors measured in the same run: raw
// inserts of the same rows in one transaction, 100,000 indexed name lookups, and the
// record writer over rows already in memory. Goals: the import of 100,000 new records in
// under 15 s, and the import of a file whose every record is already stored (identical)
// within twice the lookups' floor.
#include "common/database/TDM1.h"
#include "common/database/TemplateDatabase.h"
#include "common/dialogs/Dialogs.h"
#include "common/exchange/RecordFileExport.h"
#include "common/exchange/RecordFileWriter.h"
#include "common/exchange/RecordImport.h"
#include "common/settings/TAppSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Sets the row count for makeRows and the stored and identical totals the benchmarks check.
constexpr int People = 100000;

// Unlike the exchange bench, the suffix is the whole index, so no two of the 100,000 names repeat
// and each lookup by name meets one row.
QList<BirthdayRow> makeRows()
{
    static const QString surnames = QStringLiteral("张王李赵钱孙周吴郑冯陈褚卫蒋沈韩杨朱秦尤许何吕施");
    QList<BirthdayRow> rows;
    rows.reserve(People);
    for (int i = 0; i < People; ++i) {
        BirthdayRow r;
        r.name = surnames.at(i % surnames.size()) + QStringLiteral("小明") + QString::number(i);
        r.year = 1950 + i % 70;
        r.month = (i % 13 == 0) ? -(1 + i % 12) : 1 + i % 12;
        r.day = 1 + i % 28;
        r.caption = (i % 3 == 0) ? QStringLiteral("老同学，住在北京\r\n电话常换") : QString();
        r.gregorian = i % 2 == 0;
        r.telNum1 = QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
        r.email2 = (i % 2) ? QStringLiteral("男") : QStringLiteral("女");
        r.cardNum = QString::number(100000 + i);
        r.accountValue = QString::number(i % 500);
        rows.append(r);
    }
    return rows;
}

// Built once by data(). It writes the rows to an ntd file and imports that file into a fresh
// template copy, which the identical-import, lookup and export benchmarks then read.
struct Data
{
    QTemporaryDir dir;
    QList<BirthdayRow> rows = makeRows();
    QString ntd = dir.filePath(QStringLiteral("people.ntd"));
    QString full = dir.filePath(QStringLiteral("full.db")); // holds every person of the file

    Data()
    {
        ScriptedDialogs quiet;
        QString message;
        WriteRecordRows(rows, ntd, message, false);
        freshDatabase(full);
        TAppSettings settings;
        TDM1 dm(settings);
        dm.TotalADOConnection.Open(full, QString());
        // The import that fills the full database runs once, before any timed loop starts.
        RecordImport(dm, nullptr).run(ntd);
    }

    // Leaves path identical to the template. A failed or short write aborts.
    static void freshDatabase(const QString& path)
    {
        QFile::remove(path);
        QFile f(path);
        const QByteArray bytes = TemplateDatabase().toByteArray();
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
    }
};

Data& data()
{
    static Data d;
    return d;
}

// Making and opening an empty database happen with timing paused, so only the import is measured.
// The run errors unless all People records were stored.
void BM_ImportIntoEmptyDatabase(benchmark::State& state)
{
    Data& d = data();
    const QString db = d.dir.filePath(QStringLiteral("empty.db"));
    ScriptedDialogs quiet;
    for (auto _ : state) {
        state.PauseTiming();
        Data::freshDatabase(db);
        TAppSettings settings;
        TDM1 dm(settings);
        dm.TotalADOConnection.Open(db, QString());
        state.ResumeTiming();
        const RecordImport::Outcome outcome = RecordImport(dm, nullptr).run(d.ntd);
        if (outcome.stored != People)
            state.SkipWithError("not every record was stored");
    }
}
BENCHMARK(BM_ImportIntoEmptyDatabase)->Unit(benchmark::kMillisecond)->Iterations(2);

// Imports the same file into the full database. Every record must come back identical with none
// stored, so the database stays unchanged and each iteration meets the same state.
void BM_ImportAllIdentical(benchmark::State& state)
{
    Data& d = data();
    ScriptedDialogs quiet;
    TAppSettings settings;
    TDM1 dm(settings);
    dm.TotalADOConnection.Open(d.full, QString());
    for (auto _ : state) {
        const RecordImport::Outcome outcome = RecordImport(dm, nullptr).run(d.ntd);
        if (outcome.stored != 0 || outcome.identical.size() != People)
            state.SkipWithError("the records were not all found identical");
    }
}
BENCHMARK(BM_ImportAllIdentical)->Unit(benchmark::kMillisecond)->Iterations(3);

// Floor: the same rows inserted with one prepared statement in one transaction.
void BM_FloorRawInsertsInOneTransaction(benchmark::State& state)
{
    Data& d = data();
    const QString db = d.dir.filePath(QStringLiteral("raw.db"));
    for (auto _ : state) {
        state.PauseTiming();
        Data::freshDatabase(db);
        TADOConnection c;
        c.Open(db, QString());
        state.ResumeTiming();
        c.BeginTrans();
        for (const BirthdayRow& r : d.rows) {
            // Parameters are bound by position with empty names. Gregorian rows store -1 and the
            // others 0, and the account value goes in as an integer.
            c.Execute(
                QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian,FCaption,TelNum1,"
                               "TelNum2,EMail1,EMail2,cardnum,accountvalue) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"),
                {{QString(), r.name},
                 {QString(), *r.year},
                 {QString(), *r.month},
                 {QString(), *r.day},
                 {QString(), r.gregorian ? -1 : 0},
                 {QString(), r.caption},
                 {QString(), r.telNum1},
                 {QString(), r.telNum2},
                 {QString(), r.email1},
                 {QString(), r.email2},
                 {QString(), r.cardNum},
                 {QString(), r.accountValue.toInt()}});
        }
        c.CommitTrans();
    }
}
BENCHMARK(BM_FloorRawInsertsInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(2);

// Floor: one indexed lookup of every name, reading one column.
void BM_FloorIndexedLookups(benchmark::State& state)
{
    // Runs one ScalarQuery per stored name, 100,000 per iteration. The identical import's goal is
    // measured against this floor.
    Data& d = data();
    TADOConnection c;
    c.Open(d.full, QString());
    for (auto _ : state) {
        for (const BirthdayRow& r : d.rows) {
            benchmark::DoNotOptimize(c.ScalarQuery(QStringLiteral("SELECT IID FROM BirthDay WHERE FName=?"),
                                                   {{QString(), r.name}}));
        }
    }
}
BENCHMARK(BM_FloorIndexedLookups)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opens the full database once. Each iteration reopens TempADOQuery on every row, writes it with
// WriteRecordFile and closes it, so both running the query and writing are timed.
void exportAll(benchmark::State& state, bool csv)
{
    Data& d = data();
    ScriptedDialogs quiet;
    TAppSettings settings;
    TDM1 dm(settings);
    dm.TotalADOConnection.Open(d.full, QString());
    // The target is rewritten on each pass, as out.csv or out.ntd by format.
    const QString target = d.dir.filePath(csv ? QStringLiteral("out.csv") : QStringLiteral("out.ntd"));
    for (auto _ : state) {
        dm.TempADOQuery.SQL = QStringLiteral("Select * FROM BirthDay");
        dm.TempADOQuery.Open();
        QString message;
        if (!WriteRecordFile(dm, dm.TempADOQuery, target, message, csv))
            state.SkipWithError("the export failed");
        dm.TempADOQuery.Close();
    }
}

void BM_ExportAllNtd(benchmark::State& state)
{
    exportAll(state, false);
}
BENCHMARK(BM_ExportAllNtd)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportAllCsv(benchmark::State& state)
{
    exportAll(state, true);
}
BENCHMARK(BM_ExportAllCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

// Floor: the record writer alone, over the same rows already in memory.
void BM_FloorWriterFromMemory(benchmark::State& state)
{
    // Uses the same rows and writer as the ntd export but no query, so the difference from
    // BM_ExportAllNtd is the cost of reading the cells.
    Data& d = data();
    ScriptedDialogs quiet;
    const QString target = d.dir.filePath(QStringLiteral("floor.ntd"));
    for (auto _ : state) {
        QString message;
        WriteRecordRows(d.rows, target, message, false);
    }
}
BENCHMARK(BM_FloorWriterFromMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
