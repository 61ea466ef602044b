/*
 * Checks how a channel's settings start out, are copied, checksummed and laid out for a device
 * model, and how Tools derives loudspeaker values from them. Helpers build a model, fill a channel
 * with recognisable values and compare two channels, first by scalars and then by child objects.
 * The comparison leans on the protocol strings that the checksums are also computed from, so
 * values outside those strings need a check of their own. Equalizer positions exist only after
 * SetFilterType or InitializeDspSettings has run, so tests that touch a band call one of them
 * first. Each test builds its own objects, and no state passes between tests.
 */
#include "CommonError.h"
#include "ModelType.h"
#include "TAVOChannelSetting.h"
#include "TAVOChannelSettings.h"
#include "Tools.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Initialize supplies the channel count and family that the layout code reads. A ModelType without
// this call counts as having no channels, which the list test uses on purpose.
std::shared_ptr<ModelType> model(Device_Model family, qint16 channels, bool dsp)
{
    auto m = std::make_shared<ModelType>();
    m->Initialize(family, channels, dsp);
    return m;
}

// One channel, so InitializeDspSettings makes a list of one, and the equalizer layout gets a start
// frequency of 300 and an upper limit of 500.
std::shared_ptr<ModelType> tavoModel() { return model(Device_Model::MODEL_TAVO, 1, true); }

// Thiele-Small values of the default loudspeaker, float by float.
constexpr float kFs = 28.173818588256836f;
// The three Q values belong together: Qts = Qes * Qms / (Qes + Qms), here 1.239703 / 6.775495 =
// 0.182969. Changing one of them means working out the others again.
constexpr float kQes = 0.18819595873355865f;
constexpr float kQms = 6.58729887008667f;
constexpr float kQts = 0.1829686313867569f;
constexpr float kVas = 0.26162704825401306f;

// Sets every value of a channel, children included, to something that is not
// a default.
void fillChannel(TAVOChannelSetting &c)
{
    c.setRp(1234);
    c.setSafeMode(true);
    // Slots 0 to 9 get 0.5 to 9.5, all different, so a copy that mixes up two slots is noticed.
    for (qint16 i = 0; i < 10; ++i)
        c.setSpareParam(i, 0.5f + i);
    c.setMode(1);
    c.setPositivePolarity(false);
    c.setDelay(480);
    c.setExtGain(-3.5);
    c.setIntGain(-11.5);
    // Not 0, so that a clone that carried the checksum over would differ from the 0 expected of
    // it.
    c.setSettingsCRC(4242);
    c.setEnergySaveThreshold(35);
    c.setEnergySaveSleepingTimes(120);
    c.setOverCurrentProtection(90);
    c.setTickLastSetting(777);
    c.setPresetTag(0x1111);
    c.setPresetVersion(3);
    c.setInitialized(true);
    c.setChangedFromLocale(true);
    c.setSafeModeThreshold(44);
    c.setGateHoldTime(250);
    c.setGateThreshold(70);
    c.setGateAttenuation(12);
    c.SpeakerMode()->setSd(0.2f);
    c.SpeakerMode()->ElettroMechanical()->setBl(12);
    c.PhysicalSpeakerMode()->setRe(3.3f);
    c.PhysicalSpeakerMode()->Elettrical()->setRes(5);
    c.PressureMode()->PressureCtrl()->setSlope(12);
    c.PressureMode()->ImpedanceCtrl()->setAddedRE(0.25f);
    c.TAVOLimiter()->SpareLimiter1()->setThreshold(55);
    // Has to come before the next line: the equalizer of a new channel is empty, and position 5
    // exists only once the 18 entries are laid out.
    c.SetFilterType(*tavoModel());
    c.Equalizer()->Item(5)->setGain(4.5);
}

