// The 32-band curve: its grid and scale, picking and dragging the desired
// dots, what drawGraph recomputes, the fit against the library's band
// centres, and what the picture shows.
#include "dsp/Eq32Band.h"
#include "dsp/GraphPicture.h"
#include "LocaleNumber.h"
#include "ProgramLocale.h"
#include "ShownTexts.h"
#include "Screenshot.h"
#include "Twips.h"
#include "rdspdll.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The band centres of the library (not the nominal ones the operator sees).
const double kCentres[32] = {16,        20.1587,   25.3984,   31.5,      39.6875,   50.0031,    63,        79.375,
                             100.0063,  125,       157.4901,  198.4251,  250,       314.9803,   396.8503,  500,
                             629.9605,  793.7005,  1000,      1259.921,  1587.4011, 2000,       2519.8421, 3174.8021,
                             4000,      5039.6842, 6349.6042, 8000,      10079.3684, 12699.2084, 16000,    20158.7368};

// Drives the curve through the picture it draws on. Mouse events are sent to the box and not to
// the curve, so the tests cover the way a real click takes. Points are given in units of the
// scale, thousandths of a decibel upwards and FreqToLog units across, and turned into pixels by
// the curve's own toPixels.
class Eq32BandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expectations repeat this size: 669 is the right edge and 296 the bottom edge in
        // pixels, so a change here must be carried into them.
        box.resize(669, 296);
        curve.setGraph(&box);
    }

    // A mouse event at a point of the scale.
    void mouse(QEvent::Type type, double x, double y, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPointF at = curve.toPixels({x, y});
        QMouseEvent e(type, at, box.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &e);
    }
    void press(double x, double y, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonPress, x, y, b, b); }
    void move(double x, double y, Qt::MouseButtons held = Qt::LeftButton)
    {
        mouse(QEvent::MouseMove, x, y, Qt::NoButton, held);
    }
    void release(double x, double y) { mouse(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton); }
    // FreqToLog gives 1000 times the decimal logarithm: 1 kHz lies at 3000, and a decade is 1000
    // units wide.
    static double x(double f) { return Eq32Band::FreqToLog(f); }
    QColor pixel(double sx, double sy)
    {
        const QPointF p = curve.toPixels({sx, sy});
        return box.picture().pixelColor(qRound(p.x()), qRound(p.y()));
    }
    // Whether a vertical line of the colour passes within a pixel of the point.
    bool lineNear(double sx, double sy, const QColor &colour)
    {
        const QPointF p = curve.toPixels({sx, sy});
        // The column is cut to a whole number while the line may have been rounded to the next
        // one, hence the search one pixel to each side.
        for (int dx = -1; dx <= 1; ++dx) {
            if (box.picture().pixelColor(static_cast<int>(p.x()) + dx, qRound(p.y())) == colour)
                return true;
        }
        return false;
    }

    // Declared before the curve, which is given its address: members are destroyed in reverse
    // order, so the curve goes first.
    GraphPicture box;
    Eq32Band curve;
};

} // namespace

TEST_F(Eq32BandTest, GridAndScaleSpanTheFixedAxis)
{
    const auto f = curve.Frequencies();
    ASSERT_EQ(f.size(), 1001u);
    EXPECT_DOUBLE_EQ(f[0], 14.0);
    EXPECT_NEAR(f[1000], 22360.0, 1e-9);
    // The middle point is the geometric mean of the ends, which holds for a grid with a constant
    // ratio between neighbours, not a constant difference.
    EXPECT_NEAR(f[500], std::sqrt(14.0 * 22360.0), 1e-9);
    // The scale: 140 units left of 14 Hz, 30 right of 22360 Hz, +27 dB to -30 dB.
    EXPECT_NEAR(curve.toPixels({x(14) - 140.0, 27000.0}).x(), 0.0, 1e-9);
    // Together with the left edge this makes the scale x(22360) + 170 - x(14) units wide, a width
    // the drag test needs again.
    EXPECT_NEAR(curve.toPixels({x(22360) + 30.0, -30000.0}).x(), 669.0, 1e-9);
    EXPECT_NEAR(curve.toPixels({0, -30000.0}).y(), 296.0, 1e-9);
    const QPointF back = curve.toScale(curve.toPixels({x(1000), -6000.0}));
    EXPECT_NEAR(back.x(), 3000.0, 1e-9);
    EXPECT_NEAR(back.y(), -6000.0, 1e-9);
}

