// clsProtocol on a fake clock and an in-memory serial line: send and wait,
// time-outs, the receive assembly, reply matching and dispatch, arbitration,
// cancellation and counters.
#include "CommonError.h"
#include "ProtocolConst.h"
#include "ProtocolFrame.h"
#include "ProtocolFixture.h"
#include "TestEnv.h"
#include "UdpSocketControl.h"
#include "Wait.h"

#include <gtest/gtest.h>

using namespace ProtocolConst;
using ampsim::wire::encode;

namespace {

class ProtocolTest : public FakeLineTest
{
};

} // namespace

TEST_F(ProtocolTest, FramesGoOutPaddedAndReplyCompletesTheWait)
{
    auto &amp = serial->addAmplifier(12);
    amp.setReplyDelayMs(50);
    QByteArray ret;
    const qint64 before = clock->monotonicMs();
    EXPECT_EQ(send('S', 12, "", 120, &ret), OK);
    EXPECT_EQ(clock->monotonicMs() - before, 50) << "the wait ends when the reply is in";
    EXPECT_EQ(ret, "R0STATUS");
    ASSERT_EQ(serial->written.size(), 1);
    EXPECT_EQ(serial->written[0], "xxx" + ProtocolFrame::BuildFrame(12, 'S', "") + "xx");
    EXPECT_EQ(proto->LastSentPacket(), ProtocolFrame::BuildFrame(12, 'S', ""));
    ASSERT_EQ(events.status.size(), 1);
    EXPECT_EQ(events.status[0], (std::pair<qint16, QByteArray>{12, "R0STATUS"}));
    EXPECT_EQ(com()->UltimoEsito(), UNKNOW_RESULT) << "the sender sets the result back after taking it";
    EXPECT_EQ(proto->NumComandi(12), 1);
    EXPECT_EQ(proto->NumComandi(100), 1);
    EXPECT_EQ(proto->TickUltimoComando(12), static_cast<qint32>(before + 1000));
}

TEST_F(ProtocolTest, ReplyEventRunsAfterRequestEndsAndBeforeItsResult)
{
    serial->addAmplifier(3).setReplyDelayMs(10);
    bool seen = false;
    QObject::connect(proto.get(), &clsProtocol::StatusArrival, [&](qint16, const QByteArray &) {
        seen = true;
        EXPECT_FALSE(com()->TrasmissionInProgress());
        EXPECT_EQ(com()->UltimoEsito(), UNKNOW_RESULT);
        EXPECT_EQ(com()->ParametriRitorno(), "R0STATUS");
    });
    EXPECT_EQ(send('S', 3, "", 120), OK);
    EXPECT_TRUE(seen);
}