// SettingsCRC is left out because it is meant to differ: Clone resets it to 0 and Copy keeps the
// target's own. Callers check it themselves. ExtGain, TickLastSetting, the two flags and spare
// slot 9 must stay in this list, since the channel's protocol string does not contain them.
void expectSameScalars(const TAVOChannelSetting &a, const TAVOChannelSetting &b)
{
    EXPECT_EQ(a.Rp(), b.Rp());
    EXPECT_EQ(a.SafeMode(), b.SafeMode());
    for (qint16 i = 0; i < 10; ++i)
        EXPECT_EQ(a.SpareParam(i), b.SpareParam(i)) << i;
    EXPECT_EQ(a.Mode(), b.Mode());
    EXPECT_EQ(a.PositivePolarity(), b.PositivePolarity());
    EXPECT_EQ(a.Delay(), b.Delay());
    EXPECT_EQ(a.ExtGain(), b.ExtGain());
    EXPECT_EQ(a.IntGain(), b.IntGain());
    EXPECT_EQ(a.EnergySaveThreshold(), b.EnergySaveThreshold());
    EXPECT_EQ(a.EnergySaveSleepingTimes(), b.EnergySaveSleepingTimes());
    EXPECT_EQ(a.OverCurrentProtection(), b.OverCurrentProtection());
    EXPECT_EQ(a.TickLastSetting(), b.TickLastSetting());
    EXPECT_EQ(a.PresetTag(), b.PresetTag());
    EXPECT_EQ(a.PresetVersion(), b.PresetVersion());
    EXPECT_EQ(a.Initialized(), b.Initialized());
    EXPECT_EQ(a.ChangedFromLocale(), b.ChangedFromLocale());
    EXPECT_EQ(a.SafeModeThreshold(), b.SafeModeThreshold());
    EXPECT_EQ(a.GateHoldTime(), b.GateHoldTime());
    EXPECT_EQ(a.GateThreshold(), b.GateThreshold());
    EXPECT_EQ(a.GateAttenuation(), b.GateAttenuation());
}

// The children of two channels are distinct objects with equal contents, as
// far as the three blocks and the loudspeaker values show.
void expectOwnEqualChildren(const TAVOChannelSetting &a, const TAVOChannelSetting &b)
{
    // These compare pointers, not contents. Equal pointers would mean that both channels share a
    // child, so a change to one would show in the other.
    EXPECT_NE(a.PressureMode(), b.PressureMode());
    EXPECT_NE(a.PressureMode()->PressureCtrl(), b.PressureMode()->PressureCtrl());
    EXPECT_NE(a.SpeakerMode(), b.SpeakerMode());
    EXPECT_NE(a.SpeakerMode()->ElettroMechanical(), b.SpeakerMode()->ElettroMechanical());
    EXPECT_NE(a.PhysicalSpeakerMode(), b.PhysicalSpeakerMode());
    EXPECT_NE(a.PhysicalSpeakerMode()->Elettrical(), b.PhysicalSpeakerMode()->Elettrical());
    EXPECT_NE(a.Equalizer(), b.Equalizer());
    EXPECT_NE(a.TAVOLimiter(), b.TAVOLimiter());
    EXPECT_NE(a.TAVOLimiter()->SpareLimiter1(), b.TAVOLimiter()->SpareLimiter1());
    // A fatal check, because the loop below uses a's count to index b. It ends only this helper;
    // the calling test goes on.
    ASSERT_EQ(a.Equalizer()->Count(), b.Equalizer()->Count());
    for (qint32 i = 1; i <= a.Equalizer()->Count(); ++i)
        EXPECT_NE(a.Equalizer()->Item(i), b.Equalizer()->Item(i));

    Tools t;
    // Equal strings stand for equal contents, which saves comparing the fields of the blocks one
    // by one.
    EXPECT_EQ(t.GetTAVOChannelProtocolString(a), t.GetTAVOChannelProtocolString(b));
    EXPECT_EQ(t.GetTAVOChannelLimProtocolString(*a.TAVOLimiter()), t.GetTAVOChannelLimProtocolString(*b.TAVOLimiter()));
    // An equalizer without its layout has no protocol block, and asking for one throws, so a
    // channel that was never laid out skips this comparison.
    if (a.Equalizer()->Count() >= 2) {
        EXPECT_EQ(t.GetTAVOChannelEqProtocolString(*a.Equalizer()), t.GetTAVOChannelEqProtocolString(*b.Equalizer()));
    }
    // The Thiele-Small values are not part of the channel string, so a copy that lost them would
    // pass the string comparisons above.
    const auto &ta = *a.SpeakerMode()->ThieleSmall();
    const auto &tb = *b.SpeakerMode()->ThieleSmall();
    EXPECT_EQ(ta.Fs(), tb.Fs());
    EXPECT_EQ(ta.Vas(), tb.Vas());
}

} // namespace

