/*
 * Checks LevmonModel alone for its ranges and geometry, and the vexalevmon widget for pushes, hold
 * and fall, settings and size. The LevmonTest fixture sets 96 dpi and a fake clock, so a test can
 * push a level, advance the time and read back the level, the ticker and the lit segments. Results
 * come both from the widget's getters and from the model behind it. The last test renders the main
 * states and uses neither the fixture nor its clock.
 */
#include "vexalevmon.h"

#include <Clock.h>
#include <Screenshot.h>
#include <Twips.h>

#include <QHBoxLayout>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Range = LevmonModel::Range;

// Lit shown segments, bottom up, as a string of 1s and 0s.
std::string bar(const vexalevmon &m)
{
    std::string out;
    // Stati is one more than the number of shown segments, so the default 16 gives 15 characters.
    for (int i = 1; i < m.Stati(); ++i)
        out += m.model().segment(i)->lit ? '1' : '0';
    return out;
}

TEST(LevmonModelTest, DefaultSegmentsRangesAndPlaces)
{
    LevmonModel m;
    for (int i = 1; i <= 150; ++i)
        EXPECT_EQ(m.segment(i)->visible, i <= 15) << i;
    // Slots count from 1, so 0 and 151 are the first indices outside either end.
    EXPECT_EQ(m.segment(0), nullptr);
    EXPECT_EQ(m.segment(151), nullptr);
    // Low 1-11 green, middle 12-14 yellow, high 15 red.
    for (int i = 1; i <= 15; ++i) {
        const auto *s = m.segment(i);
        const widgets::OleColor lit = i <= 11 ? 65280u : i <= 14 ? 65535u : 255u;
        const widgets::OleColor dark = i <= 11 ? 16384u : i <= 14 ? 32896u : 128u;
        EXPECT_EQ(s->litColour, lit) << i;
        EXPECT_EQ(s->dark, dark) << i;
    }
    // Segments are numbered from the bottom, so the highest shown one has the smallest y and
    // segment 1 lies 14 heights below it.
    EXPECT_EQ(m.segmentRect(15), QRectF(0, 1, 255, 135));
    EXPECT_EQ(m.segmentRect(1), QRectF(0, 14 * 135 + 1, 255, 135));
    EXPECT_EQ(m.segmentRect(16).topLeft(), QPointF(-20, -20));
    EXPECT_EQ(m.controlSize(), QSizeF(255, 15 * 135 + 1));
}

TEST(LevmonModelTest, FiguresSitInTheirBoxes)
{
    LevmonModel m;
    m.setFigure(LevmonModel::Figure::Circle);
    // A circle 135 across, centred in its 255 x 135 box.
    EXPECT_EQ(m.figureRect(15), QRectF(60, 1, 135, 135));
    m.setFigure(LevmonModel::Figure::Oval);
    // An oval may fill the whole box, while a circle needs the square cut from its middle.
    EXPECT_EQ(m.figureRect(15), m.segmentRect(15));
}

class LevmonTest : public ::testing::Test
{
protected:
    LevmonTest() { twips::setDpiOverride(96); }
    // The override outlasts the fixture, so it is taken back for the tests that follow.
    ~LevmonTest() override { twips::setDpiOverride(0); }
    // Declared before the meter, so it is built first and still exists while the meter is
    // destroyed.
    platform::FakeClock clock;
    vexalevmon meter;
};

TEST_F(LevmonTest, StartsAsCreated)
{
    EXPECT_EQ(meter.objectName(), "vexalevmon");
    EXPECT_EQ(meter.Stati(), 16);
    EXPECT_EQ(meter.StatiMax(), 150);
    EXPECT_EQ(meter.StatiBassi(), 11);
    EXPECT_EQ(meter.StatiMedi(), 3);
    EXPECT_EQ(meter.StatiAlti(), 1);
    EXPECT_EQ(meter.Altezza(), 135);
    EXPECT_EQ(meter.TempoScarica(), 50);
    EXPECT_EQ(meter.Color(), 16777215u);
    EXPECT_EQ(meter.Forma(), 0);
    EXPECT_FALSE(meter.EnableAutoDrop());
    EXPECT_FALSE(meter.ticking());
    EXPECT_EQ(meter.Tensione(), 0);
    // At 96 dpi a pixel is 15 twips: 255 / 15 = 17 and 2026 / 15 = 135.07, which becomes 135.
    EXPECT_EQ(meter.size(), QSize(17, 135)); // 255 x 2026 twips
}

