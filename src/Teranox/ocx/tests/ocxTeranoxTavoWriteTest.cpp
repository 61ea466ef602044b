// The whole-channel write: the stored configuration it leaves, the three
// block writes to the emulator's TAVO blocks, and the value-by-value write
// when they fail, with its order, progress and stop for a silent amplifier.
#include "IProgressBar.h"
#include "TavoFixture.h"
#include "Tools.h"

namespace {

// Runs RealignTAVOSettings against an emulated amplifier and compares what the amplifier received,
// what the record stored and how far the progress bar got. The fixture prepares one preset that
// each test passes to the write. Faults on the emulator choose the path: with none the three
// blocks go through, with the block tries refused the write falls back to single values. The
// progress recorder is also a hook, because its callback runs inside the write and can change the
// emulator between two steps.
class Progress : public IProgressBar
{
public:
    void setMax(qint32 v) override { max = v; }
    void setMin(qint32 v) override { min = v; }
    qint32 Value() const override { return value; }
    void setValue(qint32 v) override
    {
        value = v;
        if (onValue)
            onValue(v);
    }
    void setVisible(bool v) override { visible = v; }

    // Starting at -1 tells a bar that was never touched from one set to 0.
    qint32 max = -1;
    qint32 min = -1;
    qint32 value = -1;
    bool visible = false;
    std::function<void(qint32)> onValue;
};

} // namespace

class TavoWriteTest : public TavoTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the lines below already use its control and the
        // record of kId.
        TavoTest::SetUp();
        // As the host applies a preset.
        control->setLoadingPreset(true);
        control->SetSafe(kId, true);
        preset = std::make_shared<TAVOChannelSetting>();
        preset->SetFilterType(*record(kId).deviceModel);
        // The values differ from one another, so one that lands in the wrong field shows up in the
        // comparisons.
        preset->setDelay(4321);
        preset->setPresetTag(77);
        preset->TAVOLimiter()->CurrentLimiter()->setThreshold(2.5f);
        preset->TAVOLimiter()->PowerLimiter()->setThreshold(3.5f);
        preset->Equalizer()->Item(4)->setGain(-4.5);
    }
    // Every block write refused, three tries each: the value-by-value write follows.
    void refuseBlocks()
    {
        // The faults are queued rather than set for good, so the single values that follow are
        // answered again.
        for (int i = 0; i < 3; ++i)
            amp->queueFault(silence(), 'x');
    }

    std::shared_ptr<TAVOChannelSetting> preset;
    std::shared_ptr<Progress> progress = std::make_shared<Progress>();
};

TEST_F(TavoWriteTest, ThreeBlocksCarryTheWholeChannel)
{
    control->RealignTAVOSettings(kId, *preset, progress);
    QByteArray blocks;
    // Requests are joined in the order sent, so a repeated, extra or misplaced one changes the
    // string.
    for (const ampsim::Request &r : sent())
        blocks += r.params.left(5) + ' ';
    EXPECT_EQ(blocks, "04j02 04j03 04j04 ");
    Tools tools;
    // The expected text is built from the host's preset, not from the stored copy, so a value lost
    // on the way to the amplifier shows.
    EXPECT_EQ(amp->dsp().block("channel"), tools.GetTAVOChannelProtocolString(*preset));
    EXPECT_EQ(amp->dsp().block("limiters"), tools.GetTAVOChannelLimProtocolString(*preset->TAVOLimiter()));
    EXPECT_EQ(amp->dsp().block("equalizer"), tools.GetTAVOChannelEqProtocolString(*preset->Equalizer()));
    EXPECT_EQ(probe().trasmissionState(), 1);
    EXPECT_EQ(progress->max, 3);
    EXPECT_EQ(progress->value, 3);

    // The stored configuration: one channel, a copy of the preset, all three blocks initialised.
    const auto &config = *record(kId).objTAVOConfig;
    ASSERT_EQ(config.Count(), 1);
    // This compares pointers: equal ones would mean that the record shares the host's object.
    EXPECT_NE(config.Item(1), preset);
    EXPECT_EQ(stored().Delay(), 4321);
    EXPECT_EQ(stored().PresetTag(), 77);
    EXPECT_TRUE(stored().Initialized());
    EXPECT_TRUE(stored().TAVOLimiter()->Initialized());
    EXPECT_TRUE(stored().Equalizer()->Initialized());
    preset->setDelay(1);
    EXPECT_EQ(stored().Delay(), 4321) << "the host's object stays the host's";
}

TEST_F(TavoWriteTest, OffLineTheConfigurationIsStoredAndNothingSent)
{
    control->setOnLine(false);
    // With a channel already in the record, a count of 1 afterwards shows that the write does not
    // add a second one.
    record(kId).objTAVOConfig.edit().Append(std::make_shared<TAVOChannelSetting>());
    control->RealignTAVOSettings(kId, *preset, progress);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(record(kId).objTAVOConfig->Count(), 1);
    EXPECT_EQ(stored().Delay(), 4321);
    // Storing alone counts as success off line: the state is the same 1 as after a complete block
    // write.
    EXPECT_EQ(probe().trasmissionState(), 1);
}

TEST_F(TavoWriteTest, AnAmplifierKnownSilentGetsNothingAndTheFailureIsReported)
{
    record(kId).intConnected = 0;
    control->RealignTAVOSettings(kId, *preset, progress);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(stored().Delay(), 4321) << "stored all the same";
    EXPECT_TRUE(stored().Equalizer()->Initialized());
    EXPECT_EQ(probe().trasmissionState(), 4);
    // The host does not see the internal 4; TrasmissionStatus gives it as 2.
    EXPECT_EQ(control->TrasmissionStatus(), 2);
    EXPECT_EQ(logLines(QStringLiteral("RealignTAVOSettings - Device 7: the amplifier does not answer, nothing written")).size(), 1);
    EXPECT_EQ(progress->value, -1) << "the progress bar is not touched";
}

