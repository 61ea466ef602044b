// The network control running a plant, as a venue would:
// - BM_PlantOf99OverUdp: 99 emulated amplifiers (R, V/W and TAVO in turn),
//   each at its own loopback address, polled for 60 s (BENCH_PLANT_SECONDS
//   to change it; BENCH_PLANT_FAMILY=r, vw or tavo for a plant of one family). The emulator is its own process (the ampsim program), so
//   the CPU reported is the program's alone: its share of one core, the polls
//   per second of each channel against the 33.3 a 30 ms tick allows, and the
//   rate of the events the host receives.
// - BM_PlantAgainstBarePoller: in one run, against the same emulator and the
//   same amplifiers, the program's poll and a bare C poller (poll, sendto, and
//   recvfrom until nothing waits; no Qt, a process of its own) take turns
//   (BENCH_PLANT_ROUNDS rounds of BENCH_PLANT_ROUND_SECONDS each), at 10, 25,
//   50 and 99 amplifiers: both CPU shares (medians), the CPU per poll and the
//   ratio, so that the program's own work over what the system needs shows,
//   and how it grows with the amplifiers. Also the median of each round's
//   own ratio, which the machine's load drifting between rounds moves less,
//   and the part of the CPU per poll spent in each one's own code (user
//   time): the rest is the system's, which the number of calls moves.
// - BM_StatusConfirmationsOnACleanLink: 99 amplifiers of the emulator (in
//   this process) on a clean link, polled for BENCH_PLANT_SECONDS (default
//   20) once every status has been taken: the status requests per status
//   poll, which stays 1.000 when a steady plant costs no confirmation (a
//   status asked again at once, the same amplifier's status request
//   following its status request).
// - BM_RediscoveryOverSerial: 99 configured amplifiers of which none answers
//   on the serial line; one pass of the tick's look for them probes each with
//   a 100 ms wait. Reported: how long the pass takes, and the longest time the
//   user interface waited for its event loop meanwhile.
#include "BenchSupport.h"
#include "Clock.h"
#include "NetworkAlive.h"
#include "ProtocolFrame.h"
#include "SerialBus.h"
#include "UdpBus.h"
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
#include <algorithm>
#include <array>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// Points the control at the emulated plant on UDP and opens every amplifier of it.
clsProtocol &connectPlant(ocxTeranox &control, AlwaysAlive &alive, const QString &broadcast, quint16 ampPort,
                          int amplifiers)
{
    clsProtocol &proto = *control.ProtocollClass();
    proto.setNetworkAliveQuery(&alive);
    proto.setBroadcastAddress(broadcast);
    proto.setDefaultLocalPort(freePort());
    proto.setDefaultRemotePort(ampPort);
    control.setUseSocket(true);
    for (qint16 id = 1; id <= amplifiers; ++id) {
        control.AddDevice(id, modelOf(id));
        control.OpenDevice(id);
    }
    return proto;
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
    clsProtocol &proto = connectPlant(*control, alive, QStringLiteral("127.0.1.250"), ampPort, kAmplifiers);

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

namespace {

// What one turn of the bare poller measured.
struct BareTurn
{
    double cpu = 0;  // user and system seconds
    double user = 0; // of it, seconds in its own code
    double wall = 0; // seconds
    long polls = 0;  // requests sent
    long replies = 0;
};

// The bare poller: every 30 ms one request to each amplifier (a status every
// fifth, else a level-meter request, as the program's shared counter picks
// them), and between ticks every reply that waits, read at each wake-up. Runs
// in a child process for the seconds and writes its figures to `out`.
[[noreturn]] void runBarePoller(int out, const std::vector<sockaddr_in> &amplifiers,
                                const std::vector<QByteArray> &status, const std::vector<QByteArray> &levmon,
                                double seconds)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (fd < 0)
        _exit(1);
    const auto now = [] { return std::chrono::steady_clock::now(); };
    const auto start = now();
    const auto end = start + std::chrono::duration<double>(seconds);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    char buffer[2048];
    long polls = 0;
    long replies = 0;
    unsigned counter = 0;
    auto nextTick = start;
    while (now() < end) {
        for (size_t i = 0; i < amplifiers.size(); ++i) {
            const QByteArray &frame = (++counter % 5 == 0) ? status[i] : levmon[i];
            sendto(fd, frame.constData(), static_cast<size_t>(frame.size()), 0,
                   reinterpret_cast<const sockaddr *>(&amplifiers[i]), sizeof amplifiers[i]);
            ++polls;
        }
        nextTick += std::chrono::milliseconds(30);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - now()).count();
            if (left <= 0)
                break;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            while (recvfrom(fd, buffer, sizeof buffer, 0, nullptr, nullptr) >= 0)
                ++replies;
        }
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const auto seconds_of = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    BareTurn turn;
    turn.user = seconds_of(after.ru_utime) - seconds_of(before.ru_utime);
    turn.cpu = turn.user + seconds_of(after.ru_stime) - seconds_of(before.ru_stime);
    turn.wall = std::chrono::duration<double>(now() - start).count();
    turn.polls = polls;
    turn.replies = replies;
    (void)!write(out, &turn, sizeof turn);
    _exit(0);
}

