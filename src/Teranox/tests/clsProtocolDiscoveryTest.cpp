// Discovery requests and channel lookups of clsProtocol on a fake clock.
#include "AnsiText.h"
#include "CommonError.h"
#include "ProtocolFrame.h"
#include "ProtocolFixture.h"

using namespace ProtocolConst;
using ampsim::wire::encode;

namespace {

// Checks how clsProtocol learns which channel an amplifier answers on, and how it looks up, copies
// and drops those bindings. Requests go out through the discovery calls; serial ones are read back
// from the fake line's written frames, network ones from the log. Bindings are made by feeding
// reply frames straight into the protocol, with an endpoint for the network and without one for
// the line. Elapsed times are exact because waiting moves only the fake clock. A channel's stopped
// query timer is read throughout as the sign that something holds it.
class DiscoveryTest : public FakeLineTest
{
protected:
    // UDP on loopback ports of this run; the broadcast address is loopback too.
    void useSocket()
    {
        clock->setTickCount(100000); // the network's first check is due
        proto->setDefaultLocalPort(testenv::freeUdpPort());
        proto->setUseSocket(true);
        // A failed ASSERT leaves only this helper, so the calling test would still run on without
        // a bound port.
        ASSERT_NE(proto->boundLocalPort(), 0);
    }
    // Counts over the whole log of the test, which settle() does not clear, so expected counts add
    // up from step to step.
    int logCount(const QString &what) const { return static_cast<int>(log.text().count(what)); }
    // A reply arriving from a network endpoint.
    void fromNetwork(qint16 id, char letter, const QString &endpoint)
    {
        // Status replies carry "R0" and other letters "R0INFO".
        probe().receive(encode(id, letter, letter == 'S' ? "R0" : "R0INFO"), endpoint);
    }
};

} // namespace

TEST_F(DiscoveryTest, NetworkDiscoveryWaitsForUseSocketTheSerialOneNever)
{
    proto->FindEthAmplifier(5);
    proto->FindAmplifiers();
    EXPECT_EQ(logCount(QStringLiteral("Sending to IP")), 0);
    EXPECT_TRUE(serial->written.isEmpty());

    serial->addAmplifier(5);
    proto->FindCOMAmplifier(5);
    ASSERT_EQ(requestsWritten().size(), 1);
    EXPECT_EQ(requestsWritten()[0].command, 'S');
    EXPECT_EQ(requestsWritten()[0].params, "");
    EXPECT_EQ(proto->GetChannelForDevice(5), COM);
    EXPECT_TRUE(proto->ChannelForDeviceIsCom(5));

    // Also empties the list of written frames, so the check below sees only what the network calls
    // might add.
    settle();
    useSocket();
    proto->FindEthAmplifier(5);
    proto->FindAmplifiers();
    EXPECT_TRUE(serial->written.isEmpty()) << "network discovery never uses the line";
    EXPECT_EQ(logCount(QStringLiteral("SentCommand to IP127.0.0.1:S : ") + platform::fromAnsi(ProtocolFrame::BuildFrame(5, 'S', ""))), 1);
    // Id 255 addresses all amplifiers at once, so one frame is enough.
    EXPECT_EQ(logCount(QStringLiteral("SentCommand to IP127.0.0.1:S : ") + platform::fromAnsi(ProtocolFrame::BuildFrame(255, 'S', ""))), 1)
        << "FindAmplifiers asks every amplifier";
    // The text cannot match a wait of 100, since the digit after the space has to be 0.
    EXPECT_EQ(logCount(QStringLiteral(" - Timeout 0")), 4) << "neither waits";
}

TEST_F(DiscoveryTest, FindComAmplifierWaitsItsHundredMilliseconds)
{
    const qint64 before = clock->monotonicMs();
    // Amplifier 9 was never added to the line, so the full 100 ms pass and one time-out event is
    // raised.
    proto->FindCOMAmplifier(9); // nobody answers
    EXPECT_EQ(clock->monotonicMs() - before, 100);
    ASSERT_EQ(events.timeouts.size(), 1);

    // On a line that has not spoken yet the answer ends the wait and binds
    // the amplifier to the line.
    auto fresh = std::make_unique<clsProtocol>();
    FakeSerialControl line;
    fresh->setNewCom(&line);
    ASSERT_TRUE(fresh->Inizializza_Com(1));
    fresh->setOnLine(true);
    // A delay of 30 ms lies inside the 100 ms wait, so an elapsed time of 30 proves that the reply
    // ended it.
    line.addAmplifier(3).setReplyDelayMs(30);
    int timeouts = 0;
    QObject::connect(fresh.get(), &clsProtocol::Timeout, [&] { ++timeouts; });
    const qint64 start = clock->monotonicMs();
    fresh->FindCOMAmplifier(3);
    EXPECT_EQ(clock->monotonicMs() - start, 30);
    EXPECT_EQ(timeouts, 0);
    EXPECT_EQ(fresh->GetChannelForDevice(3), COM);
    // The line and the counter are declared after the protocol and would go out of scope before
    // it, so it is ended here while both still exist.
    destroyQuickly(fresh);
}

