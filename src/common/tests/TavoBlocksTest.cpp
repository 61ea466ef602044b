/*
 * Checks how Tools turns TAVO settings into byte blocks and back: 92 bytes for the limiters, 187
 * for a channel and 394 for its equalizer. Results are compared with blocks written out in hex,
 * then parsed into a second object and built again. The blocks share a 4-byte header of tag and
 * version, and their numbers are little-endian. A parser refuses text shorter than its block
 * before touching the target, and accepts longer text. Building fails with a CommonError when a
 * needed part is missing or a number does not fit.
 */
#include "CommonError.h"
#include "DspSettings.h"
#include "ModelType.h"
#include "TAVOChannelSetting.h"
#include "TAVOLimiters.h"
#include "Tools.h"

#include "TestEnv.h"

#include <gtest/gtest.h>
#include <functional>

using testenv::fromHex;
using testenv::hex;

namespace {

// The order of the records in the block, not necessarily that of the enum values. Record i starts
// at byte 4 + 11 * i, so eight of them end at 92.
constexpr TAVOLimitersType kBlockOrder[] = {
    TAVOLimitersType::CurrentLimiter, TAVOLimitersType::PowerLimiter, TAVOLimitersType::CurrentClamp,
    TAVOLimitersType::ClipLimiter,    TAVOLimitersType::ThermalLimiter, TAVOLimitersType::Spare1,
    TAVOLimitersType::Spare2,         TAVOLimitersType::Spare3,
};

// The limiters as a new TAVO channel sets them up.
void setChannelDefaults(TAVOLimiters &s)
{
    // The detector cut-off is not set here and keeps the value of a new limiter, which the block
    // below shows as 0. The three spare limiters are left untouched as well.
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

// After the header each line is one limiter: an on/off byte, then threshold, cut-off, gain, attack
// and decay as two bytes each. The second line reads 4A 01 = 330 for the threshold and 40 1F =
// 8000 for the attack time. The header bytes FE CA give -13570 as a signed number.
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

// The channel block of a new channel.
const QByteArray kDefaultChannelBlock = fromHex(
    "FE CA 01 00 00 00 00 00 00 32 00 1E 00 3C 00 6E"
    "00 00 00 14 00 FC 08 00 00 00 00 7A 44 00 00 80"
    "3F 00 00 96 43 06 00 00 00 00 00 00 80 AC 43 3D"
    "0A 97 3F 00 00 00 00 A4 70 3D 3F 31 08 2C 3E 00"
    "00 00 00 7B 69 8A 38 D9 CE F7 3E 00 00 50 41 CD"
    "CC 92 41 CE 66 BC 3A 75 0E B6 3C BF 36 CF 41 00"
    "80 AC 43 3D 0A 97 3F 00 00 00 00 A4 70 3D 3F 31"
    "08 2C 3E 00 00 00 00 7B 69 8A 38 D9 CE F7 3E 00"
    "00 50 41 CD CC 92 41 CE 66 BC 3A 75 0E B6 3C BF"
    "36 CF 41 64 00 50 06 00 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00");

// The equalizer block of the standard TAVO layout: LP and HP off at 300 Hz
// with slope 24, then 16 peaking bands off at 300 Hz, Q 1.4, gain 0, slope 0.5.
QByteArray defaultEqualizerBlock()
{
    // The header is tag -1330 and version 25. Each filter record has 11 bytes ending in two
    // floats, slope 24 (00 00 C0 41) and frequency 300 (00 00 96 43). A band record has 23 bytes,
    // so the total is 4 + 2 * 11 + 16 * 23 = 394.
    QByteArray b = fromHex("CE FA 19 00"
                           "00 00 00 00 00 C0 41 00 00 96 43"
                           "00 00 00 00 00 C0 41 00 00 96 43");
    for (int i = 0; i < 16; ++i)
        b += fromHex("00 00 00 00 00 96 43 33 33 B3 3F 00 00 00 00 00 00 00 3F 00 00 00 00");
    return b;
}

// Passed to SetFilterType, which gives a channel the 18 equalizer entries of this model.
std::shared_ptr<ModelType> tavoModel()
{
    auto m = std::make_shared<ModelType>();
    m->Initialize(Device_Model::MODEL_TAVO, 1, true);
    return m;
}

} // namespace

TEST(TavoLimiterBlock, LimitersOfANewChannelBuildTheGoldenBlock)
{
    Tools t;
    TAVOChannelSetting c;
    // Both sides are turned into hex text so that a failure prints readable bytes.
    EXPECT_EQ(hex(t.GetTAVOChannelLimProtocolString(*c.TAVOLimiter())), hex(kDefaultLimiterBlock));
    // The checksum covers the whole block, header included.
    EXPECT_EQ(c.CalculateLimitersCrc(), t.CalculateCrc16(kDefaultLimiterBlock));
}

// Builds the block from limiters set up by hand, so the expected bytes do not depend on what a new
// channel contains.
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
    // Building again from the parsed limiters also catches a value that two mirrored mistakes in
    // the field comparison could hide.
    EXPECT_EQ(t.GetTAVOChannelLimProtocolString(parsed), block);
}

