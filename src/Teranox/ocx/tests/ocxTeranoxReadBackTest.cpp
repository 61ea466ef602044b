// Settings read-backs end to end, driven by the poll of the serial line: a
// change made on an emulated amplifier shows in its status checksums, the
// decoder queues the block reads, and the replies are either taken into the
// record or answered with the stored values. A setting made here holds the
// comparison off for its grace; a TAVO amplifier is asked for its
// information text until the text has arrived.
#include "DspFixture.h"
#include "DspTestSupport.h"
#include "TavoBlocks.h"
#include "TavoFixture.h"
#include "Tools.h"

#include <array>

namespace {

const QString COM = QStringLiteral("COM:");

// The amplifier reports from its state, is switched on and is served by the
// serial channel, as after its first answer.
void goLive(ampsim::Amplifier &amp, clsProtocol &proto)
{
    amp.live().enabled = true;
    amp.state().power = true;
    clsProtocolProbe(proto).channels().AssociateDeviceToCommChannel(COM, amp.id());
}

// Poll ticks of the serial line, each followed by the time its reply needs.
void pollLine(ocxTeranox &control, platform::FakeClock &clock, int ticks)
{
    for (int i = 0; i < ticks; ++i) {
        ocxTeranoxProbe(control).pollTick(COM);
        clock.advance(50);
        platform::processPendingEvents();
    }
}

// The 'x' requests since the last settle() whose parameters begin with `start`.
QList<QByteArray> xRequests(const QList<ampsim::Request> &sent, const QByteArray &start)
{
    QList<QByteArray> out;
    for (const ampsim::Request &r : sent) {
        if (r.command == 'x' && r.params.startsWith(start))
            out.append(r.params);
    }
    return out;
}

// ---- R-series DSP ------------------------------------------------------------------------

class DspReadBackTest : public dsptest::DspControlTest
{
protected:
    void SetUp() override
    {
        DspControlTest::SetUp();
        clock->advance(200000);
        amp->state().hasDsp = true;
        goLive(*amp, proto());
        // The first statuses: the amplifier's blocks are read and taken over.
        pollLine(*control, *clock, 40);
        settleAll();
    }
    QList<QByteArray> blockReads() const { return xRequests(sent(), "03C"); }
    QList<QByteArray> parameterSets() const { return xRequests(sent(), "03H"); }
};

TEST_F(DspReadBackTest, TheFirstBlocksAreTakenOverAndThenAgreeWithTheAmplifier)
{
    const Tools tools;
    EXPECT_EQ(stored().CalculateCrc(), tools.CalculateCrc16(emulatedBlock(0)));
    EXPECT_EQ(storedChannel(1).CalculateCrc(), tools.CalculateCrc16(emulatedBlock(1)));
    EXPECT_EQ(storedChannel(2).CalculateCrc(), tools.CalculateCrc16(emulatedBlock(2)));
    EXPECT_TRUE(stored().Initialized());
    pollLine(*control, *clock, 40);
    EXPECT_TRUE(blockReads().isEmpty()) << "the checksums agree: nothing more is read";
    EXPECT_GT(amp->received('S'), 0);
}

TEST_F(DspReadBackTest, AChangeTheAmplifierCountedIsTakenOneItDidNotIsUndone)
{
    // Changed on the amplifier's panel, its DSP counter ahead of the record's.
    amp->dsp().set("03", "8100", "0064"); // channel 1 delay 100
    amp->live().dspCounter = static_cast<quint16>(stored().Counter() + 1);
    pollLine(*control, *clock, 40);
    EXPECT_EQ(blockReads(), QList<QByteArray>{"03C00"}) << "channel 1 only";
    EXPECT_EQ(storedChannel(1).Delay(), 100);
    EXPECT_EQ(dspEvents.count(QStringLiteral("DspStatusChanged 4")), 1);
    EXPECT_EQ(dspEvents.count(QStringLiteral("RealignDSPSetting")), 0);
    EXPECT_TRUE(parameterSets().isEmpty());

    // Changed again without counting it: the stored value goes back out.
    settleAll();
    amp->dsp().set("03", "8100", "00C8");
    pollLine(*control, *clock, 40);
    EXPECT_EQ(parameterSets(), QList<QByteArray>{"03H81000064"});
    EXPECT_EQ(dsptest::blockNumber(emulatedBlock(1), 12), 100);
    EXPECT_EQ(storedChannel(1).Delay(), 100) << "the record is the reference";
    EXPECT_EQ(dspEvents.list, (QStringList{QStringLiteral("RealignDSPSetting 4 1"),
                                           QStringLiteral("RealignDSPSettingEnded 4 1")}));
}

TEST_F(DspReadBackTest, ASettersStampHoldsTheComparisonOffForItsGrace)
{
    const quint16 before = static_cast<quint16>(storedChannel(1).CalculateCrc());
    double delay = 480;
    ASSERT_EQ(control->SetDSPChDelay(dsptest::kId, 1, delay), true);
    // The amplifier still reports the old checksum for a moment.
    amp->live().checksum[0] = before;
    settleAll();
    pollLine(*control, *clock, 20); // one second
    EXPECT_TRUE(blockReads().isEmpty()) << "within 1500 ms of the setting";
    clock->advance(600);
    pollLine(*control, *clock, 10);
    EXPECT_EQ(blockReads().value(0), QByteArray("03C00")) << "channel 1";
    EXPECT_EQ(storedChannel(1).Delay(), 480) << "the read-back realigns; the setting stands";
}

// ---- TAVO --------------------------------------------------------------------------------

class TavoReadBackTest : public TavoTest
{
protected:
    void SetUp() override
    {
        TavoTest::SetUp();
        clock->advance(200000);
        goLive(*amp, proto());
    }
    QList<QByteArray> blockReads() const { return xRequests(sent(), "04C"); }
};

TEST_F(TavoReadBackTest, TheInformationTextIsAskedUntilItArrives)
{
    EXPECT_TRUE(record(kId).strInformation.isEmpty());
    pollLine(*control, *clock, 40);
    EXPECT_EQ(amp->received('I'), 1);
    EXPECT_EQ(record(kId).strInformation, QString::fromLatin1(amp->state().information));
    pollLine(*control, *clock, 40);
    EXPECT_EQ(amp->received('I'), 1) << "the record holds the text now";
}

TEST_F(TavoReadBackTest, ALimiterBlockChangedAtTheAmplifierIsTaken)
{
    pollLine(*control, *clock, 40);
    settle();
    pollLine(*control, *clock, 40);
    ASSERT_TRUE(blockReads().isEmpty()) << "after the first read-backs the blocks agree";

    const std::shared_ptr<TAVOLimiters> changed = stored().TAVOLimiter()->Clone();
    changed->ClipLimiter()->setThreshold(90);
    amp->dsp().setBlock("limiters", Tools().GetTAVOChannelLimProtocolString(*changed));
    amp->live().changeCounter = static_cast<quint16>(record(kId).lngChangeCounter + 1);
    settle();
    pollLine(*control, *clock, 40);
    EXPECT_EQ(blockReads(), QList<QByteArray>{"04C03"});
    EXPECT_EQ(stored().TAVOLimiter()->ClipLimiter()->Threshold(), 90.0f);
    EXPECT_TRUE(tavoSets().isEmpty()) << "taken, not answered";
    EXPECT_EQ(stored().CalculateLimitersCrc(), Tools().CalculateCrc16(amp->dsp().block("limiters")));
}

// A loudspeaker model as the amplifier's parameters list it: sound speed,
// medium density, reference SPL, Re, Sd, reference efficiency; Cms, Mms,
// Rms, Bl; Cmes, Lces, Res.
using LoudspeakerValues = std::array<float, 13>;

LoudspeakerValues valuesOf(const SpeakerModel &m)
{
    const auto &em = *m.ElettroMechanical();
    const auto &el = *m.Elettrical();
    return {m.SoundSpeed(), m.RoMediumDensity(), m.RefSpl(), m.Re(), m.Sd(), m.RefEffNo(), em.Cms(),
            em.Mms(),       em.Rms(),            em.Bl(),    el.Cmes(), el.Lces(), el.Res()};
}

TEST_F(TavoReadBackTest, TheFirstChannelBlockBringsTheLoudspeakersTheAmplifierHolds)
{
    // Neither model is the program's starting one, and they differ from
    // each other: a block not read, or read into the wrong model, shows.
    const LoudspeakerValues woofer = {343, 1.204f, 97, 5.3f, 0.0881f, 1.6f, 0.00018f, 0.105f, 2.4f, 19.8f,
                                      0.000267830f, 0.0705672f, 163.35f};
    const LoudspeakerValues driver = {341, 1.19f, 95, 5.6f, 0.0855f, 1.4f, 0.00017f, 0.11f, 2.9f, 20.5f,
                                      0.000261749f, 0.0714425f, 144.914f};
    const auto set = [this](int firstId, const LoudspeakerValues &model) {
        for (int i = 0; i < static_cast<int>(model.size()); ++i) {
            const QByteArray address = QByteArray::number(firstId + i, 16).toUpper() + "00";
            amp->dsp().set("04", address, *ampsim::tavoValueText(firstId + i, model[i]));
        }
    };
    set(149, woofer);
    set(162, driver);

    pollLine(*control, *clock, 40);
    settle();
    pollLine(*control, *clock, 40);
    ASSERT_TRUE(blockReads().isEmpty()) << "after the first read-backs the blocks agree";
    EXPECT_TRUE(tavoSets().isEmpty()) << "taken, not answered";

    EXPECT_EQ(valuesOf(*stored().SpeakerMode()), woofer);
    EXPECT_EQ(valuesOf(*stored().PhysicalSpeakerMode()), driver);
    EXPECT_EQ(stored().CalculateCrc(), Tools().CalculateCrc16(amp->dsp().block("channel")));
    // What the TAVO window shows of the virtual loudspeaker is derived from
    // the model read, not left from the program's starting one.
    TAVOChannelSetting derived;
    derived.SpeakerMode()->setSd(woofer[4]);
    derived.SpeakerMode()->setRe(woofer[3]);
    derived.SpeakerMode()->setSoundSpeed(woofer[0]);
    derived.SpeakerMode()->setRoMediumDensity(woofer[1]);
    derived.SpeakerMode()->ElettroMechanical()->setCms(woofer[6]);
    derived.SpeakerMode()->ElettroMechanical()->setMms(woofer[7]);
    derived.SpeakerMode()->ElettroMechanical()->setRms(woofer[8]);
    derived.SpeakerMode()->ElettroMechanical()->setBl(woofer[9]);
    Tools().CalculateThieleSmall(derived);
    const ThieleSmallLSParams &want = *derived.SpeakerMode()->ThieleSmall();
    const ThieleSmallLSParams &got = *stored().SpeakerMode()->ThieleSmall();
    EXPECT_NEAR(got.Fs(), 36.6, 0.1);
    EXPECT_EQ(got.Fs(), want.Fs());
    EXPECT_EQ(got.Qes(), want.Qes());
    EXPECT_EQ(got.Qms(), want.Qms());
    EXPECT_EQ(got.Qts(), want.Qts());
    EXPECT_EQ(got.Vas(), want.Vas());
}

TEST_F(TavoReadBackTest, ASettersStampHoldsTheComparisonOffForItsGrace)
{
    pollLine(*control, *clock, 40);
    double delay = 12;
    ASSERT_EQ(control->SetTAVOChDelay(kId, 1, delay), std::optional<bool>(true));
    // The channel block's checksum the amplifier reports differs from the
    // stored one until the amplifier has taken the setting.
    amp->live().checksum[0] = static_cast<quint16>(stored().CalculateCrc() ^ 1);
    settle();
    pollLine(*control, *clock, 20); // one second
    EXPECT_TRUE(blockReads().isEmpty()) << "within 1500 ms of the setting";
    clock->advance(600);
    pollLine(*control, *clock, 10);
    EXPECT_EQ(blockReads().value(0), QByteArray("04C00")) << "the channel block";
}

TEST_F(TavoReadBackTest, AStoredBlockChangedHereIsComparedAsItIsNow)
{
    pollLine(*control, *clock, 40);
    settle();
    pollLine(*control, *clock, 40);
    ASSERT_TRUE(blockReads().isEmpty()) << "after the first read-backs the blocks agree";

    // Changed here and taken by the amplifier: both checksums move on, and
    // the stored one is not the one of the block as it was.
    const qint32 before = stored().CalculateCrc();
    double delay = 12;
    ASSERT_EQ(control->SetTAVOChDelay(kId, 1, delay), std::optional<bool>(true));
    settle();
    ASSERT_NE(stored().CalculateCrc(), before);
    clock->advance(2000);
    pollLine(*control, *clock, 40);
    EXPECT_TRUE(blockReads().isEmpty());

    // And a difference that shows only now is still found.
    amp->live().checksum[0] = static_cast<quint16>(stored().CalculateCrc() ^ 1);
    settle();
    pollLine(*control, *clock, 20);
    EXPECT_EQ(blockReads().value(0), QByteArray("04C00"));
}

} // namespace