// One turn of the bare poller against amplifiers 1 to n at `firstAddress` on.
BareTurn bareTurn(const QString &firstAddress, quint16 port, int n, double seconds)
{
    std::vector<sockaddr_in> amplifiers;
    std::vector<QByteArray> status;
    std::vector<QByteArray> levmon;
    const quint32 first = QHostAddress(firstAddress).toIPv4Address();
    for (int id = 1; id <= n; ++id) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(first + static_cast<quint32>(id - 1));
        amplifiers.push_back(a);
        status.push_back(ProtocolFrame::BuildFrame(static_cast<qint16>(id), 'S', QByteArray()));
        levmon.push_back(ProtocolFrame::BuildFrame(static_cast<qint16>(id), 'L', QByteArray()));
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        runBarePoller(pipeEnds[1], amplifiers, status, levmon, seconds);
    }
    close(pipeEnds[1]);
    BareTurn turn;
    if (child < 0 || read(pipeEnds[0], &turn, sizeof turn) != static_cast<ssize_t>(sizeof turn))
        turn = {};
    close(pipeEnds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return turn;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double spread(const std::vector<double> &v)
{
    if (v.empty())
        return 0;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return *hi - *lo;
}

} // namespace

// amplifiers: the size of the plant (ids 1 to amplifiers).
static void BM_PlantAgainstBarePoller(benchmark::State &state, int amplifiers)
{
    const int rounds = qEnvironmentVariableIsSet("BENCH_PLANT_ROUNDS")
                           ? qEnvironmentVariableIntValue("BENCH_PLANT_ROUNDS")
                           : 5;
    const double seconds = qEnvironmentVariableIsSet("BENCH_PLANT_ROUND_SECONDS")
                               ? qEnvironmentVariableIntValue("BENCH_PLANT_ROUND_SECONDS")
                               : 6;
    const QString first = QStringLiteral("127.0.2.1");
    const quint16 ampPort = freePort();
    QProcess emulator;
    const auto stopEmulator = qScopeGuard([&] {
        emulator.terminate();
        emulator.waitForFinished(2000);
    });
    if (!bench::startEmulatedPlant(emulator, QStringLiteral(AMPSIM_EXE), amplifiers, plantFamily(), first,
                                   QStringLiteral("127.0.2.250"), ampPort)) {
        state.SkipWithError("the emulator did not start");
        return;
    }
    AlwaysAlive alive;
    auto control = std::make_unique<ocxTeranox>();
    const auto closeQuickly = qScopeGuard([&] { destroyQuickly(control); });
    clsProtocol &proto = connectPlant(*control, alive, QStringLiteral("127.0.2.250"), ampPort, amplifiers);
    control->SetOnLine(true, true);
    if (!bench::waitForPlant(proto, *control, amplifiers)) {
        state.SkipWithError("not every amplifier was found");
        return;
    }
    platform::waitMs(2000);

    std::vector<double> programShare, bareShare, programUsPerPoll, bareUsPerPoll, programRate, bareRate, pairedRatio;
    std::vector<double> programUserUsPerPoll, bareUserUsPerPoll;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            // The program's turn: its own main loop, as the host runs it. Its
            // poll pauses during the bare poller's turn; the replies still on
            // their way when it pauses are taken in before that turn begins.
            control->RestartTimer();
            const qint32 sentBefore = control->PacketSent(100);
            const CpuTime cpuBefore = processCpu();
            QElapsedTimer clock;
            clock.start();
            QEventLoop loop;
            QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
            loop.exec();
            const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
            const CpuTime cpuAfter = processCpu();
            const qint32 polls = control->PacketSent(100) - sentBefore;
            control->StopTimer();
            platform::waitMs(300);
            const double cpu = cpuAfter.user - cpuBefore.user + cpuAfter.system - cpuBefore.system;
            programShare.push_back(100.0 * cpu / wall);
            programUsPerPoll.push_back(polls > 0 ? cpu * 1e6 / polls : 0);
            programUserUsPerPoll.push_back(polls > 0 ? (cpuAfter.user - cpuBefore.user) * 1e6 / polls : 0);
            programRate.push_back(polls / wall / amplifiers);

            const BareTurn bare = bareTurn(first, ampPort, amplifiers, seconds);
            bareShare.push_back(bare.wall > 0 ? 100.0 * bare.cpu / bare.wall : 0);
            // The two turns of a round follow each other: their ratio is
            // little moved by how busy the machine is from round to round.
            pairedRatio.push_back(bareShare.back() > 0 ? programShare.back() / bareShare.back() : 0);
            bareUsPerPoll.push_back(bare.polls > 0 ? bare.cpu * 1e6 / static_cast<double>(bare.polls) : 0);
            bareUserUsPerPoll.push_back(bare.polls > 0 ? bare.user * 1e6 / static_cast<double>(bare.polls) : 0);
            bareRate.push_back(bare.wall > 0 ? static_cast<double>(bare.polls) / bare.wall / amplifiers : 0);
        }
        state.SetIterationTime(2 * seconds * rounds);
    }
    control->RestartTimer();
    const double p = median(programShare);
    const double b = median(bareShare);
    state.counters["program_cpu_%"] = p;
    state.counters["bare_cpu_%"] = b;
    state.counters["ratio"] = b > 0 ? p / b : 0;
    state.counters["paired_ratio"] = median(pairedRatio);
    state.counters["program_us/poll"] = median(programUsPerPoll);
    state.counters["bare_us/poll"] = median(bareUsPerPoll);
    state.counters["program_user_us/poll"] = median(programUserUsPerPoll);
    state.counters["bare_user_us/poll"] = median(bareUserUsPerPoll);
    state.counters["program_polls/s/amp"] = median(programRate);
    state.counters["bare_polls/s/amp"] = median(bareRate);
    state.counters["timeouts"] = control->TimeoutReceived(100);
    std::printf("%2d amplifiers, %d rounds of %.0f s each, medians (spread): program %.2f %% (%.2f), bare poller "
                "%.2f %% (%.2f), ratio %.2f; ratio within a round %.2f (%.2f); CPU per poll: program %.1f us, "
                "bare %.1f us, of it in their own code: program %.1f us, bare %.1f us; polls/s per amplifier: "
                "program %.1f, bare %.1f\n",
                amplifiers, rounds, seconds, p, spread(programShare), b, spread(bareShare), b > 0 ? p / b : 0.0,
                median(pairedRatio), spread(pairedRatio),
                median(programUsPerPoll), median(bareUsPerPoll), median(programUserUsPerPoll),
                median(bareUserUsPerPoll), median(programRate), median(bareRate));
    std::fflush(stdout);
}
BENCHMARK_CAPTURE(BM_PlantAgainstBarePoller, 10, 10)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_PlantAgainstBarePoller, 25, 25)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_PlantAgainstBarePoller, 50, 50)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_PlantAgainstBarePoller, 99, kAmplifiers)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