TEST(TavoLimiterBlock, EachFieldSitsInItsRecord)
{
    Tools t;
    TAVOLimiters s;
    // Distinct values per limiter and field, so a swapped field or record shows.
    int n = 0;
    // The values encode their place: limiter n gets 100 * n plus the number of the field. The
    // power limiter (n = 1) is off and holds 101 to 105.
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
    // The clip limiter supplies the header of the whole block: 0x1234 is written as 34 12, and the
    // version as 07 00.
    s.ClipLimiter()->setPresetTag(0x1234);
    s.ClipLimiter()->setPresetVersion(7);
    const QByteArray block = t.GetTAVOChannelLimProtocolString(s);
    ASSERT_EQ(block.size(), 92);
    EXPECT_EQ(block.left(4), fromHex("34 12 07 00"));
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const QByteArray record = block.mid(4 + 11 * i, 11);
        EXPECT_EQ(record.at(0), i % 2 == 0 ? 1 : 0);
        // Field f starts at byte 1 + 2 * f of its record, in the order threshold, cut-off, gain,
        // attack, decay. For record 1 and f = 3 this must read 104, the attack time.
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(t.ConvertLittleEndianToLong(record.mid(1 + 2 * f, 2), false), 100 * i + f + 1);
    }

    TAVOLimiters parsed;
    ASSERT_TRUE(t.ParseTAVOChannelLimParameters(block, parsed));
    // The header is left out because the parsed limiters supply their own, not the one that was
    // received.
    EXPECT_EQ(t.GetTAVOChannelLimProtocolString(parsed).mid(4), block.mid(4));
    // The header is written, not read.
    EXPECT_EQ(parsed.ClipLimiter()->PresetTag(), -13570);
    EXPECT_EQ(parsed.ClipLimiter()->PresetVersion(), 1);
}

TEST(TavoLimiterBlock, ValuesTravelAsWholeSixteenBitNumbers)
{
    // attack selects the attack time instead of the threshold, since these two read the same bytes
    // differently. field holds the expected bytes and readBack the value after parsing.
    struct Case { float value; bool attack; QByteArray field; float readBack; };
    // Values are rounded, with halves going to the even neighbour, and then cut to 16 bits. 40000
    // is 9C40 in hex; a threshold reads it as signed and gives 40000 - 65536 = -25536, while the
    // attack time gets 40000 back.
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
        // The power limiter is the second record and starts at byte 15, so its threshold is at 16
        // and its attack time at 22.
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
    // Byte 81 is the on/off byte of the last record. 0x80 is negative where char is signed, so the
    // test for being on must be unequal to zero, not greater than zero.
    block[4 + 11 * 7] = '\x80';
    TAVOLimiters parsed;
    ASSERT_TRUE(t.ParseTAVOChannelLimParameters(block, parsed));
    EXPECT_FALSE(parsed.CurrentLimiter()->Enable());
    EXPECT_TRUE(parsed.SpareLimiter3()->Enable());
}

