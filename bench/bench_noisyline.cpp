// What the poll costs on the wire, clean and noisy: 99 emulated amplifiers of
// every family on one serial line in memory, on the fake clock, polled for a
// minute of its time. Side by side on a clean line and with one byte in a
// hundred bitten on the way to the PC: the frames the PC sends for each
// status poll (every request it makes, meters, statuses, the statuses asked
// again to confirm a difference and the occasional information), the status
// requests among them, and those asked again; and the frames by letter.
//
// Run: build/bin/bench_noisyline. BENCH_NOISY_SECONDS sets the minute.
#include "BenchSupport.h"
#include "Clock.h"
#include "LineNoise.h"
#include "ProtocolTestSupport.h"
#include "Timer.h"
#include "Wait.h"
#include "ocxTeranox.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr qint16 kAmplifiers = 99;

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

void BM_PollOnALine(benchmark::State &state, double flips)
{
    const int seconds = qEnvironmentVariableIsSet("BENCH_NOISY_SECONDS")
                            ? qEnvironmentVariableIntValue("BENCH_NOISY_SECONDS")
                            : 60;
    platform::FakeClock clock;
    FakeSerialControl line;
    ampsim::LineNoise noise;
    noise.flips = flips;
    noise.seed = 7;
    ampsim::LineNoiseFilter toPc(noise, 1);
    line.towardsPc = [&](const QByteArray &bytes) { return toPc.apply(bytes); };
    for (qint16 id = 1; id <= kAmplifiers; ++id) {
        ampsim::Amplifier &amp = line.addAmplifier(id, memberOf(id).family);
        amp.live().enabled = true;
        amp.state().power = true;
        if (memberOf(id).family == ampsim::Family::VW)
            amp.state().channels = 4;
    }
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
    clock.advance(20000); // every amplifier found and read

    const auto statusRequests = [&] {
        qint64 n = 0;
        for (const auto &a : line.amps)
            n += a->received('S');
        return n;
    };
    // A status request of an amplifier straight after its own status request
    // is the status asked again to confirm one: the poll puts other requests
    // between two of its status polls.
    std::array<char, 256> lastLetter{};
    qint64 again = 0;
    qint64 frames = 0;
    ampsim::wire::FrameCutter cutter;
    QMap<char, int> letters;
    for (auto _ : state) {
        const qint64 statusesBefore = statusRequests();
        line.written.clear();
        for (qint64 ms = 0; ms < seconds * 1000LL; ms += 500) {
            clock.advance(500);
            for (const QByteArray &bytes : line.written) {
                for (const QByteArray &frame : cutter.feed(bytes)) {
                    const ampsim::Request r = ampsim::wire::decode(frame);
                    ++frames;
                    ++letters[r.command];
                    if (r.id < 0 || r.id > 255)
                        continue;
                    char &last = lastLetter[static_cast<std::size_t>(r.id)];
                    again += r.command == 'S' && last == 'S' ? 1 : 0;
                    last = r.command;
                }
            }
            line.written.clear();
        }
        const qint64 statuses = statusRequests() - statusesBefore;
        for (auto it = letters.begin(); it != letters.end(); ++it)
            std::printf("%c=%d ", it.key(), it.value());
        std::printf("\n");
        std::printf("time-outs %lld of %lld requests\n", static_cast<long long>(control->ProtocollClass()->NumTimeOut(100)),
                    static_cast<long long>(control->ProtocollClass()->NumComandi(100)));
        const qint64 polls = statuses - again;
        state.counters["frames/status_poll"] = polls > 0 ? double(frames) / double(polls) : 0;
        state.counters["statuses/status_poll"] = polls > 0 ? double(statuses) / double(polls) : 0;
        state.counters["asked_again"] = double(again);
        std::printf("flips %.2f: %lld frames, %lld status requests (%lld asked again): %.3f frames and %.3f "
                    "status requests per status poll\n",
                    flips, static_cast<long long>(frames), static_cast<long long>(statuses),
                    static_cast<long long>(again), polls > 0 ? double(frames) / double(polls) : 0.0,
                    polls > 0 ? double(statuses) / double(polls) : 0.0);
    }
    control.reset();
}

BENCHMARK_CAPTURE(BM_PollOnALine, clean, 0.0)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_PollOnALine, flips1in100, 0.01)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
