/*
 * Checks the default values, cloning and copying of a channel's settings, of the configuration
 * that holds the channels and of the 32-band equaliser. Small helpers supply an initialised model,
 * a channel moved away from its defaults, and a comparison of two channels. Children are held
 * through shared pointers, so the tests compare addresses to tell whether a child was replaced,
 * kept or shared, and values to tell whether it was carried over.
 */
#include "CommonError.h"
#include "DSPConfig.h"
#include "ModelType.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<ModelType> modelOf(Device_Model family, qint16 channels, bool dsp)
{
    auto m = std::make_shared<ModelType>();
    m->Initialize(family, channels, dsp);
    return m;
}

// A channel whose every stored member differs from the defaults.
std::shared_ptr<DSPChannelSetting> tunedChannel()
{
    auto c = std::make_shared<DSPChannelSetting>();
    c->setInitialized(true);
    c->setHoldTime(11);
    c->setChangedFromLocale(true);
    c->setShowGain(true);
    c->setSettingsCRC(1234);
    c->OutSetting()->setAmpRout(1.5);
    c->OutSetting()->setMode(2);
    c->Limiter()->setAttackTime(12);
    c->Limiter()->setLookAHead(3);
    c->PowerLimiter()->setVMaxOut(250);
    c->PowerLimiter()->setAutoTime(true);
    c->DspFilterSettings()->Item(3)->setGain(-4.5);
    c->DspFilterSettings()->setSettingsCRC(77);
    c->setPositivPolarity(false);
    c->setDelay(13);
    c->setGain(-6.5);
    c->setEnableEq16(true);
    c->setEnableCrossover(true);
    c->setEnableLimiter(true);
    c->setEnablePowerLimiter(true);
    c->setPresetTag(-1);
    c->setPresetVersion(26);
    c->setDecay(14);
    c->Eq32Band()->setGain(5, 2.5);
    c->Eq32Band()->setQ(3.0);
    c->setAuxDelay(15);
    return c;
}

// Equal in every stored member, and no child shared.
void expectIndependentEqual(const DSPChannelSetting &a, const DSPChannelSetting &b, bool initializedToo)
{
    // Clone carries the Initialized flag while Copy leaves the target's own, so the caller says
    // whether the two must match.
    if (initializedToo) {
        EXPECT_EQ(a.Initialized(), b.Initialized());
    }
    EXPECT_EQ(a.HoldTime(), b.HoldTime());
    EXPECT_EQ(a.ChangedFromLocale(), b.ChangedFromLocale());
    EXPECT_EQ(a.ShowGain(), b.ShowGain());
    EXPECT_EQ(a.SettingsCRC(), b.SettingsCRC());
    EXPECT_EQ(a.PositivPolarity(), b.PositivPolarity());
    EXPECT_EQ(a.Delay(), b.Delay());
    EXPECT_EQ(a.Gain(), b.Gain());
    EXPECT_EQ(a.EnableEq16(), b.EnableEq16());
    EXPECT_EQ(a.EnableCrossover(), b.EnableCrossover());
    EXPECT_EQ(a.EnableLimiter(), b.EnableLimiter());
    EXPECT_EQ(a.EnablePowerLimiter(), b.EnablePowerLimiter());
    EXPECT_EQ(a.PresetTag(), b.PresetTag());
    EXPECT_EQ(a.PresetVersion(), b.PresetVersion());
    EXPECT_EQ(a.Decay(), b.Decay());
    EXPECT_EQ(a.AuxDelay(), b.AuxDelay());

    // The addresses must differ while the values match; equal values alone would also be seen if
    // both channels pointed at one shared object.
    EXPECT_NE(a.OutSetting(), b.OutSetting());
    EXPECT_EQ(a.OutSetting()->AmpRout(), b.OutSetting()->AmpRout());
    EXPECT_EQ(a.OutSetting()->Mode(), b.OutSetting()->Mode());
    for (const auto &[la, lb] : {std::pair{a.Limiter(), b.Limiter()}, std::pair{a.PowerLimiter(), b.PowerLimiter()}}) {
        EXPECT_NE(la, lb);
        EXPECT_EQ(la->AttackTime(), lb->AttackTime());
        EXPECT_EQ(la->ReleaseTime(), lb->ReleaseTime());
        EXPECT_EQ(la->VMaxOut(), lb->VMaxOut());
        EXPECT_EQ(la->LookAHead(), lb->LookAHead());
        EXPECT_EQ(la->AutoTime(), lb->AutoTime());
        EXPECT_EQ(la->Enable(), lb->Enable());
        EXPECT_EQ(la->GainReduction(), lb->GainReduction());
    }
    EXPECT_NE(a.DspFilterSettings(), b.DspFilterSettings());
    // An unequal count ends this helper at once, because the loop below reads both lists up to the
    // count of the first. Only the helper returns; the calling test goes on.
    ASSERT_EQ(a.DspFilterSettings()->Count(), b.DspFilterSettings()->Count());
    EXPECT_EQ(a.DspFilterSettings()->SettingsCRC(), b.DspFilterSettings()->SettingsCRC());
    for (qint32 i = 1; i <= a.DspFilterSettings()->Count(); ++i) {
        EXPECT_NE(a.DspFilterSettings()->Item(i), b.DspFilterSettings()->Item(i));
        EXPECT_EQ(a.DspFilterSettings()->Item(i)->Gain(), b.DspFilterSettings()->Item(i)->Gain());
    }
    EXPECT_NE(a.Eq32Band(), b.Eq32Band());
    EXPECT_EQ(a.Eq32Band()->Q(), b.Eq32Band()->Q());
    // Slot 0 is left out: it is a spare that a clone does not carry over.
    for (qint16 i = 1; i <= 32; ++i)
        EXPECT_EQ(a.Eq32Band()->Gain(i), b.Eq32Band()->Gain(i));
}

} // namespace

