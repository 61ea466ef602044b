// CDspProtocoll end to end: parameters set and read back over UDP on
// loopback against the amplifier emulator, on the real clock.
#include "CDspProtocoll.h"
#include "DspTestSupport.h"
#include "ModelType.h"
#include "TAVOLimiter.h"
#include "Tools.h"
#include "Crc16.h"
#include "ProtocolConst.h"
#include "ProtocolFixture.h"
#include "TestEnv.h"
#include "UdpBus.h"
#include "Wait.h"

#include <functional>
#include <gtest/gtest.h>

using namespace ProtocolConst;

namespace {

// These numbers are the device addresses that every call below passes as its first argument. They
// also stand in the literals the tests compare with: "DspCommonSettingsArrival 21",
// "TAVODspChannelSettingsArrival 22 1" and the loopback address in the SentCommand log line.
// Change them together.
constexpr qint16 R = 21;
constexpr qint16 TAVO = 22;

class DspLinkTest : public UdpLineTest
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside openLine returns from openLine alone. The wrapper makes SetUp
        // stop too, so the lines below do not run on a line that failed to open.
        ASSERT_NO_FATAL_FAILURE(openLine({{R, 21, ampsim::Family::RSeries}, {TAVO, 22, ampsim::Family::TAVO}}));
        // The fixture keeps the protocol object in proto and dsp gets the bare pointer, so this
        // must come before the first call on dsp.
        dsp.SetProtocollClass(proto.get());

        // Each amplifier answers a broadcast status query from its own address,
        // which binds it to its channel.
        QByteArray ret;
        ASSERT_EQ(proto->InviaStringaDiProtocollo('S', 255, "", 0, ret), UNKNOW_RESULT);
        clsProtocolProbe probe(*proto);
        // The status query was not waited for, so its answers are still on the way when it
        // returns. The loop gives both amplifiers up to 2000 ms to be bound to a channel, and a
        // test body starts with both bound or not at all.
        ASSERT_TRUE(platform::waitUntil(
            [&] {
                return probe.channels().FindCommChannelByConnectedDevice(R)
                       && probe.channels().FindCommChannelByConnectedDevice(TAVO);
            },
            2000));
    }
    CDspProtocoll dsp;
};

} // namespace

