/*
 * Compares the graph of a channel's filter list with a reference built straight from the signal
 * library, first as numbers and then as drawn pixels. For the numbers, the response of each filter
 * is fetched on the graph's own grid, the magnitudes are multiplied, the phases added, and the
 * result is held against the graph's curves. For the pixels, the graph is rendered and the mean
 * row of a curve's colour is measured in one column. CalcMagnitude has to run before drawGraph,
 * with its second argument announcing changed filters. The library's sampling rate is shared by
 * all its callers, so the reference sets it before each response and the fixture restores it after
 * each test.
 */
#include "dsp/EqGraph.h"

#include "ChannelFixture.h"
#include "CommonError.h"
#include "Screenshot.h"
#include "rdspdll.h"

#include <QImage>
#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace dsptest;

namespace {

using Curve = std::vector<double>;

// The response of one filter straight from the library at `fs`, linear
// magnitude and radians, as the graph must combine it.
struct Response
{
    Curve mag, phase;
};

// Returns linear magnitudes and phases in radians, so that the caller can multiply and add them.
// The stride goes on to the library and must be the one the graph calculated with.
Response libraryResponse(const DspSetting &f, double fs, const Curve &freqs, int stride)
{
    SetFs(fs);
    const int n = static_cast<int>(freqs.size());
    // Ones and zeros change nothing in a product and a sum, so a disabled filter can return them
    // as they are.
    Response r{Curve(n, 1.0), Curve(n, 0.0)};
    if (!f.Enabled())
        return r;
    if (f.IsFilter()) {
        // The slope is divided by 6 to give a whole number: 24 dB becomes 4.
        FILTER_FakeFreqResp(static_cast<int>(std::nearbyint(f.Slope() / 6)), toInt(f.Shape()->ShapeCode()), 0,
                            f.Frequency(), f.FilterType() == enFilterType::LOPASS, freqs.data(), n, stride, r.mag.data(),
                            r.phase.data(), 0, 1);
    } else if (f.EType()->Code() == TypeCode::CUSTOM) {
        const QList<float> c = f.Filters()->Item(1)->GetArray();
        // The stored order is a1, a2, b0, b1, b2, but the library takes the b coefficients first,
        // hence the indices 2, 3, 4, 0, 1.
        COEFS_FreqResp(c[2], c[3], c[4], c[0], c[1], freqs.data(), n, stride, r.mag.data(), r.phase.data(), 0, 1);
    } else {
        // The type decides whether the slope or the Q describes the width, the same choice that
        // band() makes when it stores the value.
        EQ_FreqResp(toInt(f.model()->ModelCode()), f.Frequency(), f.Gain(),
                    f.EType()->TypeSlope() ? f.Slope() : f.QBw(), toInt(f.EType()->Code()), freqs.data(), n, stride,
                    r.mag.data(), r.phase.data(), 0, 1);
    }
    return r;
}

// Thousandths of a decibel: a magnitude of 2 gives about 6020.6. Below 1e-30 the result stays at
// -600000, the value at that very limit, which keeps the logarithm away from zero.
double toMilliDb(double mag)
{
    return mag >= 1e-30 ? 20000.0 * std::log10(mag) : -600000.0;
}

constexpr double kDegrees = 180.0 / 3.14159;

// Expected curves of a whole list with `current` as the edited filter.
struct Expected
{
    Curve magTotal, magCurrent, phaseTotal, phaseCurrent;
};

// Unwrapping holds the phase of quiet points from the previous visited point,
// so a coarser stride gives other phases there: compare at the same stride.
Expected expectedCurves(DspSettings &list, int current, double fs, const Curve &freqs, int stride)
{
    const size_t n = freqs.size();
    Curve mag(n, 1.0), phase(n, 0.0);
    // Stays flat when `current` is not a position in the list.
    Response cur{Curve(n, 1.0), Curve(n, 0.0)};
    // Positions in the list count from 1, as does the index of the current filter.
    for (int i = 1; i <= list.Count(); ++i) {
        const Response r = libraryResponse(*list.Item(i), fs, freqs, stride);
        if (i == current)
            cur = r;
        for (size_t k = 0; k < n; ++k) {
            // Multiplying linear magnitudes equals adding decibels, so the conversion can wait
            // until the whole product is there.
            mag[k] *= r.mag[k];
            phase[k] += r.phase[k];
        }
    }
    Expected e;
    for (size_t k = 0; k < n; ++k) {
        e.magTotal.push_back(toMilliDb(mag[k]));
        e.magCurrent.push_back(toMilliDb(cur.mag[k]));
        e.phaseTotal.push_back(phase[k] * kDegrees);
        e.phaseCurrent.push_back(cur.phase[k] * kDegrees);
    }
    return e;
}

// Looks at the points 0, stride, 2 * stride and so on, and reports the largest deviation once
// instead of one failure for each point.
void expectCurve(std::span<const double> got, const Curve &want, double tolerance, const char *what, int stride = 1)
{
    // Keeps the loop within both curves. A failed ASSERT leaves this function alone; the calling
    // test goes on.
    ASSERT_EQ(got.size(), want.size());
    double worst = 0;
    size_t at = 0;
    for (size_t k = 0; k < want.size(); k += stride) {
        const double d = std::fabs(got[k] - want[k]);
        if (!(d <= worst)) {
            worst = d;
            at = k;
        }
    }
    EXPECT_LE(worst, tolerance) << what << " worst at point " << at << ": " << got[at] << " vs " << want[at];
}

class EqGraphTest : public ::testing::Test
{
protected:
    void TearDown() override { SetFs(96000.0); }

