// Cost of one redraw of the equalizer's response graph: the curves of a
// channel of 2 crossover filters (one FIR) and 16 bands recomputed over the
// 10001-point grid and painted, as after every released slider (goal: well
// under 10 ms), and the redraw while a slider is dragged (stride 10, only the
// edited filter recomputed). Time is per redraw.
#include "dsp/EqGraph.h"

#include "dsp/tests/ChannelFixture.h"

#include <benchmark/benchmark.h>

#include "GuiBenchMain.h"

#include <QApplication>

#include <memory>

namespace {

std::unique_ptr<EqGraph> shownGraph(bool phase)
{
    auto g = std::make_unique<EqGraph>();
    g->resize(720, 330);
    g->setSettings(dsptest::typicalChannel(true));
    g->setIndexCurrentFilter(6);
    g->setShowPhase(phase);
    g->show();
    return g;
}

void BM_EqGraphFullRedraw(benchmark::State &state)
{
    const auto g = shownGraph(state.range(0) != 0);
    for (auto _ : state) {
        g->CalcMagnitude(1, true);
        g->drawGraph(1);
        g->repaint();
    }
}
BENCHMARK(BM_EqGraphFullRedraw)->ArgName("phase")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EqGraphDragRedraw(benchmark::State &state)
{
    const auto g = shownGraph(state.range(0) != 0);
    g->CalcMagnitude(1, true);
    double gain = 0;
    for (auto _ : state) {
        g->Settings()->Item(6)->setGain(gain);
        gain = gain > 10 ? -10 : gain + 0.5;
        g->CalcMagnitude(10, false);
        g->drawGraph(10);
        g->repaint();
    }
}
BENCHMARK(BM_EqGraphDragRedraw)->ArgName("phase")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runGuiBenchmarks(argc, argv);
}
