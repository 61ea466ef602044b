// The fast sweeps against a plain per-point evaluation: cos and sin of every
// point for every section, the transfer function summed term by term with a
// rotating e^{-jw}, std::atan2 for every point and the same unwrapping. The
// graphs must not move: magnitudes agree within 1e-9 dB, phases within 1e-12
// rad (1e-9 rad for the FIR).
#include "RdspTestUtil.h"

#include <algorithm>
#include <limits>

using namespace rdsptest;

namespace {

constexpr double kWrapLimit = kPi + 0.001;
constexpr double kDbTolerance = 1e-9;
constexpr double kPhaseTolerance = 1e-12;
// Horner's rule rounds the FIR sum differently; in the stop band, 60 dB down,
// the same absolute rounding turns the angle a thousand times more.
constexpr double kFirPhaseTolerance = 1e-9;

double unwrapAgainst(double prev, double p)
{
    for (double m = 1.0; m < 1e6; m += 1.0) {
        if (std::fabs(prev - (p + 2 * kPi * m)) < kWrapLimit)
            return p + 2 * kPi * m;
        if (std::fabs(prev - (p - 2 * kPi * m)) < kWrapLimit)
            return p - 2 * kPi * m;
    }
    return p;
}

// num[0..numCount-1] over 1 + den[0..denCount-1] z^-1..., as the library
// evaluated it before it kept any trigonometry between points or calls.
struct Reference
{
    std::vector<double> num, den;
    int delay = 0; // samples taken off the phase

    void sweep(const std::vector<double> &freqs, double fs, int stride, double *mag, double *phase, bool accumulate,
               bool unwrap) const
    {
        stride = std::max(stride, 1);
        double prev = 0.0;
        for (size_t i = 0; i < freqs.size(); i += stride) {
            const double x = freqs[i] / fs;
            const double c = std::cos(2 * kPi * x), s = std::sin(2 * kPi * x);
            double nr = 0, ni = 0, zr = 1, zi = 0;
            for (double b : num) {
                nr += b * zr;
                ni += b * zi;
                const double r = zr * c + zi * s;
                zi = zi * c - zr * s;
                zr = r;
            }
            double dr = 1, di = 0;
            zr = c;
            zi = -s;
            for (double a : den) {
                dr += a * zr;
                di += a * zi;
                const double r = zr * c + zi * s;
                zi = zi * c - zr * s;
                zr = r;
            }
            const double num2 = nr * nr + ni * ni, den2 = dr * dr + di * di;
            const double amp = !(num2 > 0) ? num2 : !(den2 > 0) ? 1e10 : std::sqrt(num2 / den2);
            double p = std::atan2(ni * dr - nr * di, nr * dr + ni * di) + 2 * kPi * x * delay;
            if (mag)
                mag[i] = accumulate ? amp * mag[i] : amp;
            if (phase) {
                if (i > 0 && unwrap) {
                    if (amp > 0.01) {
                        if (std::fabs(prev - p) > kWrapLimit)
                            p = unwrapAgainst(prev, p);
                    } else {
                        p = prev;
                    }
                }
                prev = p;
                phase[i] = accumulate ? p + phase[i] : p;
            }
        }
    }
};

Reference sectionReference(const Section &s) // {b2, b1, b0, -a2, -a1}
{
    return Reference{{s[2], s[1], s[0]}, {-s[4], -s[3]}};
}

struct Curves
{
    std::vector<double> mag, phase;
    explicit Curves(size_t n, double m = 1.0, double p = 0.0) : mag(n, m), phase(n, p) {}
};

void expectSameCurves(const Curves &got, const Curves &want, const std::string &what,
                      double phaseTolerance = kPhaseTolerance)
{
    double worstDb = 0, worstPhase = 0;
    for (size_t i = 0; i < want.mag.size(); ++i) {
        const double g = got.mag[i], w = want.mag[i];
        if (w > 0 && g > 0 && std::isfinite(w)) {
            worstDb = std::max(worstDb, std::fabs(db(g) - db(w)));
        } else if (!(std::isnan(g) && std::isnan(w))) {
            ASSERT_EQ(g, w) << what << " point " << i;
        }
        if (std::isfinite(want.phase[i]))
            worstPhase = std::max(worstPhase, std::fabs(got.phase[i] - want.phase[i]));
        else
            ASSERT_EQ(std::isnan(got.phase[i]), std::isnan(want.phase[i])) << what << " point " << i;
    }
    EXPECT_LE(worstDb, kDbTolerance) << what;
    EXPECT_LE(worstPhase, phaseTolerance) << what;
}

// The graph's grid; the upper end lies above half of the lower rates.
const std::vector<double> &graphGrid()
{
    static const std::vector<double> grid = logGrid(10001, 10.0, 40000.0);
    return grid;
}

struct SweepMode
{
    int stride;
    bool accumulate, unwrap, withPhase;
};

const SweepMode kModes[] = {
    {1, false, true, true}, {10, true, true, true}, {7, false, false, true}, {1, true, false, false}, {0, false, true, true},
};

std::string describe(const SweepMode &m)
{
    return "stride " + std::to_string(m.stride) + (m.accumulate ? " accumulate" : "") + (m.unwrap ? " unwrap" : "") +
           (m.withPhase ? " phase" : " no phase");
}

// Runs `call` and the reference on arrays that start from the same
// non-trivial content, so that accumulation and untouched entries count too.
template <typename Call>
void compare(const Reference &ref, double fs, const SweepMode &m, Call call, const std::string &what,
             double phaseTolerance = kPhaseTolerance)
{
    const auto &f = graphGrid();
    Curves got(f.size(), 0.5, 0.25), want(f.size(), 0.5, 0.25);
    call(f, m, got.mag.data(), m.withPhase ? got.phase.data() : nullptr);
    ref.sweep(f, fs, m.stride, want.mag.data(), m.withPhase ? want.phase.data() : nullptr, m.accumulate, m.unwrap);
    expectSameCurves(got, want, what + ", " + describe(m), phaseTolerance);
}

} // namespace

