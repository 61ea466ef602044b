// Memory left behind by the amplifier windows: the main window over a plant of
// 99 emulated amplifiers (R with and without DSP, V/W and TAVO in turn, the
// ampsim program in its own process), polled all along, and one kind of
// window opened and closed again and again as the operator does it:
//
//   r          the R window
//   r_dsp      the R window of a DSP amplifier with the equalizer, limiter
//              and output windows of both channels
//   vw         the V/W window
//   tavo       the TAVO window with its equalizer, advanced parameters,
//              loudspeaker and pressure editors
//   assistant  the technical assistant, R and V/W in turn
//
// Each run first opens and closes the kind a few times (fonts, artwork and
// the platform's first-use allocations), then measures the heap in use (after
// malloc_trim, so freed pages are not counted) and the live widgets, runs the
// cycles (BENCH_WINDOW_CYCLES, 300 by default), lets the poll run a second and
// measures again (BENCH_WINDOW_EXIT set: and leaves at once, see below). Printed: both figures, the growth per cycle, and the run's
// wall time per cycle.
#include "BenchSupport.h"
#include "GroupAdministrator.h"
#include "OpenWindows.h"
#include "Wait.h"
#include "amp/AmpWindows.h"
#include "amp/frmAmp_R.h"
#include "app/StartUp.h"
#include "clsProtocol.h"
#include "tavo/TavoCommon.h"
#include "tavo/frmAmpTAVO.h"
#include "tavo/frmTavoPassword.h"
#include "window/frmGroup.h"
#include "Amp_R.h"
#include "ocxTeranox.h"
#include "ProgramLook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "GuiBenchMain.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr qint16 kAmplifiers = 99;
constexpr int kWarmUpCycles = 10;

bool withDsp(qint16 id)
{
    return id % 3 == 1 && id % 2 == 1;
}

Real_Device_Model modelOf(qint16 id)
{
    switch (id % 3) {
    case 1: return withDsp(id) ? Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier : Real_Device_Model::REAL_MODEL_R3_Amplifier;
    case 2: return Real_Device_Model::REAL_MODEL_V_Amplifier;
    default: return Real_Device_Model::REAL_MODEL_TAVO;
    }
}

// Amplifiers of each kind, as modelOf() lays them out.
constexpr qint16 kPlainR = 4;
constexpr qint16 kDspR = 7;
constexpr qint16 kVw = 5;
constexpr qint16 kTavo = 6;

QString dspModels()
{
    QStringList pairs;
    for (qint16 id = 1; id <= kAmplifiers; ++id) {
        if (withDsp(id))
            pairs << QStringLiteral("%1=r-dsp").arg(id);
    }
    return pairs.join(QLatin1Char(','));
}

// Bytes of the heap in use, once the allocator has given back what it can.
qint64 heapInUse()
{
    malloc_trim(0);
    return static_cast<qint64>(mallinfo2().uordblks);
}

