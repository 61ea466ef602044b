/*
 * Checks the equaliser sections by type, model, gain and Q. Plain types are compared with the
 * cookbook formula, with known levels at 0 Hz, at the corner and at half the rate, or with analog
 * prototypes. The model-specific rules are then checked by finding the plain section that should
 * be equal, with Q or corner adjusted by hand. The model is normally passed to eqSection in bits 8
 * to 15 of its first argument, and the frequency as a fraction of the sample rate.
 */
#include "RdspTestUtil.h"

#include <limits>

using namespace rdsptest;

namespace {

constexpr double kFs = 96000.0;

// The cookbook peaking section written out independently (A = 10^(gain/40)).
Section cookbookPeaking(double fn, double gain, double q)
{
    // Dividing by 40 makes A the square root of the amplitude gain. At the centre the section's
    // gain is A on top over 1/A below, which is A squared, the full gain.
    const double A = std::pow(10.0, gain / 40.0);
    const double w0 = 2 * kPi * fn;
    const double alpha = std::sin(w0) / (2 * q);
    const double a0 = 1 + alpha / A;
    // Everything is divided by a0, and the two feedback terms are stored with their signs turned,
    // in the Section order {b2, b1, b0, -a2, -a1}.
    return {(1 - alpha * A) / a0, -2 * std::cos(w0) / a0, (1 + alpha * A) / a0, -(1 - alpha / A) / a0,
            2 * std::cos(w0) / a0};
}

// Evaluates at kFs, so it fits sections whose corner was divided by kFs.
double magAt(const Section &s, double f) { return std::abs(sectionAt(s, f, kFs)); }

// The types 0 to 19 and, with 100, one that has no filter of its own.
const int kAllTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 100};

} // namespace

using EqCoefs = RateTest;

TEST_F(EqCoefs, PeakingIsTheCookbookSectionWithItsGainAtTheCentre)
{
    const struct { double f, gain, q; } rows[] = {
        {1000, 6, 1}, {1000, -6, 1}, {63, 12, 4}, {12000, -15, 0.3}, {20, 3, 10},
    };
    for (const auto &r : rows) {
        int result = 0;
        const Section s = eqSection(0, r.f / kFs, r.gain, r.q, 0, &result);
        EXPECT_EQ(result, 1);
        expectSectionsNear(s, cookbookPeaking(r.f / kFs, r.gain, r.q));
        EXPECT_NEAR(db(magAt(s, r.f)), r.gain, 1e-9) << r.f;
    }
    // A fixed number for +6 dB, 10^(6/20), as a check that does not go through db.
    EXPECT_NEAR(magAt(eqSection(0, 1000 / kFs, 6, 1, 0), 1000), 1.9952623149688795, 1e-12);
    // 0 dB is flat whatever the Q.
    for (double f : logGrid(40, 10, 40000))
        EXPECT_NEAR(magAt(eqSection(0, 1000 / kFs, 0, 3, 0), f), 1.0, 1e-12);
}

