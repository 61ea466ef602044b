// The replies to the TAVO read-backs and the realignments: when a block is
// taken, what a take changes, and what a realignment sends back, in which
// order, with which log lines.
#include "DspSetting.h"
#include "DspSettings.h"
#include "TavoFixture.h"

#include <cmath>
#include <limits>

namespace {

using T = TAVOLimitersType;

// The three prefixes include the device number, so they match only lines logged for device 7. They
// end in "Parameter:", which is where the name of the differing value begins.
const QString kChannelLine = QStringLiteral("RealignTAVOChannelSettings - Device 7 Parameter:");
const QString kLimiterLine = QStringLiteral("RealignTAVOChannelLimiterSettings - Device 7 Parameter:");
const QString kEqLine = QStringLiteral("RealignTAVOChannelEqualizerSettings - Device 7 Parameter:");

// The part of each line after "Parameter:".
QStringList parameters(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines)
        out.append(line.mid(line.indexOf(QStringLiteral("Parameter:")) + 10).trimmed());
    return out;
}

// The parameter ids of a list of TAVO sets.
QStringList ids(const QList<QByteArray> &sets)
{
    // Keeps the first two characters of a set, so "BF0400" followed by its value gives "BF". The
    // index digits after the id are dropped; tests that need them compare the whole set or look it
    // up with kept().
    QStringList out;
    for (const QByteArray &s : sets)
        out.append(QString::fromLatin1(s.left(2)));
    return out;
}

} // namespace

// Base of the realignment tests. Each test starts from a reply equal to the stored channel and
// then changes single values on one side, so every line or command it sees comes from a difference
// it made itself. An edit of the stored channel before reply() is in both; one made after it is a
// difference.
class TavoRealignTest : public TavoTest
{
protected:
    // What the amplifier reports: the stored channel, as a reply object holds it.
    std::shared_ptr<TAVOChannelSetting> reply() { return stored().Clone(); }
    QStringList channelLines() const { return parameters(logLines(kChannelLine)); }
};

// ---- channel block ---------------------------------------------------------------------

TEST_F(TavoRealignTest, AnEqualChannelSendsNothingAndKeepsThePresetAndExternalGain)
{
    // These three values differ from those put in the reply below, yet no line, no command and no
    // change of the stored values may follow: a realignment neither compares them nor takes them
    // over.
    storedForEdit().setPresetTag(42);
    storedForEdit().setPresetVersion(3);
    storedForEdit().setExtGain(4.5);
    auto received = reply();
    // What a channel reply holds where the block carries nothing.
    received->setPresetTag(-13570);
    received->setPresetVersion(1);
    received->setExtGain(0);
    tavo().realignChannel(*received, kId, 1);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_TRUE(channelLines().isEmpty());
    // The pair of events frames the realignment even when there is nothing to send.
    EXPECT_EQ(events.names(), (QStringList{"RealignDSPSetting", "RealignDSPSettingEnded"}));
    EXPECT_EQ(stored().PresetTag(), 42);
    EXPECT_EQ(stored().PresetVersion(), 3);
    EXPECT_EQ(stored().ExtGain(), 4.5);
}