// Lets the event loop run: posted deletions, the poll, the windows' ticks.
void settle(int ms)
{
    platform::waitMs(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class Plant
{
public:
    ~Plant()
    {
        for (QWidget *w : platform::OpenWindows::list()) {
            if (w != main)
                w->close();
        }
        if (control)
            control->setOnLine(false);
        StartUp::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        emulator.terminate();
        emulator.waitForFinished(2000);
    }

    QString start()
    {
        qputenv("CORVANTA_PROGRAM_DIR", folder.path().toLocal8Bit());
        const quint16 ampPort = bench::freePort();
        if (!bench::startEmulatedPlant(emulator, QStringLiteral(AMPSIM_EXE), kAmplifiers, QStringLiteral("mixed"),
                                       QStringLiteral("127.0.3.1"), QStringLiteral("127.0.3.250"), ampPort,
                                       dspModels()))
            return QStringLiteral("the emulator did not start");
        widgets::applyProgramLook(); // as the program starts
        main = StartUp::ShowMainWindow();
        if (!main)
            return QStringLiteral("the main window did not open");
        control = main->ocxTeranox1;
        clsProtocol &proto = *control->ProtocollClass();
        proto.setNetworkAliveQuery(&alive);
        proto.setBroadcastAddress(QStringLiteral("127.0.3.250"));
        proto.setDefaultLocalPort(bench::freePort());
        proto.setDefaultRemotePort(ampPort);
        control->setUseSocket(true);
        GroupAdministrator *g = main->GroupAdministrator1;
        for (qint16 id = 1; id <= kAmplifiers; ++id) {
            control->AddDevice(id, modelOf(id));
            const bool tavo = modelOf(id) == Real_Device_Model::REAL_MODEL_TAVO;
            const bool vw = modelOf(id) == Real_Device_Model::REAL_MODEL_V_Amplifier;
            g->NewAmp(id, QStringLiteral("Amp %1").arg(id), false, false, true, true, tavo ? 1 : vw ? 4 : 2,
                      tavo ? QStringLiteral("TAVO") : vw ? QStringLiteral("V") : QStringLiteral("R3"));
        }
        g->setOnLine(true);
        control->SetOnLine(true, true);
        if (!bench::waitForPlant(proto, *control, kAmplifiers))
            return QStringLiteral("not every amplifier was found");
        // The TAVO editors' modal runs: each dialog shows, the poll runs a
        // moment, and the operator closes it again (the access code taken as
        // typed right).
        tavoeditors::modalRunner() = [](QDialog *d) {
            const QPointer<QDialog> dialog(d);
            dialog->show();
            settle(10);
            if (auto *p = qobject_cast<frmTavoPassword *>(dialog.data()))
                p->setConfirmed(true);
            if (dialog)
                dialog->close();
        };
        settle(2000);
        return {};
    }

    // The amplifier's window as a double click on the plant opens it.
    QWidget *openAmpWindow(qint16 id)
    {
        emit main->GroupAdministrator1->AmpSelected(id);
        const QList<QPointer<QWidget>> open = ampwindows::AmpWindowsOf(id);
        return open.isEmpty() ? nullptr : open.first().data();
    }

    // Every window but the main window closed.
    static void closeAll(QWidget *main)
    {
        for (QWidget *w : platform::OpenWindows::list()) {
            if (w != main)
                w->close();
        }
    }

    frmGroup *main = nullptr;
    ocxTeranox *control = nullptr;

private:
    QTemporaryDir folder;
    QProcess emulator;
    bench::AlwaysAlive alive;
};

int cycles()
{
    return qEnvironmentVariableIsSet("BENCH_WINDOW_CYCLES") ? qEnvironmentVariableIntValue("BENCH_WINDOW_CYCLES")
                                                            : 300;
}

// One open and close of a window kind; false when the window did not open.
using Cycle = std::function<bool(Plant &, int)>;

bool rCycle(Plant &p, int)
{
    const QPointer<QWidget> w = p.openAmpWindow(kPlainR);
    if (!w)
        return false;
    settle(20);
    if (w)
        w->close();
    return true;
}

bool rDspCycle(Plant &p, int)
{
    const QPointer<QWidget> w = p.openAmpWindow(kDspR);
    auto *r = qobject_cast<frmAmp_R *>(w.data());
    if (!r)
        return false;
    emit r->Amplifiermonitor1->OpenAllDSPForms(1);
    if (w)
        emit r->Amplifiermonitor1->OpenAllDSPForms(2);
    settle(20);
    // The R window closes its channels' DSP windows with it.
    if (w)
        w->close();
    return true;
}

bool vwCycle(Plant &p, int)
{
    const QPointer<QWidget> w = p.openAmpWindow(kVw);
    if (!w)
        return false;
    settle(20);
    if (w)
        w->close();
    return true;
}

bool tavoCycle(Plant &p, int)
{
    const QPointer<QWidget> w = p.openAmpWindow(kTavo);
    auto *t = qobject_cast<frmAmpTAVO *>(w.data());
    if (!t)
        return false;
    t->setEnabled(true);
    t->imgDspCh1Eq1_Click();
    if (w)
        t->cmdAdvanced_Click();
    if (w)
        t->imgLoudSpeaker_Click();
    if (w)
        t->imgPressureMode_Click();
    settle(20);
    Plant::closeAll(p.main);
    return true;
}

bool assistantCycle(Plant &p, int n)
{
    // R and V/W in turn: each open replaces the other series' window.
    p.main->OpenAssistant(n % 2 == 0 ? kPlainR : kVw);
    settle(250);
    const auto assistants = [] {
        QList<QPointer<QWidget>> out;
        for (QWidget *w : platform::OpenWindows::list()) {
            if (w->objectName().contains(QLatin1String("frmAssistant")))
                out.append(w);
        }
        return out;
    };
    const QList<QPointer<QWidget>> open = assistants();
    for (const QPointer<QWidget> &w : open) {
        if (w)
            w->close();
    }
    // The window closes on its next tick.
    platform::waitUntil([&] { return assistants().isEmpty(); }, 5000);
    return !open.isEmpty();
}

void runCycles(benchmark::State &state, const char *kind, const Cycle &cycle)
{
    Plant plant;
    const QString failure = plant.start();
    if (!failure.isEmpty()) {
        state.SkipWithError(failure.toStdString().c_str());
        return;
    }
    const auto once = [&](int n) {
        const bool opened = cycle(plant, n);
        settle(5);
        return opened;
    };
    for (int n = 0; n < kWarmUpCycles; ++n) {
        if (!once(n)) {
            state.SkipWithError("the window did not open");
            return;
        }
    }
    settle(1000);
    const qint64 before = heapInUse();
    const qsizetype widgetsBefore = QApplication::allWidgets().size();
    const qsizetype windowsBefore = QGuiApplication::allWindows().size();
    const int n = cycles();
    double wall = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < n; ++i) {
            if (!once(i)) {
                state.SkipWithError("the window did not open");
                return;
            }
        }
        wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(wall);
    }
    settle(1000);
    const qint64 after = heapInUse();
    const qsizetype widgetsAfter = QApplication::allWidgets().size();
    const qsizetype windowsAfter = QGuiApplication::allWindows().size();
    std::fprintf(stderr, "%s: %d cycles, heap in use %.1f kB before, %.1f kB after, %+.0f B a cycle; widgets %lld, %lld; "
                 "windows %lld, %lld\n",
                 kind, n, before / 1024.0, after / 1024.0, static_cast<double>(after - before) / n,
                 static_cast<long long>(widgetsBefore), static_cast<long long>(widgetsAfter),
                 static_cast<long long>(windowsBefore), static_cast<long long>(windowsAfter));
    state.counters["cycles"] = n;
    state.counters["heap_before_kB"] = static_cast<double>(before) / 1024.0;
    state.counters["heap_after_kB"] = static_cast<double>(after) / 1024.0;
    state.counters["growth_B/cycle"] = static_cast<double>(after - before) / n;
    state.counters["widgets_left"] = static_cast<double>(widgetsAfter - widgetsBefore);
    state.counters["windows_left"] = static_cast<double>(windowsAfter - windowsBefore);
    state.counters["ms/cycle"] = wall * 1000.0 / n;
    // For a heap profiler: leave at once, so that everything still held after
    // the cycles is reported as never freed; two runs of different lengths
    // then show which allocations grow with the cycles.
    if (qEnvironmentVariableIsSet("BENCH_WINDOW_EXIT")) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

} // namespace

static void BM_WindowCycles(benchmark::State &state, const char *kind, Cycle cycle)
{
    runCycles(state, kind, cycle);
}
BENCHMARK_CAPTURE(BM_WindowCycles, r, "r", rCycle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WindowCycles, r_dsp, "r_dsp", rDspCycle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WindowCycles, vw, "vw", vwCycle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WindowCycles, tavo, "tavo", tavoCycle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WindowCycles, assistant, "assistant", assistantCycle)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return bench::runGuiBenchmarks(argc, argv);
}
