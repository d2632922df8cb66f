// The record list with 100,000 people: start to first rows shown, a title click, a
// keystroke in the search bar and moving through rows, each beside a floor measured in the
// same run (a bare QTableView over the same rows held in memory).

#include "common/database/TDM1.h"
#include "common/database/TemplateDatabase.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/TAppSettings.h"
#include "manager/RecordColumns.h"
#include "manager/RecordGridModel.h"
#include "manager/TMainF.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

// Rows written by makeDatabase; BareModel's row count follows g_names, so the manager and the
// floor both hold these 100,000 rows.
constexpr int kPeople = 100000;

QString g_dbPath;
// Names in insertion order, filled by makeDatabase; main must call it before the benchmarks run,
// or BareModel reports zero rows.
std::vector<QString> g_names;

QString randomName(QRandomGenerator& rng)
{
    static const QString family =
        QStringLiteral("赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨朱秦尤许何吕施张孔曹严华金魏陶姜欧阳司马上官");
    static const QString given =
        QStringLiteral("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华玉萍红娥玲芬芳燕彩春菊兰凤洁梅"
                       "琳素云莲真环雪荣爱妹霞香月莺媛艳瑞凡佳嘉琼勤珍贞莉桂娣叶璧璐娅琦晶妍茜秋珊莎锦黛青倩"
                       "婷姣婉娴瑾颖露瑶怡婵雁蓓纨仪荷丹蓉眉君琴蕊薇菁梦岚苑婕馨瑗琰韵融园艺咏卿聪澜纯毓悦昭"
                       "冰爽琬茗羽希宁欣飘育滢馥筠柔竹霭凝晓欢霄枫芸菲寒伊亚宜可姬舒影荔枝思丽");
    // One character of the first string, then one or two of the second: bounded(2) yields 0 or 1,
    // so len is 1 or 2 and a name has two or three characters.
    QString name = family.at(rng.bounded(family.size()));
    const int len = 1 + rng.bounded(2);
    for (int i = 0; i < len; ++i)
        name += given.at(rng.bounded(given.size()));
    return name;
}

void makeDatabase(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(TemplateDatabase().data(), TemplateDatabase().size());
    file.close();
    TADOConnection c;
    c.Open(path, QString());
    // A fixed seed gives the same people on every run; each row draws its values in a fixed order,
    // so adding or moving a draw changes every later row.
    QRandomGenerator rng(20240315);
    c.BeginTrans();
    for (int i = 0; i < kPeople; ++i) {
        const QString name = randomName(rng);
        g_names.push_back(name);
        const bool gregorian = rng.bounded(2) == 0;
        // Days stop at 28, so every month and day pair is a real date; the flag is -1 for
        // Gregorian and 0 otherwise, and the phone is 13 followed by an unpadded number, so its
        // length varies.
        c.Execute(
            QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian,TelNum1,accountvalue,"
                           "cardnum,EMail2,FCaption) VALUES(?,?,?,?,?,?,?,?,?,?)"),
            {{QString(), name},
             {QString(), 1940 + rng.bounded(80)},
             {QString(), 1 + rng.bounded(12)},
             {QString(), 1 + rng.bounded(28)},
             {QString(), gregorian ? -1 : 0},
             {QString(), QStringLiteral("13%1").arg(rng.bounded(1000000000))},
             {QString(), rng.bounded(1000)},
             {QString(), QStringLiteral("C%1").arg(i)},
             {QString(), QString()},
             {QString(), QStringLiteral("备注%1").arg(i)}});
    }
    c.CommitTrans();
}

// The floor: the same names and numbers in memory behind a plain table model.
class BareModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(g_names.size()); }
    int columnCount(const QModelIndex& = {}) const override { return RecordColumnCount; }
    // Only the display role answers: column 0 gives the name at that row and every other column
    // gives the row number, so sorting column 0 sorts the names.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return index.column() == 0 ? QVariant(g_names[static_cast<size_t>(index.row())])
                                   : QVariant(index.row());
    }
};

// A single processEvents pass after each step, so the timing includes handling what that step
// queued.
void settle()
{
    QApplication::processEvents();
}

// Members are built in declaration order, so the scripted dialogs exist before the settings, data
// module and window, and the window is destroyed before the data module it was given.
struct Manager
{
    Manager()
    {
        // The window reads the generated file, not the database the settings would name.
        settings.DBFileName = g_dbPath;
        dm = std::make_unique<TDM1>(settings);
        dm->LoadDB(QString(), QString());
        window = std::make_unique<TMainF>(*dm);
        window->show();
        settle();
    }
    ScriptedDialogs dialogs;
    TAppSettings settings;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TMainF> window;
};