TEST_F(ProtocolTest, NothingGoesOutOffLineOrToAnIdTheFieldCannotHold)
{
    proto->setOnLine(false);
    EXPECT_EQ(send('S', 5, "", 120), OK);
    EXPECT_TRUE(serial->written.isEmpty());
    EXPECT_EQ(proto->LastSentPacket(), ProtocolFrame::BuildFrame(5, 'S', ""));

    proto->setOnLine(true);
    for (qint16 id : {qint16(-1), qint16(100), qint16(123), qint16(254), qint16(256), qint16(999)}) {
        const QByteArray last = proto->LastSentPacket();
        EXPECT_EQ(send('S', id, "", 120), ID_NOT_CONNECTED) << id;
        EXPECT_EQ(proto->LastSentPacket(), last) << "no frame built for " << id;
    }
    EXPECT_TRUE(serial->written.isEmpty());
    EXPECT_EQ(proto->NumComandi(100), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Errore in InviaStringaDiProtocollo: invalid device id 123")));
}

TEST_F(ProtocolTest, SilenceTimesOutAndCounts)
{
    serial->addAmplifier(5).dropNext(1);
    QByteArray ret = "stale";
    const qint64 before = clock->monotonicMs();
    EXPECT_EQ(send('S', 5, "", 120, &ret), TIME_OUT);
    EXPECT_EQ(clock->monotonicMs() - before, 120);
    EXPECT_TRUE(ret.isEmpty());
    EXPECT_EQ(proto->NumTimeOut(5), 1);
    EXPECT_EQ(proto->NumTimeOut(100), 1);
    ASSERT_EQ(events.timeouts.size(), 1);
    EXPECT_EQ(events.timeouts[0], (std::pair<qint16, QString>{5, QStringLiteral("S")}));
    EXPECT_TRUE(log.contains(QStringLiteral("TimeOutOccurred on InviaStringaDiProtocollo Esito=Unknow Id:5 ON COM:")));
    EXPECT_FALSE(com()->TrasmissionInProgress());
}

TEST_F(ProtocolTest, CountersResetOnFirstRequestAndRefuseOtherRows)
{
    serial->addAmplifier(5).dropNext(1);
    send('S', 5, "", 120);
    EXPECT_EQ(proto->NumTimeOut(5), 1);
    EXPECT_EQ(proto->NumComandi(5), 1);
    EXPECT_THROW(proto->NumComandi(101), CommonError);
    EXPECT_THROW(proto->NumTimeOut(-1), CommonError);
    EXPECT_THROW(proto->TickUltimoComando(200), CommonError);
    EXPECT_EQ(proto->NumComandi(0), 0);
}

// Weeks of polling: the counts run on past 2^31, and the time-outs counted
// so far stay (a count read as 1 or less would clear them at every request).
TEST_F(ProtocolTest, CountersRunPastTwoToTheThirtyOne)
{
    constexpr qint64 kNearWrap = (qint64(1) << 31) - 2;
    clsProtocolProbe probe(*proto);
    probe.setCounts(5, kNearWrap, 19);
    probe.setCounts(100, kNearWrap, 40);
    serial->addAmplifier(5).dropNext(1);
    for (int i = 0; i < 4; ++i)
        send('S', 5, "", 120);
    EXPECT_EQ(proto->NumComandi(5), kNearWrap + 4);
    EXPECT_EQ(proto->NumComandi(100), kNearWrap + 4);
    EXPECT_EQ(proto->NumTimeOut(5), 20);
    EXPECT_EQ(proto->NumTimeOut(100), 41);
    // And past 2^32, where a 32-bit count would read as small again.
    probe.setCounts(100, (qint64(1) << 32) - 1, 41);
    send('S', 5, "", 120);
    EXPECT_EQ(proto->NumComandi(100), qint64(1) << 32);
    EXPECT_EQ(proto->NumTimeOut(100), 41);
}

TEST_F(ProtocolTest, TimeOutZeroKeepsTheChannelBusyUntilItExpires)
{
    struct Case { char cmd; int expiresAfter; };
    for (const Case c : {Case{'S', 600}, Case{'x', 1000}}) {
        SCOPED_TRACE(c.cmd);
        serial->written.clear();
        events.timeouts.clear();
        EXPECT_EQ(send(c.cmd, 7, "", 0), UNKNOW_RESULT);
        EXPECT_TRUE(com()->TrasmissionInProgress());
        EXPECT_EQ(com()->LastTimeOut(), c.expiresAfter);
        clock->advance(c.expiresAfter);
        EXPECT_EQ(send('S', 8, "", 120), TRASMISSION_IN_PROGRESS) << "not expired yet";
        EXPECT_TRUE(events.timeouts.isEmpty());
        clock->advance(1);
        EXPECT_EQ(send('S', 8, "", 120), TRASMISSION_IN_PROGRESS) << "expired: ended, still nothing sent";
        ASSERT_EQ(events.timeouts.size(), 1);
        EXPECT_EQ(events.timeouts[0].first, 7);
        EXPECT_EQ(serial->framesWritten(), 1);
        EXPECT_FALSE(com()->TrasmissionInProgress());
        EXPECT_EQ(com()->UltimoEsito(), TIME_OUT);
    }
    EXPECT_TRUE(log.contains(QStringLiteral("TimeOutOccurred on InviaStringaDiProtocollo Esito=TX_IN_PROGRESS Id:7 ON COM:")));
}

TEST_F(ProtocolTest, SecondSendOnBusyChannelWritesNothing)
{
    EXPECT_EQ(send('L', 4, "", 0), UNKNOW_RESULT);
    EXPECT_EQ(send('S', 9, "", 120), TRASMISSION_IN_PROGRESS);
    EXPECT_EQ(serial->written.size(), 1);
}

TEST_F(ProtocolTest, BroadcastNeverWaits)
{
    const qint64 before = clock->monotonicMs();
    EXPECT_EQ(send('S', 255, "", 120, nullptr, false, false, true), TIME_OUT);
    EXPECT_EQ(clock->monotonicMs(), before);
    ASSERT_EQ(events.timeouts.size(), 1);
    EXPECT_EQ(events.timeouts[0].first, 255);
    EXPECT_EQ(proto->NumTimeOut(100), 1);
    EXPECT_EQ(proto->NumComandi(100), 0);
    EXPECT_EQ(send('S', 255, "", 0, nullptr, false, false, true), UNKNOW_RESULT);
}

TEST_F(ProtocolTest, ClosedPortAnswersComNotReadyAndReopens)
{
    serial->open = false;
    EXPECT_EQ(send('S', 5, "", 120), COM_NOT_READY);
    EXPECT_TRUE(serial->open) << "the port is reopened for the next send";
    EXPECT_TRUE(serial->written.isEmpty());
    EXPECT_FALSE(com()->TrasmissionInProgress());
    EXPECT_EQ(com()->Command(), 0) << "the request record is not touched";
    EXPECT_EQ(proto->NumComandi(100), 0);
    qint16 port = 0;
    bool open = false;
    proto->ComStatus(port, open);
    EXPECT_EQ(port, 1);
    EXPECT_TRUE(open);
}

TEST_F(ProtocolTest, TheLinesChannelOpensWithItsPort)
{
    auto fresh = std::make_unique<clsProtocol>();
    FakeSerialControl line;
    fresh->setNewCom(&line);
    clsProtocolProbe p(*fresh);
    EXPECT_FALSE(p.channel(COM)) << "no port open yet";
    ASSERT_TRUE(fresh->Inizializza_Com(1));
    fresh->setOnLine(true);
    QByteArray r;

    // Before a byte has come in, the line is there to be held and released.
    ASSERT_TRUE(p.channel(COM));
    EXPECT_TRUE(fresh->ChannelStatusReady(COM));
    EXPECT_TRUE(fresh->EngageCom());
    EXPECT_TRUE(p.channel(COM)->TimerStopped());
    fresh->ReleaseCom();
    EXPECT_FALSE(p.channel(COM)->TimerStopped());

    // The first request holds the line as any later one does: a second one
    // waits its turn, and the first reply completes the first request.
    EXPECT_EQ(fresh->InviaStringaDiProtocollo('S', 5, "", 0, r), UNKNOW_RESULT);
    EXPECT_FALSE(fresh->ChannelStatusReady(COM));
    EXPECT_FALSE(fresh->StatusReady(6));
    EXPECT_EQ(fresh->InviaStringaDiProtocollo('S', 6, "", 120, r), TRASMISSION_IN_PROGRESS);
    EXPECT_EQ(line.written.size(), 1);
    line.inject(encode(5, 'S', "R0"));
    EXPECT_FALSE(p.record(COM)->TrasmissionInProgress());
    EXPECT_EQ(p.record(COM)->UltimoEsito(), OK);
    EXPECT_EQ(fresh->GetChannelForDevice(5), COM);
    destroyQuickly(fresh);
}

TEST_F(ProtocolTest, APortOpenedByItsOwnerGetsItsChannelWithTheFirstRequest)
{
    auto fresh = std::make_unique<clsProtocol>();
    FakeSerialControl line;
    line.addAmplifier(5).setReplyDelayMs(20);
    fresh->setNewCom(&line);
    line.open = true; // opened outside the protocol object
    fresh->setOnLine(true);
    clsProtocolProbe p(*fresh);
    ASSERT_FALSE(p.channel(COM));
    QByteArray r;
    EXPECT_EQ(fresh->InviaStringaDiProtocollo('S', 5, "", 120, r), OK);
    EXPECT_EQ(r, "R0STATUS");
    EXPECT_EQ(fresh->GetChannelForDevice(5), COM);
    destroyQuickly(fresh);
}

TEST_F(ProtocolTest, UnreadBytesAreLookedAtBeforeTimingOut)
{
    // The reply came but its notice got lost: it completes the request.
    serial->silentDelivery = true;
    serial->addAmplifier(6);
    QByteArray ret;
    EXPECT_EQ(send('S', 6, "", 120, &ret), OK);
    EXPECT_EQ(ret, "R0STATUS");
    EXPECT_TRUE(events.timeouts.isEmpty());

    // Bytes that do not complete it: the time-out is put off (9).
    serial->amps.clear();
    serial->injectLater(10, "xx");
    EXPECT_EQ(send('S', 6, "", 120), UNKNOW_RESULT);
    EXPECT_TRUE(events.timeouts.isEmpty());
}

TEST_F(ProtocolTest, BrokenPortFoundAtTimeOutIsClosedAndReported)
{
    serial->countFails = true;
    EXPECT_EQ(send('S', 6, "", 120), TIME_OUT);
    EXPECT_FALSE(serial->open);
    EXPECT_EQ(events.comErrors, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("CommError: 8020")));
}

