/*
 * Tests a 32-band equalizer in two directions: the curve that GEQ32_FreqResp gives for a set of
 * gains, and the gains that GEQ32_Optimize finds for a wanted curve. The band centres are rebuilt
 * here as a reference, and the helpers turn gains into magnitudes at those centres to recompute
 * the error a fit returns. The fit tests therefore lean on the response tests: if the response is
 * wrong, the recomputed error means little. No test here sets the sample rate, so all of them run
 * at the one the fixture restores.
 */
#include "RdspTestUtil.h"

#include <chrono>
#include <limits>
#include <numeric>

using namespace rdsptest;

namespace {

constexpr int kBands = 32;

// Band centres as the equalizer places them.
std::array<double, kBands> centres()
{
    std::array<double, kBands> c{};
    // Each step multiplies by the cube root of 2, so three bands make an octave. The restarts keep
    // to nominal values: 25.3984 would lead to 32 instead of 31.5, and 31.5 would reach 126
    // instead of 125 after six steps. From 125, fifteen steps give 125 * 32 = 4000 anyway; that
    // restart drops the accumulated rounding, which the exact comparison with 4000.0 needs.
    double x = 16;
    for (int b = 0; b < kBands; ++b) {
        if (b == 3)
            x = 31.5;
        if (b == 9)
            x = 125;
        if (b == 24)
            x = 4000;
        c[b] = x;
        x *= 1.2599210498948732;
    }
    return c;
}

std::vector<double> response(const std::array<double, kBands> &gains, double q, const std::vector<double> &freqs)
{
    // The arrays start at -1, which no magnitude can be, so a point the call left unwritten would
    // show up in the comparisons.
    std::vector<double> mag(freqs.size(), -1.0), phase(freqs.size(), -1.0);
    EXPECT_EQ(GEQ32_FreqResp(1, 0, gains.data(), q, 32, freqs.data(), static_cast<int>(freqs.size()), 1, mag.data(),
                             phase.data(), 0, 1),
              static_cast<int>(freqs.size()));
    return mag;
}

// Mean absolute difference in dB between the response at the centres and desired.
double fitError(const std::array<double, kBands> &gains, double q, const std::array<double, kBands> &desired)
{
    const auto c = centres();
    const auto mag = response(gains, q, std::vector<double>(c.begin(), c.end()));
    double sum = 0;
    // The floor of 1e-30 caps a zero magnitude at -600 dB, keeping the logarithm finite.
    for (int b = 0; b < kBands; ++b)
        sum += std::fabs(db(std::max(mag[b], 1e-30)) - desired[b]);
    return sum / kBands;
}

} // namespace

using Geq32 = RateTest;

TEST_F(Geq32, CentresFollowTheThirdOctaveLadder)
{
    const double table[kBands] = {
        16, 20.1587, 25.3984, 31.5, 39.6875, 50.0031, 63, 79.375, 100.0063, 125, 157.4901,
        198.4251, 250, 314.9803, 396.8503, 500, 629.9605, 793.7005, 1000, 1259.921, 1587.4011, 2000,
        2519.8421, 3174.8021, 4000, 5039.6842, 6349.6042, 8000, 10079.3684, 12699.2084, 16000, 20158.7368,
    };
    const auto c = centres();
    for (int b = 0; b < kBands; ++b)
        EXPECT_NEAR(c[b], table[b], 1e-4) << b;
    EXPECT_EQ(c[9], 125.0);
    EXPECT_EQ(c[24], 4000.0);

    // A peaking band reaches exactly its gain at its own centre.
    for (int b = 1; b < kBands - 1; ++b) {
        std::array<double, kBands> gains{};
        gains[b] = 6;
        // The end bands are left out because they are not of the peaking type. For the others 6 dB
        // is a factor of 10^(6/20) = 10^0.3, about 1.995, and a point 1% higher must already lie
        // below it.
        const auto mag = response(gains, 4, {c[b], c[b] * 1.01});
        EXPECT_NEAR(mag[0], std::pow(10.0, 0.3), 1e-10) << b;
        EXPECT_LT(mag[1], mag[0]) << b;
    }
}

TEST_F(Geq32, BandsAreTheEqualizerSectionsOfModel1)
{
    const auto c = centres();
    const std::vector<double> freqs = logGrid(300, 14, 22360);
    // The end bands are expected with q 1 although 4 is passed below, so the caller's q must reach
    // only the inner bands. The 31 bands left at 0 dB must add nothing.
    const struct { int band, type; double q; } rows[] = {{0, 9, 1}, {1, 0, 4}, {17, 0, 4}, {30, 0, 4}, {31, 10, 1}};
    for (const auto &r : rows) {
        std::array<double, kBands> gains{};
        gains[r.band] = -7.5;
        const auto got = response(gains, 4, freqs);
        std::vector<double> want(freqs.size()), phase(freqs.size());
        EQ_FreqResp(1, c[r.band], -7.5, r.q, r.type, freqs.data(), 300, 1, want.data(), phase.data(), 0, 0);
        for (size_t i = 0; i < freqs.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-12) << r.band << " " << freqs[i];
    }
}