TEST(DSPChannelSetting, Defaults)
{
    DSPChannelSetting c;
    EXPECT_EQ(c.PresetTag(), -1330);
    EXPECT_EQ(c.PresetVersion(), 25);
    EXPECT_TRUE(c.PositivPolarity());
    EXPECT_FALSE(c.Initialized());
    EXPECT_EQ(c.Gain(), 0);
    EXPECT_EQ(c.Delay(), 0);
    EXPECT_EQ(c.AuxDelay(), 0);
    EXPECT_EQ(c.Limiter()->AttackTime(), 10);
    EXPECT_EQ(c.Limiter()->ReleaseTime(), 100);
    EXPECT_EQ(c.Limiter()->VMaxOut(), 225);
    EXPECT_EQ(c.PowerLimiter()->AttackTime(), 800);
    EXPECT_EQ(c.PowerLimiter()->ReleaseTime(), 4000);
    EXPECT_EQ(c.PowerLimiter()->VMaxOut(), 300);
    EXPECT_EQ(c.OutSetting()->AmpRout(), 0);
    EXPECT_EQ(c.OutSetting()->Mode(), 0);

    const auto filters = c.DspFilterSettings();
    ASSERT_EQ(filters->Count(), 18);
    EXPECT_EQ(filters->Item(1)->Description(), QStringLiteral("LP"));
    EXPECT_EQ(filters->Item(1)->FilterType(), enFilterType::LOPASS);
    EXPECT_EQ(filters->Item(2)->Description(), QStringLiteral("HP"));
    EXPECT_EQ(filters->Item(2)->FilterType(), enFilterType::HIPASS);
    EXPECT_EQ(filters->Item(18)->Description(), QStringLiteral("Eq16"));
    // A channel made without a model already has its 18 entries, but both frequency limits stay 0
    // until SetFilterType supplies a model to derive them from.
    for (const auto &entry : *filters) {
        EXPECT_EQ(entry->Frequency(), 1000);
        EXPECT_FALSE(entry->Enabled());
        EXPECT_EQ(entry->MinFreqAdmitted(), 0);
        EXPECT_EQ(entry->MaxFreqAdmitted(), 0);
        EXPECT_EQ(entry->model()->ModelCode(), enModelCode::Quorvel);
    }

    // The bare type starts at zero, so the 10, 100 and 225 of the limiter and the 800, 4000 and
    // 300 of the power limiter are put in by the channel.
    LimiterSettings fresh;
    EXPECT_EQ(fresh.AttackTime(), 0);
    EXPECT_EQ(fresh.ReleaseTime(), 0);
    EXPECT_EQ(fresh.VMaxOut(), 0);
}

