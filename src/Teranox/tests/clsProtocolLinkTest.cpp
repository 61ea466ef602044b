// clsProtocol end to end against the amplifier emulator: over a
// pseudo-terminal and over UDP on loopback, on the real clock.
#include "ProtocolConst.h"
#include "ProtocolFixture.h"
#include "ProtocolFrame.h"
#include "SerialBus.h"
#include "TestEnv.h"
#include "UdpBus.h"
#include "UdpSocketControl.h"
#include "Wait.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace ProtocolConst;

namespace {

// Sends real requests through clsProtocol and checks the result code, the reply text and how long
// each wait took. The helper `send` wraps the one request call, while Arrivals gathers status and
// time-out signals so that a test can look at them later. Both fixtures open their line and attach
// an Arrivals in SetUp, before any request goes out. The serial tests send straight away; the UDP
// tests call discover() first, because its broadcast is what binds amplifiers 4 and 5 to channels
// of their own.
struct Arrivals
{
    QList<std::pair<qint16, QByteArray>> status;
    QList<std::pair<qint16, QString>> timeouts;
    void attach(clsProtocol &p)
    {
        QObject::connect(&p, &clsProtocol::StatusArrival, [this](qint16 id, const QByteArray &s) { status.append({id, s}); });
        QObject::connect(&p, &clsProtocol::Timeout, [this](qint16 id, const QString &c) { timeouts.append({id, c}); });
    }
};

// With a time-out of 0 the call returns UNKNOW_RESULT at once and leaves the request in flight.
// `ret` may be null; otherwise it is overwritten whatever the result, so an earlier reply never
// survives a failed send.
qint16 send(clsProtocol &p, char cmd, qint16 id, const QByteArray &params, qint32 timeout, QByteArray *ret = nullptr,
            bool ack = false)
{
    QByteArray r;
    const qint16 result = p.InviaStringaDiProtocollo(static_cast<quint8>(cmd), id, params, timeout, r, ack);
    if (ret)
        *ret = r;
    return result;
}

double threadCpuMs()
{
    // RUSAGE_THREAD restricts the figures to the calling thread. User and system time are added,
    // so a wait that spins and one that polls through system calls both show up; 0 s and 12500 us
    // give 12.5 ms.
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_utime.tv_sec * 1e3 + u.ru_utime.tv_usec / 1e3 + u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec / 1e3;
}

class SerialLinkTest : public SerialLineTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside openLine() only returns from openLine(); the wrapper ends SetUp
        // too, before proto is used.
        ASSERT_NO_FATAL_FAILURE(openLine());
        qint16 port = 0;
        bool open = false;
        proto->ComStatus(port, open);
        ASSERT_TRUE(open) << "COM1 opened at creation";
        arrivals.attach(*proto);
    }
    Arrivals arrivals;
};

} // namespace

