/*
 * Checks the two binary blocks that carry DSP settings: 17 bytes for the common part and 225 bytes
 * for a channel. Tools writes a settings object into its block and parses a block back, and
 * CalculateCrc is the checksum of the block the object would write. A member that is not written
 * can therefore never change the checksum, which two tables of changes verify. The tests start
 * from blocks spelled out byte by byte, then look at single fields, and end with short input,
 * missing children and the debug dump.
 */
#include "CommonError.h"
#include "Crc16.h"
#include "DSPConfig.h"
#include "ModelType.h"
#include "ProgramFolder.h"
#include "TestEnv.h"
#include "Tools.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using testenv::fromHex;
using testenv::hex;

namespace {

// Two-byte fields are stored low byte first. The only value besides tag and version is 54 01,
// which is 0x0154, the default sound speed of 340.
const QByteArray kDefaultCommonBlock = fromHex("DE FA 01 00 00 00 00 00 00 54 01 00 00 00 00 00 00");

QByteArray defaultChannelBlock()
{
    // The first 35 bytes of a channel: tag, version, three flags, times, both limiters, gain,
    // output settings and model code. The limiter defaults read 225, 10 and 100 (E1 00, 0A 00, 64
    // 00), those of the power limiter 300, 800 and 4000.
    QByteArray block = fromHex("CE FA 19 00 00 00 00 00 00 00 00 00 00 E1 00 0A 00 64 00 00 00 2C 01 20 03 A0 0F "
                               "00 00 00 00 00 00 01 00");
    block += fromHex("00 00 00 18 00 E8 03"); // low-pass
    block += fromHex("00 00 00 18 00 E8 03"); // high-pass
    // Sixteen bands of 11 bytes bring the total to 35 + 2 * 7 + 16 * 11 = 225. Each default band
    // is off, at frequency 1000 (E8 03), QBw 1.4, gain 0 and slope 0.5.
    for (int n = 0; n < 16; ++n)
        block += fromHex("00 00 00 E8 03 0E 00 00 00 32 00");
    return block;
}

// A channel block with a value in every field.
QByteArray tunedChannelBlock()
{
    // Signed values use two's complement: the gain 38 FF is 0xFF38, or -200 tenths. The output
    // value 0F 00 is 15 tenths.
    QByteArray block = fromHex("CE FA 19 00"    // tag, version
                               "01 01 01"       // polarity negative, limiter on, power limiter on
                               "05 00 06 00 07 00" // hold, decay, delay
                               "C8 00 14 00 90 01" // limiter 200 / 20 / 400
                               "08 00"          // aux delay
                               "18 01 58 02 B0 04" // power limiter 280 / 600 / 1200
                               "38 FF"          // gain -20.0
                               "0F 00 03 00"    // AmpRout 1.5, mode 3
                               "04 00"          // model code BSSA
                               "01 02 00 30 00 10 27" // LP on, LRILEY, 48, 10000
                               "00 04 00 0C 00 28 00"); // HP off, FIR_PLUS, 12, 40
    // Most values depend on n, so a band read from the wrong offset or stored at the wrong
    // position shows up as a wrong number.
    for (int n = 1; n <= 16; ++n) {
        QByteArray band;
        band += char(n % 2);                          // enabled on odd bands
        // The types run from 11 to 17, for example 13 for band 2, except that band 16 gets 100.
        band += char(n == 16 ? 100 : 11 + n % 7); band += char(0); // type
        // The two bytes form n * 10 + n * 256, so band 2 has 20 + 512 = 532. From band 13 on, the
        // low byte exceeds 127 and relies on char keeping its bit pattern.
        band += char(n * 10); band += char(n);        // frequency
        band += char(0x0E + n); band += char(0);      // QBw
        band += char(0xF6); band += char(0xFF);       // gain -1.0
        // Slope is held in hundredths, 0x96 being 150, whereas gain and QBw are held in tenths.
        band += char(0x96); band += char(0x00);       // slope 1.5
        block += band;
    }
    return block;
}

// Computes the checksum straight from the bytes, which gives the tests a reference that does not
// pass through the settings objects.
qint32 crcOf(const QByteArray &block)
{
    return crc16::compute(block);
}

} // namespace

