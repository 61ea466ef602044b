#include "CommonError.h"
#include "TAVOLimiters.h"
#include "Tools.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

using testenv::fromHex;
using testenv::hex;

namespace {

constexpr TAVOLimitersType kBlockOrder[] = {
    TAVOLimitersType::CurrentLimiter, TAVOLimitersType::PowerLimiter, TAVOLimitersType::CurrentClamp,
    TAVOLimitersType::ClipLimiter,    TAVOLimitersType::ThermalLimiter, TAVOLimitersType::Spare1,
    TAVOLimitersType::Spare2,         TAVOLimitersType::Spare3,
};

// The limiters as a new TAVO channel sets them up.
void setChannelDefaults(TAVOLimiters &s)
{
    const auto set = [](const std::shared_ptr<TAVOLimiter> &l, float threshold, float attack, float gain) {
        l->setEnable(true);
        l->setThreshold(threshold);
        l->setAttackTime(attack);
        l->setDecayTime(0);
        l->setGainFactor(gain);
    };
    set(s.CurrentLimiter(), 18, 2000, 0);
    set(s.PowerLimiter(), 330, 8000, 0);
    set(s.CurrentClamp(), 80, 734, 0);
    set(s.ClipLimiter(), 130, 734, 0);
    set(s.ThermalLimiter(), 70, 0, 10000);
}

const QByteArray kDefaultLimiterBlock = fromHex(
    "FE CA 01 00"
    "01 12 00 00 00 00 00 D0 07 00 00"
    "01 4A 01 00 00 00 00 40 1F 00 00"
    "01 50 00 00 00 00 00 DE 02 00 00"
    "01 82 00 00 00 00 00 DE 02 00 00"
    "01 46 00 00 00 10 27 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00");

} // namespace

TEST(TavoLimiterBlock, DefaultsBuildTheGoldenBlockAndParseBack)
{
    Tools t;
    TAVOLimiters s;
    setChannelDefaults(s);
    const QByteArray block = t.GetTAVOChannelLimProtocolString(s);
    ASSERT_EQ(block.size(), Tools::TAVOLimiterBlockLength);
    EXPECT_EQ(hex(block), hex(kDefaultLimiterBlock));

    TAVOLimiters parsed;
    ASSERT_TRUE(t.ParseTAVOChannelLimParameters(block, parsed));
    for (TAVOLimitersType kind : kBlockOrder) {
        SCOPED_TRACE(toInt(kind));
        const auto a = parsed.limiterOf(kind);
        const auto b = s.limiterOf(kind);
        EXPECT_EQ(a->Enable(), b->Enable());
        EXPECT_EQ(a->Threshold(), b->Threshold());
        EXPECT_EQ(a->DetectorFilterCutOff(), b->DetectorFilterCutOff());
        EXPECT_EQ(a->GainFactor(), b->GainFactor());
        EXPECT_EQ(a->AttackTime(), b->AttackTime());
        EXPECT_EQ(a->DecayTime(), b->DecayTime());
    }
    EXPECT_EQ(t.GetTAVOChannelLimProtocolString(parsed), block);
}

TEST(TavoLimiterBlock, EachFieldSitsInItsRecord)
{
    Tools t;
    TAVOLimiters s;
    // Distinct values per limiter and field, so a swapped field or record shows.
    int n = 0;
    for (TAVOLimitersType kind : kBlockOrder) {
        const auto l = s.limiterOf(kind);
        l->setEnable(n % 2 == 0);
        l->setThreshold(float(100 * n + 1));
        l->setDetectorFilterCutOff(float(100 * n + 2));
        l->setGainFactor(float(100 * n + 3));
        l->setAttackTime(float(100 * n + 4));
        l->setDecayTime(float(100 * n + 5));
        ++n;
    }
    s.ClipLimiter()->setPresetTag(0x1234);
    s.ClipLimiter()->setPresetVersion(7);
    const QByteArray block = t.GetTAVOChannelLimProtocolString(s);
    ASSERT_EQ(block.size(), 92);
    EXPECT_EQ(block.left(4), fromHex("34 12 07 00"));
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const QByteArray record = block.mid(4 + 11 * i, 11);
        EXPECT_EQ(record.at(0), i % 2 == 0 ? 1 : 0);
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(t.ConvertLittleEndianToLong(record.mid(1 + 2 * f, 2), false), 100 * i + f + 1);
    }

    TAVOLimiters parsed;
    ASSERT_TRUE(t.ParseTAVOChannelLimParameters(block, parsed));
    EXPECT_EQ(t.GetTAVOChannelLimProtocolString(parsed).mid(4), block.mid(4));
    // The header is written, not read.
    EXPECT_EQ(parsed.ClipLimiter()->PresetTag(), -13570);
    EXPECT_EQ(parsed.ClipLimiter()->PresetVersion(), 1);
}