TEST_F(SerialLinkTest, TheFirstRequestOnAFreshLineGetsItsReply)
{
    // Nothing has come in on the line yet and the amplifier is bound to no
    // channel: its reply still ends the wait, with the reply's result.
    auto &amp = bus->addAmplifier(1);
    struct Case
    {
        const char *name;
        char cmd;
        QByteArray params;
        bool ack;
        QByteArray reply;
        bool binds;
    };
    const Case cases[] = {
        {"status", 'S', "", false, "R0STATUS", true},
        {"information", 'I', "", false, amp.modelPrefix() + amp.state().information, true},
        {"acknowledged command", 'Z', "02", true, QByteArray(1, '\x06'), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The assignment below builds the new object before it drops the old one, so without this
        // call both would exist at once. Bindings go with the old object's channels, which makes
        // the line fresh for each case.
        destroyQuickly(proto);
        proto = std::make_unique<clsProtocol>(); // opens COM1 at creation
        proto->setOnLine(true);
        // The fixture's own Arrivals was attached to the object just destroyed and hears nothing
        // from this one.
        Arrivals fresh;
        fresh.attach(*proto);
        clsProtocolProbe probe(*proto);
        ASSERT_TRUE(probe.channel(QStringLiteral("COM:"))) << "there with the open port";

        QByteArray ret;
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(send(*proto, c.cmd, 1, c.params, 1000, &ret, c.ack), OK);
        // 900 is below the 1000 ms time-out, so a wait that ran to its end cannot pass.
        EXPECT_LT(t.elapsed(), 900) << "the reply ends the wait";
        EXPECT_EQ(ret, c.reply);
        EXPECT_TRUE(fresh.timeouts.isEmpty());
        auto com = probe.channel(QStringLiteral("COM:"));
        ASSERT_TRUE(com);
        // Status and information replies bind the device to the channel they came on; the one-byte
        // acknowledgement does not, and the lookup by device then gives an empty string.
        EXPECT_EQ(com->ExistConnectedDevice(1), c.binds);
        EXPECT_EQ(proto->GetChannelForDevice(1), c.binds ? QStringLiteral("COM:") : QString());
    }
    // The emulated amplifier outlives the three protocol objects, so its total of 3 shows one
    // frame per case: none lost, none repeated.
    EXPECT_EQ(amp.receivedTotal(), static_cast<int>(std::size(cases)));
    EXPECT_EQ(bus->badFrames(), 0);
    // Padding, STX, two id digits, command letter. The literal is split because a hex escape takes
    // in every hex digit that follows, and "01" would become part of it.
    EXPECT_TRUE(bus->rawReceived().startsWith("xxx\x02" "01S"));
}

TEST_F(SerialLinkTest, RepliesAndFaultsOverTheLine)
{
    auto &amp = bus->addAmplifier(21);
    struct Case
    {
        const char *name;
        char cmd;
        bool ack;
        std::function<void()> script;
        qint16 expected;
        // Cases that must run out of time use 150 ms to keep the test short; the others end on
        // their reply, well before 1000 ms.
        int timeout;
    };
    // Wraps a change to a Fault into a script. The fault is queued when the script runs, just
    // before that case's send, and not while the table is built; `change` is captured by value
    // because the parameter is gone by then.
    const auto fault = [&](auto change) {
        return [&amp, change] {
            ampsim::Fault f;
            change(f);
            amp.queueFault(f);
        };
    };
    const Case cases[] = {
        {"status", 'S', false, [] {}, OK, 1000},
        {"split in three writes", 'S', false, fault([](ampsim::Fault &f) { f.parts = 3; f.partGapMs = 15; }), OK, 1000},
        {"padding and noise around", 'S', false, fault([](ampsim::Fault &f) { f.before = "x\x01xx"; f.after = "xx"; }), OK, 1000},
        {"late but in time", 'S', false, fault([](ampsim::Fault &f) { f.delayMs = 40; }), OK, 1000},
        {"bad checksum", 'S', false, fault([](ampsim::Fault &f) { f.corruptChecksum = true; }), CHECKSUM_ERROR, 1000},
        // No answer of the request: dropped, the request waits on to its time-out.
        {"another id", 'S', false, fault([](ampsim::Fault &f) { f.asId = 22; }), TIME_OUT, 150},
        {"ACK", 'Z', true, [&] { amp.setAckByte(6); }, OK, 1000},
        {"NAK", 'Z', true, [&] { amp.setAckByte(21); }, NACK, 1000},
        {"ENQ", 'Z', true, [&] { amp.setAckByte(5); }, UNKNOW_PARAMETER_FORMAT, 1000},
        {"silence", 'S', false, [&] { amp.dropNext(1); }, TIME_OUT, 150},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        EXPECT_EQ(send(*proto, c.cmd, 21, "02", c.timeout, nullptr, c.ack), c.expected);
        platform::waitMs(60); // let any remains of the reply pass before the next case
    }
    // Timed-out cases count as well: the amplifier heard the request even where its reply was
    // dropped or carried another id, and no case was sent twice.
    EXPECT_EQ(amp.receivedTotal(), static_cast<int>(std::size(cases)));
}

TEST_F(SerialLinkTest, SeveralAmplifiersShareTheLine)
{
    for (qint16 id : {3, 7, 42})
        bus->addAmplifier(id, id == 7 ? ampsim::Family::TAVO : ampsim::Family::RSeries);
    for (qint16 id : {3, 7, 42}) {
        QByteArray ret;
        EXPECT_EQ(send(*proto, 'S', id, "", 1000, &ret), OK) << id;
        EXPECT_EQ(ret, id == 7 ? QByteArray("T0STATUS") : QByteArray("R0STATUS"));
    }
    EXPECT_EQ(send(*proto, 'S', 9, "", 100), TIME_OUT) << "nobody answers for 9";
    for (qint16 id : {3, 7, 42})
        EXPECT_EQ(bus->amplifier(id)->received('S'), 1);
    // Row 100 holds the total over all devices: three answered requests and the unanswered one for
    // 9 make 4.
    EXPECT_EQ(proto->NumComandi(100), 4);
    EXPECT_EQ(proto->NumTimeOut(9), 1);
}

TEST_F(SerialLinkTest, ARequestSentFromAReplyHandlerHearsItsOwnReply)
{
    // Handlers of a reply may talk to the line themselves (a decoder asking
    // for more, a dialog's own event loop): their replies must come in then,
    // not only once the first handler has returned.
    bus->addAmplifier(3);
    bus->addAmplifier(7);
    qint16 nested = -1;
    qint64 nestedMs = -1;
    QObject::connect(proto.get(), &clsProtocol::StatusArrival, proto.get(), [&](qint16 id, const QByteArray &) {
        // Only the first status of amplifier 3 sends the nested request; -1 doubles as the "not
        // yet run" mark.
        if (id != 3 || nested != -1)
            return;
        QElapsedTimer t;
        t.start();
        QByteArray r;
        nested = send(*proto, 'I', 7, "", 1000, &r);
        nestedMs = t.elapsed();
    });
    EXPECT_EQ(send(*proto, 'S', 3, "", 1000), OK);
    // Also proves that the handler ran: otherwise nestedMs would still be -1 and pass the bound
    // below.
    EXPECT_EQ(nested, OK);
    EXPECT_LT(nestedMs, 500) << "the reply ends the nested wait, not its time-out";
}

TEST_F(SerialLinkTest, WaitingForASilentAmplifierSleeps)
{
    bus->addAmplifier(5).dropNext(1000);
    const double cpuBefore = threadCpuMs();
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(send(*proto, 'S', 5, "", C_DEFAULT_TIMEOUT), TIME_OUT);
    const double cpu = threadCpuMs() - cpuBefore;
    const double elapsed = static_cast<double>(wall.elapsed());
    // Five full waits of 120 ms, less 5 ms of slack, make 595 ms. A time-out that came early would
    // also shrink the time the CPU share is measured against.
    EXPECT_GE(elapsed, 5 * 120 - 5);
    // Well under 10 % of a core in practice; the bound leaves room for a busy machine.
    EXPECT_LT(cpu, 0.25 * elapsed) << "CPU " << cpu << " ms in " << elapsed << " ms";
    RecordProperty("cpu_ms", std::to_string(cpu));
}

namespace {

class UdpLinkTest : public UdpLineTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openLine({{4, 14, ampsim::Family::RSeries}, {5, 15, ampsim::Family::TAVO}}));
        arrivals.attach(*proto);
    }

    // Time-out 0 sends without waiting, and the replies come in while waitUntil runs. The status
    // list is never cleared, so the count of 2 only means something on the first call of a test.
    void discover()
    {
        EXPECT_EQ(send(*proto, 'S', 255, "", 0), UNKNOW_RESULT);
        ASSERT_TRUE(platform::waitUntil([&] { return arrivals.status.size() >= 2; }, 2000));
    }

    Arrivals arrivals;
};

} // namespace

