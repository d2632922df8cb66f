// Writing and reading 100,000 records, against two floors measured in the same run: one
// write() of the same bytes, and one iconv pass over the same text. The writers also sync
// the file before renaming it into place; BM_FloorWriteSync shows that part alone.
#include "common/dialogs/Dialogs.h"
#include "common/exchange/RecordFileReader.h"
#include "common/exchange/RecordFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

namespace {

constexpr int Records = 100000;

// Builds deterministic rows. Names cycle 24 surnames with the suffix i % 97, so they repeat every
// 2,328 rows. Every 13th row has a negated month (i = 13 gives -2), and every third row has a
// caption containing a CR LF break.
QList<BirthdayRow> makeRows()
{
    static const QString surnames = QStringLiteral("张王李赵钱孙周吴郑冯陈褚卫蒋沈韩杨朱秦尤许何吕施");
    QList<BirthdayRow> rows;
    rows.reserve(Records);
    for (int i = 0; i < Records; ++i) {
        BirthdayRow r;
        r.name = surnames.at(i % surnames.size()) + QStringLiteral("小明") + QString::number(i % 97);
        r.year = 1950 + i % 70;
        r.month = (i % 13 == 0) ? -(1 + i % 12) : 1 + i % 12;
        r.day = 1 + i % 28;
        r.caption = (i % 3 == 0) ? QStringLiteral("老同学，住在北京\r\n电话常换") : QString();
        r.gregorian = i % 2 == 0;
        // The phone pads i to eight digits; i = 42 gives 13800000042.
        r.telNum1 = QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
        r.email2 = (i % 2) ? QStringLiteral("男") : QStringLiteral("女");
        r.cardNum = QString::number(100000 + i);
        r.accountValue = QString::number(i % 500);
        rows.append(r);
    }
    return rows;
}

// Built once by data(). It writes the rows as an ntd and a csv file, keeps the ntd bytes, and
// converts them to UTF-8 for the encoding floors.
struct Data
{
    QTemporaryDir dir;
    QList<BirthdayRow> rows = makeRows();
    QString ntd = dir.filePath(QStringLiteral("bench.ntd"));
    QString csv = dir.filePath(QStringLiteral("bench.csv"));
    QByteArray ntdBytes;
    QByteArray utf8Text; // the file's text as UTF-8, for the iconv floor

    Data()
    {
        ScriptedDialogs quiet;
        QString message;
        WriteRecordRows(rows, ntd, message, false);
        WriteRecordRows(rows, csv, message, true);
        QFile f(ntd);
        if (f.open(QIODevice::ReadOnly))
            ntdBytes = f.readAll();
        QByteArray text = ntdBytes;
        text.replace('\xFF', '\x01'); // the separator byte is no GBK; keep one byte in its place
        iconv_t cd = iconv_open("UTF-8", "CP936");
        // A CP936 character takes one or two bytes and becomes at most three in UTF-8, so twice
        // the input size always has room.
        utf8Text.resize(text.size() * 2);
        char* in = text.data();
        size_t inLeft = size_t(text.size());
        char* out = utf8Text.data();
        size_t outLeft = size_t(utf8Text.size());
        iconv(cd, &in, &inLeft, &out, &outLeft);
        iconv_close(cd);
        // Trimmed to the bytes iconv actually produced.
        utf8Text.resize(utf8Text.size() - qsizetype(outLeft));
    }
};

// Each benchmark calls this before its timed loop, so building the data on first use is never
// measured.
Data& data()
{
    static Data d;
    return d;
}

// Writes all rows to the same "out" file on each iteration, replacing it. Items processed count
// records, so the reported rate is records per second.
void write(benchmark::State& state, bool csv)
{
    Data& d = data();
    ScriptedDialogs quiet;
    const QString path = d.dir.filePath(QStringLiteral("out"));
    for (auto _ : state) {
        QString message;
        if (!WriteRecordRows(d.rows, path, message, csv))
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * Records);
}

// A fresh reader each iteration counts records until next stops returning one. Any total other
// than Records is an error.
void read(benchmark::State& state, bool csv)
{
    Data& d = data();
    ScriptedDialogs quiet;
    for (auto _ : state) {
        RecordFileReader reader;
        reader.open(csv ? d.csv : d.ntd);
        TPersonInfoRecord r;
        int n = 0;
        while (reader.next(r) == RecordFileReader::ReadResult::Record)
            ++n;
        if (n != Records)
            state.SkipWithError("wrong record count");
    }
    state.SetItemsProcessed(state.iterations() * Records);
}

void BM_WriteNtd(benchmark::State& state)
{
    write(state, false);
}
void BM_WriteCsv(benchmark::State& state)
{
    write(state, true);
}
void BM_ReadNtd(benchmark::State& state)
{
    read(state, false);
}
void BM_ReadCsv(benchmark::State& state)
{
    read(state, true);
}

// Does one open, write and close of the ntd bytes. With sync, fsync flushes the file before
// closing, matching the writers' sync step without the rename.
void floorWrite(benchmark::State& state, bool sync)
{
    Data& d = data();
    const QByteArray path = QFile::encodeName(d.dir.filePath(QStringLiteral("floor")));
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::write(fd, d.ntdBytes.constData(), size_t(d.ntdBytes.size())) != d.ntdBytes.size())
            state.SkipWithError("write failed");
        if (sync)
            ::fsync(fd);
        ::close(fd);
    }
    state.SetItemsProcessed(state.iterations() * Records);
    state.SetBytesProcessed(state.iterations() * d.ntdBytes.size());
}

void BM_FloorWrite(benchmark::State& state)
{
    floorWrite(state, false);
}
void BM_FloorWriteSync(benchmark::State& state)
{
    floorWrite(state, true);
}

void floorIconv(benchmark::State& state, const char* to, const char* from, const QByteArray& source)
{
    iconv_t cd = iconv_open(to, from);
    QByteArray out(source.size() * 2, Qt::Uninitialized);
    for (auto _ : state) {
        char* in = const_cast<char*>(source.constData());
        size_t inLeft = size_t(source.size());
        char* o = out.data();
        size_t outLeft = size_t(out.size());
        // Null arguments reset the conversion state, so no shift state carries from one pass into
        // the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1))
            state.SkipWithError("iconv failed");
        benchmark::DoNotOptimize(o);
    }
    iconv_close(cd);
    state.SetItemsProcessed(state.iterations() * Records);
}

// Converts the UTF-8 text built in Data back into CP936.
void BM_FloorIconvToGbk(benchmark::State& state)
{
    floorIconv(state, "CP936", "UTF-8", data().utf8Text);
}

void BM_FloorIconvFromGbk(benchmark::State& state)
{
    // Built once, with the separator byte replaced as in Data, so the CP936 conversion sees only
    // the file's text.
    static const QByteArray gbk = [] {
        QByteArray t = data().ntdBytes;
        t.replace('\xFF', '\x01');
        return t;
    }();
    floorIconv(state, "UTF-8", "CP936", gbk);
}

BENCHMARK(BM_WriteNtd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNtd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorWriteSync)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorIconvToGbk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorIconvFromGbk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Dialogs and the temporary folder need no application object; HOME stays untouched.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