// Table test: a row writes a value, reads it back and checks it. The lambdas capture the four
// locals by reference and the rows share them, so a check means something only directly after its
// own read.
TEST_F(DspLinkTest, WhatIsSetIsReadBack)
{
    qint32 l = 0;
    double d = 0;
    bool b = false;
    qint16 i = 0;
    struct Case
    {
        const char *name;
        std::function<qint16()> set;
        std::function<qint16()> read;
        std::function<void()> check;
    };
    // Two rows expect something other than what they wrote. A main delay of 2500 is accepted with
    // OK but reads back as 2000, so the value is limited and not refused. A gain of -12.4 reads
    // back as -12, since GetChGain fills a whole number.
    const Case cases[] = {
        {"main delay", [&] { return dsp.SetMainDelay(R, 1500); }, [&] { return dsp.GetMainDelay(R, l); },
         [&] { EXPECT_EQ(l, 1500); }},
        {"main delay beyond its limit", [&] { return dsp.SetMainDelay(R, 2500); },
         [&] { return dsp.GetMainDelay(R, l); }, [&] { EXPECT_EQ(l, 2000); }},
        {"AES3 gain", [&] { return dsp.SetAES3Gain(R, -7.5); }, [&] { return dsp.GetAES3Gain(R, d); },
         [&] { EXPECT_DOUBLE_EQ(d, -7.5); }},
        {"source", [&] { return dsp.SetSourceSelection(R, 2); }, [&] { return dsp.GetSourceSelection(R, i); },
         [&] { EXPECT_EQ(i, 2); }},
        {"phase", [&] { return dsp.SetPhase(R, 1, true); }, [&] { return dsp.GetPhase(R, 1, b); },
         [&] { EXPECT_TRUE(b); }},
        {"channel delay", [&] { return dsp.SetChDelay(R, 1, 12345); }, [&] { return dsp.GetChDelay(R, 1, l); },
         [&] { EXPECT_EQ(l, 12345); }},
        {"limiter on", [&] { return dsp.SetChLimiterOn(R, 0, true); }, [&] { return dsp.GetChLimiterOn(R, 0, b); },
         [&] { EXPECT_TRUE(b); }},
        {"limiter threshold", [&] { return dsp.SetChLimiterThreshold(R, 0, 120); },
         [&] { return dsp.GetChLimiterThreshold(R, 0, l); }, [&] { EXPECT_EQ(l, 120); }},
        {"limiter attack", [&] { return dsp.SetChLimiterAttack(R, 0, 15); },
         [&] { return dsp.GetChLimiterAttack(R, 0, l); }, [&] { EXPECT_EQ(l, 15); }},
        {"limiter decay", [&] { return dsp.SetChLimiterDecay(R, 0, 800); },
         [&] { return dsp.GetChLimiterDecay(R, 0, l); }, [&] { EXPECT_EQ(l, 800); }},
        {"gain", [&] { return dsp.SetChGain(R, 0, -12.4); }, [&] { return dsp.GetChGain(R, 0, l); },
         [&] { EXPECT_EQ(l, -12); }},
        {"damping factor", [&] { return dsp.SetChDampingFactor(R, 0, -1.5); },
         [&] { return dsp.GetChDampingFactor(R, 0, d); }, [&] { EXPECT_DOUBLE_EQ(d, -1.5); }},
        {"damping mode", [&] { return dsp.SetChDampingMode(R, 0, 2); },
         [&] { return dsp.GetChDampingMode(R, 0, l); }, [&] { EXPECT_EQ(l, 2); }},
        {"peak hold", [&] { return dsp.SetChPeakHoldTime(R, 1, 250); },
         [&] { return dsp.GetChPeakHoldTime(R, 1, l); }, [&] { EXPECT_EQ(l, 250); }},
        {"peak decay", [&] { return dsp.SetChPeakDecayTime(R, 1, 1750); },
         [&] { return dsp.GetChPeakDecayTime(R, 1, l); }, [&] { EXPECT_EQ(l, 1750); }},
        {"band active", [&] { return dsp.SetChEqActive(R, 0, 3, true); },
         [&] { return dsp.GetChEqActive(R, 0, 3, b); }, [&] { EXPECT_TRUE(b); }},
        {"band type", [&] { return dsp.SetChEqType(R, 0, 3, 4); }, [&] { return dsp.GetChEqType(R, 0, 3, l); },
         [&] { EXPECT_EQ(l, 4); }},
        {"band frequency", [&] { return dsp.SetChEqFreq(R, 0, 3, 1000); },
         [&] { return dsp.GetChEqFreq(R, 0, 3, l); }, [&] { EXPECT_EQ(l, 1000); }},
        {"band Q", [&] { return dsp.SetChEqQ(R, 0, 3, 4.3); }, [&] { return dsp.GetChEqQ(R, 0, 3, d); },
         [&] { EXPECT_DOUBLE_EQ(d, 4.3); }},
        {"band gain", [&] { return dsp.SetChEqGain(R, 1, 15, -3.5); }, [&] { return dsp.GetChEqGain(R, 1, 15, d); },
         [&] { EXPECT_DOUBLE_EQ(d, -3.5); }},
        {"crossover active", [&] { return dsp.SetChXOverActive(R, 1, 1, true); },
         [&] { return dsp.GetChXOverActive(R, 1, 1, b); }, [&] { EXPECT_TRUE(b); }},
        {"crossover alignment", [&] { return dsp.SetChXOverAlignment(R, 1, 1, 2); },
         [&] { return dsp.GetChXOverAlignment(R, 1, 1, l); }, [&] { EXPECT_EQ(l, 2); }},
        {"crossover slope", [&] { return dsp.SetChXOverSlope(R, 1, 0, 24); },
         [&] { return dsp.GetChXOverSlope(R, 1, 0, l); }, [&] { EXPECT_EQ(l, 24); }},
        {"crossover cut-off", [&] { return dsp.SetChXOverCutOff(R, 1, 0, 1000); },
         [&] { return dsp.GetChXOverCutOff(R, 1, 0, l); }, [&] { EXPECT_EQ(l, 1000); }},
    };
    for (const Case &c : cases) {
        // The row's name is added to the failure messages in this scope. The EXPECT forms let the
        // remaining rows run after a failure.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.set(), OK);
        EXPECT_EQ(c.read(), OK);
        c.check();
    }
    // The two channels keep their own values.
    EXPECT_EQ(dsp.SetChDelay(R, 0, 100), OK);
    // Channel 1 still holds the 12345 of the "channel delay" row, while l holds 1000 from the last
    // row. A write landing on the wrong channel would show as 100, and a read that left l alone as
    // 1000.
    EXPECT_EQ(dsp.GetChDelay(R, 1, l), OK);
    EXPECT_EQ(l, 12345);
    // The count covers 'x' requests, so the broadcast 'S' query from SetUp does not disturb it.
    EXPECT_EQ(bus.amplifier(TAVO)->received('x'), 0) << "every request went to its amplifier's address only";
}

