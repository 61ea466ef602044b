// What the poll costs on the wire, clean and noisy, with readings that hold
// still and with readings that move as a working rack's do (the emulator's
// --moving: temperatures, meters, signals and loads wandering every second).
// 99 emulated amplifiers of every family, polled for a while once every one
// has been found and read:
// - BM_PollOnALine: on one serial line in memory, on the fake clock, for a
//   minute of its time (BENCH_NOISY_SECONDS);
// - BM_PollOverUdp: each at its own loopback address, on the real clock, for
//   20 s (BENCH_NOISY_UDP_SECONDS).
// Side by side, clean and with one byte in a hundred bitten on the way to the
// PC: the frames the PC sends for each status poll (every request it makes,
// meters, statuses, the statuses asked again to confirm a difference and the
// occasional information), the status requests among them, those asked
// again, and how often each amplifier's status is polled (the mean period,
// and the longest any amplifier waited); the reports of an amplifier lost,
// from On-Line on; and the frames by letter.
//
// Run: build/bin/bench_noisyline.
#include "BenchSupport.h"
#include "Clock.h"
#include "LineNoise.h"
#include "PlantOptions.h"
#include "ProtocolTestSupport.h"
#include "Timer.h"
#include "UdpBus.h"
#include "Wait.h"
#include "ocxTeranox.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>

namespace {

constexpr qint16 kAmplifiers = 99;

enum class Readings { Steady, Moving };

struct Member
{
    ampsim::Family family;
    Real_Device_Model model;
};

Member memberOf(qint16 id)
{
    switch (id % 3) {
    case 0: return {ampsim::Family::TAVO, Real_Device_Model::REAL_MODEL_TAVO};
    case 1: return {ampsim::Family::RSeries, Real_Device_Model::REAL_MODEL_R3_Amplifier};
    default: return {ampsim::Family::VW, Real_Device_Model::REAL_MODEL_V_Amplifier};
    }
}

// An emulated amplifier of the plant: live, switched on, as the demo has them.
void setUp(ampsim::Amplifier &amp)
{
    amp.live().enabled = true;
    amp.state().power = true;
    if (amp.family() == ampsim::Family::VW)
        amp.state().channels = 4;
}

int secondsFrom(const char *variable, int otherwise)
{
    return qEnvironmentVariableIsSet(variable) ? qEnvironmentVariableIntValue(variable) : otherwise;
}

// The requests the PC sent while counting, and when. A status request of an
// amplifier straight after its own status request is the status asked again
// to confirm one (the poll puts other requests between two of its status
// polls); any other is a status poll.
class Tally
{
public:
    void start(qint64 nowMs)
    {
        m_fromMs = nowMs;
        m_counting = true;
    }
    void stop(qint64 nowMs)
    {
        m_toMs = nowMs;
        m_counting = false;
    }
    void frame(const ampsim::Request &r, qint64 nowMs)
    {
        if (r.id < 0 || r.id > 255)
            return;
        char &last = m_lastLetter[static_cast<std::size_t>(r.id)];
        const bool again = r.command == 'S' && last == 'S';
        last = r.command;
        if (!m_counting)
            return;
        ++m_frames;
        ++m_letters[r.command];
        if (r.command != 'S')
            return;
        ++m_statuses;
        if (again)
            ++m_again;
        else
            m_polls[r.id].push_back(nowMs);
    }