// Parsing gives the set new limiter objects instead of filling the old ones, while the set's own
// checksum and flags stay as they were.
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
    // Holding the former limiters keeps them alive, so a new object cannot reuse an old address
    // and make the pointer comparison below fail by chance.
    std::shared_ptr<TAVOLimiter> former[8];
    for (int i = 0; i < 8; ++i)
        former[i] = target.limiterOf(kBlockOrder[i]);

    ASSERT_TRUE(t.ParseTAVOChannelLimParameters(kDefaultLimiterBlock, target));
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(target.limiterOf(kBlockOrder[i]), former[i]) << i;
    // A reference taken before the parse keeps the former values.
    EXPECT_EQ(former[3]->Threshold(), 999.0f);
    EXPECT_EQ(target.ClipLimiter()->Threshold(), 130.0f);
    // The 5 belonged to the replaced object; the new limiter starts at 0, since the block carries
    // no checksum.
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

    // 91 is one byte short of a full block, the closest length that must be refused.
    for (const QByteArray &shortText : {QByteArray(), kDefaultLimiterBlock.left(1), kDefaultLimiterBlock.left(91)}) {
        SCOPED_TRACE(shortText.size());
        EXPECT_FALSE(t.ParseTAVOChannelLimParameters(shortText, target));
        // The same object is still in place, so the length is checked before any limiter is
        // replaced.
        EXPECT_EQ(target.ClipLimiter(), clip);
        EXPECT_EQ(t.GetTAVOChannelLimProtocolString(target), before);
    }

    TAVOLimiters other;
    // The three extra bytes follow the last record and have no influence on the result.
    EXPECT_TRUE(t.ParseTAVOChannelLimParameters(kDefaultLimiterBlock + fromHex("01 FF FF"), other));
    EXPECT_EQ(t.GetTAVOChannelLimProtocolString(other), kDefaultLimiterBlock);
}

TEST(TavoLimiterBlock, BuilderFailsOnAMissingLimiterOrAnOverflow)
{
    Tools t;
    TAVOLimiters s;
    // Even a spare limiter has to exist, although its record is usually all zeros.
    s.setSpareLimiter2(nullptr);
    EXPECT_THROW(t.GetTAVOChannelLimProtocolString(s), CommonError);

    TAVOLimiters big;
    // 3e9 lies beyond the signed 32-bit range and is an error, unlike 40000, which is simply cut
    // to its low 16 bits.
    big.ThermalLimiter()->setGainFactor(3e9f);
    try {
        t.GetTAVOChannelLimProtocolString(big);
        FAIL() << "no overflow";
    } catch (const CommonError &e) {
        EXPECT_EQ(e.kind(), CommonError::Kind::Overflow);
    }
}

// --- channel block --------------------------------------------------------------

namespace {

// A channel whose every carried value differs from the defaults.
void fillCarried(TAVOChannelSetting &c)
{
    c.setPositivePolarity(false);
    // Larger than 16 bits can hold, so a delay written in too few bytes would not survive the
    // round trip.
    c.setDelay(123456);
    c.setEnergySaveThreshold(42);
    c.setEnergySaveSleepingTimes(600);
    c.setIntGain(-11.5);
    c.setOverCurrentProtection(95);
    c.setMode(1);
    c.setSafeMode(true);
    c.setSafeModeThreshold(35);
    c.setRp(1800);
    c.PressureMode()->ImpedanceCtrl()->setBandwidth(800.5f);
    c.PressureMode()->ImpedanceCtrl()->setAddedRE(0.375f);
    c.PressureMode()->PressureCtrl()->setBandwidth(250.25f);
    c.PressureMode()->PressureCtrl()->setSlope(12);
    c.PressureMode()->PressureCtrl()->setFeedBackGain(-6);
    // k sets the two loudspeakers apart: the virtual one gets Re 6.2 and the physical one 7.2, so
    // a swap of their parts in the block shows up.
    const auto speaker = [](SpeakerModel &m, float k) {
        m.setSoundSpeed(340 + k);
        m.setRoMediumDensity(1.2f + k);
        m.setRefSpl(90 + k);
        m.setRe(6.2f + k);
        m.setSd(0.05f + k);
        m.setRefEffNo(1.5f + k);
        m.ElettroMechanical()->setCms(0.0002f + k);
        m.ElettroMechanical()->setMms(0.03f + k);
        m.ElettroMechanical()->setRms(2.5f + k);
        m.ElettroMechanical()->setBl(9.5f + k);
        m.Elettrical()->setCmes(0.0004f + k);
        m.Elettrical()->setLces(0.017f + k);
        m.Elettrical()->setRes(38 + k);
    };
    speaker(*c.SpeakerMode(), 0);
    speaker(*c.PhysicalSpeakerMode(), 1);
    c.setGateHoldTime(500);
    c.setGateThreshold(70);
    c.setGateAttenuation(20);
    // Spare parameters 0 to 8 are part of the block. Number 9 is not, and the round trip test uses
    // it to check that it stays untouched.
    for (qint16 i = 0; i < 9; ++i)
        c.setSpareParam(i, -1.25f * (i + 1));
}

} // namespace

