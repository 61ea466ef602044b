// Cost of the responses the DSP editors redraw while a slider moves: the
// equalizer graph (18 bands over 10001 points), a FIR crossover over the same
// grid, and one fit of the 32-band graphic equalizer. Time is per call.
#include "rdspdll.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int kPoints = 10001;

// The equalizer graph's grid: 10 Hz to 40 kHz, logarithmic.
std::vector<double> graphGrid()
{
    std::vector<double> f(kPoints);
    for (int i = 0; i < kPoints; ++i)
        f[i] = std::pow(10.0, std::log10(40000.0 / 10.0) * i / (kPoints - 1)) * 10.0;
    return f;
}

void BM_EqResponse18Sections(benchmark::State &state)
{
    const int stride = static_cast<int>(state.range(0));
    const auto freqs = graphGrid();
    std::vector<double> mag(kPoints), phase(kPoints);
    SetFs(96000.0);
    for (auto _ : state) {
        for (int band = 0; band < 18; ++band) {
            const double f = 25.0 * std::pow(1.45, band);
            const int type = band == 0 ? 11 : band == 17 ? 12 : (band % 5 == 4 ? 15 : 0);
            EQ_FreqResp(band % 3 == 0 ? 4 : 1, f, band % 2 ? 4.5 : -3.0, 1.4, type, freqs.data(), kPoints, stride,
                        mag.data(), phase.data(), band == 0 ? 0 : 1, 1);
        }
        benchmark::DoNotOptimize(mag.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EqResponse18Sections)->ArgName("stride")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_FirCrossoverResponse(benchmark::State &state)
{
    const int stride = static_cast<int>(state.range(0));
    const auto freqs = graphGrid();
    std::vector<double> mag(kPoints), phase(kPoints);
    SetFs(96000.0);
    for (auto _ : state) {
        FILTER_FakeFreqResp(0, 3, 0, 1800.0, 1, freqs.data(), kPoints, stride, mag.data(), phase.data(), 0, 1);
        benchmark::DoNotOptimize(mag.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FirCrossoverResponse)->ArgName("stride")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_Geq32Fit(benchmark::State &state)
{
    std::array<double, 32> desired{}, gains{};
    for (int b = 0; b < 32; ++b)
        desired[b] = state.range(0) == 0 ? 6.0 * std::sin(b / 4.0) : (b == 12 ? 20.0 : (b % 7) - 3.0);
    SetFs(96000.0);
    double err = 0;
    for (auto _ : state) {
        err = GEQ32_Optimize(desired.data(), gains.data(), 4.0, -1);
        benchmark::DoNotOptimize(gains.data());
    }
    state.counters["error_dB"] = err;
}
// 0: a smooth curve the bands can follow; 1: a ragged one with an unreachable +20 dB band.
BENCHMARK(BM_Geq32Fit)->ArgName("curve")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
