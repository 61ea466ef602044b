/*
 * Tests the scale at two levels. The model is laid out alone with made-up text measures, so that
 * ticks and texts can be compared with exact twips. The widget is then tested at a fixed 96 dpi,
 * where a pixel is 15 twips, for when it lays out, what it stores and what it reads. A last test
 * renders scales beside faders into a picture.
 */
#include "GraduedVScale.h"

#include <LocaleNumber.h>
#include <ProgramLocale.h>
#include <Screenshot.h>
#include <SliderModel.h>
#include <Twips.h>
#include <VexaSlider.h>

#include <QHBoxLayout>
#include <gtest/gtest.h>
#include <set>

namespace {

// Every character 60 twips wide, lines 120 high: texts land at places a test can name.
ScaleModel::TextMetrics fixedMetrics()
{
    // The width counts characters, so "-20" measures 180 twips.
    return {[](const QString &t) { return 60.0 * t.size(); }, 120.0};
}

// Keeps drawing order and duplicates, so comparisons also check the sequence in which layout()
// adds marks.
std::vector<qint32> values(const ScaleModel &m, ScaleModel::Mark::Kind kind)
{
    std::vector<qint32> out;
    for (const auto &mark : m.drawing().marks)
        if (mark.kind == kind)
            out.push_back(mark.value);
    return out;
}

// Reads the texts, not the marks, so a label tick without its number would show up as a difference
// from values().
std::vector<qint32> labelled(const ScaleModel &m)
{
    std::vector<qint32> out;
    for (const auto &t : m.drawing().texts)
        out.push_back(t.value);
    return out;
}

// The default height of 3135 less the margin of 135 leaves a span of 3000 twips. The fields are
// plain members that trigger nothing, so layout() has to come last.
ScaleModel scale(qint32 min, qint32 max, qint16 labelStep, qint16 divStep, bool showZero, double height = 3135)
{
    ScaleModel m;
    m.MinValue = min;
    m.MaxValue = max;
    m.LabelStep = labelStep;
    m.DivStep = divStep;
    m.ShowZero = showZero;
    m.setControlHeight(height);
    m.layout(fixedMetrics());
    return m;
}

TEST(ScaleModelTest, TicksAndLabelsFallOnMultiplesIncludingNegativeOnes)
{
    const ScaleModel m = scale(-20, 10, 10, 5, false);
    // The remainder of a negative multiple is zero too: -20 % 5 is 0, whereas -15 % 10 is -5,
    // which gives -15 a division tick but no label.
    EXPECT_EQ(values(m, ScaleModel::Mark::Division), (std::vector<qint32>{-20, -15, -10, -5, 0, 5, 10}));
    EXPECT_EQ(values(m, ScaleModel::Mark::Label), (std::vector<qint32>{-20, -10, 0, 10}));
    EXPECT_EQ(labelled(m), (std::vector<qint32>{-20, -10, 0, 10}));
    // 10 at the top of the span, -20 at its bottom; 100 twips a value.
    EXPECT_DOUBLE_EQ(m.step(), 100.0);
    EXPECT_DOUBLE_EQ(m.y(10), 67.5);
    EXPECT_DOUBLE_EQ(m.y(-20), 67.5 + 3000);
    for (const auto &mark : m.drawing().marks) {
        EXPECT_DOUBLE_EQ(mark.x2, 340.0);
        // Division ticks start at 7/8 of the width of 340 and label ticks at 3/4, and both run to
        // the right edge.
        EXPECT_DOUBLE_EQ(mark.x1, mark.kind == ScaleModel::Mark::Division ? 297.5 : 255.0);
        EXPECT_DOUBLE_EQ(mark.y, m.y(mark.value));
    }
    ASSERT_TRUE(m.drawing().hasFrame);
    EXPECT_EQ(m.drawing().frame, QRectF(330, 67.5, 10, 3000));
}

TEST(ScaleModelTest, ShowZeroLabelsZeroAndBothEndsAgain)
{
    struct Row { qint32 min, max; qint16 label, div; std::vector<qint32> texts; };
    // Expected texts are the multiples in ascending order, then zero if the range holds it, then
    // the maximum and the minimum. Duplicates stay: in the last row 0 comes as a multiple, as the
    // zero label and as the minimum.
    const Row rows[] = {
        {-20, 10, 10, 5, {-20, -10, 0, 10, 0, 10, -20}},
        {10, 250, 50, 10, {50, 100, 150, 200, 250, 250, 10}}, // 0 lies outside
        {-20, 10, 0, 5, {0, 10, -20}},                        // LabelStep 0: only ShowZero's three
        {0, 100, 10, 5, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 0, 100, 0}},
    };
    for (const Row &r : rows) {
        const ScaleModel m = scale(r.min, r.max, r.label, r.div, true);
        EXPECT_EQ(labelled(m), r.texts) << r.min << ".." << r.max;
    }
}