TEST(TavoChannelBlock, NewChannelBuildsTheGoldenBlock)
{
    Tools t;
    TAVOChannelSetting c;
    // As an example of the layout, positions 14 and 15 of the expected block hold 3C 00, which is
    // 60 tenths: an internal gain of 6.0.
    const QByteArray block = t.GetTAVOChannelProtocolString(c);
    ASSERT_EQ(block.size(), Tools::TAVOChannelBlockLength);
    EXPECT_EQ(hex(block), hex(kDefaultChannelBlock));
    EXPECT_EQ(c.CalculateCrc(), t.CalculateCrc16(kDefaultChannelBlock));
}

// The target starts with values of its own in places the block does not cover, so the test can
// tell a field that was read from one that was left alone.
TEST(TavoChannelBlock, RoundTripCarriesEveryFieldAndSetsTheChecksum)
{
    Tools t;
    TAVOChannelSetting source;
    fillCarried(source);
    const QByteArray block = t.GetTAVOChannelProtocolString(source);
    ASSERT_EQ(block.size(), 187);

    TAVOChannelSetting target;
    target.setPresetTag(0x0102);
    target.setPresetVersion(9);
    target.setExtGain(-4);
    target.setSpareParam(9, 77);
    target.SetFilterType(*tavoModel());
    const auto eq = target.Equalizer();
    const auto limiters = target.TAVOLimiter();
    const QByteArray eqBefore = t.GetTAVOChannelEqProtocolString(*eq);
    const QByteArray limBefore = t.GetTAVOChannelLimProtocolString(*limiters);
    // Kept to show later that parsing does not recalculate the physical loudspeaker's values.
    const float physicalFs = target.PhysicalSpeakerMode()->ThieleSmall()->Fs();

    ASSERT_TRUE(t.ParseTAVOChannelParameters(block, target));
    const QByteArray again = t.GetTAVOChannelProtocolString(target);
    // Building takes tag and version from the target, which keeps its own 0x0102 and 9, so the
    // headers differ and just the rest can be equal.
    EXPECT_EQ(hex(again.mid(4)), hex(block.mid(4)));
    EXPECT_EQ(hex(again.left(4)), hex(fromHex("02 01 09 00")));
    // The checksum stored is that of the text received, with the source's header. It therefore
    // matches the source and not what the target would build now.
    EXPECT_EQ(target.SettingsCRC(), source.CalculateCrc());

    // What the block does not carry stays.
    EXPECT_EQ(target.PresetTag(), 0x0102);
    EXPECT_EQ(target.PresetVersion(), 9);
    EXPECT_EQ(target.ExtGain(), -4.0);
    EXPECT_EQ(target.SpareParam(9), 77.0f);
    // The equalizer and the limiters must be the very same objects; they travel in blocks of their
    // own.
    EXPECT_EQ(target.Equalizer(), eq);
    EXPECT_EQ(target.TAVOLimiter(), limiters);
    EXPECT_EQ(t.GetTAVOChannelEqProtocolString(*eq), eqBefore);
    EXPECT_EQ(t.GetTAVOChannelLimProtocolString(*limiters), limBefore);

    EXPECT_EQ(target.IntGain(), -11.5);
    EXPECT_EQ(target.Delay(), 123456);
    EXPECT_FALSE(target.PositivePolarity());
    EXPECT_TRUE(target.SafeMode());
    // Compared with a tolerance because this gain need not come back bit for bit.
    EXPECT_NEAR(target.PressureMode()->PressureCtrl()->FeedBackGain(), -6.0, 1e-4);

    // The virtual loudspeaker's Thiele-Small set follows the values just read;
    // the physical one's is left alone.
    TAVOChannelSetting expected;
    // Calculates the reference from the same inputs by calling CalculateThieleSmall directly; the
    // parser has to arrive at equal figures.
    fillCarried(expected);
    t.CalculateThieleSmall(expected);
    EXPECT_EQ(target.SpeakerMode()->ThieleSmall()->Fs(), expected.SpeakerMode()->ThieleSmall()->Fs());
    EXPECT_EQ(target.SpeakerMode()->ThieleSmall()->Vas(), expected.SpeakerMode()->ThieleSmall()->Vas());
    EXPECT_NE(target.SpeakerMode()->ThieleSmall()->Fs(), TAVOChannelSetting().SpeakerMode()->ThieleSmall()->Fs());
    EXPECT_EQ(target.PhysicalSpeakerMode()->ThieleSmall()->Fs(), physicalFs);
}