using SweepReference = RateTest;

TEST_F(SweepReference, EqualizerBandsOfEveryTypeAndModel)
{
    const int types[] = {0, 1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 100};
    for (double fs : {96000.0, 48000.0}) {
        SetFs(fs);
        for (int model : {1, 3, 4}) {
            for (int type : types) {
                for (double freq : {20.0, 1000.0, 19000.0}) {
                    const double gain = type % 2 ? 9.0 : -12.0;
                    const double q = type == 11 || type == 12 ? 0.7 : 4.0;
                    const Reference ref = sectionReference(eqSection(model << 8, freq / fs, gain, q, type));
                    for (const SweepMode &m : kModes) {
                        compare(ref, fs, m,
                                [&](const std::vector<double> &f, const SweepMode &mm, double *mag, double *ph) {
                                    EQ_FreqResp(model, freq, gain, q, type, f.data(), static_cast<int>(f.size()),
                                                mm.stride, mag, ph, mm.accumulate, mm.unwrap);
                                },
                                "fs " + std::to_string(fs) + " model " + std::to_string(model) + " type " +
                                    std::to_string(type) + " at " + std::to_string(freq));
                    }
                }
            }
        }
    }
}

TEST_F(SweepReference, CrossoverCascadesOfEveryShapeAndOrder)
{
    SetFs(96000.0);
    const auto &f = graphGrid();
    for (int shape : {0, 1, 2}) {
        for (int order = 1; order <= 8; ++order) {
            for (int low : {0, 1}) {
                const double freq = low ? 2500.0 : 80.0;
                Curves got(f.size()), want(f.size());
                FILTER_FakeFreqResp(order, shape, 0, freq, low, f.data(), static_cast<int>(f.size()), 1,
                                    got.mag.data(), got.phase.data(), 0, 1);
                const int type = low ? shape : shape + 256;
                for (int s = 0; s < 4; ++s) {
                    Section sec{};
                    if (FILTER_Coefs(order, type, 0, freq / 96000.0, sec.data(), s))
                        sectionReference(sec).sweep(f, 96000.0, 1, want.mag.data(), want.phase.data(), true, true);
                }
                expectSameCurves(got, want,
                                 "shape " + std::to_string(shape) + " order " + std::to_string(order) +
                                     (low ? " low-pass" : " high-pass"));
            }
        }
    }
}

TEST_F(SweepReference, FirCrossoversByHornersRule)
{
    struct Row
    {
        int type;
        double f1, f2, fs;
    };
    const Row rows[] = {{1, 1800, 0, 96000}, {1, 120, 0, 96000}, {0, 0, 1800, 96000},
                        {0, 0, 40, 96000},   {2, 6000, 300, 96000}, {1, 1800, 0, 48000}};
    for (const Row &row : rows) {
        SetFs(row.fs);
        std::array<double, 256> taps{};
        FIR_Coefs(taps.data(), row.type, row.f1 / row.fs, row.f2 / row.fs, 0);
        const Reference ref{std::vector<double>(taps.begin(), taps.end()), {}, 127};
        for (const SweepMode &m : kModes) {
            compare(ref, row.fs, m,
                    [&](const std::vector<double> &f, const SweepMode &mm, double *mag, double *ph) {
                        FIR_FreqResp(row.type, row.f1, row.f2, f.data(), static_cast<int>(f.size()), mm.stride, mag,
                                     ph, mm.accumulate, mm.unwrap);
                    },
                    "FIR type " + std::to_string(row.type) + " " + std::to_string(row.f1) + "/" +
                        std::to_string(row.f2) + " at fs " + std::to_string(row.fs),
                    kFirPhaseTolerance);
        }
    }
}