TEST(TavoLimiterBlock, ValuesTravelAsWholeSixteenBitNumbers)
{
    struct Case { float value; bool attack; QByteArray field; float readBack; };
    const Case cases[] = {
        {-6.4f, false, fromHex("FA FF"), -6.0f},
        {2.5f, false, fromHex("02 00"), 2.0f},  // halves to even
        {3.5f, false, fromHex("04 00"), 4.0f},
        {-2.5f, false, fromHex("FE FF"), -2.0f},
        {40000.0f, false, fromHex("40 9C"), -25536.0f},
        {40000.0f, true, fromHex("40 9C"), 40000.0f}, // attack time reads unsigned
        {65535.0f, true, fromHex("FF FF"), 65535.0f},
        {-1.0f, true, fromHex("FF FF"), 65535.0f},
        {32767.0f, false, fromHex("FF 7F"), 32767.0f},
        {-32768.0f, false, fromHex("00 80"), -32768.0f},
    };
    Tools t;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        TAVOLimiters s;
        if (c.attack)
            s.PowerLimiter()->setAttackTime(c.value);
        else
            s.PowerLimiter()->setThreshold(c.value);
        const QByteArray block = t.GetTAVOChannelLimProtocolString(s);
        const qsizetype at = 4 + 11 + (c.attack ? 7 : 1);
        EXPECT_EQ(hex(block.mid(at, 2)), hex(c.field));
        TAVOLimiters parsed;
        ASSERT_TRUE(t.ParseTAVOChannelLimParameters(block, parsed));
        EXPECT_EQ(c.attack ? parsed.PowerLimiter()->AttackTime() : parsed.PowerLimiter()->Threshold(), c.readBack);
    }
}

TEST(TavoLimiterBlock, AnyNonZeroByteSwitchesALimiterOn)
{
    Tools t;
    QByteArray block = kDefaultLimiterBlock;
    block[4] = '\x00';
    block[4 + 11 * 7] = '\x80';
    TAVOLimiters parsed;
    ASSERT_TRUE(t.ParseTAVOChannelLimParameters(block, parsed));
    EXPECT_FALSE(parsed.CurrentLimiter()->Enable());
    EXPECT_TRUE(parsed.SpareLimiter3()->Enable());
}

TEST(TavoLimiterBlock, ParseReplacesTheLimiterObjectsAndKeepsTheSetsBookkeeping)
{
    Tools t;
    TAVOLimiters target;
    setChannelDefaults(target);
    target.ClipLimiter()->setThreshold(999);
    target.ClipLimiter()->setSettingsCRC(5);
    target.setSettingsCRC(4321);
    target.setChangedFromLocale(-1);
    target.setInitialized(true);
    std::shared_ptr<TAVOLimiter> former[8];
    for (int i = 0; i < 8; ++i)
        former[i] = target.limiterOf(kBlockOrder[i]);

    ASSERT_TRUE(t.ParseTAVOChannelLimParameters(kDefaultLimiterBlock, target));
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(target.limiterOf(kBlockOrder[i]), former[i]) << i;
    // A reference taken before the parse keeps the former values.
    EXPECT_EQ(former[3]->Threshold(), 999.0f);
    EXPECT_EQ(target.ClipLimiter()->Threshold(), 130.0f);
    EXPECT_EQ(target.ClipLimiter()->SettingsCRC(), 0);
    EXPECT_EQ(target.SettingsCRC(), 4321);
    EXPECT_EQ(target.ChangedFromLocale(), -1);
    EXPECT_TRUE(target.Initialized());
}

TEST(TavoLimiterBlock, ShortTextIsRefusedAndLongerTextReadsItsLayout)
{
    Tools t;
    TAVOLimiters target;
    setChannelDefaults(target);
    const QByteArray before = t.GetTAVOChannelLimProtocolString(target);
    const auto clip = target.ClipLimiter();

    for (const QByteArray &shortText : {QByteArray(), kDefaultLimiterBlock.left(1), kDefaultLimiterBlock.left(91)}) {
        SCOPED_TRACE(shortText.size());
        EXPECT_FALSE(t.ParseTAVOChannelLimParameters(shortText, target));
        EXPECT_EQ(target.ClipLimiter(), clip);
        EXPECT_EQ(t.GetTAVOChannelLimProtocolString(target), before);
    }

    TAVOLimiters other;
    EXPECT_TRUE(t.ParseTAVOChannelLimParameters(kDefaultLimiterBlock + fromHex("01 FF FF"), other));
    EXPECT_EQ(t.GetTAVOChannelLimProtocolString(other), kDefaultLimiterBlock);
}

TEST(TavoLimiterBlock, BuilderFailsOnAMissingLimiterOrAnOverflow)
{
    Tools t;
    TAVOLimiters s;
    s.setSpareLimiter2(nullptr);
    EXPECT_THROW(t.GetTAVOChannelLimProtocolString(s), CommonError);

    TAVOLimiters big;
    big.ThermalLimiter()->setGainFactor(3e9f);
    try {
        t.GetTAVOChannelLimProtocolString(big);
        FAIL() << "no overflow";
    } catch (const CommonError &e) {
        EXPECT_EQ(e.kind(), CommonError::Kind::Overflow);
    }
}