TEST(DspBlocks, DefaultObjectsGiveTheGoldenBlocks)
{
    Tools tools;
    DSPConfig config;
    EXPECT_EQ(hex(tools.GetGlobalProtocolString(config)), hex(kDefaultCommonBlock));
    // The literal number pins the algorithm itself. The comparison below uses the same checksum
    // routine on both sides and would not notice a change in it.
    EXPECT_EQ(config.CalculateCrc(), 54914);
    EXPECT_EQ(config.CalculateCrc(), crcOf(kDefaultCommonBlock));

    DSPChannelSetting channel;
    const QByteArray block = tools.GetChannelProtocolString(channel);
    ASSERT_EQ(block.size(), Tools::DspChannelBlockSize);
    EXPECT_EQ(hex(block), hex(defaultChannelBlock()));
    EXPECT_EQ(channel.CalculateCrc(), 31244);

    // The standard list of a model changes ranges and descriptions only, none carried.
    ModelType r5;
    r5.Initialize(Device_Model::MODEL_R5_Amplifier, 2, true);
    channel.SetFilterType(r5);
    EXPECT_EQ(channel.CalculateCrc(), 31244);
}

TEST(DspBlocks, ParseAndBuildGiveTheSameBlock)
{
    Tools tools;
    // The default block has zeros in many fields, where a mix-up would go unnoticed; the tuned one
    // has distinct values there.
    for (const QByteArray &block : {defaultChannelBlock(), tunedChannelBlock()}) {
        ASSERT_EQ(block.size(), 225);
        DSPChannelSetting channel;
        ASSERT_TRUE(tools.ParseChannelParameters(block, channel));
        EXPECT_EQ(hex(tools.GetChannelProtocolString(channel)), hex(block));
        // SettingsCRC is recorded from the received bytes, while CalculateCrc rebuilds the block
        // from the members. They agree only if parsing lost nothing that the block carries.
        EXPECT_EQ(channel.SettingsCRC(), crcOf(block));
        EXPECT_EQ(channel.CalculateCrc(), crcOf(block));
    }

    // Examples of the encoding: F4 01 is 500 for the main delay, 5B 01 is 347 for the sound speed,
    // and E2 FF is -30 tenths, a gain of -3.0.
    const QByteArray common = fromHex("DE FA 02 00 01 05 00 F4 01 5B 01 E2 FF 02 00 01 00");
    DSPConfig config;
    ASSERT_TRUE(tools.ParseGlobalParameters(common, config));
    EXPECT_EQ(hex(tools.GetGlobalProtocolString(config)), hex(common));
    EXPECT_EQ(config.CommonSettingsCRC(), crcOf(common));
    // The tag is read as a signed 16-bit number: DE FA is 0xFADE, or 64222, and 64222 - 65536 =
    // -1314.
    EXPECT_EQ(config.PresetTag(), -1314);
    EXPECT_EQ(config.PresetVersion(), 2);
    EXPECT_TRUE(config.GlobalByPass());
    EXPECT_EQ(config.InputMux(), 5);
    EXPECT_EQ(config.MainDelay(), 500);
    EXPECT_EQ(config.SoundSpeed(), 347);
    EXPECT_DOUBLE_EQ(config.Aes3Gain(), -3.0);
    EXPECT_EQ(config.SourceMode(), SourceType::ParallelFromCh2);
    EXPECT_EQ(config.IfNoLink(), AES3IfNoLink::IfNoLinkAuto);
}