// Fixes the starting values that other tests build on, such as the clip limiter threshold of 130
// and the empty equalizer. Changing a default here means checking those tests too.
TEST(TAVOChannelSetting, NewObjectHasTheChannelDefaults)
{
    TAVOChannelSetting c;
    EXPECT_EQ(c.Mode(), 0);
    EXPECT_EQ(c.Delay(), 0);
    EXPECT_TRUE(c.PositivePolarity());
    EXPECT_EQ(c.ExtGain(), 0.0);
    EXPECT_EQ(c.IntGain(), 6.0);
    EXPECT_EQ(c.SettingsCRC(), 0);
    EXPECT_EQ(c.EnergySaveThreshold(), 50.0);
    EXPECT_EQ(c.EnergySaveSleepingTimes(), 30);
    EXPECT_EQ(c.OverCurrentProtection(), 110);
    EXPECT_EQ(c.TickLastSetting(), 0);
    EXPECT_EQ(c.PresetTag(), -13570);
    EXPECT_EQ(c.PresetVersion(), 1);
    EXPECT_FALSE(c.Initialized());
    EXPECT_FALSE(c.ChangedFromLocale());
    for (qint16 i = 0; i < 10; ++i)
        EXPECT_EQ(c.SpareParam(i), 0.0f);
    EXPECT_FALSE(c.SafeMode());
    EXPECT_EQ(c.SafeModeThreshold(), 20.0f);
    EXPECT_EQ(c.Rp(), 2300.0f);
    EXPECT_EQ(c.GateHoldTime(), 100);
    EXPECT_EQ(c.GateThreshold(), 80);
    EXPECT_EQ(c.GateAttenuation(), 6);

    // Stops the test on a missing equalizer, as the next line would go through a null pointer.
    ASSERT_TRUE(c.Equalizer());
    EXPECT_EQ(c.Equalizer()->Count(), 0);

    const auto pm = c.PressureMode();
    EXPECT_EQ(pm->ImpedanceCtrl()->AddedRE(), 1.0f);
    EXPECT_EQ(pm->ImpedanceCtrl()->Bandwidth(), 1000.0f);
    EXPECT_EQ(pm->PressureCtrl()->Bandwidth(), 300.0f);
    EXPECT_EQ(pm->PressureCtrl()->Slope(), 6.0f);
    EXPECT_EQ(pm->PressureCtrl()->FeedBackGainLin(), 0.0f);
    EXPECT_EQ(pm->PressureCtrl()->FeedBackGain(), -100.0f);

    // TAVOLimiter in this struct is the class of a single limiter, whereas c.TAVOLimiter() below
    // returns the group that holds all eight.
    struct Row { std::shared_ptr<TAVOLimiter> l; bool enable; float threshold, attack, decay, gain; };
    const auto &lims = *c.TAVOLimiter();
    const Row rows[] = {
        {lims.CurrentLimiter(), true, 18, 2000, 0, 0},
        {lims.PowerLimiter(), true, 330, 8000, 0, 0},
        {lims.CurrentClamp(), true, 80, 734, 0, 0},
        {lims.ClipLimiter(), true, 130, 734, 0, 0},
        {lims.ThermalLimiter(), true, 70, 0, 0, 10000},
        {lims.SpareLimiter1(), false, 0, 0, 0, 0},
        {lims.SpareLimiter2(), false, 0, 0, 0, 0},
        {lims.SpareLimiter3(), false, 0, 0, 0, 0},
    };
    int n = 0;
    for (const Row &r : rows) {
        // Adds the row index to failure messages, from 0 for the current limiter to 7 for the
        // third spare one.
        SCOPED_TRACE(n++);
        EXPECT_EQ(r.l->Enable(), r.enable);
        EXPECT_EQ(r.l->Threshold(), r.threshold);
        EXPECT_EQ(r.l->AttackTime(), r.attack);
        EXPECT_EQ(r.l->DecayTime(), r.decay);
        EXPECT_EQ(r.l->GainFactor(), r.gain);
        EXPECT_EQ(r.l->DetectorFilterCutOff(), 0.0f);
    }
}

