// The periodic tick and what it drives: the look for devices without a
// channel, the per-channel poll with its queue, the scans of the id range.
#include "ControlFixture.h"
#include "DspTestSupport.h"

using Family = ampsim::Family;
using Model = Real_Device_Model;

namespace {

// The control's periodic work is checked at three depths: the running timer on the fake clock,
// single ticks called through the probe, and host calls that scan the whole id range. Most tests
// put amplifiers on the serial channel with onTheLine() and call pollOnce(), which turns a tick
// into a short text such as "S13", so that a run of ticks can be compared as a list. The channel's
// queue is served before the periodic queries, and each channel has its own poll counter, which
// the tests set or read to know which query is due.
const QString COM = QStringLiteral("COM:");

class PollTest : public ControlTest
{
protected:
    // An amplifier on the line that has answered once, so the serial channel serves it.
    ampsim::Amplifier &onTheLine(qint16 id, Family family = Family::RSeries, Model model = Model::REAL_MODEL_R3_Amplifier)
    {
        ampsim::Amplifier &amp = addAmplifier(id, family, model);
        // The channel is assigned by hand instead of by a probe, so the device takes part in the
        // polling from the first tick on.
        clsProtocolProbe(proto()).channels().AssociateDeviceToCommChannel(COM, id);
        return amp;
    }
    // One poll tick of the serial line; the reply (if any) is in afterwards.
    QByteArray pollOnce()
    {
        // Settling first leaves only the requests of this tick in sent().
        settle();
        probe().pollTick(COM);
        // Taken before the clock moves on, so that nothing sent during the 50 ms is counted as
        // part of the tick.
        const QList<ampsim::Request> requests = sent();
        clock->advance(50);
        platform::processPendingEvents();
        // Command letter and device id, for example "T12", and empty if the tick sent nothing. If
        // it sent several requests, only the last is reported.
        return requests.isEmpty() ? QByteArray() : requests.last().command + QByteArray::number(requests.last().id);
    }
};

TEST_F(PollTest, DevicesWithoutAChannelAreProbedEveryHundredTicksTwiceAtTheWrap)
{
    // Its amplifier's status is never whole: the probe ends at once as a bad
    // reply and the device stays without a channel.
    auto &amp = serial->addAmplifier(12, Family::RSeries);
    control->AddDevice(12, Model::REAL_MODEL_R3_Amplifier);
    settle();
    probe().setTimerTick(1950);
    probe().timer().setEnabled(true);
    // 60 ticks of 30 ms: 51 of them from 1950 to 2000 and 9 from 0 to 8. The multiples of one
    // hundred among them are 2000 and 0, which follow each other directly.
    clock->advance(30 * 60); // ticks 1950 .. 2000, 0 .. 8
    EXPECT_EQ(amp.received('S'), 2) << "at 2000 and at 0";
    EXPECT_EQ(sent().size(), 2) << "nothing else: the socket is off";
}

TEST_F(PollTest, ALostDeviceIsProbedEveryTwoHundredTicks)
{
    onTheLine(12);
    // A negative value marks the device as lost although it still has its channel. Tick 100 then
    // passes it over, while 200 and 1000, both multiples of 200, probe it.
    record(12).intConnected = -3;
    for (const auto &[tick, probed] : {std::pair{100, false}, std::pair{200, true}, std::pair{1000, true}}) {
        SCOPED_TRACE(tick);
        settle();
        probe().rediscover(static_cast<qint16>(tick));
        EXPECT_EQ(letters(), probed ? QByteArray("S") : QByteArray());
    }
    // Tick 1000 probed the lost device above, so the silence below comes from the connected state
    // and not from the tick.
    record(12).intConnected = 5;
    settle();
    probe().rediscover(1000);
    EXPECT_TRUE(sent().isEmpty()) << "a serial device is looked for on the network only, and the socket is off";
}

TEST_F(PollTest, QueuedRequestsGoFirstOnePerTickInOrder)
{
    onTheLine(12);
    onTheLine(13);
    // The queue belongs to the channel and not to a device, so the requests for 12 and 13 leave in
    // the order they were made.
    ASSERT_TRUE(control->AsyncCmd(12, ProtocolCmd::ProtocolCmd_GetTechInformation, 0));
    ASSERT_TRUE(control->AsyncCmd(13, ProtocolCmd::ProtocolCmd_GetStatus, 0));
    ASSERT_TRUE(control->AsyncCmd(12, ProtocolCmd::ProtocolCmd_GetLifeTime, 0));
    // Read before the queue is emptied: the three ticks that send queued requests must leave it as
    // it is, and the first tick after them raises it by one.
    const qint16 counter = probe().pollCounter();
    EXPECT_EQ(pollOnce(), "T12");
    EXPECT_EQ(pollOnce(), "S13");
    EXPECT_EQ(pollOnce(), "N12");
    EXPECT_EQ(probe().pollCounter(), counter) << "the periodic queries paused meanwhile";
    EXPECT_TRUE(probe().queued(COM).isEmpty());
    pollOnce();
    EXPECT_EQ(probe().pollCounter(), counter + 1);
}

TEST_F(PollTest, ARequestOfADeviceThatMovedIsDroppedAndThePollGoesOn)
{
    onTheLine(12);
    onTheLine(13);
    ASSERT_TRUE(control->AsyncCmd(12, ProtocolCmd::ProtocolCmd_GetLifeTime, 0));
    // Device 12 leaves the channel while its request is still queued. The tick that drops the
    // request is not lost: it goes on to the periodic query.
    clsProtocolProbe(proto()).channels().RemoveDeviceFromCommChannel(COM, 12);
    const QByteArray asked = pollOnce();
    EXPECT_EQ(asked, "S13") << "the periodic status query of the device still there";
    EXPECT_TRUE(probe().queued(COM).isEmpty());
}

TEST_F(PollTest, ATavoReadBackIsLoggedAtTheDebuggingLevel)
{
    onTheLine(41, Family::TAVO, Model::REAL_MODEL_TAVO);
    const QString line = QStringLiteral("AsincCommand: ReadTAVOSettingsAsinck for device 41 Channel 1");
    control->setLogLevel(toInt(LogLevels::All));
    ASSERT_TRUE(control->AsyncCmd(41, ProtocolCmd::ProtocolCmd_GetTAVODspStatus, 1));
    EXPECT_EQ(pollOnce(), "x41");
    // The log is cumulative, so the missing line has to be checked before the level at which it is
    // written is set. The request itself goes out at both levels.
    EXPECT_FALSE(controlLog().contains(line));
    control->setLogLevel(toInt(LogLevels::Debugging));
    ASSERT_TRUE(control->AsyncCmd(41, ProtocolCmd::ProtocolCmd_GetTAVODspStatus, 1));
    EXPECT_EQ(pollOnce(), "x41");
    EXPECT_TRUE(controlLog().contains(line));
}

TEST_F(PollTest, StatusQueriesRotateAndAlternateWithTechnicalInformation)
{
    for (qint16 id : {1, 2, 3})
        onTheLine(id);
    onTheLine(4, Family::TAVO, Model::REAL_MODEL_TAVO);
    // Twelve ticks make three rounds of four devices: status, technical information, status. In
    // the second round device 4 gets a status query in place of the T, so it keeps its turn.
    QByteArrayList asked;
    for (int i = 0; i < 12; ++i)
        asked.append(pollOnce());
    // No open device: every poll tick ends with a status query.
    EXPECT_EQ(asked, (QByteArrayList{"S1", "S2", "S3", "S4", "T1", "T2", "T3", "S4", "S1", "S2", "S3", "S4"}))
        << "a TAVO amplifier is never asked for technical information";
}

TEST_F(PollTest, OpenDevicesGetLevelMetersAndTheGainReductionItsTenthTick)
{
    auto &amp = onTheLine(1);
    amp.state().power = true;
    // Set by hand, since no status has been read yet that would tell the record that the amplifier
    // is on.
    record(1).blnOn = true;
    control->OpenDevice(1);
    control->CheckGainReduction(1, 1);
    EXPECT_EQ(pollOnce(), "x1") << "the gain reduction queued when checking starts";
    // The counter is raised before the query is chosen, so starting from 5 the six ticks run as 6
    // to 11 and pass ten once.
    probe().setPollCounter(5);
    QByteArrayList asked;
    for (int i = 0; i < 6; ++i)
        asked.append(pollOnce());
    // Counter 6 to 9: meters; 10: limiter parameters; 11: meters.
    EXPECT_EQ(asked, (QByteArrayList{"L1", "L1", "L1", "L1", "x1", "L1"}));
}

TEST_F(PollTest, EachChannelCountsItsOwnPollsSoOthersNeverLockItOutOfStatus)
{
    auto &amp = onTheLine(1);
    amp.state().power = true;
    record(1).blnOn = true;
    control->OpenDevice(1);
    // Four more channels' worth of ticks between two of the serial line's:
    // with one counter for all, the line would always land on the same
    // remainder of five and never be asked a status again.
    const QString endpoint = QStringLiteral("127.0.0.9:8002");
    // This channel has no devices; its ticks are there only to be counted.
    auto channel = std::make_shared<CommChannel>();
    channel->setIdentifier(endpoint);
    clsProtocolProbe(proto()).channels().Append(channel);
    // Ten rounds of four ticks take this counter from 1 to 41, while the serial line's own counter
    // moves by ten.
    probe().setPollCounter(1, endpoint);
    QByteArrayList asked;
    for (int round = 0; round < 10; ++round) {
        for (int other = 0; other < 4; ++other)
            probe().pollTick(endpoint);
        // pollOnce() settles before its tick, so nothing from the other channel's ticks can get
        // into the answer.
        asked.append(pollOnce());
    }
    // Every fifth poll of the line a status, the second one as technical information.
    EXPECT_EQ(asked, (QByteArrayList{"L1", "L1", "L1", "L1", "S1", "L1", "L1", "L1", "L1", "T1"}));
    EXPECT_EQ(probe().pollCounter(endpoint), 41) << "the other channel's ticks were polls too";
}

TEST_F(PollTest, APlaceholderMarkedConnectedIsSetLostWhenThePollPassesIt)
{
    onTheLine(1);
    control->AddDevice(-105, Model::REAL_MODEL_R3_Amplifier);
    record(-105).intConnected = 5;
    record(-105).blnOn = true;
    // There are two records, the amplifier and the placeholder, and two ticks are enough for the
    // rotation to pass both.
    pollOnce();
    pollOnce();
    EXPECT_EQ(record(-105).intConnected, 0);
    EXPECT_FALSE(record(-105).blnOn);
    // One event for the whole change, although two fields of the record were reset.
    EXPECT_EQ(events.count(QStringLiteral("StatusChanged"), -105), 1);
}

TEST_F(PollTest, AnIdBeyondTheTechnicalInformationTableIsAskedItsStatus)
{
    control->AddDevice(150, Model::REAL_MODEL_R3_Amplifier);
    // No emulator has this id, so the connected state is set by hand and no reply will ever
    // arrive.
    control->Connect(150, true);
    clsProtocolProbe(proto()).channels().AssociateDeviceToCommChannel(COM, 150);
    // With a single device the rounds alternate, so three ticks include the turn at which
    // technical information would be due.
    for (int i = 0; i < 3; ++i)
        pollOnce();
    EXPECT_FALSE(controlLog().contains(QStringLiteral("Errore in QueryStatus")));
}

TEST_F(PollTest, IsConnectedJudgesANetworkDeviceByItsOwnChannel)
{
    auto &amp = onTheLine(1);
    Q_UNUSED(amp);
    EXPECT_TRUE(control->IsConnected(1));
    const QString endpoint = QStringLiteral("127.0.0.9:8002");
    auto channel = std::make_shared<CommChannel>();
    channel->setIdentifier(endpoint);
    clsProtocolProbe(proto()).channels().Append(channel);
    clsProtocolProbe(proto()).channels().AssociateDeviceToCommChannel(endpoint, 9);
    control->AddDevice(9, Model::REAL_MODEL_R3_Amplifier);
    control->Connect(9, true);
    // Closing the port takes away the channel of device 1 only; device 9 has its own and keeps its
    // state.
    serial->open = false; // the serial port closed
    EXPECT_FALSE(control->IsConnected(1));
    EXPECT_TRUE(control->IsConnected(9));
    // An existing channel is not enough: with the count at zero the device is no longer connected.
    record(9).intConnected = 0;
    EXPECT_FALSE(control->IsConnected(9));
}

// ---- scans -------------------------------------------------------------------------------

TEST_F(PollTest, ScanNetworkFindsTheAmplifiersOnTheLine)
{
    for (auto [id, family] : {std::pair{3, Family::RSeries}, std::pair{7, Family::VW}}) {
        auto &amp = serial->addAmplifier(static_cast<qint16>(id), family);
        amp.live().enabled = true;
        // A V/W amplifier with two channels is expected to be recognised as the W model, as
        // checked below.
        amp.state().channels = 2;
    }
    auto bar = std::make_shared<FakeProgressBar>();
    EXPECT_TRUE(control->ScanNetwork(bar));
    EXPECT_GT(control->intFindDevice(3), 0);
    EXPECT_GT(control->intFindDevice(7), 0);
    EXPECT_EQ(record(7).deviceModel->ID(), Model::REAL_MODEL_W_Amplifier);
    // The bar runs over the 99 ids of the scan, reaches its end and is hidden again.
    EXPECT_EQ(bar->max, 99);
    EXPECT_EQ(bar->value, 99);
    EXPECT_FALSE(bar->visible);
    EXPECT_TRUE(probe().timer().enabled()) << "the timers run again";
    EXPECT_FALSE(control->ChannelHeld(COM));
    EXPECT_TRUE(controlLog().contains(QStringLiteral("ScanNetwork ---Finding amplifiers")));
}

TEST_F(PollTest, ScanNetworkOfAnEmptyLineAsksEveryIdAndFindsNothing)
{
    // A scan without a progress bar is allowed.
    EXPECT_FALSE(control->ScanNetwork(nullptr));
    QList<qint16> ids;
    for (const ampsim::Request &r : sent())
        ids.append(r.id);
    // With 1 first and 99 last, 99 requests mean that a silent id is asked once and not repeated.
    ASSERT_EQ(ids.size(), 99);
    EXPECT_EQ(ids.first(), 1);
    EXPECT_EQ(ids.last(), 99);
    EXPECT_TRUE(probe().timer().enabled());
}

TEST_F(PollTest, StartAndGetLevmon)
{
    auto &amp = serial->addAmplifier(5, Family::RSeries);
    control->Start();
    EXPECT_EQ(sent().size(), 99);
    EXPECT_EQ(amp.received('S'), 1);
    // Drops the 99 requests of Start(), so that letters() shows only the one sent by GetLevmon().
    settle();
    EXPECT_EQ(control->GetLevmon(5), 9) << "sent without waiting";
    EXPECT_EQ(letters(), "L");
}

} // namespace
