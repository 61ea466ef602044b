/*
 * Checks the crossover filters, both the recursive sections and the 256-tap FIR, against formulas
 * worked out separately from the library. Small wrappers call the exports and collect magnitude
 * and phase in a Resp, which the tests compare with closed forms, analog prototypes, a second FIR
 * construction or other responses. Later tests build on the earlier ones: once single filters are
 * pinned down, the channel response is checked as a product of them. The library holds the sample
 * rate itself, so the expected values fit only while that rate equals kFs.
 */
#include "RdspTestUtil.h"

using namespace rdsptest;

namespace {

constexpr double kFs = 96000.0;
// Shape codes as the exports take them, in plain int arguments. Adding 256 to a shape asks
// FILTER_Coefs for the high-pass section.
enum { BUTTER = 0, BESSEL = 1, LRILEY = 2, FIR = 3, FIR_PLUS = 4 };

// One response curve. Magnitude starts at 1 and phase at 0, the neutral values for a product of
// filters, so a fresh Resp can also serve as the start of a running product.
struct Resp
{
    std::vector<double> freqs, mag, phase;
    // The sizes come from the member, not from f, which has been moved from by then. This relies
    // on freqs being declared before mag and phase.
    explicit Resp(std::vector<double> f) : freqs(std::move(f)), mag(freqs.size(), 1.0), phase(freqs.size(), 0.0) {}
    int n() const { return static_cast<int>(freqs.size()); }
};

// Response of one side of the crossover, with freq in Hz and low set to 1 for the low-pass. It
// runs with stride 1 and without accumulation, so the starting values in Resp are overwritten.
Resp fake(int order, int shape, int bypass, double freq, int low, const std::vector<double> &freqs, int unwrap = 0)
{
    Resp r(freqs);
    FILTER_FakeFreqResp(order, shape, bypass, freq, low, r.freqs.data(), r.n(), 1, r.mag.data(), r.phase.data(), 0,
                        unwrap);
    return r;
}

// Type 1 is a low-pass at f1, type 0 a high-pass at f2, and type 2 a band-pass from f2 up to f1.
// The edges are in Hz here, whereas FIR_Coefs takes them as fractions of the sample rate.
Resp fir(int type, double f1, double f2, const std::vector<double> &freqs, int unwrap = 0)
{
    Resp r(freqs);
    FIR_FreqResp(type, f1, f2, r.freqs.data(), r.n(), 1, r.mag.data(), r.phase.data(), 0, unwrap);
    return r;
}

// Fetches section s of a filter that is not bypassed. fn is the corner as a fraction of the sample
// rate, and the result is 1 for a section that exists and 0 for one that does not.
Section filterSection(int order, int type, double fn, int s, int *result = nullptr)
{
    Section out{};
    const int r = FILTER_Coefs(order, type, 0, fn, out.data(), s);
    if (result)
        *result = r;
    return out;
}

// Magnitudes equal; phases equal modulo whole turns.
void expectSameResponse(const Resp &a, const Resp &b, double tol = 1e-9)
{
    // Stops here on a length mismatch, since the loop indexes both responses with one counter.
    ASSERT_EQ(a.n(), b.n());
    for (int i = 0; i < a.n(); ++i) {
        // A tolerance of 0 asks for identical magnitudes; several callers use it to show that two
        // orders or shapes build the same filter.
        EXPECT_NEAR(a.mag[i], b.mag[i], tol * (1 + std::fabs(b.mag[i]))) << i;
        // The phase of a magnitude near zero is mostly rounding noise, so it is not compared.
        if (b.mag[i] > 1e-6) {
            EXPECT_LT(angleDistance(a.phase[i], b.phase[i]), 1e-6) << i;
        }
    }
}

// The FIR written out independently: ideal responses, Kaiser window with the
// exact Bessel function, then the gain corrections of the crossover.
std::array<double, 256> referenceFir(int type, double f1, double f2, double *uncorrectedSum = nullptr)
{
    // The loop below fills taps 0 to 254 and leaves tap 255 at zero, so the low-pass, which is
    // only divided afterwards, ends in a zero tap.
    std::array<double, 256> h{};
    const double i0b = std::cyl_bessel_i(0.0, 5.0);
    double sum = 0;
    for (int i = 0; i < 255; ++i) {
        // The window is centred on 127.5 but the ideal response on tap 127, half a sample apart.
        // The taps are therefore not quite symmetric, and a little phase remains after the delay
        // is removed.
        const double r = (i - 127.5) / 127.5;
        const double w = std::cyl_bessel_i(0.0, 5.0 * std::sqrt(1 - r * r)) / i0b;
        const int n = i - 127;
        // Ideal low-pass tap. At n = 0 the quotient would be 0/0, so its limit 2f is used.
        auto lp = [&](double f) { return n == 0 ? 2 * f : std::sin(2 * kPi * f * n) / (kPi * n); };
        // The high-pass is a unit impulse minus the low-pass at f2. A type other than 0 or 1 gives
        // the band-pass, which is why type 7 in the rows further down is a valid case.
        double v = type == 1 ? lp(f1) : type == 0 ? (n == 0 ? 1 - 2 * f2 : -std::sin(2 * kPi * f2 * n) / (kPi * n))
                                                  : lp(f1) - lp(f2);
        h[i] = v * w;
        sum += h[i];
    }
    if (uncorrectedSum)
        *uncorrectedSum = sum;
    // The low-pass is divided by its sum to reach unity at 0 Hz. The others have a raised cosine
    // subtracted, which is 0 at tap 0, largest at tap 127, and takes away nearly all of the 0 Hz
    // gain.
    for (int i = 0; i < 256; ++i)
        h[i] = type == 1 ? h[i] / sum : h[i] - sum / 256 * (1 + std::cos((i - 127) * 2 * kPi / 254));
    return h;
}

// Direct sum over the taps at f Hz. The result still contains the delay of the filter, which the
// response export takes off.
cplx firAt(const std::array<double, 256> &h, double f)
{
    cplx sum = 0;
    for (int k = 0; k < 256; ++k)
        sum += h[k] * std::polar(1.0, -2 * kPi * f / kFs * k);
    return sum;
}

} // namespace

