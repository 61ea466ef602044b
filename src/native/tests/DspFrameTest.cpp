/*
 * Checks the frequency response of a single second-order section, the sample rate it depends on,
 * the stability test and the small vector helpers. Sweep holds the arrays for a response and
 * passes a Section to the export; the results are compared with a direct evaluation of the section
 * at each frequency. SetFs changes a rate that later calls go on using, so the order of SetFs and
 * the sweeps matters within a test.
 */
#include "RdspTestUtil.h"

#include <cstring>
#include <limits>

using namespace rdsptest;

namespace {

// A section with poles and zeros away from the unit circle.
const Section kSection{0.1, 0.2, 0.5, -0.2, 0.3}; // {b2, b1, b0, -a2, -a1}

// Arrays for one sweep. They keep their contents between calls, which the accumulation and stride
// tests depend on.
struct Sweep
{
    std::vector<double> freqs, mag, phase;
    explicit Sweep(std::vector<double> f) : freqs(std::move(f)), mag(freqs.size()), phase(freqs.size()) {}
    int count() const { return static_cast<int>(freqs.size()); }
    // A Section is stored as {b2, b1, b0, -a2, -a1}, while the export takes b0, b1, b2, -a1, -a2,
    // so the indices run backwards within each group.
    int coefs(const Section &s, int stride = 1, int accumulate = 0, int unwrap = 0)
    {
        return COEFS_FreqResp(s[2], s[1], s[0], s[4], s[3], freqs.data(), count(), stride, mag.data(),
                              phase.data(), accumulate, unwrap);
    }
};

} // namespace

using DspFrame = RateTest;

TEST_F(DspFrame, RateIs96000UntilSetAndBadRatesAreIgnored)
{
    Sweep s({1000.0, 7000.0});
    s.coefs(kSection);
    EXPECT_NEAR(s.mag[0], std::abs(sectionAt(kSection, 1000.0, 96000.0)), 1e-13);
    EXPECT_NEAR(s.mag[1], std::abs(sectionAt(kSection, 7000.0, 96000.0)), 1e-13);

    // A rate other than the default, so that an ignored bad value can be told from a fall back to
    // 96000.
    SetFs(48000.0);
    for (double bad : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        SetFs(bad);
        s.coefs(kSection);
        EXPECT_NEAR(s.mag[1], std::abs(sectionAt(kSection, 7000.0, 48000.0)), 1e-13) << bad;
        EXPECT_TRUE(std::isfinite(s.phase[1])) << bad;
    }
}

TEST_F(DspFrame, SectionResponseMatchesDirectEvaluation)
{
    const Section sections[] = {
        kSection,
        {0.9, -1.8, 1.0, -0.81, 1.6},     // double zero at z=0.9..: a steep notch-like section
        {0.0, 0.0, 2.0, 0.0, 0.0},
        {1.0, 0.0, 0.0, 0.5, -0.3},
    };
    for (double fs : {96000.0, 48000.0}) {
        SetFs(fs);
        for (const auto &sec : sections) {
            // Stops at 0.49 of the rate, just below half of it, so the grid stays in range at both
            // rates.
            Sweep s(logGrid(200, 10.0, 0.49 * fs));
            EXPECT_EQ(s.coefs(sec), 200);
            for (int i = 0; i < s.count(); ++i) {
                const cplx h = sectionAt(sec, s.freqs[i], fs);
                EXPECT_NEAR(s.mag[i], std::abs(h), 1e-12 * (1.0 + std::abs(h))) << i;
                EXPECT_LT(angleDistance(s.phase[i], std::arg(h)), 1e-10) << i;
            }
        }
    }
}

TEST_F(DspFrame, UnitAndZeroNumerators)
{
    Sweep s(logGrid(50, 10.0, 40000.0));
    s.coefs({0, 0, 1, 0, 0});
    for (int i = 0; i < s.count(); ++i) {
        EXPECT_DOUBLE_EQ(s.mag[i], 1.0);
        EXPECT_DOUBLE_EQ(s.phase[i], 0.0);
    }
    s.coefs({0, 0, 0, 0, 0});
    for (int i = 0; i < s.count(); ++i)
        EXPECT_EQ(s.mag[i], 0.0);
    // A denominator of 0 (pole on the unit circle at 0 Hz) gives 1e10.
    Sweep dc({0.0});
    // With -a1 = 1 the denominator is 1 - z^-1, and at 0 Hz z is 1. The magnitude is then a fixed
    // large number instead of infinity.
    dc.coefs({0, 0, 1, 0, 1.0});
    EXPECT_EQ(dc.mag[0], 1e10);
}