TEST_F(ProtocolTest, ALostPortIsTriedAgainWithoutHoldingTheLine)
{
    serial->addAmplifier(5);
    serial->addAmplifier(6);
    ASSERT_EQ(send('S', 5, "", 120), OK);
    ASSERT_EQ(send('S', 6, "", 120), OK);
    ASSERT_EQ(proto->GetChannelForDevice(5), COM) << "bound to the line, as every amplifier on it";

    // The adapter is pulled out: the port is closed and reported lost at once.
    serial->pullOut();
    platform::processPendingEvents();
    EXPECT_FALSE(serial->open);
    EXPECT_TRUE(proto->ComLost());
    EXPECT_EQ(events.comErrors, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("CommError: 8020")));
    const qint64 lostAt = clock->monotonicMs();
    const int opens = serial->opens;
    const qsizetype written = serial->written.size();

    // Sends fail at once and leave the line free: the poll and the look for
    // lost amplifiers go on, and each failure reaches the fault countdown at
    // the pace of the line's time-outs (nothing is counted: nothing went out).
    EXPECT_EQ(send('S', 5, "", 120), COM_NOT_READY);
    EXPECT_EQ(clock->monotonicMs(), lostAt) << "no wait";
    EXPECT_FALSE(com()->TrasmissionInProgress());
    EXPECT_TRUE(proto->ChannelStatusReady(COM));
    EXPECT_TRUE(proto->EngageCom());
    proto->FindCOMAmplifier(5);
    proto->ReleaseCom();
    EXPECT_EQ(send('L', 5, "", 0), COM_NOT_READY);
    ASSERT_EQ(events.timeouts.size(), 1);
    EXPECT_EQ(events.timeouts[0], (std::pair<qint16, QString>{5, QStringLiteral("S")}));
    // Each amplifier on the line counts down on its own.
    EXPECT_EQ(send('S', 6, "", 120), COM_NOT_READY);
    ASSERT_EQ(events.timeouts.size(), 2);
    EXPECT_EQ(events.timeouts[1], (std::pair<qint16, QString>{6, QStringLiteral("S")}));
    clock->advance(600);
    EXPECT_EQ(send('L', 5, "", 0), COM_NOT_READY);
    EXPECT_EQ(events.timeouts.size(), 3);
    EXPECT_EQ(serial->written.size(), written);
    EXPECT_EQ(proto->NumTimeOut(100), 0);
    EXPECT_EQ(proto->NumComandi(100), 2);

    // The same device is tried again every ComRetryMs, by a send or without one.
    EXPECT_EQ(serial->opens, opens) << "not before its turn";
    clock->advance(lostAt + clsProtocol::ComRetryMs - clock->monotonicMs());
    EXPECT_EQ(send('S', 5, "", 120), COM_NOT_READY);
    EXPECT_EQ(serial->opens, opens + 1);
    EXPECT_FALSE(proto->RetryLostCom());
    EXPECT_EQ(serial->opens, opens + 1);
    clock->advance(clsProtocol::ComRetryMs);
    EXPECT_FALSE(proto->RetryLostCom());
    EXPECT_EQ(serial->opens, opens + 2);
    EXPECT_EQ(events.comErrors, 1) << "a failed try reports nothing";

    // Plugged back: the next try opens it, reported once, and the amplifier
    // answers on its line again.
    serial->plugIn();
    clock->advance(clsProtocol::ComRetryMs);
    EXPECT_TRUE(proto->RetryLostCom());
    EXPECT_TRUE(serial->open);
    EXPECT_FALSE(proto->ComLost());
    platform::processPendingEvents();
    EXPECT_EQ(events.comRestored, 1);
    QByteArray ret;
    EXPECT_EQ(send('S', 5, "", 120, &ret), OK);
    EXPECT_EQ(ret, "R0STATUS");
    EXPECT_TRUE(proto->RetryLostCom()) << "open: nothing to do";
    EXPECT_EQ(serial->opens, opens + 3);

    // A second loss is reported again.
    serial->pullOut();
    platform::processPendingEvents();
    EXPECT_EQ(events.comErrors, 2);
    serial->plugIn();
    clock->advance(clsProtocol::ComRetryMs);
    EXPECT_TRUE(proto->RetryLostCom());
    platform::processPendingEvents();
    EXPECT_EQ(events.comRestored, 2);
}

TEST_F(ProtocolTest, GoingOnLineTriesALostPortAtOnce)
{
    serial->pullOut();
    platform::processPendingEvents();
    ASSERT_TRUE(proto->ComLost());
    serial->plugIn();
    proto->setOnLine(false);
    EXPECT_FALSE(serial->open) << "off line is no reason to open it";
    proto->setOnLine(true);
    EXPECT_TRUE(serial->open);
    platform::processPendingEvents();
    EXPECT_EQ(events.comRestored, 1);
}

TEST_F(ProtocolTest, AWriteToADeviceGoneLosesThePortAndFreesTheLine)
{
    serial->addAmplifier(5);
    // Gone, and written to before the notice of it is handled.
    serial->pullOut();
    EXPECT_EQ(send('S', 5, "", 120), -1);
    EXPECT_FALSE(com()->TrasmissionInProgress()) << "no reply can come for what did not go out";
    EXPECT_TRUE(proto->ChannelStatusReady(COM));
    EXPECT_FALSE(serial->open);
    EXPECT_EQ(events.comErrors, 1);
    platform::processPendingEvents();
    EXPECT_EQ(events.comErrors, 1) << "the notice finds it lost already";
    EXPECT_TRUE(events.timeouts.isEmpty());
}

