/*
 * Checks the shared building blocks of the service panels apart from any panel: number texts,
 * seven-segment digits, the scope picture, the service password and the wave generator. Most
 * checks are tables of input and expected result run through one loop. The scope tests draw into a
 * small picture and then read back single pixels, the count of lines and the label texts. The wave
 * generator tests work through its radio buttons and look at the diagram lines by object name and
 * at the signal it raises. Sizes depend on a global resolution override, which each test that sets
 * it has to put back to 0.
 */
#include "TechTestSupport.h"

#include <ProgramFolder.h>
#include <LocaleNumber.h>
#include <ProgramLocale.h>
#include <Screenshot.h>
#include <ReadoutText.h>
#include <ScopePicture.h>
#include <Segmo.h>
#include <ServicePassword.h>
#include <Twips.h>
#include <WaveGenerator.h>

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace tech;
using techtest::part;

TEST(ReadoutText, ThreeDigitsArePaddedCutAndSigned)
{
    // The text is padded with zeros to three characters, the minus sign taking one of them, and
    // then cut after the third: -5 becomes -05, while -123 loses its last digit and shows -12.
    struct Row { qint64 value; const char *shown; };
    const Row rows[] = {
        {5, "005"}, {0, "000"}, {230, "230"}, {999, "999"},
        {1234, "123"},           // leading characters of a longer text
        {32767, "327"},
        {-5, "-05"}, {-48, "-48"}, {-123, "-12"}, {-32768, "-32"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(threeDigitText(r.value), QLatin1String(r.shown)) << r.value;
}

TEST(ReadoutText, VolumeReadoutsOfBothFamilies)
{
    // Two digits are shown and the sign stands apart. Zero has no sign in either family, and 123
    // is cut to its leading 12, just as the three-digit text is cut.
    struct Row { qint64 value; const char *vwDigits, *vwSign, *rDigits, *rSign; };
    const Row rows[] = {
        {6, "06", "-", "06", "-"},
        {0, "00", "", "00", ""},
        {30, "30", "-", "30", "-"},
        {123, "12", "-", "12", "-"},
        // V/W shows the magnitude; R shows a negative attenuation as the gain it is.
        {-6, "06", "-", "06", "+"},
        {-32768, "32", "-", "32", "+"},
    };
    for (const Row &r : rows) {
        const SignedReading vw = volumeVW(r.value), rr = volumeR(r.value);
        EXPECT_EQ(vw.digits, QLatin1String(r.vwDigits)) << r.value;
        EXPECT_EQ(vw.sign, QLatin1String(r.vwSign)) << r.value;
        EXPECT_EQ(rr.digits, QLatin1String(r.rDigits)) << r.value;
        EXPECT_EQ(rr.sign, QLatin1String(r.rSign)) << r.value;
    }
}

TEST(ReadoutText, HubVoltageRoundsHalvesToEven)
{
    // The sign follows the rounded value: -0.4 rounds to 0 and so shows a plus. Halves go to the
    // even neighbour, so 12.5 gives 12 but 13.5 gives 14, and a value as large as 1e20 still shows
    // its first three digits.
    struct Row { double volts; const char *digits, *sign; };
    const Row rows[] = {
        {12.5, "012", "+"}, {13.5, "014", "+"}, {0.0, "000", "+"}, {-0.4, "000", "+"},
        {48.2, "048", "+"}, {1234.0, "123", "+"}, {1e20, "100", "+"},
        {-12.5, "012", "-"}, {-7.0, "007", "-"},
    };
    for (const Row &r : rows) {
        const auto shown = hubVoltage(r.volts);
        // Stops the test before the empty optional would be dereferenced below.
        ASSERT_TRUE(shown.has_value()) << r.volts;
        EXPECT_EQ(shown->digits, QLatin1String(r.digits)) << r.volts;
        EXPECT_EQ(shown->sign, QLatin1String(r.sign)) << r.volts;
    }
    // Values that are not finite have no digits to show, so the result is empty instead of a text.
    EXPECT_FALSE(hubVoltage(std::numeric_limits<double>::quiet_NaN()).has_value());
    EXPECT_FALSE(hubVoltage(std::numeric_limits<double>::infinity()).has_value());
}

TEST(Segmo, ShowsDigitsMinusAndBlankAndRefusesTheRest)
{
    Segmo d;
    EXPECT_TRUE(d.setDigit(7));
    EXPECT_EQ(d.Digit(), 7);
    // A refused digit leaves the old one in place, which the 7 read back below confirms.
    EXPECT_FALSE(d.setDigit(10));
    EXPECT_FALSE(d.setDigit(-1));
    EXPECT_EQ(d.Digit(), 7);
    EXPECT_TRUE(d.setGlyph(u'-'));
    // The minus is a glyph but not a digit, so Digit() reports -1 for it.
    EXPECT_EQ(d.Digit(), -1);
    // The minus lights a single segment, bit 6; the 8 lights all seven, bits 0 to 6.
    EXPECT_EQ(Segmo::segmentsOf(u'-'), 0x40);
    EXPECT_EQ(Segmo::segmentsOf(u'8'), 0x7F);
    EXPECT_FALSE(d.setGlyph(u'x'));
    EXPECT_EQ(d.glyph(), u'-');

    DigitRow row(3);
    EXPECT_TRUE(row.setText(QStringLiteral("-05")));
    EXPECT_EQ(row.text(), "-05");
    EXPECT_EQ(row.digit(2)->Digit(), 5);
    // A row takes a text as a whole or not at all: four characters do not fit three places, and
    // 1a3 does not even leave its valid first character behind.
    EXPECT_FALSE(row.setText(QStringLiteral("1234")));
    EXPECT_FALSE(row.setText(QStringLiteral("1a3")));
    EXPECT_EQ(row.text(), "-05");
}

class ScopeTest : public ::testing::Test
{
protected:
    // 199 by 99 pixels is also the size of the scope pictures on the V/W panel at 96 dpi.
    ScopeTest() { picture.resize(199, 99); }

    QColor at(int x, int y) const { return picture.image().pixelColor(x, y); }
    // Rows where the voltage ticks are (their colour at x = 3).
    std::vector<int> tickRows(const QColor &c, int x = 3) const
    {
        // Compares exact colours, so it suits ticks, which are plain lines, but not smoothed text.
        std::vector<int> out;
        for (int y = 0; y < picture.innerHeight(); ++y)
            if (at(x, y) == c)
                out.push_back(y);
        return out;
    }
    // True when some pixel of the rectangle shows text of the colour (text is
    // smoothed, so its pixels are shades of it).
    bool inkIn(const QRect &r, const QColor &c) const
    {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor p = at(x, y);
                // Shades of a colour share its hue, so hue decides and the brightness limit drops
                // the faintest edges. A grey pixel has hue -1 in Qt and cannot match a coloured
                // text.
                if (p != ScopePicture::backColour() && std::abs(p.hueF() - c.hueF()) < 0.05
                    && p.valueF() > 0.35)
                    return true;
            }
        return false;
    }
    // The row where column x shows the colour, -1 when none does.
    int rowOf(int x, const QColor &c) const
    {
        // Searches from the top, so it returns the uppermost row where several match.
        for (int y = 0; y < picture.innerHeight(); ++y)
            if (at(x, y) == c)
                return y;
        return -1;
    }

    ScopePicture picture;
};

TEST_F(ScopeTest, HeightNinetyNineGivesNineDivisionsWithZeroAtFifty)
{
    // The step is a tenth of the height, rounded with halves to even: 99 gives 9.9 and so 10.
    EXPECT_EQ(scope::divisionStep(99), 10);
    EXPECT_EQ(scope::divisionStep(100), 10);
    EXPECT_EQ(scope::divisionStep(25), 2);  // 2.5 to the even neighbour
    EXPECT_EQ(scope::divisionStep(35), 4);  // 3.5 to the even neighbour

    scope::drawAxes(picture, scope::Scale::VW);
    // Nine multiples of 10 fit into 99 rows. Row 50 is in the list too, so at x = 3 the tick's
    // colour covers the zero line.
    EXPECT_EQ(tickRows(QColor(0, 150, 0)), (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
    // At y = 50 the zero line runs the full width under the tick.
    EXPECT_EQ(at(0, 50), QColor(0, 100, 0));
    EXPECT_EQ(at(100, 50), QColor(0, 100, 0));
    EXPECT_EQ(at(198, 50), QColor(0, 100, 0));
    EXPECT_EQ(at(100, 40), ScopePicture::backColour());
    EXPECT_EQ(picture.lineCount(), 10); // nine ticks and the zero line
    // Labels in their colour beside the ticks; no current scale on V/W.
    const QColor label(0, 200, 0);
    EXPECT_TRUE(inkIn(QRect(7, 5, 25, 12), label));
    // The search colour is a red, so neither current ticks nor current labels may appear in the
    // right-hand strip.
    EXPECT_FALSE(inkIn(QRect(160, 0, 39, 99), QColor(150, 0, 0)));

    picture.resize(199, 100);
    scope::drawAxes(picture, scope::Scale::VW);
    EXPECT_EQ(at(3, 100 - 1), ScopePicture::backColour());
    EXPECT_EQ(picture.lineCount(), 11); // a tenth tick at y = 100, just below the picture
}

TEST_F(ScopeTest, RScaleAddsTheCurrentTicksOnTheRight)
{
    scope::drawAxes(picture, scope::Scale::R);
    // Nine voltage ticks, nine current ticks and the zero line.
    EXPECT_EQ(picture.lineCount(), 19);
    const std::vector<int> volts = tickRows(QColor(0, 150, 0));
    EXPECT_EQ(volts.front(), 10);
    EXPECT_EQ(tickRows(QColor(150, 0, 0), 196), (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_TRUE(inkIn(QRect(169, 5, 29, 12), QColor(200, 0, 0)));
}

// The scales' figures in the locale's digits, each label kept in its written
// order ("-120 V", not "V -120" under right-to-left digits).
TEST_F(ScopeTest, ScaleLabelsInTheLocalesDigits)
{
    {
        // This locale ends with its block, before the Arabic one is set up.
        testenv::ProgramLocale locale("C");
        scope::drawAxes(picture, scope::Scale::R);
        const QStringList texts = picture.shownTexts();
        // Nine voltage labels come first and nine current labels after them, so index 8 is the
        // lowest voltage and index 9 the highest current.
        ASSERT_EQ(texts.size(), 18);
        EXPECT_EQ(texts.front(), QStringLiteral("200 V"));
        EXPECT_EQ(texts.at(8), QStringLiteral("-200 V"));
        EXPECT_EQ(texts.at(9), QStringLiteral("100 A"));
    }
    testenv::ProgramLocale locale("ar_EG.UTF-8");
    scope::drawAxes(picture, scope::Scale::R);
    const QStringList texts = picture.shownTexts();
    ASSERT_EQ(texts.size(), 18);
    // U+2066 and U+2069 open and close a left-to-right isolate. One pair holds the number with its
    // sign, an outer pair holds the number and its unit.
    const QString lri(QChar(0x2066)), pdi(QChar(0x2069));
    EXPECT_EQ(texts.front(), lri + lri + QStringLiteral("٢٠٠") + pdi + QStringLiteral(" V") + pdi);
    EXPECT_EQ(texts.at(8),
              lri + lri + QLocale().negativeSign() + QStringLiteral("٢٠٠") + pdi + QStringLiteral(" V") + pdi);
    EXPECT_EQ(texts.at(9), lri + lri + QStringLiteral("١٠٠") + pdi + QStringLiteral(" A") + pdi);
    // Clearing the picture clears its texts.
    picture.Cls();
    EXPECT_TRUE(picture.shownTexts().isEmpty());
}

TEST_F(ScopeTest, TooLowForADivisionDrawsNoScale)
{
    // A tenth of 4 rounds to a step of 0, which gives no divisions; even the zero line is left
    // out.
    picture.resize(199, 4);
    scope::drawAxes(picture, scope::Scale::R);
    EXPECT_EQ(picture.lineCount(), 0);
}

TEST_F(ScopeTest, VWTraceJoinsElementsOneToTheLast)
{
    // Element 0 is skipped, so elements 1 to 700 are 700 points joined by 699 lines, on top of the
    // 10 lines of the scale.
    std::vector<qint16> samples(701, 0); // upper bound 700
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<qint16>(128 + 100 * std::sin(i / 40.0));
    samples[0] = 255; // never drawn
    ASSERT_TRUE(scope::drawTraceVW(picture, samples));
    EXPECT_EQ(picture.lineCount(), 10 + 699);

    // A flat 127.5-ish trace lies on the zero line: (128 * 1.07 - 8.96) * 99 / 255 = 49.7.
    const std::vector<qint16> flat(11, 128);
    ASSERT_TRUE(scope::drawTraceVW(picture, flat));
    // Elements 1 to 10 give nine lines. The count does not add to the 709 of the trace before, so
    // each V/W trace starts from a fresh scale.
    EXPECT_EQ(picture.lineCount(), 10 + 9);
    EXPECT_NEAR(rowOf(120, QColor(0, 255, 0)), 50, 1);
    EXPECT_EQ(rowOf(20, QColor(0, 255, 0)), -1); // left of x = 30 + 169/10 no trace

    // One element: just the scale. None: an error after the scale.
    EXPECT_TRUE(scope::drawTraceVW(picture, std::vector<qint16>{7, 9}));
    EXPECT_EQ(picture.lineCount(), 10);
    // This extra line makes the count 11; falling back to 10 shows that the failing call had
    // already redrawn the scale.
    picture.Line({0, 0}, {5, 5}, Qt::white);
    EXPECT_FALSE(scope::drawTraceVW(picture, {}));
    EXPECT_EQ(picture.lineCount(), 10);
}

TEST_F(ScopeTest, RTraceUsesGainAndColourAndCanDrawOverAnother)
{
    const std::vector<qint16> mid(5, 128);
    // The last argument decides whether the scale is drawn anew. Five samples give three lines,
    // since element 0 is skipped here as well.
    ASSERT_TRUE(scope::drawTraceR(picture, mid, 3.0, QColor(255, 255, 0), true));
    EXPECT_EQ(picture.lineCount(), 19 + 3);
    // Gain acts around 128: the trace stays on (128 * 99 / 255) = 49.7.
    const int first = rowOf(100, QColor(255, 255, 0));
    EXPECT_NEAR(first, 50, 1);

    const std::vector<qint16> low(5, 200);
    ASSERT_TRUE(scope::drawTraceR(picture, low, 1.0, QColor(0, 200, 255), false));
    // With false as last argument the new lines add up to 25 and the yellow trace keeps its row.
    EXPECT_EQ(picture.lineCount(), 19 + 3 + 3);
    EXPECT_EQ(rowOf(100, QColor(255, 255, 0)), first); // the first trace is still there
    EXPECT_NEAR(rowOf(100, QColor(0, 200, 255)), 78, 1); // 200 * 99 / 255 = 77.6

    // A gain that is not a number draws nothing but does not fail.
    EXPECT_TRUE(scope::drawTraceR(picture, low, std::nan(""), Qt::red, false));
    EXPECT_EQ(picture.lineCount(), 25);
    EXPECT_FALSE(scope::drawTraceR(picture, {}, 1.0, Qt::red, false));
    EXPECT_EQ(picture.lineCount(), 25);
}

TEST(ServicePassword, FactoryPasswordUntilASettingReplacesIt)
{
    const ServicePassword factory;
    EXPECT_TRUE(factory.matches(QStringLiteral("283954")));
    EXPECT_FALSE(factory.matches(QStringLiteral("283955")));
    EXPECT_FALSE(factory.matches(QStringLiteral(" 283954")));
    EXPECT_FALSE(factory.matches(QString()));
    EXPECT_FALSE(ServicePassword::fromText(QString()).matches(QString()));

    const QString ini = platform::programFilePath(QStringLiteral("settings.ini"));
    // Needs a program folder without a settings.ini that sets a password, so it has to come before
    // the file is written below.
    EXPECT_TRUE(ServicePassword::fromSettings(ini).matches(QStringLiteral("283954"))); // no file

    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[General]\r\nDebug=0\r\n[Service]\r\nPasswordSHA256=" + ServicePassword::digestHex("4711").toLatin1()
            + "\r\n");
    // Closing writes out what QFile still buffers; fromSettings reads the file by its path.
    f.close();
    const ServicePassword set = ServicePassword::fromSettings(ini);
    EXPECT_TRUE(set.matches(QStringLiteral("4711")));
    EXPECT_FALSE(set.matches(QStringLiteral("283954")));

    // A value that is no digest leaves the factory password in force.
    EXPECT_TRUE(ServicePassword::fromDigestHex(QStringLiteral("4711")).matches(QStringLiteral("283954")));
    // The hex digits of a digest are accepted in upper case too.
    EXPECT_TRUE(ServicePassword::fromDigestHex(ServicePassword::digestHex("x").toUpper()).matches("x"));
}

class WaveGeneratorTest : public ::testing::Test
{
protected:
    // Fixes the resolution so that pixel sizes do not depend on the screen; 0 takes the override
    // away again.
    WaveGeneratorTest() { twips::setDpiOverride(96); }
    ~WaveGeneratorTest() override { twips::setDpiOverride(0); }

    static DiagramLine *line(const WaveGenerator &g, const char *name, int index = -1)
    {
        // An index below 0 takes the first line of that name. The five segments of a path share
        // one name and need their Index.
        for (DiagramLine *l : g.findChildren<DiagramLine *>(QLatin1String(name)))
            if (index < 0 || l->property("Index").toInt() == index)
                return l;
        ADD_FAILURE() << "no line " << name << " " << index;
        return nullptr;
    }
    static void expectPath(const WaveGenerator &g, const char *name, const QColor &c)
    {
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(line(g, name, i)->BorderColor(), c) << name << i;
    }
};

TEST_F(WaveGeneratorTest, ChoosingAHalfRedrawsTheSwitchOfThePair)
{
    WaveGenerator g(1, Family::VW, nullptr);
    const QColor white = WaveGenerator::selectedColour(), grey = WaveGenerator::unselectedColour();
    // setChecked raises toggled just as a click does, so the diagram follows without any mouse
    // event.
    g.halfSelector(1, WaveGenerator::Positive)->setChecked(true); // what creation does
    expectPath(g, "lin1p", white);
    expectPath(g, "lin1n", grey);
    expectPath(g, "lin2p", grey);
    EXPECT_TRUE(line(g, "lin1PSelect")->Visible());
    EXPECT_FALSE(line(g, "lin1NSelect")->Visible());
    EXPECT_FALSE(line(g, "lin2PSelect")->Visible());

    QRadioButton *n2 = part<QRadioButton>(g, QStringLiteral("optN2"));
    // Checking optN2 releases optP1 through their common frame. Channel 1 must then lose both
    // blades and its channel line, not just the half that was on.
    QTest::mouseClick(n2, Qt::LeftButton);
    ASSERT_TRUE(n2->isChecked());
    expectPath(g, "lin1p", grey);
    expectPath(g, "lin1n", grey);
    EXPECT_EQ(line(g, "lin1")->BorderColor(), grey);
    EXPECT_FALSE(line(g, "lin1PSelect")->Visible());
    EXPECT_FALSE(line(g, "lin1NSelect")->Visible());
    EXPECT_TRUE(line(g, "lin2NSelect")->Visible());
    EXPECT_FALSE(line(g, "lin2PSelect")->Visible());
    expectPath(g, "lin2n", white);
    expectPath(g, "lin2p", grey);
    EXPECT_EQ(line(g, "lin2")->BorderColor(), white);
    // The fixed lines stay white.
    EXPECT_EQ(line(g, "Line1")->BorderColor(), white);
    EXPECT_EQ(line(g, "Line8")->BorderColor(), white);
}

TEST_F(WaveGeneratorTest, StartSendsTheChosenHalfAndType)
{
    WaveGenerator g(2, Family::VW, nullptr);
    QSignalSpy spy(&g, &WaveGenerator::start);
    EXPECT_TRUE(g.typeSelector(1)->isChecked()); // 1 kHz from the start
    EXPECT_EQ(g.typeSelector(1)->objectName(), "opt1000hz_Ch34");
    EXPECT_EQ(g.typeLabel(3)->text(), platform::captionInLocaleDigits(QStringLiteral("EIAJ (1KHz)")));
    // The label numbers run on from pair 1: 1 * 5 + 3 = 8.
    EXPECT_EQ(g.typeLabel(3)->property("Index").toInt(), 8);
    ASSERT_NE(line(g, "lin4Pselect"), nullptr);
    ASSERT_NE(line(g, "Lin4"), nullptr);

    // Nothing selected: nothing raised.
    QTest::mouseClick(g.startButton(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0);

    struct Row { const char *half; int type; int channel, posNeg; };
    // The selector gives channel and half, the type comes from the other group: optN3 with type 4
    // has to send 3, 4, 2.
    const Row rows[] = {{"optP3", 0, 3, 1}, {"optN3", 4, 3, 2}, {"optP4", 2, 4, 1}, {"optN4", 3, 4, 2}};
    for (const Row &r : rows) {
        part<QRadioButton>(g, QLatin1String(r.half))->click();
        g.typeSelector(r.type)->click();
        // Emptied before each press, so the count below belongs to this press alone.
        spy.clear();
        g.startButton()->click();
        ASSERT_EQ(spy.count(), 1) << r.half;
        EXPECT_EQ(spy.at(0).at(0).value<qint16>(), r.channel);
        EXPECT_EQ(spy.at(0).at(1).value<qint16>(), r.type);
        EXPECT_EQ(spy.at(0).at(2).value<qint16>(), r.posNeg);
    }
}

TEST_F(WaveGeneratorTest, RSeriesOffersFourSignalsAndHidesLineIn)
{
    WaveGenerator g(1, Family::R, nullptr);
    const char *labels[] = {"100Hz", "1 KHz", "10 KHz", "20 KHz", "LINE IN"};
    for (int t = 0; t < WaveGenerator::WaveTypes; ++t) {
        EXPECT_EQ(g.typeLabel(t)->text(), platform::captionInLocaleDigits(QLatin1String(labels[t])));
        EXPECT_EQ(g.typeLabel(t)->objectName(), "lbl");
    }
    // isHidden is asked rather than isVisible, which would be false for every child of a window
    // that was never shown.
    EXPECT_TRUE(g.typeSelector(WaveGenerator::LineIn)->isHidden());
    EXPECT_TRUE(g.typeLabel(WaveGenerator::LineIn)->isHidden());
    EXPECT_FALSE(g.typeSelector(3)->isHidden());
    EXPECT_EQ(g.chosenType(), 1);
}

// Sets the resolution by hand, without a fixture, so the last line has to reset it. At 192 dpi a
// pixel is 7.5 twips, which makes the generator about 593 pixels wide.
TEST(WaveGeneratorPictures, BothFamiliesEnlarged)
{
    // Twice the usual resolution, to look at the diagram's detail.
    twips::setDpiOverride(192);
    for (Family f : {Family::VW, Family::R}) {
        WaveGenerator g(1, f, nullptr);
        g.setPalette(panelPalette());
        g.setAutoFillBackground(true);
        g.halfSelector(2, WaveGenerator::Negative)->setChecked(true);
        g.show();
        EXPECT_FALSE(testenv::saveScreenshot(&g, f == Family::VW ? QStringLiteral("WaveGenerator_VW_2x")
                                                                  : QStringLiteral("WaveGenerator_R_2x"))
                         .isEmpty());
    }
    twips::setDpiOverride(0);
}
