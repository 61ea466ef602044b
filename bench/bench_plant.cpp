// The network control running a plant, as a venue would:
// - BM_PlantOf99OverUdp: 99 emulated amplifiers (R, V/W and TAVO in turn),
//   each at its own loopback address, polled for 60 s (BENCH_PLANT_SECONDS
//   to change it; BENCH_PLANT_FAMILY=r, vw or tavo for a plant of one family). The emulator is its own process (the ampsim program), so
//   the CPU reported is the program's alone: its share of one core, the polls
//   per second of each channel against the 33.3 a 30 ms tick allows, and the
//   rate of the events the host receives.
// - BM_RediscoveryOverSerial: 99 configured amplifiers of which none answers
//   on the serial line; one pass of the tick's look for them probes each with
//   a 100 ms wait. Reported: how long the pass takes, and the longest time the
//   user interface waited for its event loop meanwhile.
#include "BenchSupport.h"
#include "Clock.h"
#include "NetworkAlive.h"
#include "SerialBus.h"
#include "Wait.h"
#include "clsProtocol.h"
#include "ocxTeranox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <QUdpSocket>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

constexpr qint16 kAmplifiers = 99;

using bench::AlwaysAlive;
using bench::freePort;

// The process's CPU time so far, in the program's own code and libraries
// (user) and in the system on its behalf (sockets, polls, timers).
struct CpuTime
{
    double user = 0;
    double system = 0;
};

CpuTime processCpu()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {static_cast<double>(u.ru_utime.tv_sec) + static_cast<double>(u.ru_utime.tv_usec) / 1e6,
            static_cast<double>(u.ru_stime.tv_sec) + static_cast<double>(u.ru_stime.tv_usec) / 1e6};
}

// The emulator's family of the plant: "mixed" (R, V/W, TAVO by id) unless
// BENCH_PLANT_FAMILY names one ("r", "vw", "tavo").
QString plantFamily()
{
    const QString f = qEnvironmentVariable("BENCH_PLANT_FAMILY");
    return f.isEmpty() ? QStringLiteral("mixed") : f;
}

// The configured model of an amplifier of the plant.
Real_Device_Model modelOf(qint16 id)
{
    const QString family = plantFamily();
    if (family == QLatin1String("r"))
        return Real_Device_Model::REAL_MODEL_R3_Amplifier;
    if (family == QLatin1String("vw"))
        return Real_Device_Model::REAL_MODEL_V_Amplifier;
    if (family == QLatin1String("tavo"))
        return Real_Device_Model::REAL_MODEL_TAVO;
    switch (id % 3) {
    case 1: return Real_Device_Model::REAL_MODEL_R3_Amplifier;
    case 2: return Real_Device_Model::REAL_MODEL_V_Amplifier;
    default: return Real_Device_Model::REAL_MODEL_TAVO;
    }
}

// Destroys the control without its closing pauses taking real time.
void destroyQuickly(std::unique_ptr<ocxTeranox> &control)
{
    platform::FakeClock quick;
    control.reset();
}

} // namespace

