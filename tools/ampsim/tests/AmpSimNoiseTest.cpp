/*
 * Disturbs the traffic between a PC and the emulated amplifiers and checks that each disturbance
 * comes at its set rate, in its set direction and the same way again for the same seed. The
 * filters are tested first on their own, over thousands of frames or draws, then inside the serial
 * and UDP buses as a program at the other end sees them. The UDP tests run on a fake clock that
 * the test advances, while the datagrams themselves cross real sockets. The last tests cover
 * amplifiers that join late and the command-line options that set all this up.
 */
#include "AmpWire.h"
#include "Amplifier.h"
#include "Clock.h"
#include "LineNoise.h"
#include "PlantOptions.h"
#include "SerialBus.h"
#include "SerialControl.h"
#include "TestEnv.h"
#include "UdpBus.h"
#include "UdpSocketControl.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <bit>
#include <functional>

using namespace ampsim;

namespace {

// A few thousand frames as they go over a line: replies of many ids, of
// different lengths, some with bytes that must be escaped.
QList<QByteArray> sampleFrames(int n)
{
    QList<QByteArray> frames;
    for (int i = 0; i < n; ++i) {
        // The ids run from 1 to 99 and then start again.
        const qint16 id = static_cast<qint16>(i % 99 + 1);
        // The multiplier makes the texts differ from frame to frame, and the padding keeps them at
        // twelve digits: frame 1 carries 7919 as 000000001EEF. Distinct frames matter where the
        // garbage check compares the list of recovered frames with this one.
        QByteArray params = "R0" + QByteArray::number(i * 7919, 16).rightJustified(12, '0');
        if (i % 5 == 0)
            params.append("\x02\x1B{");
        frames.append(wire::encode(id, i % 3 ? 'S' : 'v', params));
    }
    return frames;
}

QByteArray joined(const QList<QByteArray> &frames)
{
    QByteArray all;
    for (const QByteArray &f : frames)
        all += f;
    return all;
}

// True when part can be had from whole by leaving bytes out. Taking the earliest match for each
// byte is enough, since it leaves the most room for the rest: "ac" is found in "abc" at 0 and 2.
bool isSubsequence(const QByteArray &part, const QByteArray &whole)
{
    qsizetype at = 0;
    for (char c : part) {
        at = whole.indexOf(c, at);
        if (at < 0)
            return false;
        // Steps past the matched byte, so that one byte of whole cannot stand for two of part.
        ++at;
    }
    return true;
}

} // namespace

TEST(LineNoise, SeededRepeatableAndCleanAtZero)
{
    const QList<QByteArray> frames = sampleFrames(3000);
    const QByteArray clean = joined(frames);
    // The garbage rate is per frame, while flips and drops are per byte.
    const LineNoise noisy{.flips = 0.01, .drops = 0.01, .garbage = 0.1, .seed = 5};

    // However the bytes come in pieces, the same seed gives the same line.
    LineNoiseFilter whole(noisy), byFrame(noisy), again(noisy), otherSeed(LineNoise{.flips = 0.01, .drops = 0.01, .garbage = 0.1, .seed = 6}),
        otherStream(noisy, 1);
    // One filter gets the whole line in a single call and the other gets it frame by frame. Equal
    // output shows that the random draws follow the bytes and not the calls, which matters because
    // a real port delivers data in pieces of no fixed size.
    const QByteArray once = whole.apply(clean);
    QByteArray pieces;
    for (const QByteArray &f : frames)
        pieces += byFrame.apply(f);
    EXPECT_EQ(once, pieces);
    EXPECT_EQ(once, again.apply(clean));
    EXPECT_NE(once, clean);
    EXPECT_NE(once, otherSeed.apply(clean));
    EXPECT_NE(once, otherStream.apply(clean)) << "the two ways of a line draw apart";

    // Rates of 0 change nothing, whatever else is set.
    for (const LineNoise &quiet : {LineNoise{}, LineNoise{.towards = Towards::Both, .seed = 99}}) {
        LineNoiseFilter filter(quiet);
        QByteArray out;
        for (const QByteArray &f : frames)
            out += filter.apply(f);
        EXPECT_EQ(out, clean);
        EXPECT_EQ(filter.counts().total(), 0);
    }
}