TEST(ScaleModelTest, LabelStepZeroDrawsTicksOnly)
{
    const ScaleModel m = scale(-20, 10, 0, 5, false);
    EXPECT_TRUE(m.drawing().texts.empty());
    EXPECT_EQ(values(m, ScaleModel::Mark::Division).size(), 7u);
    // A negative step fails the same greater-than-zero check as a step of 0, so no remainder is
    // taken. The spine needs only a range and is still there.
    const ScaleModel none = scale(-20, 10, 0, -1, false);
    EXPECT_TRUE(none.drawing().marks.empty());
    EXPECT_TRUE(none.drawing().hasFrame);
}

TEST(ScaleModelTest, NoRangeDrawsNothingAndKeepsTheStep)
{
    ScaleModel m = scale(-20, 10, 10, 5, true);
    m.MaxValue = -20;
    // The range is now 0, so layout() skips the division and the step stays at 3000 / 30. It
    // returns before the ShowZero labels, which is why no text appears although ShowZero is on.
    m.layout(fixedMetrics());
    EXPECT_TRUE(m.drawing().marks.empty());
    EXPECT_TRUE(m.drawing().texts.empty());
    EXPECT_FALSE(m.drawing().hasFrame);
    EXPECT_DOUBLE_EQ(m.step(), 100.0);
}

TEST(ScaleModelTest, RangesBeyondSixteenBitsDrawNoTicks)
{
    // Both ends lie outside 16 bits, so the loop over the values is skipped; the three ShowZero
    // labels are placed without it.
    const ScaleModel m = scale(-100000, 2000000000, 10, 5, true);
    EXPECT_TRUE(values(m, ScaleModel::Mark::Division).empty());
    EXPECT_EQ(labelled(m), (std::vector<qint32>{0, 2000000000, -100000}));
}

TEST(ScaleModelTest, TextsEndAtSixTenthsOfTheWidthWithoutTheirBlank)
{
    const ScaleModel m = scale(-20, 10, 10, 5, false);
    for (const auto &t : m.drawing().texts) {
        EXPECT_EQ(t.text, ScaleModel::valueText(t.value));
        // The right edge is 0.6 * 340 = 204. For 10 the trimmed text is 120 wide, so left is 84.
        EXPECT_DOUBLE_EQ(t.left + 60.0 * t.text.trimmed().size(), 204.0) << t.value;
        EXPECT_DOUBLE_EQ(t.top, m.y(t.value) - 60.0);
    }
    {
        testenv::ProgramLocale c("C");
        EXPECT_EQ(ScaleModel::valueText(10), " 10");
        EXPECT_EQ(ScaleModel::valueText(0), " 0");
        EXPECT_EQ(ScaleModel::valueText(-20), "-20");
    }
}

// The numbers stand beside boxes in the user's digits and so are in them too,
// reading back as the values they mark.
TEST(ScaleModelTest, NumbersInTheUsersDigits)
{
    for (const char *lang : {"ar_EG.UTF-8", "fa_IR.UTF-8"}) {
        testenv::ProgramLocale locale(lang);
        const QChar zero = QLocale().zeroDigit().at(0);
        // Builds the expected text from the locale's own zero: the digit one is the next code
        // point after it.
        EXPECT_EQ(ScaleModel::valueText(10), QLatin1Char(' ') + QChar(char16_t(zero.unicode() + 1)) + zero) << lang;
        GraduedVScale s;
        s.setMinValue(-20);
        s.setMaxValue(10);
        s.setLabelStep(10);
        s.resize(s.width(), 200);
        const QStringList shown = s.shownTexts();
        ASSERT_FALSE(shown.isEmpty());
        // A set compares the values without regard to their order. Each text is parsed as shown,
        // including its leading blank.
        std::set<double> read;
        for (const QString &t : shown) {
            for (QChar ch : t)
                EXPECT_FALSE(ch.unicode() >= u'0' && ch.unicode() <= u'9') << lang << ": " << t.toStdString();
            double v = 0;
            EXPECT_TRUE(platform::numericValue(t, &v)) << lang << ": " << t.toStdString();
            read.insert(v);
        }
        EXPECT_EQ(read, (std::set<double>{-20, -10, 0, 10})) << lang;
    }
}

TEST(ScaleModelTest, SpanMatchesTheThumbOfAFaderOfTheSameHeight)
{
    // Both models take 135 from the height of 2910, leaving 2775 twips that begin at 67.5.
    // Changing SpanTop, SpanMargin or ThumbHeight alone would part the scale from the fader.
    const ScaleModel m = scale(-40, 15, 20, 5, false, 2910);
    SliderModel fader;
    fader.setControlHeight(2910);
    fader.layout();
    EXPECT_DOUBLE_EQ(m.y(15), fader.trackTop());
    EXPECT_DOUBLE_EQ(m.y(-40), fader.trackTop() + fader.trackHeight());
}

class GraduedVScaleTest : public ::testing::Test
{
protected:
    // The widget fixes its pixel width in its constructor, so the resolution has to be set before
    // a test creates one. The destructor puts the override back to 0 for the tests that follow.
    GraduedVScaleTest() { twips::setDpiOverride(96); }
    ~GraduedVScaleTest() override { twips::setDpiOverride(0); }
};

