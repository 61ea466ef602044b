/*
 * Checks single limiters and the set that holds eight of them, from default values through lookup
 * by kind to cloning and copying. Most set tests walk the list of kinds, write recognisable values
 * with fill() and compare field by field with expectSameValues(). The line they draw is between
 * limiter values, which Clone() and Copy() carry over, and bookkeeping (checksum, change mark,
 * initialised mark), which belongs to each set. Limiters are held by shared pointer, so the tests
 * compare pointers as well as values to tell a copy from a shared object.
 */
#include "CommonError.h"
#include "TAVOLimiter.h"
#include "TAVOLimiters.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// The loops below cover only the kinds listed here, so a new kind must be added by hand. The order
// matters too: the clone test derives its expected numbers from a kind's position in this list.
constexpr TAVOLimitersType kAllKinds[] = {
    TAVOLimitersType::CurrentLimiter, TAVOLimitersType::PowerLimiter, TAVOLimitersType::CurrentClamp,
    TAVOLimitersType::ClipLimiter,    TAVOLimitersType::ThermalLimiter, TAVOLimitersType::Spare1,
    TAVOLimitersType::Spare2,         TAVOLimitersType::Spare3,
};

// Gives every numeric field its own offset from base, so a copy that swaps two fields shows up.
// Base 10 yields threshold 11 up to preset version 17; bases ten apart therefore never overlap.
// The checksum is left alone, because callers set it themselves when they need one.
void fill(TAVOLimiter &l, float base)
{
    l.setEnable(true);
    l.setThreshold(base + 1);
    l.setDetectorFilterCutOff(base + 2);
    l.setGainFactor(base + 3);
    l.setAttackTime(base + 4);
    l.setDecayTime(base + 5);
    l.setPresetTag(base + 6);
    l.setPresetVersion(base + 7);
    l.setInitialized(true);
    l.setChangedFromLocale(true);
}

// Leaves SettingsCRC out on purpose, since a clone starts with checksum 0 and would otherwise
// never match its source. A field added to the limiter needs a line here and in fill(), or the
// copy tests will not notice it being dropped.
void expectSameValues(const TAVOLimiter &a, const TAVOLimiter &b)
{
    EXPECT_EQ(a.Enable(), b.Enable());
    EXPECT_EQ(a.Threshold(), b.Threshold());
    EXPECT_EQ(a.DetectorFilterCutOff(), b.DetectorFilterCutOff());
    EXPECT_EQ(a.GainFactor(), b.GainFactor());
    EXPECT_EQ(a.AttackTime(), b.AttackTime());
    EXPECT_EQ(a.DecayTime(), b.DecayTime());
    EXPECT_EQ(a.PresetTag(), b.PresetTag());
    EXPECT_EQ(a.PresetVersion(), b.PresetVersion());
    EXPECT_EQ(a.Initialized(), b.Initialized());
    EXPECT_EQ(a.ChangedFromLocale(), b.ChangedFromLocale());
}

} // namespace

TEST(TAVOLimiter, NewLimiterIsOffAtZeroWithTheBlockTag)
{
    TAVOLimiter l;
    EXPECT_FALSE(l.Enable());
    EXPECT_EQ(l.Threshold(), 0.0f);
    EXPECT_EQ(l.DetectorFilterCutOff(), 0.0f);
    EXPECT_EQ(l.GainFactor(), 0.0f);
    EXPECT_EQ(l.AttackTime(), 0.0f);
    EXPECT_EQ(l.DecayTime(), 0.0f);
    EXPECT_EQ(l.SettingsCRC(), 0);
    EXPECT_EQ(l.PresetTag(), -13570);
    EXPECT_EQ(l.PresetVersion(), 1);
    EXPECT_FALSE(l.ChangedFromLocale());
    EXPECT_FALSE(l.Initialized());
}

TEST(TAVOLimiter, CloneCopiesEverythingButTheChecksum)
{
    TAVOLimiter l;
    fill(l, 10);
    l.setSettingsCRC(1234);
    const auto c = l.Clone();
    // Fatal check: if both were one object, every comparison after it would pass without proving
    // anything.
    ASSERT_NE(c.get(), &l);
    expectSameValues(*c, l);
    EXPECT_EQ(c->SettingsCRC(), 0);
    // Writing to the clone must not reach the source, whose threshold is still 10 + 1 = 11 from
    // fill().
    c->setThreshold(-5);
    EXPECT_EQ(l.Threshold(), 11.0f);
}

TEST(TAVOLimiters, NewSetHoldsEightDistinctDefaultLimiters)
{
    TAVOLimiters s;
    // Collects addresses, so a limiter used for two kinds would leave fewer than eight entries.
    // Raw pointers are enough because the set keeps its limiters alive throughout.
    std::set<const TAVOLimiter *> seen;
    for (TAVOLimitersType kind : kAllKinds) {
        const auto l = s.limiterOf(kind);
        ASSERT_TRUE(l);
        seen.insert(l.get());
        EXPECT_FALSE(l->Enable());
        EXPECT_EQ(l->Threshold(), 0.0f);
        EXPECT_EQ(l->PresetTag(), -13570);
        EXPECT_EQ(l->PresetVersion(), 1);
    }
    EXPECT_EQ(seen.size(), 8u);
    EXPECT_EQ(s.SettingsCRC(), 0);
    EXPECT_EQ(s.ChangedFromLocale(), 0);
    EXPECT_FALSE(s.Initialized());
}

