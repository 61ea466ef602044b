// What a traffic line of the communication log costs: logged at "All" (the
// file kept open, archived every 50,000 lines, archives bounded) beside the
// same call at "Errors", where the line is filtered out; and the line alone,
// without its share of the archiving.
#include "CLogFile.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <limits>

namespace {

const QString kLine = QStringLiteral("TX -> 192.168.1.12:5000 02 0C 53 01 00 7F 3A 03 (status request, id 12)");

void run(benchmark::State &state, LogLevels level, qint32 lineLimit = 50000)
{
    QTemporaryDir dir;
    CLogFile log;
    log.initLog(QStringLiteral("CVXCommLog.txt"), dir.path(), lineLimit);
    log.setArchiveLimit(16 * 1024 * 1024);
    log.setLogLevel(level);
    for (auto _ : state)
        log.AddLog(kLine, LogLevels::All);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

static void BM_TrafficLineAtAll(benchmark::State &state) { run(state, LogLevels::All); }
BENCHMARK(BM_TrafficLineAtAll);

static void BM_TrafficLineAtErrors(benchmark::State &state) { run(state, LogLevels::Errors); }
BENCHMARK(BM_TrafficLineAtErrors);

static void BM_TrafficLineAtAllWithoutArchiving(benchmark::State &state)
{
    run(state, LogLevels::All, std::numeric_limits<qint32>::max());
}
BENCHMARK(BM_TrafficLineAtAllWithoutArchiving);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