TEST_F(ProtocolTest, FaultsOfTheReplyTable)
{
    struct Case
    {
        const char *name;
        char cmd;
        bool ack;
        std::function<void(ampsim::Amplifier &)> script;
        qint16 expected;
        QByteArray params = "02";
    };
    const Case cases[] = {
        {"status", 'S', false, [](ampsim::Amplifier &) {}, OK},
        // A set command's lone NAK is its refusal, also unchecked; another
        // answer byte is taken.
        {"set command, no ack check", 'w', false, [](ampsim::Amplifier &a) { a.setAckByte(21); }, NACK},
        {"set command, another answer byte", 'r', false, [](ampsim::Amplifier &a) { a.setAckByte('?'); }, OK},
        {"ACK", 'Z', true, [](ampsim::Amplifier &) {}, OK},
        {"NAK", 'Z', true, [](ampsim::Amplifier &a) { a.setAckByte(21); }, NACK},
        {"ENQ", 'Z', true, [](ampsim::Amplifier &a) { a.setAckByte(5); }, UNKNOW_PARAMETER_FORMAT},
        // Another amplifier's status (late, unasked) right behind the
        // refusal, before the sender looks: it ends no request.
        {"NAK, another amplifier's status behind it", 'p', false,
         [](ampsim::Amplifier &a) {
             a.setAckByte(21);
             ampsim::Fault f;
             f.after = encode(22, 'S', "R0X");
             a.queueFault(f);
         },
         NACK, "0"},
        {"unknown ack", 'Z', true, [](ampsim::Amplifier &a) { a.setAckByte('?'); }, UNKNOW_CODE},
        {"bad checksum", 'S', false, [](ampsim::Amplifier &a) { ampsim::Fault f; f.corruptChecksum = true; a.queueFault(f); }, CHECKSUM_ERROR},
        // No answer of the request: dropped, and the request waits on to its time-out.
        {"another id", 'S', false, [](ampsim::Amplifier &a) { ampsim::Fault f; f.asId = 22; a.queueFault(f); }, TIME_OUT},
        {"another letter", 'S', false, [](ampsim::Amplifier &a) { ampsim::Fault f; f.command = 'v'; a.queueFault(f); }, TIME_OUT},
        {"split in four", 'S', false, [](ampsim::Amplifier &a) { ampsim::Fault f; f.parts = 4; a.queueFault(f); }, OK},
        {"padding around", 'S', false, [](ampsim::Amplifier &a) { ampsim::Fault f; f.before = "xx\x05x"; f.after = "xx"; a.queueFault(f); }, OK},
        {"silence", 'S', false, [](ampsim::Amplifier &a) { a.dropNext(1); }, TIME_OUT},
        // A level's acknowledgement is one byte: after a try of another
        // level went unanswered, it may be that try's, late.
        {"a level after another level unanswered", 'v', false,
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(200); send('v', 21, "103", 120); a.setReplyDelayMs(20); },
         UNCONFIRMED, "105"},
        {"the volumes after others unanswered", 'w', false,
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(200); send('w', 21, "030000000000", 120); a.setReplyDelayMs(20); },
         UNCONFIRMED, "050000000000"},
        {"a level after the same level unanswered", 'v', false,
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(200); send('v', 21, "105", 120); a.setReplyDelayMs(20); },
         OK, "105"},
        {"a level after another level answered", 'v', false,
         [&](ampsim::Amplifier &) { send('v', 21, "103", 120); }, OK, "105"},
        {"a level after another level unanswered past the late limit", 'v', false,
         [&](ampsim::Amplifier &a) {
             a.dropNext(1);
             send('v', 21, "103", 120);
             clock->advance(clsProtocol::LateAckMs + 1);
         },
         OK, "105"},
        // So is a mute's, where an unmute or another channel's mute went
        // unanswered; an unmute's is taken, whatever went before it.
        {"a mute after an unmute unanswered", 'm', false,
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(200); send('m', 21, "10", 120); a.setReplyDelayMs(20); },
         UNCONFIRMED, "11"},
        {"a mute after another channel's mute unanswered", 'm', false,
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(200); send('m', 21, "21", 120); a.setReplyDelayMs(20); },
         UNCONFIRMED, "11"},
        {"a mute after a mute of every channel unanswered", 'm', false,
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(200); send('m', 21, "01", 120); a.setReplyDelayMs(20); },
         OK, "11"},
        {"a mute of every channel after one channel's mute unanswered", 'm', false,
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(200); send('m', 21, "11", 120); a.setReplyDelayMs(20); },
         UNCONFIRMED, "01"},
        {"a mute after the same mute unanswered", 'm', false,
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(200); send('m', 21, "11", 120); a.setReplyDelayMs(20); },
         OK, "11"},
        {"an unmute after a mute unanswered", 'm', false,
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(200); send('m', 21, "11", 120); a.setReplyDelayMs(20); },
         OK, "10"},
        // So is a switch-on's after a standby, and a standby's after a
        // switch-on: either may be the other's.
        {"a switch-on after a standby unanswered", 'p', false,
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(200); send('p', 21, "0", 120); a.setReplyDelayMs(20); },
         UNCONFIRMED, "1"},
        {"a standby after a switch-on unanswered", 'p', false,
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(200); send('p', 21, "1", 120); a.setReplyDelayMs(20); },
         UNCONFIRMED, "0"},
        {"a switch-on after the same switch-on unanswered", 'p', false,
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(200); send('p', 21, "1", 120); a.setReplyDelayMs(20); },
         OK, "1"},
        {"a switch-on after a standby answered", 'p', false, [&](ampsim::Amplifier &) { send('p', 21, "0", 120); },
         OK, "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        serial->amps.clear();
        auto &amp = serial->addAmplifier(21);
        amp.setReplyDelayMs(20);
        c.script(amp);
        QByteArray reply;
        EXPECT_EQ(send(c.cmd, 21, c.params, 120, &reply, c.ack), c.expected);
        if (c.expected == NACK) {
            EXPECT_EQ(reply, QByteArray(1, '\x15')) << "the refusal is the reply handed on";
        }
        EXPECT_FALSE(com()->TrasmissionInProgress());
        clock->advance(200); // pieces of a reply that came after its time are gone
        probe().channel(COM)->setBuffer(QByteArray());
        clock->advance(clsProtocol::LateAckMs); // no try of the row's is awaited any longer
    }
}

// A setting frame counts as taken once the amplifier acknowledges it, in
// time or late, and once only; a refusal, silence, another reply or an
// acknowledgement past the late limit counts nothing. Nor does one that may
// answer a level try a later try gave another level: it may have landed last.
TEST_F(ProtocolTest, ASettingFrameCountsAsTakenOnceItsAcknowledgementSaysSo)
{
    struct Case
    {
        const char *name;
        char cmd;
        QByteArray params;
        std::function<void(ampsim::Amplifier &)> script;
        int thenMs; // time let pass afterwards, for a late reply
        quint64 taken;
    };
    const QByteArray ack(1, '\x06');
    const Case cases[] = {
        {"acknowledged", 'v', "105", [](ampsim::Amplifier &) {}, 0, 1},
        {"refused", 'v', "105", [](ampsim::Amplifier &a) { a.setAckByte(21); }, 0, 0},
        {"silence", 'v', "105", [](ampsim::Amplifier &a) { a.dropNext(1); }, 0, 0},
        {"late, nothing in flight", 'v', "105", [](ampsim::Amplifier &a) { a.setReplyDelayMs(400); }, 500, 1},
        {"delivered twice", 'v', "105",
         [&](ampsim::Amplifier &a) { ampsim::Fault f; f.after = encode(21, 'v', ack); a.queueFault(f); }, 0, 1},
        {"past the late limit", 'v', "105",
         [](ampsim::Amplifier &a) { a.setReplyDelayMs(clsProtocol::LateAckMs + 100); }, clsProtocol::LateAckMs + 200, 0},
        {"a processor parameter set", 'x', "03H010001", [](ampsim::Amplifier &) {}, 0, 1},
        // An earlier try whose acknowledgement comes after the row's own:
        // two acknowledgements, of which one may be the earlier level's.
        {"another level after a level acknowledged late", 'v', "105",
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(400); send('v', 21, "103", 120); a.setReplyDelayMs(20); }, 500, 1},
        {"the volumes after a level acknowledged late", 'w', "050000000000",
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(400); send('v', 21, "103", 120); a.setReplyDelayMs(20); }, 500, 1},
        {"a level after the volumes acknowledged late", 'v', "205",
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(400); send('w', 21, "030300000000", 120); a.setReplyDelayMs(20); }, 500, 1},
        {"a level after every channel's acknowledged late", 'v', "205",
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(400); send('v', 21, "003", 120); a.setReplyDelayMs(20); }, 500, 1},
        // Older tries lost ahead of the late one: whichever try each
        // acknowledgement is taken for, neither vouches.
        {"another level after tries lost and a level acknowledged late", 'v', "205",
         [&](ampsim::Amplifier &a) {
             a.dropNext(2);
             send('v', 21, "103", 120);
             send('v', 21, "103", 120);
             a.setReplyDelayMs(400);
             send('v', 21, "203", 120);
             a.setReplyDelayMs(20);
         },
         500, 0},
        {"the same level again after one acknowledged late", 'v', "105",
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(400); send('v', 21, "105", 120); a.setReplyDelayMs(20); }, 500, 2},
        {"the volumes with the same level after a level acknowledged late", 'w', "050000000000",
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(400); send('v', 21, "105", 120); a.setReplyDelayMs(20); }, 500, 2},
        {"another channel's level after a level acknowledged late", 'v', "205",
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(400); send('v', 21, "103", 120); a.setReplyDelayMs(20); }, 500, 2},
        {"a mute after a level acknowledged late", 'm', "11",
         [&](ampsim::Amplifier &a) { a.setReplyDelayMs(400); send('v', 21, "103", 120); a.setReplyDelayMs(20); }, 500, 2},
        // Acknowledged too, but no setting the amplifier counts: it answers
        // no parameter set still awaited.
        {"a front panel lock after a parameter set unanswered", 'x', "00am1ABCDEF",
         [&](ampsim::Amplifier &a) { a.dropNext(1); send('x', 21, "03H010001", 120, nullptr, true); }, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto &a = amp(21);
        a.setReplyDelayMs(20);
        const quint64 before = proto->SettingFramesTaken(21);
        c.script(a);
        send(c.cmd, 21, c.params, 120, nullptr, c.cmd == 'x');
        clock->advance(c.thenMs);
        clock->advance(50);
        EXPECT_EQ(proto->SettingFramesTaken(21) - before, c.taken);
        // Whatever is still awaited is no longer.
        clock->advance(clsProtocol::LateAckMs + 1);
        probe().channel(COM)->setBuffer(QByteArray());
    }
}

