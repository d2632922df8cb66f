// brivano due at 100,000 people as a whole process, against a process that only opens the
// same file and reads every row (bench_cli_rawscan), in the same run. 20 people are due;
// the rest have Gregorian or lunar birthdays a month or more away. Prints both figures
// and their ratio.

#include "DuePopulation.h"
#include "common/database/TADOConnection.h"
#include "common/database/TemplateDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn as the children's environment, so both programs see the HOME and XDG paths
// that pointHomeAt set in this process.
extern char** environ;

namespace {

constexpr int kPeople = 100000;
constexpr int kDue = 20;

QTemporaryDir* g_home = nullptr;
QByteArray g_database;
// These are per-iteration averages. Each stays 0 if its benchmark is filtered out, and main then
// prints no ratio.
double g_brivanoSeconds = 0;
double g_rawSeconds = 0;

// Points HOME and the XDG directories into root, so the spawned programs keep their files inside
// the temporary folder. main calls it before QCoreApplication exists.
void pointHomeAt(const QString& root)
{
    qputenv("HOME", root.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/share")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/run")).toLocal8Bit());
    QDir().mkpath(root + QStringLiteral("/run"));
}

// Copies the template into path, then adds kPeople people, kDue of them due. A failed or short
// write throws before any benchmark can run.
void fillDatabase(const QString& path)
{
    QFile file(path);
    const QByteArrayView bytes = TemplateDatabase();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size())
        throw std::runtime_error("template not written");
    file.close();
    TADOConnection db;
    db.Open(path, QString());
    FillDuePopulation(db, kPeople, kDue);
}

// Runs the program to its end with its output thrown away; the seconds it took.
double runToEnd(const QByteArray& program, const QList<QByteArray>& args)
{
    // Builds an exec-style argv: the program path, then the arguments, then a null terminator. The
    // QByteArrays stay alive until posix_spawn has returned.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.constData()));
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to /dev/null, so printing the results to a terminal is not part of the
    // time. Standard error is left alone.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Timing runs from before the spawn to after waitpid, so process start, loading, the work and
    // exit all count.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program.toStdString());
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A signal or a non-zero exit throws rather than returning a time. For example,
    // bench_cli_rawscan exits 1 when BirthDay is empty.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(program.toStdString() + " failed");
    return seconds;
}

// Both programs must sit beside this executable. applicationDirPath needs the QCoreApplication
// built in main.
QByteArray binary(const char* name)
{
    return (QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromLatin1(name))
        .toLocal8Bit();
}

// The work runs in another process, so each iteration reports the child's wall time by hand. With
// Iterations(10), the stored average is the sum divided by 10.
void BM_RawOpenAndScan(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        const double s = runToEnd(binary("bench_cli_rawscan"), {g_database});
        total += s;
        state.SetIterationTime(s);
    }
    g_rawSeconds = total / double(state.iterations());
    state.counters["people"] = kPeople;
}

void BM_BrivanoDueJson(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        const double s = runToEnd(binary("brivano"), {"due", "--json", "--database", g_database});
        total += s;
        state.SetIterationTime(s);
    }
    g_brivanoSeconds = total / double(state.iterations());
    state.counters["people"] = kPeople;
    state.counters["due"] = kDue;
}

BENCHMARK(BM_RawOpenAndScan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BrivanoDueJson)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    g_home = &home;
    pointHomeAt(home.path());
    QCoreApplication app(argc, argv);
    g_database = (home.path() + QStringLiteral("/Brivnote.Dat")).toLocal8Bit();
    fillDatabase(QString::fromLocal8Bit(g_database));
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    // Printed only when both benchmarks ran. For example, 40 ms raw and 70 ms for brivano print a
    // ratio of 1.75.
    if (g_rawSeconds > 0 && g_brivanoSeconds > 0) {
        std::printf("raw open and scan: %.1f ms\nbrivano due --json: %.1f ms\nratio: %.2f (goal: within 2)\n",
                    g_rawSeconds * 1000, g_brivanoSeconds * 1000, g_brivanoSeconds / g_rawSeconds);
    }
    return 0;
}