using Crossover = RateTest;

TEST_F(Crossover, NoSectionsForOrderZeroBypassOrMissingSections)
{
    const Section identity{0, 0, 1, 0, 0};
    // Order 4 has sections 0 and 1, and order 2 has section 0 alone, so the indices here fall just
    // outside. The last two rows take the order to both ends of the int range, where rounding it
    // up or negating it could overflow.
    const struct { int order, type, bypass, s; } rows[] = {
        {0, BUTTER, 0, 0}, {-3, BESSEL, 0, 0}, {4, BUTTER, 1, 0}, {4, LRILEY, 0, 2}, {4, BUTTER, 0, -1},
        {2, BESSEL + 256, 0, 1}, {9, BUTTER, 0, 4},  // order 9 is built as 8, which has 4 sections
        {2147483647, BUTTER, 0, 7}, {-2147483647 - 1, BUTTER, 0, 0},
    };
    for (const auto &r : rows) {
        // Filled with other values first, to show that the identity is really written and not just
        // left in place.
        Section out{1, 2, 3, 4, 5};
        EXPECT_EQ(FILTER_Coefs(r.order, r.type, r.bypass, 0.01, out.data(), r.s), 0) << r.order << " " << r.s;
        EXPECT_EQ(out, identity) << r.order << " " << r.s;
    }
    const std::vector<double> freqs = logGrid(40, 10, 40000);
    for (int order : {0, -1}) {
        const Resp r = fake(order, BUTTER, 0, 1000, 1, freqs);
        for (int i = 0; i < r.n(); ++i) {
            EXPECT_EQ(r.mag[i], 1.0);
            EXPECT_EQ(r.phase[i], 0.0);
        }
    }
    // A bypassed filter counts as a gain of 1: without accumulation it replaces the 0.25 by 1, and
    // with accumulation it multiplies by 1 and leaves 0.25.
    for (int shape : {BUTTER, FIR, FIR_PLUS}) {
        Resp r(freqs);
        std::fill(r.mag.begin(), r.mag.end(), 0.25);
        FILTER_FakeFreqResp(4, shape, 1, 1000, 0, r.freqs.data(), r.n(), 1, r.mag.data(), r.phase.data(), 0, 1);
        EXPECT_EQ(r.mag[7], 1.0);
        std::fill(r.mag.begin(), r.mag.end(), 0.25);
        FILTER_FakeFreqResp(4, shape, 1, 1000, 0, r.freqs.data(), r.n(), 1, r.mag.data(), r.phase.data(), 1, 1);
        EXPECT_EQ(r.mag[7], 0.25);
    }
}