// An unmute try no answer of its own came for may still land, on the channel
// it names or on every channel, until the late limit; an answered one, a
// mute or another channel's unmute does not.
TEST_F(ProtocolTest, AnUnmuteUnansweredMayLandUntilTheLateLimit)
{
    struct Case
    {
        const char *name;
        QByteArray params;
        bool answered;
        bool one, two; // whether it may land on channel 1, on channel 2
    };
    const Case cases[] = {
        {"channel 1's unmute unanswered", "10", false, true, false},
        {"every channel's unmute unanswered", "00", false, true, true},
        {"channel 1's unmute answered", "10", true, false, false},
        {"channel 1's mute unanswered", "11", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto &a = amp(21);
        a.setReplyDelayMs(20);
        if (!c.answered)
            a.dropNext(1);
        send('m', 21, c.params, 120);
        clock->advance(50);
        EXPECT_EQ(proto->UnmuteMayLand(21, 1), c.one);
        EXPECT_EQ(proto->UnmuteMayLand(21, 2), c.two);
        clock->advance(clsProtocol::LateAckMs);
        EXPECT_FALSE(proto->UnmuteMayLand(21, 1)) << "past the late limit";
        EXPECT_FALSE(proto->UnmuteMayLand(21, 2)) << "past the late limit";
        probe().channel(COM)->setBuffer(QByteArray());
    }
    // Told in a reply's event, the limit counts to when its request went:
    // a status asked just before it may show the channel before a copy landed.
    auto &a = amp(21);
    a.setReplyDelayMs(20);
    a.dropNext(1);
    const quint32 sent = platform::GetTickCount();
    send('m', 21, "10", 120);
    std::optional<bool> mayLand;
    QObject::connect(proto.get(), &clsProtocol::StatusArrival,
                     [&](qint16, const QByteArray &) { mayLand = proto->UnmuteMayLand(21, 1); });
    clock->advance(clsProtocol::LateAckMs - 200 - platform::tickElapsed(sent, platform::GetTickCount()));
    a.setReplyDelayMs(400);
    EXPECT_EQ(send('S', 21, "", 600), OK);
    EXPECT_FALSE(proto->UnmuteMayLand(21, 1)) << "now, past the limit";
    EXPECT_EQ(mayLand, std::optional<bool>(true)) << "asked before the limit";
    EXPECT_EQ(send('S', 21, "", 600), OK);
    EXPECT_EQ(mayLand, std::optional<bool>(false)) << "asked past the limit";
}

TEST_F(ProtocolTest, ReceiveAssembly)
{
    auto channel = probe().channel(COM);
    // Padding alone empties the buffer.
    serial->inject("xxx");
    EXPECT_TRUE(channel->Buffer().isEmpty());

    // A frame in pieces is handled when its end arrives.
    const QByteArray s3 = encode(3, 'S', "R0A");
    serial->inject("xx" + s3.left(4));
    serial->inject(s3.mid(4, 3));
    EXPECT_TRUE(events.status.isEmpty());
    EXPECT_EQ(channel->Buffer(), s3.left(7)) << "bytes ahead of the frame start are dropped at once";
    serial->inject(s3.mid(7) + "xx");
    ASSERT_EQ(events.status.size(), 1);
    EXPECT_EQ(events.status[0].second, "R0A");

    // Every complete frame of one arrival is handled, noise in between dropped.
    events.status.clear();
    serial->inject(encode(4, 'S', "R0B") + "xx\x07x" + encode(5, 'I', "INFO") + "xxx" + encode(6, 'S', "R0C").left(5));
    ASSERT_EQ(events.status.size(), 1);
    EXPECT_EQ(events.status[0].first, 4);
    ASSERT_EQ(events.info.size(), 1);
    EXPECT_EQ(events.info[0].first, 5);
    EXPECT_EQ(channel->Buffer(), encode(6, 'S', "R0C").left(5));
    EXPECT_TRUE(channel->ExistConnectedDevice(4));
    EXPECT_TRUE(channel->ExistConnectedDevice(5));

    // A frame start without end never grows the buffer past its bound.
    serial->inject(QByteArray(3 * clsProtocol::MaxChannelBuffer, 'A'));
    EXPECT_LE(channel->Buffer().size(), clsProtocol::MaxChannelBuffer);
    serial->inject("\x03");
    serial->inject(encode(8, 'S', "R0D"));
    ASSERT_EQ(events.status.size(), 2) << "the line recovers";
    EXPECT_EQ(events.status[1].first, 8);
}

TEST_F(ProtocolTest, NoiseAroundAReplyInOneReadLosesNothing)
{
    // Escaping never puts a raw STX or ETX inside a frame: noise ending in
    // ETX ahead of a reply, or an ESC just before its STX, is dropped, and
    // the reply completes its request whether the bytes come in one read or
    // cut into two.
    const QByteArray reply = QByteArray::fromHex("0230344c52304c4556454c532d03");
    ASSERT_EQ(reply, encode(4, 'L', "R0LEVELS"));
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"a fragment without start, ending in ETX", QByteArray::fromHex("616203") + reply},
        {"ESC just before the STX", QByteArray::fromHex("1b") + reply},
        {"ESC ESC before the STX", QByteArray::fromHex("1b1b") + reply},
        {"a stray ETX and ESC", QByteArray::fromHex("031b") + reply},
    };
    for (const auto &c : cases) {
        for (qsizetype cut = 0; cut < c.bytes.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << c.name << ", cut at " << cut);
            events.levmon.clear();
            ASSERT_EQ(send('L', 4, "", 0), UNKNOW_RESULT);
            serial->inject(c.bytes.left(cut));
            serial->inject(c.bytes.mid(cut));
            EXPECT_EQ(com()->UltimoEsito(), OK);
            EXPECT_FALSE(com()->TrasmissionInProgress());
            ASSERT_EQ(events.levmon.size(), 1);
            EXPECT_EQ(events.levmon[0], (std::pair<qint16, QByteArray>{4, "R0LEVELS"}));
            EXPECT_TRUE(probe().channel(COM)->Buffer().isEmpty());
            com()->setUltimoEsito(UNKNOW_RESULT);
        }
    }
}