TEST(TAVOChannelSetting, VirtualLoudspeakerStartsWithItsThieleSmallValues)
{
    TAVOChannelSetting c;
    const auto &ts = *c.SpeakerMode()->ThieleSmall();
    // Compares to within a few float steps rather than exactly, so the stored values may differ
    // from the constants by rounding in the last bits.
    EXPECT_FLOAT_EQ(ts.Fs(), kFs);
    EXPECT_FLOAT_EQ(ts.Qes(), kQes);
    EXPECT_FLOAT_EQ(ts.Qms(), kQms);
    EXPECT_FLOAT_EQ(ts.Qts(), kQts);
    EXPECT_FLOAT_EQ(ts.Vas(), kVas);
    // To five significant digits, as published.
    EXPECT_NEAR(ts.Fs(), 28.174, 0.0005);
    // The tolerance is half a unit of the fifth significant digit: that digit counts 0.00001 here,
    // so 0.000005 is allowed.
    EXPECT_NEAR(ts.Qes(), 0.18820, 0.000005);
    EXPECT_NEAR(ts.Qms(), 6.5873, 0.00005);
    EXPECT_NEAR(ts.Qts(), 0.18297, 0.000005);
    EXPECT_NEAR(ts.Vas(), 0.26163, 0.000005);

    // The physical loudspeaker keeps an empty set.
    const auto &physical = *c.PhysicalSpeakerMode()->ThieleSmall();
    // Zeros show that the two loudspeakers of a channel do not start out alike, although they
    // share one class.
    EXPECT_EQ(physical.Fs(), 0.0f);
    EXPECT_EQ(physical.Qts(), 0.0f);
    EXPECT_EQ(physical.Vas(), 0.0f);
}

TEST(ToolsThieleSmall, FollowsTheElectroMechanicalValuesOnlyWhenAskedAndOnlyForTheVirtualLoudspeaker)
{
    Tools t;
    TAVOChannelSetting c;
    const auto em = c.SpeakerMode()->ElettroMechanical();
    em->setMms(0.121f); // a quarter of the mass doubles the resonance
    // Setting the mass alone changes nothing here; the derived values stay stale until
    // CalculateThieleSmall is called.
    EXPECT_FLOAT_EQ(c.SpeakerMode()->ThieleSmall()->Fs(), kFs);
    // Gives the physical loudspeaker a mass too, so that the 0 expected at the end means it was
    // passed over.
    c.PhysicalSpeakerMode()->ElettroMechanical()->setMms(1);
    t.CalculateThieleSmall(c);
    // Resonance goes with 1 / sqrt(mass), so a quarter of the mass gives 2 * 28.1738 = 56.3476.
    EXPECT_NEAR(c.SpeakerMode()->ThieleSmall()->Fs(), 2 * kFs, 1e-3);
    EXPECT_EQ(c.PhysicalSpeakerMode()->ThieleSmall()->Fs(), 0.0f);
}

TEST(ToolsThieleSmall, AFailingStepKeepsItsValueAndTheOthersRun)
{
    // One row spoils one input through change and lists the five results in the order Fs, Qes,
    // Qms, Qts, Vas. The arrays in the loop below use the same order, so a new value has to be
    // added in all of them.
    struct Case {
        const char *name;
        std::function<void(TAVOChannelSetting &)> change;
        // Expected after the run; NaN means "as before the run".
        float fs, qes, qms, qts, vas;
    };
    // NaN serves as the marker because no row expects it as a result. It never equals itself, so
    // the loop has to look for it with isnan and not with ==.
    const float same = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        // a stays 0: Qes and Qms become 0, Qts is 0/0 and keeps its value.
        {"Bl 0", [](TAVOChannelSetting &c) { c.SpeakerMode()->ElettroMechanical()->setBl(0); },
         kFs, 0, 0, same, kVas},
        // Fs is skipped; later steps use the Fs stored before.
        {"Cms 0", [](TAVOChannelSetting &c) { c.SpeakerMode()->ElettroMechanical()->setCms(0); },
         same, kQes, kQms, kQts, kVas},
        {"Cms negative", [](TAVOChannelSetting &c) { c.SpeakerMode()->ElettroMechanical()->setCms(-1); },
         same, kQes, kQms, kQts, kVas},
        // b stays 0, so Qms is 0 and Qts becomes 0.
        {"Rms 0", [](TAVOChannelSetting &c) { c.SpeakerMode()->ElettroMechanical()->setRms(0); },
         kFs, kQes, 0, 0, kVas},
        // Vas no longer fits a float.
        {"Sd huge", [](TAVOChannelSetting &c) { c.SpeakerMode()->setSd(1e30f); },
         kFs, kQes, kQms, kQts, same},
        {"NaN mass", [](TAVOChannelSetting &c) {
             // Neither Fs nor Vas can be worked out from a NaN mass, so both keep their old
             // values. Qes and Qms come out as 0, which makes Qts 0/0, and it keeps its mark of
             // -7.
             c.SpeakerMode()->ElettroMechanical()->setMms(std::numeric_limits<float>::quiet_NaN()); },
         same, 0, 0, same, same},
    };
    Tools t;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        TAVOChannelSetting c;
        // Refers to the object inside the channel, so the results read below are found only if the
        // calculation writes into it and does not put a new one in its place.
        auto &ts = *c.SpeakerMode()->ThieleSmall();
        // Marks, so that a skipped step shows.
        ts.setFs(kFs);
        // Fs above gets its real value and not a mark, because the Cms rows skip its step and the
        // later steps then use the stored one. The negative numbers match no expected result, so a
        // value left untouched cannot pass for a computed one.
        ts.setQts(-7);
        ts.setVas(-8);
        ts.setQes(-9);
        ts.setQms(-10);
        // Taken before the run, as this is what a row marked "same" is compared with.
        const float before[] = {ts.Fs(), ts.Qes(), ts.Qms(), ts.Qts(), ts.Vas()};
        k.change(c);
        EXPECT_NO_THROW(t.CalculateThieleSmall(c));
        const float got[] = {ts.Fs(), ts.Qes(), ts.Qms(), ts.Qts(), ts.Vas()};
        const float want[] = {k.fs, k.qes, k.qms, k.qts, k.vas};
        const char *names[] = {"Fs", "Qes", "Qms", "Qts", "Vas"};
        for (int i = 0; i < 5; ++i) {
            // A skipped step must leave exactly the old value, hence the exact comparison;
            // computed values are allowed float rounding.
            if (std::isnan(want[i]))
                EXPECT_EQ(got[i], before[i]) << names[i];
            else
                EXPECT_FLOAT_EQ(got[i], want[i]) << names[i];
        }
    }
}