// Each case changes one value of a new channel, looks at its bytes in the block and then checks
// what a parser makes of them. Several values deliberately do not return unchanged.
TEST(TavoChannelBlock, FieldEncodings)
{
    struct Case {
        const char *name;
        std::function<void(TAVOChannelSetting &)> set;
        qsizetype position; // counted from 1
        QByteArray bytes;
        std::function<bool(const TAVOChannelSetting &)> readBack;
    };
    // Gains are written in tenths: -11.5 becomes -115, or 8D FF, and 0.25 becomes 2.5, rounds to 2
    // and returns as 0.2. Single bytes keep the low 8 bits without sign, so -80 returns as 176 and
    // 300 as 44. An energy-save threshold loses its sign, and a delay of -5 is written as such but
    // read as -1.
    const Case cases[] = {
        {"polarity inverted", [](auto &c) { c.setPositivePolarity(false); }, 5, fromHex("01"),
         [](const auto &c) { return !c.PositivePolarity(); }},
        {"safe mode", [](auto &c) { c.setSafeMode(true); }, 19, fromHex("01"),
         [](const auto &c) { return c.SafeMode(); }},
        {"internal gain in tenths", [](auto &c) { c.setIntGain(-11.5); }, 14, fromHex("8D FF"),
         [](const auto &c) { return c.IntGain() == -11.5; }},
        {"internal gain half to even", [](auto &c) { c.setIntGain(0.25); }, 14, fromHex("02 00"),
         [](const auto &c) { return c.IntGain() == 0.2; }},
        {"energy-save threshold without sign", [](auto &c) { c.setEnergySaveThreshold(-50); }, 10, fromHex("32 00"),
         [](const auto &c) { return c.EnergySaveThreshold() == 50.0; }},
        {"gate threshold as one byte", [](auto &c) { c.setGateThreshold(-80); }, 150, fromHex("B0"),
         [](const auto &c) { return c.GateThreshold() == 176; }},
        {"mode as one byte", [](auto &c) { c.setMode(300); }, 18, fromHex("2C"),
         [](const auto &c) { return c.Mode() == 44; }},
        {"Rp half to even", [](auto &c) { c.setRp(2300.5f); }, 22, fromHex("FC 08 00 00"),
         [](const auto &c) { return c.Rp() == 2300.0f; }},
        {"safe-mode threshold rounded", [](auto &c) { c.setSafeModeThreshold(20.6f); }, 20, fromHex("15 00"),
         [](const auto &c) { return c.SafeModeThreshold() == 21.0f; }},
        {"pressure slope rounded", [](auto &c) { c.PressureMode()->PressureCtrl()->setSlope(-6.5f); }, 38,
         fromHex("FA FF"), [](const auto &c) { return c.PressureMode()->PressureCtrl()->Slope() == -6.0f; }},
        {"sleeping time signed", [](auto &c) { c.setEnergySaveSleepingTimes(40000); }, 12, fromHex("40 9C"),
         [](const auto &c) { return c.EnergySaveSleepingTimes() == -25536; }},
        {"negative delay reads as -1", [](auto &c) { c.setDelay(-5); }, 6, fromHex("FB FF FF FF"),
         [](const auto &c) { return c.Delay() == -1; }},
        {"spare 8 is the last field", [](auto &c) { c.setSpareParam(8, 1.0f); }, 184, fromHex("00 00 80 3F"),
         [](const auto &c) { return c.SpareParam(8) == 1.0f; }},
    };
    Tools t;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        TAVOChannelSetting c;
        k.set(c);
        const QByteArray block = t.GetTAVOChannelProtocolString(c);
        ASSERT_EQ(block.size(), 187);
        // The positions count from 1 and mid counts from 0.
        EXPECT_EQ(hex(block.mid(k.position - 1, k.bytes.size())), hex(k.bytes));
        TAVOChannelSetting parsed;
        ASSERT_TRUE(t.ParseTAVOChannelParameters(block, parsed));
        EXPECT_TRUE(k.readBack(parsed));
    }
}

TEST(TavoChannelBlock, AnyNonZeroFlagByteReadsAsSet)
{
    Tools t;
    QByteArray block = kDefaultChannelBlock;
    // Index 4 is the polarity byte. It means inverted when set, so a non-zero value must make
    // PositivePolarity false.
    block[4] = '\x7F';
    block[18] = '\xFF';
    TAVOChannelSetting c;
    ASSERT_TRUE(t.ParseTAVOChannelParameters(block, c));
    EXPECT_FALSE(c.PositivePolarity());
    EXPECT_TRUE(c.SafeMode());
}