TEST_F(Crossover, ButterworthMatchesItsClosedForm)
{
    const double fc = 1000;
    const std::vector<double> freqs = logGrid(200, 10, 40000);
    for (int order = 1; order <= 8; ++order) {
        const Resp lp = fake(order, BUTTER, 0, fc, 1, freqs);
        const Resp hp = fake(order, BUTTER, 0, fc, 0, freqs);
        for (int i = 0; i < lp.n(); ++i) {
            // The bilinear transform bends the frequency axis, so the analog ratio f/fc becomes a
            // ratio of tangents. With it the power response is 1/(1 + r^(2 * order)) for the
            // low-pass, and the same with 1/r for the high-pass.
            const double r = std::tan(kPi * freqs[i] / kFs) / std::tan(kPi * fc / kFs);
            const double lpDb = -10 * std::log10(1 + std::pow(r, 2 * order));
            const double hpDb = -10 * std::log10(1 + std::pow(r, -2 * order));
            // The tables hold Q to 3 or 4 digits.
            EXPECT_NEAR(db(lp.mag[i]), lpDb, 0.02 + 1e-3 * std::fabs(lpDb)) << order << " " << freqs[i];
            EXPECT_NEAR(db(hp.mag[i]), hpDb, 0.02 + 1e-3 * std::fabs(hpDb)) << order << " " << freqs[i];
        }
    }
    // At the corner r is 1, so the level is -10 * log10(2) = -3.01 dB whatever the order.
    EXPECT_NEAR(db(fake(4, BUTTER, 0, fc, 1, {fc}).mag[0]), -3.01, 0.01);
    // Shapes that are not Bessel or Linkwitz-Riley are Butterworth.
    expectSameResponse(fake(5, 7, 0, fc, 1, freqs), fake(5, BUTTER, 0, fc, 1, freqs), 0);
    // Orders above 8 are built as order 8, for Butterworth and Bessel alike.
    expectSameResponse(fake(9, BUTTER, 0, fc, 1, freqs), fake(8, BUTTER, 0, fc, 1, freqs), 0);
    expectSameResponse(fake(20, BESSEL, 0, fc, 0, freqs), fake(8, BESSEL, 0, fc, 0, freqs), 0);
}

// Order 3 has a second-order section with Q exactly 1, so rounded table values do not come into it
// and the limit can be 1e-9 instead of the 0.02 dB used above.
TEST_F(Crossover, ThirdOrderSectionsAgainstTheAnalogPrototypes)
{
    const double fc = 500, fn = fc / kFs;
    const std::vector<double> freqs = logGrid(100, 10, 40000);
    const Resp lp = fake(3, BUTTER, 0, fc, 1, freqs);
    const Resp hp = fake(3, BUTTER, 0, fc, 0, freqs);
    for (int i = 0; i < lp.n(); ++i) {
        const cplx textLp = bilinearAt([](cplx s) { return 1.0 / ((s + 1.0) * (s * s + s + 1.0)); }, fn, freqs[i], kFs);
        const cplx textHp = bilinearAt([](cplx s) { return s * s * s / ((s + 1.0) * (s * s + s + 1.0)); }, fn, freqs[i], kFs);
        EXPECT_NEAR(lp.mag[i], std::abs(textLp), 1e-9);
        EXPECT_NEAR(hp.mag[i], std::abs(textHp), 1e-9);
        // Below -40 dB a section repeats the previous point's phase.
        if (lp.mag[i] > 0.01) {
            EXPECT_LT(angleDistance(lp.phase[i], std::arg(textLp)), 1e-7) << freqs[i];
        }
        // The first-order high-pass section has its sign inverted.
        if (hp.mag[i] > 0.01) {
            EXPECT_LT(angleDistance(hp.phase[i], std::arg(textHp) + kPi), 1e-7) << freqs[i];
        }
    }
}