TEST(ToolsThieleSmall, AChannelWithoutAVirtualLoudspeakerIsLeftAlone)
{
    Tools t;
    TAVOChannelSetting c;
    // Two gaps are tried: no virtual loudspeaker at all, then one without a Thiele-Small object.
    // Both must end quietly, unlike a missing child in Clone or Copy, which throws.
    c.setSpeakerMode(nullptr);
    EXPECT_NO_THROW(t.CalculateThieleSmall(c));
    auto speaker = std::make_shared<SpeakerModel>();
    speaker->setThieleSmall(nullptr);
    c.setSpeakerMode(speaker);
    EXPECT_NO_THROW(t.CalculateThieleSmall(c));
}

TEST(TAVOChannelSetting, SpareParamIndexesZeroToNine)
{
    TAVOChannelSetting c;
    c.setSpareParam(9, 1.5f);
    EXPECT_EQ(c.SpareParam(9), 1.5f);
    // The nearest indexes on either side of the valid range, for reading as well as writing.
    for (qint16 bad : {qint16(-1), qint16(10)}) {
        EXPECT_THROW(c.SpareParam(bad), CommonError);
        EXPECT_THROW(c.setSpareParam(bad, 2.0f), CommonError);
    }
    // Looks at the kind of error, which EXPECT_THROW does not show. If nothing were thrown this
    // block would pass, but the loop above has already required a throw for index 10.
    try {
        c.setSpareParam(10, 2);
    } catch (const CommonError &e) {
        EXPECT_EQ(e.kind(), CommonError::Kind::SubscriptOutOfRange);
    }
    // The refused writes must not have spilled into the last valid slot.
    EXPECT_EQ(c.SpareParam(9), 1.5f);
}

