// Status request/reply round trips of the protocol object over UDP on
// loopback.
//
// BM_StatusRoundTripUdp: against the amplifier emulator, running as its own
// process (the ampsim program), so the CPU time reported per round trip is
// the protocol object's alone: sending, waiting in the event loop, receiving,
// matching and raising the reply.
//
// BM_ProgramAgainstBarePingPong: in one run, against one bare responder
// process (plain C sockets, a fixed status reply), the median round trip of
// the protocol object and of a bare C client: the program's own cost over
// what the system needs. Goal: a ratio of 1.5 at most.
#include "BenchSupport.h"
#include "clsProtocol.h"
#include "Clock.h"
#include "NetworkAlive.h"
#include "ProtocolConst.h"
#include "Wait.h"

#include "ProtocolFrame.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QUdpSocket>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

namespace {

sockaddr_in loopback(const char *address, quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

// A responder in a process of its own: every status request gets the status
// reply of amplifier 4, from its address. Ends with its parent.
pid_t startBareResponder(const char *address, quint16 port, const QByteArray &reply)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in at = loopback(address, port);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0)
        _exit(1);
    char buffer[2048];
    for (;;) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &size);
        if (n >= 4 && buffer[3] == 'S')
            sendto(fd, reply.constData(), static_cast<size_t>(reply.size()), 0, reinterpret_cast<sockaddr *>(&from),
                   size);
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double nowUs()
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

static void BM_ProgramAgainstBarePingPong(benchmark::State &state)
{
    const quint16 port = freePort();
    const QByteArray request = ProtocolFrame::BuildFrame(4, 'S', QByteArray());
    const QByteArray reply = ProtocolFrame::BuildFrame(4, 'S', "R0STATUS");
    const pid_t responder = startBareResponder("127.0.0.15", port, reply);
    const auto stopResponder = qScopeGuard([&] {
        kill(responder, SIGTERM);
        waitpid(responder, nullptr, 0);
    });

    // The bare client: one socket, blocking send and receive.
    const int client = socket(AF_INET, SOCK_DGRAM, 0);
    const auto closeClient = qScopeGuard([&] { close(client); });
    const sockaddr_in to = loopback("127.0.0.15", port);
    timeval limit{1, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char buffer[2048];
    const auto barePing = [&] {
        sendto(client, request.constData(), static_cast<size_t>(request.size()), 0,
               reinterpret_cast<const sockaddr *>(&to), sizeof to);
        return recv(client, buffer, sizeof buffer, 0) == reply.size();
    };

    // The program: the responder is found by a broadcast to its address, and
    // is then asked on its own channel.
    AlwaysAlive alive;
    auto owned = std::make_unique<clsProtocol>();
    clsProtocol &proto = *owned;
    const auto closeQuickly = qScopeGuard([&] { owned.reset(); });
    proto.setNetworkAliveQuery(&alive);
    proto.setBroadcastAddress(QStringLiteral("127.0.0.15"));
    proto.setDefaultLocalPort(freePort());
    proto.setDefaultRemotePort(port);
    proto.setUseSocket(true);
    proto.setOnLine(true);
    QByteArray ret;
    for (int attempt = 0; attempt < 50 && proto.GetChannelForDevice(4).isEmpty(); ++attempt) {
        proto.InviaStringaDiProtocollo('S', 255, QByteArray(), 0, ret);
        platform::waitUntil([&] { return !proto.GetChannelForDevice(4).isEmpty(); }, 100);
    }
    if (proto.GetChannelForDevice(4).isEmpty() || !barePing()) {
        state.SkipWithError("the bare responder did not answer");
        return;
    }

    std::vector<double> program, bare;
    qint64 failures = 0;
    for (auto _ : state) {
        // Alternating, so that both see the same machine.
        double t0 = nowUs();
        if (proto.InviaStringaDiProtocollo('S', 4, QByteArray(), 1000, ret) != ProtocolConst::OK)
            ++failures;
        double t1 = nowUs();
        program.push_back(t1 - t0);
        t0 = nowUs();
        if (!barePing())
            ++failures;
        t1 = nowUs();
        bare.push_back(t1 - t0);
    }
    const double p = median(program);
    const double b = median(bare);
    state.counters["program_median_us"] = p;
    state.counters["bare_median_us"] = b;
    state.counters["ratio"] = b > 0 ? p / b : 0;
    state.counters["failures"] = static_cast<double>(failures);
    std::printf("median round trip: program %.1f us, bare ping-pong %.1f us, ratio %.2f (%zu each)\n", p, b,
                b > 0 ? p / b : 0.0, program.size());
}
BENCHMARK(BM_ProgramAgainstBarePingPong)->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("CORVANTA_TEST", "1"); // loopback only, no real serial port
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