// Squaring a Butterworth magnitude of half the order gives 1/(1 + r^order), which is -20 * log10(1
// + r^order) in dB. At the corner that is -6.02 dB, so the two sides of a crossover each pass half
// the amplitude there.
TEST_F(Crossover, LinkwitzRileyIsASquaredButterworth)
{
    const double fc = 2000;
    const std::vector<double> freqs = logGrid(100, 10, 40000);
    for (int order : {2, 4, 6, 8}) {
        const Resp lp = fake(order, LRILEY, 0, fc, 1, freqs);
        for (int i = 0; i < lp.n(); ++i) {
            const double r = std::tan(kPi * freqs[i] / kFs) / std::tan(kPi * fc / kFs);
            EXPECT_NEAR(db(lp.mag[i]), -20 * std::log10(1 + std::pow(r, order)), 0.03 + 1e-3 * std::fabs(db(lp.mag[i])))
                << order << " " << freqs[i];
        }
        // Odd orders are rounded up to the next even one, so 3 must give exactly the filter of 4.
        expectSameResponse(fake(order - 1, LRILEY, 0, fc, 1, freqs), lp, 0);
        expectSameResponse(fake(order - 1, LRILEY, 0, fc, 0, freqs), fake(order, LRILEY, 0, fc, 0, freqs), 0);
    }
    EXPECT_NEAR(db(fake(4, LRILEY, 0, fc, 1, {fc}).mag[0]), -6.02, 0.01);
    EXPECT_NEAR(db(fake(4, LRILEY, 0, fc, 0, {fc}).mag[0]), -6.02, 0.01);
}

TEST_F(Crossover, BesselSectionsSitAtTheirFrequencyFactors)
{
    // Rounds a factor to single precision before widening it, because 1.274f and 1.274 differ as
    // doubles by more than the close comparison should have to absorb.
    const auto f = [](float v) { return static_cast<double>(v); };
    const double fn = 800 / kFs;
    // In an odd order, section 0 is the first-order one, so the rows for orders 3 and 7 use later
    // sections. F scales the corner and q is the section's Q.
    const struct { int order, s; double F, q; } rows[] = {
        {2, 0, f(1.274f), f(0.577f)}, {4, 0, f(1.419f), f(0.522f)}, {4, 1, f(1.591f), f(0.806f)},
        {3, 1, f(1.453f), f(0.691f)}, {8, 3, f(2.196f), f(1.226f)}, {7, 2, f(1.824f), f(0.661f)},
    };
    for (const auto &r : rows) {
        int result = 0;
        // EQ types 13 and 14 are the plain second-order low- and high-pass.
        expectSectionsNear(filterSection(r.order, BESSEL, fn, r.s, &result), eqSection(0, fn * r.F, 0, r.q, 13));
        EXPECT_EQ(result, 1);
        // The low-pass corner is multiplied by the factor and the high-pass corner divided by it.
        // For order 2 at 800 Hz that gives about 1019 Hz and 628 Hz.
        expectSectionsNear(filterSection(r.order, BESSEL + 256, fn, r.s), eqSection(0, fn / r.F, 0, r.q, 14));
    }
    // The first-order section of an odd order, against the analog prototype.
    const Section first = filterSection(5, BESSEL, fn, 0);
    for (double fr : {100.0, 1000.0, 5000.0}) {
        const cplx ref = bilinearAt([](cplx s) { return 1.0 / (s + 1.0); }, fn * f(1.507f), fr, kFs);
        EXPECT_NEAR(std::abs(sectionAt(first, fr, kFs) - ref), 0.0, 1e-12);
    }
}

TEST_F(Crossover, FirTapsMatchAnIndependentConstruction)
{
    const struct { int type; double f1, f2; } rows[] = {
        {1, 2000 / kFs, 0}, {0, 0, 300 / kFs}, {2, 5000 / kFs, 200 / kFs}, {7, 0.1, 0.05},
    };
    for (const auto &r : rows) {
        std::array<double, 256> taps{};
        // The reference has no counterpart for the last argument, so passing 123 must leave the
        // taps unchanged.
        FIR_Coefs(taps.data(), r.type, r.f1, r.f2, 123);
        const auto ref = referenceFir(r.type, r.f1, r.f2);
        // The tolerance is relative, with a floor of 1e-9 for taps close to zero.
        for (int i = 0; i < 256; ++i)
            EXPECT_NEAR(taps[i], ref[i], 1e-6 * (std::fabs(ref[i]) + 1e-3)) << r.type << " " << i;
    }
    // Low-pass: unity at 0 Hz and the last tap zero.
    std::array<double, 256> lp{};
    FIR_Coefs(lp.data(), 1, 0.02, 0, 0);
    double sum = 0;
    for (double t : lp)
        sum += t;
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_EQ(lp[255], 0.0);
    // High-pass: 0 Hz lowered to about 1/128 of the windowed filter's value.
    double before = 0;
    // Gets the sum of the windowed taps before the correction, the 0 Hz gain that the remainder is
    // measured against.
    referenceFir(0, 0, 300 / kFs, &before);
    std::array<double, 256> hp{};
    FIR_Coefs(hp.data(), 0, 0, 300 / kFs, 0);
    double after = 0;
    for (double t : hp)
        after += t;
    // Over 256 taps the raised cosine adds up to about 254, because its period is 254 and the two
    // extra taps lie near its minimum. Subtracting sum/256 times that leaves sum * 2/256, or
    // 1/128.
    EXPECT_NEAR(after / before, 1.0 / 128, 1e-4);
    // The raised cosine is not quite zero at tap 255, so the correction puts a small value there,
    // unlike in the low-pass.
    EXPECT_NE(hp[255], 0.0);
}