TEST_F(Geq32, FlatGainsGiveAFlatResponse)
{
    const std::vector<double> freqs = logGrid(200, 14, 22360);
    for (double q : {0.5, 1.0, 4.0, 12.0})
        for (double m : response({}, q, freqs))
            EXPECT_NEAR(m, 1.0, 1e-12) << q;
}

TEST_F(Geq32, SkipOnlyResetsTheArrays)
{
    std::array<double, kBands> gains{};
    gains[5] = 10;
    std::vector<double> freqs = logGrid(20, 14, 22360), mag(20, 3.0), phase(20, 3.0);
    EXPECT_EQ(GEQ32_FreqResp(1, 5, gains.data(), 4, 32, freqs.data(), 20, 1, mag.data(), phase.data(), 0, 1), 5);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(mag[i], 1.0);
        EXPECT_EQ(phase[i], 0.0);
    }
    // The call above left ones here. Refilling with 3 shows that accumulate leaves the array alone
    // when bands are skipped, and the last call then multiplies into these same threes.
    std::fill(mag.begin(), mag.end(), 3.0);
    EXPECT_EQ(GEQ32_FreqResp(1, 5, gains.data(), 4, 32, freqs.data(), 20, 1, mag.data(), nullptr, 1, 1), 5);
    EXPECT_EQ(mag[3], 3.0);
    // Without skip and with accumulate the bands multiply into the array.
    const auto alone = response(gains, 4, freqs);
    GEQ32_FreqResp(1, 0, gains.data(), 4, 32, freqs.data(), 20, 1, mag.data(), nullptr, 1, 1);
    EXPECT_NEAR(mag[3], 3.0 * alone[3], 1e-12);
}

TEST_F(Geq32, FitOfAFlatCurveStopsAtOnce)
{
    std::array<double, kBands> desired{}, gains;
    // 99 lies outside the 15 dB range, so a fit that returned without writing the gains would be
    // noticed.
    gains.fill(99);
    EXPECT_EQ(GEQ32_Optimize(desired.data(), gains.data(), 4, -1), 0.0);
    for (double g : gains)
        EXPECT_EQ(g, 0.0);
}

TEST_F(Geq32, FitReachesAReachableCurve)
{
    for (double q : {4.0, 2.0}) {
        std::array<double, kBands> desired{}, gains{};
        // The targets stay between about -8.2 and 6 dB, well inside the gain limits, with a drop
        // from -5.8 to -8.2 dB between bands 20 and 21.
        for (int b = 0; b < kBands; ++b)
            desired[b] = 6 * std::sin(b / 4.0) + (b > 20 ? -3 : 0);
        const double err = GEQ32_Optimize(desired.data(), gains.data(), q, -1);
        // A mean of 0.05 dB over 32 bands allows 1.6 dB of deviation in total.
        EXPECT_LT(err, 0.05) << q;
        EXPECT_NEAR(err, fitError(gains, q, desired), 1e-9) << q;
        for (double g : gains) {
            EXPECT_LE(g, 15.0);
            EXPECT_GE(g, -15.0);
        }
    }
}

TEST_F(Geq32, FitKeepsGainsWithinFifteenDb)
{
    std::array<double, kBands> desired{}, gains{};
    desired[12] = 20;
    desired[20] = -24;
    const double err = GEQ32_Optimize(desired.data(), gains.data(), 4, -1);
    EXPECT_LE(gains[12], 15.0);
    EXPECT_GE(gains[20], -15.0);
    for (double g : gains) {
        EXPECT_LE(g, 15.0);
        EXPECT_GE(g, -15.0);
    }
    EXPECT_NEAR(err, fitError(gains, 4, desired), 1e-9);
    EXPECT_GT(err, 0.05); // +20 dB cannot be reached
}

TEST_F(Geq32, FitOfGarbageEndsAndReportsIt)
{
    const auto start = std::chrono::steady_clock::now();
    std::array<double, kBands> desired{}, gains{};
    desired.fill(1e6); // far beyond the first error bound
    double err = GEQ32_Optimize(desired.data(), gains.data(), 4, -1);
    EXPECT_GT(err, 1000.0);
    for (double g : gains)
        EXPECT_EQ(g, 15.0);

    desired.fill(0);
    // One NaN target is enough to make a mean over all the bands NaN.
    desired[3] = std::numeric_limits<double>::quiet_NaN();
    err = GEQ32_Optimize(desired.data(), gains.data(), 4, -1);
    EXPECT_TRUE(std::isnan(err));
    // The limit covers both fits together and is checked only once they have returned.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}
