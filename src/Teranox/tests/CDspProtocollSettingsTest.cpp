// CDspProtocoll's settings blocks, power limiter, memory cells, front panel
// and TAVO setters on a fake clock: the request text of every member, the
// reply parser's events, the bulk writes and the synchronous reads against
// emulated amplifiers on an in-memory serial line.
#include "CDspProtocoll.h"
#include "DspTestSupport.h"
#include "ModelType.h"
#include "ProtocolConst.h"
#include "ProtocolFixture.h"
#include "TAVOLimiter.h"
#include "TestEnv.h"
#include "Tools.h"
#include "Wait.h"

#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace ProtocolConst;
using testenv::bytes;
using testenv::hex;

namespace {

// The ASCII control codes for acceptance and refusal. In the replies built below one of them
// stands alone where the data would be.
constexpr char ACK = 6, NAK = 21;

// The two bytes that address a memory cell (0xA0 read / 0xE0 write, plus the
// address bits 7-9; then bits 0-6).
QByteArray cell(int address, bool write = false)
{
    // Address 310 is 2 * 128 + 54, so a read gives A2 36 and a write E2 36. Address 566 gives A4
    // 36. The three high bits allow addresses up to 1023; a larger one would spill into the bits
    // that tell a read from a write.
    return bytes({(write ? 0xE0 : 0xA0) | (address >> 7), address & 127});
}

// Low byte first, as the memory cells travel. The masks keep 16 bits, so negative numbers come out
// in two's complement: -25 gives E7 FF.
QByteArray le16(int value)
{
    return bytes({value & 0xFF, (value >> 8) & 0xFF});
}

// A configuration with different delays and gains in its two channels, so that swapped channel
// blocks would not compare equal. The model is applied before the single values are set.
std::shared_ptr<DSPConfig> sampleConfig()
{
    auto config = std::make_shared<DSPConfig>();
    ModelType model;
    model.InitializeByRealModel(Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    config->InitializeDspSettings(model);
    config->setMainDelay(321);
    config->setAes3Gain(-4.5);
    config->ChannelsSettings()->Item(1)->setDelay(111);
    config->ChannelsSettings()->Item(1)->setGain(-6);
    config->ChannelsSettings()->Item(2)->setDelay(222);
    config->ChannelsSettings()->Item(2)->setGain(3);
    return config;
}

// The TAVO counterpart, with one recognisable value in the channel block, the delay, another in
// Rp, and one in the limiter block, the thermal threshold of 77.
std::shared_ptr<TAVOChannelSetting> sampleTavo()
{
    auto setting = std::make_shared<TAVOChannelSetting>();
    ModelType model;
    model.InitializeByRealModel(Real_Device_Model::REAL_MODEL_TAVO);
    setting->SetFilterType(model);
    setting->setDelay(4800);
    setting->setRp(12.0f);
    setting->TAVOLimiter()->ThermalLimiter()->setThreshold(77);
    return setting;
}

class DspSettingsTest : public DspLineTest
{
protected:
    // The 'x' parameters of every request the amplifier received.
    static QList<QByteArray> requests(const ampsim::Amplifier &a)
    {
        // The list covers what the amplifier has kept since the last clearReceived, in order of
        // arrival, with repeated tries as separate entries. Tests that compare the whole list
        // clear it first or start with a new amplifier.
        QList<QByteArray> out;
        for (const ampsim::Request &r : a.requests())
            out << r.params;
        return out;
    }

    Tools tools;
};

// One row of the table below: the call, the text it must build and the value it must return with
// the line closed.
struct RequestCase
{
    const char *member;
    std::function<qint16(CDspProtocoll &)> call;
    QByteArray text; // empty: nothing built
    qint16 result;   // off line; -100: not looked at
};

// Also serves as the return value of the lambdas around void members, since the function type of a
// row has to return a qint16.
constexpr qint16 ANY = -100;

} // namespace

// Pins down the request text member by member. The text starts with a two-digit target, 00, 03 or
// 04, and a command letter. For H and G the code, an index where there is one, the channel and,
// for H, the value follow in hexadecimal. "03H8E010FA0" is target 03, code 8E, channel 01, value
// 4000.
TEST_F(DspSettingsTest, RequestTextOfEveryMember)
{
    // With the line closed there are no replies, so the calls return at once and the request last
    // built can be inspected. The setters report OK in this state, and reads of a numeric value or
    // a block report NACK.
    proto->setOnLine(false);
    qint32 l = 0;
    bool b = false;
    double d = 0;
    qint16 ch = 0;
    QString s;
    QList<bool> flags;
    DSPConfig config;
    auto all = std::make_shared<DSPConfig>();
    QByteArray bandReads;
    // Bands 1 to 32 of channel 1 lie in cells 480 to 511. The request expected below adds address
    // 511 once more, which makes 33 addresses of two bytes, 66 bytes, and explains its length
    // field of hexadecimal 42.
    for (int band = 1; band <= 32; ++band)
        bandReads += cell(256 + 223 + band);
    QByteArray bandWrites;
    // The bands of channel 2 start at cell 736, and each address is followed by its value. A write
    // counts cells in its length field, 32 being hexadecimal 20, where a read counts bytes. The
    // range -15 to 15 is spread over 16 bits: 0 gives 32768, and 15 is held at 65535.
    for (int i = 0; i < 32; ++i)
        bandWrites += cell(256 * 2 + 224 + i, true) + le16(i == 0 ? 65535 : 32768);
    QList<double> gains(32, 0.0);
    gains[0] = 15;

    // Block selectors 0, 1 and 2 become 02, 00 and 01. ReadDspSettings builds nothing outside
    // them, while the Asinck forms go up to 4. Numbers out of range are limited: power limiter
    // threshold 5 goes out as 10 and 5000 as 4000, equalizer band 20 as 15. Limiter index 9 goes
    // out as 0. Nicknames are cut at 20 characters, preset names at 40 and lock codes at 6. Slots
    // are hexadecimal, so 149 is 95.
    const RequestCase cases[] = {
        // settings blocks
        {"ReadDspSettings", [&](CDspProtocoll &p) { return p.ReadDspSettings(1, 0, config); }, "03C02", NACK},
        {"ReadDspSettings", [&](CDspProtocoll &p) { return p.ReadDspSettings(1, 1, config); }, "03C00", NACK},
        {"ReadDspSettings", [&](CDspProtocoll &p) { return p.ReadDspSettings(1, 2, config); }, "03C01", NACK},
        {"ReadDspSettings", [&](CDspProtocoll &p) { return p.ReadDspSettings(1, 3, config); }, "", 0},
        {"ReadDspSettings", [&](CDspProtocoll &p) { return p.ReadDspSettings(1, -1, config); }, "", 0},
        {"ReadAllDSPSettings", [&](CDspProtocoll &p) { return p.ReadAllDSPSettings(1, all); }, "03C02", NACK},
        {"ReadDspSettingsAsinck", [](CDspProtocoll &p) { p.ReadDspSettingsAsinck(1, 0); return ANY; }, "03C02", ANY},
        {"ReadDspSettingsAsinck", [](CDspProtocoll &p) { p.ReadDspSettingsAsinck(1, 1); return ANY; }, "03C00", ANY},
        {"ReadDspSettingsAsinck", [](CDspProtocoll &p) { p.ReadDspSettingsAsinck(1, 2); return ANY; }, "03C01", ANY},
        {"ReadDspSettingsAsinck", [](CDspProtocoll &p) { p.ReadDspSettingsAsinck(1, 3); return ANY; }, "03C03", ANY},
        {"ReadDspSettingsAsinck", [](CDspProtocoll &p) { p.ReadDspSettingsAsinck(1, 4); return ANY; }, "03C03", ANY},
        {"ReadDspSettingsAsinck", [](CDspProtocoll &p) { p.ReadDspSettingsAsinck(1, 5); return ANY; }, "", ANY},
        {"ReadTAVOSettingsAsinck", [](CDspProtocoll &p) { p.ReadTAVOSettingsAsinck(1, 0); return ANY; }, "04C02", ANY},
        {"ReadTAVOSettingsAsinck", [](CDspProtocoll &p) { p.ReadTAVOSettingsAsinck(1, 1); return ANY; }, "04C00", ANY},
        {"ReadTAVOSettingsAsinck", [](CDspProtocoll &p) { p.ReadTAVOSettingsAsinck(1, 2); return ANY; }, "04C01", ANY},
        {"ReadTAVOSettingsAsinck", [](CDspProtocoll &p) { p.ReadTAVOSettingsAsinck(1, 3); return ANY; }, "04C03", ANY},
        {"ReadTAVOSettingsAsinck", [](CDspProtocoll &p) { p.ReadTAVOSettingsAsinck(1, 4); return ANY; }, "04C04", ANY},
        {"ReadTAVOSettingsAsinck", [](CDspProtocoll &p) { p.ReadTAVOSettingsAsinck(1, 7); return ANY; }, "", ANY},
        // power limiter
        {"SetChPowerLimiterOn", [](CDspProtocoll &p) { return p.SetChPowerLimiterOn(1, 1, true); }, "03H8D010001", OK},
        {"GetChPowerLimiterOn", [&](CDspProtocoll &p) { return p.GetChPowerLimiterOn(1, 1, b); }, "03G8D01", NACK},
        {"SetChPowerLimiterThreshold", [](CDspProtocoll &p) { return p.SetChPowerLimiterThreshold(1, 1, 4000); }, "03H8E010FA0", OK},
        {"SetChPowerLimiterThreshold", [](CDspProtocoll &p) { return p.SetChPowerLimiterThreshold(1, 1, 5); }, "03H8E01000A", OK},
        {"SetChPowerLimiterThreshold", [](CDspProtocoll &p) { return p.SetChPowerLimiterThreshold(1, 1, 5000); }, "03H8E010FA0", OK},
        {"GetChPowerLimiterThreshold", [&](CDspProtocoll &p) { return p.GetChPowerLimiterThreshold(1, 1, l); }, "03G8E01", NACK},
        {"SetChPowerLimiterAttack", [](CDspProtocoll &p) { return p.SetChPowerLimiterAttack(1, 0, -1); }, "03H8F000000", OK},
        {"SetChPowerLimiterAttack", [](CDspProtocoll &p) { return p.SetChPowerLimiterAttack(1, 0, 40000); }, "03H8F007D00", OK},
        {"GetChPowerLimiterAttack", [&](CDspProtocoll &p) { return p.GetChPowerLimiterAttack(1, 0, l); }, "03G8F00", NACK},
        {"SetChPowerLimiterDecay", [](CDspProtocoll &p) { return p.SetChPowerLimiterDecay(1, 0, 0); }, "03H9000000A", OK},
        {"GetChPowerLimiterDecay", [&](CDspProtocoll &p) { return p.GetChPowerLimiterDecay(1, 0, l); }, "03G9000", NACK},
        // memory cells
        {"GetGainreduction", [&](CDspProtocoll &p) { ch = 0; return p.GetGainreduction(1, ch, d); }, "03M02" + bytes({0xA2, 0x36}), NACK},
        {"GetGainreduction", [&](CDspProtocoll &p) { ch = 5; return p.GetGainreduction(1, ch, d); }, "03M02" + cell(566), NACK},
        {"GetGainreductionAsinck", [&](CDspProtocoll &p) { ch = 2; return p.GetGainreductionAsinck(1, ch); }, "03M02" + cell(566), OK},
        {"GetAllDspLimiterParamAsinck", [](CDspProtocoll &p) { return p.GetAllDspLimiterParamAsinck(1); },
         "03M0C" + cell(310) + cell(315) + cell(316) + cell(566) + cell(571) + cell(572), OK},
        {"SetDspEqBandGain", [&](CDspProtocoll &p) { ch = 1; return p.SetDspEqBandGain(1, ch, 1, 0); }, "03M01" + cell(480, true) + bytes({0, 128}), OK},
        {"SetDspEqBandGain", [&](CDspProtocoll &p) { ch = 1; return p.SetDspEqBandGain(1, ch, 1, 15); }, "03M01" + cell(480, true) + bytes({255, 255}), OK},
        {"SetDspEqBandGain", [&](CDspProtocoll &p) { ch = 9; return p.SetDspEqBandGain(1, ch, 32, -15); }, "03M01" + cell(767, true) + bytes({0, 0}), OK},
        {"SetDspEqBandGain", [&](CDspProtocoll &p) { ch = 2; return p.SetDspEqBandGain(1, ch, 500, 0); }, "03M01" + cell(1023, true) + bytes({0, 128}), OK},
        {"GetDspEqBandGain", [&](CDspProtocoll &p) { return p.GetDspEqBandGain(1, 2, 32, d); }, "03M02" + cell(767), NACK},
        {"GetDspEqBandsGainAsynck", [](CDspProtocoll &p) { return p.GetDspEqBandsGainAsynck(1, 1); }, "03M42" + bandReads + cell(511), OK},
        {"SetDspEqBandsGainAsynck", [&](CDspProtocoll &p) { return p.SetDspEqBandsGainAsynck(1, 2, gains); }, "03M20" + bandWrites, OK},
        {"SetDspEqBandsByPass", [](CDspProtocoll &p) { return p.SetDspEqBandsByPass(1, 1, true); }, "03M01" + cell(478, true) + bytes({1, 0}), OK},
        {"GetDspEqBandsByPass", [&](CDspProtocoll &p) { return p.GetDspEqBandsByPass(1, 2, b); }, "03M02" + cell(734), NACK},
        // front panel
        {"SetAmpNickName", [](CDspProtocoll &p) { return p.SetAmpNickName(1, QStringLiteral("STAGE LEFT"), true); }, "00aa1STAGE LEFT", OK},
        {"SetAmpNickName", [](CDspProtocoll &p) { return p.SetAmpNickName(1, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"), false); }, "00aa0ABCDEFGHIJKLMNOPQRST", OK},
        {"SetAmpNickName", [](CDspProtocoll &p) { return p.SetAmpNickName(1, QString(), true); }, "00aa1", OK},
        {"SetAmpNickName", [](CDspProtocoll &p) { return p.SetAmpNickName(1, QStringLiteral("Bühne"), true); }, "00aa1B\xFChne", OK},
        {"ReadAmpNickName", [&](CDspProtocoll &p) { return p.ReadAmpNickName(1, s, b); }, "00ab", OK},
        {"ReadAmpNickNameAsynk", [](CDspProtocoll &p) { return p.ReadAmpNickNameAsynk(1); }, "00ab", 0},
        {"ReadAmpProtectionLevelAsync", [](CDspProtocoll &p) { return p.ReadAmpProtectionLevelAsync(1); }, "00al", 0},
        {"SetAmpProtectionLevel", [&](CDspProtocoll &p) { s = QStringLiteral("12"); return p.SetAmpProtectionLevel(1, 2, s); }, "00am2000012", OK},
        {"SetAmpProtectionLevel", [&](CDspProtocoll &p) { s = QStringLiteral("12345678"); return p.SetAmpProtectionLevel(1, 7, s); }, "00am7123456", OK},
        {"SetAmpProtectionLevel", [&](CDspProtocoll &p) { s.clear(); return p.SetAmpProtectionLevel(1, 0, s); }, "00am0000000", OK},
        {"ReadPresetStatus", [&](CDspProtocoll &p) { return p.ReadPresetStatus(1, true, flags); }, "00aq1", 0},
        {"ReadPreset", [&](CDspProtocoll &p) { QStringList names; return p.ReadPreset(1, false, flags, names); }, "00aq0", 0},
        {"GetPresetName", [&](CDspProtocoll &p) { return p.GetPresetName(1, true, 10, s); }, "00ag10A", OK},
        {"SavePreset", [](CDspProtocoll &p) { return p.SavePreset(1, false, 3, QStringLiteral("Warm")); }, "00aw003Warm", OK},
        {"SavePreset", [](CDspProtocoll &p) { return p.SavePreset(1, true, 149, QString(45, QLatin1Char('n'))); }, "00aw195" + QByteArray(40, 'n'), OK},
        {"LoadPreset", [](CDspProtocoll &p) { return p.LoadPreset(1, false, 3); }, "00ar003", OK},
        // TAVO setters
        {"SetTavoChLimiterEnable", [](CDspProtocoll &p) { return p.SetTavoChLimiterEnable(1, 1, 9, 1); }, "04HC0000100000001", OK},
        {"SetTavoChLimiterThreshold", [](CDspProtocoll &p) { return p.SetTavoChLimiterThreshold(1, 1, 4, 1000); }, "04HC10401000003E8", OK},
        {"SetTavoChLimiterFilterDetectorCutoff", [](CDspProtocoll &p) { return p.SetTavoChLimiterFilterDetectorCutoff(1, 0, 7, 50); }, "04HC2070000000032", OK},
        {"SetTavoChLimiterGain", [](CDspProtocoll &p) { return p.SetTavoChLimiterGain(1, 0, -1, -3); }, "04HC30000FFFFFFFD", OK},
        {"SetTavoChLimiterAttackTime", [](CDspProtocoll &p) { return p.SetTavoChLimiterAttackTime(1, 0, 1, 5); }, "04HC4010000000005", OK},
        {"SetTavoChLimiterDecayTime", [](CDspProtocoll &p) { return p.SetTavoChLimiterDecayTime(1, 0, 2, 500); }, "04HC50200000001F4", OK},
        {"SetTavoChESaveThreshold", [](CDspProtocoll &p) { return p.SetTavoChESaveThreshold(1, 0, -1); }, "04H8200FFFFFFFF", OK},
        {"SetTavoChESaveSleepingTimes", [](CDspProtocoll &p) { return p.SetTavoChESaveSleepingTimes(1, 0, 60); }, "04H83000000003C", OK},
        {"SetTavoChOverCurrentProt", [](CDspProtocoll &p) { return p.SetTavoChOverCurrentProt(1, 0, 1); }, "04H840000000001", OK},
        {"SetTavoChDSPMode", [](CDspProtocoll &p) { return p.SetTavoChDSPMode(1, 0, 1); }, "04H860000000001", OK},
        {"SetTavoChSafeMode", [](CDspProtocoll &p) { return p.SetTavoChSafeMode(1, 0, true); }, "04H870000000001", OK},
        {"SetTavoChSafeMode", [](CDspProtocoll &p) { return p.SetTavoChSafeMode(1, 0, false); }, "04H870000000000", OK},
        {"SetTavoChSafeModeThreshold", [](CDspProtocoll &p) { return p.SetTavoChSafeModeThreshold(1, 0, 90); }, "04H88000000005A", OK},
        {"SetTavoChRP", [](CDspProtocoll &p) { return p.SetTavoChRP(1, 0, 8000); }, "04H890000001F40", OK},
        {"SetTavoChPressModeImpControlBW", [](CDspProtocoll &p) { return p.SetTavoChPressModeImpControlBW(1, 0, 1.0f); }, "04H90003F800000", OK},
        {"SetTavoChPressModeImpControlAddedRE", [](CDspProtocoll &p) { return p.SetTavoChPressModeImpControlAddedRE(1, 0, 2.0f); }, "04H910040000000", OK},
        {"SetTavoChPressModePressControlBW", [](CDspProtocoll &p) { return p.SetTavoChPressModePressControlBW(1, 0, -2.0f); }, "04H9200C0000000", OK},
        {"SetTavoChPressModePressControlSlope", [](CDspProtocoll &p) { return p.SetTavoChPressModePressControlSlope(1, 0, 0.5f); }, "04H93003F000000", OK},
        {"SetTavoChPressModePressControlGain", [](CDspProtocoll &p) { return p.SetTavoChPressModePressControlGain(1, 0, 10.0f); }, "04H940041200000", OK},
        {"SetTavoChSpeakerModeSoundSpeed", [](CDspProtocoll &p) { return p.SetTavoChSpeakerModeSoundSpeed(1, 0, 343.0f); }, "04H950043AB8000", OK},
        {"SetTavoChSpeakerModeRoMedium", [](CDspProtocoll &p) { return p.SetTavoChSpeakerModeRoMedium(1, 0, 1.0f); }, "04H96003F800000", OK},
        {"SetTavoChSpeakerModeSpl", [](CDspProtocoll &p) { return p.SetTavoChSpeakerModeSpl(1, 0, 1.0f); }, "04H97003F800000", OK},
        {"SetTavoChSpeakerModeRE", [](CDspProtocoll &p) { return p.SetTavoChSpeakerModeRE(1, 0, 1.0f); }, "04H98003F800000", OK},
        {"SetTavoChSpeakerModeSD", [](CDspProtocoll &p) { return p.SetTavoChSpeakerModeSD(1, 0, 1.0f); }, "04H99003F800000", OK},
        {"SetTavoChSpeakerModeReEff", [](CDspProtocoll &p) { return p.SetTavoChSpeakerModeReEff(1, 0, 1.0f); }, "04H9A003F800000", OK},
        {"SetTavoChSpeakerModeEMCms", [](CDspProtocoll &p) { return p.SetTavoChSpeakerModeEMCms(1, 0, 1.0f); }, "04H9B003F800000", OK},
        {"SetTavoChSpeakerModeEMMms", [](CDspProtocoll &p) { return p.SetTavoChSpeakerModeEMMms(1, 0, 1.0f); }, "04H9C003F800000", OK},
        {"SetTavoChSpeakerModeEMRms", [](CDspProtocoll &p) { return p.SetTavoChSpeakerModeEMRms(1, 0, 1.0f); }, "04H9D003F800000", OK},
        {"SetTavoChSpeakerModeEMBl", [](CDspProtocoll &p) { return p.SetTavoChSpeakerModeEMBl(1, 0, 1.0f); }, "04H9E003F800000", OK},
        {"SetTavoChSpeakerModeECmes", [](CDspProtocoll &p) { return p.SetTavoChSpeakerModeECmes(1, 0, 1.0f); }, "04H9F003F800000", OK},
        {"SetTavoChSpeakerModeELCes", [](CDspProtocoll &p) { return p.SetTavoChSpeakerModeELCes(1, 0, 1.0f); }, "04HA0003F800000", OK},
        {"SetTavoChSpeakerModeERe", [](CDspProtocoll &p) { return p.SetTavoChSpeakerModeERe(1, 0, 1.0f); }, "04HA1003F800000", OK},
        {"SetTavoChPhysicalSpeakerModeSoundSpeed", [](CDspProtocoll &p) { return p.SetTavoChPhysicalSpeakerModeSoundSpeed(1, 0, 1.0f); }, "04HA2003F800000", OK},
        {"SetTavoChPhysicalSpeakerModeRoMedium", [](CDspProtocoll &p) { return p.SetTavoChPhysicalSpeakerModeRoMedium(1, 0, 1.0f); }, "04HA3003F800000", OK},
        {"SetTavoChPhysicalSpeakerModeSpl", [](CDspProtocoll &p) { return p.SetTavoChPhysicalSpeakerModeSpl(1, 0, 1.0f); }, "04HA4003F800000", OK},
        {"SetTavoChPhysicalSpeakerModeRE", [](CDspProtocoll &p) { return p.SetTavoChPhysicalSpeakerModeRE(1, 0, 1.0f); }, "04HA5003F800000", OK},
        {"SetTavoChPhysicalSpeakerModeSD", [](CDspProtocoll &p) { return p.SetTavoChPhysicalSpeakerModeSD(1, 0, 1.0f); }, "04HA6003F800000", OK},
        {"SetTavoChPhysicalSpeakerModeReEff", [](CDspProtocoll &p) { return p.SetTavoChPhysicalSpeakerModeReEff(1, 0, 1.0f); }, "04HA7003F800000", OK},
        {"SetTavoChPhysicalSpeakerModeEMCms", [](CDspProtocoll &p) { return p.SetTavoChPhysicalSpeakerModeEMCms(1, 0, 1.0f); }, "04HA8003F800000", OK},
        {"SetTavoChPhysicalSpeakerModeEMMms", [](CDspProtocoll &p) { return p.SetTavoChPhysicalSpeakerModeEMMms(1, 0, 1.0f); }, "04HA9003F800000", OK},
        {"SetTavoChPhysicalSpeakerModeEMRms", [](CDspProtocoll &p) { return p.SetTavoChPhysicalSpeakerModeEMRms(1, 0, 1.0f); }, "04HAA003F800000", OK},
        {"SetTavoChPhysicalSpeakerModeEMBl", [](CDspProtocoll &p) { return p.SetTavoChPhysicalSpeakerModeEMBl(1, 0, 1.0f); }, "04HAB003F800000", OK},
        {"SetTavoChPhysicalSpeakerModeECmes", [](CDspProtocoll &p) { return p.SetTavoChPhysicalSpeakerModeECmes(1, 0, 1.0f); }, "04HAC003F800000", OK},
        {"SetTavoChPhysicalSpeakerModeELCes", [](CDspProtocoll &p) { return p.SetTavoChPhysicalSpeakerModeELCes(1, 0, 1.0f); }, "04HAD003F800000", OK},
        {"SetTavoChPhysicalSpeakerModeERe", [](CDspProtocoll &p) { return p.SetTavoChPhysicalSpeakerModeERe(1, 0, 1.0f); }, "04HAE003F800000", OK},
        {"SetTavoChSpareParam", [](CDspProtocoll &p) { return p.SetTavoChSpareParam(1, 1, 2, 1.0f); }, "04HBF02013F800000", OK},
        {"SetTavoChSpareParam", [](CDspProtocoll &p) { return p.SetTavoChSpareParam(1, 1, -1, 1.0f); }, "04HBF013F800000", OK},
        {"SetTAVOChEqParams", [](CDspProtocoll &p) { return p.SetTAVOChEqParams(1, 1, 3, 1, 2, -2, 0.5, 10); },
         "03H0603013F80000040000000C00000003F00000041200000", OK},
        {"SetTAVOChEqParams", [](CDspProtocoll &p) { return p.SetTAVOChEqParams(1, 0, 20, 0, 0, 0, 0, 0); },
         "03H060F00" + QByteArray(40, '0'), OK},
        {"SetTAVOChEqParams", [](CDspProtocoll &p) { return p.SetTAVOChEqParams(1, 0, -3, 0, 0, 0, 0, 0); },
         "03H060000" + QByteArray(40, '0'), OK},
    };
    for (const RequestCase &c : cases) {
        SCOPED_TRACE(c.member);
        // A fresh marker frame, so that "nothing built" shows.
        QByteArray marker;
        // The marker has an empty text. A member that builds nothing therefore leaves an empty
        // last request, and the previous row's text cannot pass for its own.
        proto->InviaStringaDiProtocollo('S', 99, "", 0, marker);
        const qint16 result = c.call(dsp);
        if (c.text.isEmpty()) {
            EXPECT_EQ(lastRequestText(*proto), "") << "nothing built";
        } else {
            // Compared as hexadecimal, because memory commands hold bytes that do not print. The
            // readable form is added to the failure message.
            EXPECT_EQ(hex(lastRequestText(*proto)).toStdString(), hex(c.text).toStdString())
                << lastRequestText(*proto).toStdString();
        }
        if (c.result != ANY) {
            EXPECT_EQ(result, c.result);
        }
    }
    // Limited values and selectors that build nothing are handled quietly: no row may leave an
    // error in the log.
    EXPECT_FALSE(log.contains(QStringLiteral("Errore")));
}

// The characters must exist in the amplifier's single-byte text. The table above shows one that
// does, the ü of Bühne, sent as FC. The Greek name and the ş here do not, and the call gives
// UNKNOW_PARAMETER_FORMAT.
TEST_F(DspSettingsTest, ANameTheAmplifierCannotHoldIsNotSent)
{
    // Never with a '?' in a character's place: nothing goes out, and the log
    // (single-byte text itself) names the character by its number.
    QByteArray marker;
    proto->InviaStringaDiProtocollo('S', 99, "", 0, marker);
    EXPECT_EQ(dsp.SetAmpNickName(1, QStringLiteral("Σκηνή"), true), UNKNOW_PARAMETER_FORMAT);
    EXPECT_EQ(dsp.SavePreset(1, false, 3, QStringLiteral("Işık")), UNKNOW_PARAMETER_FORMAT);
    EXPECT_EQ(lastRequestText(*proto), "") << "nothing built";
    EXPECT_TRUE(log.contains(QStringLiteral("Errore in SetAmpNickName: The character \"<U+03A3>\" (U+03A3)"))) << log.text().toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Errore in SavePreset: The character \"<U+015F>\" (U+015F)"))) << log.text().toStdString();
}

// Some members take their argument by reference and write back the value they really used. A
// caller that reuses the variable goes on with the limited value.
TEST_F(DspSettingsTest, ArgumentsHandedBack)
{
    proto->setOnLine(false);
    qint16 ch = 0;
    double d = 0;
    // A channel below 1 becomes 1 and one above 2 becomes 2, in the request and in the caller's
    // variable alike.
    dsp.GetGainreduction(1, ch, d);
    EXPECT_EQ(ch, 1);
    ch = 5;
    dsp.GetGainreductionAsinck(1, ch);
    EXPECT_EQ(ch, 2);
    ch = -4;
    dsp.SetDspEqBandGain(1, ch, 1, 0);
    EXPECT_EQ(ch, 1);
    // The lock code is brought to six characters: a short one is filled with zeros on the left, a
    // long one loses its end.
    QString code = QStringLiteral("12");
    dsp.SetAmpProtectionLevel(1, 2, code);
    EXPECT_EQ(code, QStringLiteral("000012"));
    code = QStringLiteral("12345678");
    dsp.SetAmpProtectionLevel(1, 2, code);
    EXPECT_EQ(code, QStringLiteral("123456"));

    // Memory commands both ways.
    struct Cmd { qint16 address; bool write; QByteArray bytes; qint16 clamped; };
    // An address is limited to 0 to 1023 before it is encoded. 1500 becomes 1023, which is 7 * 128
    // + 127 and gives the bytes 167 127 for a read and 231 127 for a write.
    for (const Cmd &c : {Cmd{310, false, bytes({162, 54}), 310}, Cmd{310, true, bytes({226, 54}), 310},
                         Cmd{1500, false, bytes({167, 127}), 1023}, Cmd{1500, true, bytes({231, 127}), 1023},
                         Cmd{-4, false, bytes({160, 0}), 0}}) {
        qint16 address = c.address;
        EXPECT_EQ(CDspProtocollProbe::GetDspCommand(address, c.write), c.bytes) << c.address;
        EXPECT_EQ(address, c.clamped);
        // Starts as the opposite of the expected flag, so the check passes only if decoding the
        // command really sets it.
        bool write = !c.write;
        EXPECT_EQ(CDspProtocollProbe::GetAddressFromCommand(c.bytes, write), c.clamped);
        EXPECT_EQ(write, c.write);
    }
}

// Feeds replies straight into the protocol object's signal, with no amplifier involved, and
// compares the event each one causes. The texts come from the same Tools functions that encode the
// blocks, so a row differs from a valid reply only where it is cut or altered on purpose.
TEST_F(DspSettingsTest, ReplyEvents)
{
    const auto config = sampleConfig();
    const QByteArray common = tools.GetGlobalProtocolString(*config);
    const QByteArray channel2 = tools.GetChannelProtocolString(*config->ChannelsSettings()->Item(2));
    const auto tavo = sampleTavo();
    const QByteArray tavoChannel = tools.GetTAVOChannelProtocolString(*tavo);
    const QByteArray tavoLimiters = tools.GetTAVOChannelLimProtocolString(*tavo->TAVOLimiter());
    const QByteArray tavoEq = tools.GetTAVOChannelEqProtocolString(*tavo->Equalizer());
    QByteArray limiterValues;
    // The six values follow the order of the cells, three per channel. In the expected event -25,
    // 15 and -5 appear as tenths, -2.5, 1.5 and -0.5, while 300 and 1200 are not scaled.
    for (int v : {-25, 300, 15, 0, 1200, -5})
        limiterValues += le16(v);
    QByteArray bands;
    for (int i = 0; i < 32; ++i)
        bands += le16(i == 0 ? 65535 : 32768);
    bands += le16(65535); // the 33rd cell: Q

    struct Case
    {
        const char *name;
        qint16 queried;
        QByteArray reply;
        const char *event; // nullptr: none
    };
    // A settings block is assigned by the selector in queried. The value -2 marks a synchronous
    // read, whose reply raises no event, and -1 is used for the other commands. Memory replies are
    // told apart by first address and length: cell 310 with two bytes is a gain reduction, the
    // same cell with "0C" and twelve bytes the limiter set. A band reply needs its 66 data bytes
    // exactly, and a read address.
    const Case cases[] = {
        {"common block", 0, "R003C" + common, "DspCommonSettingsArrival 7"},
        {"R channel block", 2, "R003C" + channel2, "DspChannelSettingsArrival 7 2"},
        {"TAVO channel block", 1, "T004C" + tavoChannel, "TAVODspChannelSettingsArrival 7 1"},
        {"TAVO prefix decides, not the target", 2, "T003C" + tavoChannel, "TAVODspChannelSettingsArrival 7 2"},
        {"TAVO limiter block", 3, "T004C" + tavoLimiters, "TAVODspChannelLimiterSettingsArrival 7 1"},
        {"TAVO equalizer block", 4, "T004C" + tavoEq, "TAVODspChannelEqSettingsArrival 7 1"},
        {"no selector", 5, "R003C" + common, nullptr},
        {"a synchronous read's reply", -2, "R003C" + common, nullptr},
        {"a cut-off block", 0, "R003C" + common.left(10), nullptr},
        {"gain reduction channel 1", -1, "R003M" + cell(310) + le16(0xFFFF), "DspGainReductionArrival 7 1 -0.1"},
        {"gain reduction channel 2", -1, "R003M" + cell(566) + le16(10), "DspGainReductionArrival 7 2 1"},
        {"310 with 5 characters", -1, "R003M" + cell(310) + le16(10) + "x", nullptr},
        {"566 with 16 characters", -1, "R003M" + cell(566) + "0C" + limiterValues, nullptr},
        {"limiter parameters", -1, "R003M" + cell(310) + "0C" + limiterValues,
         "DspLimiterParametersArrival 7 -2.5 300 1.5 0 1200 -0.5"},
        {"32 bands", -1, "R003M" + cell(480) + "42" + bands, "DSP32BandsParametersArrival 7 1 32 30"},
        {"32 bands, channel 2", -1, "R003M" + cell(736) + "42" + bands, "DSP32BandsParametersArrival 7 2 32 30"},
        {"32 bands, one character short", -1, "R003M" + cell(480) + "42" + bands.left(65), nullptr},
        {"32 bands, one character over", -1, "R003M" + cell(480) + "42" + bands + "x", nullptr},
        {"32 bands, write flag", -1, "R003M" + cell(480, true) + "42" + bands, nullptr},
        {"memory acknowledgement", -1, "R003M\x06", nullptr},
        {"nickname", -1, "R000ab1Stage left", "AmpNickNameArrival 7 [Stage left] 1"},
        {"hidden nickname", -1, "R000ab0Rack", "AmpNickNameArrival 7 [Rack] 0"},
        {"nickname, empty", -1, "R000ab1", "AmpNickNameArrival 7 [] 1"},
        {"nickname, unreadable flag", -1, "R000abXname", nullptr},
        {"lock level", -1, "R000al5", "AmpLockLevelArrival 7 5"},
        {"lock level, not a digit", -1, "R000al?", nullptr},
        {"preset status", -1, "R000aq00000000000000", nullptr},
        {"read", -1, "R003G0010", nullptr},
        {"set", -1, "R003H\x06", nullptr},
        {"too short", -1, "R0", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dspEvents.lines.clear();
        // The event has been recorded by the time the emit returns, so no wait is needed before
        // the comparison.
        emit proto->DSPStatusArrival(7, c.queried, c.reply);
        if (c.event) {
            // Comparing the whole list also rules out a second event from the same reply.
            EXPECT_EQ(dspEvents.lines, QStringList{QLatin1String(c.event)});
        } else {
            EXPECT_TRUE(dspEvents.lines.isEmpty()) << dspEvents.lines.join(QLatin1Char('|')).toStdString();
        }
    }
    // Replies that cannot be parsed end as log entries and do not reach the sender of the signal.
    // The 10 bytes are those the "cut-off block" row leaves of the common block.
    EXPECT_TRUE(log.contains(QStringLiteral("Errore in m_objProtocoll_DSPStatusArrival: Type mismatch")));
    EXPECT_TRUE(log.contains(QStringLiteral("Errore in ParseGlobalParameters: block of 10 bytes refused")));
}

// The test above checks which event a reply causes; this one checks the objects the events carry.
// Encoding a received object again must give the text it was decoded from.
TEST_F(DspSettingsTest, EventsCarryTheBlocksDecoded)
{
    const auto config = sampleConfig();
    emit proto->DSPStatusArrival(7, 0, "R003C" + tools.GetGlobalProtocolString(*config));
    ASSERT_TRUE(dspEvents.common);
    EXPECT_EQ(dspEvents.common->MainDelay(), 321);
    EXPECT_EQ(tools.GetGlobalProtocolString(*dspEvents.common), tools.GetGlobalProtocolString(*config));

    const QByteArray channel1 = tools.GetChannelProtocolString(*config->ChannelsSettings()->Item(1));
    emit proto->DSPStatusArrival(7, 1, "R003C" + channel1);
    ASSERT_TRUE(dspEvents.channel);
    EXPECT_EQ(dspEvents.channel->Delay(), 111);
    EXPECT_EQ(tools.GetChannelProtocolString(*dspEvents.channel), channel1);

    const auto tavo = sampleTavo();
    emit proto->DSPStatusArrival(7, 1, "T004C" + tools.GetTAVOChannelProtocolString(*tavo));
    ASSERT_TRUE(dspEvents.tavo);
    EXPECT_EQ(dspEvents.tavo->Delay(), 4800);
    EXPECT_FLOAT_EQ(dspEvents.tavo->Rp(), 12.0f);
    // The limiter and equalizer blocks arrive in a TAVO channel object as well, so the part that
    // was sent is the part to look at.
    emit proto->DSPStatusArrival(7, 3, "T004C" + tools.GetTAVOChannelLimProtocolString(*tavo->TAVOLimiter()));
    EXPECT_FLOAT_EQ(dspEvents.tavo->TAVOLimiter()->ThermalLimiter()->Threshold(), 77.0f);
    emit proto->DSPStatusArrival(7, 4, "T004C" + tools.GetTAVOChannelEqProtocolString(*tavo->Equalizer()));
    EXPECT_EQ(tools.GetTAVOChannelEqProtocolString(*dspEvents.tavo->Equalizer()),
              tools.GetTAVOChannelEqProtocolString(*tavo->Equalizer()));

    QByteArray bands;
    // Three chosen values and 30 empty cells make the 33 cells, or 66 bytes, that a band reply
    // must have.
    for (int raw : {0, 32768, 65535})
        bands += le16(raw);
    bands += QByteArray(2 * 30, '\0');
    emit proto->DSPStatusArrival(7, -1, "R003M" + cell(480) + "42" + bands);
    ASSERT_EQ(dspEvents.gains.size(), 32);
    // A cell value is scaled by 30 / 65536 and moved down by 15: 0 gives -15, 32768 gives exactly
    // 0, and 65535 falls just short of 15.
    EXPECT_DOUBLE_EQ(dspEvents.gains[0], -15.0);
    EXPECT_DOUBLE_EQ(dspEvents.gains[1], 0.0);
    EXPECT_DOUBLE_EQ(dspEvents.gains[2], 15.0) << "14.99954 rounded to one decimal";
}

// The test holds the bar by shared and weak pointer. The weak one shows at the end whether
// anything still owns it.
TEST_F(DspSettingsTest, ProgressBarOfAWindowClosedDuringABulkWrite)
{
    // The window that showed the progress goes away while the blocks are on
    // the line: the write keeps its own reference and finishes normally.
    const auto config = sampleConfig();
    amp();
    auto bar = std::make_shared<FakeProgressBar>();
    std::weak_ptr<FakeProgressBar> watch = bar;
    bool dropped = false;
    // The timer can fire only while the bulk write waits for a reply and lets events run. That
    // puts the reset in the middle of the write, and dropped confirms that it happened.
    QTimer::singleShot(0, [&] {
        bar.reset();
        dropped = true;
    });
    EXPECT_EQ(dsp.SetAllDspParams(7, *config, bar), OK);
    EXPECT_TRUE(dropped);
    // The write gave up its own reference when it returned; otherwise the bar would still be
    // alive.
    EXPECT_TRUE(watch.expired());
}

// Covers the order of the blocks, the progress count and the two ways a bulk write ends early: a
// refusal on the line, and a configuration that cannot be encoded.
TEST_F(DspSettingsTest, BulkWritesCountTheirBlocksAndStopAtARefusal)
{
    const auto config = sampleConfig();
    auto &a = amp();
    auto bar = std::make_shared<FakeProgressBar>();
    EXPECT_EQ(dsp.SetAllDspParams(7, *config, bar), OK);
    EXPECT_EQ(bar->max, 3);
    EXPECT_EQ(bar->min, 0);
    EXPECT_EQ(bar->value, 3);
    EXPECT_TRUE(bar->visible) << "hiding it is the caller's business";
    // The common block, number 02, goes out first, then the channels as 00 and 01. The TAVO write
    // further down sends its channel block as 02, followed by limiters 03 and equalizer 04.
    EXPECT_EQ(requests(a), (QList<QByteArray>{"03j02" + tools.GetGlobalProtocolString(*config),
                                              "03j00" + tools.GetChannelProtocolString(*config->ChannelsSettings()->Item(1)),
                                              "03j01" + tools.GetChannelProtocolString(*config->ChannelsSettings()->Item(2))}));
    EXPECT_EQ(a.dsp().block("channel2"), tools.GetChannelProtocolString(*config->ChannelsSettings()->Item(2)));

    // The second block refused on each of its three tries.
    a.clearReceived();
    // A fault with default settings changes nothing. It uses up the first place in the queue, so
    // the common block is accepted and the refusals meet the block after it.
    a.queueFault(ampsim::Fault{}, 'x');
    for (int i = 0; i < 3; ++i)
        answerWith(a, QByteArrayLiteral("R003j") + NAK);
    auto bar2 = std::make_shared<FakeProgressBar>();
    EXPECT_EQ(dsp.SetAllDspParams(7, *config, bar2), NACK);
    // The bar stands at 2 because the refused block is counted too. The amplifier saw four
    // requests: the common block once and channel 1 three times.
    EXPECT_EQ(bar2->value, 2);
    EXPECT_EQ(a.received('x'), 4);
    for (const QByteArray &r : requests(a))
        EXPECT_FALSE(r.startsWith("03j01")) << "the channel 2 block is never sent";

    // Without a progress bar.
    a.clearReceived();
    const auto tavo = sampleTavo();
    auto &t = amp(8, ampsim::Family::TAVO);
    EXPECT_EQ(dsp.SetAllTAVOParams(8, *tavo, nullptr), OK);
    EXPECT_EQ(requests(t), (QList<QByteArray>{"04j02" + tools.GetTAVOChannelProtocolString(*tavo),
                                              "04j03" + tools.GetTAVOChannelLimProtocolString(*tavo->TAVOLimiter()),
                                              "04j04" + tools.GetTAVOChannelEqProtocolString(*tavo->Equalizer())}));

    // A configuration that cannot be written whole is not written in part.
    t.clearReceived();
    auto broken = sampleConfig();
    // The part without filter settings belongs to the last block. That nothing at all arrives
    // shows that the blocks are encoded before the first one is sent.
    broken->ChannelsSettings()->Item(2)->setDspFilterSettings(nullptr);
    // This goes to the amplifier at 8, whose counter was just cleared. The call returns 0 and
    // leaves the reason in the log.
    EXPECT_EQ(dsp.SetAllDspParams(8, *broken, bar), 0);
    EXPECT_EQ(t.receivedTotal(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Errore in SetAllDspParams: ")));
}

// The blocks are placed in the emulator directly, so these reads do not depend on the write path
// tested above.
TEST_F(DspSettingsTest, SynchronousReads)
{
    const auto config = sampleConfig();
    auto &a = amp();
    a.dsp().setBlock("common", tools.GetGlobalProtocolString(*config));
    a.dsp().setBlock("channel1", tools.GetChannelProtocolString(*config->ChannelsSettings()->Item(1)));
    a.dsp().setBlock("channel2", tools.GetChannelProtocolString(*config->ChannelsSettings()->Item(2)));

    DSPConfig target;
    // The target is a configuration that already exists, and a read fills in the block it asked
    // for.
    EXPECT_EQ(dsp.ReadDspSettings(7, 2, target), OK);
    EXPECT_EQ(target.ChannelsSettings()->Item(2)->Delay(), 222);
    EXPECT_EQ(dsp.ReadDspSettings(7, 0, target), OK);
    EXPECT_EQ(target.MainDelay(), 321);
    EXPECT_TRUE(dspEvents.lines.isEmpty()) << "the replies of synchronous reads stay with their caller";

    std::shared_ptr<DSPConfig> whole;
    EXPECT_EQ(dsp.ReadAllDSPSettings(7, whole), OK);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->ChannelsSettings()->Count(), 2);
    EXPECT_EQ(tools.GetGlobalProtocolString(*whole), tools.GetGlobalProtocolString(*config));
    EXPECT_EQ(whole->ChannelsSettings()->Item(1)->Delay(), 111);
    EXPECT_EQ(whole->ChannelsSettings()->Item(2)->Delay(), 222);
    // The first two requests are the single reads above. The full read then asks for the common
    // block, channel 1 and channel 2, in the order the bulk write uses.
    EXPECT_EQ(requests(a).mid(2), (QList<QByteArray>{"03C02", "03C00", "03C01"}));

    struct Case { const char *name; QByteArray reply; qint16 expected; };
    // One prepared answer settles the result, so a refused block read is not repeated, unlike a
    // refused write. An acknowledgement without data counts as OK although no block came: OK alone
    // does not tell the caller that the target was filled.
    for (const Case &c : {Case{"NAK", QByteArrayLiteral("R003C") + NAK, NACK},
                          Case{"ACK", QByteArrayLiteral("R003C") + ACK, OK},
                          Case{"empty", "R003C", NACK},
                          Case{"cut off", "R003C" + tools.GetGlobalProtocolString(*config).left(9), UNKNOW_PARAMETER_FORMAT}}) {
        SCOPED_TRACE(c.name);
        DSPConfig untouched;
        // A value that is not in the reply, so the check below shows that neither a refusal nor a
        // cut-off block changes the target.
        untouched.setMainDelay(5);
        answerWith(a, c.reply);
        EXPECT_EQ(dsp.ReadDspSettings(7, 0, untouched), c.expected);
        EXPECT_EQ(untouched.MainDelay(), 5);
        answerWith(a, c.reply);
        // ReadAllDSPSettings replaces the pointer before it knows the outcome. A caller must go by
        // the result, since a non-null pointer also comes back after a failure.
        std::shared_ptr<DSPConfig> fresh;
        EXPECT_EQ(dsp.ReadAllDSPSettings(7, fresh), c.expected);
        ASSERT_TRUE(fresh) << "a new configuration in any case";
        EXPECT_EQ(fresh->ChannelsSettings()->Count(), 2);
    }
    // Stopped after the common block: the constructor's two channels stay.
    a.clearReceived();
    // The common block passes, then the three tries for channel 1 get no reply. That makes four
    // requests and a time-out, and channel 2 is not asked for.
    a.queueFault(ampsim::Fault{}, 'x');
    for (int i = 0; i < 3; ++i)
        a.dropNext(1, 'x');
    EXPECT_EQ(dsp.ReadAllDSPSettings(7, whole), TIME_OUT);
    EXPECT_EQ(whole->MainDelay(), 321);
    EXPECT_EQ(a.received('x'), 4);
}

// Single cells read synchronously. Channel 7 is limited to 2, so the value comes from cell 566,
// where -35 is stored as 65501 and read as -3.5.
TEST_F(DspSettingsTest, MemoryReads)
{
    auto &a = amp();
    a.dsp().setCell(566, static_cast<quint16>(-35));
    qint16 ch = 7;
    double d = 99;
    EXPECT_EQ(dsp.GetGainreduction(7, ch, d), OK);
    EXPECT_EQ(ch, 2);
    EXPECT_DOUBLE_EQ(d, -3.5);
    EXPECT_EQ(dspEvents.lines, QStringList{QStringLiteral("DspGainReductionArrival 7 2 -3.5")})
        << "the parser sees the reply too";

    // The address is the channel times 256, plus 223, plus the band: band 5 of channel 1 is cell
    // 484. The bypass flag sits just before the first band, at channel times 256 plus 222.
    a.dsp().setCell(256 + 223 + 5, 65535);
    EXPECT_EQ(dsp.GetDspEqBandGain(7, 1, 5, d), OK);
    EXPECT_DOUBLE_EQ(d, 15.0);
    a.dsp().setCell(512 + 222, 1);
    bool bypass = false;
    EXPECT_EQ(dsp.GetDspEqBandsByPass(7, 2, bypass), OK);
    EXPECT_TRUE(bypass);

    // Replies without a value.
    answerWith(a, QByteArrayLiteral("R003M") + NAK);
    // 99 marks the variable for the three replies that follow. A refusal gives NACK, an address
    // without a value gives UNKNOW_PARAMETER_FORMAT, and a lone acknowledgement gives OK, all
    // without touching d.
    d = 99;
    EXPECT_EQ(dsp.GetDspEqBandGain(7, 1, 5, d), NACK);
    answerWith(a, QByteArrayLiteral("R003M") + cell(485));
    EXPECT_EQ(dsp.GetDspEqBandGain(7, 1, 5, d), UNKNOW_PARAMETER_FORMAT);
    answerWith(a, QByteArrayLiteral("R003M") + ACK);
    EXPECT_EQ(dsp.GetGainreduction(7, ch, d), OK);
    EXPECT_DOUBLE_EQ(d, 99);

    // Writes reach the cells.
    ch = 1;
    EXPECT_EQ(dsp.SetDspEqBandGain(7, ch, 1, 0), OK);
    EXPECT_EQ(a.dsp().cell(480), 32768);
    QList<double> gains;
    // Even indexes get -15 and odd ones 15, so the first two cells of channel 2 must hold the two
    // ends of the range, 0 and 65535.
    for (int i = 0; i < 32; ++i)
        gains << (i % 2 ? 15.0 : -15.0);
    EXPECT_EQ(dsp.SetDspEqBandsGainAsynck(7, 2, gains), OK);
    EXPECT_EQ(a.dsp().cell(736), 0);
    EXPECT_EQ(a.dsp().cell(737), 65535);
    // The list must hold one gain per band. A shorter one is turned down as a whole: the call
    // returns 0 and logs an error.
    EXPECT_EQ(dsp.SetDspEqBandsGainAsynck(7, 2, gains.mid(0, 31)), 0) << "31 gains: nothing sent";
    EXPECT_TRUE(log.contains(QStringLiteral("Errore in SetDspEqBandsGainAsynck: ")));
}

// The status is a row of hexadecimal pairs, one per eight slots, lowest bit first. "03" sets slots
// 0 and 1, and "a0" sets 5 and 7. The last pair of the amplifier starts at slot 48, so "02" there
// is slot 49. For the card, "20" in the nineteenth pair is 144 + 5 = 149.
TEST_F(DspSettingsTest, PresetStatus)
{
    auto &a = amp();
    struct Case
    {
        const char *name;
        bool card;
        QByteArray data;
        qint16 expected;
        QList<int> set;
    };
    // The amplifier's 50 slots need 14 characters and the card's 150 need 38. A shorter reply
    // gives UNKNOW_PARAMETER_FORMAT but keeps the flags read so far, while one below 7 characters
    // gives 0 and sets none.
    const Case cases[] = {
        {"amplifier", false, "03" + QByteArray(12, '0'), OK, {0, 1}},
        {"last slot of the amplifier", false, QByteArray(12, '0') + "02", OK, {49}},
        {"lower case digits", false, "a0" + QByteArray(12, '0'), OK, {5, 7}},
        {"fewer than 7 characters", false, "03", 0, {}},
        {"shorter than the slots", false, "0300000000000", UNKNOW_PARAMETER_FORMAT, {0, 1}},
        {"amplifier length for the card", true, "03" + QByteArray(12, '0'), UNKNOW_PARAMETER_FORMAT, {0, 1}},
        {"not hexadecimal", false, "0G" + QByteArray(12, '0'), UNKNOW_PARAMETER_FORMAT, {}},
        {"card", true, QByteArray(36, '0') + "20", OK, {149}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answerWith(a, "R000aq" + c.data);
        // Starts with one entry that is true, to show that the old content is dropped. The list
        // has its full size afterwards, even when the read fails.
        QList<bool> flags{true};
        EXPECT_EQ(dsp.ReadPresetStatus(7, c.card, flags), c.expected);
        ASSERT_EQ(flags.size(), c.card ? 150 : 50);
        QList<int> set;
        for (int i = 0; i < flags.size(); ++i) {
            if (flags[i])
                set << i;
        }
        EXPECT_EQ(set, c.set);
    }
    answerWith(a, QByteArrayLiteral("R000ag") + NAK);
    QString name = QStringLiteral("kept");
    // A refused name request is reported as TIME_OUT, not as NACK, and the caller's text stays.
    EXPECT_EQ(dsp.GetPresetName(7, false, 4, name), TIME_OUT);
    EXPECT_EQ(name, QStringLiteral("kept"));
}

// Replies that are valid but too short to carry a value. Such a read may report OK and still leave
// the caller's variables as they were, so they should hold something sensible beforehand.
TEST_F(DspSettingsTest, ShortFrontPanelRepliesAndAFailedNameRead)
{
    auto &a = amp();
    // A nickname reply holding only the flag changes nothing.
    answerWith(a, "R000ab0");
    QString nickname = QStringLiteral("kept");
    bool shown = true;
    EXPECT_EQ(dsp.ReadAmpNickName(7, nickname, shown), OK);
    EXPECT_EQ(nickname, QStringLiteral("kept"));
    EXPECT_TRUE(shown);

    // A lone acknowledgement to a name request leaves the name as it was.
    answerWith(a, QByteArrayLiteral("R000ag") + ACK);
    QString name = QStringLiteral("kept");
    EXPECT_EQ(dsp.GetPresetName(7, false, 4, name), OK);
    EXPECT_EQ(name, QStringLiteral("kept"));

    // Slots 0, 1 and 2 in use; the name of slot 1 never comes: slot 2 is not asked.
    a.clearReceived();
    // 07 is binary 111, which marks slots 0 to 2. The prepared answers are used in order: the
    // status, the first name, then silence for the three tries at the second name.
    answerWith(a, "R000aq07" + QByteArray(12, '0'));
    answerWith(a, "R000agFirst");
    a.dropNext(3, 'x');
    QList<bool> flags;
    QStringList names;
    EXPECT_EQ(dsp.ReadPreset(7, false, flags, names), TIME_OUT);
    // The list has its 50 entries from the start, and names already read are kept when a later one
    // fails.
    ASSERT_EQ(names.size(), 50);
    EXPECT_EQ(names.at(0), QStringLiteral("First"));
    EXPECT_TRUE(names.at(1).isEmpty());
    EXPECT_TRUE(names.at(2).isEmpty());
    EXPECT_EQ(requests(a), (QList<QByteArray>{"00aq0", "00ag000", "00ag001", "00ag001", "00ag001"}));
}

// Here the emulator gives its own answers, so what one call stores is what a later call reads.
TEST_F(DspSettingsTest, PresetsNicknameAndLockLevelThroughTheEmulator)
{
    auto &a = amp();
    QList<bool> flags;
    // The old entry shows that the list is rebuilt: it comes back with 50 empty names, one per
    // slot.
    QStringList names{QStringLiteral("stale")};
    EXPECT_EQ(dsp.ReadPreset(7, false, flags, names), OK);
    EXPECT_EQ(names, QStringList(50, QString()));
    EXPECT_EQ(a.received('x'), 1) << "no slot in use: no name asked";

    EXPECT_EQ(dsp.SavePreset(7, false, 2, QStringLiteral("Warm")), OK);
    EXPECT_EQ(dsp.SavePreset(7, false, 9, QStringLiteral("Bright")), OK);
    EXPECT_EQ(dsp.SavePreset(7, true, 140, QStringLiteral("Card")), OK);
    EXPECT_EQ(dsp.ReadPreset(7, false, flags, names), OK);
    EXPECT_EQ(names.at(2), QStringLiteral("Warm"));
    EXPECT_EQ(names.at(9), QStringLiteral("Bright"));
    // Two of the 50 names are filled. The preset saved to the card with slot 140 does not count
    // here, as card and amplifier are read separately.
    EXPECT_EQ(names.count(QString()), 48);
    EXPECT_EQ(dsp.ReadPreset(7, true, flags, names), OK);
    EXPECT_EQ(names.at(140), QStringLiteral("Card"));
    EXPECT_EQ(dsp.LoadPreset(7, false, 9), OK);
    EXPECT_EQ(a.front().loadedPreset(), 9);
    EXPECT_EQ(dsp.LoadPreset(7, false, 8), NACK) << "an empty slot";

    EXPECT_EQ(dsp.SetAmpNickName(7, QStringLiteral("Bühne links"), false), OK);
    QString nickname;
    // Starts as true because the name was stored with false, so the read has to change it. The ü
    // checks that the single-byte text is converted back as well.
    bool shown = true;
    EXPECT_EQ(dsp.ReadAmpNickName(7, nickname, shown), OK);
    EXPECT_EQ(nickname, QStringLiteral("Bühne links"));
    EXPECT_FALSE(shown);

    QString code = QStringLiteral("4711");
    EXPECT_EQ(dsp.SetAmpProtectionLevel(7, 1, code), OK);
    EXPECT_EQ(a.front().lockCode(), "004711");
    EXPECT_EQ(a.front().lockLevel(), 1);
    dspEvents.lines.clear();
    // Both calls return 0 at once, and the second request waits behind the first. The wait ends
    // with the first event, so the list holds the lock level alone.
    EXPECT_EQ(dsp.ReadAmpProtectionLevelAsync(7), 0);
    EXPECT_EQ(dsp.ReadAmpNickNameAsynk(7), 0) << "sent once the line is free";
    platform::waitUntil([&] { return !dspEvents.lines.isEmpty(); }, 100);
    EXPECT_EQ(dspEvents.lines, QStringList{QStringLiteral("AmpLockLevelArrival 7 1")});
}

// Two codes are used: one already six characters long, and one that is padded to 000013 on its way
// out. Neither form may show up in the log.
TEST_F(DspSettingsTest, TheLockCodeNeverReachesTheLog)
{
    amp();
    QString code = QStringLiteral("987654");
    EXPECT_EQ(dsp.SetAmpProtectionLevel(7, 2, code), OK);
    code = QStringLiteral("13");
    EXPECT_EQ(dsp.SetAmpProtectionLevel(7, 0, code), OK);
    // A copy taken before the nickname call below, which writes the same digits to the log on
    // purpose.
    const QString text = log.text();
    // The literal is split after \x02 because a hexadecimal escape takes in as many hexadecimal
    // digits as follow, and the address 07 would become part of it. The lock level stays readable
    // in front of the six asterisks.
    EXPECT_TRUE(text.contains(QStringLiteral("SentCommand to COM:x : \x02" "07x00am2******"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("00am0******")));
    EXPECT_FALSE(text.contains(QStringLiteral("987654")));
    EXPECT_FALSE(text.contains(QStringLiteral("000013")));
    EXPECT_EQ(dsp.SetAmpNickName(7, QStringLiteral("987654"), true), OK);
    EXPECT_TRUE(log.contains(QStringLiteral("00aa1987654"))) << "only the lock request is masked";
}
