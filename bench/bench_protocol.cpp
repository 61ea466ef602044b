// Status request/reply round trips between the protocol object and the
// amplifier emulator over UDP on loopback. The emulator runs as its own
// process (the ampsim program), so the CPU time reported per round trip is
// the protocol object's alone: sending, waiting in the event loop, receiving,
// matching and raising the reply.
#include "BenchSupport.h"
#include "clsProtocol.h"
#include "Clock.h"
#include "NetworkAlive.h"
#include "ProtocolConst.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QUdpSocket>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

using bench::AlwaysAlive;
using bench::freePort;

double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
           + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

static void BM_StatusRoundTripUdp(benchmark::State &state)
{
    const quint16 ampPort = freePort();
    QProcess emulator;
    emulator.start(QStringLiteral(AMPSIM_EXE),
                   {QStringLiteral("udp"), QStringLiteral("--address"), QStringLiteral("127.0.0.14"),
                    QStringLiteral("--port"), QString::number(ampPort), QStringLiteral("--ids"), QStringLiteral("4"),
                    QStringLiteral("--broadcast"), QStringLiteral("127.0.0.250"), QStringLiteral("--broadcast-port"),
                    QString::number(ampPort)});
    if (!emulator.waitForStarted(5000) || !emulator.waitForReadyRead(5000)) {
        state.SkipWithError("the emulator did not start");
        return;
    }

    AlwaysAlive alive;
    auto owned = std::make_unique<clsProtocol>();
    clsProtocol &proto = *owned;
    // The protocol object's closing pauses are not part of the measure.
    const auto closeQuickly = qScopeGuard([&] {
        platform::FakeClock quick;
        owned.reset();
    });
    proto.setNetworkAliveQuery(&alive);
    proto.setBroadcastAddress(QStringLiteral("127.0.0.250"));
    proto.setDefaultLocalPort(freePort());
    proto.setDefaultRemotePort(ampPort);
    proto.setUseSocket(true);
    proto.setOnLine(true);
    bool found = false;
    QObject::connect(&proto, &clsProtocol::StatusArrival, [&](qint16 id, const QByteArray &) { found = found || id == 4; });
    QByteArray ret;
    for (int attempt = 0; attempt < 20 && !found; ++attempt) {
        proto.InviaStringaDiProtocollo('S', 255, QByteArray(), 0, ret);
        platform::waitUntil([&] { return found; }, 250);
    }
    if (!found) {
        state.SkipWithError("the emulated amplifier did not answer");
        return;
    }

    qint64 failures = 0;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        if (proto.InviaStringaDiProtocollo('S', 4, QByteArray(), 1000, ret) != ProtocolConst::OK)
            ++failures;
    }
    const double cpu = processCpuSeconds() - cpuBefore;
    state.SetItemsProcessed(state.iterations());
    state.counters["round_trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_us/round_trip"] = cpu * 1e6 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["failures"] = static_cast<double>(failures);

    emulator.terminate();
    emulator.waitForFinished(2000);
}
BENCHMARK(BM_StatusRoundTripUdp)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("CORVANTA_TEST", "1"); // loopback only, no real serial port
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
