// Whole-process timing: from starting BrivalertP to its reminder page written and loaded,
// with 100,000 and with 1,000,000 people of whom 20 are due, against a bare Qt Widgets
// program showing one window. The two sizes should cost nearly the same: the due statement
// reads its candidates through an index, so the cost follows the people due. Each iteration starts a fresh
// process and stops it with SIGTERM once the page (or the floor program's marker) is there.

#include "DuePopulation.h"
#include "common/database/TDM1.h"
#include "common/settings/TAppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kDue = 20;

QTemporaryDir* g_home = nullptr;

QString dataFolder()
{
    return g_home->path() + QStringLiteral("/share");
}

void pointHomeAt(const QString& root)
{
    qputenv("HOME", root.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/share")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/run")).toLocal8Bit());
    QDir().mkpath(root + QStringLiteral("/run"));
    QFile::setPermissions(root + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// 20 Gregorian birthdays today; everybody else a Gregorian or lunar birthday a month or
// more away, so the due query has the whole table to go through.
void fillDatabase(int people)
{
    TAppSettings settings;
    settings.ReadFromRegistry();
    QDir().mkpath(QFileInfo(settings.absoluteDBFileName()).absolutePath());
    QFile::remove(settings.absoluteDBFileName());
    TDM1 dm(settings);
    if (!dm.LoadDB(QString(), QString()))
        throw std::runtime_error("database not created");
    FillDuePopulation(dm.TotalADOConnection, people, kDue);
}

bool exists(const QByteArray& path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0;
}

// Starts `program`, waits for `marker` to appear, stops it; the seconds to the marker.
double runUntil(const QByteArray& program, const QList<QByteArray>& args, const QByteArray& marker)
{
    ::unlink(marker.constData());
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.constData()));
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.constData(), nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + program.toStdString());
    while (!exists(marker)) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            throw std::runtime_error(program.toStdString() + " ended before its page");
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return seconds;
}

QByteArray binary(const char* name)
{
    return (QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromLatin1(name))
        .toLocal8Bit();
}

void BM_BareWidgetsWindow(benchmark::State& state)
{
    const QByteArray marker = (g_home->path() + QStringLiteral("/floor.marker")).toLocal8Bit();
    for (auto _ : state)
        state.SetIterationTime(runUntil(binary("bench_notifier_floor"), {marker}, marker));
}

void BM_NotifierStartToPage(benchmark::State& state)
{
    static int filled = 0;
    const int people = static_cast<int>(state.range(0));
    if (filled != people) {
        fillDatabase(people);
        filled = people;
    }
    const QByteArray page = (dataFolder() + QStringLiteral("/nvk2016/nvktmp.html")).toLocal8Bit();
    for (auto _ : state)
        state.SetIterationTime(runUntil(binary("BrivalertP"), {}, page));
    state.counters["people"] = people;
    state.counters["due"] = kDue;
}

BENCHMARK(BM_BareWidgetsWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NotifierStartToPage)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    home.setAutoRemove(qEnvironmentVariableIsEmpty("BRIVANO_BENCH_KEEP")); // keep the logs to look at
    g_home = &home;
    pointHomeAt(home.path());
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
