// The calendar page with 100,000 people: the day count for one year on the worker, one
// full frame of the year with its marks, and the slide's 15 frames, each beside a floor
// measured in the same run (reading the two columns raw from the database; the same grid
// of rectangles painted with no per-day callback). Compare the ratios, not the times.

#include "common/database/TDM1.h"
#include "common/database/TemplateDatabase.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/TAppSettings.h"
#include "manager/CalendarPage.h"
#include "manager/controls/TXCalendar.h"
#include "manager/tcal_thread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlcipher/sqlite3.h>

namespace {

constexpr int kPeople = 100000;

QString g_dbPath;

void makeDatabase(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(TemplateDatabase().data(), TemplateDatabase().size());
    file.close();
    TADOConnection c;
    c.Open(path, QString());
    QRandomGenerator rng(20261215);
    c.BeginTrans();
    for (int i = 0; i < kPeople; ++i) {
        const bool gregorian = rng.bounded(2) == 0;
        int month = 1 + rng.bounded(12);
        // About one lunar birthday in thirty lies in a leap month.
        if (!gregorian && rng.bounded(30) == 0)
            month = -month;
        const int day = 1 + rng.bounded(gregorian ? 31 : 30);
        c.Execute(
            QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) VALUES(?,?,?,?,?)"),
            {{QString(), QStringLiteral("人%1").arg(i)},
             {QString(), 1950 + rng.bounded(60)},
             {QString(), month},
             {QString(), day},
             {QString(), gregorian ? -1 : 0}});
    }
    c.CommitTrans();
}

QString connectionString()
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=")
        .arg(g_dbPath);
}

// The count as the page runs it: a worker with its own connection, from start to end.
void BM_CountYearOnTheWorker(benchmark::State& state)
{
    auto marks = std::make_shared<TDaysCountInfo>();
    for (auto _ : state) {
        tcal_thread worker(2026, connectionString(), marks);
        worker.start();
        worker.wait();
    }
    state.counters["marked"] = marks->markedCount();
}

// Floor: the same rows' two columns stepped through raw, on an open connection.
void BM_Floor_ReadTwoColumnsRaw(benchmark::State& state)
{
    TADOConnection c;
    c.Open(g_dbPath, QString());
    long long sum = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(c.Handle(), "Select BMonth,BDay from BirthDay", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            sum += sqlite3_column_int(stmt, 0) + sqlite3_column_int(stmt, 1);
        sqlite3_finalize(stmt);
    }
    benchmark::DoNotOptimize(sum);
}

// The manager's page over the database, shown at a common window size, its count done.
struct ShownPage
{
    TAppSettings settings;
    std::unique_ptr<TDM1> dm;
    bool marksValid = false;
    std::unique_ptr<CalendarPage> page;

    ShownPage()
    {
        settings.DBFileName = g_dbPath;
        dm = std::make_unique<TDM1>(settings);
        dm->LoadDB(QString(), QString());
        page =
            std::make_unique<CalendarPage>(*dm, CalendarPage::MarksFlag{[this]() { return marksValid; },
                                                                        [this](bool v) { marksValid = v; }});
        page->resize(1000, 640);
        page->show();
        QElapsedTimer waited;
        waited.start();
        while ((page->resizing() || page->counting() || !marksValid) && waited.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

// A bare control of the same size: the grid of rectangles with no callback.
std::unique_ptr<TXCalendar> bareCalendar()
{
    auto calendar = std::make_unique<TXCalendar>();
    calendar->resize(1000, 640);
    calendar->show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return calendar;
}

void BM_FullFrameWithMarks(benchmark::State& state)
{
    ShownPage shown;
    for (auto _ : state)
        shown.page->calendar()->DrawYearCalendar(true, TXCalendar::amNoAni);
    state.counters["counted"] = shown.marksValid ? 1 : 0;
}

void BM_Floor_FullFrameBareGrid(benchmark::State& state)
{
    const auto calendar = bareCalendar();
    for (auto _ : state)
        calendar->DrawYearCalendar(true, TXCalendar::amNoAni);
}

// The slide holds 15 one-millisecond pauses by design; the floor slides the bare grid.
void BM_SlideFifteenFramesWithMarks(benchmark::State& state)
{
    ShownPage shown;
    TXCalendar* calendar = shown.page->calendar();
    for (auto _ : state)
        calendar->DrawYearCalendar(true, TXCalendar::amUp);
}

void BM_Floor_SlideFifteenFramesBareGrid(benchmark::State& state)
{
    const auto calendar = bareCalendar();
    for (auto _ : state)
        calendar->DrawYearCalendar(true, TXCalendar::amUp);
}

} // namespace

BENCHMARK(BM_CountYearOnTheWorker)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Floor_ReadTwoColumnsRaw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FullFrameWithMarks)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_Floor_FullFrameBareGrid)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_SlideFifteenFramesWithMarks)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Floor_SlideFifteenFramesBareGrid)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    QTemporaryDir home;
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        qputenv(var, home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedDialogs dialogs; // nothing may ask; a box would stop the run
    g_dbPath = home.path() + QStringLiteral("/Brivnote.Dat");
    makeDatabase(g_dbPath);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