TEST_F(DiscoveryTest, AnAmplifierAnsweringOverTheNetworkIsBoundToItsEndpoint)
{
    const QString endpoint = QStringLiteral("127.0.0.8:8002");
    fromNetwork(8, 'S', endpoint);
    EXPECT_EQ(proto->GetChannelForDevice(8), endpoint);
    EXPECT_FALSE(proto->ChannelForDeviceIsCom(8));
    // Only status and information replies bind.
    probe().receive(encode(9, 'L', "00"), endpoint);
    // QString() equals any empty string, so this accepts a null or an empty result for an unbound
    // amplifier.
    EXPECT_EQ(proto->GetChannelForDevice(9), QString());
    fromNetwork(9, 'I', endpoint);
    EXPECT_EQ(proto->GetChannelForDevice(9), endpoint);
}

TEST_F(DiscoveryTest, DiscoveryAmpCommChannelAsksOnTheLineAndOnTheNetwork)
{
    useSocket();
    serial->addAmplifier(6);
    const qint64 before = clock->monotonicMs();
    proto->DiscoveryAmpCommChannel(6);
    ASSERT_EQ(requestsWritten().size(), 1);
    EXPECT_EQ(requestsWritten()[0].command, 'I');
    EXPECT_EQ(logCount(QStringLiteral("SentCommand to IP127.0.0.1:I : ")), 1);
    EXPECT_EQ(clock->monotonicMs() - before, 200) << "the network request waits its whole time";
    EXPECT_EQ(proto->GetChannelForDevice(6), COM);
    EXPECT_FALSE(probe().channel(COM)->TimerStopped()) << "the line is released";
    // The line's request was answered, so the single time-out belongs to the network request.
    ASSERT_EQ(events.timeouts.size(), 1);
    EXPECT_EQ(events.timeouts[0], (std::pair<qint16, QString>{6, QStringLiteral("I")}));

    // With the line busy only the network is asked.
    settle();
    // The dropped request stays in flight after GetLevmon returns, and that is what keeps the line
    // busy for the next discovery.
    serial->addAmplifier(7).dropNext(1);
    EXPECT_EQ(proto->GetLevmon(7), UNKNOW_RESULT);
    // Removes the GetLevmon frame, so that the list can be empty only if discovery wrote nothing.
    serial->written.clear();
    proto->DiscoveryAmpCommChannel(6);
    EXPECT_TRUE(serial->written.isEmpty());
    EXPECT_EQ(logCount(QStringLiteral("SentCommand to IP127.0.0.1:I : ")), 2);

    // Without UseSocket only the line.
    proto->StopTrasmissionInProgress();
    // The request to amplifier 7 had to be stopped first; with it still in flight the line would
    // be skipped, as in the step before.
    proto->setUseSocket(false);
    proto->DiscoveryAmpCommChannel(6);
    EXPECT_EQ(requestsWritten().size(), 1);
    EXPECT_EQ(logCount(QStringLiteral("SentCommand to IP127.0.0.1:I : ")), 2);
}

TEST_F(DiscoveryTest, DiscoveryAmpCommChannelAsksOnTheLineBeforeItsChannelExists)
{
    auto fresh = std::make_unique<clsProtocol>();
    FakeSerialControl line;
    fresh->setNewCom(&line);
    ASSERT_TRUE(fresh->Inizializza_Com(1));
    fresh->setOnLine(true);
    fresh->DiscoveryAmpCommChannel(6);
    // Nobody is on this line and nothing has been received, yet the request must be written.
    EXPECT_EQ(line.framesWritten(), 1);
    destroyQuickly(fresh);
}

TEST_F(DiscoveryTest, Lookups)
{
    const QString eth = QStringLiteral("127.0.0.3:8002");
    // Amplifier 7 is bound before 3, while the expected list below is 0, 3, 7: the result is in
    // order of id, not of arrival.
    fromNetwork(7, 'S', eth);
    fromNetwork(3, 'S', eth);
    // Without an endpoint the reply counts as coming from the serial line and binds amplifier 12
    // to COM.
    probe().receive(encode(12, 'S', "R0"));

    // Id 0 is in every result, even for a channel that does not exist, so callers cannot take a
    // non-empty list as proof of a bound amplifier.
    struct Devices { QString channel; QList<qint16> expected; };
    for (const Devices &d : {Devices{QStringLiteral("127.0.0.99:8002"), {0}}, Devices{eth, {0, 3, 7}},
                             Devices{COM, {0, 12}}, Devices{QStringLiteral("com:"), {0, 12}}}) {
        EXPECT_EQ(proto->GetDevicesForChannel(d.channel), d.expected) << d.channel.toStdString();
    }

    // Ids outside the valid range, such as 101 and -1, give false and no error.
    struct Exists { QString channel; qint16 id; bool expected; };
    for (const Exists &e : {Exists{eth, 3, true}, Exists{eth, 12, false}, Exists{COM, 12, true},
                            Exists{QStringLiteral("nowhere"), 3, false}, Exists{eth, 101, false}, Exists{eth, -1, false}}) {
        EXPECT_EQ(proto->DeviceExistForChannel(e.channel, e.id), e.expected) << e.channel.toStdString() << " " << e.id;
    }

    // Unbound, negative and broadcast ids all yield an empty channel, which is not COM.
    struct Channel { qint16 id; QString channel; bool isCom; };
    for (const Channel &c : {Channel{3, eth, false}, Channel{12, COM, true}, Channel{50, QString(), false},
                             Channel{-1, QString(), false}, Channel{255, QString(), false}}) {
        EXPECT_EQ(proto->GetChannelForDevice(c.id), c.channel) << c.id;
        EXPECT_EQ(proto->ChannelForDeviceIsCom(c.id), c.isCom) << c.id;
    }

    // Case is ignored but the whole name has to match: "com:" is accepted, "COM:x" is not.
    struct IsCom { QString channel; bool expected; };
    for (const IsCom &c : {IsCom{COM, true}, IsCom{QStringLiteral("com:"), true}, IsCom{eth, false},
                           IsCom{QStringLiteral("COM:x"), false}, IsCom{QString(), false}}) {
        EXPECT_EQ(proto->ChannelIsCom(c.channel), c.expected) << c.channel.toStdString();
    }
}