// With an edge of 0 each ideal tap is 0 and so is their sum. Dividing by that sum would give NaN,
// and the taps have to come out as zeros instead.
TEST_F(Crossover, FirLowPassAtZeroHzHasNoTapsRatherThanGarbage)
{
    std::array<double, 256> taps{};
    FIR_Coefs(taps.data(), 1, 0.0, 0.0, 0);
    for (double t : taps)
        EXPECT_EQ(t, 0.0);
    const Resp r = fir(1, 0.0, 0.0, logGrid(20, 10, 40000));
    for (double m : r.mag)
        EXPECT_EQ(m, 0.0);
}

TEST_F(Crossover, FirResponseIsTheDelayFreeSpectrumOfItsTaps)
{
    const std::vector<double> freqs = logGrid(120, 10, 45000);
    const struct { int type; double f1, f2; } rows[] = {{1, 3000, 0}, {0, 0, 150}, {2, 8000, 400}};
    for (const auto &r : rows) {
        std::array<double, 256> taps{};
        FIR_Coefs(taps.data(), r.type, r.f1 / kFs, r.f2 / kFs, 0);
        const Resp resp = fir(r.type, r.f1, r.f2, freqs);
        for (int i = 0; i < resp.n(); ++i) {
            const cplx h = firAt(taps, freqs[i]);
            EXPECT_NEAR(resp.mag[i], std::abs(h), 1e-9) << r.type << " " << freqs[i];
            if (std::abs(h) > 1e-6) {
                // The direct sum includes the 127-sample delay, so that phase is added back before
                // comparing. At 3000 Hz it is 3000/96000 * 127, nearly four whole turns.
                EXPECT_LT(angleDistance(resp.phase[i], std::arg(h) + 2 * kPi * freqs[i] / kFs * 127), 1e-6);
            }
        }
    }
    // Windowed ideal filters: unity in the pass band, half at the edge, and
    // (with the delay taken off) almost no phase in the pass band.
    const Resp lp = fir(1, 3000, 0, {0.0, 500.0, 3000.0, 20000.0});
    EXPECT_NEAR(lp.mag[0], 1.0, 1e-12);
    EXPECT_NEAR(lp.mag[1], 1.0, 0.01);
    EXPECT_NEAR(lp.mag[2], 0.5, 0.01);
    EXPECT_LT(lp.mag[3], 1e-3);
    EXPECT_LT(angleDistance(lp.phase[1], 0.0), 0.05);
}

TEST_F(Crossover, UnwrappedFirPhaseStaysWithinPiOfItsNeighbour)
{
    // Coarse points: the 127-sample delay term jumps by many turns between them.
    const std::vector<double> freqs = logGrid(60, 20, 40000);
    const Resp wrapped = fir(0, 0, 2000, freqs, 0);
    const Resp unwrapped = fir(0, 0, 2000, freqs, 1);
    double prev = unwrapped.phase[0];
    for (int i = 1; i < unwrapped.n(); ++i) {
        if (unwrapped.mag[i] > 0.01) {
            EXPECT_LT(angleDistance(unwrapped.phase[i], wrapped.phase[i]), 1e-9) << i;
            EXPECT_LT(std::fabs(unwrapped.phase[i] - prev), kPi + 0.001) << i;
        } else {
            // At or below a magnitude of 0.01 the phase is not followed but repeated from the
            // point before.
            EXPECT_EQ(unwrapped.phase[i], prev) << i;
        }
        // Quiet points carry the last followed phase forward, so the next louder point is measured
        // against that one.
        prev = unwrapped.phase[i];
    }
}