TEST(DspBlocks, ChannelBlockFieldsReadIntoTheirMembers)
{
    Tools tools;
    DSPChannelSetting channel;
    // The children are fetched before parsing, so that the test can tell afterwards which were
    // replaced and which were updated in place.
    const auto powerLimiter = channel.PowerLimiter();
    const auto out = channel.OutSetting();
    const auto oldLimiter = channel.Limiter();
    // The block has no field for look-ahead, so 7 serves as a marker: it survives in an object
    // that is kept and is gone from one that is replaced.
    powerLimiter->setLookAHead(7);
    oldLimiter->setLookAHead(7);
    out->setAmpRout(9);
    channel.setShowGain(true);

    ASSERT_TRUE(tools.ParseChannelParameters(tunedChannelBlock(), channel));
    EXPECT_FALSE(channel.PositivPolarity());
    EXPECT_TRUE(channel.EnableLimiter());
    EXPECT_TRUE(channel.EnablePowerLimiter());
    EXPECT_EQ(channel.HoldTime(), 5);
    EXPECT_EQ(channel.Decay(), 6);
    EXPECT_EQ(channel.Delay(), 7);
    EXPECT_EQ(channel.AuxDelay(), 8);
    EXPECT_DOUBLE_EQ(channel.Gain(), -20.0);
    EXPECT_TRUE(channel.ShowGain()); // not carried, untouched

    // The limiter is replaced: what the block does not carry is back to zero.
    EXPECT_NE(channel.Limiter(), oldLimiter);
    EXPECT_EQ(channel.Limiter()->VMaxOut(), 200);
    EXPECT_EQ(channel.Limiter()->AttackTime(), 20);
    EXPECT_EQ(channel.Limiter()->ReleaseTime(), 400);
    EXPECT_TRUE(channel.Limiter()->Enable());
    EXPECT_EQ(channel.Limiter()->LookAHead(), 0);
    // The power limiter and the output settings are updated in place.
    EXPECT_EQ(channel.PowerLimiter(), powerLimiter);
    EXPECT_EQ(powerLimiter->VMaxOut(), 280);
    EXPECT_EQ(powerLimiter->AttackTime(), 600);
    EXPECT_EQ(powerLimiter->ReleaseTime(), 1200);
    EXPECT_TRUE(powerLimiter->Enable());
    EXPECT_EQ(powerLimiter->LookAHead(), 7);
    EXPECT_EQ(channel.OutSetting(), out);
    EXPECT_DOUBLE_EQ(out->AmpRout(), 1.5);
    EXPECT_EQ(out->Mode(), 3);

    const auto filters = channel.DspFilterSettings();
    // The order is fixed: low-pass at 1, high-pass at 2, then the sixteen bands, which puts band n
    // at position n + 2.
    ASSERT_EQ(filters->Count(), 18);
    const auto lp = filters->Item(1);
    EXPECT_EQ(lp->Description(), QStringLiteral("LPF"));
    EXPECT_TRUE(lp->IsFilter());
    EXPECT_EQ(lp->Filters()->Count(), 4);
    EXPECT_EQ(lp->FilterType(), enFilterType::LOPASS);
    EXPECT_TRUE(lp->Enabled());
    EXPECT_EQ(lp->Shape()->ShapeCode(), enShapeType::LRILEY);
    EXPECT_EQ(lp->Slope(), 48);
    EXPECT_EQ(lp->Frequency(), 10000);
    const auto hp = filters->Item(2);
    EXPECT_EQ(hp->Description(), QStringLiteral("HPF"));
    EXPECT_EQ(hp->FilterType(), enFilterType::HIPASS);
    EXPECT_FALSE(hp->Enabled());
    EXPECT_EQ(hp->Shape()->ShapeCode(), enShapeType::FIR_PLUS);
    // The block carries 12 as the slope of this filter, yet its FIR_PLUS shape reports that the
    // slope is not enabled.
    EXPECT_FALSE(hp->Shape()->EnableSlope());
    EXPECT_EQ(hp->Frequency(), 40);
    for (qint32 n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        const auto band = filters->Item(n + 2);
        EXPECT_EQ(band->Description(), QStringLiteral("EQ%1").arg(n));
        EXPECT_FALSE(band->IsFilter());
        EXPECT_EQ(band->Enabled(), n % 2 == 1);
        EXPECT_EQ(toInt(band->EType()->Code()), n == 16 ? 100 : 11 + n % 7);
        // For band 3 this gives 30 + 768 = 798, matching the two bytes that tunedChannelBlock
        // writes.
        EXPECT_EQ(band->Frequency(), n * 10 + n * 256);
        EXPECT_DOUBLE_EQ(band->QBw(), (0x0E + n) / 10.0);
        EXPECT_DOUBLE_EQ(band->Gain(), -1.0);
        EXPECT_DOUBLE_EQ(band->Slope(), 1.5);
    }
    for (const auto &entry : *filters) {
        // The block holds a single model code, and parsing gives it to every one of the 18
        // entries.
        EXPECT_EQ(entry->model()->ModelCode(), enModelCode::BSSA);
        EXPECT_EQ(entry->MaxFreqAdmitted(), 0); // set afterwards by the caller when wanted
    }
}