TEST_F(ProtocolTest, AnUnsolicitedStatusIsDataNeverAnAcknowledgement)
{
    // The channel's last request was an acknowledged 'x' request; a status
    // or information arriving later, with nothing in flight, is still
    // raised and binds its device.
    for (const char letter : {'S', 'I'}) {
        SCOPED_TRACE(letter);
        events.status.clear();
        events.info.clear();
        EXPECT_EQ(send('x', 9, "03H01", 0, nullptr, true, false, false, 1), UNKNOW_RESULT);
        serial->inject(encode(9, 'x', QByteArray("03H01\x06", 6)));
        ASSERT_EQ(com()->UltimoEsito(), OK);
        ASSERT_FALSE(com()->TrasmissionInProgress());

        const qint16 id = letter == 'S' ? 21 : 22;
        serial->inject(encode(id, letter, "R0DATA"));
        const auto &raised = letter == 'S' ? events.status : events.info;
        ASSERT_EQ(raised.size(), 1);
        EXPECT_EQ(raised[0], (std::pair<qint16, QByteArray>{id, "R0DATA"}));
        EXPECT_EQ(probe().channels().FindCommChannelByConnectedDevice(id), probe().channel(COM));
    }
}

TEST_F(ProtocolTest, ReplyMatching)
{
    // An unasked status binds its device to the channel it came on.
    serial->inject(encode(17, 'S', "R0X"));
    ASSERT_EQ(events.status.size(), 1);
    EXPECT_EQ(probe().channels().FindCommChannelByConnectedDevice(17), probe().channel(COM));
    EXPECT_EQ(com()->UltimoEsito(), OK);

    // A reply with another letter is no answer of the request in flight: it
    // is dropped, and the request waits on to its time-out.
    events.status.clear();
    EXPECT_EQ(send('S', 17, "", 0), UNKNOW_RESULT);
    serial->inject(encode(17, 'v', "\x06"));
    EXPECT_TRUE(com()->TrasmissionInProgress());
    EXPECT_EQ(com()->UltimoEsito(), UNKNOW_RESULT);
    clock->advance(601);
    EXPECT_TRUE(proto->ChannelStatusReady(COM));
    EXPECT_EQ(events.timeouts, (QList<std::pair<qint16, QString>>{{17, QStringLiteral("S")}}));

    // Any device answers a broadcast request.
    EXPECT_EQ(send('v', 255, "10A", 0, nullptr, false, false, true), UNKNOW_RESULT);
    serial->inject(encode(7, 'v', "\x06"));
    EXPECT_EQ(com()->UltimoEsito(), OK);
    EXPECT_FALSE(com()->TrasmissionInProgress());

    // An id field that is not a number: logged, the request stays in flight.
    EXPECT_EQ(send('S', 17, "", 0), UNKNOW_RESULT);
    serial->inject(QByteArray("\x02" "FFS", 4) + static_cast<char>(ProtocolFrame::CalculateChecksum("\x02" "FFS")) + '\x03');
    EXPECT_TRUE(com()->TrasmissionInProgress());
    EXPECT_TRUE(log.contains(QStringLiteral("Errore in ComandoArrivato: Buffer: ")));
    EXPECT_TRUE(events.status.isEmpty());
    com()->setTrasmissionInProgress(false);

    // Events off: the request is completed, nothing is raised.
    probe().setRaiseEvents(false);
    serial->addAmplifier(17);
    EXPECT_EQ(send('S', 17, "", 120), OK);
    EXPECT_TRUE(events.status.isEmpty());
    probe().setRaiseEvents(true);
}

TEST_F(ProtocolTest, ALateReplyLandsOnNoOtherRequest)
{
    // Every reply 700 ms late, the time-out 600 ms: each request times out,
    // and each reply arrives while the next request is in flight.
    auto &a = amp(21);
    a.setReplyDelayMs(700);
    QList<bool> solicited;
    QObject::connect(proto.get(), &clsProtocol::StatusArrival,
                     [&](qint16, const QByteArray &) { solicited.append(proto->ReplySolicited()); });
    EXPECT_EQ(send('L', 21, "", 0), UNKNOW_RESULT);
    clock->advance(650);
    EXPECT_TRUE(proto->ChannelStatusReady(COM)) << "the meter request timed out";
    EXPECT_EQ(send('S', 21, "", 0), UNKNOW_RESULT);
    clock->advance(100); // the meter reply comes in now
    EXPECT_TRUE(events.levmon.isEmpty());
    EXPECT_TRUE(com()->TrasmissionInProgress()) << "the status request waits on";
    clock->advance(560);
    EXPECT_TRUE(proto->ChannelStatusReady(COM));
    EXPECT_EQ(events.timeouts,
              (QList<std::pair<qint16, QString>>{{21, QStringLiteral("L")}, {21, QStringLiteral("S")}}));
    clock->advance(100); // the status reply, with nothing in flight
    ASSERT_EQ(events.status.size(), 1) << "handed on for discovery";
    EXPECT_EQ(solicited, QList<bool>{false});

    // The answer of the request in flight is marked as such.
    a.setReplyDelayMs(20);
    EXPECT_EQ(send('S', 21, "", 120), OK);
    EXPECT_EQ(solicited, (QList<bool>{false, true}));
}

TEST_F(ProtocolTest, AReplyRefusedByTheCheckEndsItsRequestAsABadOne)
{
    QList<std::pair<qint16, int>> bad;
    QObject::connect(proto.get(), &clsProtocol::BadReply,
                     [&](qint16 id, const QString &, int inARow) { bad.append({id, inARow}); });
    proto->setReplyCheck([](qint16, quint8 letter, const QByteArray &params) { return letter != 'S' || params != "BAD"; });
    struct Step
    {
        const char *name;
        QByteArray frame;
        qint16 result;
        int inARow; // 0: no bad reply
    };
    const Step steps[] = {
        {"refused", encode(21, 'S', "BAD"), CHECKSUM_ERROR, 1},
        {"bad checksum", encode(21, 'S', "R0OK", true), CHECKSUM_ERROR, 2},
        {"refused again", encode(21, 'S', "BAD"), CHECKSUM_ERROR, 3},
        {"good: the run starts again", encode(21, 'S', "R0OK"), OK, 0},
        {"refused after a good one", encode(21, 'S', "BAD"), CHECKSUM_ERROR, 1},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        bad.clear();
        events.clear();
        EXPECT_EQ(send('S', 21, "", 0), UNKNOW_RESULT);
        serial->inject(s.frame);
        EXPECT_FALSE(com()->TrasmissionInProgress());
        EXPECT_EQ(com()->UltimoEsito(), s.result);
        EXPECT_EQ(events.status.size(), s.result == OK ? 1 : 0) << "nothing of a bad reply is raised";
        const QList<std::pair<qint16, int>> expected =
            s.inARow ? QList<std::pair<qint16, int>>{{21, s.inARow}} : QList<std::pair<qint16, int>>();
        EXPECT_EQ(bad, expected);
        EXPECT_TRUE(events.timeouts.isEmpty());
        com()->setUltimoEsito(UNKNOW_RESULT);
    }
    // With nothing in flight, a refused status is dropped and ends nothing.
    bad.clear();
    events.clear();
    serial->inject(encode(22, 'S', "BAD"));
    EXPECT_TRUE(events.status.isEmpty());
    EXPECT_TRUE(bad.isEmpty());
    EXPECT_FALSE(probe().channels().FindCommChannelByConnectedDevice(22)) << "nor binds its device";
}