TEST_F(LevmonTest, WithoutAutoDropTheBarFollowsEveryPush)
{
    struct Row { qint16 push; std::string lit; };
    // Each row starts from the bar the row before it left: the push of 4 has to put out segments 5
    // to 10.
    const Row rows[] = {
        {10, "111111111100000"},
        {4, "111100000000000"},
        {4, "111100000000000"},
        {15, "111111111111111"},
        {0, "000000000000000"},
    };
    for (const Row &r : rows) {
        meter.setTensione(r.push);
        EXPECT_EQ(bar(meter), r.lit) << r.push;
        EXPECT_EQ(meter.Tensione(), r.push);
    }
    // Far beyond the hold time, yet without auto-drop nothing falls and the level stays at 0
    // instead of going to -1.
    clock.advance(1000);
    EXPECT_EQ(meter.Tensione(), 0);
    EXPECT_FALSE(meter.ticking());
}

TEST_F(LevmonTest, OutOfRangeLevelsRaiseAnEventAndChangeNothing)
{
    QSignalSpy out(&meter, &vexalevmon::VOutofRange);
    QSignalSpy ok(&meter, &vexalevmon::VOK);
    meter.setTensione(7);
    // With 16 Stati the highest level is 15, so 16 is the first value refused at the top.
    meter.setTensione(16);
    meter.setTensione(-1);
    EXPECT_EQ(out.count(), 2);
    EXPECT_EQ(ok.count(), 0);
    EXPECT_EQ(meter.Tensione(), 7);
    EXPECT_EQ(bar(meter), "111111100000000");
}

TEST_F(LevmonTest, PeakHoldsWhileRepeatedThenFallsOneSegmentPerTick)
{
    meter.setEnableAutoDrop(true);
    EXPECT_TRUE(meter.ticking());
    meter.setTensione(10);
    EXPECT_EQ(bar(meter), "111111111100000");
    // Each repeat comes within the 150 ms hold and starts it again. Without that the bar would
    // begin to fall at 175 ms, before the second repeat.
    for (int i = 0; i < 4; ++i) {
        clock.advance(100);
        meter.setTensione(10);
    }
    // Counted from the last repeat: held for just over 150 ms, then 25 ms a segment.
    struct Row { qint64 at; qint16 level; };
    // At 150 ms the hold is reached but not passed, so the tick at 175 takes the first segment.
    // From there the level is 9 - (at - 175) / 25, for example 9 - 3 = 6 at 250.
    const Row rows[] = {{150, 10}, {175, 9}, {200, 8}, {250, 6}, {375, 1}, {400, 0}};
    qint64 now = 0;
    for (const Row &r : rows) {
        // The rows give times since the last repeat, while advance() takes a step, hence the
        // difference.
        clock.advance(r.at - now);
        now = r.at;
        EXPECT_EQ(meter.Tensione(), r.level) << "at " << r.at;
        EXPECT_EQ(meter.model().litShown(), r.level) << "at " << r.at;
    }
    // Falling to 0 stops the ticker, so the level does not go on to -1 in the second that follows.
    EXPECT_FALSE(meter.ticking());
    clock.advance(1000);
    EXPECT_EQ(meter.Tensione(), 0);
}

TEST_F(LevmonTest, ALowerPeakWaitsForTheBarToFall)
{
    meter.setEnableAutoDrop(true);
    meter.setTensione(10);
    // Ignored while the bar is higher, and it does not renew the hold, which still runs from the
    // push of 10.
    meter.setTensione(6);
    EXPECT_EQ(meter.Tensione(), 10);
    clock.advance(275); // the hold, then ticks at 175, 200, 225, 250 and 275 ms
    EXPECT_EQ(meter.Tensione(), 5);
    // The bar has fallen to 5, so the push that was ignored before is now a rise.
    meter.setTensione(6);
    EXPECT_EQ(meter.Tensione(), 6);
    EXPECT_EQ(bar(meter), "111111000000000");
}