TEST(DspBlocks, FieldEncodings)
{
    Tools tools;
    DSPChannelSetting channel;
    // Item 3 is the first band. Its bytes start at offset 49, after the 35 leading bytes and two
    // filters of 7 bytes each.
    const auto band = channel.DspFilterSettings()->Item(3);
    band->setGain(1.5);
    band->setSlope(0.5);
    channel.setGain(0.25); // 2.5 rounds to the even 2
    band->setFrequency(1000.5); // rounds to the even 1000
    band->setQBw(1.45);         // 14.5 rounds to 14
    channel.setPositivPolarity(false);
    QByteArray block = tools.GetChannelProtocolString(channel);
    // Within a band the fields sit at +1 type, +3 frequency, +5 QBw, +7 gain and +9 slope. The
    // channel gain is at offset 27 of the whole block.
    EXPECT_EQ(hex(block.mid(49 + 7, 2)), QStringLiteral("0F 00"));
    EXPECT_EQ(hex(block.mid(49 + 9, 2)), QStringLiteral("32 00"));
    EXPECT_EQ(hex(block.mid(27, 2)), QStringLiteral("02 00"));
    EXPECT_EQ(hex(block.mid(49 + 3, 2)), QStringLiteral("E8 03"));
    EXPECT_EQ(hex(block.mid(49 + 5, 2)), QStringLiteral("0E 00"));
    // The polarity byte is inverted with respect to the member: 1 stands for not positive.
    EXPECT_EQ(block.at(4), '\x01');

    DSPChannelSetting back;
    ASSERT_TRUE(tools.ParseChannelParameters(block, back));
    // The gain set as 0.25 was written as 2 tenths, so it comes back as 0.2. A value finer than
    // the field does not survive the round trip.
    EXPECT_DOUBLE_EQ(back.Gain(), 0.2);
    EXPECT_FALSE(back.PositivPolarity());

    // Any nonzero flag byte reads as true; the polarity byte 0 as positive.
    block[4] = '\0';
    block[5] = '\x7F';
    ASSERT_TRUE(tools.ParseChannelParameters(block, back));
    EXPECT_TRUE(back.PositivPolarity());
    EXPECT_TRUE(back.EnableLimiter());

    // A value whose rounded form does not fit a Long is an error, not a wrap.
    channel.setGain(1e300);
    EXPECT_THROW(static_cast<void>(tools.GetChannelProtocolString(channel)), CommonError);
}