TEST_F(TavoRealignTest, DifferencesGoBackInTableOrderEachWithItsLine)
{
    // The edits are deliberately not in the order expected below: SafeModeThreshold comes first
    // here but third in the lines. The order must therefore come from the realignment's own table.
    storedForEdit().setSafeModeThreshold(2.5f);
    storedForEdit().setRp(3.5f);
    storedForEdit().setDelay(1500);
    storedForEdit().setEnergySaveThreshold(2.7);
    storedForEdit().setSpareParam(4, 0.25f);
    storedForEdit().setGateHoldTime(200);
    storedForEdit().PhysicalSpeakerMode()->setSd(0.5f);
    storedForEdit().SpeakerMode()->ElettroMechanical()->setBl(7.0f);
    const float sd = stored().SpeakerMode()->Sd();
    auto received = reply();
    received->setSafeModeThreshold(3);
    received->setRp(3);
    received->setDelay(0);
    // The stored 2.7 is sent as 3, the very value reported here, and still counts as a difference:
    // the comparison uses the stored value before it is rounded for sending.
    received->setEnergySaveThreshold(3);
    received->setSpareParam(4, 0);
    received->setGateHoldTime(100);
    received->PhysicalSpeakerMode()->setSd(0.168f);
    received->SpeakerMode()->ElettroMechanical()->setBl(6.0f);
    // A float one step away counts.
    received->SpeakerMode()->setSd(std::nextafter(sd, 1.0f));
    // A value that is not a number, on either side, counts as equal.
    received->setIntGain(std::nan(""));
    // Together with IntGain above and RefSpl below this makes three fields with a NaN on one side.
    // None of them may appear among the nine expected lines.
    received->PressureMode()->ImpedanceCtrl()->setBandwidth(std::nanf(""));
    storedForEdit().SpeakerMode()->setRefSpl(std::nanf(""));
    received->SpeakerMode()->setRefSpl(90);

    tavo().realignChannel(*received, kId, 1);
    EXPECT_EQ(channelLines(),
              (QStringList{"Delay", "EnergySaveSaveThreshold", "SafeModeThreshold", "Rp", "SpeakerMode.Sd",
                           "SpeakerMode.ElettroMechanical.Bl", "PhysicalSpeakerMode.Sd", "SpareParam(4)",
                           "GateHoldTime"}));
    // One set for each of the nine lines, in the same order. The ids do not simply rise:
    // GateHoldTime's 8A goes out last, after the spare parameter's BF.
    EXPECT_EQ(ids(tavoSets()), (QStringList{"81", "82", "88", "89", "99", "9E", "A6", "BF", "8A"}));
    // A half is rounded to the even neighbour, so 2.5 goes down to 2 while 3.5 goes up to 4.
    // Rounding halves upwards would send 3 here.
    EXPECT_EQ(kept("8800"), hex8(2)) << "a stored 2.5 goes as 2";
    EXPECT_EQ(kept("8900"), hex8(4)) << "a stored 3.5 goes as 4";
    EXPECT_EQ(kept("8100"), hex8(1500));
    EXPECT_EQ(kept("8200"), hex8(3));
    // The spare parameter goes out as the text of a float and keeps its fraction, unlike the
    // rounded values above. The 04 after the id is the index given to setSpareParam.
    EXPECT_EQ(floatOfText(kept("BF0400")), 0.25f);
    EXPECT_EQ(stored().SafeModeThreshold(), 2.0f) << "the setter stored what it sent";
    EXPECT_EQ(stored().Rp(), 4.0f);
    EXPECT_EQ(logLines(QStringLiteral("RealignTAVOChannelSettings - Device 7 Parameter:Delay")).size(), 1);
}

TEST_F(TavoRealignTest, TheModeGoesBackWithItsMuteAndTheLinesNeedTheDebuggingLevel)
{
    // At this level the differing mode is still sent back, but its parameter line is not logged,
    // which is why the last check finds no lines.
    control->setLogLevel(toInt(LogLevels::All));
    auto received = reply();
    received->setMode(1);
    tavo().realignChannel(*received, kId, 1);
    // The mode set, x, goes out between two mute commands, m.
    EXPECT_EQ(letters(), "mxm");
    EXPECT_EQ(kept("8600"), hex8(0));
    EXPECT_TRUE(channelLines().isEmpty());
}

TEST_F(TavoRealignTest, ADeviceNotInTheTableOnlyEndsTheRealignment)
{
    // The changed delay makes sure that silence comes from the unknown device and not from two
    // equal blocks. Each of the three calls raises the closing event without the opening one.
    auto received = reply();
    received->setDelay(5);
    tavo().realignChannel(*received, 44, 1);
    tavo().realignLimiters(*received->TAVOLimiter(), 44, 1);
    tavo().realignEqualizer(*received->Equalizer(), 44, 1);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(events.names(), (QStringList{"RealignDSPSettingEnded", "RealignDSPSettingEnded", "RealignDSPSettingEnded"}));
    EXPECT_EQ(probe().tableSize(), 2u) << "nothing is added";
}

// ---- limiters --------------------------------------------------------------------------