TEST_F(GraduedVScaleTest, StartsAsCreatedAndKeepsItsWidth)
{
    GraduedVScale s;
    EXPECT_EQ(s.objectName(), "GraduedVScale");
    EXPECT_EQ(s.MaxValue(), 10);
    EXPECT_EQ(s.MinValue(), 0);
    EXPECT_EQ(s.LabelStep(), 5);
    EXPECT_EQ(s.DivStep(), 1);
    EXPECT_TRUE(s.LeftLabel());
    EXPECT_FALSE(s.ShowZero());
    // The requested width of 200 has no effect against the fixed width: 340 / 15 is 22.67, rounded
    // to 23.
    s.resize(200, 194); // 2910 twips
    s.show();
    EXPECT_EQ(s.width(), 23); // 340 twips
    EXPECT_DOUBLE_EQ(s.model().spanHeight(), 2910 - 135);
}

TEST_F(GraduedVScaleTest, EverySetterLaysOutAtOnce)
{
    GraduedVScale s;
    // A hidden widget gets its resize event only when it is shown, so here the setters' own
    // layouts pick up the new height.
    s.resize(23, 214); // 3210 twips: a 3075-twip span
    s.setMinValue(-20);
    s.setDivStep(5);
    s.setLabelStep(10);
    EXPECT_EQ(values(s.model(), ScaleModel::Mark::Label), (std::vector<qint32>{-20, -10, 0, 10}));
    s.setShowZero(true);
    // Four multiples of 10, then 0, 10 and -20 from ShowZero.
    EXPECT_EQ(s.model().drawing().texts.size(), 7u);
    s.setMaxValue(-20);
    EXPECT_TRUE(s.model().drawing().marks.empty());
}

TEST_F(GraduedVScaleTest, ReadingStoresAndTheNextResizeDraws)
{
    GraduedVScale s;
    s.resize(23, 194);
    // Once the widget is visible, the later resize delivers its event at once, and that event runs
    // the layout.
    s.show();
    const widgets::PropertyBag bag{{"MinValue", -20}, {"LabelStep", 10}, {"DivStep", 5}};
    s.ReadProperties(bag);
    EXPECT_EQ(bag.readOrder(), (QStringList{"DivStep", "LabelStep", "MaxValue", "MinValue", "LeftLabel", "ShowZero"}));
    EXPECT_TRUE(s.ShowZero()); // absent: its stored default
    EXPECT_EQ(values(s.model(), ScaleModel::Mark::Label), (std::vector<qint32>{0, 5, 10})); // not laid out yet
    s.resize(23, 200);
    // The maximum of 10 and ShowZero come from the entries' defaults, as the bag names neither.
    EXPECT_EQ(labelled(s.model()), (std::vector<qint32>{-20, -10, 0, 10, 0, 10, -20}));

    GraduedVScale fresh;
    widgets::PropertyBag out;
    fresh.WriteProperties(out);
    EXPECT_EQ(out.names(), QStringList{"ShowZero"}); // a new scale stores ShowZero false
    EXPECT_FALSE(out.ReadProperty("ShowZero").toBool());
}

TEST(GraduedVScalePictures, RenderBesideFadersAndMeters)
{
    // This test does not use the fixture, so it sets the resolution itself before any widget
    // exists and resets it at the end.
    twips::setDpiOverride(96);
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, Qt::black);
    host.setPalette(pal);
    auto *row = new QHBoxLayout(&host);
    row->setSpacing(2);
    struct Config { qint32 min, max; qint16 label, div; bool zero; };
    const Config configs[] = {
        {-40, 15, 20, 5, true}, {-20, 10, 10, 5, false}, {10, 4000, 500, 50, true}, {0, 100, 10, 5, true}};
    for (const Config &c : configs) {
        // The host owns the scales and faders and deletes them when it goes out of scope.
        auto *s = new GraduedVScale(&host);
        s->setFixedHeight(194);
        s->setMinValue(c.min);
        s->setMaxValue(c.max);
        s->setLabelStep(c.label);
        s->setDivStep(c.div);
        s->setShowZero(c.zero);
        row->addWidget(s);
        auto *f = new VexaSlider(&host);
        f->setFixedHeight(194);
        // The range is capped at 399 steps before the cast: 10 to 4000 would give 3990, while -40
        // to 15 gives 55. Setting the value to Valori then puts the thumb at the top.
        f->setValori(static_cast<qint16>(c.max - c.min > 399 ? 399 : c.max - c.min));
        f->setValue(static_cast<qint16>(f->Valori()));
        row->addWidget(f);
    }
    host.resize(260, 210);
    host.show();
    // Checks only that a non-empty result comes back; no pixels are compared.
    EXPECT_FALSE(testenv::saveScreenshot(&host, QStringLiteral("GraduedVScale_beside_faders")).isEmpty());
    twips::setDpiOverride(0);
}

} // namespace
