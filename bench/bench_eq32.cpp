// Cost of the 32-band tool's work on the user-interface thread: one fit of the
// band gains to a drawn curve (an easy one, and one beyond reach that runs the
// fit to its step limit), a full redraw of the curve (both responses and the
// picture), and the redraw of one 10 ms tick while a dot is dragged (a new
// fit, its curve and the picture). Goal: a dragged tick well under 10 ms.
#include "dsp/Eq32Band.h"
#include "dsp/GraphPicture.h"

#include <benchmark/benchmark.h>

#include "GuiBenchMain.h"

#include <QApplication>

#include <cmath>
#include <memory>

namespace {

void smoothCurve(C32BandEq &s)
{
    for (qint16 b = 1; b <= 32; ++b)
        s.setDesiredGain(b, 6 * std::sin(b / 4.0) + (b > 21 ? -3 : 0));
}

// +15 dB up to the last band, -15 dB there: no set of band gains reaches it,
// and the fit creeps on for the longest of the curves tried.
void cliffCurve(C32BandEq &s)
{
    for (qint16 b = 1; b <= 32; ++b)
        s.setDesiredGain(b, b < 32 ? 15 : -15);
}

void BM_Eq32Fit(benchmark::State &state)
{
    Eq32Band curve;
    if (state.range(0) == 0)
        smoothCurve(*curve.Settings());
    else
        cliffCurve(*curve.Settings());
    for (auto _ : state)
        curve.GetGainFromDesired();
}
BENCHMARK(BM_Eq32Fit)->ArgName("beyond_reach")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct Shown
{
    GraphPicture box;
    Eq32Band curve;
    Shown()
    {
        box.resize(669, 296);
        curve.setGraph(&box);
        box.show();
        smoothCurve(*curve.Settings());
        curve.GetGainFromDesired();
        curve.drawGraph();
    }
};

void BM_Eq32FullRedraw(benchmark::State &state)
{
    Shown s;
    double q = 1.0;
    for (auto _ : state) {
        q = q == 1.0 ? 1.05 : 1.0; // Q changes: both curves are computed again
        s.curve.Settings()->setQ(q);
        s.curve.drawGraph();
        s.box.repaint();
    }
}
BENCHMARK(BM_Eq32FullRedraw)->Unit(benchmark::kMillisecond);

void BM_Eq32DragTick(benchmark::State &state)
{
    Shown s;
    double g = 0;
    for (auto _ : state) {
        g = g > 10 ? -10 : g + 0.5;
        s.curve.Settings()->setDesiredGain(14, g);
        s.curve.drawGraph();
        s.box.repaint();
    }
}
BENCHMARK(BM_Eq32DragTick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runGuiBenchmarks(argc, argv);
}