TEST_F(ProtocolTest, ADeviceAnsweringWhereItIsBoundIsMovedOnlyWhenItMayBeBoundAnew)
{
    const QString elsewhere = QStringLiteral("127.0.0.1:9000");
    serial->inject(encode(17, 'S', "R0X")); // bound to the line
    ASSERT_EQ(probe().channels().FindCommChannelByConnectedDevice(17), probe().channel(COM));
    bool mayRebind = false;
    QList<qint16> asked;
    proto->setRebindCheck([&](qint16 id) {
        asked.append(id);
        return mayRebind;
    });
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        mayRebind = allowed;
        events.clear();
        for (const char letter : {'I', 'S'})
            probe().receive(encode(17, letter, "R0Y"), elsewhere);
        EXPECT_EQ(events.status.size() + events.info.size(), allowed ? 2 : 0) << "refused: not handed on at all";
        EXPECT_EQ(proto->GetChannelForDevice(17), allowed ? elsewhere : COM);
    }
    EXPECT_EQ(asked, (QList<qint16>{17, 17, 17})) << "asked only while bound elsewhere";
    // An unbound device is bound without asking.
    asked.clear();
    probe().receive(encode(18, 'S', "R0Z"), elsewhere);
    EXPECT_EQ(proto->GetChannelForDevice(18), elsewhere);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(ProtocolTest, DspAcknowledgementPosition)
{
    struct Case { QByteArray params; qint16 expected; };
    const Case cases[] = {
        {QByteArray("0300am\x06", 7), OK},
        {QByteArray("0300ar\x15", 7), NACK},
        {QByteArray("03H012\x06", 7), UNKNOW_CODE},
        {QByteArray("03H01\x06" "9", 7), OK},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send('x', 9, "03H01", 0, nullptr, true, false, false, 1), UNKNOW_RESULT);
        serial->inject(encode(9, 'x', c.params));
        EXPECT_EQ(com()->UltimoEsito(), c.expected) << c.params.toStdString();
    }
    // Without acknowledgement check an 'x' reply is raised with the queried channel.
    EXPECT_EQ(send('x', 9, "03G01", 0, nullptr, false, false, false, 2), UNKNOW_RESULT);
    serial->inject(encode(9, 'x', "03G01AB"));
    ASSERT_EQ(events.dsp.size(), 1);
    EXPECT_EQ(events.dsp[0], (std::tuple<qint16, qint16, QByteArray>{9, 2, "03G01AB"}));
}

TEST_F(ProtocolTest, Arbitration)
{
    EXPECT_FALSE(proto->ChannelStatusReady(QStringLiteral("127.0.0.99:8002")));
    EXPECT_TRUE(proto->ChannelStatusReady(COM));
    EXPECT_TRUE(proto->EngageChannel(QStringLiteral("nowhere")));

    // A request of 700 ms ago with time-out 0 is ended when the device's channel is engaged.
    EXPECT_EQ(send('S', 5, "", 0), UNKNOW_RESULT);
    EXPECT_FALSE(proto->StatusReady(5));
    EXPECT_FALSE(proto->ChannelStatusReady(COM));
    EXPECT_FALSE(proto->EngageDeviceChannel(5));
    EXPECT_FALSE(probe().channel(COM)->TimerStopped());
    clock->advance(700);
    EXPECT_TRUE(proto->EngageDeviceChannel(5));
    EXPECT_TRUE(probe().channel(COM)->TimerStopped());
    EXPECT_FALSE(com()->TrasmissionInProgress());
    ASSERT_EQ(events.timeouts.size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("TimeOutOccurred on EngageDeviceChannel Id:5 ON COM:")));
    EXPECT_TRUE(log.contains(QStringLiteral("CHANNEL ENGAGED COM:")));
    proto->ReleaseDeviceChannel(5);
    EXPECT_FALSE(probe().channel(COM)->TimerStopped());

    EXPECT_TRUE(proto->EngageCom());
    EXPECT_TRUE(probe().channel(COM)->TimerStopped());
    EXPECT_FALSE(proto->ReleaseCom());
    EXPECT_FALSE(probe().channel(COM)->TimerStopped());

    // StatusReady and ChannelStatusReady end an expired request too.
    EXPECT_EQ(send('S', 5, "", 0), UNKNOW_RESULT);
    clock->advance(601);
    EXPECT_TRUE(proto->StatusReady(5));
    EXPECT_EQ(send('S', 5, "", 0), UNKNOW_RESULT);
    clock->advance(601);
    EXPECT_TRUE(proto->ChannelStatusReady(COM));
    EXPECT_EQ(events.timeouts.size(), 3);

    // Ids above 254 get a channel of their own: always ready.
    EXPECT_TRUE(proto->StatusReady(255));
    EXPECT_TRUE(proto->EngageDeviceChannel(300));

    // Whole-collection switches.
    probe().receive(encode(4, 'S', "R0"), QStringLiteral("127.0.0.4:8002"));
    proto->StopQueryTimer();
    for (const auto &c : probe().channels().NewEnum())
        EXPECT_TRUE(c->TimerStopped());
    proto->StartQueryTimer();
    for (const auto &c : probe().channels().NewEnum())
        EXPECT_FALSE(c->TimerStopped());
    proto->setStatusReady(4, false);
    EXPECT_TRUE(probe().record(QStringLiteral("127.0.0.4:8002"))->TrasmissionInProgress());
    proto->StopTrasmissionInProgress();
    EXPECT_FALSE(probe().record(QStringLiteral("127.0.0.4:8002"))->TrasmissionInProgress());
}