TEST_F(UdpLinkTest, BroadcastFindsEachAmplifierOnItsOwnChannel)
{
    discover();
    clsProtocolProbe probe(*proto);
    for (qint16 id : {4, 5}) {
        const QString endpoint = bus.endpointOf(id);
        auto channel = probe.channel(endpoint);
        ASSERT_TRUE(channel) << endpoint.toStdString();
        EXPECT_EQ(channel->Identifier(), endpoint);
        // An IPv4 sender in its IPv6-mapped form would make a different identifier for the same
        // endpoint.
        EXPECT_FALSE(endpoint.contains(QStringLiteral("::ffff:")));
        EXPECT_EQ(probe.channels().FindCommChannelByConnectedDevice(id), channel);
    }
    EXPECT_EQ(bus.broadcastsReceived(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("DataArrivalSocket from IP: 127.0.0.14 DATA ")));

    QByteArray ret;
    EXPECT_EQ(send(*proto, 'S', 4, "", 1000, &ret), OK);
    EXPECT_EQ(ret, "R0STATUS");
    EXPECT_EQ(send(*proto, 'v', 5, "10A", 1000, &ret), OK);
    EXPECT_EQ(bus.amplifier(5)->lastRequest()->params, "10A");
    EXPECT_EQ(bus.amplifier(4)->received('v'), 0) << "a request goes to its amplifier's address only";
}

