// The LastPass importer's parse and mapping of a 10,000-row export, beside Python's csv
// module reading the same file in the same run (the figure to compare against: the ratio of
// the two times). Rows mix logins, multi-line secure notes and free-text notes, as real
// exports do.

#include "transfer/import/CsvReader.h"
#include "transfer/import/ImportedRecords.h"
#include "transfer/import/ItemImporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tamsora;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 10000;

QString quoted(const QString& cell)
{
    if (!cell.contains(u',') && !cell.contains(u'"') && !cell.contains(u'\n'))
        return cell;
    QString q = cell;
    q.replace(u"\""_s, u"\"\""_s);
    return u'"' + q + u'"';
}

// The export file, written once per run.
const QString& exportPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(u"lastpass_10k.csv"_s);
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        QString text = u"url,username,password,totp,extra,name,grouping,fav\n"_s;
        for (int i = 0; i < kRows; ++i) {
            const QString n = QString::number(i);
            QStringList cells;
            switch (i % 4) {
            case 0:
            case 1:
                cells = {u"https://site"_s + n + u".example.com/login"_s,
                         u"user"_s + n,
                         u"p@ss,word\""_s + n,
                         i % 8 == 0 ? u"JBSWY3DPEHPK3PXP"_s : QString(),
                         QString(),
                         u"Site "_s + n,
                         u"Work"_s,
                         i % 10 == 0 ? u"1"_s : u"0"_s};
                break;
            case 2:
                cells = {u"http://sn"_s,
                         QString(),
                         QString(),
                         QString(),
                         u"NoteType:Credit Card\nLanguage:zh-CN\nName on Card:Li Lei\nType:Visa\nNumber:4111111111"_s
                             + n + u"\nSecurity Code:123\nExpiration Date:2027-03\nNotes:first line\nsecond line"_s,
                         u"Card "_s + n,
                         u"Finance\\Cards"_s,
                         u"0"_s};
                break;
            default:
                cells = {u"http://sn"_s,
                         QString(),
                         QString(),
                         QString(),
                         u"Remember the door code\nPin: 4321\nPhone:{\"num\":\"555"_s + n
                             + u"\",\"ext\":\"\",\"cc3l\":\"USA\"}"_s,
                         u"Note "_s + n,
                         QString(),
                         u"0"_s};
                break;
            }
            QStringList out;
            for (const QString& c : cells)
                out << quoted(c);
            text += out.join(u',') + u'\n';
        }
        f.write(text.toUtf8());
        return p;
    }();
    return path;
}

void BM_LastPassParseAndMap10k(benchmark::State& state)
{
    setImportDiagnosticSink([](const QString&) {});
    const auto importer = makeImporter(ImportSource::lastPass, 1);
    for (auto _ : state) {
        const ImportParseResult result = importer->parseNow(exportPath());
        if (result.records.size() != size_t(kRows))
            state.SkipWithError("wrong record count");
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_LastPassParseAndMap10k)->Unit(benchmark::kMillisecond);

// The reading alone (file, UTF-8 check, CSV rows), the part that compares with Python's csv.
void BM_LastPassCsvRowsOnly10k(benchmark::State& state)
{
    for (auto _ : state) {
        const QString text = importText(readImportFile(exportPath()));
        const CsvTable rows = readCsvTable(text);
        if (rows.size() != size_t(kRows) + 1)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_LastPassCsvRowsOnly10k)->Unit(benchmark::kMillisecond);

// Python's csv module reading every row of the same file; the time of one read is measured
// inside Python (the best of five), so starting the interpreter is not counted.
void BM_PythonCsvReads10k(benchmark::State& state)
{
    const QString script = uR"(import csv, sys, time
best = None
for _ in range(5):
    t = time.perf_counter()
    with open(sys.argv[1], newline='', encoding='utf-8') as f:
        rows = list(csv.reader(f))
    d = time.perf_counter() - t
    best = d if best is None or d < best else best
assert len(rows) == 10001
print(best))"_s;
    for (auto _ : state) {
        QProcess p;
        p.start(u"python3"_s, {u"-c"_s, script, exportPath()});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            state.SkipWithError("python3 csv failed");
            break;
        }
        state.SetIterationTime(p.readAllStandardOutput().trimmed().toDouble());
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_PythonCsvReads10k)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