TEST(TavoChannelBlock, AnRpReadFromAnAmplifierCanBeWrittenBack)
{
    // Near the top of a Long the float of Rp rounds up to 2^31, which is no
    // Long any more: what was read is kept below it, so it can be written.
    Tools t;
    // The first value, 2147483584, lies halfway between two floats and rounds up to 2^31. 80 FF FF
    // 7F is 2147483520, the largest float below that limit. The last is -2^31, which a float holds
    // exactly.
    for (const char *rp : {"C0 FF FF 7F", "FF FF FF 7F", "80 FF FF 7F", "00 00 00 80"}) {
        SCOPED_TRACE(rp);
        QByteArray block = kDefaultChannelBlock;
        // Rp takes the four bytes from index 21, which is position 22 in the table of encodings.
        block.replace(21, 4, fromHex(rp));
        TAVOChannelSetting c;
        ASSERT_TRUE(t.ParseTAVOChannelParameters(block, c));
        QByteArray written;
        ASSERT_NO_THROW(written = t.GetTAVOChannelProtocolString(c));
        TAVOChannelSetting again;
        ASSERT_TRUE(t.ParseTAVOChannelParameters(written, again));
        // Compares the two values read, not the bytes, since the bytes may change when the float
        // is written back.
        EXPECT_EQ(again.Rp(), c.Rp());
    }
}

TEST(TavoChannelBlock, ShortTextIsRefusedAndLongerTextIsReadWithItsWholeChecksum)
{
    Tools t;
    TAVOChannelSetting source;
    fillCarried(source);
    const QByteArray block = t.GetTAVOChannelProtocolString(source);

    // 186 is one byte short. It already contains the gate hold time of 500, yet the target must
    // keep its 100: nothing is applied from an incomplete block.
    for (qsizetype length : {qsizetype(0), qsizetype(1), qsizetype(100), qsizetype(186)}) {
        SCOPED_TRACE(length);
        TAVOChannelSetting target;
        target.setSettingsCRC(12);
        const QByteArray before = t.GetTAVOChannelProtocolString(target);
        EXPECT_FALSE(t.ParseTAVOChannelParameters(block.left(length), target));
        EXPECT_EQ(t.GetTAVOChannelProtocolString(target), before);
        EXPECT_EQ(target.SettingsCRC(), 12);
        EXPECT_EQ(target.GateHoldTime(), 100);
    }

    const QByteArray longer = block + fromHex("AA BB");
    TAVOChannelSetting target;
    ASSERT_TRUE(t.ParseTAVOChannelParameters(longer, target));
    // The two extra bytes count towards the checksum although no field is read from them.
    EXPECT_EQ(target.SettingsCRC(), t.CalculateCrc16(longer));
    EXPECT_EQ(t.GetTAVOChannelProtocolString(target).mid(4), block.mid(4));
}

TEST(TavoChannelBlock, ParseSkipsTheValuesOfAMissingChild)
{
    Tools t;
    TAVOChannelSetting source;
    fillCarried(source);
    const QByteArray block = t.GetTAVOChannelProtocolString(source);

    TAVOChannelSetting target;
    // The block still carries the values of both missing parts. They must be stepped over and not
    // left out of the count, or the fields behind them would be read from the wrong bytes.
    target.setPhysicalSpeakerMode(nullptr);
    target.PressureMode()->setImpedanceCtrl(nullptr);
    ASSERT_TRUE(t.ParseTAVOChannelParameters(block, target));
    EXPECT_EQ(target.GateHoldTime(), 500);
    // Spare 8 is the last field, so its value of -1.25 * 9 = -11.25 shows that the position was
    // right to the end.
    EXPECT_EQ(target.SpareParam(8), -11.25f);
    EXPECT_EQ(target.PressureMode()->PressureCtrl()->Slope(), 12.0f);
    EXPECT_EQ(target.SpeakerMode()->Re(), 6.2f);
}

TEST(TavoChannelBlock, BuilderFailsOnAMissingChildOrAnOverflow)
{
    Tools t;
    // The first four remove a part at different depths. The last two use numbers that do not fit
    // the integer they are written as.
    const std::function<void(TAVOChannelSetting &)> breaks[] = {
        [](auto &c) { c.setPressureMode(nullptr); },
        [](auto &c) { c.PressureMode()->setPressureCtrl(nullptr); },
        [](auto &c) { c.setSpeakerMode(nullptr); },
        [](auto &c) { c.PhysicalSpeakerMode()->setElettrical(nullptr); },
        [](auto &c) { c.setRp(3e9f); },
        [](auto &c) { c.setIntGain(1e300); },
    };
    for (const auto &brk : breaks) {
        TAVOChannelSetting c;
        brk(c);
        EXPECT_THROW(t.GetTAVOChannelProtocolString(c), CommonError);
        // The checksum is calculated from the built block, so it fails for the same reasons.
        EXPECT_THROW(c.CalculateCrc(), CommonError);
    }
}