TEST(TAVOChannelSetting, SetFilterTypeLaysOutTheModelsEqualizer)
{
    TAVOChannelSetting c;
    c.SetFilterType(*tavoModel());
    c.SetFilterType(*tavoModel()); // twice: still one set
    // Kept across the later call for the other model. The new limits are read through this same
    // pointer, so SetFilterType has to change the existing equalizer and not install another.
    const auto eq = c.Equalizer();
    ASSERT_EQ(eq->Count(), 18);
    EXPECT_EQ(eq->Item(1)->Description(), QStringLiteral("LP"));
    EXPECT_TRUE(eq->Item(1)->IsFilter());
    EXPECT_EQ(eq->Item(1)->FilterType(), enFilterType::LOPASS);
    EXPECT_EQ(eq->Item(2)->Description(), QStringLiteral("HP"));
    EXPECT_EQ(eq->Item(2)->FilterType(), enFilterType::HIPASS);
    // Positions count from 1: the two filters take 1 and 2, and the sixteen bands follow at 3 to
    // 18.
    for (qint32 i = 1; i <= 18; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(eq->Item(i)->MaxFreqAdmitted(), 500);
        EXPECT_EQ(eq->Item(i)->Frequency(), 300.0);
        EXPECT_EQ(eq->Item(i)->model()->ModelCode(), enModelCode::Quorvel);
        if (i >= 3) {
            // Band names restart at 1 after the filters, so position 3 is Eq1 and position 18 is
            // Eq16.
            EXPECT_EQ(eq->Item(i)->Description(), QStringLiteral("Eq%1").arg(i - 2));
            EXPECT_FALSE(eq->Item(i)->IsFilter());
            EXPECT_EQ(eq->Item(i)->EType()->Code(), TypeCode::PEAKING);
            EXPECT_EQ(eq->Item(i)->QBw(), 1.4);
            EXPECT_EQ(eq->Item(i)->Slope(), 0.5);
            EXPECT_EQ(eq->Item(i)->MinFreqAdmitted(), 20);
        }
    }

    // Laying out for a second model replaces the first model's limits. Here the upper limit
    // depends on the position: 30000 for LP, 16000 for HP and 20000 for the bands, where the first
    // model has 500 throughout.
    c.SetFilterType(*model(Device_Model::MODEL_R5_Amplifier, 2, true));
    ASSERT_EQ(eq->Count(), 18);
    EXPECT_EQ(eq->Item(1)->MaxFreqAdmitted(), 30000);
    EXPECT_EQ(eq->Item(2)->MaxFreqAdmitted(), 16000);
    for (qint32 i = 1; i <= 18; ++i) {
        EXPECT_EQ(eq->Item(i)->Frequency(), 1000.0) << i;
        if (i >= 3) {
            EXPECT_EQ(eq->Item(i)->MaxFreqAdmitted(), 20000) << i;
        }
    }
}

TEST(TAVOChannelSetting, ChildPropertiesStoreTheObjectItself)
{
    TAVOChannelSetting c;
    auto speaker = std::make_shared<SpeakerModel>();
    c.setPhysicalSpeakerMode(speaker);
    // Changed after the object was handed over: the channel sees the 8 only if it holds this very
    // object and not a copy.
    speaker->setRe(8);
    EXPECT_EQ(c.PhysicalSpeakerMode()->Re(), 8.0f);
    auto limiters = std::make_shared<TAVOLimiters>();
    c.setTAVOLimiter(limiters);
    EXPECT_EQ(c.TAVOLimiter(), limiters);
}

TEST(TAVOChannelSetting, CloneOwnsItsChildrenAndStartsWithoutAChecksum)
{
    TAVOChannelSetting source;
    fillChannel(source);
    const auto clone = source.Clone();
    expectSameScalars(*clone, source);
    // The source holds 4242, so 0 means the clone was reset.
    EXPECT_EQ(clone->SettingsCRC(), 0);
    expectOwnEqualChildren(*clone, source);
    EXPECT_EQ(clone->SpeakerMode()->ElettroMechanical()->Bl(), 12.0f);
    EXPECT_EQ(clone->Equalizer()->Item(5)->Gain(), 4.5);

    // Changes on either side stay there, the physical loudspeaker included.
    clone->PhysicalSpeakerMode()->Elettrical()->setRes(99);
    clone->Equalizer()->Item(5)->setGain(-2);
    clone->TAVOLimiter()->ClipLimiter()->setThreshold(1);
    EXPECT_EQ(source.PhysicalSpeakerMode()->Elettrical()->Res(), 5.0f);
    EXPECT_EQ(source.Equalizer()->Item(5)->Gain(), 4.5);
    // fillChannel leaves this limiter alone, so 130 is its default; the 1 written to the clone
    // must not arrive here.
    EXPECT_EQ(source.TAVOLimiter()->ClipLimiter()->Threshold(), 130.0f);
    // Now the other direction: the source changes, and the clone must keep the 12 and 0.2 that
    // fillChannel set.
    source.PressureMode()->PressureCtrl()->setSlope(3);
    source.SpeakerMode()->setSd(1);
    EXPECT_EQ(clone->PressureMode()->PressureCtrl()->Slope(), 12.0f);
    EXPECT_EQ(clone->SpeakerMode()->Sd(), 0.2f);
}