TEST_F(DspFrame, StrideVisitsOnlyEveryNthEntry)
{
    Sweep s(logGrid(10001, 10.0, 40000.0));
    // -7 can be neither a magnitude nor a wrapped phase, so an entry that still holds it was not
    // written.
    std::fill(s.mag.begin(), s.mag.end(), -7.0);
    std::fill(s.phase.begin(), s.phase.end(), -7.0);
    // The return value is the length of the arrays, not the number of points visited. Indices 0,
    // 10, up to 10000 make 1001 visits.
    EXPECT_EQ(s.coefs(kSection, 10), 10001);
    int visited = 0;
    for (int i = 0; i < s.count(); ++i) {
        if (i % 10 == 0) {
            ++visited;
            EXPECT_NE(s.mag[i], -7.0) << i;
        } else {
            ASSERT_EQ(s.mag[i], -7.0) << i;
            ASSERT_EQ(s.phase[i], -7.0) << i;
        }
    }
    EXPECT_EQ(visited, 1001);

    // A stride below 1 walks every entry instead of looping for ever.
    Sweep all(logGrid(20, 10.0, 40000.0));
    std::fill(all.mag.begin(), all.mag.end(), -7.0);
    all.coefs(kSection, 0);
    for (double m : all.mag)
        EXPECT_NE(m, -7.0);
}

TEST_F(DspFrame, AccumulateMultipliesMagnitudesAndAddsPhases)
{
    const Section second{0.0, 0.0, 0.5, 0.0, 0.6};
    Sweep a(logGrid(30, 10.0, 40000.0)), b(a.freqs), both(a.freqs);
    a.coefs(kSection);
    b.coefs(second);
    // The first call overwrites and the second accumulates, which gives the response of the two
    // sections in series. The summed phase is not wrapped again.
    both.coefs(kSection);
    both.coefs(second, 1, 1);
    for (int i = 0; i < a.count(); ++i) {
        EXPECT_NEAR(both.mag[i], a.mag[i] * b.mag[i], 1e-14);
        EXPECT_NEAR(both.phase[i], a.phase[i] + b.phase[i], 1e-14);
    }
    both.coefs(second); // accumulate clear: overwritten
    EXPECT_EQ(both.mag, b.mag);
}

TEST_F(DspFrame, UnwrapMovesAJumpAcrossPiByOneTurn)
{
    // z^-2 has phase -2w: +3.1 at w1 and -3.1 at w2.
    const double fs = 96000.0;
    // Twice w1 is 3.183, so the phase -3.183 wraps to 3.1, and twice w2 is 3.1, which gives -3.1.
    // The two points lie 0.083 apart on the circle but 6.2 apart as numbers.
    const double w1 = (2 * kPi - 3.1) / 2, w2 = 3.1 / 2;
    Sweep s({w1 / (2 * kPi) * fs, w2 / (2 * kPi) * fs});
    s.coefs({1, 0, 0, 0, 0}, 1, 0, 0);
    EXPECT_NEAR(s.phase[0], 3.1, 1e-12);
    EXPECT_NEAR(s.phase[1], -3.1, 1e-12);
    s.coefs({1, 0, 0, 0, 0}, 1, 0, 1);
    // One turn is added, giving 3.183, the value nearest to the 3.1 before it.
    EXPECT_NEAR(s.phase[1], -3.1 + 2 * kPi, 1e-12);
}

TEST_F(DspFrame, UnwrapRepeatsThePhaseOfQuietPoints)
{
    // 1 - 0.995 z^-1: magnitude 0.005 at 0 Hz, phase 0.7829 at a quarter of the rate.
    const Section s2{0, -0.995, 1, 0, 0};
    // The loud point has to come first, since a quiet point takes over the phase of its
    // predecessor.
    Sweep s({24000.0, 0.0});
    s.coefs(s2, 1, 0, 1);
    EXPECT_NEAR(s.mag[1], 0.005, 1e-12);
    EXPECT_NEAR(s.phase[0], std::atan2(0.995, 1.0), 1e-12);
    EXPECT_EQ(s.phase[1], s.phase[0]);
    s.coefs(s2, 1, 0, 0);
    // Without unwrapping, the quiet point keeps its own phase: 1 - 0.995 is real and positive, so
    // the angle is 0.
    EXPECT_EQ(s.phase[1], 0.0);
}