    // Takes the current filter from the graph itself. The reference calls leave the library at
    // `fs`, so a graph with another rate that calculates afterwards has to set its own.
    void expectMatches(EqGraph &g, DspSettings &list, double fs, int stride = 1, bool phases = true)
    {
        const Curve freqs(g.Frequencies().begin(), g.Frequencies().end());
        const Expected e = expectedCurves(list, g.IndexCurrentFilter(), fs, freqs, stride);
        // 1e-6 of a dB; the phase sums are added in another order.
        expectCurve(g.MagTotal(), e.magTotal, 1e-3, "total magnitude", stride);
        expectCurve(g.MagCurrent(), e.magCurrent, 1e-3, "current magnitude", stride);
        // Phases can be left out where the graph's product was unwrapped at another stride than
        // the reference.
        if (!phases)
            return;
        expectCurve(g.PhaseTotal(), e.phaseTotal, 1e-6, "total phase", stride);
        expectCurve(g.PhaseCurrent(), e.phaseCurrent, 1e-6, "current phase", stride);
    }
};

// Where the graph's picture puts a frequency and a level (thousandths of a dB).
struct PictureScale
{
    // The order matters: members are initialized as they are declared, and width is worked out
    // from left.
    double left, width, w, h;
    // The plot reaches 200 units left of fmin and 30 right of fmax. For 10 Hz to 40 kHz, left is
    // 800 and the width about 3832, so in a picture 640 pixels wide 1 kHz falls into column 367.
    PictureScale(double fmin, double fmax, QSize size)
        : left(static_cast<float>(1000 * std::log10(fmin) - 200)), width(1000 * std::log10(fmax) - left + 30),
          w(size.width()), h(size.height())
    {
    }
    int column(double f) const { return static_cast<int>((1000 * std::log10(f) - left) * w / width); }
    // The top edge is +27 dB and the bottom -30 dB: at a height of 300, 0 dB lies at row 142.1 and
    // +6 dB at row 110.5.
    double row(double y) const { return (y - 27000) * h / -57000; }
};

// The curves are smoothed: a one-pixel line may fall on two rows at half strength.
bool isYellow(QRgb c) { return qRed(c) > 80 && qGreen(c) > 80 && std::abs(qRed(c) - qGreen(c)) < 50 && qBlue(c) < 60; }
// Green under half of red keeps the two colours apart: a yellow pixel has green above 80 and
// within 50 of red, which cannot hold here as well.
bool isRed(QRgb c) { return qRed(c) > 80 && 2 * qGreen(c) < qRed(c) && qBlue(c) < 60; }

// Mean row of the pixels of a colour in a column (-1 when there are none).
double rowOf(const QImage &img, int column, const std::function<bool(QRgb)> &colour)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        if (colour(img.pixel(column, y))) {
            sum += y;
            ++n;
        }
    }
    // The mean finds the centre of a line spread over two rows, to fractions of a pixel. Rows
    // start at 0, so -1 cannot be mistaken for one.
    return n ? sum / n : -1;
}