void BM_StartToFirstRows(benchmark::State& state)
{
    for (auto _ : state) {
        // Each pass builds the whole manager from the file; only hiding is paused, so the
        // Manager's destruction at the end of the pass is inside the timed region.
        Manager m;
        benchmark::DoNotOptimize(m.window->gridModel()->rowCount());
        state.PauseTiming();
        m.window->hide();
        state.ResumeTiming();
    }
}

void BM_Floor_StartBareView(benchmark::State& state)
{
    for (auto _ : state) {
        BareModel model;
        QTableView view;
        view.setModel(&model);
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.show();
        settle();
    }
}

void BM_SortClickOnName(benchmark::State& state)
{
    Manager m;
    for (auto _ : state) {
        m.window->sortByColumn(ColName);
        settle();
    }
}

void BM_SortClickOnYear(benchmark::State& state)
{
    Manager m;
    for (auto _ : state) {
        m.window->sortByColumn(ColYear);
        settle();
    }
}

void BM_Floor_SortBareView(benchmark::State& state)
{
    BareModel model;
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    QTableView view;
    view.setModel(&proxy);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.show();
    settle();
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        // The order flips every pass, so each sort reorders the rows instead of finding them
        // already in that order.
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        proxy.sort(0, order);
        settle();
    }
}

void BM_SearchKeystroke(benchmark::State& state)
{
    Manager m;
    m.window->toggleSearchBar();
    settle();
    // i++ % 3 cycles the three keys; the second key extends the first by one character.
    const QStringList keys = {QStringLiteral("王"), QStringLiteral("王芳"), QStringLiteral("王")};
    int i = 0;
    for (auto _ : state) {
        // The edit is looked up by object name inside the timed loop, so the lookup counts in each
        // keystroke.
        m.window->findChild<QLineEdit*>(QStringLiteral("keywordEdit"))->setText(keys[i++ % keys.size()]);
        settle();
    }
    state.counters["rows"] = m.window->gridModel()->rowCount();
}

void BM_MoveToNextRow(benchmark::State& state)
{
    Manager m;
    int row = 0;
    for (auto _ : state) {
        // Rows 1 to 999, then 0 again; with 200 iterations the selection reaches row 200.
        row = (row + 1) % 1000;
        m.window->findChild<QTableView*>(QStringLiteral("recordGrid"))->selectRow(row);
        settle();
    }
}

void BM_Floor_MoveBareView(benchmark::State& state)
{
    BareModel model;
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.show();
    settle();
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % 1000;
        view.selectRow(row);
        settle();
    }
}

// Where the start goes: reading the rows from the file, and the grid's snapshot with its
// collation keys.
void BM_Part_OpenRecordQuery(benchmark::State& state)
{
    TADOConnection c;
    c.Open(g_dbPath, QString());
    TADOQuery q(&c);
    q.SQL = QStringLiteral("select * from BirthDay");
    for (auto _ : state) {
        // Close before Open makes every pass read the rows again; the first pass closes a query
        // not yet open.
        q.Close();
        q.Open();
    }
}

void BM_Part_GridSnapshotAndNameKeys(benchmark::State& state)
{
    TADOConnection c;
    c.Open(g_dbPath, QString());
    TADOQuery q(&c);
    q.SQL = QStringLiteral("select * from BirthDay");
    // The query is opened once; each pass times only building the grid's snapshot from it and
    // sorting by name with the flag true.
    q.Open();
    RecordGridModel model;
    for (auto _ : state) {
        model.reload(q);
        model.sortBy(ColName, true);
    }
}

BENCHMARK(BM_Part_OpenRecordQuery)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Part_GridSnapshotAndNameKeys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StartToFirstRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Floor_StartBareView)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortClickOnName)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_SortClickOnYear)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_Floor_SortBareView)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_MoveToNextRow)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_Floor_MoveBareView)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    // Home and the XDG folders point into a temporary folder, so the programs' settings and files
    // land there and vanish with it.
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        qputenv(var, home.path().toUtf8());
    // Offscreen unless the caller chose a platform, so the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_dbPath = home.path() + QStringLiteral("/Brivnote.Dat");
    // Runs before the benchmarks start; it also fills g_names for BareModel.
    makeDatabase(g_dbPath);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
