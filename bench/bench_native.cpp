// Cost of the responses the DSP editors redraw while a slider moves: the
// equalizer graph (18 bands over 10001 points), a FIR crossover over the same
// grid, and one fit of the 32-band graphic equalizer. Time is per call.
//
// The full-grid runs with phase also print x_scipy: their time as a fraction
// of scipy's for the same work (sosfreqz of 18 sections, freqz of 256 taps at
// the 10001 frequencies), as measured on the development machine. The goal is
// at most 0.5. bench/compare_scipy.py measures scipy beside this program.
#include "rdspdll.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int kPoints = 10001;

// scipy's time for the same work on the development machine, in seconds.
constexpr double kScipySosfreqz18 = 6.1e-3;
constexpr double kScipyFreqz256 = 4.4e-3;

// Wall time per iteration since `start`, divided by the reference.
double fractionOf(double referenceSeconds, std::chrono::steady_clock::time_point start, benchmark::IterationCount n)
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return n > 0 ? elapsed.count() / static_cast<double>(n) / referenceSeconds : 0.0;
}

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
    double *ph = state.range(1) ? phase.data() : nullptr;
    SetFs(96000.0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int band = 0; band < 18; ++band) {
            const double f = 25.0 * std::pow(1.45, band);
            const int type = band == 0 ? 11 : band == 17 ? 12 : (band % 5 == 4 ? 15 : 0);
            EQ_FreqResp(band % 3 == 0 ? 4 : 1, f, band % 2 ? 4.5 : -3.0, 1.4, type, freqs.data(), kPoints, stride,
                        mag.data(), ph, band == 0 ? 0 : 1, 1);
        }
        benchmark::DoNotOptimize(mag.data());
        benchmark::ClobberMemory();
    }
    if (stride == 1 && ph)
        state.counters["x_scipy"] = fractionOf(kScipySosfreqz18, start, state.iterations());
}
// phase 0: magnitude only, as the magnitude graph asks; 1: with the unwrapped phase.
BENCHMARK(BM_EqResponse18Sections)->ArgNames({"stride", "phase"})->ArgsProduct({{1, 10}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_FirCrossoverResponse(benchmark::State &state)
{
    const int stride = static_cast<int>(state.range(0));
    const auto freqs = graphGrid();
    std::vector<double> mag(kPoints), phase(kPoints);
    double *ph = state.range(1) ? phase.data() : nullptr;
    SetFs(96000.0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        FILTER_FakeFreqResp(0, 3, 0, 1800.0, 1, freqs.data(), kPoints, stride, mag.data(), ph, 0, 1);
        benchmark::DoNotOptimize(mag.data());
        benchmark::ClobberMemory();
    }
    if (stride == 1 && ph)
        state.counters["x_scipy"] = fractionOf(kScipyFreqz256, start, state.iterations());
}
BENCHMARK(BM_FirCrossoverResponse)->ArgNames({"stride", "phase"})->ArgsProduct({{1, 10}, {0, 1}})->Unit(benchmark::kMillisecond);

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