TEST_F(TavoRealignTest, LimitersGoBackLimiterByLimiterRounded)
{
    const auto limiter = [&](T t) { return storedForEdit().TAVOLimiter()->limiterOf(t); };
    // The stored flag is flipped before the reply is cloned, so the reply starts with the flipped
    // value. The reply's own flag is flipped further down, and that is what makes the two differ.
    limiter(T::ClipLimiter)->setEnable(!limiter(T::ClipLimiter)->Enable());
    limiter(T::CurrentLimiter)->setThreshold(10.4f);
    limiter(T::PowerLimiter)->setAttackTime(2.5f);
    limiter(T::PowerLimiter)->setDecayTime(-2.5f);
    // This value yields a line but no set, which is why five lines are expected below and four
    // commands.
    limiter(T::Spare3)->setDetectorFilterCutOff(3e9f); // beyond a Long: nothing to send
    // The reply reports 1 for this field, but a NaN counts as equal here as it does in the channel
    // block, so no line appears for the thermal limiter.
    limiter(T::ThermalLimiter)->setGainFactor(std::nanf(""));
    auto received = reply();
    const auto reported = [&](T t) { return received->TAVOLimiter()->limiterOf(t); };
    reported(T::ClipLimiter)->setEnable(!reported(T::ClipLimiter)->Enable());
    reported(T::CurrentLimiter)->setThreshold(10);
    reported(T::PowerLimiter)->setAttackTime(3);
    reported(T::PowerLimiter)->setDecayTime(0);
    reported(T::Spare3)->setDetectorFilterCutOff(0);
    reported(T::ThermalLimiter)->setGainFactor(1);

    tavo().realignLimiters(*received->TAVOLimiter(), kId, 1);
    EXPECT_EQ(parameters(logLines(kLimiterLine)),
              (QStringList{"TAVOLimiter.ClipLimiter.Enable", "TAVOLimiter.CurrentLimiter.Threshold",
                           "TAVOLimiter.PowerLimiter.AttackTime", "TAVOLimiter.PowerLimiter.DecayTime",
                           "TAVOLimiter.SpareLimiter3.DetectorFilterCutOff"}));
    // The first pair of digits names the value (C0 enable, C1 threshold, C4 attack, C5 decay) and
    // the second the limiter (03 clip, 00 current, 01 power). Halves go to the even number on both
    // sides of zero: 2.5 becomes 2 and -2.5 becomes -2.
    EXPECT_EQ(tavoSets(),
              (QList<QByteArray>{"C00300" + hex8(stored().TAVOLimiter()->ClipLimiter()->Enable() ? 1 : 0),
                                 "C10000" + hex8(10), "C40100" + hex8(2), "C50100" + hex8(-2)}));
    EXPECT_EQ(events.names(), (QStringList{"RealignDSPSetting", "RealignDSPSettingEnded"}));

    // The setter stored the whole number it sent: the next report of 10 matches.
    EXPECT_EQ(stored().TAVOLimiter()->CurrentLimiter()->Threshold(), 10.0f);
    settle();
    QFile::remove(controlLogPath());
    tavo().realignLimiters(*stored().TAVOLimiter(), kId, 1);
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(TavoRealignTest, AChannelWithoutAStoredSettingSendsNothing)
{
    auto received = reply();
    // Channel 2 has nothing stored to compare with or to send, so each of the 48 steps leaves its
    // line and no command follows.
    tavo().realignLimiters(*received->TAVOLimiter(), kId, 2);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(logLines(kLimiterLine).size(), 48) << "every step counts as a difference";
}

// ---- equalizer -------------------------------------------------------------------------
// The crossover and band setters shared with the R series are joined later:
// these tests see the comparisons and the lines, not the commands.

TEST_F(TavoRealignTest, EqualizerDifferencesAreFoundAtTheAmplifiersPrecision)
{
    // The reply is cloned before any edit here, so a change on either side, mine or reported, is a
    // difference.
    auto received = reply();
    const auto band = [&](DspSettings &eq, int position) { return eq.Item(position); };
    DspSettings &reported = *received->Equalizer();
    DspSettings &mine = *storedForEdit().Equalizer();
    mine.Item(1)->setPresetTag(11);
    mine.Item(2)->setPresetTag(12);
    reported.Item(1)->setPresetTag(21);
    reported.Item(2)->setPresetTag(-13570);
    band(reported, 2)->setEnabled(!band(mine, 2)->Enabled());
    band(mine, 3)->setGain(-3.5);
    band(reported, 3)->setGain(0);
    band(mine, 18)->EType()->setCode(TypeCode::HIGH_SHV);
    // A Q of 1.4 no float holds: the amplifier reports the nearest float.
    band(mine, 4)->setQBw(1.4);
    // As a float 1.4 is about 1.39999998. Compared as doubles the two sides would differ at every
    // report and the band would be sent back each time; compared as floats they are equal.
    band(reported, 4)->setQBw(static_cast<float>(1.4));
    band(mine, 5)->setFrequency(1000);
    // The next float above 1000 is about 1000.00006. One such step is enough to count, so there is
    // no tolerance beyond float precision.
    band(reported, 5)->setFrequency(std::nextafter(1000.0f, 2000.0f));
    band(reported, 6)->setSlope(std::nan(""));

    tavo().realignEqualizer(reported, kId, 1);
    // Items 4 and 6 are absent, the first for equal floats and the second for its NaN. The
    // differing preset tags leave no line either; they are handled apart from the compared values.
    EXPECT_EQ(parameters(logLines(kEqLine)),
              (QStringList{"Equalizer.Item(2).Enabled", "Equalizer.Item(3).Gain", "Equalizer.Item(5).Frequency",
                           "Equalizer.Item(18).EType.Code"}));
    EXPECT_EQ(events.names(), (QStringList{"RealignDSPSetting", "RealignDSPSettingEnded"}));
    EXPECT_EQ(stored().Equalizer()->Item(1)->PresetTag(), 21) << "the low-pass filter takes the reported tag";
    EXPECT_EQ(stored().Equalizer()->Item(2)->PresetTag(), 12) << "the start value in the high-pass place is not taken";
}

TEST_F(TavoRealignTest, EqualizerStepsFollowTheReportedItems)
{
    // Two reported items: the crossover steps only.
    auto received = reply();
    DspSettings &reported = *received->Equalizer();
    // Items are numbered from 1, and removing the last one each time leaves the numbers of the
    // others unchanged.
    while (reported.Count() > 2)
        reported.Remove(reported.Count());
    for (int p = 1; p <= 2; ++p)
        reported.Item(p)->setFrequency(reported.Item(p)->Frequency() + 1);
    // Sixteen stored bands now differ from what the clone held. If the band steps ran without
    // reported items, their Gain lines would join the two expected below.
    for (int p = 3; p <= 18; ++p)
        storedForEdit().Equalizer()->Item(p)->setGain(5);
    tavo().realignEqualizer(reported, kId, 1);
    EXPECT_EQ(parameters(logLines(kEqLine)), (QStringList{"Equalizer.Item(1).Frequency", "Equalizer.Item(2).Frequency"}));

    // An empty stored equalizer: every one of the 8 + 6 x 16 steps differs.
    QFile::remove(controlLogPath());
    storedForEdit().Equalizer()->Clear();
    auto full = std::make_shared<TAVOChannelSetting>();
    full->SetFilterType(*record(kId).deviceModel);
    tavo().realignEqualizer(*full->Equalizer(), kId, 1);
    // The 8 steps belong to the two crossover items, and the 6 to each of the 16 bands in places 3
    // to 18: 8 + 96 = 104.
    EXPECT_EQ(logLines(kEqLine).size(), 104);
}

// ---- replies ---------------------------------------------------------------------------

TEST_F(TavoRealignTest, AReplyForAnUnknownDeviceChangesNothing)
{
    // Unlike a realignment called directly for an unknown device, a reply for one raises no event
    // at all, not even the closing one.
    tavo().channelArrival(44, 1, reply());
    tavo().limiterArrival(44, 1, reply());
    tavo().eqArrival(44, 1, reply());
    EXPECT_TRUE(events.list.isEmpty());
    EXPECT_TRUE(logLines(QStringLiteral("Errore")).isEmpty());
    EXPECT_EQ(probe().tableSize(), 2u);
}

TEST_F(TavoRealignTest, ATakenChannelReplyTakesOnlyTheChannelsOwnValues)
{
    // The channel block itself is not marked as initialised here, so its reply is taken and not
    // answered. The limiter and equalizer blocks are marked and given values of their own to show
    // that a channel reply leaves both alone.
    storedForEdit().setPresetTag(42);
    storedForEdit().setPresetVersion(3);
    storedForEdit().setExtGain(4.5);
    storedForEdit().TAVOLimiter()->ClipLimiter()->setThreshold(77);
    storedForEdit().TAVOLimiter()->setInitialized(true);
    storedForEdit().Equalizer()->Item(3)->setGain(-2);
    storedForEdit().Equalizer()->setInitialized(true);
    storedForEdit().SpeakerMode()->ThieleSmall()->setFs(55);
    // A reply object: the amplifier's channel values, start values elsewhere.
    auto received = std::make_shared<TAVOChannelSetting>();
    received->setDelay(900);
    received->setRp(1800);
    received->SpeakerMode()->setSd(0.3f);
    received->PressureMode()->PressureCtrl()->setFeedBackGainLin(0.5f);
    received->setSettingsCRC(0x1234); // the reply's own bookkeeping

    tavo().channelArrival(kId, 1, received);
    ASSERT_EQ(events.names(), (QStringList{"TAVOStatusChanged"}));
    const TAVOChannelSetting &s = stored();
    EXPECT_EQ(s.Delay(), 900);
    EXPECT_EQ(s.Rp(), 1800.0f);
    EXPECT_EQ(s.SpeakerMode()->Sd(), 0.3f);
    EXPECT_EQ(s.PressureMode()->PressureCtrl()->FeedBackGainLin(), 0.5f);
    // The Thiele-Small set comes with the loudspeaker it was derived from,
    // not the one stored before.
    EXPECT_EQ(s.SpeakerMode()->ThieleSmall()->Fs(), received->SpeakerMode()->ThieleSmall()->Fs());
    EXPECT_NE(s.SpeakerMode()->ThieleSmall()->Fs(), 55.0f);
    EXPECT_TRUE(s.Initialized());
    EXPECT_FALSE(s.ChangedFromLocale());
    // The expected checksum is calculated from the channel text of the reply, so the 0x1234 set on
    // the reply object must not end up in the stored channel.
    EXPECT_EQ(s.SettingsCRC(), Tools().CalculateCrc16(Tools().GetTAVOChannelProtocolString(*received)))
        << "what the status reported stays";
    // What the block does not carry stays.
    EXPECT_EQ(s.PresetTag(), 42);
    EXPECT_EQ(s.PresetVersion(), 3);
    EXPECT_EQ(s.ExtGain(), 4.5);
    EXPECT_EQ(s.TAVOLimiter()->ClipLimiter()->Threshold(), 77.0f);
    EXPECT_TRUE(s.TAVOLimiter()->Initialized());
    EXPECT_EQ(s.Equalizer()->Count(), 18);
    EXPECT_EQ(s.Equalizer()->Item(3)->Gain(), -2.0);
    // The host's copy shows the take and is its own.
    const Amplifiers &copy = events.list[0].record;
    EXPECT_EQ(copy.objTAVOConfig->Item(1)->Delay(), 900);
    copy.objTAVOConfig->Item(1)->setDelay(1);
    EXPECT_EQ(stored().Delay(), 900);

    // The same reply again: the stored block prevails and equals it.
    events.list.clear();
    settle();
    // The first take marked the channel as initialised, so the second reply goes to a realignment:
    // its two events appear and TAVOStatusChanged does not.
    tavo().channelArrival(kId, 1, received);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(events.names(), (QStringList{"RealignDSPSetting", "RealignDSPSettingEnded"}));
}

TEST_F(TavoRealignTest, WhileTheAmplifierChangedABlockItsRepliesAreTaken)
{
    // With all three blocks initialised, a reply is taken only where a change mark says the
    // amplifier was the one to change. The test sets and clears those marks step by step.
    storedForEdit().setInitialized(true);
    storedForEdit().TAVOLimiter()->setInitialized(true);
    storedForEdit().Equalizer()->setInitialized(true);
    auto received = reply();
    received->TAVOLimiter()->PowerLimiter()->setThreshold(321);
    received->Equalizer()->Item(7)->setGain(4);
    received->Equalizer()->setSettingsCRC(0);

    // Initialised and not changed at the amplifier: realigned.
    tavo().limiterArrival(kId, 1, received);
    // The stored threshold goes back as the single set, because 321 is the only limiter value in
    // which the reply differs.
    EXPECT_EQ(tavoSets().size(), 1);
    EXPECT_NE(stored().TAVOLimiter()->PowerLimiter()->Threshold(), 321.0f);

    // The channel marked: limiters and equalizer are taken, the mark stays.
    storedForEdit().setChangedFromLocale(true);
    // The stored checksum is made different from the reply's 0, so the later check for 0 can only
    // pass if the equalizer's take copied it.
    storedForEdit().Equalizer()->setSettingsCRC(0x55);
    settle();
    tavo().limiterArrival(kId, 1, received);
    tavo().eqArrival(kId, 1, received);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(events.count(QStringLiteral("TAVOStatusChanged")), 2);
    EXPECT_EQ(stored().TAVOLimiter()->PowerLimiter()->Threshold(), 321.0f);
    EXPECT_EQ(stored().Equalizer()->Item(7)->Gain(), 4.0);
    EXPECT_EQ(stored().Equalizer()->SettingsCRC(), 0) << "the equalizer takes the reply's bookkeeping";
    EXPECT_TRUE(stored().Equalizer()->Initialized());
    EXPECT_TRUE(stored().ChangedFromLocale());

    // A channel reply clears the channel's mark; the limiter block's own mark
    // still has the amplifier's limiter change taken.
    storedForEdit().TAVOLimiter()->setChangedFromLocale(1);
    tavo().channelArrival(kId, 1, reply());
    EXPECT_FALSE(stored().ChangedFromLocale());
    received->TAVOLimiter()->PowerLimiter()->setThreshold(654);
    settle();
    tavo().limiterArrival(kId, 1, received);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(stored().TAVOLimiter()->PowerLimiter()->Threshold(), 654.0f);
}

TEST_F(TavoRealignTest, AReplyNamingAnotherChannelWorksOnTheFirstSetting)
{
    auto received = reply();
    received->setDelay(321);
    // The reply names channel 2, yet the first setting receives the delay. A direct realignment of
    // channel 2 behaves differently: it looks for that channel and finds nothing stored.
    tavo().channelArrival(kId, 2, received);
    EXPECT_EQ(stored().Delay(), 321);
    EXPECT_TRUE(stored().Initialized());
}

TEST_F(TavoRealignTest, AReplyWithoutAStoredFirstSettingIsLogged)
{
    record(kId).objTAVOConfig.edit().Clear();
    // A new object stands in for the reply, since reply() clones the stored channel and that has
    // just been cleared. The error ends as one log line and does not leave the call as an
    // exception.
    tavo().eqArrival(kId, 1, std::make_shared<TAVOChannelSetting>());
    EXPECT_TRUE(events.list.isEmpty());
    EXPECT_EQ(logLines(QStringLiteral("Errore in clsDsp_TAVODspChannelEqSettingsArrival: Object variable")).size(), 1);
}

// ---- end to end ------------------------------------------------------------------------

TEST_F(TavoRealignTest, ReadBacksFromTheAmplifiersBlocksAreTakenOrAnswered)
{
    // The amplifier's blocks as the whole-channel write leaves them.
    auto preset = reply();
    preset->setDelay(1234);
    preset->TAVOLimiter()->ClipLimiter()->setThreshold(90);
    preset->Equalizer()->Item(3)->setGain(-6);
    control->RealignTAVOSettings(kId, *preset, nullptr);
    // The read-backs below depend on this block having reached the emulated amplifier, so the test
    // stops here if it did not.
    ASSERT_TRUE(amp->dsp().blockWritten("channel"));

    // The control ahead of the amplifier: the read-back is answered with the stored values.
    storedForEdit().setDelay(999);
    // The amplifier holds a delay of 1234 and a clip threshold of 90 from the preset. The stored
    // 999 and 80 now differ from both, and the read-backs of blocks 1 and 3 must send them back.
    storedForEdit().TAVOLimiter()->ClipLimiter()->setThreshold(80);
    settle();
    readBlock(1);
    readBlock(3);
    EXPECT_EQ(kept("8100"), hex8(999));
    EXPECT_EQ(kept("C10300"), hex8(80));
    EXPECT_EQ(channelLines(), QStringList{"Delay"});
    EXPECT_EQ(events.count(QStringLiteral("TAVOStatusChanged")), 0);

    // Changed at the amplifier (its delay back to 1234): its blocks are taken.
    amp->dsp().set("04", "8100", hex8(1234));
    storedForEdit().setChangedFromLocale(true);
    storedForEdit().Equalizer()->Item(3)->setGain(0);
    settle();
    // The equalizer block is read before the channel block because a taken channel reply clears
    // the mark that lets the equalizer reply be taken. In the other order the stored gain of 0
    // could be sent back in place of taking the amplifier's -6.
    readBlock(4);
    readBlock(1);
    EXPECT_EQ(stored().Equalizer()->Item(3)->Gain(), -6.0);
    EXPECT_EQ(stored().Delay(), 1234);
    EXPECT_EQ(events.count(QStringLiteral("TAVOStatusChanged")), 2);
    EXPECT_TRUE(tavoSets().isEmpty());
}
