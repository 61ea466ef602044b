// What reading the marks of a saved system's amplifier costs: the names
// after its preset text of what the record only made up, read from lists of
// 10,000 to 320,000 names (one item in ten empty, one in ten a repeat), and
// the time per item of a linear fit with its RMS: a small RMS says the time
// grows with the list's length alone.
#include "presets/PresetText.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>

namespace {

QByteArray markedText(qint64 items)
{
    QByteArray list;
    for (qint64 i = 0; i < items; ++i) {
        if (i % 10 == 3)
            continue; // an empty item
        list += "Name" + QByteArray::number(i % 10 == 7 ? i - 5 : i);
        list += ';';
    }
    return "<Model>\r\n1\r\n</Model>\r\n<OnOff>\r\n1\r\n</OnOff>\r\n<Unset>\r\n" + list + "\r\n</Unset>";
}

} // namespace

static void BM_MarksRead(benchmark::State &state)
{
    const QByteArray text = markedText(state.range(0));
    qsizetype names = 0;
    for (auto _ : state) {
        const QByteArrayList read = preset::SettingsMark(text, preset::kUnsetTag);
        names = read.size();
        benchmark::DoNotOptimize(read);
    }
    state.SetComplexityN(state.range(0));
    state.counters["names"] = static_cast<double>(names);
    state.counters["items/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MarksRead)->RangeMultiplier(2)->Range(10000, 320000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
