// Settings blocks read back from an emulated amplifier: taken over into the
// stored configuration, or the amplifier realigned to it; the live limiter
// readings; and the push of a whole configuration.
#include "DspFixture.h"
#include "Tools.h"
#include "Ui.h"

using namespace dsptest;

namespace {

// The 'set' requests among the parameters sent (the block reads left out).
QList<QByteArray> sets(const QList<QByteArray> &params)
{
    // Parameters start with two characters, then a letter; H marks a set, as in 03H81000064. The
    // size is tested first so that at(2) stays within the array. The order of sending is kept,
    // because the tests compare it too.
    QList<QByteArray> out;
    for (const QByteArray &p : params) {
        if (p.size() > 2 && p.at(2) == 'H')
            out.append(p);
    }
    return out;
}

} // namespace

// The fixture for reading blocks back. takeOver brings both sides into agreement, a test then
// changes one of them, and setsSent shows what the next read sent to the amplifier.
class DspRealignTest : public DspControlTest
{
protected:
    // The stored channel made equal to the amplifier's: the next reply is
    // taken over.
    void takeOver(qint16 block)
    {
        // The order matters: this call clears the initialised state, the read then adopts the
        // amplifier's block, and settleAll comes last so that the events and requests of this
        // preparation are not counted in the test.
        control->AvoidDspSettingsOverwrite(kId);
        readBlock(block);
        settleAll();
    }
    QList<QByteArray> setsSent() const { return sets(xParams()); }
};

TEST_F(DspRealignTest, TheFirstReplyIsTakenOverAndLaterOnesRealignTheAmplifier)
{
    // Changes the emulated amplifier directly, without a request on the wire, so it does not show
    // up in setsSent. Values are hexadecimal: 0064 is 100, and 001E is 30 tenths of a dB.
    amp->dsp().set("03", "8100", "0064");   // delay 100
    amp->dsp().set("03", "040200", "001E"); // band 3 gain 3.0 dB
    readBlock(1);
    EXPECT_EQ(setsSent(), QList<QByteArray>{}) << "a takeover sends nothing";
    ASSERT_EQ(dspEvents.list, QStringList{QStringLiteral("DspStatusChanged 4")});
    EXPECT_EQ(dspEvents.records[0].objDspConfig->ChannelsSettings()->Item(1)->Delay(), 100);
    EXPECT_EQ(storedChannel(1).Delay(), 100);
    // Filter items 1 and 2 are the low-pass and the high-pass, so band n is item n + 2. On the
    // wire the bands count from 0: band 3 is item 5 here and 02 in the parameter 040200.
    EXPECT_EQ(storedFilter(1, 5).Gain(), 3.0);
    EXPECT_TRUE(storedChannel(1).Initialized());
    // The checksum of the stored channel equals that of the raw block from the amplifier. The two
    // sides can therefore be compared without going through each value.
    EXPECT_EQ(storedChannel(1).CalculateCrc(), Tools().CalculateCrc16(emulatedBlock(1)));

    // Changed behind the program's back: the stored values go out again.
    amp->dsp().set("03", "8100", "00C8");
    amp->dsp().set("03", "040200", "0032");
    settleAll();
    readBlock(1);
    // Only the two values that differ go out, the delay before the band: 0064 restores 100 over
    // the 200 set above, and 001E restores 3.0 dB over 5.0.
    EXPECT_EQ(setsSent(), (QList<QByteArray>{"03H81000064", "03H040200001E"}));
    EXPECT_EQ(dspEvents.list, (QStringList{QStringLiteral("RealignDSPSetting 4 1"),
                                           QStringLiteral("RealignDSPSettingEnded 4 1")}));
    EXPECT_EQ(blockNumber(emulatedBlock(1), 12), 100);
    EXPECT_EQ(storedChannel(1).Delay(), 100) << "the stored side wins";
    EXPECT_FALSE(platform::Ui::busyCursor());

    // Together again: a reply equal to the stored channel sends nothing.
    settleAll();
    readBlock(1);
    EXPECT_EQ(setsSent(), QList<QByteArray>{});
    // The two events come even though nothing had to be sent, so a host must not conclude from
    // them that a setting has changed.
    EXPECT_EQ(dspEvents.list.size(), 2);
}