// --- equalizer block ------------------------------------------------------------

TEST(TavoEqualizerBlock, StandardLayoutBuildsTheGoldenBlock)
{
    Tools t;
    TAVOChannelSetting c;
    // Gives the channel its two filters and 16 bands before the block is built.
    c.SetFilterType(*tavoModel());
    const QByteArray block = t.GetTAVOChannelEqProtocolString(*c.Equalizer());
    ASSERT_EQ(block.size(), Tools::TAVOEqualizerBlockLength);
    EXPECT_EQ(hex(block), hex(defaultEqualizerBlock()));
    EXPECT_EQ(c.CalculateEqCrc(), t.CalculateCrc16(block));
}

TEST(TavoEqualizerBlock, RoundTripGivesTheBlocksOwnEntries)
{
    Tools t;
    TAVOChannelSetting c;
    c.SetFilterType(*tavoModel());
    const auto eq = c.Equalizer();
    // Entry 1 supplies the header of the block, as the clip limiter does for the limiters.
    eq->Item(1)->setPresetTag(-2);
    eq->Item(1)->setPresetVersion(7);
    eq->Item(1)->setEnabled(true);
    eq->Item(1)->Shape()->setShapeCode(enShapeType::LRILEY);
    eq->Item(1)->setSlope(48);
    eq->Item(1)->setFrequency(80.5);
    eq->Item(2)->setEnabled(true);
    eq->Item(2)->Shape()->setShapeCode(enShapeType::FIR);
    eq->Item(2)->setSlope(12);
    eq->Item(2)->setFrequency(450);
    // Entries 1 and 2 are the filters, so the bands run from 3 to 18. Their values depend on i, so
    // a shifted record is noticed, and entry 4 gets another type than its neighbours.
    for (qint32 i = 3; i <= 18; ++i) {
        const auto band = eq->Item(i);
        band->setEnabled(i % 2 == 1);
        band->EType()->setCode(i == 4 ? TypeCode::LOW_SHV : TypeCode::PEAKING);
        band->setFrequency(20.0 * i);
        band->setQBw(0.5 + 0.25 * i);
        band->setGain(-12.0 + i);
        band->setSlope(i / 4.0);
    }
    const QByteArray block = t.GetTAVOChannelEqProtocolString(*eq);
    ASSERT_EQ(block.size(), 394);

    DspSettings parsed;
    parsed.setSettingsCRC(66);
    parsed.setInitialized(true);
    parsed.setChangedFromLocale(true);
    // This entry must be gone after parsing: the list is replaced, so it holds 18 entries and not
    // 19.
    parsed.Append(std::make_shared<DspSetting>());
    ASSERT_TRUE(t.ParseTAVOChannelEqParameters(block, parsed));
    ASSERT_EQ(parsed.Count(), 18);
    EXPECT_EQ(t.GetTAVOChannelEqProtocolString(parsed), block);
    EXPECT_EQ(parsed.SettingsCRC(), 66);
    EXPECT_TRUE(parsed.Initialized());
    EXPECT_TRUE(parsed.ChangedFromLocale());

    const auto lp = parsed.Item(1);
    // The parser creates its own entries. This name differs from the "LP" of the standard layout.
    EXPECT_EQ(lp->Description(), QStringLiteral("LPF"));
    EXPECT_TRUE(lp->IsFilter());
    EXPECT_EQ(lp->Filters()->Count(), 4);
    EXPECT_EQ(lp->FilterType(), enFilterType::LOPASS);
    EXPECT_EQ(lp->PresetTag(), -2);
    EXPECT_EQ(lp->PresetVersion(), 7);
    EXPECT_TRUE(lp->Enabled());
    EXPECT_EQ(lp->Shape()->ShapeCode(), enShapeType::LRILEY);
    EXPECT_EQ(lp->Slope(), 48.0);
    EXPECT_EQ(lp->Frequency(), 80.5);
    // A filter record has no field for Q, so this is the value of a newly made entry.
    EXPECT_EQ(lp->QBw(), 1.4);
    EXPECT_EQ(lp->model()->ModelCode(), static_cast<enModelCode>(0));
    EXPECT_EQ(lp->MaxFreqAdmitted(), 0);

    const auto hp = parsed.Item(2);
    EXPECT_EQ(hp->Description(), QStringLiteral("HPF"));
    EXPECT_EQ(hp->FilterType(), enFilterType::HIPASS);
    EXPECT_EQ(hp->Shape()->ShapeCode(), enShapeType::FIR);
    EXPECT_FALSE(hp->Shape()->EnableSlope());
    EXPECT_EQ(hp->PresetTag(), -1330); // only entry 1 takes the header
    EXPECT_EQ(hp->PresetVersion(), 25);

    for (qint32 i = 3; i <= 18; ++i) {
        SCOPED_TRACE(i);
        const auto band = parsed.Item(i);
        // The bands are numbered from 1 after the two filters: entry 3 is EQ1 and entry 18 is
        // EQ16.
        EXPECT_EQ(band->Description(), QStringLiteral("EQ%1").arg(i - 2));
        EXPECT_FALSE(band->IsFilter());
        EXPECT_EQ(band->Filters()->Count(), 1);
        EXPECT_EQ(band->Enabled(), i % 2 == 1);
        // The values travel as 4-byte floats, so the expected number takes the same detour through
        // float before it is compared.
        EXPECT_EQ(band->Frequency(), double(float(20.0 * i)));
        EXPECT_EQ(band->QBw(), double(float(0.5 + 0.25 * i)));
        EXPECT_EQ(band->Gain(), -12.0 + i);
        EXPECT_EQ(band->Slope(), i / 4.0);
        EXPECT_EQ(band->FilterType(), enFilterType::LOPASS);
        EXPECT_EQ(band->model()->ModelCode(), static_cast<enModelCode>(0));
    }
    // The code brings the type's flags with it.
    EXPECT_EQ(parsed.Item(4)->EType()->Code(), TypeCode::LOW_SHV);
    EXPECT_TRUE(parsed.Item(4)->EType()->TypeSlope());
}