TEST_F(ProtocolTest, StopLastOperationCancelsEveryRequestInFlight)
{
    // Two channels with a request in flight, one free.
    const QString eth = QStringLiteral("127.0.0.4:8002");
    const QString idle = QStringLiteral("127.0.0.5:8002");
    probe().receive(encode(4, 'S', "R0"), eth);
    probe().receive(encode(5, 'S', "R0"), idle);
    proto->setUseSocket(false);
    net.alive = false; // the UDP request stays unsent; it is still in flight
    EXPECT_EQ(send('S', 4, "", 0), UNKNOW_RESULT);
    serial->addAmplifier(6).dropNext(1);

    // Cancel from inside the serial wait.
    auto *t = new platform::Timer(proto.get());
    t->setSingleShot(true);
    QObject::connect(t, &platform::Timer::timeout, proto.get(), [this] { proto->StopLastOperation(); });
    t->start(30);
    EXPECT_EQ(send('S', 6, "", 120), CANCELLED_FROM_USER);
    EXPECT_EQ(probe().record(eth)->UltimoEsito(), CANCELLED_FROM_USER);
    EXPECT_EQ(events.timeouts.size(), 2) << "only the two requests in flight";
    EXPECT_EQ(probe().record(idle)->UltimoEsito(), OK) << "a free channel is left alone";

    // Nothing stays armed: the next time-out is a time-out.
    proto->StopLastOperation();
    serial->addAmplifier(7).dropNext(1);
    EXPECT_EQ(send('S', 7, "", 120), TIME_OUT);
}

TEST_F(ProtocolTest, StopLastOperationReachesASendOnAChannelOfNoCollection)
{
    // A request sent as a network broadcast waits on a channel of its own.
    net.alive = false; // nothing leaves
    proto->setBroadcastAddress(QStringLiteral("127.0.0.1"));
    auto *t = new platform::Timer(proto.get());
    t->setSingleShot(true);
    QObject::connect(t, &platform::Timer::timeout, proto.get(), [this] { proto->StopLastOperation(); });
    t->start(30);
    const qint64 before = clock->monotonicMs();
    EXPECT_EQ(send('S', 3, "", 120, nullptr, false, true), CANCELLED_FROM_USER);
    EXPECT_EQ(clock->monotonicMs() - before, 30);
    EXPECT_TRUE(log.contains(QStringLiteral("NETWORK UNAVAILABLE!!!")));
}

TEST_F(ProtocolTest, FrameHelpersLogTheirErrors)
{
    EXPECT_EQ(proto->CodificaACK(QByteArray(), 1), UNKNOW_CODE);
    EXPECT_TRUE(log.contains(QStringLiteral("Errore in CodificaACK: ")));
    EXPECT_EQ(proto->CodificaACK(QByteArray("\x06", 1), 1), OK);
    EXPECT_EQ(proto->Byte2StrHex(-1), "0F");
    EXPECT_EQ(proto->Int2StrHex(300), "012C");
}

TEST_F(ProtocolTest, QueryRemoteDeviceTickIsRaisedByTheListenerCall)
{
    QString got;
    QObject::connect(proto.get(), &clsProtocol::QueryRemoteDeviceTick, [&](const QString &s) { got = s; });
    proto->QueryRemoteDeviceTimerOccurred(QStringLiteral("127.0.0.4:8002"));
    EXPECT_EQ(got, QStringLiteral("127.0.0.4:8002"));
    EXPECT_EQ(probe().channel(COM)->TimerListener(), static_cast<ITimerListener *>(proto.get()));
}

TEST_F(ProtocolTest, NetworkCountsAsDownFifteenSecondsAfterAFailedCheck)
{
    clock->setTickCount(100000);
    const quint16 remote = testenv::freeUdpPort();
    ASSERT_TRUE(proto->Inizializza_Sock(testenv::freeUdpPort(), remote));
    const QString eth = QStringLiteral("127.0.0.4:%1").arg(remote);
    probe().receive(encode(4, 'S', "R0"), eth);
    const auto sendOnce = [&] {
        send('S', 4, "", 0);
        proto->StopTrasmissionInProgress();
    };
    const auto count = [&](const QString &what) { return static_cast<int>(log.text().count(what)); };

    net.alive = false;
    sendOnce();                      // asks: down
    EXPECT_EQ(net.asked, 1);
    EXPECT_EQ(count(QStringLiteral("NETWORK UNAVAILABLE!!!")), 1);
    net.alive = true;
    clock->advance(2000);
    sendOnce();                      // not asked again within 2000 ms
    EXPECT_EQ(net.asked, 1);
    clock->advance(1);
    sendOnce();                      // asked: alive, but it failed less than 15 s ago
    EXPECT_EQ(net.asked, 2);
    EXPECT_EQ(count(QStringLiteral("NETWORK UNAVAILABLE!!!")), 3);
    EXPECT_EQ(count(QStringLiteral("SentCommand to IP")), 0);
    clock->advance(13000);
    sendOnce();                      // 15001 ms after the failure
    EXPECT_EQ(net.asked, 3);
    EXPECT_EQ(count(QStringLiteral("SentCommand to IP127.0.0.4:S : ")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Sending to IP127.0.0.4:S : ")));
}

TEST_F(ProtocolTest, SocketOpensOnTheDefaultsAndReportsABusyPort)
{
    const quint16 busy = testenv::freeUdpPort();
    platform::UdpSocketControl holder;
    ASSERT_TRUE(holder.bind(busy));
    EXPECT_FALSE(proto->Inizializza_Sock(busy, 8002));
    EXPECT_TRUE(log.contains(QStringLiteral("Errore in Inizializza_Sock: cannot bind UDP port %1").arg(busy)));

    const quint16 local = testenv::freeUdpPort();
    proto->setDefaultLocalPort(local);
    proto->setUseSocket(true);
    EXPECT_TRUE(proto->UseSocket());
    EXPECT_EQ(proto->boundLocalPort(), local);
    proto->setUseSocket(false);
    EXPECT_FALSE(proto->UseSocket());
    EXPECT_EQ(proto->boundLocalPort(), local) << "clearing the flag leaves the socket as it is";
}

TEST(ProtocolDefaults, ProductDefaultsAndPortOneFailingQuietly)
{
    platform::FakeClock clock;
    const QByteArray names[] = {"CORVANTA_UDP_LOCAL_PORT", "CORVANTA_UDP_REMOTE_PORT", "CORVANTA_UDP_BROADCAST"};
    QList<QByteArray> saved;
    for (const QByteArray &n : names) {
        saved.append(qgetenv(n.constData()));
        qunsetenv(n.constData());
    }
    auto p = std::make_unique<clsProtocol>();
    for (int i = 0; i < 3; ++i) {
        if (!saved[i].isEmpty())
            qputenv(names[i].constData(), saved[i]);
    }
    EXPECT_EQ(p->DefaultLocalPort(), 8001);
    EXPECT_EQ(p->DefaultRemotePort(), 8002);
    EXPECT_EQ(p->BroadcastAddress(), QStringLiteral("255.255.255.255"));
    EXPECT_FALSE(p->OnLine());
    EXPECT_FALSE(p->UseSocket());
    EXPECT_EQ(p->LogFile(), nullptr);
    qint16 port = 0;
    bool open = true;
    p->ComStatus(port, open);
    EXPECT_EQ(port, 1);
    EXPECT_FALSE(open) << "no device behind COM1 here";
    destroyQuickly(p);
}