// Looks past the return codes at the raw text the emulated processor stored. The key is the
// parameter code, then the index where there is one, then the channel: "040200" is code 04, band
// 2, channel 0.
TEST_F(DspLinkTest, TavoSettingsReachTheProcessor)
{
    ampsim::Amplifier &tavo = *bus.amplifier(TAVO);
    EXPECT_EQ(dsp.SetTAVOChGain(TAVO, 0, -6), OK);
    EXPECT_EQ(dsp.SetTAVOChDelay(TAVO, 0, 480000), OK);
    EXPECT_EQ(dsp.SetChEqFloatGain(TAVO, 0, 2, -3.5), OK);
    EXPECT_EQ(dsp.SetTAVOChXOverCutOff(TAVO, 0, 1, 120), OK);
    // The gain travels in tenths as a 32-bit two's complement number: -6 becomes -60, which is
    // FFFFFFC4. The delay goes unscaled, 480000 being hexadecimal 75300, while the band gain and
    // the cut-off are stored as floats.
    EXPECT_EQ(tavo.dsp().value("04", "8500"), QByteArray("FFFFFFC4"));
    EXPECT_EQ(tavo.dsp().value("04", "8100"), QByteArray("00075300"));
    EXPECT_EQ(tavo.dsp().value("04", "040200"), crc16::floatToHexAscii(-3.5f));
    EXPECT_EQ(tavo.dsp().value("04", "430100"), crc16::floatToHexAscii(120.0f));

    // An R-series amplifier has no TAVO processor: refused on each of the three tries.
    EXPECT_EQ(dsp.SetTAVOChGain(R, 0, -6), NACK);
    EXPECT_EQ(bus.amplifier(R)->received('x'), 3);
    // The log line ends with the parameter as it was sent: code 85, channel 00 and the same
    // FFFFFFC4 as above.
    EXPECT_TRUE(log.contains(QStringLiteral("SetTAVOParameter Fallito invio del parametro   : 8500FFFFFFC4")));
}