// Each case changes one thing in the stored channel and names the exact requests the next read
// must cause, along with the state expected afterwards.
TEST_F(DspRealignTest, EachDifferenceGoesOutThroughItsSetter)
{
    struct Case
    {
        const char *name;
        std::function<void()> change;
        QList<QByteArray> sent;
        // The default lets the cases leave this out when the requests alone show the result.
        std::function<bool()> after = [] { return true; };
    };
    // Values go out as whole numbers, with a half rounded to the even neighbour: 1000.5 gives 1000
    // (03E8), 1001.5 gives 1002 (03EA), and a gain of 1.55 is 15.5 tenths and gives 16 (0010).
    // Ordinary rounding up would send 03E9 in the first of these.
    const QList<Case> cases = {
        {"gain 1.55", [&] { storedChannel(1).setGain(1.55); }, {"03H87000010"}},
        {"low-pass cut-off 1000.5", [&] { storedFilter(1, 1).setFrequency(1000.5); }, {"03H43000003E8"}},
        {"low-pass cut-off 1001.5", [&] { storedFilter(1, 1).setFrequency(1001.5); }, {"03H43000003EA"}},
        {"high-pass slope", [&] { storedFilter(1, 2).setSlope(12); }, {"03H420100000C"}},
        {"band 1", [&] { storedFilter(1, 3).setEnabled(true); }, {"03H0000000001"}},
        {"band 16", [&] { storedFilter(1, 18).setQBw(2.0); }, {"03H030F000014"}},
        {"polarity and limiter", [&] {
             // The polarity is inverted on the wire: a positive polarity that is switched off is
             // sent as 1. It goes out before the limiter, although its parameter number is the
             // higher one.
             storedChannel(1).setPositivPolarity(false);
             storedChannel(1).setEnableLimiter(true);
         },
         {"03H82000001", "03H80000001"}},
        {"no parameter for these",
         [&] {
             // These values differ from the amplifier's but have no set request, so the
             // realignment starts and ends without sending anything.
             storedChannel(1).Limiter()->setGainReduction(3);
             storedChannel(1).Limiter()->setAutoTime(true);
         },
         {}},
        {"decay and hold time follow the amplifier",
         [&] {
             // Here the amplifier wins even in a realignment: nothing is sent, and the stored 5
             // and 6 go back to its 0.
             storedChannel(1).setDecay(5);
             storedChannel(1).setHoldTime(6);
         },
         {},
         [&] { return storedChannel(1).Decay() == 0 && storedChannel(1).HoldTime() == 0; }},
        {"the 32-band equalizer is not part of it", [&] { storedChannel(1).Eq32Band()->setGain(1, 6.0); }, {},
         [&] { return storedChannel(1).Eq32Band()->Gain(1) == 6.0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has left its value in the amplifier. Taking the channel over again makes
        // the two sides equal, so that only the change of this case is found.
        takeOver(1);
        c.change();
        readBlock(1);
        EXPECT_EQ(setsSent(), c.sent);
        EXPECT_EQ(dspEvents.count(QStringLiteral("RealignDSPSetting 4 1")), 1);
        EXPECT_EQ(dspEvents.count(QStringLiteral("RealignDSPSettingEnded 4 1")), 1);
        EXPECT_TRUE(c.after());
    }
}

TEST_F(DspRealignTest, WhoseSettingsWin)
{
    // The amplifier's changes are to be adopted: taken over although initialised.
    takeOver(2);
    storedChannel(2).setDelay(300);
    // Turns the direction round: with this flag an initialised channel adopts the amplifier's
    // delay of 0 instead of sending its own 300.
    record(kId).objDspConfig.edit().setChangedFromLocale(true);
    readBlock(2);
    EXPECT_EQ(dspEvents.list, QStringList{QStringLiteral("DspStatusChanged 4")});
    EXPECT_EQ(storedChannel(2).Delay(), 0);
    EXPECT_TRUE(setsSent().isEmpty());

    // A device the table does not hold: nothing.
    serial->addAmplifier(8, Family::RSeries);
    settleAll();
    // Remembered to show that a reply from an amplifier without a record does not add one, neither
    // for a channel nor for the common block.
    const std::size_t table = probe().tableSize();
    readBlock(1, 8);
    readBlock(0, 8);
    EXPECT_TRUE(dspEvents.list.isEmpty());
    EXPECT_EQ(probe().tableSize(), table);

    // The host's request to take over: both channels and the common block.
    record(kId).objDspConfig.edit().setChangedFromLocale(false);
    for (qint16 b : {0, 1, 2})
        readBlock(b);
    settleAll();
    // Three different values that the amplifier does not have. Each must return to 0, which shows
    // that the block it belongs to was really adopted.
    storedChannel(1).setDelay(10);
    storedChannel(2).setDelay(20);
    record(kId).objDspConfig.edit().setMainDelay(30);
    control->AvoidDspSettingsOverwrite(kId);
    for (qint16 b : {0, 1, 2})
        readBlock(b);
    EXPECT_EQ(dspEvents.count(QStringLiteral("DspStatusChanged")), 3);
    EXPECT_EQ(dspEvents.count(QStringLiteral("RealignDSPSetting")), 0);
    EXPECT_EQ(storedChannel(1).Delay(), 0);
    EXPECT_EQ(storedChannel(2).Delay(), 0);
    EXPECT_EQ(stored().MainDelay(), 0);
    EXPECT_TRUE(stored().Initialized());
    control->AvoidDspSettingsOverwrite(50); // unknown: nothing
}

TEST_F(DspRealignTest, AvoidingTheOverwriteKeepsItsErrorsToItself)
{
    // A list with the first channel only, so that the step for the second channel fails inside the
    // call.
    auto one = std::make_shared<DSPChannelsSettings>();
    one->Append(stored().ChannelsSettings()->Item(1));
    record(kId).objDspConfig.edit().setInitialized(true);
    record(kId).objDspConfig.edit().setChannelsSettings(one);
    // Both flags are set beforehand, otherwise finding them false at the end would prove nothing.
    storedChannel(1).setInitialized(true);
    // The log is deleted first, so a message found afterwards belongs to the call that follows.
    QFile::remove(controlLogPath());
    control->AvoidDspSettingsOverwrite(kId);
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in AvoidDspSettingsOverwrite: ")));
    // The error does not undo the work done: the common block and the channel that exists are both
    // cleared, and no exception reaches the caller.
    EXPECT_FALSE(stored().Initialized());
    EXPECT_FALSE(storedChannel(1).Initialized());
}

TEST_F(DspRealignTest, OneRealignmentAtATimeForAChannel)
{
    takeOver(1);
    storedChannel(1).setDelay(5);
    storedChannel(1).setGain(2.0);
    // A host asks for the block again as soon as the realignment starts.
    int asked = 0;
    // Runs inside the signal that starts the realignment, so the second read falls into the first
    // one. The counter limits it to one extra request, even if the signal should come again.
    QObject::connect(control.get(), &ocxTeranox::RealignDSPSetting, [&](qint16 id, qint16 ch) {
        if (asked++ == 0)
            probe().dsp().ReadDspSettingsAsinck(id, ch);
    });
    readBlock(1);
    // Gives the reply to the extra read time to arrive before the events are counted.
    clock->advance(200);
    EXPECT_EQ(dspEvents.count(QStringLiteral("RealignDSPSetting 4 1")), 1);
    EXPECT_EQ(dspEvents.count(QStringLiteral("RealignDSPSettingEnded 4 1")), 1);
    // Each value goes out once: 5 for the delay and 20 tenths (0014) for the gain. A second
    // realignment running inside the first would show up as repeated requests.
    EXPECT_EQ(setsSent(), (QList<QByteArray>{"03H81000005", "03H87000014"}));
    EXPECT_TRUE(controlLog().contains(QStringLiteral("arrived during their realignment")));
}

TEST_F(DspRealignTest, ARealignmentStopsWhenTheAmplifierIsLost)
{
    takeOver(1);
    // Items 3 to 18 are the sixteen bands. All of them differ now, so a realignment that did not
    // stop would have sixteen sets to send.
    for (qint32 item = 3; item <= 18; ++item)
        storedFilter(1, item).setEnabled(true);
    ampsim::Fault silent;
    silent.silent = true;
    // The amplifier falls silent only when the realignment starts. The block itself has been read
    // by then, and it is the sets that go unanswered.
    QObject::connect(control.get(), &ocxTeranox::RealignDSPSetting, [&] { amp->setFault(silent); });
    readBlock(1);
    // Long enough on the test clock for the tries of the unanswered sets to run out.
    clock->advance(30000);
    EXPECT_LE(setsSent().size(), 6) << "two setters of three tries each, not sixteen";
    // The end is reported even after a loss, so that a host waiting for it is not left hanging.
    EXPECT_EQ(dspEvents.count(QStringLiteral("RealignDSPSettingEnded 4 1")), 1);
    EXPECT_EQ(events.count(QStringLiteral("DeviceNotConnected")), 1);
    EXPECT_FALSE(platform::Ui::busyCursor());
}

// The status announces a checksum for each block, and a block read back must match it before it is
// used. The four cases cover both uses of a reply, takeover and realignment, for a channel and for
// the common block.
TEST_F(DspRealignTest, ABlockUnlikeTheOneTheStatusReportedIsNeitherTakenNorAnswered)
{
    // Two flips of the same bit in two bytes pass the wire's checksum.
    const auto flipped = [](QByteArray block, int first, int second) {
        // Inverts one bit in each of the two bytes; the length of the block and its other bytes
        // stay the same.
        block[first] = static_cast<char>(block.at(first) ^ 0x04);
        block[second] = static_cast<char>(block.at(second) ^ 0x04);
        return block;
    };
    struct Case
    {
        const char *name;
        qint16 block;
        bool initialized; // a later read: the amplifier would be realigned
        int first, second;
    };
    for (const Case &c : {Case{"channel, first read", 1, false, 11, 12}, Case{"channel, later read", 2, true, 11, 12},
                          Case{"common block, first read", 0, false, 0, 9},
                          Case{"common block, later read", 0, true, 0, 9}}) {
        SCOPED_TRACE(c.name);
        if (c.initialized) {
            takeOver(c.block);
            // The stored side differs, as it does when the amplifier's block is realigned.
            if (c.block == 0)
                record(kId).objDspConfig.edit().setMainDelay(300);
            else
                storedChannel(c.block).setDelay(300);
        } else {
            // Without the initialised state the next block counts as a first read and would be
            // taken over, were it not corrupted.
            control->AvoidDspSettingsOverwrite(kId);
        }
        settleAll();
        QFile::remove(controlLogPath());
        // A clone, because stored() refers to the live configuration and would show the changed
        // values on both sides of the comparison.
        const auto before = stored().Clone();
        // The status is reported from the intact block, while the reply queued below carries the
        // altered one. This order produces the mismatch.
        reportBlock(*control, kId, c.block, *amp);
        ampsim::Fault corrupted;
        corrupted.replaceParams = true;
        corrupted.params = amp->modelPrefix() + "03C" + flipped(emulatedBlock(c.block), c.first, c.second);
        // Queued for one request of type x only, so the read at the end of the round gets the true
        // block again.
        amp->queueFault(corrupted, 'x');
        requestBlock(c.block);
        EXPECT_TRUE(dspEvents.list.isEmpty());
        EXPECT_TRUE(setsSent().isEmpty());
        EXPECT_EQ(stored().CalculateCrc(), before->CalculateCrc());
        for (qint16 ch : {1, 2})
            EXPECT_EQ(storedChannel(ch).CalculateCrc(), before->ChannelsSettings()->Item(ch)->CalculateCrc());
        // A first read stays a first read, and an initialised block stays initialised. The refused
        // reply must not decide whose settings win next time.
        EXPECT_EQ(c.block == 0 ? stored().Initialized() : storedChannel(c.block).Initialized(), c.initialized)
            << "still to be read";
        EXPECT_TRUE(controlLog().contains(QStringLiteral("read back unlike its status")));

        // The next status reports it again; the block as it is arrives and is used.
        settleAll();
        readBlock(c.block);
        // The good block is handled as the refused one would have been: a first read gives one
        // takeover event, a later read one realignment.
        EXPECT_EQ(dspEvents.count(QStringLiteral("DspStatusChanged 4")), c.initialized ? 0 : 1);
        EXPECT_EQ(dspEvents.count(QStringLiteral("RealignDSPSettingEnded 4")), c.initialized ? 1 : 0);
    }
}

// ---- common block ---------------------------------------------------------------------

TEST_F(DspRealignTest, TheCommonBlockIsTakenOverThenRealigned)
{
    amp->dsp().set("03", "C0", "0064"); // main delay 100
    readBlock(0);
    EXPECT_EQ(dspEvents.list, QStringList{QStringLiteral("DspStatusChanged 4")});
    EXPECT_EQ(stored().MainDelay(), 100);
    EXPECT_TRUE(stored().Initialized());
    EXPECT_TRUE(setsSent().isEmpty());

    settleAll();
    // The stored side gets four values the amplifier lacks. As the block is already initialised,
    // they must go out instead of being overwritten.
    DSPConfig &own = record(kId).objDspConfig.edit();
    own.setAes3Gain(1.5);
    own.setMainDelay(300);
    own.setSourceMode(SourceType::ParallelFromCh1);
    own.setIfNoLink(AES3IfNoLink::IfNoLinkAnalog);
    // Starts from the amplifier's present block and alters only bytes for which no set request is
    // expected, to separate what is read from the amplifier from what is sent to it.
    QByteArray block = emulatedBlock(0);
    block[0] = 0x11;  // preset tag
    block[2] = 0x07;  // preset version
    block[4] = 0x01;  // bypass
    block[5] = 0x03;  // input mux
    block[9] = 0x50;  // sound speed (the factory block holds 0)
    amp->dsp().setBlock("common", block);
    readBlock(0);
    // The gain of 1.5 goes out as 15 tenths (000F) and the delay of 300 as 012C. The tag, the
    // version, the bypass and the sound speed cause no request.
    EXPECT_EQ(setsSent(), (QList<QByteArray>{"03HC3000F", "03HC0012C", "03HC20001", "03HC40002"}));
    EXPECT_EQ(letters().count('Z'), 1) << "the input selection goes out again for the mux";
    EXPECT_EQ(dspEvents.list, (QStringList{QStringLiteral("RealignDSPSetting 4 0"),
                                           QStringLiteral("RealignDSPSettingEnded 4 0")}));
    // The block holds only the low byte, 0x11; the stored tag has 0xFA above it. The cast is
    // needed because 0xFA11 is negative as a signed 16-bit number.
    EXPECT_EQ(stored().PresetTag(), static_cast<qint16>(0xFA11));
    EXPECT_EQ(stored().PresetVersion(), 7);
    EXPECT_EQ(stored().SoundSpeed(), 0x50);
    EXPECT_EQ(stored().MainDelay(), 300);
    EXPECT_EQ(stored().InputMux(), 0) << "from the input selection";

    // A stored mux of an input the record no longer holds, the amplifier
    // routing the record's input already: nothing goes, and the stored mux
    // is the amplifier's.
    settleAll();
    record(kId).objDspConfig.edit().setInputMux(3);
    readBlock(0);
    EXPECT_EQ(letters().count('Z'), 0) << "the amplifier routes the record's input";
    EXPECT_EQ(stored().InputMux(), 0);

    // While a preset loads the host gets only the end of it.
    settleAll();
    control->setLoadingPreset(true);
    readBlock(0);
    control->setLoadingPreset(false);
    EXPECT_EQ(dspEvents.list, QStringList{QStringLiteral("RealignDSPSettingEnded 4 0")});
}

TEST_F(DspRealignTest, AFailingCommonRealignmentStillEndsTheWait)
{
    takeOver(0);
    record(kId).objDspConfig.edit().setMainDelay(300);
    // Removes the configuration at the moment the realignment begins, so that its first access to
    // the settings fails.
    QObject::connect(control.get(), &ocxTeranox::RealignDSPSetting, [&] { record(kId).objDspConfig.reset(); });
    QFile::remove(controlLogPath());
    readBlock(0);
    // The end event must follow the start event even after an error, because the host ends its
    // wait with it.
    EXPECT_EQ(dspEvents.list, (QStringList{QStringLiteral("RealignDSPSetting 4 0"),
                                           QStringLiteral("RealignDSPSettingEnded 4 0")}));
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in RealignDspCommonSettings: ")));
    EXPECT_TRUE(setsSent().isEmpty());
    EXPECT_FALSE(platform::Ui::busyCursor());
}

// ---- live limiter readings ---------------------------------------------------------------

TEST_F(DspRealignTest, LimiterReadingsAreKeptAndPassedOn)
{
    // The signals of the protocol object are raised directly, as if replies had arrived, so
    // nothing has to go over the wire.
    CDspProtocoll &d = probe().dsp();
    emit d.DspGainReductionArrival(kId, 1, -1.5);
    // The channel number is passed on as it is, even 5, whereas readings for id 50, which has no
    // record, are dropped.
    emit d.DspGainReductionArrival(kId, 5, -2.5);
    emit d.DspGainReductionArrival(50, 1, -9);
    emit d.DspLimiterParametersArrival(kId, 1, 2, 3, 4, 5, 6);
    emit d.DspLimiterParametersArrival(50, 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(dspEvents.list, (QStringList{QStringLiteral("DspGainReductionArrived 4 1 -1.5"),
                                           QStringLiteral("DspGainReductionArrived 4 5 -2.5"),
                                           QStringLiteral("DspLimiterParametersArrival 4 1 2 3 4 5 6")}));
    const Amplifiers &r = record(kId);
    // The six values are stored in the order of the signal, three for channel 1 and then three for
    // channel 2.
    EXPECT_EQ(r.dblGainReductionCh1, 1);
    EXPECT_EQ(r.dblOutPowerCh1, 2);
    EXPECT_EQ(r.dblOverHeadCh1, 3);
    EXPECT_EQ(r.dblGainReductionCh2, 4);
    EXPECT_EQ(r.dblOutPowerCh2, 5);
    EXPECT_EQ(r.dblOverHeadCh2, 6);
}

// ---- a whole configuration ---------------------------------------------------------------

class DspWriteTest : public DspRealignTest
{
protected:
    // A configuration of the amplifier's model with some values set.
    std::shared_ptr<DSPConfig> configuration()
    {
        auto c = std::make_shared<DSPConfig>();
        // Must come first: it builds the channels and filters for the model, and the Item calls
        // below rely on them.
        c->InitializeDspSettings(*record(kId).deviceModel);
        c->setMainDelay(120);
        c->setAes3Gain(-1.5);
        auto ch1 = c->ChannelsSettings()->Item(1);
        ch1->setDelay(500);
        ch1->setGain(-3.0);
        ch1->DspFilterSettings()->Item(1)->setFrequency(1000.5);
        ch1->DspFilterSettings()->Item(7)->setEnabled(true);
        ch1->DspFilterSettings()->Item(7)->setGain(4.5);
        c->ChannelsSettings()->Item(2)->setPositivPolarity(false);
        return c;
    }
    // The bulk write fails: its first block gets no answer.
    void refuseBulkWrite()
    {
        // Three silent replies use up the tries of the first block. The single sets are requests
        // of type x as well, so a fourth fault would hit the first of them instead.
        ampsim::Fault silent;
        silent.silent = true;
        for (int i = 0; i < 3; ++i)
            amp->queueFault(silent, 'x');
    }
};

TEST_F(DspWriteTest, TheBulkWriteComesFirst)
{
    const auto config = configuration();
    auto bar = std::make_shared<RecordingBar>();
    control->RealignDspSettings(kId, *config, bar);
    // The bulk write transfers whole blocks and uses no set requests. A set here would mean that
    // the slower way had been taken.
    EXPECT_TRUE(setsSent().isEmpty());
    EXPECT_EQ(xParams().size(), 3) << "three blocks";
    EXPECT_EQ(bar->max, 3);
    EXPECT_EQ(bar->value, 3);
    EXPECT_EQ(control->TrasmissionStatus(), 1);
    Tools tools;
    // Compares the amplifier's memory byte for byte with the block built from the configuration,
    // so a value put in the wrong place would be found as well.
    EXPECT_EQ(emulatedBlock(0), tools.GetGlobalProtocolString(*config));
    EXPECT_EQ(emulatedBlock(1), tools.GetChannelProtocolString(*config->ChannelsSettings()->Item(1)));
    EXPECT_TRUE(stored().Initialized());
    EXPECT_TRUE(storedChannel(2).Initialized());
    // Changes the caller's object after the write, to show that the stored configuration does not
    // follow it.
    config->setMainDelay(1);
    EXPECT_EQ(stored().MainDelay(), 120) << "the device keeps a clone";
}

TEST_F(DspWriteTest, ParameterByParameterWhenTheBulkWriteFails)
{
    struct Case
    {
        qint16 channel;
        bool withBar;
        int steps;
    };
    // Channel 0 stands for the whole configuration: 2 x 120 steps for the channels and 3 common
    // ones make 243. The cases without a bar show that it may be null.
    for (const Case &c : {Case{0, true, 243}, Case{1, true, 120}, Case{2, false, 120}, Case{0, false, 243}}) {
        SCOPED_TRACE(QStringLiteral("channel %1 bar %2").arg(c.channel).arg(c.withBar).toStdString());
        control->Connect(kId, true);
        amp->dsp().clear();
        // Puts fresh factory blocks into the emulator, so that values written in an earlier round
        // cannot make this one pass.
        for (const char *name : {"common", "channel1", "channel2"})
            amp->dsp().setBlock(name, ampsim::DspParameters().block(name));
        settleAll();
        refuseBulkWrite();
        const auto config = configuration();
        auto bar = c.withBar ? std::make_shared<RecordingBar>() : nullptr;
        control->RealignDspSettings(kId, *config, bar, c.channel);
        // Two steps of a channel have no parameter on the wire (decay, gain reduction).
        const int perChannel = 118;
        const QList<QByteArray> params = setsSent();
        // For the whole configuration 2 x 118 + 3 = 239 requests, fewer than the 243 steps of the
        // bar, because two steps in each channel send nothing.
        EXPECT_EQ(params.size(), c.channel == 0 ? 2 * perChannel + 3 : perChannel);
        if (bar) {
            EXPECT_EQ(bar->max, c.steps);
            EXPECT_EQ(bar->min, 0);
            EXPECT_EQ(bar->value, c.steps);
            EXPECT_TRUE(bar->visible);
        }
        Tools tools;
        for (qint16 ch : {1, 2}) {
            if (c.channel == 0 || c.channel == ch) {
                // What the write sends is what the channel block carries.
                auto expected = config->ChannelsSettings()->Item(ch)->Clone();
                // The set for 1000.5 arrives as 1000, so the expected block is built from the
                // whole number. It is done on a clone to leave the configuration unchanged.
                expected->DspFilterSettings()->Item(1)->setFrequency(1000);
                EXPECT_EQ(testenv::hex(emulatedBlock(ch)), testenv::hex(tools.GetChannelProtocolString(*expected)));
            }
        }
        if (c.channel == 0) {
            // The common settings go last: -1.5 as -15 tenths, which is FFF1 in two's complement,
            // then 120 as 0078, then the source mode.
            EXPECT_EQ(params.mid(params.size() - 3),
                      (QList<QByteArray>{"03HC3FFF1", "03HC00078", "03HC20000"}));
        } else {
            // The main delay in the common block is still 0, although the configuration holds 120:
            // a write for a single channel leaves the common settings alone.
            EXPECT_EQ(blockNumber(emulatedBlock(0), 8), 0) << "no common step";
        }
        EXPECT_EQ(control->TrasmissionStatus(), 1);
    }
}

TEST_F(DspWriteTest, AWriteStopsWhereTheAmplifierIsLost)
{
    // Needed to get to the single sets at all; a bulk write that succeeded would end the work
    // after three blocks.
    refuseBulkWrite();
    // A bar that calls a function at each step, which lets the test act in the middle of a write.
    // The base class records the value first, so the function sees the bar up to date.
    struct HookBar : RecordingBar
    {
        std::function<void(qint32)> onValue;
        void setValue(qint32 v) override
        {
            RecordingBar::setValue(v);
            if (onValue)
                onValue(v);
        }
    };
    auto bar = std::make_shared<HookBar>();
    ampsim::Fault silent;
    silent.silent = true;
    bar->onValue = [&](qint32 v) {
        // The maximum of 243 identifies the phase of single sets, as the bulk write sets the bar
        // to 3. The amplifier is lost at the tenth step.
        if (v == 10 && bar->max == 243)
            amp->setFault(silent);
    };
    control->RealignDspSettings(kId, *configuration(), bar);
    // Leaves room for a few steps after the tenth before the loss is noticed, yet far below 243.
    EXPECT_LT(bar->value, 20);
    EXPECT_LT(setsSent().size(), 20);
    EXPECT_EQ(control->TrasmissionStatus(), 2) << "failed";
    // The new configuration is stored even when the write fails, so the stored side may be ahead
    // of the amplifier.
    EXPECT_EQ(stored().MainDelay(), 120) << "kept all the same";
}

TEST_F(DspWriteTest, NothingGoesToALostAmplifierOrAnUnknownId)
{
    control->Connect(kId, false);
    control->RealignDspSettings(kId, *configuration());
    EXPECT_TRUE(sent().isEmpty());
    // Without a connection nothing is sent, but the configuration is still stored and marked as
    // initialised.
    EXPECT_EQ(stored().MainDelay(), 120);
    EXPECT_TRUE(stored().Initialized());
    EXPECT_EQ(control->TrasmissionStatus(), 2) << "failed, not under way";

    settleAll();
    // Id 9 is not in the table. The call adds it and stores the configuration, then ends as failed
    // because the device is not connected.
    control->RealignDspSettings(9, *configuration());
    ASSERT_GT(control->intFindDevice(9), 0);
    EXPECT_EQ(stored(9).MainDelay(), 120);
    EXPECT_EQ(xParams().size(), 0);
    EXPECT_EQ(control->TrasmissionStatus(), 2);

    // A configuration without its second channel is an error, logged.
    auto one = std::make_shared<DSPConfig>();
    auto channels = std::make_shared<DSPChannelsSettings>();
    channels->Append(configuration()->ChannelsSettings()->Item(1));
    one->setChannelsSettings(channels);
    QFile::remove(controlLogPath());
    // Connected again, so that the missing channel and not the lost connection is what makes the
    // call fail.
    control->Connect(kId, true);
    control->RealignDspSettings(kId, *one);
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in RealignDspSettings on device 4: ")));
    EXPECT_EQ(control->TrasmissionStatus(), 2);
}