TEST_F(UdpLinkTest, ChannelsWaitIndependently)
{
    discover();
    bus.amplifier(4)->setReplyDelayMs(150);
    EXPECT_EQ(send(*proto, 'S', 4, "", 0), UNKNOW_RESULT);
    QByteArray ret;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(send(*proto, 'S', 5, "", 1000, &ret), OK) << "amplifier 4's request does not hold 5's channel";
    // Amplifier 4 answers after 150 ms, so a send to 5 that had waited for it could not finish
    // within 140 ms.
    EXPECT_LT(t.elapsed(), 140);
    auto record4 = clsProtocolProbe(*proto).record(bus.endpointOf(4));
    EXPECT_TRUE(record4->TrasmissionInProgress());
    ASSERT_TRUE(platform::waitUntil([&] { return !record4->TrasmissionInProgress(); }, 2000));
    // The result can still be read here because no sender waited for this request; a waiting
    // sender sets it back after taking it.
    EXPECT_EQ(record4->UltimoEsito(), OK);
}

TEST_F(UdpLinkTest, SplitAndPaddedDatagramsStillMakeAReply)
{
    discover();
    ampsim::Fault f;
    f.parts = 3;
    f.before = "xx";
    f.after = "x";
    bus.amplifier(4)->queueFault(f);
    QByteArray ret;
    EXPECT_EQ(send(*proto, 'S', 4, "", 1000, &ret), OK);
    EXPECT_EQ(ret, "R0STATUS");
}

TEST_F(UdpLinkTest, NothingLeavesWhileTheNetworkIsDown)
{
    discover();
    // Drops the discovery frames, so that the zero below counts only what the new object sends.
    bus.clearReceived();
    // A fresh object: its first check finds the network down.
    destroyQuickly(proto);
    net.alive = false;
    SetUp();
    EXPECT_EQ(send(*proto, 'S', 255, "", 0), UNKNOW_RESULT);
    // Gives a datagram sent by mistake time to arrive; the result above is the same as for a
    // request that did leave.
    platform::waitMs(50);
    EXPECT_EQ(bus.framesReceived(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("NETWORK UNAVAILABLE!!!")));
}

TEST_F(UdpLinkTest, ARequestSentFromAReplyHandlerHearsItsOwnReply)
{
    discover();
    qint16 nested = -1;
    qint64 nestedMs = -1;
    QObject::connect(proto.get(), &clsProtocol::StatusArrival, proto.get(), [&](qint16 id, const QByteArray &) {
        // The nested reply is a status too and enters this handler again with id 5; the id test
        // stops it there.
        if (id != 4 || nested != -1)
            return;
        QElapsedTimer t;
        t.start();
        QByteArray r;
        nested = send(*proto, 'S', 5, "", 1000, &r);
        nestedMs = t.elapsed();
    });
    EXPECT_EQ(send(*proto, 'S', 4, "", 1000), OK);
    EXPECT_EQ(nested, OK) << "the datagram of the nested reply reaches its channel during the wait";
    EXPECT_LT(nestedMs, 500);
}

TEST_F(UdpLinkTest, ASenderAtAnotherPortOfAKnownAddressIsAChannelOfItsOwn)
{
    discover();
    // Each datagram takes the identifier its sender's address and port make,
    // whichever port of the address was heard last; an amplifier is bound to
    // the channel it answered on.
    platform::UdpSocketControl stranger;
    ASSERT_TRUE(stranger.bind(testenv::freeUdpPort(), QHostAddress(QStringLiteral("127.0.0.14"))));
    stranger.setRemoteHost(QStringLiteral("127.0.0.1"));
    stranger.setRemotePort(proto->boundLocalPort());
    const QString strangerId = QStringLiteral("127.0.0.14:%1").arg(stranger.localPort());
    clsProtocolProbe probe(*proto);
    // Looks the binding up afresh on each call, since it moves during the test. Amplifier 4 must
    // already be bound, as the result is dereferenced.
    const auto boundTo = [&] { return probe.channels().FindCommChannelByConnectedDevice(4)->Identifier(); };
    // The first round creates the stranger's channel, the second finds it already there; the
    // binding has to move both times.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(stranger.SendData(ProtocolFrame::BuildFrame(4, 'S', "R0STATUS")));
        ASSERT_TRUE(platform::waitUntil([&] { return boundTo() == strangerId; }, 2000)) << round;
        EXPECT_TRUE(probe.channel(strangerId)) << round;
        // The broadcast makes the real amplifier 4 answer from its own endpoint, which takes the
        // binding back from the stranger.
        EXPECT_EQ(send(*proto, 'S', 255, "", 0), UNKNOW_RESULT);
        ASSERT_TRUE(platform::waitUntil([&] { return boundTo() == bus.endpointOf(4); }, 2000)) << round;
    }
}