    void report(benchmark::State &state, const char *link, Readings readings, double flips, qint64 timeouts,
                qint64 commands, int connected, int lost) const
    {
        const qint64 polls = m_statuses - m_again;
        const double windowS = static_cast<double>(m_toMs - m_fromMs) / 1000.0;
        // The longest any amplifier went without its status polled, the window's
        // edges counting as polls (an amplifier never polled waited all of it).
        qint64 longest = 0;
        for (qint16 id = 1; id <= kAmplifiers; ++id) {
            qint64 previous = m_fromMs;
            const auto it = m_polls.find(id);
            if (it != m_polls.end()) {
                for (qint64 at : it->second) {
                    longest = std::max(longest, at - previous);
                    previous = at;
                }
            }
            longest = std::max(longest, m_toMs - previous);
        }
        const double perPoll = polls > 0 ? double(m_statuses) / double(polls) : 0;
        const double framesPerPoll = polls > 0 ? double(m_frames) / double(polls) : 0;
        const double period = polls > 0 ? windowS * kAmplifiers / double(polls) : 0;
        state.counters["statuses/status_poll"] = perPoll;
        state.counters["frames/status_poll"] = framesPerPoll;
        state.counters["poll_period_s"] = period;
        state.counters["longest_wait_s"] = static_cast<double>(longest) / 1000.0;
        state.counters["asked_again"] = double(m_again);
        state.counters["timeouts"] = double(timeouts);
        state.counters["connected"] = connected;
        state.counters["reported_lost"] = lost;
        for (auto it = m_letters.begin(); it != m_letters.end(); ++it)
            std::printf("%c=%lld ", it->first, static_cast<long long>(it->second));
        std::printf("\n%s, flips %.2f, %s: %lld frames, %lld status requests (%lld asked again) in %.0f s: %.3f frames "
                    "and %.3f status requests per status poll, each amplifier polled every %.2f s (the longest "
                    "wait %.1f s); %lld time-outs of %lld requests; %d amplifiers connected, %d reports of one lost\n",
                    link, flips, readings == Readings::Moving ? "moving readings" : "steady readings", static_cast<long long>(m_frames),
                    static_cast<long long>(m_statuses), static_cast<long long>(m_again), windowS, framesPerPoll,
                    perPoll, period, static_cast<double>(longest) / 1000.0, static_cast<long long>(timeouts),
                    static_cast<long long>(commands), connected, lost);
    }

private:
    bool m_counting = false;
    qint64 m_fromMs = 0;
    qint64 m_toMs = 0;
    std::array<char, 256> m_lastLetter{};
    qint64 m_frames = 0;
    qint64 m_statuses = 0;
    qint64 m_again = 0;
    std::map<char, qint64> m_letters;
    std::map<qint16, std::vector<qint64>> m_polls;
};

int connected(ocxTeranox &control)
{
    int n = 0;
    for (qint16 id = 1; id <= kAmplifiers; ++id)
        n += control.IsConnected(id) ? 1 : 0;
    return n;
}

// Moves the readings of the plant one step a second from now on, as the
// emulator's --moving does; on the platform clock, fake or real.
class Wandering
{
public:
    Wandering(Readings readings, std::function<void(int step)> move)
    {
        if (readings != Readings::Moving)
            return;
        move(0);
        QObject::connect(&m_timer, &platform::Timer::timeout, [this, move] { move(++m_step); });
        m_timer.start(1000);
    }

private:
    platform::Timer m_timer;
    int m_step = 0;
};

void BM_PollOnALine(benchmark::State &state, Readings readings, double flips)
{
    const int seconds = secondsFrom("BENCH_NOISY_SECONDS", 60);
    platform::FakeClock clock;
    FakeSerialControl line;
    ampsim::LineNoise noise;
    noise.flips = flips;
    noise.seed = 7;
    ampsim::LineNoiseFilter toPc(noise, 1);
    line.towardsPc = [&](const QByteArray &bytes) { return toPc.apply(bytes); };
    for (qint16 id = 1; id <= kAmplifiers; ++id)
        setUp(line.addAmplifier(id, memberOf(id).family));
    const Wandering wandering(readings, [&line](int step) {
        for (const auto &amp : line.amps)
            ampsim::wander(*amp, step);
    });
    auto control = std::make_unique<ocxTeranox>();
    control->ProtocollClass()->setNewCom(&line);
    if (!control->CommPort(1)) {
        state.SkipWithError("the line cannot be opened");
        return;
    }
    line.inject("xxx"); // the serial channel is born with its first byte
    for (qint16 id = 1; id <= kAmplifiers; ++id) {
        control->AddDevice(id, memberOf(id).model);
        control->OpenDevice(id);
    }
    control->SetOnLine(true, true);
    int lost = 0;
    QObject::connect(control.get(), &ocxTeranox::DeviceNotConnected, [&lost] { ++lost; });

    Tally tally;
    ampsim::wire::FrameCutter cutter;
    // What the PC wrote since the last look, frame by frame, at the time of the look.
    const auto look = [&] {
        for (const QByteArray &bytes : line.written) {
            for (const QByteArray &frame : cutter.feed(bytes))
                tally.frame(ampsim::wire::decode(frame), clock.monotonicMs());
        }
        line.written.clear();
    };
    for (int ms = 0; ms < 20000; ms += 100) { // every amplifier found and read
        clock.advance(100);
        look();
    }
    const clsProtocol &proto = *control->ProtocollClass();
    const qint64 timeoutsBefore = proto.NumTimeOut(100);
    const qint64 requestsBefore = proto.NumComandi(100);
    for (auto _ : state) {
        tally.start(clock.monotonicMs());
        for (qint64 ms = 0; ms < seconds * 1000LL; ms += 100) {
            clock.advance(100);
            look();
        }
        tally.stop(clock.monotonicMs());
    }
    tally.report(state, "serial", readings, flips, proto.NumTimeOut(100) - timeoutsBefore,
                 proto.NumComandi(100) - requestsBefore, connected(*control), lost);
    control.reset();
}

void BM_PollOverUdp(benchmark::State &state, Readings readings, double flips)
{
    const int seconds = secondsFrom("BENCH_NOISY_UDP_SECONDS", 20);
    const quint16 port = bench::freePort();
    ampsim::UdpBus bus;
    for (qint16 id = 1; id <= kAmplifiers; ++id) {
        ampsim::Amplifier *amp =
            bus.addAmplifier(id, QHostAddress(QStringLiteral("127.0.3.%1").arg(id)), port, memberOf(id).family);
        if (!amp) {
            state.SkipWithError("an amplifier's address cannot be bound");
            return;
        }
        setUp(*amp);
    }
    if (!bus.listenForBroadcasts(QHostAddress(QStringLiteral("127.0.3.250")), port)) {
        state.SkipWithError("the broadcast address cannot be bound");
        return;
    }
    ampsim::DatagramNoise noise;
    noise.flips = flips;
    noise.seed = 7;
    bus.setNoise(noise);
    const Wandering wandering(readings, [&bus](int step) {
        for (qint16 id = 1; id <= kAmplifiers; ++id)
            ampsim::wander(*bus.amplifier(id), step);
    });

    bench::AlwaysAlive alive;
    auto control = std::make_unique<ocxTeranox>();
    const auto closeQuickly = qScopeGuard([&] {
        platform::FakeClock quick; // its closing pauses take no real time
        control.reset();
    });
    clsProtocol &proto = *control->ProtocollClass();
    proto.setNetworkAliveQuery(&alive);
    proto.setBroadcastAddress(QStringLiteral("127.0.3.250"));
    proto.setDefaultLocalPort(bench::freePort());
    proto.setDefaultRemotePort(port);
    control->setUseSocket(true);
    for (qint16 id = 1; id <= kAmplifiers; ++id) {
        control->AddDevice(id, memberOf(id).model);
        control->OpenDevice(id);
    }
    int lost = 0;
    QObject::connect(control.get(), &ocxTeranox::DeviceNotConnected, [&lost] { ++lost; });
    Tally tally;
    QObject::connect(&bus, &ampsim::UdpBus::requestSeen,
                     [&tally](const ampsim::Request &r) { tally.frame(r, platform::monotonicMs()); });

    control->SetOnLine(true, true);
    // On a noisy network some may not be found in time: the poll of those
    // that were is measured all the same, and `connected` tells how many.
    if (!bench::waitForPlantRead(proto, *control, kAmplifiers))
        platform::waitMs(5000);
    const qint64 timeoutsBefore = control->TimeoutReceived(100);
    const qint64 requestsBefore = control->PacketSent(100);
    for (auto _ : state) {
        tally.start(platform::monotonicMs());
        platform::waitMs(seconds * 1000LL);
        tally.stop(platform::monotonicMs());
        state.SetIterationTime(seconds);
    }
    tally.report(state, "udp", readings, flips, control->TimeoutReceived(100) - timeoutsBefore,
                 control->PacketSent(100) - requestsBefore, connected(*control), lost);
}

BENCHMARK_CAPTURE(BM_PollOnALine, steady_clean, Readings::Steady, 0.0)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_PollOnALine, moving_clean, Readings::Moving, 0.0)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_PollOnALine, steady_flips1in100, Readings::Steady, 0.01)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_PollOnALine, moving_flips1in100, Readings::Moving, 0.01)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_PollOverUdp, steady_clean, Readings::Steady, 0.0)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_PollOverUdp, moving_clean, Readings::Moving, 0.0)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_PollOverUdp, steady_flips1in100, Readings::Steady, 0.01)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_PollOverUdp, moving_flips1in100, Readings::Moving, 0.01)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