TEST_F(LevmonTest, AutoDropStartsTheTickerOnAnyPositivePush)
{
    meter.setEnableAutoDrop(true);
    clock.advance(25); // the first tick finds nothing lit: level -1, ticker stops
    EXPECT_EQ(meter.Tensione(), -1);
    EXPECT_FALSE(meter.ticking());
    meter.setTensione(40); // out of range, still starts it
    EXPECT_TRUE(meter.ticking());
    // The level is already -1 and nothing can drop, so a single tick stops the ticker again.
    clock.advance(25);
    EXPECT_FALSE(meter.ticking());
    meter.setTensione(0); // a rise from -1 lights nothing
    EXPECT_EQ(meter.Tensione(), 0);
    EXPECT_FALSE(meter.ticking());
    meter.setEnableAutoDrop(false);
    // In range and positive, but with auto-drop off the push leaves the ticker alone.
    meter.setTensione(3);
    EXPECT_FALSE(meter.ticking());
}

TEST_F(LevmonTest, FormaAboveFiveIsAUserErrorBelowZeroARefusal)
{
    QSignalSpy err(&meter, &vexalevmon::UserError);
    EXPECT_TRUE(meter.setForma(3));
    EXPECT_FALSE(meter.setForma(6));
    ASSERT_EQ(err.count(), 1);
    EXPECT_EQ(err.at(0).at(0).toString(), QString::fromUtf8("La Forma può variare da 0 a 5"));
    // A negative value is refused silently: the error count stays at 1 and Forma keeps the 3 set
    // first.
    EXPECT_FALSE(meter.setForma(-1));
    EXPECT_EQ(err.count(), 1);
    EXPECT_EQ(meter.Forma(), 3);
    EXPECT_EQ(meter.model().figure(), LevmonModel::Figure::Circle);
}

TEST_F(LevmonTest, MoreSegmentsGrowTheMeterAndRecolour)
{
    meter.setTensione(15);
    EXPECT_TRUE(meter.setStati(31));
    for (int i = 16; i <= 30; ++i)
        EXPECT_TRUE(meter.model().segment(i)->visible) << i;
    EXPECT_FALSE(meter.model().segment(31)->visible);
    EXPECT_EQ(meter.model().controlSize(), QSizeF(255, 30 * 135 + 1));
    EXPECT_EQ(meter.size(), twips::toPixels(QSizeF(255, 30 * 135 + 1)));
    // Segments 15 to 30 form the high range now.
    EXPECT_EQ(meter.model().segment(15)->dark, 128u);
    EXPECT_EQ(meter.model().segment(30)->litColour, 255u);
    EXPECT_EQ(meter.StatiAlti(), 1); // not worked out again
    // Counts outside the limits are refused.
    EXPECT_FALSE(meter.setStati(1));
    // The upper limit is 151, one more than the 150 slots; 152 would need a slot that does not
    // exist.
    EXPECT_FALSE(meter.setStati(152));
    EXPECT_EQ(meter.Stati(), 31);
    // A host cannot give it another size.
    meter.resize(100, 100);
    EXPECT_EQ(meter.size(), twips::toPixels(QSizeF(255, 30 * 135 + 1)));
}

TEST_F(LevmonTest, ColoursGoToTheirRangeAsItStandsNow)
{
    meter.setColoreAccesoMt(widgets::oleRgb(1, 2, 3));
    EXPECT_EQ(meter.model().segment(12)->litColour, widgets::oleRgb(1, 2, 3));
    EXPECT_EQ(meter.model().segment(11)->litColour, 65280u);
    // The middle range now covers 6 to 8 and the high range starts at 9, so segment 9 turns from
    // low to high.
    meter.setStatiBassi(5); // recolours every range
    EXPECT_EQ(meter.model().segment(6)->litColour, widgets::oleRgb(1, 2, 3));
    EXPECT_EQ(meter.model().segment(9)->litColour, 255u);
    // Ranges past the shown segments are harmless.
    meter.setStatiBassi(200);
    // The low range is cut off at the last slot, which takes the low dark colour although it is
    // hidden.
    EXPECT_EQ(meter.model().segment(150)->dark, 16384u);
}