QImage picture(EqGraph &g)
{
    return testenv::render(&g).convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST_F(EqGraphTest, GridSpansTenHertzToFortyKilohertz)
{
    EqGraph g;
    const auto f = g.Frequencies();
    ASSERT_EQ(f.size(), 10001u);
    EXPECT_DOUBLE_EQ(f[0], 10.0);
    EXPECT_NEAR(f[10000], 40000.0, 1e-9);
    // About 632 Hz, the geometric middle, as expected of a logarithmic grid.
    EXPECT_NEAR(f[5000], 10.0 * std::sqrt(4000.0), 1e-9);
    // A narrower range changes the plot, not the grid.
    g.SetXScale(10, 500);
    EXPECT_NEAR(g.Frequencies()[10000], 40000.0, 1e-9);
    EXPECT_EQ(g.SamplingFreq(), 96000.0f);
}

TEST_F(EqGraphTest, CurvesAreTheProductOfTheEnabledFiltersAndTheCurrentOneAlone)
{
    for (bool fir : {true, false}) {
        auto list = typicalChannel(fir);
        list->Append(customBand(0.2f, -0.1f, 0.9f, 0.1f, 0.05f));
        EqGraph g;
        g.setSettings(list);
        // The positions stand for the different kinds of filter: 1 is the low-pass, 2 the
        // high-pass, 4 an enabled band, 11 a disabled one, and the last is the custom biquad
        // appended above.
        for (int current : {1, 2, 4, 11, list->Count()}) {
            g.setIndexCurrentFilter(static_cast<qint16>(current));
            // No change is announced, so the new index alone must make the graph rebuild its
            // product.
            g.CalcMagnitude(1, false);
            SCOPED_TRACE(testing::Message() << "FIR " << fir << " current " << current);
            expectMatches(g, *list, 96000.0);
        }
    }
}

TEST_F(EqGraphTest, KeptProductIsUsedUntilAChangeIsAnnounced)
{
    auto list = typicalChannel(false);
    EqGraph g;
    g.setSettings(list);
    g.setIndexCurrentFilter(4);
    g.CalcMagnitude(1, true);
    // A copy, to be compared with the curve after the next calculation.
    const Curve before(g.MagTotal().begin(), g.MagTotal().end());

    // Another filter changes unannounced: only the current one is recomputed.
    list->Item(6)->setGain(12.0);
    g.CalcMagnitude(1, false);
    // A tolerance of 0 asks for the very same numbers, not just close ones.
    expectCurve(g.MagTotal(), before, 0.0, "unannounced change");

    // The current filter itself is always fresh.
    list->Item(4)->setGain(9.0);
    g.CalcMagnitude(1, false);
    // The 5 thousandths of a decibel allow for a peak that falls between two points of the grid.
    EXPECT_NEAR(*std::max_element(g.MagCurrent().begin(), g.MagCurrent().end()), 9000.0, 5.0);

    // Once announced, the earlier change of item 6 counts as well.
    g.CalcMagnitude(1, true);
    expectMatches(g, *list, 96000.0);
    // Another current filter rebuilds the product too.
    list->Item(7)->setGain(-9.0);
    g.setIndexCurrentFilter(5);
    g.CalcMagnitude(1, false);
    expectMatches(g, *list, 96000.0);
}

TEST_F(EqGraphTest, ProductKeptAtACoarseStrideIsRebuiltForAFinerOne)
{
    auto list = typicalChannel(true);
    EqGraph g;
    g.setSettings(list);
    g.setIndexCurrentFilter(5);
    g.CalcMagnitude(1, true);
    // A drag: another filter changes, the product is rebuilt at stride 10 ...
    list->Item(3)->setGain(-8.0);
    g.CalcMagnitude(10, true);
    expectMatches(g, *list, 96000.0, 10);
    // ... and the release redraws every point: none may hold the old product.
    g.CalcMagnitude(1, false);
    expectMatches(g, *list, 96000.0);
    // A product built at stride 1 serves a drag at stride 10 as it is (its
    // phases unwrapped point by point, hence compared as magnitudes only).
    g.CalcMagnitude(10, false);
    expectMatches(g, *list, 96000.0, 10, false);
}

TEST_F(EqGraphTest, EachGraphComputesAtItsOwnSamplingRate)
{
    auto rList = typicalChannel(false);
    auto tavoList = listOf({crossover(enFilterType::LOPASS, enShapeType::BUTTER, 12, 400),
                            crossover(enFilterType::HIPASS, enShapeType::BUTTER, 12, 30),
                            band(TypeCode::PEAKING, 100, 6, 2)});
    EqGraph r;
    r.setSettings(rList);
    EqGraph tavo;
    // This graph gets its own rate while the other keeps the default of 96000.
    tavo.setSamplingFreq(6000.0f);
    tavo.setSettings(tavoList);
    tavo.SetXScale(10, 500);

    r.CalcMagnitude(1, true);
    expectMatches(r, *rList, 96000.0);
    tavo.CalcMagnitude(1, true);
    expectMatches(tavo, *tavoList, 6000.0);
    // The library's rate is the TAVO graph's now; the R graph sets its own again.
    r.setIndexCurrentFilter(3);
    // Changing the index forces a rebuild, which would go wrong if the graph relied on the rate it
    // had set earlier.
    r.CalcMagnitude(1, false);
    expectMatches(r, *rList, 96000.0);

    // A changed rate rebuilds the kept product.
    r.setSamplingFreq(48000.0f);
    // The flag is false and the index is unchanged, so the rate alone must trigger the rebuild.
    r.CalcMagnitude(1, false);
    expectMatches(r, *rList, 48000.0);
}

TEST_F(EqGraphTest, FlatCurvesForDisabledAndIdentityFilters)
{
    struct Row
    {
        const char *what;
        std::shared_ptr<DspSettings> list;
    };
    // In each row the settings would bend the curve if they counted: the band has 12 dB of gain
    // but is disabled. The biquad is enabled, but with b0 = 1 and the rest 0 it passes the signal
    // unchanged.
    const Row rows[] = {
        {"one disabled filter", listOf({band(TypeCode::PEAKING, 1000, 12, 1, false)})},
        {"identity custom biquad", listOf({customBand(0, 0, 1, 0, 0)})},
        {"disabled crossover", listOf({crossover(enFilterType::HIPASS, enShapeType::BESSEL, 24, 1000, false)})},
    };
    for (const Row &r : rows) {
        EqGraph g;
        g.setSettings(r.list);
        // The first calculation of a new graph must build its product even though no change is
        // announced.
        g.CalcMagnitude(1, false);
        for (int k = 0; k < EqGraph::kPoints; k += 37) {
            ASSERT_NEAR(g.MagTotal()[k], 0.0, 1e-9) << r.what << " " << k;
            ASSERT_NEAR(g.MagCurrent()[k], 0.0, 1e-9) << r.what << " " << k;
            ASSERT_NEAR(g.PhaseTotal()[k], 0.0, 1e-9) << r.what << " " << k;
        }
    }
    // A disabled current filter is flat while the others still count.
    auto list = listOf({band(TypeCode::PEAKING, 1000, 12, 1, false), band(TypeCode::PEAKING, 100, -6, 1)});
    EqGraph g;
    g.setSettings(list);
    g.CalcMagnitude(1, true);
    // The index has not been set and stands at the first filter, the disabled one. The second
    // shows up in the total alone.
    EXPECT_EQ(*std::max_element(g.MagCurrent().begin(), g.MagCurrent().end()), 0.0);
    EXPECT_NEAR(*std::min_element(g.MagTotal().begin(), g.MagTotal().end()), -6000.0, 1.0);
}

TEST_F(EqGraphTest, MissingCurrentFilterOrBiquadIsAnErrorForTheCaller)
{
    // Catches the error by hand because its kind is checked too, which EXPECT_THROW would not do.
    auto expectObjectNotSet = [](EqGraph &g) {
        try {
            g.CalcMagnitude(1, true);
            ADD_FAILURE() << "no error";
        } catch (const CommonError &e) {
            EXPECT_EQ(e.kind(), CommonError::Kind::ObjectNotSet);
        }
    };
    EqGraph empty;
    expectObjectNotSet(empty);
    EXPECT_EQ(empty.Settings()->Count(), 0); // created empty on first use

    EqGraph beyond;
    beyond.setSettings(listOf({band(TypeCode::PEAKING, 1000, 3, 1)}));
    // The list holds one filter, so position 2 has none.
    beyond.setIndexCurrentFilter(2);
    expectObjectNotSet(beyond);

    auto custom = customBand(0, 0, 1, 0, 0);
    // The filter stays in the list, but the coefficients that a custom band is calculated from are
    // gone.
    custom->Filters()->Clear();
    EqGraph noSection;
    noSection.setSettings(listOf({custom}));
    expectObjectNotSet(noSection);
    // The error leaves the graph usable once the list is right again.
    noSection.setSettings(listOf({band(TypeCode::PEAKING, 1000, 3, 1)}));
    EXPECT_NO_THROW(noSection.CalcMagnitude(1, false));
}

TEST_F(EqGraphTest, LevelConversionsAndCoefficientOrder)
{
    // Variables and not literals, because Amp2dB can change its argument: zero is raised to 1e-6,
    // which gives 20000 * -6 = -120000. A usable value such as 2 stays as it is.
    double zero = 0.0, negative = -2.0, two = 2.0;
    EXPECT_DOUBLE_EQ(EqGraph::Amp2dB(zero), -120000.0);
    EXPECT_EQ(zero, 1e-6);
    EXPECT_DOUBLE_EQ(EqGraph::Amp2dB(negative), -120000.0);
    EXPECT_NEAR(EqGraph::Amp2dB(two), 6020.6, 0.01);
    EXPECT_EQ(two, 2.0);
    EXPECT_NEAR(EqGraph::dB2Amp(-6000), 0.501, 0.0005);
    EXPECT_DOUBLE_EQ(EqGraph::dB2Amp(0), 1.0);

    std::array<float, 5> c{1, 2, 3, 4, 5};
    EqGraph::SortCoefs(c);
    // The first three values are reversed, the last two swapped and negated. Five different inputs
    // show where each one goes.
    EXPECT_EQ(c, (std::array<float, 5>{3, 2, 1, -5, -4}));
}

TEST_F(EqGraphTest, FrequencyLabelsOfARange)
{
    struct Row
    {
        double fmin, fmax;
        QStringList texts;
    };
    // The ends of the range get labels of their own beside the round values, so 10 appears twice
    // and, for a range up to 20000, 20K as well. Ends that are not whole are shown rounded: 10.4
    // as 10 and 499.6 as 500.
    const Row rows[] = {
        {10, 20000, {"10", "10", "20", "50", "100", "200", "500", "1K", "2K", "5K", "10K", "20K", "20K"}},
        {10, 40000, {"10", "10", "20", "50", "100", "200", "500", "1K", "2K", "5K", "10K", "20K", "40K"}},
        {10, 500, {"10", "10", "20", "50", "100", "200", "500", "500"}},
        {10.4, 499.6, {"10", "10", "20", "50", "100", "200", "500"}},
    };
    // The label text follows the default locale, which belongs to the whole program; the test sets
    // it here and ends with the C locale again.
    QLocale::setDefault(QLocale::c());
    for (const Row &r : rows) {
        QStringList texts;
        for (double f : EqGraph::freqLabelValues(r.fmin, r.fmax))
            texts << EqGraph::freqLabelText(f);
        EXPECT_EQ(texts, r.texts) << r.fmin << ".." << r.fmax;
    }
    // A label of a range end that is not whole thousands follows the locale.
    QLocale::setDefault(QLocale(QLocale::Italian));
    EXPECT_EQ(EqGraph::freqLabelText(12500), "12,5K");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(EqGraph::freqLabelText(12500), "12.5K");
}

TEST_F(EqGraphTest, DrawnCurvesFollowGainPolarityAndRange)
{
    EqGraph g;
    g.resize(640, 300);
    const PictureScale s(10, 40000, g.size());
    // The band is disabled, so both curves are flat and any shift seen below comes from the
    // drawing options.
    g.setSettings(listOf({band(TypeCode::PEAKING, 1000, -6, 2, false)}));
    g.CalcMagnitude(1, true);
    g.drawGraph(1);
    // Column 250 of 640, well away from the 1 kHz grid line.
    const int at200 = s.column(200);
    EXPECT_NEAR(rowOf(picture(g), at200, isYellow), s.row(0), 1.5) << "flat at 0 dB";

    // Channel gain lifts the whole channel only.
    g.setAddChGain(true);
    g.setChGain(6);
    // There is no new CalcMagnitude: the channel gain is applied when the curve is drawn.
    g.drawGraph(1);
    QImage img = picture(g);
    EXPECT_NEAR(rowOf(img, at200, isYellow), s.row(6000), 1.5);
    EXPECT_NEAR(rowOf(img, at200, isRed), s.row(0), 1.5);

    // Phase with inverted polarity: the whole channel 180 degrees below the current filter.
    g.setAddChGain(false);
    g.setShowPhase(true);
    g.setChInverted(true);
    g.drawGraph(1);
    img = picture(g);
    EXPECT_NEAR(rowOf(img, at200, isRed), s.row(0), 1.5);
    // On the phase scale 720 degrees take the room of 24 dB, so -180 degrees lie at -6000, about
    // row 174.
    EXPECT_NEAR(rowOf(img, at200, isYellow), s.row(-180 * 24000.0 / 720), 1.5);
}

TEST_F(EqGraphTest, LevelsBeyondTheAreaInterruptTheCurve)
{
    EqGraph g;
    g.resize(640, 300);
    const PictureScale s(10, 20000, g.size());
    // Two +15 dB bands at 1 kHz make +30 dB there; the edited one is at 100 Hz.
    g.setSettings(listOf({band(TypeCode::PEAKING, 100, 3, 2), band(TypeCode::PEAKING, 1000, 15, 1),
                          band(TypeCode::PEAKING, 1000, 15, 1)}));
    // Must be the range given to PictureScale above, or the columns would belong to other
    // frequencies.
    g.SetXScale(10, 20000);
    g.CalcMagnitude(1, true);
    g.drawGraph(1);
    const QImage img = picture(g);
    testenv::saveScreenshot(&g, "EqGraph_clipped_plus30dB");
    // A curve held at the limit would leave yellow pixels in this column; -1 means that it is
    // broken off.
    EXPECT_EQ(rowOf(img, s.column(1000), isYellow), -1) << "no curve above +24 dB";
    // The 1 kHz bands add a little at 100 Hz, so the total is merely looked for, while the current
    // filter must lie at its 3 dB.
    EXPECT_GT(rowOf(img, s.column(100), isYellow), 0);
    EXPECT_NEAR(rowOf(img, s.column(100), isRed), s.row(3000), 1.5);
    // Nothing of the curves right of 20 kHz (the margin stays background).
    const int right = s.column(20000) + 2;
    for (int x = right; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            ASSERT_FALSE(isYellow(img.pixel(x, y)) || isRed(img.pixel(x, y))) << x << "," << y;
}

TEST_F(EqGraphTest, PhaseBeyondTheRangeIsNotDrawnIntoTheMargin)
{
    EqGraph g;
    g.resize(640, 300);
    const PictureScale s(10, 20000, g.size());
    // This channel has the FIR low-pass and 16 band entries, while the phase plot must still end
    // at 20 kHz.
    g.setSettings(typicalChannel(true));
    g.SetXScale(10, 20000);
    g.setShowPhase(true);
    g.CalcMagnitude(1, true);
    g.drawGraph(1);
    const QImage img = picture(g);
    for (int x = s.column(20000) + 2; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            ASSERT_FALSE(isYellow(img.pixel(x, y)) || isRed(img.pixel(x, y))) << x << "," << y;
}

TEST_F(EqGraphTest, Screenshots)
{
    // Keeps the labels in the pictures independent of a locale that another test may have set.
    QLocale::setDefault(QLocale::c());
    auto list = typicalChannel(true);
    EqGraph g;
    g.resize(720, 330);
    g.setSettings(list);
    g.setIndexCurrentFilter(6);
    g.setAddChGain(true);
    g.setChGain(-2);
    g.CalcMagnitude(1, true);
    g.drawGraph(1);
    EXPECT_FALSE(testenv::saveScreenshot(&g, "EqGraph_magnitude").isEmpty());

    g.SetXScale(10, 20000);
    g.setIndexCurrentFilter(1);
    // The calculation and the drawing get the same stride, so the curve is drawn from points that
    // were filled.
    g.CalcMagnitude(10, false);
    g.drawGraph(10);
    testenv::saveScreenshot(&g, "EqGraph_magnitude_dragging_to20k");

    g.SetXScale(10, 40000);
    g.setShowPhase(true);
    g.setIndexCurrentFilter(2);
    g.CalcMagnitude(1, false);
    g.drawGraph(1);
    testenv::saveScreenshot(&g, "EqGraph_phase");

    EqGraph tavo;
    tavo.resize(720, 330);
    tavo.setSamplingFreq(6000.0f);
    tavo.SetXScale(10, 500);
    tavo.setSettings(listOf({crossover(enFilterType::LOPASS, enShapeType::LRILEY, 24, 250),
                             crossover(enFilterType::HIPASS, enShapeType::BUTTER, 12, 35),
                             band(TypeCode::PEAKING, 55, 5, 3), band(TypeCode::PEAKING, 160, -4, 4)}));
    tavo.setIndexCurrentFilter(3);
    tavo.CalcMagnitude(1, true);
    tavo.drawGraph(1);
    testenv::saveScreenshot(&tavo, "EqGraph_tavo_10_500Hz");
}

TEST_F(EqGraphTest, AxisAloneAndRedrawAfterAResize)
{
    EqGraph g;
    g.resize(400, 200);
    // Works without settings and without CalcMagnitude, which a graph with no current filter would
    // refuse.
    g.drawAxis();
    QImage img = picture(g);
    PictureScale s(10, 40000, g.size());
    const QRgb frame = img.pixel(s.column(1000), static_cast<int>(s.row(0)));
    EXPECT_GT(qGreen(frame), 50) << "the 0 dB line";
    // No red at all means that the pixel belongs to the grid and that neither curve runs through
    // it.
    EXPECT_EQ(qRed(frame), 0);

    // A resized graph shows its curves at the new size.
    g.setSettings(listOf({band(TypeCode::PEAKING, 1000, 6, 1)}));
    g.setIndexCurrentFilter(1);
    g.CalcMagnitude(1, true);
    g.drawGraph(1);
    // No drawGraph follows, so the graph itself must redraw the calculated curves at the new size.
    g.resize(600, 300);
    img = picture(g);
    // The scale holds the size of the picture, so it has to be made again after the resize.
    s = PictureScale(10, 40000, g.size());
    EXPECT_NEAR(rowOf(img, s.column(1000), isYellow), s.row(6000), 1.5);
}