TEST(DSPChannelSetting, SetFilterTypeGivesTheStandardListOfTheModel)
{
    DSPChannelSetting c;
    // Taken before the call so that a rebuild in place can be told from a replacement: whoever
    // holds this pointer sees the new entries.
    const auto before = c.DspFilterSettings();
    c.SetFilterType(*modelOf(Device_Model::MODEL_R4_Amplifier, 2, true));
    EXPECT_EQ(c.DspFilterSettings(), before); // the same list, rebuilt
    ASSERT_EQ(before->Count(), 18);
    // Position 1 is the low-pass and 2 the high-pass, each with its own upper limit; the bands
    // begin at 3, so Eq1 sits there and Eq16 at 18.
    EXPECT_EQ(before->Item(1)->MaxFreqAdmitted(), 30000);
    EXPECT_EQ(before->Item(2)->MaxFreqAdmitted(), 16000);
    EXPECT_EQ(before->Item(3)->MinFreqAdmitted(), 20);
    EXPECT_EQ(before->Item(3)->Description(), QStringLiteral("Eq1"));
}

TEST(DSPChannelSetting, CloneAndCopyShareNoChild)
{
    const auto source = tunedChannel();
    const auto clone = source->Clone();
    expectIndependentEqual(*source, *clone, true);
    EXPECT_TRUE(clone->Initialized());

    // Writes to the clone must not reach the source, which keeps the limiter's default 225, a
    // value tunedChannel leaves as it is, and the -4.5 it set on entry 3.
    clone->Limiter()->setVMaxOut(1);
    clone->DspFilterSettings()->Item(3)->setGain(9);
    EXPECT_EQ(source->Limiter()->VMaxOut(), 225);
    EXPECT_EQ(source->DspFilterSettings()->Item(3)->Gain(), -4.5);

    DSPChannelSetting target;
    target.Copy(*source);
    expectIndependentEqual(*source, target, false);
    EXPECT_FALSE(target.Initialized()); // Copy leaves it alone

    // Without a filter list the copies get an empty one.
    source->setDspFilterSettings(nullptr);
    EXPECT_EQ(source->Clone()->DspFilterSettings()->Count(), 0);
}

TEST(DSPChannelSetting, CloneAndCopyRaiseOnAMissingChild)
{
    auto source = tunedChannel();
    // Missing output settings are an error, unlike a missing filter list, which turns into an
    // empty one.
    source->setOutSetting(nullptr);
    // A try block stands here in place of EXPECT_THROW because the error number is checked too;
    // FAIL reports the case where Clone returns normally.
    try {
        static_cast<void>(source->Clone());
        FAIL() << "no error";
    } catch (const CommonError &e) {
        EXPECT_EQ(e.number(), 91);
    }

    // Copy has taken what precedes the missing output settings in its order.
    DSPChannelSetting target;
    // Copy does not roll back. The source has delay 13, a power limiter maximum of 250, CRC 1234
    // and ShowGain on; the first two arrive before the error, the last two are not reached, and so
    // the target is left as a mix of both channels.
    EXPECT_THROW(target.Copy(*source), CommonError);
    EXPECT_EQ(target.Delay(), 13);
    EXPECT_EQ(target.PowerLimiter()->VMaxOut(), 250);
    EXPECT_EQ(target.SettingsCRC(), 0);
    EXPECT_FALSE(target.ShowGain());
}

