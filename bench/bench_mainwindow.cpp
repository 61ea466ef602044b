// The whole main window running a plant: 99 emulated amplifiers (R, V/W and
// TAVO in turn, the ampsim program in its own process, each at its own
// loopback address) polled by the main window's network control for 60 s
// (BENCH_MAIN_SECONDS to change it), every event going through the main
// window's handlers. Reported: the main thread's busy share of one core (the
// goal is under 20 %), the events per second it took, and whether the poll
// kept up (polls per second of each amplifier).
#include "BenchSupport.h"
#include "NetworkAlive.h"
#include "StartUp.h"
#include "Wait.h"
#include "clsProtocol.h"
#include "frmGroup.h"
#include "ocxTeranox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "GuiBenchMain.h"

#include <ctime>

namespace {

constexpr qint16 kAmplifiers = 99;

// CPU time of the calling thread, in seconds.
double threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

Real_Device_Model modelOf(qint16 id)
{
    switch (id % 3) {
    case 1: return Real_Device_Model::REAL_MODEL_R3_Amplifier;
    case 2: return Real_Device_Model::REAL_MODEL_V_Amplifier;
    default: return Real_Device_Model::REAL_MODEL_TAVO;
    }
}

} // namespace

static void BM_MainWindowWith99Amplifiers(benchmark::State &state)
{
    const int seconds = qEnvironmentVariableIsSet("BENCH_MAIN_SECONDS")
                            ? qEnvironmentVariableIntValue("BENCH_MAIN_SECONDS")
                            : 60;
    QTemporaryDir folder;
    qputenv("CORVANTA_PROGRAM_DIR", folder.path().toLocal8Bit());
    const quint16 ampPort = bench::freePort();
    QProcess emulator;
    const auto stopEmulator = qScopeGuard([&] {
        emulator.terminate();
        emulator.waitForFinished(2000);
    });
    if (!bench::startEmulatedPlant(emulator, QStringLiteral(AMPSIM_EXE), kAmplifiers, QStringLiteral("mixed"),
                                   QStringLiteral("127.0.3.1"), QStringLiteral("127.0.3.250"), ampPort)) {
        state.SkipWithError("the emulator did not start");
        return;
    }

    frmGroup *main = StartUp::ShowMainWindow();
    if (!main) {
        state.SkipWithError("the main window did not open");
        return;
    }
    bench::AlwaysAlive alive;
    ocxTeranox *control = main->ocxTeranox1;
    clsProtocol &proto = *control->ProtocollClass();
    proto.setNetworkAliveQuery(&alive);
    proto.setBroadcastAddress(QStringLiteral("127.0.3.250"));
    proto.setDefaultLocalPort(bench::freePort());
    proto.setDefaultRemotePort(ampPort);
    control->setUseSocket(true);
    for (qint16 id = 1; id <= kAmplifiers; ++id) {
        control->AddDevice(id, modelOf(id));
        control->OpenDevice(id);
    }
    qint64 events = 0;
    const auto count = [&](auto signal) {
        QObject::connect(control, signal, [&events](auto &&...) { ++events; });
    };
    count(&ocxTeranox::StatusChanged);
    count(&ocxTeranox::ReadOnlyStatusChanged);
    count(&ocxTeranox::TemperaturesChanged);
    count(&ocxTeranox::LevmonArrival);
    count(&ocxTeranox::DspStatusChanged);
    count(&ocxTeranox::TAVOStatusChanged);

    control->SetOnLine(true, true);
    const bool found = bench::waitForPlant(proto, *control, kAmplifiers);
    if (!found) {
        state.SkipWithError("not every amplifier was found");
        return;
    }
    platform::waitMs(2000);

    double wall = 0;
    double busy = 0;
    qint64 requests = 0;
    events = 0;
    for (auto _ : state) {
        const qint32 sentBefore = control->PacketSent(100);
        const double cpuBefore = threadCpu();
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        busy = threadCpu() - cpuBefore;
        requests = control->PacketSent(100) - sentBefore;
        state.SetIterationTime(wall);
    }
    state.counters["main_thread_busy_%"] = 100.0 * busy / wall;
    state.counters["events/s"] = static_cast<double>(events) / wall;
    state.counters["polls/s/amplifier"] = static_cast<double>(requests) / wall / kAmplifiers;
    state.counters["timeouts"] = control->TimeoutReceived(100);
    control->setOnLine(false);
}
BENCHMARK(BM_MainWindowWith99Amplifiers)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return bench::runGuiBenchmarks(argc, argv);
}