TEST(TAVOChannelSetting, CopyTakesEverythingButTheChecksum)
{
    TAVOChannelSetting source;
    fillChannel(source);
    TAVOChannelSetting target;
    // Differs from the default 0 and from the source's 4242, so the check after Copy can tell a
    // kept checksum from a reset or a copied one.
    target.setSettingsCRC(31);
    // Holds the old children across Copy. Had Copy written into them instead of replacing them,
    // the source's values would show here.
    const auto formerLimiters = target.TAVOLimiter();
    const auto formerSpeaker = target.SpeakerMode();

    target.Copy(source);
    expectSameScalars(target, source);
    EXPECT_EQ(target.SettingsCRC(), 31);
    expectOwnEqualChildren(target, source);
    // Former children live on for whoever holds them, unchanged.
    EXPECT_NE(target.TAVOLimiter(), formerLimiters);
    // The source has a threshold of 55 and a Bl of 12; 0 and 18.35 are what the target's children
    // started with.
    EXPECT_EQ(formerLimiters->SpareLimiter1()->Threshold(), 0.0f);
    EXPECT_EQ(formerSpeaker->ElettroMechanical()->Bl(), 18.35f);
}

TEST(TAVOChannelSetting, MissingChildFailsCloneAndCopyWithoutChangingTheTarget)
{
    TAVOChannelSetting broken;
    // Differs from the default 0, so a Copy that wrote scalars before noticing the missing child
    // would leave a 1 in the target.
    broken.setMode(1);
    broken.setPressureMode(nullptr);
    EXPECT_THROW(broken.Clone(), CommonError);

    TAVOChannelSetting target;
    EXPECT_THROW(target.Copy(broken), CommonError);
    EXPECT_EQ(target.Mode(), 0);
    // The target keeps its own child; the null of the source must not reach it.
    EXPECT_TRUE(target.PressureMode());

    // A missing equalizer has to be reported as a CommonError, both when laying it out and when
    // computing its checksum.
    TAVOChannelSetting noEq;
    noEq.setEqualizer(nullptr);
    EXPECT_THROW(noEq.SetFilterType(*tavoModel()), CommonError);
    EXPECT_THROW(noEq.CalculateEqCrc(), CommonError);
}

TEST(TAVOChannelSetting, ChecksumsAreTheCrcOfTheirBlocks)
{
    Tools t;
    TAVOChannelSetting c;
    // Needed for the equalizer checksum below, which throws as long as no layout exists.
    c.SetFilterType(*tavoModel());
    EXPECT_EQ(c.CalculateCrc(), t.CalculateCrc16(t.GetTAVOChannelProtocolString(c)));
    EXPECT_EQ(c.CalculateEqCrc(), t.CalculateCrc16(t.GetTAVOChannelEqProtocolString(*c.Equalizer())));
    EXPECT_EQ(c.CalculateLimitersCrc(), t.CalculateCrc16(t.GetTAVOChannelLimProtocolString(*c.TAVOLimiter())));
    // None of them stores its result.
    EXPECT_EQ(c.SettingsCRC(), 0);
    // A new channel has no equalizer layout yet, so no equalizer block.
    TAVOChannelSetting fresh;
    EXPECT_THROW(fresh.CalculateEqCrc(), CommonError);
}

TEST(TAVOChannelSetting, ChannelChecksumCoversExactlyTheChannelBlock)
{
    // The checksum of an untouched channel. Each case below starts from a new channel and makes
    // one change, so a different result can only come from that change.
    const qint32 base = TAVOChannelSetting().CalculateCrc();
    // Values that may change without altering the channel checksum. The equalizer and the limiters
    // have checksums of their own; SettingsCRC stays out, so storing a result does not alter the
    // next one.
    const std::pair<const char *, std::function<void(TAVOChannelSetting &)>> outside[] = {
        {"ExtGain", [](TAVOChannelSetting &c) { c.setExtGain(3); }},
        {"TickLastSetting", [](TAVOChannelSetting &c) { c.setTickLastSetting(9); }},
        {"Initialized", [](TAVOChannelSetting &c) { c.setInitialized(true); }},
        {"ChangedFromLocale", [](TAVOChannelSetting &c) { c.setChangedFromLocale(true); }},
        {"SettingsCRC", [](TAVOChannelSetting &c) { c.setSettingsCRC(5); }},
        {"SpareParam 9", [](TAVOChannelSetting &c) { c.setSpareParam(9, 5); }},
        {"Thiele-Small", [](TAVOChannelSetting &c) { c.SpeakerMode()->ThieleSmall()->setVas(5); }},
        {"equalizer", [](TAVOChannelSetting &c) { c.SetFilterType(*tavoModel()); }},
        {"limiters", [](TAVOChannelSetting &c) { c.TAVOLimiter()->ClipLimiter()->setThreshold(5); }},
    };
    for (const auto &[name, change] : outside) {
        TAVOChannelSetting c;
        change(c);
        EXPECT_EQ(c.CalculateCrc(), base) << name;
    }
    // Slot 8 counts while slot 9 above does not, which pins the end of the spare values in the
    // block. Two different blocks can share a 16-bit checksum, so a new case needs a value whose
    // result really differs from base.
    const std::pair<const char *, std::function<void(TAVOChannelSetting &)>> inside[] = {
        {"PresetTag", [](TAVOChannelSetting &c) { c.setPresetTag(1); }},
        {"SpareParam 8", [](TAVOChannelSetting &c) { c.setSpareParam(8, 5); }},
        {"physical Bl", [](TAVOChannelSetting &c) { c.PhysicalSpeakerMode()->ElettroMechanical()->setBl(5); }},
        {"feedback", [](TAVOChannelSetting &c) { c.PressureMode()->PressureCtrl()->setFeedBackGain(0); }},
    };
    for (const auto &[name, change] : inside) {
        TAVOChannelSetting c;
        change(c);
        EXPECT_NE(c.CalculateCrc(), base) << name;
    }
}