TEST(DSPConfig, DefaultsAndChannelsByModel)
{
    DSPConfig config;
    EXPECT_EQ(config.PresetTag(), -1314);
    EXPECT_EQ(config.PresetVersion(), 1);
    EXPECT_EQ(config.SoundSpeed(), 340);
    EXPECT_EQ(config.SourceMode(), SourceType::Stereo);
    EXPECT_EQ(config.IfNoLink(), AES3IfNoLink::IfNoLinkMute);
    EXPECT_FALSE(config.Initialized());
    ASSERT_EQ(config.ChannelsSettings()->Count(), 2);
    EXPECT_NE(config.ChannelsSettings()->Item(1), config.ChannelsSettings()->Item(2));

    // Holding the old channel keeps its memory in use, so no later channel can get the same
    // address and the inequality at the end of the test is meaningful.
    const auto held = config.ChannelsSettings()->Item(1);
    struct Row
    {
        Device_Model family;
        qint16 channels;
        bool dsp;
        qint32 expectedChannels;
        qint32 maxLowPass;
    };
    // The rows run on one configuration in turn, so its channel count stays at 2, drops to 1 and
    // then grows to 4. Channels left over from the row before would break the count or the
    // low-pass limit. The last model is built with dsp false, yet its channels still get all 18
    // filters.
    for (const Row &row : {Row{Device_Model::MODEL_R5_Amplifier, 2, true, 2, 30000},
                           Row{Device_Model::MODEL_TAVO, 1, true, 1, 500},
                           Row{Device_Model::MODEL_VW_Amplifier, 4, false, 4, 30000}}) {
        config.InitializeDspSettings(*modelOf(row.family, row.channels, row.dsp));
        ASSERT_EQ(config.ChannelsSettings()->Count(), row.expectedChannels);
        for (const auto &channel : *config.ChannelsSettings()) {
            EXPECT_EQ(channel->DspFilterSettings()->Count(), 18);
            EXPECT_EQ(channel->DspFilterSettings()->Item(1)->MaxFreqAdmitted(), row.maxLowPass);
        }
    }
    // The old channel lives on with whoever holds it.
    EXPECT_EQ(held->DspFilterSettings()->Count(), 18);
    EXPECT_NE(config.ChannelsSettings()->Item(1), held);
}

TEST(DSPConfig, CloneTakesEverythingCopyOnlyTheCommonSettings)
{
    DSPConfig source;
    source.setSoundSpeed(343);
    source.setInputMux(3);
    source.setChangedFromLocale(true);
    source.setCommonSettingsCRC(999);
    // The counter, like Initialized and the channels, is taken by Clone but not by Copy; a value
    // other than the default of 0 makes the difference visible.
    source.setCounter(8);
    source.setTickLastSetting(123456);
    source.setActivePreset(QStringLiteral("Stage"));
    source.setSourceMode(SourceType::ParallelFromCh2);
    source.setMainDelay(40);
    source.setIsMaster(true);
    source.setInitialized(true);
    source.setIsSlave(true);
    source.setIdMasterToFollow(12);
    source.setAes3Gain(-3.5);
    source.setEnabled(true);
    source.setIfNoLink(AES3IfNoLink::IfNoLinkAnalog);
    source.setGlobalByPass(true);
    source.setPresetVersion(2);
    source.setPresetTag(-2);
    source.ChannelsSettings()->Item(2)->setDelay(99);

    auto expectCommonEqual = [&](const DSPConfig &c) {
        EXPECT_EQ(c.SoundSpeed(), 343);
        EXPECT_EQ(c.InputMux(), 3);
        EXPECT_TRUE(c.ChangedFromLocale());
        EXPECT_EQ(c.CommonSettingsCRC(), 999);
        EXPECT_EQ(c.TickLastSetting(), 123456);
        EXPECT_EQ(c.ActivePreset(), QStringLiteral("Stage"));
        EXPECT_EQ(c.SourceMode(), SourceType::ParallelFromCh2);
        EXPECT_EQ(c.MainDelay(), 40);
        EXPECT_TRUE(c.IsMaster());
        EXPECT_TRUE(c.IsSlave());
        EXPECT_EQ(c.IdMasterToFollow(), 12);
        EXPECT_EQ(c.Aes3Gain(), -3.5);
        EXPECT_TRUE(c.Enabled());
        EXPECT_EQ(c.IfNoLink(), AES3IfNoLink::IfNoLinkAnalog);
        EXPECT_TRUE(c.GlobalByPass());
        EXPECT_EQ(c.PresetVersion(), 2);
        EXPECT_EQ(c.PresetTag(), -2);
    };

    const auto clone = source.Clone();
    expectCommonEqual(*clone);
    EXPECT_EQ(clone->Counter(), 8);
    EXPECT_TRUE(clone->Initialized());
    ASSERT_EQ(clone->ChannelsSettings()->Count(), 2);
    EXPECT_NE(clone->ChannelsSettings(), source.ChannelsSettings());
    EXPECT_NE(clone->ChannelsSettings()->Item(2), source.ChannelsSettings()->Item(2));
    EXPECT_EQ(clone->ChannelsSettings()->Item(2)->Delay(), 99);

    DSPConfig target;
    // One channel against the source's two: if Copy took over the channels, the count would change
    // to 2.
    target.InitializeDspSettings(*modelOf(Device_Model::MODEL_TAVO, 1, true));
    const auto channels = target.ChannelsSettings();
    target.Copy(source);
    expectCommonEqual(target);
    EXPECT_EQ(target.Counter(), 0);
    EXPECT_FALSE(target.Initialized());
    EXPECT_EQ(target.ChannelsSettings(), channels);
    EXPECT_EQ(target.ChannelsSettings()->Count(), 1);

    source.setChannelsSettings(nullptr);
    // Clone needs the channel list and raises when it is null, rather than giving the new
    // configuration an empty one.
    EXPECT_THROW(static_cast<void>(source.Clone()), CommonError);
}