TEST_F(EqCoefs, ClosedFormsOfEachType)
{
    // Here A is the plain amplitude ratio, about 2.818 for 9 dB, and not the square root used in
    // cookbookPeaking.
    const double fc = 2000, fn = fc / kFs, gain = 9, A = std::pow(10.0, gain / 20);
    // Shelves: full gain at one end, none at the other, half the dB at the corner.
    for (int t : {1, 3, 5, 7, 9, 11}) {
        // Odd shelf types raise the low end and even ones the high end, so the next loop swaps the
        // two ends. At the corner both have 4.5 of the 9 dB.
        const Section s = eqSection(0, fn, gain, 1, t);
        EXPECT_NEAR(magAt(s, 0), A, 1e-9) << t;
        EXPECT_NEAR(magAt(s, kFs / 2), 1.0, 1e-9) << t;
        EXPECT_NEAR(db(magAt(s, fc)), gain / 2, 1e-9) << t;
    }
    for (int t : {2, 4, 6, 8, 10, 12}) {
        const Section s = eqSection(0, fn, gain, 1, t);
        EXPECT_NEAR(magAt(s, 0), 1.0, 1e-9) << t;
        EXPECT_NEAR(magAt(s, kFs / 2), A, 1e-9) << t;
        EXPECT_NEAR(db(magAt(s, fc)), gain / 2, 1e-9) << t;
    }
    // Band-pass peaks at its gain, nothing at 0 Hz.
    for (double g : {0.0, 6.0, -4.0}) {
        const Section s = eqSection(0, fn, g, 2, 15);
        EXPECT_NEAR(db(magAt(s, fc)), g, 1e-9);
        EXPECT_NEAR(magAt(s, 0), 0.0, 1e-12);
    }
    // Notch: nothing at the centre, unity at the ends; all-pass: unity everywhere.
    const Section notch = eqSection(0, fn, gain, 2, 16);
    EXPECT_NEAR(magAt(notch, fc), 0.0, 1e-9);
    EXPECT_NEAR(magAt(notch, 0), 1.0, 1e-12);
    for (int t : {17, 18})
        for (double f : logGrid(30, 10, 40000))
            EXPECT_NEAR(magAt(eqSection(0, fn, gain, 2, t), f), 1.0, 1e-12) << t;
    // Low- and high-pass: the analog second-order prototypes through the
    // prewarped bilinear transform; the gain is ignored.
    const double q = 0.8;
    for (double f : logGrid(30, 10, 45000)) {
        const cplx lp = bilinearAt([&](cplx s) { return 1.0 / (s * s + s / q + 1.0); }, fn, f, kFs);
        const cplx hp = bilinearAt([&](cplx s) { return s * s / (s * s + s / q + 1.0); }, fn, f, kFs);
        // The complex values are compared, so phase is checked along with magnitude.
        const cplx gotLp = sectionAt(eqSection(0, fn, gain, q, 13), f, kFs);
        const cplx gotHp = sectionAt(eqSection(0, fn, gain, q, 14), f, kFs);
        EXPECT_NEAR(std::abs(gotLp - lp), 0.0, 1e-9) << f;
        EXPECT_NEAR(std::abs(gotHp - hp), 0.0, 1e-9) << f;
    }
}

TEST_F(EqCoefs, FreqRespSweepsTheSectionOfEqCoefs)
{
    std::vector<double> freqs = logGrid(300, 10, 40000), mag(300), phase(300);
    for (double fs : {96000.0, 48000.0}) {
        SetFs(fs);
        for (int type : kAllTypes) {
            // The section takes the model shifted into bits 8 to 15 and a fraction of the current
            // rate, while EQ_FreqResp takes the plain model number and Hz. Both must describe the
            // same band.
            const Section s = eqSection(3 << 8, 1500 / fs, 7, 0.9, type);
            EXPECT_EQ(EQ_FreqResp(3, 1500, 7, 0.9, type, freqs.data(), 300, 1, mag.data(), phase.data(), 0, 0), 300);
            for (int i = 0; i < 300; i += 7) {
                const cplx h = sectionAt(s, freqs[i], fs);
                EXPECT_NEAR(mag[i], std::abs(h), 1e-9 * (1 + std::abs(h))) << type << " " << i;
                // Notches and similar points have almost no magnitude, and their phase is not
                // meaningful.
                if (std::abs(h) > 1e-6) {
                    EXPECT_LT(angleDistance(phase[i], std::arg(h)), 1e-8) << type << " " << i;
                }
            }
        }
    }
}

TEST_F(EqCoefs, ShelfSlopeIsClampedAndFixedSlopesIgnoreQ)
{
    const double fn = 300 / kFs;
    // For types 11 and 12 the Q argument is the shelf slope, held between 0.1 and 2: 5 acts as 2,
    // and 0.05 and NaN act as 0.1.
    expectSectionsNear(eqSection(0, fn, 6, 5, 11), eqSection(0, fn, 6, 2, 11));
    expectSectionsNear(eqSection(0, fn, 6, 0.05, 11), eqSection(0, fn, 6, 0.1, 11));
    expectSectionsNear(eqSection(0, fn, 6, std::numeric_limits<double>::quiet_NaN(), 12),
                       eqSection(0, fn, 6, 0.1, 12));
    // Types 1 to 10 are shelves with a slope built in, one slope for each low and high pair. The
    // expression in the loop gives 11 for an odd type and 12 for an even one, the adjustable shelf
    // on the same side.
    const struct { int type; double slope; } fixed[] = {
        {1, 0.5}, {2, 0.5}, {3, 1.0}, {4, 1.0}, {5, 0.25}, {6, 0.25}, {7, 0.75}, {8, 0.75}, {9, 1.25}, {10, 1.25},
    };
    for (const auto &r : fixed)
        for (double q : {0.01, 1.0, 7.0})
            expectSectionsNear(eqSection(0, fn, -5, q, r.type), eqSection(0, fn, -5, r.slope, 11 + (r.type + 1) % 2));
}