// The axes' numbers are in the locale's digits, as every other number of the
// window: under C "20", "1K" and "-24"; under Arabic digits no ASCII digit.
TEST_F(Eq32BandTest, AxisNumbersInTheLocalesDigits)
{
    for (const char *lang : {"C", "ar_EG.UTF-8", "fa_IR.UTF-8"}) {
        SCOPED_TRACE(lang);
        const testenv::ProgramLocale locale(lang);
        curve.drawGraph();
        const QStringList shown = box.property("shownTexts").toStringList();
        // The list is searched for whole entries, so the leading space of " 0" and " 24" is part
        // of what must match.
        for (const char *label : {"20", "1K", "20K", "-24", " 0", " 24"})
            EXPECT_TRUE(shown.contains(platform::localeDigits(QString::fromLatin1(label)))) << label;
        // This takes in the whole of the shown text, not just the six labels above: the locale's
        // own zero must be the one key found.
        const auto systems = testenv::digitSystems({{QStringLiteral("graph"), shown.join(u' ')}});
        EXPECT_EQ(systems.keys(), QList<QChar>{QLocale().zeroDigit().at(0)}) << testenv::describe(systems).toStdString();
    }
}

TEST_F(Eq32BandTest, APressPicksTheNearestDotWithinReach)
{
    // Band 10 is the one at 125 Hz. Its dot now lies at 8000, while the untouched bands keep
    // theirs at 0 dB.
    curve.Settings()->setDesiredGain(10, 8.0);
    // The rows close in on the limits of the reach. Upwards, the pointer's level is first rounded
    // to whole decibels, and a distance of 4 still hits while 5 misses. Sideways, 49 units hit and
    // 60 miss. A miss gives -1.
    const struct
    {
        const char *what;
        double x, y;
        qint16 band;
    } cases[] = {
        {"on a dot at 0 dB", x(1000), 0, 19},
        {"4 dB from the dot", x(1000), 4000, 19},
        {"6 dB from the dot", x(1000), -6000, -1},
        {"3.6 dB rounds to 4, 4 from the dot at 8", x(125) + 40, 3600, 10},
        {"2.6 dB rounds to 3, 5 from the dot at 8", x(125), 2600, -1},
        {"60 units left of band 1", x(16) - 60, 0, -1},
        {"60 units right of band 32", x(20000) + 60, 0, -1},
        {"49 units right of band 32", x(20000) + 49, 0, 32},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(curve.FindBandAt(c.x, c.y), c.band) << c.what;
        // The press must select the same band that FindBandAt reports, and must clear an earlier
        // selection when it misses.
        press(c.x, c.y, Qt::RightButton);
        EXPECT_EQ(curve.selectedBand(), c.band) << c.what << " (any button picks)";
    }
}

TEST_F(Eq32BandTest, DraggingADotReportsThePointersLevelUnrounded)
{
    QSignalSpy changed(&curve, &Eq32Band::GainChanged);
    // A new object starts with 0; after a miss or a release the value is -1.
    EXPECT_EQ(curve.selectedBand(), 0);

    press(x(40), 0);
    EXPECT_EQ(curve.selectedBand(), 5);
    move(x(40), 20300);
    move(x(45), -30000); // beyond the plot: neither rounded nor clamped
    move(x(40), 1000, Qt::LeftButton | Qt::RightButton); // not the left button alone
    move(x(40), 1000, Qt::NoButton);
    // Of the four moves, the two with exactly the left button held are reported.
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0][0].value<qint16>(), 5);
    EXPECT_NEAR(changed[0][1].toDouble(), 20.3, 1e-9);
    EXPECT_NEAR(changed[1][1].toDouble(), -30.0, 1e-9);
    // The point in twips as lengths of the scale.
    EXPECT_NEAR(changed[0][2].toDouble(), x(40) * twips::fromPixelsX(669) / (x(22360) + 170 - x(14)), 1e-6);
    // The height spans 57000 units counted downwards, hence the minus sign: 20300 comes out as
    // about -0.36 of the height. It is a length, so the 27000 units above 0 dB are not taken into
    // account.
    EXPECT_NEAR(changed[0][3].toDouble(), 20300 * twips::fromPixelsY(296) / -57000.0, 1e-6);
    // The release drops the selection, so the next move raises nothing although its event says
    // that the left button is held.
    release(x(40), 0);
    EXPECT_EQ(curve.selectedBand(), -1);
    move(x(40), 5000);
    EXPECT_EQ(changed.size(), 2);

    // A press that hits no dot: dragging raises nothing.
    press(x(16) - 60, 0);
    move(x(16) - 60, 3000);
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(Eq32BandTest, DrawGraphRecomputesOnlyWhatChanged)
{
    // The settings are the curve's own, so a change made through s is there for the next drawGraph
    // without being handed over.
    auto s = curve.Settings();
    curve.drawGraph();
    EXPECT_EQ(curve.gainComputations(), 0) << "a new object's defaults need no computation";
    EXPECT_EQ(curve.fitComputations(), 0);
    for (double v : curve.MagGains())
        EXPECT_EQ(v, 0.0);

    // A gain touches the curve of the set gains and leaves the fit alone; a desired gain does the
    // reverse.
    s->setGain(3, 6.0);
    curve.drawGraph();
    EXPECT_EQ(curve.gainComputations(), 1);
    EXPECT_EQ(curve.fitComputations(), 0);
    // Copied, because a recomputation could replace the values behind MagGains.
    const std::vector<double> before(curve.MagGains().begin(), curve.MagGains().end());
    curve.drawGraph();
    EXPECT_EQ(curve.gainComputations(), 1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), curve.MagGains().begin()));

    s->setDesiredGain(20, -4.0);
    curve.drawGraph();
    EXPECT_EQ(curve.gainComputations(), 1);
    EXPECT_EQ(curve.fitComputations(), 1);

    // The Q enters both calculations, so both counters go up.
    s->setQ(1.5);
    curve.drawGraph();
    EXPECT_EQ(curve.gainComputations(), 2);
    EXPECT_EQ(curve.fitComputations(), 2);
}