TEST_F(DspLinkTest, RefusalsAndTheLocalEditingStatus)
{
    ampsim::Amplifier &amp = *bus.amplifier(R);
    qint32 l = 0;
    EXPECT_EQ(dsp.SetMainDelay(R, 300), OK);
    // 21 is the ASCII code NAK, so the amplifier refuses the next set. Restoring 6, ACK, ends the
    // refusals before the value is read back.
    amp.setAckByte(21);
    EXPECT_EQ(dsp.SetMainDelay(R, 900), NACK);
    amp.setAckByte(6);
    EXPECT_EQ(dsp.GetMainDelay(R, l), OK);
    EXPECT_EQ(l, 300) << "a refused value is not kept";

    // 5 is binary 101: bit 0 stands for channel 1, bit 1 for channel 2 and bit 2 for the common
    // part. The three variables start with the opposite of what is expected, so a flag that was
    // not written would fail.
    amp.dsp().setLocalEditingFlags(5);
    bool ch1 = false, ch2 = true, common = false;
    EXPECT_EQ(dsp.GetLocalEditingStatus(R, ch1, ch2, common), OK);
    EXPECT_TRUE(ch1);
    EXPECT_FALSE(ch2);
    EXPECT_TRUE(common);

    // A payload that holds no number.
    ampsim::Fault f;
    // The fault swaps the reply's content for a G reply whose value, 0x1F, is not accepted as a
    // number. It is queued for one 'x' request, and the error is reported from that reply without
    // a second try.
    f.replaceParams = true;
    f.params = "R003G0x1F";
    amp.queueFault(f, 'x');
    // 42 marks the variable, so the last check shows that a failed read leaves the caller's value
    // alone.
    l = 42;
    EXPECT_EQ(dsp.GetMainDelay(R, l), UNKNOW_PARAMETER_FORMAT);
    EXPECT_EQ(l, 42);
}

namespace {

// Builds the configuration that is sent and later compared. The model is applied first and the
// single values are set on top of it. They differ per block, a delay in channel 1 and a gain in
// channel 2, so mixed-up blocks would not compare equal. Item counts from 1.
std::shared_ptr<DSPConfig> linkConfig()
{
    auto config = std::make_shared<DSPConfig>();
    ModelType model;
    model.InitializeByRealModel(Real_Device_Model::REAL_MODEL_R3_DSP_Amplifier);
    config->InitializeDspSettings(model);
    config->setMainDelay(640);
    config->setAes3Gain(-2.5);
    config->ChannelsSettings()->Item(1)->setDelay(1200);
    config->ChannelsSettings()->Item(2)->setGain(-9);
    return config;
}

} // namespace