TEST_F(EqCoefs, CustomAndUnknownTypesAreFlat)
{
    for (int type : {19, 20, 100, 255})
        for (double f : logGrid(30, 10, 40000))
            EXPECT_NEAR(magAt(eqSection(0, 1000 / kFs, 12, 3, type), f), 1.0, 1e-12) << type;
    // Types 17 and 18 build the same all-pass section.
    expectSectionsNear(eqSection(0, 0.02, 3, 2, 18), eqSection(0, 0.02, 3, 2, 17));
}

TEST_F(EqCoefs, Model4PeakingQ)
{
    const double fn = 1000 / kFs;
    const double A = std::pow(10.0, 0.3);
    // The amplitude ratio of 6 dB, about 1.995. The factor 1.4 is taken in single precision, as
    // the expected Q has to match closely.
    const double q14 = static_cast<double>(1.4f);
    EXPECT_NEAR(q14 / std::sqrt(A), 0.991, 0.001);
    // A boost multiplies Q by 1.4 and divides it by the root of the amplitude ratio, so Q 1 at +6
    // dB becomes about 0.991. Cuts and 0 dB take the factor 1.4 alone.
    expectSectionsNear(eqSection(4 << 8, fn, 6, 1, 0), eqSection(0, fn, 6, q14 / std::sqrt(A), 0));
    expectSectionsNear(eqSection(4 << 8, fn, -6, 1, 0), eqSection(0, fn, -6, q14, 0));
    expectSectionsNear(eqSection(4 << 8, fn, 0, 2, 0), eqSection(0, fn, 0, 2 * q14, 0));
}

TEST_F(EqCoefs, Model3PeakingQ)
{
    const double fn = 1000 / kFs;
    // Q is divided by 10^(gain/80), with the sign of the gain kept. At 12 dB that is a factor of
    // 1.41, so Q 2 becomes about 1.42 for the boost and 2.83 for the cut.
    expectSectionsNear(eqSection(3 << 8, fn, 12, 2, 0), eqSection(0, fn, 12, 2 / std::pow(10.0, 12.0 / 80), 0));
    expectSectionsNear(eqSection(3 << 8, fn, -12, 2, 0), eqSection(0, fn, -12, 2 / std::pow(10.0, -12.0 / 80), 0));
}

