// The R-series DSP setters and the crossover and band setters against an
// emulated amplifier: what goes on the wire (limited and scaled by the
// protocol object), what the amplifier keeps, what the stored configuration
// keeps (the caller's value), and what is refused before anything is sent.
// Also the getters of the stored settings.
#include "DspFixture.h"

#include <QTimer>

using namespace dsptest;

namespace {

// A setter's result: 1 true, 0 false, -1 empty (no request or an error).
int tri(std::optional<bool> r)
{
    // An empty optional must stay distinct from false: the tables below expect 0 where the
    // amplifier refused a request and -1 where none was made.
    return r ? (*r ? 1 : 0) : -1;
}
// Overload for the setters that return a plain bool. They have no empty state, so a request that
// was never made also reads 0 here.
int tri(bool r)
{
    return r ? 1 : 0;
}

} // namespace

// Table-driven: each row makes one setter call and checks the wire, the stored configuration, the
// change counter, the status and the events. The rows share one device and run in order, so a
// later row starts from what earlier rows stored.
TEST_F(DspControlTest, SettersSendTheLimitedValueAndKeepTheCallersOne)
{
    // The delay setter takes its argument by reference and writes a limited value back. The rows
    // therefore share this variable, and each delay row sets it inside its own call.
    double delay = 0.0;
    struct Case
    {
        const char *name;
        std::function<int()> call;
        // Layout for the R-series: "03H", then the address, then four hex digits of value. In
        // "03H81007D00" the address is 81 plus channel 00 (channel 1 counted from zero), and 7D00
        // is 32000. Device-wide parameters have no channel byte: "03HC007D0" is address C0 with
        // 07D0, the 2000 to which a main delay of 3000 is cut. Crossover and band addresses put a
        // filter byte before the channel, so 010F01 is band 16 on channel 2.
        QByteArray wire; // the 'x' request, empty when nothing goes out
        // Runs after the call. Outside the channel delay the stored value is the unlimited one,
        // for example a main delay of 3000 although 2000 was sent.
        std::function<bool()> kept;
        // Number of DspStatusChanged events the row must raise. Only the two delay rows that get
        // limited expect one; rounding 12.5 to 12 raises none.
        int statusEvents = 0;
    };
    ocxTeranox &c = *control;
    // Scaled values go out as integers in two's complement, with ties going to the even neighbour:
    // gain 1.55 times 10 is 15.5 and is sent as 0010 (16), Q 4.25 gives 42.5 and is sent as 002A
    // (42), and AES3 gain -2.25 gives -22.5 and is sent as FFEA (-22). Limits apply before
    // scaling: band gain -20 is sent as FF6A, which is -150 or -15.0. The band slope is scaled by
    // 100, so 0.3 becomes 001E (30).
    const QList<Case> cases = {
        {"delay above the limit", [&] { delay = 40000; return tri(c.SetDSPChDelay(kId, 1, delay)); }, "03H81007D00",
         [&] { return storedChannel(1).Delay() == 32000 && delay == 32000; }, 1},
        {"delay at the limit", [&] { delay = 32000; return tri(c.SetDSPChDelay(kId, 1, delay)); }, "03H81007D00",
         [&] { return storedChannel(1).Delay() == 32000 && delay == 32000; }},
        {"delay below 0", [&] { delay = -5; return tri(c.SetDSPChDelay(kId, 1, delay)); }, "03H81000000",
         [&] { return storedChannel(1).Delay() == 0 && delay == 0; }, 1},
        {"delay rounded", [&] { delay = 12.5; return tri(c.SetDSPChDelay(kId, 1, delay)); }, "03H8100000C",
         [&] { return storedChannel(1).Delay() == 12 && delay == 12.5; }},
        {"polarity", [&] { return tri(c.SetDSPChPolarity(kId, 2, true)); }, "03H80010000",
         [&] { return storedChannel(2).PositivPolarity(); }},
        {"polarity reversed", [&] { return tri(c.SetDSPChPolarity(kId, 2, false)); }, "03H80010001",
         [&] { return !storedChannel(2).PositivPolarity(); }},
        {"main delay", [&] { return tri(c.SetDSPMainDelay(kId, 3000)); }, "03HC007D0",
         [&] { return stored().MainDelay() == 3000; }},
        {"AES3 gain", [&] { return tri(c.SetDSPAES3Gain(kId, -2.25)); }, "03HC3FFEA",
         [&] { return stored().Aes3Gain() == -2.25; }},
        {"source", [&] { return tri(c.SetDSPSourceSelection(kId, 5)); }, "03HC20000",
         [&] { return toInt(stored().SourceMode()) == 5; }},
        {"without AES3 link", [&] { return tri(c.SetDSPAES3IfNoLink(kId, 2)); }, "03HC40002",
         [&] { return stored().IfNoLink() == AES3IfNoLink::IfNoLinkAnalog; }},
        {"aux delay", [&] { return tri(c.SetDSPChAuxDelay(kId, 2, 25000)); }, "03H86014E20",
         [&] { return storedChannel(2).AuxDelay() == 25000; }},
        {"gain", [&] { return tri(c.SetDSPChGain(kId, 1, 1.55)); }, "03H87000010",
         [&] { return storedChannel(1).Gain() == 1.55; }},
        {"filter set", [&] { return tri(c.SetDSPChFilterDefinition(kId, 1, 9)); }, "03H8A000008",
         [&] {
             // One request for the filter set changes the model of each filter in the channel's
             // list. The wire carries 8 for set 9, while the stored model code is the caller's 9.
             for (const auto &f : storedChannel(1).DspFilterSettings()->NewEnum()) {
                 if (toInt(f->model()->ModelCode()) != 9)
                     return false;
             }
             // The count keeps an empty list from passing the loop above. The 18 places are
             // low-pass at 1, high-pass at 2 and bands 1 to 16 at 3 to 18, so band n is stored at
             // n + 2.
             return storedChannel(1).DspFilterSettings()->Count() == 18;
         }},
        {"output impedance", [&] { return tri(c.SetDSPChROut(kId, 1, 2.5)); }, "03H88000014",
         [&] { return storedChannel(1).OutSetting()->AmpRout() == 2.5; }},
        {"damping mode", [&] { return tri(c.SetDSPChMode(kId, 1, 3)); }, "03H89000002",
         [&] { return storedChannel(1).OutSetting()->Mode() == 3; }},
        {"limiter release", [&] { return tri(c.SetDSPChLimiterDecay(kId, 1, 500)); }, "03H850001F4",
         [&] { return storedChannel(1).Limiter()->ReleaseTime() == 500; }},
        {"limiter attack", [&] { return tri(c.SetDSPChLimiterAttackTime(kId, 1, 20)); }, "03H84000014",
         [&] { return storedChannel(1).Limiter()->AttackTime() == 20; }},
        {"limiter threshold", [&] { return tri(c.SetDSPChLimiterVMaxOut(kId, 1, 300)); }, "03H830000FA",
         [&] { return storedChannel(1).Limiter()->VMaxOut() == 300; }},
        {"limiter on", [&] { return tri(c.SetDSPChLimiterEnabled(kId, 1, true)); }, "03H82000001",
         [&] { return storedChannel(1).Limiter()->Enable() && storedChannel(1).EnableLimiter(); }},
        {"limiter off", [&] { return tri(c.SetDSPChLimiterEnabled(kId, 1, false)); }, "03H82000000",
         [&] { return !storedChannel(1).Limiter()->Enable() && !storedChannel(1).EnableLimiter(); }},
        {"limiter gain reduction", [&] { return tri(c.SetDSPChLimiterGainReduction(kId, 1, 6)); }, "",
         [&] { return storedChannel(1).Limiter()->GainReduction() == 6; }},
        {"limiter automatic time", [&] { return tri(c.SetDSPChLimiterAutoTime(kId, 1, true)); }, "",
         [&] { return storedChannel(1).Limiter()->AutoTime(); }},
        {"decay", [&] { return tri(c.SetDSPChDecay(kId, 1, 2.5)); }, "", [&] { return storedChannel(1).Decay() == 2; }},
        {"power limiter release", [&] { return tri(c.SetDSPChPowerLimiterDecay(kId, 2, 5)); }, "03H9001000A",
         [&] { return storedChannel(2).PowerLimiter()->ReleaseTime() == 5; }},
        {"power limiter on", [&] { return tri(c.SetDSPChPowerLimiterEnabled(kId, 2, true)); }, "03H8D010001",
         [&] { return storedChannel(2).PowerLimiter()->Enable() && storedChannel(2).EnablePowerLimiter(); }},
        {"power limiter attack", [&] { return tri(c.SetDSPChPowerLimiterAttackTime(kId, 1, 900)); }, "03H8F000384",
         [&] { return storedChannel(1).PowerLimiter()->AttackTime() == 900; }},
        {"power limiter threshold", [&] { return tri(c.SetDSPChPowerLimiterThreshold(kId, 1, 5000)); },
         "03H8E000FA0", [&] { return storedChannel(1).PowerLimiter()->VMaxOut() == 5000; }},
        {"high-pass on", [&] { return tri(c.SetDspChXOverActive(kId, 1, true, true)); }, "03H4001000001",
         [&] { return storedFilter(1, 2).Enabled() && !storedFilter(1, 1).Enabled(); }},
        {"low-pass shape", [&] { return tri(c.SetDspChXOverAlignment(kId, 2, false, 2)); }, "03H4100010002",
         [&] { return storedFilter(2, 1).Shape()->ShapeCode() == enShapeType::LRILEY; }},
        {"high-pass slope", [&] { return tri(c.SetDspChXOverSlope(kId, 1, true, 60)); }, "03H4201000030",
         [&] { return storedFilter(1, 2).Slope() == 60; }},
        {"low-pass cut-off", [&] { return tri(c.SetDspChXOverFreq(kId, 1, false, 40000)); }, "03H4300007530",
         [&] { return storedFilter(1, 1).Frequency() == 40000; }},
        {"band 1 frequency", [&] { return tri(c.SetDspChEqFreq(kId, 1, 1, 25000)); }, "03H0200004E20",
         [&] { return storedFilter(1, 3).Frequency() == 25000; }},
        {"band 16 type", [&] { return tri(c.SetDspChEqType(kId, 2, 16, 12)); }, "03H010F01000C",
         [&] { return storedFilter(2, 18).EType()->Code() == TypeCode::HIGH_SHV; }},
        {"band 16 on", [&] { return tri(c.SetDspChEqActive(kId, 1, 16, true)); }, "03H000F000001",
         [&] { return storedFilter(1, 18).Enabled(); }},
        {"band Q", [&] { return tri(c.SetDspChEqQ(kId, 1, 2, 4.25)); }, "03H030100002A",
         [&] { return storedFilter(1, 4).QBw() == 4.25; }},
        {"band gain", [&] { return tri(c.SetDspChEqGain(kId, 1, 3, -20)); }, "03H040200FF6A",
         [&] { return storedFilter(1, 5).Gain() == -20; }},
        {"band slope", [&] { return tri(c.SetDspChEqSlope(kId, 1, 4, 0.3)); }, "03H050300001E",
         [&] { return storedFilter(1, 6).Slope() == 0.3; }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The checks below expect exactly this row's traffic and events, so whatever the previous
        // row caused has to be finished and cleared first.
        settleAll();
        // Read anew for each row because the counter keeps growing over the whole table.
        const qint32 counter = stored().Counter();
        EXPECT_EQ(k.call(), 1);
        // A row without a wire string needs an empty list here. A list holding one empty string
        // would compare unequal when nothing was sent.
        EXPECT_EQ(xParams(), k.wire.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{k.wire});
        EXPECT_EQ(sent().size(), xParams().size()) << "nothing but the parameter goes out";
        EXPECT_TRUE(k.kept());
        // This also holds for the rows that send nothing and for a value that is already stored:
        // "delay at the limit" writes 32000 over 32000 and still counts.
        EXPECT_EQ(stored().Counter(), counter + 1) << "every setter counts one change";
        // Status 1 is also expected of the rows that only store, so it does not prove that a
        // request went out.
        EXPECT_EQ(control->TrasmissionStatus(), 1);
        EXPECT_EQ(dspEvents.count(QStringLiteral("DspStatusChanged")), k.statusEvents);
        EXPECT_FALSE(control->ChannelHeld(QStringLiteral("COM:")));
        if (!k.wire.isEmpty()) {
            // The amplifier keeps the parameter under its address.
            const QByteArray fields = k.wire.mid(3);
            // With "03H" removed, the last four digits are the value and the rest is the key.
            // "8100" must hold "7D00" for the limited delay, and "C0" must hold "07D0" for the
            // main delay, so both address lengths work.
            EXPECT_EQ(amp->dsp().value("03", fields.chopped(4)), fields.right(4));
        }
    }
}

// Checks the same changes from the other side, through the memory blocks the emulated amplifier
// builds. Block 0 holds the device-wide settings, and blocks 1 and 2 hold the channels.
TEST_F(DspControlTest, AChangeReadsBackFromTheAmplifiersBlocks)
{
    double delay = 1234;
    // Comparing the optional with true fails on both an empty result and false, just as
    // value_or(false) does in the next line.
    ASSERT_EQ(control->SetDSPChDelay(kId, 2, delay), true);
    EXPECT_TRUE(control->SetDSPChGain(kId, 2, -3.5).value_or(false));
    EXPECT_TRUE(control->SetDspChEqGain(kId, 2, 7, 4.5));
    EXPECT_TRUE(control->SetDspChXOverFreq(kId, 2, true, 80));
    EXPECT_TRUE(control->SetDSPMainDelay(kId, 150));
    const QByteArray channel = emulatedBlock(2);
    EXPECT_EQ(blockNumber(channel, 12), 1234);
    // Gains are held in tenths in the block, as on the wire: -3.5 reads -35, and the band gain of
    // 4.5 reads 45.
    EXPECT_EQ(blockNumber(channel, 28), -35);
    // The bands start at offset 50 with 11 bytes each, and the gain lies 7 bytes into a band. Band
    // 7 has six bands before it, so its gain is at 50 + 66 + 7 = 123.
    EXPECT_EQ(blockNumber(channel, 50 + 11 * 6 + 7), 45);
    EXPECT_EQ(blockNumber(channel, 48), 80);
    EXPECT_EQ(blockNumber(emulatedBlock(0), 8), 150);
    EXPECT_EQ(blockNumber(emulatedBlock(1), 12), 0) << "channel 1 untouched";
}

TEST_F(DspControlTest, AFailedRequestKeepsTheValueAndCountsFailuresWhereTheSetterDoes)
{
    // The emulated amplifier now answers requests with a refusal, so each setter runs through its
    // retries and ends in failure.
    amp->setAckByte(kNak);
    struct Case
    {
        const char *name;
        std::function<int()> call;
        // Whether a failed call lowers the device's connection count. Setters differ in this, even
        // related ones: the crossover slope counts a failure and the crossover frequency does not.
        bool counts;
    };
    ocxTeranox &c = *control;
    const QList<Case> cases = {
        {"gain", [&] { return tri(c.SetDSPChGain(kId, 1, 2.0)); }, true},
        {"aux delay", [&] { return tri(c.SetDSPChAuxDelay(kId, 1, 10)); }, false},
        {"power limiter threshold", [&] { return tri(c.SetDSPChPowerLimiterThreshold(kId, 1, 500)); }, false},
        {"main delay", [&] { return tri(c.SetDSPMainDelay(kId, 10)); }, false},
        {"high-pass slope", [&] { return tri(c.SetDspChXOverSlope(kId, 1, true, 12)); }, true},
        {"low-pass cut-off", [&] { return tri(c.SetDspChXOverFreq(kId, 1, false, 100)); }, false},
        {"band gain", [&] { return tri(c.SetDspChEqGain(kId, 1, 1, 3.0)); }, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Brings the connection count back to 5. Without it the counting rows would add up, and
        // the fixed 4 or 5 expected below would depend on the row order.
        control->Connect(kId, true);
        settleAll();
        // The result is 0 and not -1: a request was made and refused, which is different from a
        // request that was never made.
        EXPECT_EQ(k.call(), 0);
        EXPECT_EQ(xParams().size(), 3) << "three tries";
        // One call takes off one, from 5 to 4, although it made three tries. Failures are counted
        // per call and not per try.
        EXPECT_EQ(record(kId).intConnected, k.counts ? 4 : 5);
        EXPECT_EQ(control->TrasmissionStatus(), 2) << "failed";
        EXPECT_FALSE(control->ChannelHeld(QStringLiteral("COM:")));
    }
    // The stored configuration takes the new value even though the amplifier refused it, so after
    // a failure the two can differ.
    EXPECT_EQ(storedChannel(1).Gain(), 2.0);
    EXPECT_EQ(storedChannel(1).AuxDelay(), 10);
    EXPECT_EQ(storedChannel(1).PowerLimiter()->VMaxOut(), 500);
    EXPECT_EQ(stored().MainDelay(), 10);
    EXPECT_EQ(storedFilter(1, 2).Slope(), 12);
    EXPECT_EQ(storedFilter(1, 3).Gain(), 3.0);

    // A limited delay is reported also when the amplifier refuses it.
    settleAll();
    double delay = 50000;
    EXPECT_EQ(tri(control->SetDSPChDelay(kId, 1, delay)), 0);
    EXPECT_EQ(delay, 32000);
    EXPECT_EQ(storedChannel(1).Delay(), 32000);
    // An assertion and not an expectation, because the next line reads the first record and must
    // not run on an empty list.
    ASSERT_EQ(dspEvents.count(QStringLiteral("DspStatusChanged")), 1);
    // The event carries a configuration that already holds the limited delay, so a listener sees
    // 32000 and not the 50000 asked for.
    EXPECT_EQ(dspEvents.records[0].objDspConfig->ChannelsSettings()->Item(1)->Delay(), 32000);
}

TEST_F(DspControlTest, AMissingTargetIsRefusedBeforeAnythingIsSent)
{
    // Gives the table a device that is known but has no DSP settings, so a missing configuration
    // is tested apart from a missing channel, band or id.
    addAmplifier(5, Family::RSeries, Model::REAL_MODEL_R3_Amplifier); // no processor
    settleAll();
    struct Case
    {
        // The name expected in the log entry, which is not everywhere the spelling of the method:
        // SetDSPMainDelay logs as SetDspMainDelay.
        const char *name;
        std::function<int()> call;
    };
    ocxTeranox &c = *control;
    double delay = 100;
    const QList<Case> cases = {
        {"SetDSPChGain", [&] { return tri(c.SetDSPChGain(kId, 3, 1.0)); }},
        {"SetDSPChDelay", [&] { return tri(c.SetDSPChDelay(kId, 0, delay)); }},
        {"SetDSPChAuxDelay", [&] { return tri(c.SetDSPChAuxDelay(kId, -1, 10)); }},
        {"SetDSPChLimiterEnabled", [&] { return tri(c.SetDSPChLimiterEnabled(5, 1, true)); }},
        {"SetDspMainDelay", [&] { return tri(c.SetDSPMainDelay(5, 100)); }},
        {"SetDSPAES3Gain", [&] { return tri(c.SetDSPAES3Gain(9, 1.0)); }}, // unknown: added, unknown model
        {"SetDspChEqGain", [&] { return tri(c.SetDspChEqGain(kId, 1, 0, 1.0)); }},
        {"SetDspChEqGain", [&] { return tri(c.SetDspChEqGain(kId, 1, 17, 1.0)); }},
        {"SetDspChEqGain", [&] { return tri(c.SetDspChEqGain(5, 1, 1, 1.0)); }},
        {"SetDspChEqFreq", [&] { return tri(c.SetDspChEqFreq(kId, 3, 1, 100)); }},
        {"SetDspChXOverActive", [&] { return tri(c.SetDspChXOverActive(kId, 0, true, true)); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The log is dropped before each call. SetDspChEqGain appears in three rows, and an entry
        // left by one would let the next pass without logging anything.
        QFile::remove(controlLogPath());
        const qint16 state = probe().trasmissionState();
        // Only success is ruled out, since the rows mix setters that return an optional with
        // setters that return a bool, and a refusal reads -1 or 0 accordingly.
        EXPECT_NE(k.call(), 1);
        EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in %1: ").arg(k.name)));
        EXPECT_EQ(probe().trasmissionState(), state) << "no command began";
        EXPECT_FALSE(control->ChannelHeld(QStringLiteral("COM:")));
    }
    // The loop does not settle between rows, so this one check covers the traffic of all of them.
    EXPECT_TRUE(xParams().isEmpty());
    EXPECT_GT(control->intFindDevice(9), 0) << "an unknown id stays registered";
    EXPECT_EQ(stored().Counter(), 0);
    // Band n is stored at n + 2, so band 0 would land on place 2, the high-pass filter, and leave
    // the gain of 1.0 there. The band number has to be checked before the offset is added.
    EXPECT_EQ(storedFilter(1, 2).Gain(), 0.0) << "band 0 is not the high-pass filter";
}

TEST_F(DspControlTest, AnotherModelThanTheConfiguredOneGetsNothing)
{
    auto other = std::make_shared<ModelType>();
    other->InitializeByRealModel(Model::REAL_MODEL_R5_DSP_Amplifier);
    // Only the model in the record is exchanged; the DSP configuration stays as it was built. The
    // setters must notice that the two no longer match.
    record(kId).deviceModel.reset(other);
    // Above the limit of 32000 on purpose, so that limiting before the model check would show in
    // the caller's variable.
    double delay = 40000;
    ocxTeranox &c = *control;
    EXPECT_EQ(tri(c.SetDSPChDelay(kId, 1, delay)), -1);
    EXPECT_EQ(delay, 40000) << "not even limited";
    EXPECT_EQ(tri(c.SetDSPChPolarity(kId, 1, false)), -1);
    EXPECT_EQ(tri(c.SetDSPChGain(kId, 1, 3.0)), -1);
    // These setters return a plain bool, so the mismatch reads as false and cannot be told from a
    // failed request by the result alone.
    EXPECT_FALSE(c.SetDSPMainDelay(kId, 7));
    EXPECT_FALSE(c.SetDSPChLimiterGainReduction(kId, 1, 3));
    EXPECT_FALSE(c.SetDspChEqQ(kId, 1, 1, 3.0));
    EXPECT_FALSE(c.SetDspChXOverActive(kId, 1, false, true));
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(stored().Counter(), 0);
    EXPECT_EQ(storedChannel(1).Delay(), 0);
    EXPECT_EQ(storedChannel(1).Gain(), 0.0);
    EXPECT_EQ(stored().MainDelay(), 0);
    EXPECT_EQ(probe().trasmissionState(), -1);
    EXPECT_TRUE(dspEvents.list.isEmpty());
}

TEST_F(DspControlTest, TheStoreFindsItsDeviceAgainAfterTheWait)
{
    // Device 6 sits behind 4 in the table; removing 4 while 6's request is
    // under way moves it forward.
    addAmplifier(6, Family::RSeries, Model::REAL_MODEL_R3_DSP_Amplifier);
    settleAll();
    // The late replies keep the setter waiting long enough for the timer below to run in the
    // middle of its request.
    amp->setReplyDelayMs(20);
    serial->amps.back()->setReplyDelayMs(20);
    bool duringTheWait = false;
    // A zero timer fires when events are next processed, which happens inside the wait of
    // SetDSPChGain. The removal therefore takes place between sending and storing.
    QTimer::singleShot(0, control.get(), [&] {
        // Proves the moment: the channel is held by the request and the gain is still the old 0.0,
        // so the store comes after the wait.
        duringTheWait = storedChannel(2, 6).Gain() == 0.0 && control->ChannelHeld(QStringLiteral("COM:"));
        control->RemoveDevice(kId);
    });
    EXPECT_TRUE(control->SetDSPChGain(6, 2, 4.5).value_or(false));
    // Without this the test could pass with the removal done too early or too late, when it would
    // show nothing about the lookup.
    EXPECT_TRUE(duringTheWait);
    ASSERT_LT(control->intFindDevice(kId), 0);
    // The device has moved within the table, so an index or reference taken before the wait would
    // now be wrong. The setter has to look up id 6 again before it stores the gain.
    EXPECT_EQ(control->intFindDevice(6), 1);
    EXPECT_EQ(storedChannel(2, 6).Gain(), 4.5);
}

// TAVO requests start with "04H" and carry eight hex digits of value, after the same order of
// parameter, filter and channel. Type 11 goes out as the integer 0000000B; Q, frequency and slope
// go out as single-precision floats, so 2.0 is 40000000, 250 is 437A0000 and 24 is 41C00000.
TEST_F(DspControlTest, TavoChannelsTakeTheirOwnCommandsAndList)
{
    auto &tavo = addAmplifier(7, Family::TAVO, Model::REAL_MODEL_TAVO);
    settleAll();
    ocxTeranox &c = *control;
    EXPECT_TRUE(c.SetDspChEqType(7, 1, 2, 11));
    EXPECT_TRUE(c.SetDspChEqQ(7, 1, 2, 2.0));
    EXPECT_TRUE(c.SetDspChEqFreq(7, 1, 16, 250));
    EXPECT_TRUE(c.SetDspChXOverSlope(7, 1, true, 24));
    // Nothing settles between the four calls, so their requests are expected together and in call
    // order.
    EXPECT_EQ(xParams(), (QList<QByteArray>{"04H0101000000000B", "04H03010040000000", "04H020F00437A0000",
                                            "04H42010041C00000"}));
    EXPECT_EQ(tavo.dsp().value("04", "030100"), QByteArray("40000000"));
    ASSERT_FALSE(record(7).objDspConfig);
    const auto &eq = *record(7).objTAVOConfig->Item(1)->Equalizer();
    // The list has the same places as on the R-series: band 2 at 4, band 16 at 18 and the
    // high-pass filter at 2.
    EXPECT_EQ(eq.Item(4)->EType()->Code(), TypeCode::LOW_SHV);
    EXPECT_EQ(eq.Item(4)->QBw(), 2.0);
    EXPECT_EQ(eq.Item(18)->Frequency(), 250);
    EXPECT_EQ(eq.Item(2)->Slope(), 24);
    EXPECT_EQ(record(7).lngChangeCounter, 4) << "a TAVO device counts general changes";
    QFile::remove(controlLogPath());
    EXPECT_FALSE(c.SetDspChEqGain(7, 2, 1, 1.0)) << "one channel";
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in SetDspChEqGain: ")));
}

// These setters change only the record or the stored channel. Unlike the limiter gain reduction,
// which also sends nothing, they leave the change counter alone.
TEST_F(DspControlTest, StoreOnlySettersSendNothing)
{
    ocxTeranox &c = *control;
    c.SetDspChShowGain(kId, 2, true);
    c.SetPowerLimiterLink(kId, 2, true, 3);
    c.SetPeakLimiterLink(kId, 1, true, -2);
    // Clears the log so that the next check shows the link setters pass over channels 3 and 0
    // without an entry. SetDspChShowGain does log a missing channel, as the end of the test shows.
    QFile::remove(controlLogPath());
    c.SetPowerLimiterLink(kId, 3, true, 9);
    c.SetPeakLimiterLink(kId, 0, true, 9);
    EXPECT_TRUE(controlLog().isEmpty());
    EXPECT_TRUE(storedChannel(2).ShowGain());
    const Amplifiers &r = record(kId);
    EXPECT_TRUE(r.blnLinkPowerLimiterCh2);
    EXPECT_EQ(r.intLinkFactorPowerLimiterCh2, 3);
    EXPECT_FALSE(r.blnLinkPowerLimiterCh1);
    EXPECT_TRUE(r.blnLinkPeakLimiterCh1);
    EXPECT_EQ(r.intLinkFactorPeakLimiterCh1, -2);
    EXPECT_FALSE(r.blnLinkPeakLimiterCh2);
    // The factor 9 from the ignored calls must not turn up at a neighbouring channel, and setting
    // channel 2 must not touch channel 1.
    EXPECT_EQ(r.intLinkFactorPowerLimiterCh1, 0);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(stored().Counter(), 0);
    c.SetDspChShowGain(kId, 3, true);
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in SetDspChShowGain: ")));
}

TEST_F(DspControlTest, OffLineASetterStoresAndSucceedsWithoutTraffic)
{
    control->setOnLine(false);
    settleAll();
    EXPECT_TRUE(control->SetDSPChGain(kId, 1, -6.0).value_or(false));
    EXPECT_TRUE(control->SetDspChEqActive(kId, 2, 3, true));
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(storedChannel(1).Gain(), -6.0);
    EXPECT_TRUE(storedFilter(2, 5).Enabled());
    // Working off line counts as success: the status is the same 1 as after an acknowledged
    // request, so callers cannot tell the two apart by it.
    EXPECT_EQ(control->TrasmissionStatus(), 1);
}

// ---- getters ------------------------------------------------------------------------------

TEST_F(DspControlTest, GettersHandOutCopiesOfWhatIsStored)
{
    // The values are written straight into the store and not through the setters, so the traffic
    // check at the end speaks for the getters alone. Channel 1 keeps its defaults for comparison.
    storedChannel(2).setGain(-4.5);
    storedChannel(2).setPositivPolarity(false);
    storedFilter(2, 7).setGain(2.5);
    ocxTeranox &c = *control;

    // Start values that differ from the expected results, so a getter that left its outputs alone
    // would be noticed.
    double gain = 99;
    bool positive = false;
    c.GetGraphSettings(kId, 1, gain, positive);
    EXPECT_EQ(gain, 0.0);
    EXPECT_TRUE(positive);
    EXPECT_EQ(c.GetDspChannelPhase(kId, 1), -1.0) << "normal polarity reads -1";
    EXPECT_EQ(c.GetDspChannelPhase(kId, 2), 0.0);
    EXPECT_EQ(c.GetDspChannelGain(kId, 2), -4.5);

    const auto list = c.GetDspChannelEqSettings(kId, 2);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Item(7)->Gain(), 2.5);
    list->Item(7)->setGain(9);
    EXPECT_EQ(storedFilter(2, 7).Gain(), 2.5) << "the copy is the caller's";
    const auto config = c.GetDspSettings(kId);
    ASSERT_TRUE(config);
    // Changes the copy only. The stored main delay has to stay 0, or callers could alter the
    // configuration without a request and without a counted change.
    config->setMainDelay(77);
    EXPECT_EQ(stored().MainDelay(), 0);
    EXPECT_EQ(config->ChannelsSettings()->Item(2)->Gain(), -4.5);
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(DspControlTest, GettersOfWhatIsNotStored)
{
    addAmplifier(7, Family::TAVO, Model::REAL_MODEL_TAVO);
    record(7).objTAVOConfig.edit().Item(1)->setIntGain(-2.0);
    ocxTeranox &c = *control;
    // Taken before the lookups with id 50. Setters register an unknown id, as id 9 showed above,
    // while getters must leave the table as it is.
    const std::size_t table = probe().tableSize();

    double gain = 99;
    bool positive = false;
    c.GetGraphSettings(50, 1, gain, positive);
    EXPECT_EQ(gain, 99) << "an unknown id leaves the outputs";
    EXPECT_FALSE(c.GetDspSettings(50));
    EXPECT_FALSE(c.GetDspChannelEqSettings(50, 1));
    EXPECT_EQ(c.GetDspChannelGain(50, 1), 0.0);
    EXPECT_EQ(probe().tableSize(), table) << "getters add no device";

    // TAVO: the channel's own values; no R-series configuration to copy.
    c.GetGraphSettings(7, 1, gain, positive);
    EXPECT_EQ(gain, -2.0);
    EXPECT_EQ(c.GetDspChannelGain(7, 1), -2.0);
    ASSERT_TRUE(c.GetDspChannelEqSettings(7, 1));
    EXPECT_EQ(c.GetDspChannelEqSettings(7, 1)->Count(), 18);
    QFile::remove(controlLogPath());
    EXPECT_FALSE(c.GetDspSettings(7));
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in GetDspSettings: ")));

    // A channel the configuration lacks.
    EXPECT_EQ(c.GetDspChannelPhase(kId, 3), 0.0);
    EXPECT_FALSE(c.GetDspChannelEqSettings(kId, 0));
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in GetDspChannelPhase: ")));
    EXPECT_TRUE(controlLog().contains(QStringLiteral("Errore in GetDspChannelEqSettings: ")));

    // A record with both: the graph reads TAVO, the channel getters R-series.
    auto tavo = std::make_shared<TAVOChannelSettings>();
    tavo->InitializeDspSettings(*record(7).deviceModel);
    tavo->Item(1)->setIntGain(5.0);
    // This gives the R-series record a second configuration with a different gain, 5.0 against
    // 1.0, so each result shows which of the two a getter read.
    record(kId).objTAVOConfig.reset(tavo);
    storedChannel(1).setGain(1.0);
    c.GetGraphSettings(kId, 1, gain, positive);
    EXPECT_EQ(gain, 5.0);
    EXPECT_EQ(c.GetDspChannelGain(kId, 1), 1.0);
}