TEST_F(LevmonTest, SettingsAreReadInTheirOrderAndWrittenWithoutDefaults)
{
    // The V/W thermometer.
    const widgets::PropertyBag bag{{"Stati", 31}, {"StatiBassi", 18}, {"StatiMedi", 8}, {"Altezza", 90},
                                   {"Color", 0}, {"Forma", 3}};
    meter.ReadProperties(bag);
    // Absent keys are listed as well, because loading asks for each setting whether or not the bag
    // holds it.
    EXPECT_EQ(bag.readOrder(),
              (QStringList{"TempoScarica", "Tensione", "ColoreAccesoAt", "ColoreAccesoMt", "ColoreAccesoBt", "Color",
                           "ColoreSpentoAt", "ColoreSpentoMt", "ColoreSpentoBt", "StatiBassi", "StatiMedi", "Stati",
                           "Forma", "Altezza", "EnableAutoDrop"}));
    EXPECT_EQ(meter.StatiAlti(), 31 - 26 - 1);
    EXPECT_EQ(meter.Altezza(), 90);
    // A newly created meter has 50, so loading an empty setting does change it.
    EXPECT_EQ(meter.TempoScarica(), 10); // an absent key reads as its default
    // The low range ends at 18 and the middle one at 26, so 19 and 27 are the first segments of
    // the next ranges.
    EXPECT_EQ(meter.model().segment(19)->litColour, 65535u);
    EXPECT_EQ(meter.model().segment(27)->litColour, 255u);

    widgets::PropertyBag out;
    meter.WriteProperties(out);
    // TempoScarica is left out because the 10 it got on loading is its default for storing. The
    // order of writing is not the order of reading.
    EXPECT_EQ(out.names(), (QStringList{"Altezza", "StatiBassi", "StatiMedi", "Stati", "Color", "Forma"}));

    // Without Altezza the designed height stays.
    vexalevmon plain;
    plain.ReadProperties(widgets::PropertyBag{});
    EXPECT_EQ(plain.Altezza(), 135);
}

TEST_F(LevmonTest, LoadedWithAutoDropTheTickerRunsOnceAndStops)
{
    meter.ReadProperties(widgets::PropertyBag{{"EnableAutoDrop", true}});
    EXPECT_TRUE(meter.ticking());
    // No level was pushed, so this tick takes the level from 0 to -1 and the ticker stops.
    clock.advance(25);
    EXPECT_EQ(meter.Tensione(), -1);
    EXPECT_FALSE(meter.ticking());
}

TEST(LevmonPictures, RenderMainStates)
{
    // There is no fixture here, so the test sets the override itself and takes it back at its end.
    twips::setDpiOverride(96);
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, QColor(40, 40, 48));
    host.setPalette(pal);
    auto *row = new QHBoxLayout(&host);
    row->setAlignment(Qt::AlignTop);
    auto add = [&](const widgets::PropertyBag &bag, qint16 level) {
        // The host owns the meters as their parent and deletes them when it goes out of scope.
        auto *m = new vexalevmon(&host);
        m->ReadProperties(bag);
        // The level comes after the settings because it is checked against the Stati just loaded:
        // 22 fits 31 Stati but would be refused with the default 16.
        m->setTensione(level);
        row->addWidget(m, 0, Qt::AlignTop);
    };
    add({{"Stati", 16}, {"Altezza", 195}}, 0);   // V/W voltage meter, dark
    add({{"Stati", 16}, {"Altezza", 195}}, 13);  // into the middle range
    add({{"Stati", 16}, {"Altezza", 195}}, 15);  // full
    // The middle range runs from 19 to 26, so level 22 lights four of its segments.
    add({{"Stati", 31}, {"StatiBassi", 18}, {"StatiMedi", 8}, {"Altezza", 90}, {"Color", 0}, {"Forma", 3}}, 22);
    add({{"Stati", 12}, {"StatiBassi", 8}, {"StatiMedi", 2}, {"Altezza", 265}}, 9); // R meter
    // Level 12 is the first segment of the default middle range, so each shape is seen lit in two
    // colours and dark above them.
    for (qint16 forma = 0; forma <= 5; ++forma)
        add({{"Forma", forma}, {"Color", 0}}, 12);
    host.resize(420, 440);
    host.show();
    EXPECT_FALSE(testenv::saveScreenshot(&host, QStringLiteral("vexalevmon_states")).isEmpty());
    twips::setDpiOverride(0);
}

} // namespace