TEST_F(DspLinkTest, WholeConfigurationsGoOutAndComeBack)
{
    Tools tools;
    const auto config = linkConfig();
    auto bar = std::make_shared<FakeProgressBar>();
    EXPECT_EQ(dsp.SetAllDspParams(R, *config, bar), OK);
    // One step per block: the common one and the two channels.
    EXPECT_EQ(bar->value, 3);

    std::shared_ptr<DSPConfig> back;
    EXPECT_EQ(dsp.ReadAllDSPSettings(R, back), OK);
    ASSERT_TRUE(back);
    // Comparing the protocol text covers whatever the block carries on the line, with no list of
    // fields to keep up to date here.
    EXPECT_EQ(tools.GetGlobalProtocolString(*back), tools.GetGlobalProtocolString(*config));
    for (qint32 ch : {1, 2}) {
        EXPECT_EQ(tools.GetChannelProtocolString(*back->ChannelsSettings()->Item(ch)),
                  tools.GetChannelProtocolString(*config->ChannelsSettings()->Item(ch)))
            << ch;
    }

    // The same blocks asked without waiting come back as events.
    DspEvents events;
    // Attached only now, so that lines starts empty and the first entry belongs to the request
    // that follows.
    events.attach(dsp);
    dsp.ReadDspSettingsAsinck(R, 0);
    ASSERT_TRUE(platform::waitUntil([&] { return !events.lines.isEmpty(); }, 2000));
    EXPECT_EQ(events.lines.first(), QStringLiteral("DspCommonSettingsArrival 21"));
    EXPECT_EQ(events.common->MainDelay(), 640);
    dsp.ReadDspSettingsAsinck(R, 2);
    // The list is not cleared between the two reads, so the second event shows as a size of 2 and
    // stands at index 1.
    ASSERT_TRUE(platform::waitUntil([&] { return events.lines.size() == 2; }, 2000));
    EXPECT_EQ(events.lines.at(1), QStringLiteral("DspChannelSettingsArrival 21 2"));
    EXPECT_DOUBLE_EQ(events.channel->Gain(), -9);

    // A TAVO channel: channel, limiter and equalizer blocks.
    auto tavo = std::make_shared<TAVOChannelSetting>();
    ModelType model;
    model.InitializeByRealModel(Real_Device_Model::REAL_MODEL_TAVO);
    tavo->SetFilterType(model);
    tavo->setDelay(9600);
    tavo->TAVOLimiter()->ClipLimiter()->setThreshold(42);
    EXPECT_EQ(dsp.SetAllTAVOParams(TAVO, *tavo, nullptr), OK);
    // The selector picks the block: 1 the channel, 3 its limiters, 4 its equalizer. The event text
    // ends in 1 for all three rows, because selectors 3 and 4 also report channel 1.
    const struct
    {
        qint16 selector;
        const char *event;
    } reads[] = {{1, "TAVODspChannelSettingsArrival 22 1"},
                 {3, "TAVODspChannelLimiterSettingsArrival 22 1"},
                 {4, "TAVODspChannelEqSettingsArrival 22 1"}};
    for (const auto &r : reads) {
        // Without clearing, the wait would end at once on the previous round's line, and the old
        // object could pass for the new one.
        events.lines.clear();
        events.tavo.reset();
        dsp.ReadTAVOSettingsAsinck(TAVO, r.selector);
        ASSERT_TRUE(platform::waitUntil([&] { return !events.lines.isEmpty(); }, 2000)) << r.event;
        EXPECT_EQ(events.lines, QStringList{QLatin1String(r.event)});
        ASSERT_TRUE(events.tavo);
        // The comparison is limited to the block that was asked for in this round.
        switch (r.selector) {
        case 1: EXPECT_EQ(tools.GetTAVOChannelProtocolString(*events.tavo), tools.GetTAVOChannelProtocolString(*tavo)); break;
        case 3: EXPECT_FLOAT_EQ(events.tavo->TAVOLimiter()->ClipLimiter()->Threshold(), 42.0f); break;
        default:
            EXPECT_EQ(tools.GetTAVOChannelEqProtocolString(*events.tavo->Equalizer()),
                      tools.GetTAVOChannelEqProtocolString(*tavo->Equalizer()));
        }
    }
}

