// The response sweeps. A graph redraw sweeps one grid once per section, and
// the cosine and sine of every grid point used to cost more than the section
// itself: they are computed once per grid and kept for the following sweeps.
// Each section then costs a few products per point, a square root for the
// magnitude and an atan2 only when a phase is asked for. Points are handled in
// blocks, and the kernels are written without branches so that the compiler
// runs the points of a block side by side in vector registers (on x86-64 in a
// second, wider variant chosen at load time where the processor has it).
//
// The sums are formed in the same order and rounding as the term-by-term
// evaluation with a rotating e^{-jw} that the library has always used, and no
// multiply-add is fused, so a section's magnitude is bit for bit what it was
// on every processor. The FIR runs Horner's rule and the phase a rational
// atan2; both round differently, far below anything a graph can show.
#include "RdspCore.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace rdsp {
namespace {

// Bound of the phase unwrapping: a jump larger than this is a wrap.
constexpr double kWrapLimit = kPi + 0.001;

// Points per block: the lanes of one pass, small enough for the stack.
constexpr int kBlock = 256;

// Moves p by whole turns to within kWrapLimit of prev, trying +m turns before
// -m turns for m = 1, 2, ... . Turns that cannot reach are skipped, so the
// first fitting m is found in a few trials whatever the distance; when none
// fits (distances beyond double precision) p stays.
double unwrapAgainst(double prev, double p)
{
    const double distance = std::fabs(prev - p);
    if (!std::isfinite(distance))
        return p;
    const double twoPi = 2.0 * kPi;
    // Every m with 2*pi*m <= distance - kWrapLimit leaves both candidates too far.
    double m = std::floor((distance - kWrapLimit) / twoPi);
    if (!(m >= 1.0))
        m = 1.0;
    for (int tries = 0; tries < 4; ++tries, m += 1.0) {
        const double up = p + twoPi * m;
        if (std::fabs(prev - up) < kWrapLimit)
            return up;
        const double down = p - twoPi * m;
        if (std::fabs(prev - down) < kWrapLimit)
            return down;
    }
    return p;
}

// The trigonometry of the visited points of one grid at one sampling rate:
// e^{-jw} = c + j ns and e^{-2jw} = c2 + j ns2, w = 2 pi f / fs.
struct GridTrig
{
    double fs = 0.0;
    std::vector<double> freqs; // the visited frequencies this entry was built from
    std::vector<double> c, ns, c2, ns2;

    int64_t size() const { return static_cast<int64_t>(freqs.size()); }

    bool matches(const Response &r, int64_t stride, int64_t visited, double rate) const
    {
        if (std::bit_cast<uint64_t>(fs) != std::bit_cast<uint64_t>(rate) || size() != visited)
            return false;
        for (int64_t k = 0; k < visited; ++k)
            if (std::bit_cast<uint64_t>(freqs[k]) != std::bit_cast<uint64_t>(r.freqs[k * stride]))
                return false;
        return true;
    }

    void build(const Response &r, int64_t stride, int64_t visited, double rate)
    {
        fs = rate;
        freqs.resize(visited);
        c.resize(visited);
        ns.resize(visited);
        c2.resize(visited);
        ns2.resize(visited);
        for (int64_t k = 0; k < visited; ++k) {
            const double f = r.freqs[k * stride];
            const double w = 2.0 * kPi * (f / rate);
            const double cw = std::cos(w);
            const double sw = std::sin(w);
            freqs[k] = f;
            c[k] = cw;
            ns[k] = -sw;
            // e^{-2jw} as the product e^{-jw} e^{-jw}, the rounding of a rotation.
            c2[k] = cw * cw + (-sw) * sw;
            ns2[k] = (-sw) * cw - cw * sw;
        }
    }
};

// The last few grids swept by this thread. Two graphs, or one graph at two
// strides, alternate between grids, hence more than one entry. An entry is
// reused only when every visited frequency and the rate are the same bits.
class TrigCache
{
public:
    const GridTrig &lookup(const Response &r, int64_t stride, int64_t visited, double fs)
    {
        for (auto &e : m_entries)
            if (e.matches(r, stride, visited, fs))
                return e;
        GridTrig &e = m_entries[m_next];
        m_next = (m_next + 1) % m_entries.size();
        e.build(r, stride, visited, fs);
        return e;
    }

private:
    std::array<GridTrig, 3> m_entries;
    size_t m_next = 0;
};

TrigCache &trigCache()
{
    thread_local TrigCache cache;
    return cache;
}

// Magnitude from the squared numerator and denominator: 0 (or not a number)
// stays as it is, a vanishing denominator gives 1e10.
inline double magnitude(double num2, double den2)
{
    const double amp = std::sqrt(num2 / den2); // computed for every lane, so that none branches
    return !(num2 > 0.0) ? num2 : (!(den2 > 0.0) ? 1e10 : amp);
}

// Writes one block's values into the caller's arrays; `prev` carries the last
// visited phase from block to block for the unwrapping.
struct Writer
{
    const Response &r;
    int64_t stride;
    bool accumulate;
    bool unwrap;
    double prev = 0.0;