TEST(DspBlocks, MembersOutsideTheBlocksLeaveTheChecksumsAlone)
{
    // The checksum of an untouched channel is the baseline for both tables below.
    const qint32 channelCrc = DSPChannelSetting().CalculateCrc();
    // Each entry changes something the channel block does not carry. The last one does touch a
    // carried field, but 0.04 is 0.4 tenths, which rounds to 0 and leaves the bytes unchanged.
    const std::pair<const char *, std::function<void(DSPChannelSetting &)>> uncarried[] = {
        {"ShowGain", [](DSPChannelSetting &c) { c.setShowGain(true); }},
        {"EnableEq16", [](DSPChannelSetting &c) { c.setEnableEq16(true); }},
        {"EnableCrossover", [](DSPChannelSetting &c) { c.setEnableCrossover(true); }},
        {"Initialized", [](DSPChannelSetting &c) { c.setInitialized(true); }},
        {"ChangedFromLocale", [](DSPChannelSetting &c) { c.setChangedFromLocale(true); }},
        {"SettingsCRC", [](DSPChannelSetting &c) { c.setSettingsCRC(5); }},
        {"32-band gain", [](DSPChannelSetting &c) { c.Eq32Band()->setGain(3, 6.0); }},
        {"32-band Q", [](DSPChannelSetting &c) { c.Eq32Band()->setQ(2.0); }},
        {"limiter Enable", [](DSPChannelSetting &c) { c.Limiter()->setEnable(true); }},
        {"limiter LookAHead", [](DSPChannelSetting &c) { c.Limiter()->setLookAHead(4); }},
        {"power GainReduction", [](DSPChannelSetting &c) { c.PowerLimiter()->setGainReduction(4); }},
        {"power AutoTime", [](DSPChannelSetting &c) { c.PowerLimiter()->setAutoTime(true); }},
        {"entry description", [](DSPChannelSetting &c) { c.DspFilterSettings()->Item(5)->setDescription("x"); }},
        {"entry range", [](DSPChannelSetting &c) { c.DspFilterSettings()->Item(1)->setMaxFreqAdmitted(5); }},
        {"high-pass QBw", [](DSPChannelSetting &c) { c.DspFilterSettings()->Item(2)->setQBw(3.0); }},
        {"high-pass model", [](DSPChannelSetting &c) {
             // The model code in the block comes from the low-pass entry, so a change on the
             // high-pass one is not written. The second table holds the counterpart.
             c.DspFilterSettings()->Item(2)->model()->setModelCode(enModelCode::CROWN);
         }},
        {"band shape", [](DSPChannelSetting &c) {
             // A band is written with its type and has no field for a shape.
             c.DspFilterSettings()->Item(4)->Shape()->setShapeCode(enShapeType::FIR);
         }},
        {"sections", [](DSPChannelSetting &c) {
             c.DspFilterSettings()->Item(4)->Filters()->Item(1)->SetBiquadFilter(0.5f, 0);
         }},
        {"gain below resolution", [](DSPChannelSetting &c) { c.setGain(0.04); }},
    };
    for (const auto &[name, change] : uncarried) {
        // A new object for each entry keeps the changes from adding up, so a failure points to one
        // member.
        DSPChannelSetting c;
        change(c);
        EXPECT_EQ(c.CalculateCrc(), channelCrc) << name;
    }

    // The counterpart: small steps that must reach the bytes. A gain of 0.1 is one tenth, a slope
    // of 0.51 is one hundredth above the default 0.5, and 801 is one above the default attack time
    // of 800.
    const std::pair<const char *, std::function<void(DSPChannelSetting &)>> carried[] = {
        {"Delay", [](DSPChannelSetting &c) { c.setDelay(1); }},
        {"Gain", [](DSPChannelSetting &c) { c.setGain(0.1); }},
        {"power Attack", [](DSPChannelSetting &c) { c.PowerLimiter()->setAttackTime(801); }},
        {"band 16 slope", [](DSPChannelSetting &c) { c.DspFilterSettings()->Item(18)->setSlope(0.51); }},
        {"low-pass model", [](DSPChannelSetting &c) {
             c.DspFilterSettings()->Item(1)->model()->setModelCode(enModelCode::CROWN);
         }},
    };
    for (const auto &[name, change] : carried) {
        DSPChannelSetting c;
        change(c);
        EXPECT_NE(c.CalculateCrc(), channelCrc) << name;
    }

    const qint32 commonCrc = DSPConfig().CalculateCrc();
    // Channels have a block and a checksum of their own, so even a changed channel delay leaves
    // the common checksum alone.
    const std::pair<const char *, std::function<void(DSPConfig &)>> uncarriedCommon[] = {
        {"ActivePreset", [](DSPConfig &c) { c.setActivePreset("A"); }},
        {"IsMaster", [](DSPConfig &c) { c.setIsMaster(true); }},
        {"IsSlave", [](DSPConfig &c) { c.setIsSlave(true); }},
        {"IdMasterToFollow", [](DSPConfig &c) { c.setIdMasterToFollow(3); }},
        {"Enabled", [](DSPConfig &c) { c.setEnabled(true); }},
        {"Counter", [](DSPConfig &c) { c.setCounter(3); }},
        {"TickLastSetting", [](DSPConfig &c) { c.setTickLastSetting(3); }},
        {"Initialized", [](DSPConfig &c) { c.setInitialized(true); }},
        {"ChangedFromLocale", [](DSPConfig &c) { c.setChangedFromLocale(true); }},
        {"CommonSettingsCRC", [](DSPConfig &c) { c.setCommonSettingsCRC(3); }},
        {"channels", [](DSPConfig &c) { c.ChannelsSettings()->Item(1)->setDelay(3); }},
    };
    for (const auto &[name, change] : uncarriedCommon) {
        DSPConfig c;
        change(c);
        EXPECT_EQ(c.CalculateCrc(), commonCrc) << name;
    }
    DSPConfig changed;
    changed.setAes3Gain(0.5);
    EXPECT_NE(changed.CalculateCrc(), commonCrc);
}