TEST(TAVOLimiters, KindsMapToTheirProperties)
{
    TAVOLimiters s;
    // These compare pointers, not values: all limiters are equal by default, so only identity
    // proves that a kind leads to the right property.
    EXPECT_EQ(s.limiterOf(TAVOLimitersType::CurrentLimiter), s.CurrentLimiter());
    EXPECT_EQ(s.limiterOf(TAVOLimitersType::PowerLimiter), s.PowerLimiter());
    EXPECT_EQ(s.limiterOf(TAVOLimitersType::CurrentClamp), s.CurrentClamp());
    EXPECT_EQ(s.limiterOf(TAVOLimitersType::ClipLimiter), s.ClipLimiter());
    EXPECT_EQ(s.limiterOf(TAVOLimitersType::ThermalLimiter), s.ThermalLimiter());
    EXPECT_EQ(s.limiterOf(TAVOLimitersType::Spare1), s.SpareLimiter1());
    EXPECT_EQ(s.limiterOf(TAVOLimitersType::Spare2), s.SpareLimiter2());
    EXPECT_EQ(s.limiterOf(TAVOLimitersType::Spare3), s.SpareLimiter3());

    const auto l = std::make_shared<TAVOLimiter>();
    s.setLimiterOf(TAVOLimitersType::Spare2, l);
    EXPECT_EQ(s.SpareLimiter2(), l);

    // Numbers on either side of the valid kinds must raise an error in the getter and the setter
    // alike, not fall through to some limiter.
    EXPECT_THROW(s.limiterOf(static_cast<TAVOLimitersType>(8)), CommonError);
    EXPECT_THROW(s.setLimiterOf(static_cast<TAVOLimitersType>(-1), l), CommonError);
}

TEST(TAVOLimiters, LimiterPropertiesStoreTheObjectItself)
{
    TAVOLimiters s;
    const auto l = std::make_shared<TAVOLimiter>();
    s.setSpareLimiter1(l);
    // Changed after it was handed over, so the set can only show 42 if it kept the object and not
    // a copy.
    l->setThreshold(42);
    EXPECT_EQ(s.SpareLimiter1()->Threshold(), 42.0f);
    // One limiter may sit in two places.
    s.setSpareLimiter3(l);
    EXPECT_EQ(s.SpareLimiter3(), s.SpareLimiter1());
}

TEST(TAVOLimiters, CloneSharesNothingAndStartsItsBookkeepingAfresh)
{
    TAVOLimiters s;
    float base = 0;
    // The base grows before each call, so the first kind gets 10 and the eighth 80. No two
    // limiters hold equal numbers, and a clone that mixed them up would fail.
    for (TAVOLimitersType kind : kAllKinds)
        fill(*s.limiterOf(kind), base += 10);
    s.setSettingsCRC(777);
    s.setChangedFromLocale(-1);
    s.setInitialized(true);

    const auto c = s.Clone();
    for (TAVOLimitersType kind : kAllKinds) {
        // Adds the kind to any failure message, since the assertions inside the helper would
        // otherwise not say which limiter differed.
        SCOPED_TRACE(toInt(kind));
        ASSERT_NE(c->limiterOf(kind), s.limiterOf(kind));
        expectSameValues(*c->limiterOf(kind), *s.limiterOf(kind));
    }
    EXPECT_EQ(c->SettingsCRC(), 0);
    EXPECT_EQ(c->ChangedFromLocale(), 0);
    EXPECT_FALSE(c->Initialized());

    c->ClipLimiter()->setThreshold(-1);
    // The clip limiter is fourth in the list, so its base was 40 and its threshold 40 + 1 = 41.
    EXPECT_EQ(s.ClipLimiter()->Threshold(), 41.0f);
}

TEST(TAVOLimiters, CopyTakesClonesAndKeepsItsOwnBookkeeping)
{
    TAVOLimiters a;
    TAVOLimiters b;
    // Only two limiters of b differ from the defaults; the other six check that Copy() leaves
    // plain ones equal too.
    fill(*b.PowerLimiter(), 100);
    fill(*b.SpareLimiter3(), 200);
    a.setSettingsCRC(55);
    a.setChangedFromLocale(1);
    a.setInitialized(true);
    b.setSettingsCRC(99);
    // Holding this pointer keeps the old limiter alive after Copy(), which makes it possible to
    // see that it was replaced and not overwritten.
    const auto formerPower = a.PowerLimiter();

    a.Copy(b);
    for (TAVOLimitersType kind : kAllKinds) {
        ASSERT_NE(a.limiterOf(kind), b.limiterOf(kind));
        expectSameValues(*a.limiterOf(kind), *b.limiterOf(kind));
    }
    EXPECT_EQ(a.SettingsCRC(), 55);
    EXPECT_EQ(a.ChangedFromLocale(), 1);
    EXPECT_TRUE(a.Initialized());
    // A reference taken before keeps the former object.
    EXPECT_NE(formerPower, a.PowerLimiter());
    EXPECT_FALSE(formerPower->Enable());
}

TEST(TAVOLimiters, AMissingLimiterFailsCloneAndCopyWithoutChangingTheTarget)
{
    TAVOLimiters broken;
    broken.setThermalLimiter(nullptr);
    EXPECT_THROW(broken.Clone(), CommonError);

    TAVOLimiters target;
    // The current limiter is valid in the broken source, so a Copy() that replaced limiters one by
    // one could already have swapped it before meeting the empty thermal one. An unchanged pointer
    // shows that nothing is assigned until all clones exist.
    const auto before = target.CurrentLimiter();
    EXPECT_THROW(target.Copy(broken), CommonError);
    EXPECT_EQ(target.CurrentLimiter(), before);
    EXPECT_TRUE(target.ThermalLimiter());
}