TEST_F(SweepReference, RawCoefficientsIncludingDegenerateOnes)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Section rows[] = {
        {0.1, 0.2, 0.5, -0.2, 0.3},
        {1.0, -2.0, 1.0, -0.9801, 1.98}, // zeros on the unit circle at 0 Hz: magnitude exactly 0 there
        {0.0, 0.0, 0.0, 0.0, 0.0},       // no numerator
        {0.0, 0.0, 1.0, 0.0, 1.0},       // pole at 0 Hz
        {0.0, 0.0, -1.0, 0.0, 0.0},      // phase pi everywhere
        {0.0, 0.0, inf, 0.0, 0.0},
        {nan, 0.0, 1.0, 0.0, 0.0},
        {0.0, 0.0, 1.0, inf, 0.0},
    };
    std::vector<double> f = graphGrid();
    f[0] = 0.0; // the exact 0 Hz cases above
    for (const Section &s : rows) {
        for (const SweepMode &m : kModes) {
            Curves got(f.size(), 0.5, 0.25), want(f.size(), 0.5, 0.25);
            double *gp = m.withPhase ? got.phase.data() : nullptr;
            COEFS_FreqResp(s[2], s[1], s[0], s[4], s[3], f.data(), static_cast<int>(f.size()), m.stride,
                           got.mag.data(), gp, m.accumulate, m.unwrap);
            sectionReference(s).sweep(f, 96000.0, m.stride, want.mag.data(), m.withPhase ? want.phase.data() : nullptr,
                                      m.accumulate, m.unwrap);
            expectSameCurves(got, want,
                             "section {" + std::to_string(s[0]) + ", " + std::to_string(s[1]) + ", " +
                                 std::to_string(s[2]) + ", " + std::to_string(s[3]) + ", " + std::to_string(s[4]) +
                                 "}, " + describe(m));
        }
    }
}

TEST_F(SweepReference, PhaseInEveryQuadrantWithinTwoUnitsOfAtan2)
{
    // One zero swept round the circle gives num * conj(den) every angle; the
    // complex value is formed identically on both sides, so the angles differ
    // only by the atan2 itself.
    const std::vector<double> f = logGrid(4001, 1.0, 47999.0);
    double low = 0, high = 0;
    for (double zero : {0.999, -0.5, 0.3, 2.0, -7.0}) {
        const Section sec{0.0, -zero, 1.0, 0.0, 0.0};
        Curves got(f.size()), want(f.size());
        COEFS_FreqResp(1.0, -zero, 0.0, 0.0, 0.0, f.data(), static_cast<int>(f.size()), 1, got.mag.data(),
                       got.phase.data(), 0, 0);
        sectionReference(sec).sweep(f, 96000.0, 1, want.mag.data(), want.phase.data(), false, false);
        for (size_t i = 0; i < f.size(); ++i) {
            ASSERT_LE(std::fabs(got.phase[i] - want.phase[i]), 2 * 4.45e-16) << zero << " " << i;
            low = std::min(low, want.phase[i]);
            high = std::max(high, want.phase[i]);
        }
    }
    // All four quadrants were met.
    EXPECT_LT(low, -3.0);
    EXPECT_GT(high, 3.0);
}

// The kept trigonometry must follow the caller's grid and the rate, not the
// address of the array it was built from.
TEST_F(SweepReference, KeptTrigonometryFollowsGridContentAndRate)
{
    const Section sec{0.1, 0.2, 0.5, -0.2, 0.3};
    const Reference ref = sectionReference(sec);
    // count < f.size(): the sweep covers a prefix of the same array.
    auto run = [&](const std::vector<double> &f, double fs, size_t count = 0) {
        SetFs(fs);
        count = count ? count : f.size();
        Curves got(count), want(count);
        COEFS_FreqResp(sec[2], sec[1], sec[0], sec[4], sec[3], f.data(), static_cast<int>(count), 1,
                       got.mag.data(), got.phase.data(), 0, 1);
        ref.sweep(std::vector<double>(f.begin(), f.begin() + count), fs, 1, want.mag.data(), want.phase.data(),
                  false, true);
        expectSameCurves(got, want, "fs " + std::to_string(fs));
    };
    std::vector<double> grid = logGrid(3000, 10.0, 40000.0);
    run(grid, 96000.0);
    // Same array, one point changed in place.
    grid[1234] *= 1.5;
    run(grid, 96000.0);
    // Same array, another rate.
    run(grid, 48000.0);
    // More grids in turn than are kept, then the first again.
    for (int g = 0; g < 5; ++g)
        run(logGrid(3000 + g, 20.0, 20000.0), 96000.0);
    run(grid, 96000.0);
    // A shorter prefix of the same array.
    run(grid, 96000.0, 100);
}