TEST_F(EqCoefs, Model3And4MoveTheShelfCorners)
{
    const auto f = [](float v) { return static_cast<double>(v); };
    // The corner factors as tabulated, per gain ratio a and table (p1, p2, p3).
    const auto factor = [&](double a, double p1, double p2, double p3) {
        // Straight lines between table points: p3 at a ratio of 2.818, p1 at 4 and p2 at 5.6234.
        // Ratios above 5.6234 continue the last line.
        if (a > 4)
            return ((f(5.6234f) - a) * p1 + (a - 4) * p2) * f(0.616f);
        if (a > f(2.818f))
            return ((4 - a) * p3 + (a - f(2.818f)) * p1) * f(0.8463f);
        // The multiplier 1.207 is a little less than 1/(2.818 - 2), so the factor starts near
        // 0.987 and not at 1. Replacing it by the exact inverse would break the match.
        if (a > 2)
            return ((a - 2) * p3 + (f(2.818f) - a)) * f(1.207f);
        return 1.0;
    };
    const double fn = 250 / kFs;
    for (int model : {3, 4})
        for (double gain : {12.0, -12.0, 6.03, 8.0, 10.0, 14.0, 18.0, 3.0, -20.0}) {
            const double A = std::pow(10.0, gain / 20);
            // Turns a cut into the boost of the same size, so +12 and -12 dB move the corner
            // equally.
            const double a = A >= 1 ? A : 1 / A;
            const double Fa = factor(a, f(0.533f), f(0.433f), f(0.677f));
            const double Fb = factor(a, f(0.73f), f(0.655f), f(0.825f));
            SCOPED_TRACE(::testing::Message() << "model " << model << " gain " << gain);
            // The factor is below 1 for these larger gains, so dividing moves a low shelf up and
            // multiplying moves a high shelf down. Types 1 and 2 use the first table, types 3 and
            // 4 the second.
            expectSectionsNear(eqSection(model << 8, fn, gain, 1, 1), eqSection(0, fn / Fa, gain, 1, 1));
            expectSectionsNear(eqSection(model << 8, fn, gain, 1, 2), eqSection(0, fn * Fa, gain, 1, 2));
            expectSectionsNear(eqSection(model << 8, fn, gain, 1, 3), eqSection(0, fn / Fb, gain, 1, 3));
            expectSectionsNear(eqSection(model << 8, fn, gain, 1, 4), eqSection(0, fn * Fb, gain, 1, 4));
            // Only the shelves 1 to 4 move.
            expectSectionsNear(eqSection(model << 8, fn, gain, 1, 5), eqSection(0, fn, gain, 1, 5));
            expectSectionsNear(eqSection(model << 8, fn, gain, 1, 11), eqSection(0, fn, gain, 1, 11));
        }
    // The worked values: +12 dB moves a model-3 low shelf up by about 1.87;
    // just above 6 dB the factor is about 0.987, not 1.
    const double a12 = std::pow(10.0, 0.6);
    EXPECT_NEAR(factor(a12, f(0.533f), f(0.433f), f(0.677f)), 0.535, 0.001);
    EXPECT_NEAR(1 / factor(a12, f(0.533f), f(0.433f), f(0.677f)), 1.87, 0.01);
    EXPECT_NEAR(factor(2.0001, f(0.533f), f(0.433f), f(0.677f)), 0.987, 0.001);
    // Independently of the table: the +12 dB shelf reaches half its gain at
    // the moved corner.
    const Section moved = eqSection(3 << 8, fn, 12, 1, 1);
    // 250 Hz divided by 0.535 is about 467 Hz, where the shelf must have 6 of its 12 dB.
    EXPECT_NEAR(db(magAt(moved, 250 / factor(a12, f(0.533f), f(0.433f), f(0.677f)))), 6.0, 1e-6);
}

TEST_F(EqCoefs, OtherModelsUseThePlainFormulas)
{
    // Model 1 serves as the reference for the models without rules of their own.
    for (int type : kAllTypes)
        for (int model : {0, 1, 2, 5, 6, 7, 8})
            expectSectionsNear(eqSection(model << 8, 0.01, 10, 1.5, type), eqSection(1 << 8, 0.01, 10, 1.5, type));
    // Without a model argument the model comes from bits 8..15 of the type.
    for (int type : {0, 1, 2, 3, 4})
        expectSectionsNear(eqSection(0, 0.01, 10, 1.5, (3 << 8) | type), eqSection(3 << 8, 0.01, 10, 1.5, type));
}

TEST_F(EqCoefs, UnstableOrNonFiniteBandsBecomeTheIdentity)
{
    // Starts at -1 so that a result of 0 must have been written by the call.
    int result = -1;
    const Section identity{0, 0, 1, 0, 0};
    EXPECT_EQ(eqSection(0, 0.01, 6, 0.0, 0, &result), identity); // Q 0: alpha infinite
    EXPECT_EQ(result, 0);
    EXPECT_EQ(eqSection(0, 0.01, std::numeric_limits<double>::quiet_NaN(), 1, 0, &result), identity);
    EXPECT_EQ(result, 0);
    // In the cookbook shelf formula A is 10^(30/40) = 5.62, and (A + 1/A) * (1/2 - 1) + 2 is about
    // -0.9, which has no real square root.
    EXPECT_EQ(eqSection(0, 0.01, 30, 2, 11, &result), identity); // slope 2 at +30 dB: no real alpha
    EXPECT_EQ(result, 0);
    // An ordinary band after the failures must report 1 again.
    eqSection(0, 0.01, 6, 1, 0, &result);
    EXPECT_EQ(result, 1);

    // Through the response export such a band draws flat.
    std::vector<double> freqs = logGrid(50, 10, 40000), mag(50), phase(50);
    // Q 0 again, this time through the response: the identity section gives magnitude 1 and phase
    // 0 at each point, so no NaN reaches the arrays.
    EQ_FreqResp(0, 1000, 6, 0.0, 0, freqs.data(), 50, 1, mag.data(), phase.data(), 0, 1);
    for (int i = 0; i < 50; ++i) {
        EXPECT_DOUBLE_EQ(mag[i], 1.0);
        EXPECT_DOUBLE_EQ(phase[i], 0.0);
    }
}