static void BM_StatusConfirmationsOnACleanLink(benchmark::State &state)
{
    const int seconds = qEnvironmentVariableIsSet("BENCH_PLANT_SECONDS")
                            ? qEnvironmentVariableIntValue("BENCH_PLANT_SECONDS")
                            : 20;
    const quint16 ampPort = freePort();
    ampsim::UdpBus bus;
    for (qint16 id = 1; id <= kAmplifiers; ++id) {
        const ampsim::Family family = modelOf(id) == Real_Device_Model::REAL_MODEL_TAVO ? ampsim::Family::TAVO
                                      : modelOf(id) == Real_Device_Model::REAL_MODEL_V_Amplifier
                                          ? ampsim::Family::VW
                                          : ampsim::Family::RSeries;
        ampsim::Amplifier *amp = bus.addAmplifier(id, QHostAddress(QStringLiteral("127.0.2.%1").arg(id)), ampPort, family);
        if (!amp) {
            state.SkipWithError("an amplifier's address cannot be bound");
            return;
        }
        amp->live().enabled = true;
        amp->state().power = true;
    }
    if (!bus.listenForBroadcasts(QHostAddress(QStringLiteral("127.0.2.250")), ampPort)) {
        state.SkipWithError("the broadcast address cannot be bound");
        return;
    }
    AlwaysAlive alive;
    auto control = std::make_unique<ocxTeranox>();
    const auto closeQuickly = qScopeGuard([&] { destroyQuickly(control); });
    clsProtocol &proto = connectPlant(*control, alive, QStringLiteral("127.0.2.250"), ampPort, kAmplifiers);

    // A status request of an amplifier right after its own status request is
    // a status asked again to confirm one (the poll puts other requests
    // between two of its status polls).
    bool counting = false;
    qint64 statusRequests = 0;
    qint64 confirmations = 0;
    std::array<char, 256> lastLetter{};
    QObject::connect(&bus, &ampsim::UdpBus::requestSeen, [&](const ampsim::Request &r) {
        if (r.id < 0 || r.id > 255)
            return;
        char &last = lastLetter[static_cast<std::size_t>(r.id)];
        if (counting && r.command == 'S') {
            ++statusRequests;
            confirmations += last == 'S' ? 1 : 0;
        }
        last = r.command;
    });

    control->SetOnLine(true, true);
    if (!bench::waitForPlantRead(proto, *control, kAmplifiers)) {
        state.SkipWithError("not every amplifier was found");
        return;
    }
    for (auto _ : state) {
        counting = true;
        QElapsedTimer clock;
        clock.start();
        platform::waitMs(seconds * 1000);
        counting = false;
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    const qint64 polls = statusRequests - confirmations;
    state.counters["status_requests"] = static_cast<double>(statusRequests);
    state.counters["confirmations"] = static_cast<double>(confirmations);
    state.counters["status_requests/status_poll"] =
        polls > 0 ? static_cast<double>(statusRequests) / static_cast<double>(polls) : 0;
    std::printf("clean link, %d amplifiers: %lld status requests, %lld to confirm a status: %.3f per status poll\n",
                kAmplifiers, static_cast<long long>(statusRequests), static_cast<long long>(confirmations),
                polls > 0 ? static_cast<double>(statusRequests) / static_cast<double>(polls) : 0.0);
}
BENCHMARK(BM_StatusConfirmationsOnACleanLink)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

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