TEST(TavoEqualizerBlock, LongerListsBuildLongerBlocksAndParseToEighteenEntries)
{
    Tools t;
    DspSettings eq;
    for (int i = 0; i < 20; ++i) {
        auto entry = std::make_shared<DspSetting>();
        entry->setGain(i);
        eq.Append(entry);
    }
    const QByteArray block = t.GetTAVOChannelEqProtocolString(eq);
    // 20 entries mean two filter records and 18 bands: 4 + 22 + 18 * 23 = 440. The builder follows
    // the length of the list, whereas the parser takes 18 entries.
    EXPECT_EQ(block.size(), 440);

    DspSettings parsed;
    ASSERT_TRUE(t.ParseTAVOChannelEqParameters(block, parsed));
    ASSERT_EQ(parsed.Count(), 18);
    // Entry 18 was appended with i = 17; the two entries after it are dropped.
    EXPECT_EQ(parsed.Item(18)->Gain(), 17.0);
    EXPECT_EQ(t.GetTAVOChannelEqProtocolString(parsed), block.left(394));
}

TEST(TavoEqualizerBlock, ShortTextIsRefusedAndTheListStays)
{
    Tools t;
    DspSettings two;
    two.Append(std::make_shared<DspSetting>());
    two.Append(std::make_shared<DspSetting>());
    const QByteArray twoBlock = t.GetTAVOChannelEqProtocolString(two);
    // The header and two filter records alone, 4 + 2 * 11. Such a block can be built but is too
    // short to be parsed.
    EXPECT_EQ(twoBlock.size(), 26);

    TAVOChannelSetting c;
    c.SetFilterType(*tavoModel());
    const auto eq = c.Equalizer();
    const auto first = eq->Item(1);
    for (const QByteArray &text : {QByteArray(), twoBlock, defaultEqualizerBlock().left(393)}) {
        SCOPED_TRACE(text.size());
        EXPECT_FALSE(t.ParseTAVOChannelEqParameters(text, *eq));
        ASSERT_EQ(eq->Count(), 18);
        EXPECT_EQ(eq->Item(1), first);
        // A parsed entry would be called "LPF", so the name confirms that the old one is still
        // there.
        EXPECT_EQ(eq->Item(1)->Description(), QStringLiteral("LP"));
    }
}

TEST(TavoEqualizerBlock, BuilderNeedsTwoEntries)
{
    Tools t;
    DspSettings eq;
    // The block begins with two filter records, so an empty list and a list with one entry both
    // fail.
    EXPECT_THROW(t.GetTAVOChannelEqProtocolString(eq), CommonError);
    eq.Append(std::make_shared<DspSetting>());
    EXPECT_THROW(t.GetTAVOChannelEqProtocolString(eq), CommonError);
}