static void BM_PlantOf99OverUdp(benchmark::State &state)
{
    const int seconds = qEnvironmentVariableIsSet("BENCH_PLANT_SECONDS")
                            ? qEnvironmentVariableIntValue("BENCH_PLANT_SECONDS")
                            : 60;
    const quint16 ampPort = freePort();
    QProcess emulator;
    const auto stopEmulator = qScopeGuard([&] {
        emulator.terminate();
        emulator.waitForFinished(2000);
    });
    if (!bench::startEmulatedPlant(emulator, QStringLiteral(AMPSIM_EXE), kAmplifiers, plantFamily(),
                                   QStringLiteral("127.0.1.1"), QStringLiteral("127.0.1.250"), ampPort)) {
        state.SkipWithError("the emulator did not start");
        return;
    }

    AlwaysAlive alive;
    auto control = std::make_unique<ocxTeranox>();
    const auto closeQuickly = qScopeGuard([&] { destroyQuickly(control); });
    clsProtocol &proto = *control->ProtocollClass();
    proto.setNetworkAliveQuery(&alive);
    proto.setBroadcastAddress(QStringLiteral("127.0.1.250"));
    proto.setDefaultLocalPort(freePort());
    proto.setDefaultRemotePort(ampPort);
    control->setUseSocket(true);
    for (qint16 id = 1; id <= kAmplifiers; ++id) {
        control->AddDevice(id, modelOf(id));
        control->OpenDevice(id);
    }

    qint64 events = 0;
    qint64 meters = 0;
    const auto count = [&](auto signal) {
        QObject::connect(control.get(), signal, [&events](auto &&...) { ++events; });
    };
    count(&ocxTeranox::StatusChanged);
    count(&ocxTeranox::ReadOnlyStatusChanged);
    count(&ocxTeranox::StatusManuallyChanged);
    count(&ocxTeranox::TemperaturesChanged);
    count(&ocxTeranox::NewEvent);
    count(&ocxTeranox::TechInfoArrival);
    count(&ocxTeranox::Protection);
    count(&ocxTeranox::TemperatureTreshold);
    count(&ocxTeranox::TAVOGainReductionArrival);
    count(&ocxTeranox::DeviceNotConnected);
    QObject::connect(control.get(), &ocxTeranox::LevmonArrival, [&](auto &&...) {
        ++events;
        ++meters;
    });

    control->SetOnLine(true, true);
    const bool found = bench::waitForPlant(proto, *control, kAmplifiers);
    if (!found) {
        state.SkipWithError("not every amplifier was found");
        return;
    }
    platform::waitMs(2000); // the first statuses of every device are taken over

    CpuTime cpu;
    double wall = 0;
    qint64 requests = 0;
    events = 0;
    meters = 0;
    for (auto _ : state) {
        const qint32 sentBefore = control->PacketSent(100);
        const CpuTime cpuBefore = processCpu();
        QElapsedTimer clock;
        clock.start();
        // The program's own main loop, as the host runs it.
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        const CpuTime cpuAfter = processCpu();
        cpu = {cpuAfter.user - cpuBefore.user, cpuAfter.system - cpuBefore.system};
        requests = control->PacketSent(100) - sentBefore;
        state.SetIterationTime(wall);
    }
    int connected = 0;
    for (qint16 id = 1; id <= kAmplifiers; ++id)
        connected += control->IsConnected(id) ? 1 : 0;
    state.counters["cpu_share_%"] = 100.0 * (cpu.user + cpu.system) / wall;
    state.counters["cpu_user_%"] = 100.0 * cpu.user / wall;
    state.counters["cpu_system_%"] = 100.0 * cpu.system / wall;
    state.counters["polls/s/channel"] = static_cast<double>(requests) / wall / kAmplifiers;
    state.counters["tick_allows/s"] = 1000.0 / 30.0;
    state.counters["events/s"] = static_cast<double>(events) / wall;
    state.counters["meters/s"] = static_cast<double>(meters) / wall;
    state.counters["timeouts"] = control->TimeoutReceived(100);
    state.counters["connected"] = connected;
}
BENCHMARK(BM_PlantOf99OverUdp)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

static void BM_RediscoveryOverSerial(benchmark::State &state)
{
    ampsim::SerialBus line; // a serial line on which no amplifier answers
    if (!line.isOpen()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    qputenv("CORVANTA_COM1", line.devicePath().toLocal8Bit());
    auto control = std::make_unique<ocxTeranox>();
    const auto closeQuickly = qScopeGuard([&] {
        destroyQuickly(control);
        qunsetenv("CORVANTA_COM1");
    });
    for (qint16 id = 1; id <= kAmplifiers; ++id)
        control->AddDevice(id, Real_Device_Model::REAL_MODEL_R3_Amplifier);

    // The user interface's view: how long since the event loop last ran.
    QElapsedTimer sinceTurn;
    qint64 worstGap = 0;
    bool measuring = false;
    QTimer ui;
    ui.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ui, &QTimer::timeout, [&] {
        if (measuring)
            worstGap = std::max(worstGap, sinceTurn.elapsed());
        sinceTurn.restart();
    });
    int probes = 0;
    QElapsedTimer pass;
    QObject::connect(&line, &ampsim::SerialBus::requestSeen, [&](const ampsim::Request &r) {
        if (r.command != 'S')
            return;
        if (probes++ == 0) {
            pass.start();
            sinceTurn.restart();
            measuring = true;
        }
    });

    double seconds = 0;
    for (auto _ : state) {
        ui.start(5);
        control->SetOnLine(true, true);
        platform::waitUntil([&] { return probes >= kAmplifiers; }, 60000);
        platform::waitMs(150); // the last probe's wait
        seconds = static_cast<double>(pass.nsecsElapsed()) / 1e9;
        measuring = false;
        control->setOnLine(false);
        ui.stop();
        state.SetIterationTime(seconds);
    }
    state.counters["probes"] = probes;
    state.counters["pass_s"] = seconds;
    state.counters["worst_ui_wait_ms"] = static_cast<double>(worstGap);
}
BENCHMARK(BM_RediscoveryOverSerial)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    qputenv("CORVANTA_TEST", "1"); // loopback and pseudo-terminals only
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