TEST(TAVOChannelSettings, InitializeLaysOutOneChannelPerModelChannel)
{
    TAVOChannelSettings list;
    for (int i = 0; i < 3; ++i)
        list.Append(std::make_shared<TAVOChannelSetting>());
    // Kept to show that initializing puts new channel objects in the list and does not reuse those
    // already there.
    const auto old = list.Item(1);

    // Three channels shrink to the one of this model; the next call grows the list to two.
    list.InitializeDspSettings(*tavoModel());
    ASSERT_EQ(list.Count(), 1);
    EXPECT_NE(list.Item(1), old);
    EXPECT_EQ(list.Item(1)->Equalizer()->Count(), 18);
    EXPECT_EQ(list.Item(1)->Equalizer()->Item(3)->MaxFreqAdmitted(), 500);

    list.InitializeDspSettings(*model(Device_Model::MODEL_R5_Amplifier, 2, true));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_NE(list.Item(1), list.Item(2));
    EXPECT_EQ(list.Item(2)->Equalizer()->Item(1)->MaxFreqAdmitted(), 30000);

    // Never initialized, so it has no channels, and the list ends up empty without an error.
    ModelType none;
    list.InitializeDspSettings(none);
    EXPECT_EQ(list.Count(), 0);
}

TEST(TAVOChannelSettings, PositionsThatDoNotExist)
{
    TAVOChannelSettings list;
    list.Append(std::make_shared<TAVOChannelSetting>());
    list.Append(nullptr); // ignored
    EXPECT_EQ(list.Count(), 1);
    // Positions start at 1, so 0 is as invalid as 2 here. Item answers both with null, which
    // callers have to check, whereas Remove throws and leaves the list as it was.
    EXPECT_EQ(list.Item(0), nullptr);
    EXPECT_EQ(list.Item(2), nullptr);
    EXPECT_THROW(list.Remove(2), CommonError);
    EXPECT_EQ(list.Count(), 1);
    list.Remove(1);
    EXPECT_EQ(list.Count(), 0);
}

TEST(TAVOChannelSettings, CloneHoldsIndependentClonesInOrder)
{
    TAVOChannelSettings empty;
    // An empty list gives an empty clone, not a null one.
    EXPECT_EQ(empty.Clone()->Count(), 0);

    TAVOChannelSettings list;
    list.InitializeDspSettings(*model(Device_Model::MODEL_R5_Amplifier, 2, true));
    // The delays 1 and 2 mark the channels, so that a clone in the wrong order is noticed.
    list.Item(1)->setDelay(1);
    list.Item(2)->setDelay(2);
    list.Item(2)->setSettingsCRC(77);
    const auto copy = list.Clone();
    ASSERT_EQ(copy->Count(), 2);
    EXPECT_EQ(copy->Item(1)->Delay(), 1);
    EXPECT_EQ(copy->Item(2)->Delay(), 2);
    // The channels are cloned with the rule of a single channel: the 77 is not carried over.
    EXPECT_EQ(copy->Item(2)->SettingsCRC(), 0);
    EXPECT_NE(copy->Item(1), list.Item(1));
    // Changes one nested and one direct value of the clone. The originals must stay at 0 and 1,
    // which a list that shared channels or equalizers would not manage.
    copy->Item(1)->Equalizer()->Item(3)->setGain(6);
    copy->Item(1)->setDelay(50);
    EXPECT_EQ(list.Item(1)->Equalizer()->Item(3)->Gain(), 0.0);
    EXPECT_EQ(list.Item(1)->Delay(), 1);
}