TEST_F(Eq32BandTest, TheFitMatchesTheDesiredCurveAtTheLibrarysCentresWhateverRateWasSet)
{
    auto s = curve.Settings();
    // A slow wave of 6 dB either way, lowered by 3 dB from band 22 on, so that the fit must also
    // follow a step.
    for (qint16 b = 1; b <= 32; ++b)
        s->setDesiredGain(b, 6 * std::sin(b / 4.0) + (b > 21 ? -3 : 0));
    // An equalizer graph of a low-rate amplifier set the library's rate last.
    SetFs(6000);
    // The fitted gains are written into the settings, where the loop below reads them.
    curve.GetGainFromDesired();
    std::array<double, 32> gains{};
    for (qint16 b = 1; b <= 32; ++b) {
        gains[b - 1] = s->Gain(b);
        EXPECT_LE(std::fabs(gains[b - 1]), 15.0);
    }
    // The rate is a state of the library shared by its callers, so it must be set before the
    // direct call below.
    SetFs(96000);
    std::array<double, 32> mag{};
    GEQ32_FreqResp(1, 0, gains.data(), 4.0, 32, kCentres, 32, 1, mag.data(), nullptr, 0, 0);
    double error = 0;
    for (int b = 0; b < 32; ++b)
        error += std::fabs(20 * std::log10(mag[b]) - s->DesiredGain(static_cast<qint16>(b + 1)));
    // The limit is on the mean error of the 32 bands in decibels; a single band may be further
    // off.
    EXPECT_LT(error / 32, 0.05);

    // The same fit as at the tool's own rate.
    SetFs(96000);
    // The second curve works on a clone, so its fit leaves the gains in s alone. The gains must
    // then be equal to the last bit, not just close.
    Eq32Band again;
    again.setSettings(s->Clone());
    again.GetGainFromDesired();
    for (qint16 b = 1; b <= 32; ++b)
        EXPECT_EQ(again.Settings()->Gain(b), s->Gain(b)) << b;

    // Flat desired gains give flat gains.
    for (qint16 b = 1; b <= 32; ++b)
        s->setDesiredGain(b, 0);
    // The gains still hold the earlier fit, so this also shows that old values are overwritten.
    curve.GetGainFromDesired();
    for (qint16 b = 1; b <= 32; ++b)
        EXPECT_EQ(s->Gain(b), 0.0);

    // Beyond reach: the band stops at +15 dB.
    s->setDesiredGain(12, 20);
    curve.GetGainFromDesired();
    EXPECT_LE(s->Gain(12), 15.0);
    // The lower bound makes sure that the band goes most of the way and is not simply given up.
    EXPECT_GT(s->Gain(12), 10.0);
}

TEST_F(Eq32BandTest, ThePictureShowsDotsCurvesAndGrid)
{
    auto s = curve.Settings();
    for (qint16 b = 1; b <= 32; ++b)
        s->setGain(b, 6.0);
    s->setDesiredGain(10, 30.0); // drawn at +24 dB
    s->setDesiredGain(20, -9.0);
    curve.drawGraph();
    const QColor dot = pixel(x(125), 24000);
    EXPECT_GT(dot.red(), 200);
    EXPECT_LT(dot.green(), 80);
    // Point 600 lies near 1170 Hz. MagGains is in decibels, the scale in thousandths, hence the
    // factor 1000.
    const QColor yellow = pixel(x(curve.Frequencies()[600]), 1000 * curve.MagGains()[600]);
    EXPECT_GT(yellow.red(), 150);
    EXPECT_GT(yellow.green(), 150);
    EXPECT_LT(yellow.blue(), 100);
    EXPECT_TRUE(lineNear(x(14), 12000, QColor(0, 255, 0))) << "the frame";
    // The grid is looked at near -13 dB, clear of the dots at 0, -9 and +24 dB.
    EXPECT_TRUE(lineNear(x(1000), -13000, QColor(0, 255, 0))) << "1 kHz, bright";
    EXPECT_TRUE(lineNear(x(30), -13000, QColor(0, 143, 0))) << "a grid line";
    // The counter-check: without it, a colour found all over the picture would pass the line
    // above.
    EXPECT_FALSE(lineNear(x(35), -13000, QColor(0, 143, 0))) << "no grid line at 35 Hz";
    testenv::saveScreenshot(&box, QStringLiteral("Eq32Band_curves"));
}