TEST(DspBlocks, TruncatedBlocksAreRefusedAndTouchNothing)
{
    Tools tools;
    DSPChannelSetting channel;
    ASSERT_TRUE(tools.ParseChannelParameters(tunedChannelBlock(), channel));
    // The state to compare against includes the identity of the limiter and filter objects, not
    // just their values, because a successful parse replaces the limiter.
    const QByteArray held = tools.GetChannelProtocolString(channel);
    const qint32 heldCrc = channel.SettingsCRC();
    const auto heldLimiter = channel.Limiter();
    const auto heldFilters = channel.DspFilterSettings();

    // Nothing, a single byte, the 35 bytes that end just before the first filter, and one byte
    // short of the full 225. A reader that stored fields before checking the length would be
    // caught by the longer ones.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(35), qsizetype(224)}) {
        EXPECT_FALSE(tools.ParseChannelParameters(defaultChannelBlock().left(size), channel)) << size;
        EXPECT_EQ(hex(tools.GetChannelProtocolString(channel)), hex(held)) << size;
        EXPECT_EQ(channel.SettingsCRC(), heldCrc) << size;
        EXPECT_EQ(channel.Limiter(), heldLimiter) << size;
        EXPECT_EQ(channel.DspFilterSettings(), heldFilters) << size;
    }

    DSPConfig config;
    // 343 and 42 differ from what the default block would bring, such as its sound speed of 340,
    // so a partial read would show.
    config.setSoundSpeed(343);
    config.setCommonSettingsCRC(42);
    for (const qsizetype size : {qsizetype(0), qsizetype(5), qsizetype(16)}) {
        EXPECT_FALSE(tools.ParseGlobalParameters(kDefaultCommonBlock.left(size), config)) << size;
        EXPECT_EQ(config.SoundSpeed(), 343) << size;
        EXPECT_EQ(config.PresetTag(), -1314) << size;
        EXPECT_EQ(config.CommonSettingsCRC(), 42) << size;
    }

    // A longer text is read from its start; its checksum covers all of it.
    const QByteArray longer = kDefaultCommonBlock + "\x07";
    ASSERT_TRUE(tools.ParseGlobalParameters(longer, config));
    EXPECT_EQ(config.SoundSpeed(), 340);
    EXPECT_EQ(config.CommonSettingsCRC(), crcOf(longer));
}

TEST(DspBlocks, ChannelWriterNeedsEighteenFiltersAndItsChildren)
{
    Tools tools;
    DSPChannelSetting channel;
    // Seventeen entries remain, which is too few for the writer. CalculateCrc builds the same
    // block and so fails in the same way.
    channel.DspFilterSettings()->Remove(18);
    EXPECT_THROW(static_cast<void>(tools.GetChannelProtocolString(channel)), CommonError);
    EXPECT_THROW(static_cast<void>(channel.CalculateCrc()), CommonError);

    DSPChannelSetting noLimiter;
    // A missing child is reported as a CommonError, so the caller can catch it like the other
    // failures of the writer.
    noLimiter.setLimiter(nullptr);
    EXPECT_THROW(static_cast<void>(tools.GetChannelProtocolString(noLimiter)), CommonError);

    // The reader still fills a channel whose output settings are missing.
    DSPChannelSetting noOut;
    noOut.setOutSetting(nullptr);
    ASSERT_TRUE(tools.ParseChannelParameters(tunedChannelBlock(), noOut));
    EXPECT_EQ(noOut.PowerLimiter()->VMaxOut(), 280);
    EXPECT_DOUBLE_EQ(noOut.Gain(), -20.0);
}

TEST(DspBlocks, PrintStringDumpsOnlyInADevelopmentRun)
{
    Tools tools;
    const QString path = platform::programFolder() + QStringLiteral("/dump.txt");
    // A dump left over from an earlier run would make the check for a missing file fail.
    QFile::remove(path);
    // The returned text is empty in both cases, so only the file on disk tells whether anything
    // was dumped.
    EXPECT_TRUE(tools.printString(fromHex("00 0A FF"), QStringLiteral("dump.txt")).isEmpty());
    EXPECT_FALSE(QFile::exists(path));

    // The same Tools object starts writing once the variable is set, so the setting has to be
    // looked up at the call and not when the object is built.
    qputenv("CORVANTA_DEVELOPMENT_RUN", "1");
    EXPECT_TRUE(tools.printString(fromHex("00 0A FF"), QStringLiteral("dump.txt")).isEmpty());
    // The environment belongs to the whole process, so the variable is removed at once to keep it
    // from affecting other tests.
    qunsetenv("CORVANTA_DEVELOPMENT_RUN");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A line of dashes comes first, then one line per byte as two hex digits. The byte 0A appears
    // as text, and the file is opened without text mode so that the CR LF endings are compared
    // exactly.
    EXPECT_EQ(f.readAll(), QByteArray("----\r\n00\r\n0A\r\nFF\r\n"));
}