// Each case turns on one kind of noise and checks its rate, its own count and what it did to the
// bytes. That the other kinds stay at zero is checked once for all cases in the loop.
TEST(LineNoise, EachKindAtItsRateAndNothingElse)
{
    const QList<QByteArray> frames = sampleFrames(4000);
    const QByteArray clean = joined(frames);
    const double bytes = static_cast<double>(clean.size());
    struct Case
    {
        const char *name;
        LineNoise noise;
        double expected;                       // how many of the kind, on average
        // Points to the counter the case is about, so the loop can compare it without knowing
        // which kind it is.
        int LineNoiseCounts::*count;
        std::function<void(const QByteArray &out, const LineNoiseCounts &)> check;
    };
    const Case cases[] = {
        {"flips 1/100", {.flips = 0.01, .seed = 3}, bytes * 0.01, &LineNoiseCounts::flips,
         [&](const QByteArray &out, const LineNoiseCounts &c) {
             // The bytes are compared by position below, which is only meaningful when both lines
             // have the same length.
             ASSERT_EQ(out.size(), clean.size());
             int changed = 0;
             for (qsizetype i = 0; i < out.size(); ++i) {
                 // The exclusive or leaves a 1 at each changed bit, so a popcount of 1 means a
                 // single flipped bit.
                 const auto diff = static_cast<quint8>(out[i] ^ clean[i]);
                 if (diff) {
                     ++changed;
                     EXPECT_EQ(std::popcount(diff), 1) << "one bit of a byte, at " << i;
                 }
             }
             // As many bytes differ as flips were counted, so no byte was hit twice and no flip
             // went uncounted.
             EXPECT_EQ(changed, c.flips);
         }},
        {"drops 1/100", {.drops = 0.01, .seed = 3}, bytes * 0.01, &LineNoiseCounts::drops,
         [&](const QByteArray &out, const LineNoiseCounts &c) {
             EXPECT_EQ(out.size(), clean.size() - c.drops);
             EXPECT_TRUE(isSubsequence(out, clean)) << "only lost, nothing changed";
         }},
        {"garbage 1 frame in 10", {.garbage = 0.1, .seed = 3}, frames.size() * 0.1, &LineNoiseCounts::garbageRuns,
         [&](const QByteArray &out, const LineNoiseCounts &c) {
             EXPECT_EQ(out.size(), clean.size() + c.garbageBytes);
             // Together with the next line this bounds a run of garbage at one to eight bytes on
             // average, and rules out runs counted without any bytes.
             EXPECT_GE(c.garbageBytes, c.garbageRuns);
             EXPECT_LE(c.garbageBytes, 8 * c.garbageRuns);
             EXPECT_TRUE(isSubsequence(clean, out)) << "only added, nothing changed";
             EXPECT_GT(out.count('\x02'), clean.count('\x02')) << "garbage that looks like a frame's start";
             EXPECT_GT(out.count('\x03'), clean.count('\x03')) << "and like its end";
             // Between frames: every frame is still whole on the line, and
             // what the garbage adds is cut as bad frames at most.
             wire::FrameCutter cutter;
             QList<QByteArray> good;
             for (const QByteArray &f : cutter.feed(out)) {
                 // Garbage can hold start and end bytes and so be cut into frames of its own. Only
                 // frames with a good checksum that were really sent are kept, and these must be
                 // the full list in its order.
                 if (wire::decode(f).checksumOk && frames.contains(f))
                     good.append(f);
             }
             EXPECT_EQ(good, frames);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LineNoiseFilter filter(c.noise);
        const QByteArray out = filter.apply(clean);
        const LineNoiseCounts counts = filter.counts();
        // The allowance is 15 percent either way: with 4000 frames and a rate of 0.1, between 340
        // and 460 runs of garbage pass.
        EXPECT_NEAR(counts.*c.count, c.expected, c.expected * 0.15);
        // The total counts runs of garbage and not their bytes, or the garbage case would fail
        // here.
        EXPECT_EQ(counts.total(), counts.*c.count) << "no other kind";
        c.check(out, counts);
    }
}

TEST(DatagramNoise, EachKindAtItsRate)
{
    const DatagramNoise noise{.late = 0.05, .lateMinMs = 600, .lateMaxMs = 2000, .doubled = 0.1, .reordered = 0.2,
                              .stray = 0.02, .crossed = 0.3, .seed = 11};
    // The third filter has a delay and a seed but every rate at 0, and must therefore count as
    // inactive.
    DatagramNoiseFilter filter(noise), again(noise), quiet(DatagramNoise{.lateMinMs = 5, .seed = 11});
    EXPECT_TRUE(filter.active());
    EXPECT_FALSE(quiet.active());
    constexpr int n = 5000;
    DatagramNoiseCounts seen;
    // Starts above any delay that can be drawn, so the first late datagram replaces it.
    int shortest = 1 << 30, longest = 0;
    for (int i = 0; i < n; ++i) {
        const DatagramFate f = filter.draw();
        const DatagramFate g = again.draw();
        // All five fields are compared at every draw, so two filters that drift apart are caught
        // at the first difference.
        ASSERT_EQ(std::tie(f.lateMs, f.doubled, f.reordered, f.stray, f.crossed),
                  std::tie(g.lateMs, g.doubled, g.reordered, g.stray, g.crossed))
            << "the same seed, the same fates";
        // A delay of 0 stands for a datagram that is not late.
        if (f.lateMs > 0) {
            ++seen.late;
            shortest = std::min(shortest, f.lateMs);
            longest = std::max(longest, f.lateMs);
        }
        seen.doubled += f.doubled;
        seen.reordered += f.reordered;
        seen.strays += f.stray;
        seen.crossed += f.crossed;
        const DatagramFate none = quiet.draw();
        EXPECT_FALSE(none.lateMs || none.doubled || none.reordered || none.stray || none.crossed);
    }
    // Rarer kinds scatter more in proportion and get a wider allowance: 250 late ones may be off
    // by 50, 100 strays by 30, but 1000 reordered ones by only 150.
    EXPECT_NEAR(seen.late, n * 0.05, n * 0.05 * 0.2);
    EXPECT_NEAR(seen.doubled, n * 0.1, n * 0.1 * 0.15);
    EXPECT_NEAR(seen.reordered, n * 0.2, n * 0.2 * 0.15);
    EXPECT_NEAR(seen.strays, n * 0.02, n * 0.02 * 0.3);
    EXPECT_NEAR(seen.crossed, n * 0.3, n * 0.3 * 0.15);
    // Beyond the limits themselves, these four lines ask for delays near both ends. Some 250 draws
    // over 600 to 2000 ms should come within 100 ms of each, and a filter using only part of the
    // range would fail.
    EXPECT_GE(shortest, 600);
    EXPECT_LT(shortest, 700);
    EXPECT_LE(longest, 2000);
    EXPECT_GT(longest, 1900);
}

// Sends the same requests over a serial line with noise towards the PC, towards the amplifiers and
// both ways, and checks that the quiet direction stays untouched byte for byte.
TEST(SerialBus, NoiseGoesTheWaySet)
{
    const QByteArray request = wire::encode(1, 'S', "");
    const QByteArray reply = wire::encode(1, 'S', "R0STATUS");
    constexpr int requests = 60;
    for (const Towards way : {Towards::Pc, Towards::Amplifiers, Towards::Both}) {
        SCOPED_TRACE(static_cast<int>(way));
        SerialBus bus;
        ASSERT_TRUE(bus.isOpen());
        Amplifier &amp = bus.addAmplifier(1);
        bus.setNoise(LineNoise{.flips = 0.03, .towards = way, .seed = 2});
        // This leads port 9 to the bus's device and has to be set before the port is opened.
        testenv::ScopedEnv port("CORVANTA_COM9", bus.devicePath().toLocal8Bit());
        platform::SerialControl com;
        ASSERT_TRUE(com.setCommPort(9));
        ASSERT_TRUE(com.setSettings(QStringLiteral("19200,n,8,1")));
        ASSERT_TRUE(com.setPortOpen(true)) << com.lastErrorString().toStdString();

        QByteArray sent, got;
        // All 60 requests go out in one write, so the bus has to cut the frames itself.
        for (int i = 0; i < requests; ++i)
            sent += request;
        ASSERT_TRUE(com.Output(sent));
        // Flips keep the length: every answer is whole in bytes once here.
        ASSERT_TRUE(platform::waitUntil([&] {
            // Input is drained on every pass, and the wait ends only when the bus has seen every
            // byte sent and every answered request has come back in full length. It counts the
            // requests the amplifier heard, because with noise on that way there are fewer than
            // 60.
            if (com.InBufferCount() > 0)
                got += com.Input();
            return bus.rawReceived().size() == sent.size() && got.size() == amp.receivedTotal() * reply.size();
        }, 5000)) << bus.rawReceived().size() << " " << got.size();

        const LineNoiseCounts toPc = bus.noiseCounts(Towards::Pc);
        const LineNoiseCounts toAmps = bus.noiseCounts(Towards::Amplifiers);
        EXPECT_EQ(bus.noiseCounts(Towards::Both).flips, toPc.flips + toAmps.flips);
        // The raw record is taken before the noise is applied, so it matches what was sent even
        // when the amplifiers heard something else.
        EXPECT_EQ(bus.rawReceived(), sent) << "the requests as the program wrote them";
        if (noiseGoes(way, Towards::Amplifiers)) {
            EXPECT_GT(toAmps.flips, 0);
            EXPECT_LT(amp.receivedTotal(), requests) << "bitten requests go unanswered";
            // A request spoilt on the way is counted as a bad frame by the bus instead of reaching
            // the amplifier.
            EXPECT_GT(bus.badFrames(), 0);
        } else {
            EXPECT_EQ(toAmps.total(), 0);
            EXPECT_EQ(amp.receivedTotal(), requests);
            EXPECT_EQ(bus.badFrames(), 0);
        }
        // Built from the number of requests heard, not sent, so that lost requests are not
        // mistaken for spoilt replies.
        QByteArray cleanReplies;
        for (int i = 0; i < amp.receivedTotal(); ++i)
            cleanReplies += reply;
        if (noiseGoes(way, Towards::Pc)) {
            EXPECT_GT(toPc.flips, 0);
            EXPECT_NE(got, cleanReplies);
        } else {
            EXPECT_EQ(toPc.total(), 0);
            EXPECT_EQ(got, cleanReplies);
        }
    }
}

namespace {

// Three emulated amplifiers on UDP and the PC as a plain socket on loopback,
// on a clock that moves only when told to: a late datagram is not there
// until its time, and there at once when it comes.
class NoisyUdp
{
public:
    // Each amplifier has a loopback address of its own and all share one port, so a sender is told
    // apart by its address. The PC's socket binds to port 0 and lets the system choose.
    NoisyUdp()
    {
        // Fake time must stand still by itself, or the checks one millisecond before a delay ends
        // could not hold.
        clock.setAutoAdvance(false);
        port = testenv::freeUdpPort();
        a4 = bus.addAmplifier(4, QHostAddress(QStringLiteral("127.0.0.14")), port);
        a5 = bus.addAmplifier(5, QHostAddress(QStringLiteral("127.0.0.15")), port);
        a6 = bus.addAmplifier(6, QHostAddress(QStringLiteral("127.0.0.16")), port);
        pc.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    }

    bool ready() const { return a4 && a5 && a6 && pc.state() == QAbstractSocket::BoundState; }

    // The address and the id are given separately, so a request can go to one amplifier's address
    // while carrying the id of another or of everyone. The last part of the address is 10 + to,
    // which is 14 for amplifier 4.
    void ask(qint16 to, qint16 id, char command, const QByteArray &params = {})
    {
        pc.writeDatagram(wire::encode(id, command, params), QHostAddress(QStringLiteral("127.0.0.%1").arg(10 + to)), port);
    }
    // Lets the bus take in what was sent to it (real sockets, real time).
    static bool pumpUntil(const std::function<bool()> &done)
    {
        // The limit of five seconds runs on real time, since the fake clock does not move while
        // sockets deliver.
        QElapsedTimer guard;
        guard.start();
        while (!done()) {
            if (guard.elapsed() > 5000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // The sender is kept in the form endpointOf gives, so the two can be compared as text.
    struct Got
    {
        QString from;
        QByteArray bytes;
    };
    // What has reached the PC so far, in order.
    QList<Got> take(QUdpSocket *socket = nullptr)
    {
        // Reads what is there and does not wait. An empty list therefore means nothing has been
        // sent by the current fake time, which the tests of held and late datagrams rely on.
        QUdpSocket &s = socket ? *socket : pc;
        QList<Got> out;
        while (s.hasPendingDatagrams()) {
            const QNetworkDatagram d = s.receiveDatagram();
            out.append({platform::UdpSocketControl::endpointId(d.senderAddress(), static_cast<quint16>(d.senderPort())),
                        d.data()});
        }
        return out;
    }
    // What came back at once to a status request to amplifier `id`, once it took it in.
    QList<Got> exchange(qint16 id)
    {
        // Meant for amplifiers 4 and 5 only: any other id would wait on amplifier 5's count.
        Amplifier *amp = id == 4 ? a4 : a5;
        // The count is compared with its value before the request, so the method can be called
        // repeatedly on the same amplifier.
        const int before = amp->receivedTotal();
        ask(id, id, 'S');
        if (!pumpUntil([&] { return amp->receivedTotal() > before; })) {
            ADD_FAILURE() << "amplifier " << id << " never took the request";
            return {};
        }
        return take();
    }
    // The status request is answered with a status text, the other commands used here with the
    // single byte 0x06.
    static QByteArray replyOf(qint16 id, char command)
    {
        return wire::encode(id, command, command == 'S' ? QByteArray("R0STATUS") : QByteArray(1, '\x06'));
    }

    // Declared before the bus and the amplifiers' pointers, so the clock exists before the bus is
    // built and is destroyed after it.
    platform::FakeClock clock;
    UdpBus bus;
    quint16 port = 0;
    Amplifier *a4 = nullptr;
    Amplifier *a5 = nullptr;
    Amplifier *a6 = nullptr;
    QUdpSocket pc;
};

} // namespace

TEST(UdpBus, NoiseSeenByAPlainSocket)
{
    using Check = std::function<void(NoisyUdp &)>;
    // Makes a condition for pumpUntil that holds once the amplifier has heard n requests since it
    // was added. It counts earlier requests too, so a second wait in the same case needs the
    // running total.
    const auto answered = [](Amplifier *a, int n) { return [a, n] { return a->receivedTotal() >= n; }; };
    struct Case
    {
        const char *name;
        DatagramNoise noise;
        Check run;
    };
    const Case cases[] = {
        {"clean", {}, [&](NoisyUdp &u) {
             const auto got = u.exchange(4);
             ASSERT_EQ(got.size(), 1);
             EXPECT_EQ(got[0].from, u.bus.endpointOf(4));
             EXPECT_EQ(got[0].bytes, u.replyOf(4, 'S'));
         }},
        {"every reply 700 ms late", {.late = 1.0}, [&](NoisyUdp &u) {
             // With only the rate set, the delay is the default 700 ms. The reply is absent at 699
             // and there at 700.
             EXPECT_TRUE(u.exchange(4).isEmpty());
             u.clock.advance(699);
             EXPECT_TRUE(u.take().isEmpty());
             u.clock.advance(1);
             const auto got = u.take();
             ASSERT_EQ(got.size(), 1);
             EXPECT_EQ(got[0].bytes, u.replyOf(4, 'S'));
             EXPECT_EQ(u.bus.noiseCounts(Towards::Pc).late, 1);
         }},
        {"replies 600-2000 ms late", {.late = 1.0, .lateMinMs = 600, .lateMaxMs = 2000}, [&](NoisyUdp &u) {
             constexpr int n = 30;
             for (int i = 0; i < n; ++i)
                 u.ask(4, 4, 'S');
             ASSERT_TRUE(u.pumpUntil(answered(u.a4, n)));
             // One millisecond short of the shortest delay, when none of the 30 replies may have
             // come.
             u.clock.advance(599);
             EXPECT_TRUE(u.take().isEmpty());
             int early = 0, arrived = 0;
             // The clock starts this loop at 599, so after the pass for t it stands at t + 99. The
             // last pass ends at 2099, beyond the longest delay, and all 30 must have arrived.
             for (int t = 600; t <= 2000; t += 100) {
                 u.clock.advance(100);
                 arrived += static_cast<int>(u.take().size());
                 // The last pass counted here is t = 1200, with the clock at 1299. Some replies
                 // but not all must be in by then, so delays all at one end of the range would
                 // fail.
                 if (t < 1300)
                     early = arrived;
             }
             EXPECT_EQ(arrived, n);
             EXPECT_GT(early, 0);
             EXPECT_LT(early, n) << "spread over the range";
         }},
        {"doubled", {.doubled = 1.0}, [&](NoisyUdp &u) {
             u.ask(4, 4, 'S');
             u.ask(4, 4, 'v', "10A");
             ASSERT_TRUE(u.pumpUntil(answered(u.a4, 2)));
             const auto got = u.take();
             // Each copy follows its original directly: two status replies, then two for 'v'.
             ASSERT_EQ(got.size(), 4);
             for (int i = 0; i < 4; ++i)
                 EXPECT_EQ(got[i].bytes, u.replyOf(4, i < 2 ? 'S' : 'v'));
             // Counts the replies that were doubled, not the four datagrams.
             EXPECT_EQ(u.bus.noiseCounts(Towards::Pc).doubled, 2);
         }},
        {"reordered", {.reordered = 1.0}, [&](NoisyUdp &u) {
             // A reordered reply is held until the next one on the same path has gone, and then
             // follows it. Here 'v' goes first and releases the status reply.
             EXPECT_TRUE(u.exchange(4).isEmpty()) << "held back";
             u.ask(4, 4, 'v', "10A");
             ASSERT_TRUE(u.pumpUntil(answered(u.a4, 2)));
             const auto got = u.take();
             ASSERT_EQ(got.size(), 2);
             EXPECT_EQ(got[0].bytes, u.replyOf(4, 'v'));
             EXPECT_EQ(got[1].bytes, u.replyOf(4, 'S'));
             // The reply of amplifier 5 is held although amplifier 4 has already sent, because
             // each path keeps its own held reply.
             EXPECT_TRUE(u.exchange(5).isEmpty()) << "each amplifier's path on its own";
             EXPECT_EQ(u.a5->receivedTotal(), 1);
             // The two status replies were held; the 'v' that overtook one is not counted as
             // reordered.
             EXPECT_EQ(u.bus.noiseCounts(Towards::Pc).reordered, 2);
         }},
        {"a reordered reply with none after it goes when its hold time is up",
         {.lateMinMs = 1500, .lateMaxMs = 1500, .reordered = 1.0}, [&](NoisyUdp &u) {
             EXPECT_TRUE(u.exchange(4).isEmpty());
             u.clock.advance(1499);
             EXPECT_TRUE(u.take().isEmpty()) << "held";
             u.clock.advance(1);
             auto got = u.take();
             ASSERT_EQ(got.size(), 1);
             EXPECT_EQ(got[0].bytes, u.replyOf(4, 'S'));
             // Held again and overtaken: the hold time of that one is not
             // the next one's.
             EXPECT_TRUE(u.exchange(4).isEmpty());
             // This reply was held at 1500 ms on the fake clock and would go by itself at 3000.
             // The 'v' at 2500 overtakes it and sends it on early.
             u.clock.advance(1000);
             u.ask(4, 4, 'v', "10A");
             ASSERT_TRUE(u.pumpUntil(answered(u.a4, 3)));
             got = u.take();
             ASSERT_EQ(got.size(), 2);
             EXPECT_EQ(got[0].bytes, u.replyOf(4, 'v'));
             // Held at 2500, so due at 4000. The timer of the reply before it would fire at 3000
             // and must not release this one.
             EXPECT_TRUE(u.exchange(4).isEmpty()) << "the next one held";
             u.clock.advance(500);
             EXPECT_TRUE(u.take().isEmpty()) << "when the one before would have gone";
             u.clock.advance(999);
             EXPECT_TRUE(u.take().isEmpty());
             u.clock.advance(1);
             EXPECT_EQ(u.take().size(), 1);
             // Well past both hold times, no timer left over from an overtaken reply may send it a
             // second time.
             u.clock.advance(3000);
             EXPECT_TRUE(u.take().isEmpty()) << "each one sent once";
             EXPECT_EQ(u.bus.noiseCounts(Towards::Pc).reordered, 3);
         }},
        {"a stray", {.stray = 1.0}, [&](NoisyUdp &u) {
             const auto got = u.exchange(4);
             ASSERT_EQ(got.size(), 1);
             // A stray comes from the right address but another port, so only a check of the whole
             // endpoint notices it.
             EXPECT_TRUE(got[0].from.startsWith(QStringLiteral("127.0.0.14:")));
             EXPECT_NE(got[0].from, u.bus.endpointOf(4));
             EXPECT_EQ(got[0].bytes, u.replyOf(4, 'S'));
             EXPECT_EQ(u.bus.noiseCounts(Towards::Pc).strays, 1);
         }},
        {"a crossed sender", {.crossed = 1.0}, [&](NoisyUdp &u) {
             const auto got = u.exchange(4);
             ASSERT_EQ(got.size(), 1);
             // The sender is the next amplifier's endpoint, while the bytes still carry amplifier
             // 4's id.
             EXPECT_EQ(got[0].from, u.bus.endpointOf(5));
             EXPECT_EQ(got[0].bytes, u.replyOf(4, 'S')) << "amplifier 4's reply";
             EXPECT_EQ(u.bus.noiseCounts(Towards::Pc).crossed, 1);
         }},
        {"one stray, then one crossed through a chosen amplifier", {}, [&](NoisyUdp &u) {
             // Queued fates are used up one per reply in the order queued, and work with all noise
             // rates at 0. The third exchange finds none left and is clean.
             u.bus.queueReplyFate(4, DatagramFate{.stray = true});
             u.bus.queueReplyFate(4, DatagramFate{.crossed = true, .via = 6});
             auto got = u.exchange(4);
             ASSERT_EQ(got.size(), 1);
             EXPECT_TRUE(got[0].from.startsWith(QStringLiteral("127.0.0.14:")));
             EXPECT_NE(got[0].from, u.bus.endpointOf(4));
             got = u.exchange(4);
             ASSERT_EQ(got.size(), 1);
             EXPECT_EQ(got[0].from, u.bus.endpointOf(6));
             EXPECT_EQ(got[0].bytes, u.replyOf(4, 'S'));
             got = u.exchange(4);
             ASSERT_EQ(got.size(), 1);
             EXPECT_EQ(got[0].from, u.bus.endpointOf(4)) << "then clean again";
             EXPECT_EQ(u.bus.noiseCounts(Towards::Pc).total(), 2);
         }},
        {"every byte bitten", {.flips = 1.0}, [&](NoisyUdp &u) {
             const auto got = u.exchange(4);
             ASSERT_EQ(got.size(), 1);
             const QByteArray clean = u.replyOf(4, 'S');
             ASSERT_EQ(got[0].bytes.size(), clean.size());
             for (qsizetype i = 0; i < clean.size(); ++i) {
                 const auto diff = static_cast<quint8>(got[0].bytes[i] ^ clean[i]);
                 EXPECT_EQ(std::popcount(diff), 1) << "one bit of byte " << i;
             }
             // Every byte had a rate of 1.0, so the count equals the length of the reply.
             EXPECT_EQ(u.bus.noiseCounts(Towards::Pc).flips, clean.size());
         }},
        {"requests bitten", {.flips = 1.0, .towards = Towards::Amplifiers}, [&](NoisyUdp &u) {
             u.ask(4, 4, 'S');
             // Waits on the noise count, because the amplifier never counts a spoilt request and a
             // wait on it would run into the time limit.
             ASSERT_TRUE(u.pumpUntil([&] { return u.bus.noiseCounts(Towards::Amplifiers).flips > 0; }));
             EXPECT_EQ(u.a4->receivedTotal(), 0) << "a bitten request is not heard as one";
         }},
        {"requests 700 ms late", {.late = 1.0, .towards = Towards::Amplifiers}, [&](NoisyUdp &u) {
             u.ask(4, 4, 'S');
             // Time may be advanced only after the bus has taken the request in, since the delay
             // starts then and not when the PC sends.
             ASSERT_TRUE(u.pumpUntil([&] { return u.bus.noiseCounts(Towards::Amplifiers).late == 1; }));
             u.clock.advance(699);
             EXPECT_EQ(u.a4->receivedTotal(), 0);
             u.clock.advance(1);
             // Advancing the clock delivers the request within the call, so no pumping of the
             // sockets is needed before this check.
             EXPECT_EQ(u.a4->receivedTotal(), 1);
             EXPECT_EQ(u.take().size(), 1);
         }},
        {"requests doubled", {.doubled = 1.0, .towards = Towards::Amplifiers}, [&](NoisyUdp &u) {
             u.ask(4, 4, 'v', "10A");
             ASSERT_TRUE(u.pumpUntil(answered(u.a4, 2)));
             // The copy is a full request to the amplifier, carried out and answered a second
             // time.
             EXPECT_EQ(u.a4->received('v'), 2);
             EXPECT_EQ(u.take().size(), 2);
         }},
        {"requests reordered", {.reordered = 1.0, .towards = Towards::Amplifiers}, [&](NoisyUdp &u) {
             u.ask(4, 4, 'S');
             ASSERT_TRUE(u.pumpUntil([&] { return u.bus.noiseCounts(Towards::Amplifiers).reordered == 1; }));
             EXPECT_EQ(u.a4->receivedTotal(), 0);
             u.ask(4, 4, 'v', "10A");
             ASSERT_TRUE(u.pumpUntil(answered(u.a4, 2)));
             const QList<Request> heard = u.a4->requests();
             // The request sent second is heard first, since the held one waits for it.
             EXPECT_EQ(heard[0].command, 'v');
             EXPECT_EQ(heard[1].command, 'S');
         }},
        {"a request to everyone heard by the next amplifier",
         {.crossed = 1.0, .towards = Towards::Amplifiers}, [&](NoisyUdp &u) {
             // The datagram goes to amplifier 4's address with the id for everyone. Crossing hands
             // it to amplifier 5, which accepts that id and answers under its own.
             u.ask(4, 255, 'S');
             ASSERT_TRUE(u.pumpUntil(answered(u.a5, 1)));
             EXPECT_EQ(u.a4->receivedTotal(), 0);
             const auto got = u.take();
             ASSERT_EQ(got.size(), 1);
             EXPECT_EQ(got[0].from, u.bus.endpointOf(5));
             EXPECT_EQ(got[0].bytes, u.replyOf(5, 'S'));
         }},
        {"doubled both ways", {.doubled = 1.0, .towards = Towards::Both}, [&](NoisyUdp &u) {
             u.ask(4, 4, 'S');
             ASSERT_TRUE(u.pumpUntil(answered(u.a4, 2)));
             // One request becomes two, the amplifier answers both, and each answer is doubled: 1
             // x 2 x 2 = 4. That is one doubling on the way out and two on the way back.
             EXPECT_EQ(u.take().size(), 4);
             EXPECT_EQ(u.bus.noiseCounts(Towards::Pc).doubled, 2);
             EXPECT_EQ(u.bus.noiseCounts(Towards::Amplifiers).doubled, 1);
             EXPECT_EQ(u.bus.noiseCounts(Towards::Both).doubled, 3);
         }},
        {"an amplifier that joins late", {}, [&](NoisyUdp &u) {
             // Requests before the join time are counted as unheard, which gives the test
             // something to wait for when no answer comes.
             u.a4->setJoinAfter(1000);
             u.ask(4, 4, 'S');
             ASSERT_TRUE(u.pumpUntil([&] { return u.a4->unheard() == 1; }));
             u.clock.advance(999);
             u.ask(4, 4, 'S');
             ASSERT_TRUE(u.pumpUntil([&] { return u.a4->unheard() == 2; }));
             EXPECT_TRUE(u.take().isEmpty());
             EXPECT_EQ(u.a4->receivedTotal(), 0) << "not on the network: heard nothing";
             u.clock.advance(1);
             EXPECT_EQ(u.exchange(4).size(), 1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new bus, clock and socket for each case keep held datagrams and counts from reaching
        // the next one.
        NoisyUdp u;
        ASSERT_TRUE(u.ready());
        // Set only now, so the amplifiers are already on the bus when the noise starts.
        u.bus.setNoise(c.noise);
        c.run(u);
        // The other way stays clean.
        if (c.noise.towards == Towards::Pc) {
            EXPECT_EQ(u.bus.noiseCounts(Towards::Amplifiers).total(), 0);
        }
        if (c.noise.towards == Towards::Amplifiers) {
            EXPECT_EQ(u.bus.noiseCounts(Towards::Pc).total(), 0);
        }
    }
}

TEST(Amplifier, JoinsLate)
{
    // Made before the amplifiers, because their join times are measured on it.
    platform::FakeClock clock;
    const Request status = wire::decode(wire::encode(2, 'S', ""));
    PlantOptions plant;
    QString why;
    // The option names amplifier 2 only, so amplifier 1, set up from the same options, is there
    // from the start.
    ASSERT_TRUE(readPlantOptions({QStringLiteral("--ids"), QStringLiteral("1,2"), QStringLiteral("--join-late"),
                                  QStringLiteral("2=1500")},
                                 plant, &why))
        << why.toStdString();
    Amplifier late(2, Family::TAVO), onTime(1, Family::TAVO), byTest(2, Family::VW);
    plant.setUp(late);
    plant.setUp(onTime);
    byTest.setJoinAfter(60000);

    EXPECT_TRUE(onTime.joined());
    EXPECT_FALSE(late.joined());
    EXPECT_TRUE(late.handle(status).isEmpty());
    EXPECT_TRUE(late.handle(wire::decode(wire::encode(255, 'v', "10A"))).isEmpty()) << "nor a broadcast";
    EXPECT_EQ(late.state().volume[0], 0) << "and it did nothing of it";
    // The status request and the broadcast both count as unheard, and neither adds to the requests
    // received.
    EXPECT_EQ(late.unheard(), 2);
    EXPECT_EQ(late.receivedTotal(), 0);
    clock.advance(1499);
    EXPECT_TRUE(late.handle(status).isEmpty());
    clock.advance(1);
    EXPECT_TRUE(late.joined());
    EXPECT_EQ(late.handle(status).size(), 1);
    // The third one came at 1499 ms, one millisecond before the join; the one just answered is not
    // added.
    EXPECT_EQ(late.unheard(), 3);

    EXPECT_TRUE(byTest.handle(status).isEmpty());
    // Joins at once, with most of the 60000 ms still to run.
    byTest.join();
    EXPECT_EQ(byTest.handle(status).size(), 1);
}

TEST(PlantOptions, NoiseOptions)
{
    const auto read = [](QStringList args, PlantOptions &plant, QString *why) {
        // Prepending in this order puts the ids option in front of its value, so each case lists
        // only the options it is about. The ids 1, 2 and 3 are the ones a late join may name.
        args.prepend(QStringLiteral("1,2,3"));
        args.prepend(QStringLiteral("--ids"));
        return readPlantOptions(args, plant, why);
    };
    PlantOptions plain;
    QString why;
    ASSERT_TRUE(read({}, plain, &why));
    EXPECT_FALSE(plain.lineNoise.any());
    EXPECT_FALSE(plain.datagramNoise.any());
    EXPECT_TRUE(plain.joinLateMs.isEmpty());

    // Every option gets a value of its own, so one stored in another's field would show.
    PlantOptions p;
    ASSERT_TRUE(read({"--line-flips", "0.01", "--line-drops", "0.02", "--line-garbage", "0.1", "--udp-late", "0.05",
                      "--udp-late-ms", "600-2000", "--udp-double", "0.2", "--udp-reorder", "0.3", "--udp-stray", "0.4",
                      "--udp-cross", "0.5", "--noise-towards", "both", "--noise-seed", "42", "--join-late", "2=1500,3=60000",
                      "--fault-rate", "0.1", "--seed", "7"},
                     p, &why))
        << why.toStdString();
    EXPECT_EQ(p.lineNoise.flips, 0.01);
    EXPECT_EQ(p.lineNoise.drops, 0.02);
    EXPECT_EQ(p.lineNoise.garbage, 0.1);
    EXPECT_EQ(p.datagramNoise.late, 0.05);
    EXPECT_EQ(p.datagramNoise.lateMinMs, 600);
    EXPECT_EQ(p.datagramNoise.lateMaxMs, 2000);
    EXPECT_EQ(p.datagramNoise.doubled, 0.2);
    EXPECT_EQ(p.datagramNoise.reordered, 0.3);
    EXPECT_EQ(p.datagramNoise.stray, 0.4);
    EXPECT_EQ(p.datagramNoise.crossed, 0.5);
    // The direction and the noise seed are given once and apply to both the line and the
    // datagrams.
    EXPECT_EQ(p.lineNoise.towards, Towards::Both);
    EXPECT_EQ(p.datagramNoise.towards, Towards::Both);
    EXPECT_EQ(p.lineNoise.seed, 42u);
    EXPECT_EQ(p.datagramNoise.seed, 42u);
    EXPECT_EQ(p.joinLateMs, (QMap<qint16, int>{{2, 1500}, {3, 60000}}));
    EXPECT_EQ(p.faults.rate, 0.1) << "the reply faults stay their own";
    // Two seeds are given, 42 for the noise and 7 for the reply faults, and neither may overwrite
    // the other.
    EXPECT_EQ(p.faults.seed, 7u);

    ASSERT_TRUE(read({"--udp-late", "1", "--udp-late-ms", "700", "--noise-towards", "amps"}, p, &why));
    // A single number stands for both ends of the range, which makes the delay fixed.
    EXPECT_EQ(p.datagramNoise.lateMinMs, 700);
    EXPECT_EQ(p.datagramNoise.lateMaxMs, 700);
    EXPECT_EQ(p.datagramNoise.towards, Towards::Amplifiers);

    // Covers rates above 1, below 0 or not numeric; a delay of zero, a reversed range and one
    // without an end; unknown words; and late joins without a time, for amplifier 100, which is
    // not among the ids, or with a negative time.
    const QStringList refused[] = {
        {"--line-flips", "1.5"},     {"--udp-double", "-0.1"},        {"--line-drops", "often"},
        {"--udp-late-ms", "0"},      {"--udp-late-ms", "2000-600"},   {"--udp-late-ms", "600-"},
        {"--noise-towards", "up"},   {"--noise-seed", "x"},           {"--join-late", "2"},
        {"--join-late", "100=5"},    {"--join-late", "2=-1"},
    };
    for (const QStringList &args : refused) {
        PlantOptions bad;
        QString reason;
        EXPECT_FALSE(read(args, bad, &reason)) << args.join(QLatin1Char(' ')).toStdString();
        // The message has to begin with the name of the option at fault, so the user can tell
        // which of many was refused.
        EXPECT_TRUE(reason.startsWith(args.first())) << reason.toStdString();
    }
}