TEST_F(DiscoveryTest, TheCopyOfTheChannelsSharesOnlyTheRequestRecords)
{
    const QString eth = QStringLiteral("127.0.0.3:8002");
    fromNetwork(3, 'S', eth);
    const std::shared_ptr<CommChannels> copy = proto->GetAvailableCommChannels();
    // The two channels are COM and the endpoint of amplifier 3.
    ASSERT_EQ(copy->Count(), 2);
    EXPECT_EQ(copy->FindCommChannelByConnectedDevice(3)->Identifier(), eth);

    fromNetwork(4, 'S', QStringLiteral("127.0.0.4:8002"));
    proto->RemoveDeviceFromChannel(3);
    EXPECT_EQ(copy->Count(), 2) << "the copy keeps its channels";
    ASSERT_TRUE(copy->Item(eth));
    EXPECT_TRUE(copy->Item(eth)->ExistConnectedDevice(3));

    serial->addAmplifier(12).dropNext(1);
    EXPECT_EQ(proto->GetLevmon(12), UNKNOW_RESULT);
    // The transmission record is shared between both sets, so it must not be used as a snapshot of
    // the moment the copy was made.
    EXPECT_TRUE(copy->Item(COM)->TxStatus()->TrasmissionInProgress()) << "a request sent meanwhile shows in the copy";
    EXPECT_EQ(copy->Item(COM)->TxStatus()->Command(), 'L');
}

TEST_F(DiscoveryTest, RemovingAnAmplifierFromItsChannel)
{
    const QString eth = QStringLiteral("127.0.0.3:8002");
    fromNetwork(3, 'S', eth);
    fromNetwork(7, 'S', eth);

    proto->RemoveDeviceFromChannel(3);
    ASSERT_TRUE(probe().channel(eth)) << "one amplifier is left on it";
    EXPECT_FALSE(probe().channel(eth)->TimerStopped()) << "and polling goes on";
    EXPECT_EQ(proto->GetChannelForDevice(3), QString());
    EXPECT_EQ(proto->GetDevicesForChannel(eth), (QList<qint16>{0, 7}));

    proto->RemoveDeviceFromChannel(7);
    EXPECT_FALSE(probe().channel(eth)) << "the last one takes the channel with it";

    // Bound to no channel: an error for the caller, nothing changed.
    const int count = probe().channels().Count();
    EXPECT_THROW(proto->RemoveDeviceFromChannel(7), CommonError);
    EXPECT_EQ(probe().channels().Count(), count);
}

TEST_F(DiscoveryTest, RemovingAnAmplifierLeavesAnotherHoldOnItsChannel)
{
    const QString eth = QStringLiteral("127.0.0.3:8002");
    fromNetwork(3, 'S', eth);
    fromNetwork(7, 'S', eth);

    // A command holds the channel: removing amplifier 3 must not release it.
    ASSERT_TRUE(proto->EngageDeviceChannel(7));
    proto->RemoveDeviceFromChannel(3);
    EXPECT_TRUE(probe().channel(eth)->TimerStopped());
    proto->ReleaseDeviceChannel(7);
    EXPECT_FALSE(probe().channel(eth)->TimerStopped());

    // A request in flight: the channel cannot be engaged, so it is not released either.
    fromNetwork(3, 'S', eth);
    net.alive = false; // the request stays unsent, and in flight
    EXPECT_EQ(proto->GetLevmon(7), UNKNOW_RESULT);
    // Stopping the timer by hand marks a foreign hold. If the removal released a channel it had
    // not engaged, the timer would be running afterwards.
    probe().channel(eth)->StopQueryTimer(); // held by someone else meanwhile
    proto->RemoveDeviceFromChannel(3);
    EXPECT_TRUE(probe().channel(eth)->TimerStopped());
    // Removing amplifier 3 must not end the request that is still open for amplifier 7.
    EXPECT_TRUE(probe().record(eth)->TrasmissionInProgress());
}