TEST_F(Crossover, ChannelResponseCombinesBothSides)
{
    const std::vector<double> freqs = logGrid(150, 10, 40000);
    // The first four arguments are order, shape, bypass and frequency of the low-pass, the last
    // four the same for the high-pass.
    auto channel = [&](int lo, int ls, int lb, double lf, int ho, int hs, int hb, double hf) {
        Resp r(freqs);
        FILTER_FreqResp(lo, ls, lb, lf, ho, hs, hb, hf, r.freqs.data(), r.n(), 1, r.mag.data(), r.phase.data(), 0, 1);
        return r;
    };
    // Filters in series multiply their magnitudes and add their phases. The sum may differ from
    // the export by whole turns, which expectSameResponse ignores.
    auto product = [&](std::initializer_list<const Resp *> parts) {
        Resp r(freqs);
        for (const Resp *p : parts)
            for (int i = 0; i < r.n(); ++i) {
                r.mag[i] *= p->mag[i];
                r.phase[i] += p->phase[i];
            }
        return r;
    };

    // IIR on both sides: the two filters one after the other.
    const Resp lpB = fake(4, BESSEL, 0, 8000, 1, freqs, 1);
    const Resp hpL = fake(4, LRILEY, 0, 80, 0, freqs, 1);
    expectSameResponse(channel(4, BESSEL, 0, 8000, 4, LRILEY, 0, 80), product({&lpB, &hpL}));
    // A bypassed side adds nothing.
    expectSameResponse(channel(4, BESSEL, 1, 8000, 4, LRILEY, 0, 80), hpL);
    expectSameResponse(channel(4, FIR, 1, 8000, 4, LRILEY, 0, 80), hpL);
    // Both sides FIR: one band-pass FIR, not two filters.
    expectSameResponse(channel(0, FIR, 0, 8000, 0, FIR, 0, 80), fir(2, 8000, 80, freqs, 1));
    // FIR low-pass with an IIR high-pass.
    const Resp lpF = fir(1, 8000, 80, freqs, 1);
    expectSameResponse(channel(0, FIR, 0, 8000, 4, LRILEY, 0, 80), product({&lpF, &hpL}));
    // FIR_PLUS high-pass: the FIR high-pass and a fourth-order Bessel high-pass
    // at a fifth of its frequency (0.2 in single precision).
    const Resp hpF = fir(0, 8000, 100, freqs, 1);
    const Resp bessel = fake(4, BESSEL, 0, 100 * static_cast<double>(0.2f), 0, freqs, 1);
    const Resp lpButter = fake(4, BUTTER, 0, 8000, 1, freqs, 1);
    expectSameResponse(channel(4, BUTTER, 0, 8000, 0, FIR_PLUS, 0, 100), product({&lpButter, &hpF, &bessel}));
    // An order of 0 does not switch an FIR shape off, although it makes a recursive shape flat.
    expectSameResponse(fake(0, FIR_PLUS, 0, 100, 0, freqs, 1), product({&hpF, &bessel}));
    // FIR_PLUS on the low-pass side is a plain FIR.
    expectSameResponse(fake(0, FIR_PLUS, 0, 8000, 1, freqs, 1), fir(1, 8000, 8000, freqs, 1));
}

TEST_F(Crossover, ChannelResponseAccumulatesOntoTheCallersArrays)
{
    const std::vector<double> freqs = logGrid(50, 10, 40000);
    Resp r(freqs);
    std::fill(r.mag.begin(), r.mag.end(), 2.0);
    std::fill(r.phase.begin(), r.phase.end(), 0.5);
    // The high-pass side is bypassed, so what is multiplied onto the 2.0 and added to the 0.5 is
    // the low-pass alone.
    FILTER_FreqResp(2, BUTTER, 0, 1000, 2, BUTTER, 1, 100, r.freqs.data(), r.n(), 1, r.mag.data(), r.phase.data(), 1, 1);
    const Resp alone = fake(2, BUTTER, 0, 1000, 1, freqs, 1);
    for (int i = 0; i < r.n(); ++i) {
        EXPECT_NEAR(r.mag[i], 2.0 * alone.mag[i], 1e-12);
        EXPECT_NEAR(r.phase[i], 0.5 + alone.phase[i], 1e-12);
    }
    // A missing phase array is tolerated.
    std::vector<double> mag(freqs.size());
    FILTER_FakeFreqResp(4, FIR_PLUS, 0, 100, 0, freqs.data(), 50, 1, mag.data(), nullptr, 0, 1);
    EXPECT_NEAR(mag[10], fake(4, FIR_PLUS, 0, 100, 0, freqs).mag[10], 1e-12);
}
