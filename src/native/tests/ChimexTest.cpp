/*
 * Checks that a tone player fills the time it is given with sound, silence or a mix of both. The
 * tests hand playTone a recording sink in place of a sound device and a recorder in place of the
 * sleep, so the frames written and the milliseconds waited can be added up without hardware or
 * delay. The last test calls the Chimex export itself and measures real time.
 */
#include "Chimex.h"
#include "ChimexTone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

using namespace chimex;

namespace {

// Records what a sound device would have been given.
class RecordingSink : public ToneSink
{
public:
    bool available = true;
    // The default is too large to be reached, so writes succeed unless a test lowers it.
    size_t failAfterFrames = SIZE_MAX;
    unsigned openedRate = 0;
    int finished = 0;
    std::vector<int16_t> frames;

    bool open(unsigned rate) override
    {
        // Recorded even when the open is refused, so a rate of 0 afterwards means open was not
        // called.
        openedRate = rate;
        return available;
    }
    bool write(const int16_t *data, size_t count) override
    {
        // A block that would pass the limit is refused whole, so the recording can end below the
        // limit but not above it.
        if (frames.size() + count > failAfterFrames)
            return false;
        frames.insert(frames.end(), data, data + count);
        return true;
    }
    void finish() override { ++finished; }
};

struct Waits
{
    std::vector<int64_t> ms;
    // The returned function keeps a pointer to this object, which must therefore stay in place for
    // as long as playTone may call it.
    std::function<void(int64_t)> fn() { return [this](int64_t v) { ms.push_back(v); }; }
};

// Sign changes from negative to non-negative: one per cycle of the tone.
int upwardCrossings(const std::vector<int16_t> &v)
{
    int n = 0;
    for (size_t i = 1; i < v.size(); ++i)
        if (v[i - 1] < 0 && v[i] >= 0)
            ++n;
    return n;
}

} // namespace

TEST(Chimex, PlaysTheToneForItsDurationAndWaitsNoLonger)
{
    const struct { int freq, ms; } rows[] = {{360, 1000}, {1000, 250}, {50, 100}};
    for (const auto &r : rows) {
        RecordingSink sink;
        Waits waits;
        playTone(r.freq, r.ms, sink, waits.fn());
        EXPECT_EQ(sink.openedRate, kToneRate);
        ASSERT_EQ(sink.frames.size(), static_cast<size_t>(kToneRate) * r.ms / 1000) << r.freq;
        // The first rise starts from zero, with no negative sample before it, and is not counted;
        // hence the tolerance of one. 1000 Hz for 250 ms should give 250 crossings in 12000
        // frames.
        EXPECT_NEAR(upwardCrossings(sink.frames), r.freq * r.ms / 1000, 1) << r.freq;
        EXPECT_EQ(sink.finished, 1);
        EXPECT_TRUE(waits.ms.empty());
        // Fades in and out, loud in between.
        EXPECT_EQ(sink.frames.front(), 0);
        EXPECT_EQ(sink.frames.back(), 0);
        int16_t peak = 0;
        for (int16_t s : sink.frames)
            peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
        EXPECT_GT(peak, 16000);
    }
}

TEST(Chimex, WithoutASoundDeviceItStaysSilentForTheDuration)
{
    RecordingSink sink;
    sink.available = false;
    Waits waits;
    playTone(360, 1000, sink, waits.fn());
    EXPECT_TRUE(sink.frames.empty());
    ASSERT_EQ(waits.ms.size(), 1u);
    EXPECT_EQ(waits.ms[0], 1000);
}

TEST(Chimex, AFailingDeviceLeavesTheRestOfTheTimeSilent)
{
    RecordingSink sink;
    sink.failAfterFrames = kToneRate / 4; // fails once a quarter second is written
    Waits waits;
    playTone(360, 1000, sink, waits.fn());
    EXPECT_EQ(sink.finished, 1);
    ASSERT_EQ(waits.ms.size(), 1u);
    // Counts the frames really accepted, not the limit. The division drops part of a millisecond,
    // which the tolerance of 1 below covers.
    const int64_t sounded = static_cast<int64_t>(sink.frames.size()) * 1000 / kToneRate;
    EXPECT_NEAR(static_cast<double>(sounded + waits.ms[0]), 1000.0, 1.0);
}

TEST(Chimex, FrequenciesWithoutAToneAndEmptyDurations)
{
    // At 48 frames per millisecond, 24000 Hz is half the frame rate and already counts as having
    // no tone.
    for (int freq : {0, -360, 24000, 100000}) {
        RecordingSink sink;
        Waits waits;
        playTone(freq, 300, sink, waits.fn());
        EXPECT_EQ(sink.openedRate, 0u) << freq; // the device is not even opened
        ASSERT_EQ(waits.ms.size(), 1u) << freq;
        EXPECT_EQ(waits.ms[0], 300);
    }
    for (int ms : {0, -5}) {
        RecordingSink sink;
        Waits waits;
        playTone(360, ms, sink, waits.fn());
        EXPECT_EQ(sink.openedRate, 0u);
        EXPECT_TRUE(waits.ms.empty());
    }
    // A tone too short for full fades still starts and ends at zero.
    RecordingSink sink;
    Waits waits;
    playTone(5000, 1, sink, waits.fn());
    ASSERT_EQ(sink.frames.size(), 48u);
    EXPECT_EQ(sink.frames.front(), 0);
    EXPECT_EQ(sink.frames.back(), 0);
}

TEST(Chimex, ExportReturnsWhenTheTimeIsUp)
{
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    Chimex(360, 0);
    EXPECT_LT(clock::now() - start, std::chrono::milliseconds(200));
    // Frequency 0 never reaches a sound device: silent, for the full duration.
    start = clock::now();
    Chimex(0, 40);
    // The lower bound is exact because returning early would be wrong; the upper one is loose so
    // that a busy machine does not fail the test.
    const auto elapsed = clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(40));
    EXPECT_LT(elapsed, std::chrono::milliseconds(1000));
}