    void block(int64_t k0, int n, const double *amp, const double *ph)
    {
        if (r.mag) {
            for (int j = 0; j < n; ++j) {
                const int64_t i = (k0 + j) * stride;
                r.mag[i] = accumulate ? amp[j] * r.mag[i] : amp[j];
            }
        }
        if (!r.phase)
            return;
        for (int j = 0; j < n; ++j) {
            const int64_t i = (k0 + j) * stride;
            double p = ph[j];
            if (i > 0 && unwrap) {
                if (amp[j] > 0.01) {
                    if (std::fabs(prev - p) > kWrapLimit)
                        p = unwrapAgainst(prev, p);
                } else {
                    p = prev;
                }
            }
            prev = p;
            r.phase[i] = accumulate ? p + r.phase[i] : p;
        }
    }
};

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define RDSP_VECTOR_CLONES __attribute__((target_clones("default", "arch=x86-64-v3")))
#else
#define RDSP_VECTOR_CLONES
#endif

// atan2 over a block: the rational approximation of atan on [0, 0.66] of the
// Cephes library after folding the argument into [0, 1] (swap, then
// (t - 1) / (t + 1) above 0.66). Written without branches so that the lanes
// run side by side; within two units in the last place of std::atan2. Lanes
// whose arguments are both zero, infinite or not a number take std::atan2,
// whose conventions for them are the ones to keep.
RDSP_VECTOR_CLONES
void atan2Block(const double *y, const double *x, int n, double *out)
{
    constexpr double kPiOver2 = 1.5707963267948966;
    constexpr double kPiOver4 = 0.7853981633974483;
    constexpr double kMoreBits = 6.123233995736765886130E-17; // pi/2 - kPiOver2
    constexpr double P0 = -8.750608600031904122785E-1, P1 = -1.615753718733365076637E1,
                     P2 = -7.500855792314704667340E1, P3 = -1.228866684490136173410E2,
                     P4 = -6.485021904942025371773E1;
    constexpr double Q0 = 2.485846490142306297962E1, Q1 = 1.650270098316988542046E2,
                     Q2 = 4.328810604912902668951E2, Q3 = 4.853903996359136964868E2,
                     Q4 = 1.945506571482613964425E2;
    for (int j = 0; j < n; ++j) {
        // Every candidate is computed and then chosen, so that no lane branches.
        const double ax = std::fabs(x[j]), ay = std::fabs(y[j]);
        const bool swap = ay > ax;
        const double t = (swap ? ax : ay) / (swap ? ay : ax);
        const bool big = t > 0.66;
        const double r = (big ? t - 1.0 : t) / (big ? t + 1.0 : 1.0);
        const double z = r * r;
        const double p = (((P0 * z + P1) * z + P2) * z + P3) * z + P4;
        const double q = ((((z + Q0) * z + Q1) * z + Q2) * z + Q3) * z + Q4;
        const double a0 = r * (z * p / q) + r;
        const double aBig = kPiOver4 + (a0 + 0.5 * kMoreBits);
        const double a1 = big ? aBig : a0;
        const double aSwap = kPiOver2 - (a1 - kMoreBits);
        const double a2 = swap ? aSwap : a1;
        const double aLeft = 2.0 * kPiOver2 - (a2 - 2.0 * kMoreBits);
        const double a3 = x[j] < 0.0 ? aLeft : a2;
        out[j] = std::copysign(a3, y[j]);
    }
    for (int j = 0; j < n; ++j) {
        const double ax = std::fabs(x[j]), ay = std::fabs(y[j]);
        const double m = ax > ay ? ax : ay;
        // Also true when either is not a number.
        if (!(m > 0.0 && m <= 1.7976931348623157e308 && ax == ax && ay == ay))
            out[j] = std::atan2(y[j], x[j]);
    }
}

// Horner's rule from the last tap down, acc := acc e^{-jw} + taps[m], every
// lane of the block per tap; then the magnitudes.
RDSP_VECTOR_CLONES
void firBlock(const double *taps, int tapCount, const GridTrig &t, int64_t k0, int n, double *amp, double *re,
              double *im)
{
    const double *c = t.c.data() + k0, *ns = t.ns.data() + k0;
    const double last = tapCount > 0 ? taps[tapCount - 1] : 0.0;
    for (int j = 0; j < n; ++j) {
        re[j] = last;
        im[j] = 0.0;
    }
    for (int m = tapCount - 2; m >= 0; --m) {
        const double h = taps[m];
        for (int j = 0; j < n; ++j) {
            const double ar = re[j], ai = im[j];
            re[j] = (ar * c[j] - ai * ns[j]) + h;
            im[j] = ar * ns[j] + ai * c[j];
        }
    }
    for (int j = 0; j < n; ++j)
        amp[j] = magnitude(re[j] * re[j] + im[j] * im[j], 1.0);
}

// One prepared section {b0, b1, b2, a1, a2} over a block: the magnitudes and,
// when re is given, num * conj(den), whose angle is the phase.
RDSP_VECTOR_CLONES
void sectionBlock(const double *p, const GridTrig &t, int64_t k0, int n, double *amp, double *re, double *im)
{
    const double b0 = p[0], b1 = p[1], b2 = p[2], a1 = p[3], a2 = p[4];
    const double *c = t.c.data() + k0, *ns = t.ns.data() + k0;
    const double *c2 = t.c2.data() + k0, *ns2 = t.ns2.data() + k0;
    // b0 * 0 keeps an infinite b0 turning the imaginary part into NaN, as the
    // term-by-term sum did.
    for (int j = 0; j < n; ++j) {
        const double nr = (b0 + b1 * c[j]) + b2 * c2[j];
        const double ni = (b0 * 0.0 + b1 * ns[j]) + b2 * ns2[j];
        const double dr = (1.0 + a1 * c[j]) + a2 * c2[j];
        const double di = a1 * ns[j] + a2 * ns2[j];
        amp[j] = magnitude(nr * nr + ni * ni, dr * dr + di * di);
    }
    if (!re)
        return;
    for (int j = 0; j < n; ++j) {
        const double nr = (b0 + b1 * c[j]) + b2 * c2[j];
        const double ni = (b0 * 0.0 + b1 * ns[j]) + b2 * ns2[j];
        const double dr = (1.0 + a1 * c[j]) + a2 * c2[j];
        const double di = a1 * ns[j] + a2 * ns2[j];
        re[j] = nr * dr + ni * di;
        im[j] = ni * dr - nr * di;
    }
}

// Walks the visited points of r in blocks: eval(trig, k0, n, amp, re, im,
// wantPhase) fills amp[0..n-1] and, when the phase is wanted, re/im with the
// complex value whose angle is the phase (re/im are its scratch otherwise).
// extraPhase(trig, k) is added to each angle.
template <typename Eval, typename Extra>
int32_t run(const Response &r, double fs, bool accumulate, bool unwrap, Eval eval, Extra extraPhase)
{
    if (r.count <= 0 || (!r.mag && !r.phase))
        return r.count;
    const int64_t stride = r.stride < 1 ? 1 : r.stride;
    const int64_t visited = (static_cast<int64_t>(r.count) + stride - 1) / stride;
    const GridTrig &trig = trigCache().lookup(r, stride, visited, fs);
    const bool wantPhase = r.phase != nullptr;

    Writer writer{r, stride, accumulate, unwrap};
    double amp[kBlock], re[kBlock], im[kBlock], ph[kBlock];
    for (int64_t k0 = 0; k0 < visited; k0 += kBlock) {
        const int n = static_cast<int>(std::min<int64_t>(kBlock, visited - k0));
        eval(trig, k0, n, amp, re, im, wantPhase);
        if (wantPhase) {
            atan2Block(im, re, n, ph);
            for (int j = 0; j < n; ++j)
                ph[j] = ph[j] + extraPhase(trig, k0 + j);
        }
        writer.block(k0, n, amp, ph);
    }
    return r.count;
}

} // namespace

int32_t sweepSection(const double *p, double fs, const Response &r, bool accumulate, bool unwrap)
{
    auto eval = [p](const GridTrig &t, int64_t k0, int n, double *amp, double *re, double *im, bool wantPhase) {
        sectionBlock(p, t, k0, n, amp, wantPhase ? re : nullptr, im);
    };
    return run(r, fs, accumulate, unwrap, eval, [](const GridTrig &, int64_t) { return 0.0; });
}

int32_t sweepFir(const double *taps, int tapCount, int delay, double fs, const Response &r, bool accumulate,
                 bool unwrap)
{
    auto eval = [=](const GridTrig &t, int64_t k0, int n, double *amp, double *re, double *im, bool) {
        firBlock(taps, tapCount, t, k0, n, amp, re, im);
    };
    const double turns = delay;
    auto extra = [fs, turns](const GridTrig &t, int64_t k) { return 2.0 * kPi * (t.freqs[k] / fs) * turns; };
    return run(r, fs, accumulate, unwrap, eval, extra);
}

} // namespace rdsp
