// Throughput of the wire frame: building a request, then de-escaping and checking
// it as the receive side does.
#include "ProtocolFrame.h"

#include <benchmark/benchmark.h>

static void BM_FrameBuildDeEscapeCheck(benchmark::State &state)
{
    QByteArray params;
    for (int i = 0; i < state.range(0); ++i)
        params.append(static_cast<char>(i * 37));
    for (auto _ : state) {
        const QByteArray frame = ProtocolFrame::BuildFrame(12, 'x', params);
        const QByteArray plain = ProtocolFrame::DeEscapeProtocollString(frame);
        bool ok = ProtocolFrame::VerifyChecksum(plain);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameBuildDeEscapeCheck)->Arg(0)->Arg(8)->Arg(64)->Arg(256);

BENCHMARK_MAIN();