TEST(C32BandEq, CentresSpareSlotAndRange)
{
    C32BandEq eq;
    EXPECT_EQ(eq.Q(), 1.0);
    // Bands count from 1 but this array from 0, so band i is compared with centres[i - 1]; band
    // 14, for example, is centres[13], which is 320.
    const double centres[] = {16, 20, 25, 32, 40, 50, 63, 80, 100, 125, 160, 200, 250, 320, 400, 500,
                              630, 800, 1000, 1250, 1600, 2000, 2500, 3200, 4000, 5000, 6300, 8000,
                              10000, 12500, 16000, 20000};
    for (qint16 i = 1; i <= 32; ++i) {
        EXPECT_EQ(eq.Freq(i), centres[i - 1]) << i;
        EXPECT_EQ(eq.Gain(i), 0) << i;
        EXPECT_EQ(eq.DesiredGain(i), 0) << i;
    }
    EXPECT_EQ(eq.Freq(14), 320);
    EXPECT_EQ(eq.Freq(24), 3200);
    // Index 0 is a legal slot that holds 0 at first, although it is not one of the 32 bands.
    EXPECT_EQ(eq.Freq(0), 0);

    // Valid indexes run from 0 to 32, so 33 and -1 are the nearest ones outside; reading and
    // writing there both raise.
    for (const qint16 bad : {qint16(33), qint16(-1)}) {
        EXPECT_THROW(static_cast<void>(eq.Freq(bad)), CommonError) << bad;
        EXPECT_THROW(static_cast<void>(eq.Gain(bad)), CommonError) << bad;
        EXPECT_THROW(eq.setDesiredGain(bad, 1.0), CommonError) << bad;
    }

    // Slot 0 takes writes like a band does, yet the clone starts it again at 0.
    eq.setFreq(0, 7);
    eq.setGain(0, 7);
    eq.setGain(32, -12);
    eq.setDesiredGain(1, 4);
    eq.setFreq(2, 21);
    eq.setQ(4.5);
    const auto clone = eq.Clone();
    EXPECT_EQ(clone->Freq(0), 0); // the spare slot is not carried
    EXPECT_EQ(clone->Gain(0), 0);
    EXPECT_EQ(clone->Gain(32), -12);
    EXPECT_EQ(clone->DesiredGain(1), 4);
    EXPECT_EQ(clone->Freq(2), 21);
    EXPECT_EQ(clone->Q(), 4.5);
}