TEST_F(DspFrame, IsStableFollowsTheTriangle)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The fourth entry is -a2 and the fifth -a1. A section passes when -a2 is at least -1 and the
    // size of a1 is at most 1 minus the fourth entry, with the edges included. NaN or infinity
    // fails it, even in the numerator.
    const struct { Section s; int stable; } rows[] = {
        {{0, 0, 1, 0, 0}, 1},
        {{0, 0, 1, 1.5, 0}, 0},
        {{0, 0, 1, 0.5, 0.6}, 0},    // 0.6 > 1 - 0.5
        {{0, 0, 1, 0.5, 0.5}, 1},    // on the edge
        {{0, 0, 1, -1.0, 1.99}, 1},
        {{0, 0, 1, -1.0, -2.0}, 1},  // corner
        {{0, 0, 1, -1.01, 0}, 0},
        {{0, 0, 1, nan, 0}, 0},
        {{0, 0, 1, 0, nan}, 0},
        {{nan, 0, 1, 0, 0}, 0},
        {{0, inf, 1, 0, 0}, 0},
    };
    for (const auto &r : rows)
        EXPECT_EQ(IsStable(r.s.data()), r.stable) << r.s[3] << " " << r.s[4];
}

TEST(DspVectors, ElementwiseHelpers)
{
    double v[4] = {9, 9, 9, 9};
    EXPECT_EQ(V_Init(v, 2.5, 3), 3);
    EXPECT_EQ(v[2], 2.5);
    EXPECT_EQ(v[3], 9.0);
    EXPECT_EQ(V_Init(v, 1.0, 0), 0);
    // The count is returned as given, even when negative, and nothing is written.
    EXPECT_EQ(V_Init(v, 1.0, -4), -4);
    EXPECT_EQ(v[0], 2.5);

    double a[3] = {1, 2, 3};
    const double b[3] = {4, 5, 6};
    // The helpers work in place on the first array: the product makes {4, 10, 18}, the sum over
    // two entries {8, 15, 18}, and the scaling {4, 7.5, 9}.
    V_Product(a, b, 3);
    EXPECT_EQ(a[2], 18.0);
    V_Sum(a, b, 2);
    EXPECT_EQ(a[0], 8.0);
    EXPECT_EQ(a[2], 18.0);
    VS_Product(a, 0.5, 3);
    EXPECT_EQ(a[1], 7.5);
    VS_Product(a, 0.5, -1);
    EXPECT_EQ(a[1], 7.5);
}

TEST(DspVectors, Log10FloorsAtMinus30)
{
    // Values at or below 1e-30, negative numbers and NaN all end at -30, so the result stays
    // finite.
    double a[] = {100.0, 1e-31, 0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), 1e-30, 0.5};
    V_Log10(a, 7);
    EXPECT_DOUBLE_EQ(a[0], 2.0);
    for (int i = 1; i <= 5; ++i)
        EXPECT_DOUBLE_EQ(a[i], -30.0) << i;
    EXPECT_NEAR(a[6], -0.30103, 1e-5);
}

TEST(DspVectors, ScaleWritesOnlyTheUpperHalves)
{
    const double v[] = {1.9, -1.9, std::numeric_limits<double>::quiet_NaN(), 3e9};
    unsigned char cells[4][8];
    // A known pattern, to show that the lower four bytes of each cell are left alone.
    std::memset(cells, 0xAB, sizeof cells);
    VPA_Scale(cells, v, 4, 1.0, 0.0);
    // Conversion drops the fraction towards zero, so -1.9 becomes -1. NaN and 3e9, which is above
    // the int32 maximum, give the lowest int32.
    const int32_t expected[] = {1, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};
    for (int i = 0; i < 4; ++i) {
        int32_t upper;
        std::memcpy(&upper, cells[i] + 4, 4);
        EXPECT_EQ(upper, expected[i]) << i;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(cells[i][k], 0xAB) << i;
    }
    double one = 0.25;
    // The offset is added before scaling, and 12.5 is cut to 12. Scaling first would give 3.
    VPA_Scale(cells, &one, 1, 10.0, 1.0); // (0.25 + 1) * 10
    int32_t upper;
    std::memcpy(&upper, cells[0] + 4, 4);
    EXPECT_EQ(upper, 12);
}