TEST_F(TavoWriteTest, FailedBlocksAreFollowedByEveryValueInOrder)
{
    refuseBlocks();
    control->RealignTAVOSettings(kId, *preset, progress);
    const QList<QByteArray> sets = tavoSets();
    QStringList order;
    // The last eight characters are the value. For the delay of 4321, hex 10E1, cutting them
    // leaves 8100.
    for (const QByteArray &s : sets)
        order.append(QString::fromLatin1(s.left(s.size() - 8))); // id, index, channel
    // The channel's values; the crossover and band values follow them.
    ASSERT_GE(order.size(), 59);
    // The C entries go out grouped by index: C0, C1, C4 and C5 for 00 to 03, then C0, C1 and C3
    // for 04.
    EXPECT_EQ(order.mid(0, 59),
              (QStringList{"8100", "8600", "8000", "8500", "9100", "9000", "9200", "9400", "9300", "9F00", "A000",
                           "A100", "9E00", "9B00", "9C00", "9D00", "9500", "9600", "9700", "9800", "9900", "9A00",
                           "C00000", "C10000", "C40000", "C50000", "C00100", "C10100", "C40100", "C50100",
                           "C00200", "C10200", "C40200", "C50200", "C00300", "C10300", "C40300", "C50300",
                           "C00400", "C10400", "C30400", "8400", "8200", "8300", "AC00", "AD00", "AE00", "A800",
                           "AB00", "A900", "AA00", "A600", "A500", "A200", "A300", "A700", "A400", "8800", "8900"}));
    EXPECT_EQ(kept("8100"), hex8(4321));
    // The two halves together pin the rounding to the even neighbour: rounding up would give 3 and
    // 4, cutting off 2 and 3.
    EXPECT_EQ(kept("C10000"), hex8(2)) << "a threshold of 2.5 goes as 2";
    EXPECT_EQ(kept("C10100"), hex8(4)) << "one of 3.5 as 4";
    // Every step moves the progress bar.
    EXPECT_EQ(progress->max, 163);
    // The scale is no longer the 3 of the block write: 59 steps for the channel's values and 104
    // for the crossovers and bands.
    EXPECT_EQ(progress->value, 163);
    EXPECT_TRUE(progress->visible);
    EXPECT_TRUE(logLines(QStringLiteral("RealignTAVOSettings - Device 7")).isEmpty());
}

TEST_F(TavoWriteTest, AnAmplifierThatFallsSilentStopsTheWrite)
{
    // Silent from the fifth value on, with the countdown at 5: the failures of
    // values 5 to 9 use it up, and the write stops there.
    const struct
    {
        int silentFrom;
        // This is silentFrom + 4, as the first failure counts too: silent from 8, values 8 to 12
        // fail. Two cases show that the stop follows the silence and not a fixed step.
        int stoppedAfter;
    } cases[] = {{5, 9}, {8, 12}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.silentFrom);
        // The case before leaves the amplifier silent and its countdown used up, so both are
        // restored first. The log is removed so that the count of lines covers this case alone.
        amp->clearFault();
        control->Connect(kId, true);
        settle();
        QFile::remove(controlLogPath());
        refuseBlocks();
        progress = std::make_shared<Progress>();
        progress->onValue = [&](qint32 v) {
            // Step 4 is reported before value 5 goes out, so silence set here first hits value 5.
            // The block write counts only to 3 and cannot trigger it.
            if (v == c.silentFrom - 1)
                amp->setFault(silence());
        };
        const qint64 started = clock->monotonicMs();
        control->RealignTAVOSettings(kId, *preset, progress);
        EXPECT_EQ(progress->value, c.stoppedAfter);
        EXPECT_EQ(probe().trasmissionState(), 4);
        EXPECT_EQ(logLines(QStringLiteral("RealignTAVOSettings - Device 7: the amplifier does not answer, write stopped "
                                          "after step %1 of 163")
                               .arg(c.stoppedAfter))
                      .size(),
                  1);
        EXPECT_EQ(events.count(QStringLiteral("DeviceNotConnected"), kId), 1);
        EXPECT_LT(clock->monotonicMs() - started, 30000) << "seconds, not minutes";
    }
}

TEST_F(TavoWriteTest, AShortEqualizerEndsTheWriteWithAnErrorLine)
{
    refuseBlocks();
    // Items count from 1, so removing at Count() takes the last one and leaves the first filter in
    // place.
    while (preset->Equalizer()->Count() > 1)
        preset->Equalizer()->Remove(preset->Equalizer()->Count());
    control->RealignTAVOSettings(kId, *preset, progress);
    // The 59 channel values and four steps for the one filter left make 63.
    EXPECT_EQ(progress->value, 63) << "the second crossover filter is missing";
    // The missing item ends in a log line, and the call still returns to the host.
    EXPECT_EQ(logLines(QStringLiteral("Errore in RealignTAVOSettings: Object variable")).size(), 1);
    EXPECT_NE(probe().trasmissionState(), 2);
}

TEST_F(TavoWriteTest, AnUnknownIdIsAddedAndItsConfigurationStored)
{
    // Off line, the new id needs no amplifier behind it. The null progress bar shows that the host
    // may leave it out.
    control->setOnLine(false);
    control->RealignTAVOSettings(45, *preset, nullptr);
    ASSERT_GE(control->intFindDevice(45), 1);
    EXPECT_EQ(record(45).objTAVOConfig->Item(1)->Delay(), 4321);
}