TEST_F(DspLinkTest, MemoryCellsFrontPanelAndTavoSetters)
{
    ampsim::Amplifier &amp = *bus.amplifier(R);
    DspEvents events;
    events.attach(dsp);

    // Limiter readings of both channels in one request.
    const int cells[] = {310, 315, 316, 566, 571, 572};
    const int values[] = {-31, 250, 12, 0, 75, -3};
    for (int i = 0; i < 6; ++i)
        amp.dsp().setCell(cells[i], static_cast<quint16>(values[i]));
    EXPECT_EQ(dsp.GetAllDspLimiterParamAsinck(R), UNKNOW_RESULT);
    ASSERT_TRUE(platform::waitUntil([&] { return !events.lines.isEmpty(); }, 2000));
    EXPECT_EQ(events.lines.first(), QStringLiteral("DspLimiterParametersArrival 21 -3.1 250 1.2 0 75 -0.3"));

    // The 32 bands written at once and asked back.
    events.lines.clear();
    // The gains rise from -15 in steps of 0.9375 up to 14.0625, so the 32 bands have different
    // values and a shifted band would be noticed.
    QList<double> gains;
    for (int i = 0; i < 32; ++i)
        gains << -15 + i * 0.9375;
    EXPECT_EQ(dsp.SetDspEqBandsGainAsynck(R, 2, gains), OK);
    EXPECT_EQ(dsp.SetDspEqBandsByPass(R, 2, true), UNKNOW_RESULT);
    // 734 is 512 + 222, the bypass cell of channel 2. The bypass request was not waited for, so
    // the test looks at the emulator until the write has landed.
    ASSERT_TRUE(platform::waitUntil([&] { return amp.dsp().cell(734) == 1; }, 2000));
    // The condition itself makes the request and repeats it until the call returns UNKNOW_RESULT,
    // the value the unwaited limiter request gave above.
    ASSERT_TRUE(platform::waitUntil([&] { return dsp.GetDspEqBandsGainAsynck(R, 2) == UNKNOW_RESULT; }, 2000));
    ASSERT_TRUE(platform::waitUntil([&] { return !events.lines.isEmpty(); }, 2000));
    ASSERT_EQ(events.gains.size(), 32);
    // The event delivers gains rounded to one decimal, an error of up to 0.05, and the 16-bit cell
    // adds a little more. Band index 4, for instance, is -11.25 and can come back as -11.2 or
    // -11.3.
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(events.gains[i], gains[i], 0.051) << i;

    // Front panel.
    EXPECT_EQ(dsp.SetAmpNickName(R, QStringLiteral("FOH left"), true), OK);
    events.lines.clear();
    EXPECT_EQ(dsp.ReadAmpNickNameAsynk(R), 0);
    ASSERT_TRUE(platform::waitUntil([&] { return !events.lines.isEmpty(); }, 2000));
    EXPECT_EQ(events.lines.first(), QStringLiteral("AmpNickNameArrival 21 [FOH left] 1"));
    EXPECT_EQ(dsp.SavePreset(R, true, 12, QStringLiteral("Matinee")), OK);
    QList<bool> flags;
    QStringList names;
    EXPECT_EQ(dsp.ReadPreset(R, true, flags, names), OK);
    EXPECT_EQ(names.at(12), QStringLiteral("Matinee"));
    // The code has to be a variable, because SetAmpProtectionLevel hands the padded form back
    // through it. The five digits go out as six, 031415, and that is the form the log must not
    // show.
    QString code = QStringLiteral("31415");
    EXPECT_EQ(dsp.SetAmpProtectionLevel(R, 0, code), OK);
    EXPECT_EQ(amp.front().lockCode(), "031415");
    EXPECT_FALSE(log.contains(QStringLiteral("031415")));
    EXPECT_TRUE(log.contains(QStringLiteral("SentCommand to IP127.0.0.21:x : ")));

    // TAVO setters land in the processor's parameters.
    ampsim::Amplifier &tavo = *bus.amplifier(TAVO);
    // C10400 is code C1, limiter 4, channel 0, and 1000 is hexadecimal 3E8. The float setters
    // store IEEE single precision text: 7.5 is 40F00000 and -1 is BF800000.
    EXPECT_EQ(dsp.SetTavoChLimiterThreshold(TAVO, 0, 4, 1000), OK);
    EXPECT_EQ(dsp.SetTavoChSafeMode(TAVO, 0, true), OK);
    EXPECT_EQ(dsp.SetTavoChSpeakerModeEMBl(TAVO, 0, 7.5f), OK);
    EXPECT_EQ(dsp.SetTavoChSpareParam(TAVO, 0, 3, -1.0f), OK);
    EXPECT_EQ(dsp.SetTAVOChEqParams(TAVO, 0, 2, 1, 0, 0.5, 0, 0), OK);
    EXPECT_EQ(tavo.dsp().value("04", "C10400"), QByteArray("000003E8"));
    EXPECT_EQ(tavo.dsp().value("04", "8700"), QByteArray("00000001"));
    EXPECT_EQ(tavo.dsp().value("04", "9E00"), QByteArray("40F00000"));
    EXPECT_EQ(tavo.dsp().value("04", "BF0300"), QByteArray("BF800000"));
    // The equalizer parameters of a band go to target 03, unlike the 04 of the other setters here.
    // The value is five floats of eight digits in argument order: 1, 0, 0.5, 0, 0.
    EXPECT_EQ(tavo.dsp().value("03", "060200"), QByteArray("3F800000000000003F0000000000000000000000"));
}
