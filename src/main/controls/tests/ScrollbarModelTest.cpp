#include <controls/ScrollbarModel.h>

#include <gtest/gtest.h>
#include <cmath>

using Part = ScrollbarModel::Part;
using Look = ScrollbarModel::Look;

namespace {

const auto kNowhere = [](Part) { return false; };

QImage picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    return img;
}

// A new bar of the design size, drawn once.
class ScrollbarModelTest : public ::testing::Test
{
protected:
    ScrollbarModelTest() { redraw(); }
    ScrollbarModel::Frame redraw(const std::function<bool(Part)> &over = kNowhere) { return m.redraw(over); }
    void resize(int w, int h)
    {
        m.setControlSize(QSize(w, h));
        redraw();
    }
    ScrollbarModel m;
};

} // namespace

TEST(ScrollbarConversions, HimetricToPixels)
{
    struct Row { qint32 himetric; int px; };
    const Row rows[] = {{2540, 96}, {1000, 38}, {450, 17}, {14, 1}, {13, 0}, {0, 0}, {265, 10}, {-450, -17}};
    for (const Row &r : rows) {
        const auto px = ScrollbarModel::HimetricToPixels(r.himetric);
        ASSERT_TRUE(px.has_value()) << r.himetric;
        EXPECT_EQ(*px, r.px) << r.himetric;
    }
    // Beyond 16 bits the conversion fails instead of wrapping.
    EXPECT_EQ(ScrollbarModel::HimetricToPixels(866827), std::optional<qint16>(32767));
    EXPECT_FALSE(ScrollbarModel::HimetricToPixels(866853).has_value());
    EXPECT_FALSE(ScrollbarModel::HimetricToPixels(-900000).has_value());
    // A picture's own pixels survive the round trip.
    for (int px : {1, 10, 17, 27, 96, 300})
        EXPECT_EQ(*ScrollbarModel::HimetricToPixels(ScrollbarModel::pictureHimetric(picture(px, 1)).width()), px);
}

TEST(ScrollbarConversions, EdgeStylesMapToEdgeFlags)
{
    struct Row { qint32 style; int flags; };
    const Row rows[] = {{0, 5}, {1, 10}, {2, 9}, {3, 6}, {4, 1}, {5, 2}, {6, 0}, {-1, 0}, {100, 0}};
    for (const Row &r : rows)
        EXPECT_EQ(ScrollbarModel::edgeFlags(r.style), r.flags) << r.style;
}

TEST_F(ScrollbarModelTest, NewInstanceHasTheDefaults)
{
    EXPECT_EQ(m.Orientation(), 0);
    EXPECT_EQ(m.Min(), 0.0);
    EXPECT_EQ(m.Max(), 100.0);
    EXPECT_EQ(m.Value(), 0.0);
    EXPECT_EQ(m.SmallChange(), 1);
    EXPECT_EQ(m.LargeChange(), 10);
    EXPECT_EQ(m.StateOver(), 0);
    EXPECT_EQ(m.StateNormal(), 0);
    EXPECT_EQ(m.StateDown(), 1);
    EXPECT_EQ(m.TrackColor(), 0x80000014u);
    for (Part p : {Part::First, Part::Thumb, Part::Second}) {
        EXPECT_FALSE(m.usePicture(p));
        for (Look l : {Look::Normal, Look::Hover, Look::Pressed})
            EXPECT_TRUE(m.picture(p, l).isNull());
    }
    EXPECT_TRUE(m.BackgroundPicture().isNull());
}

TEST_F(ScrollbarModelTest, LayoutOfBothOrientations)
{
    struct Row { qint32 orientation; QSize control; QRect first, second, track; QRectF thumb; };
    const Row rows[] = {
        {0, {17, 81}, {0, 0, 17, 17}, {0, 64, 17, 17}, {0, 17, 17, 47}, {0, 0, 17, 17}},
        {1, {81, 17}, {0, 0, 17, 17}, {64, 0, 17, 17}, {17, 0, 47, 17}, {0, 0, 17, 17}},
        {0, {25, 200}, {0, 0, 25, 17}, {0, 183, 25, 17}, {0, 17, 25, 166}, {0, 0, 25, 17}},
        {-7, {120, 20}, {0, 0, 17, 20}, {103, 0, 17, 20}, {17, 0, 86, 20}, {0, 0, 17, 20}},
    };
    for (const Row &r : rows) {
        m.setOrientation(r.orientation);
        resize(r.control.width(), r.control.height());
        EXPECT_EQ(m.firstRect(), r.first) << r.orientation;
        EXPECT_EQ(m.secondRect(), r.second) << r.orientation;
        EXPECT_EQ(m.trackRect(), r.track) << r.orientation;
        EXPECT_EQ(m.thumbRect(), r.thumb) << r.orientation;
    }
}

TEST_F(ScrollbarModelTest, ValueComesFromTheThumbsPixelPosition)
{
    EXPECT_DOUBLE_EQ(m.travel(), 30.0);
    EXPECT_DOUBLE_EQ(m.pixelsPerUnit(), 0.3);
    struct Row { double min, max, thumb, value; };
    const Row rows[] = {
        {0, 100, 15, 50},
        {0, 100, 0.75, 3},  // 2.5 units: halves upward
        {10, 110, 0.75, 13},
        {0, 100, 30, 100},
        {0, 200, 15, 100},  // same pixels, another range
        {-50, 50, 15, 0},
    };
    for (const Row &r : rows) {
        m.setMin(r.min);
        m.setMax(r.max);
        m.setThumbPos(r.thumb);
        redraw();
        EXPECT_EQ(m.Value(), r.value) << r.min << ".." << r.max << " at " << r.thumb;
    }
}

TEST_F(ScrollbarModelTest, SettingValueHoldsItToTheRangeAndSnapsToWholeUnits)
{
    struct Row { double min, max, set, stored, shown; };
    const Row rows[] = {
        {0, 100, 150, 100, 100},
        {0, 100, -5, 0, 0},
        {0, 100, 42.3, 42.3, 42},
        {0, 100, 42.5, 42.5, 43},
        // Min above Max: raised to Min by the first test, lowered to Max by the second.
        {10, 5, 3, 5, 5},
    };
    for (const Row &r : rows) {
        m.setMin(r.min);
        m.setMax(r.max);
        redraw();
        m.setValue(r.set);
        EXPECT_EQ(m.Value(), r.stored) << r.set;
        redraw();
        EXPECT_DOUBLE_EQ(m.Value(), r.shown) << r.set;
    }
}

TEST_F(ScrollbarModelTest, ChangingTheRangeOrTheSizeKeepsTheThumbWhereItIs)
{
    m.setValue(50);
    redraw();
    EXPECT_DOUBLE_EQ(m.thumbPos(), 15.0);
    m.setMax(200);
    redraw();
    EXPECT_EQ(m.Value(), 100);
    m.setMin(100);
    redraw();
    EXPECT_EQ(m.Value(), 150);
    EXPECT_DOUBLE_EQ(m.thumbPos(), 15.0);
    // A shorter track leaves the thumb past its end and the value above Max.
    m.setMin(0);
    m.setMax(100);
    resize(17, 61);
    EXPECT_DOUBLE_EQ(m.travel(), 10.0);
    EXPECT_DOUBLE_EQ(m.thumbRect().top(), 15.0);
    EXPECT_EQ(m.Value(), 150);
}

// Min equal to Max would divide by a zero range: nothing to scroll, so the
// thumb shows at the track's start and the value is Min.
TEST_F(ScrollbarModelTest, AnEmptyRangeShowsMinWithoutDividingByZero)
{
    m.setValue(50);
    redraw();
    m.setMin(20);
    m.setMax(20);
    redraw();
    EXPECT_EQ(m.Value(), 20);
    EXPECT_EQ(m.pixelsPerUnit(), 0.0);
    EXPECT_EQ(m.thumbRect().top(), 0.0);

    m.stepTowardMax(m.smallStep());
    m.grabThumb(5);
    EXPECT_TRUE(m.dragThumb(12)); // still a Scroll for the host
    redraw();
    EXPECT_EQ(m.Value(), 20);
    EXPECT_TRUE(std::isfinite(m.thumbPos()));

    // The range back: the thumb had not moved.
    m.setMin(0);
    m.setMax(100);
    redraw();
    EXPECT_EQ(m.Value(), 50);

    // Setting Value in an empty range gives Min and puts the thumb at the start.
    m.setMin(20);
    m.setMax(20);
    redraw();
    m.setValue(70);
    EXPECT_EQ(m.Value(), 20);
    EXPECT_EQ(m.thumbPos(), 0.0);
}

TEST_F(ScrollbarModelTest, ATrackWithoutRoomKeepsTheValue)
{
    // A skin thumb as long as the track: no pixels per unit, the value stays.
    m.setValue(40);
    redraw();
    m.setUsePicture(Part::Thumb, true);
    m.setPicture(Part::Thumb, Look::Normal, picture(17, 47));
    redraw();
    EXPECT_EQ(m.travel(), 0.0);
    EXPECT_EQ(m.pixelsPerUnit(), 0.0);
    EXPECT_EQ(m.Value(), 40);
}

TEST_F(ScrollbarModelTest, StepsStopExactlyAtTheEnds)
{
    m.setValue(50); // 15 px
    redraw();
    struct Row { bool towardMax; double px; double at; };
    const Row rows[] = {{true, 3, 18}, {true, 100, 30}, {true, 1, 30}, {false, 29.5, 0.5}, {false, 3, 0}, {false, 3, 0}};
    for (const Row &r : rows) {
        if (r.towardMax)
            m.stepTowardMax(r.px);
        else
            m.stepTowardMin(r.px);
        EXPECT_DOUBLE_EQ(m.thumbPos(), r.at);
    }
    EXPECT_DOUBLE_EQ(m.smallStep(), 0.3);
    EXPECT_DOUBLE_EQ(m.pageStep(), 3.0);
}

TEST_F(ScrollbarModelTest, DraggingFollowsThePointerAndStopsAtTheEnds)
{
    m.grabThumb(8); // pressed 8 px into the thumb
    struct Row { double pointer; bool scroll; double at; };
    const Row rows[] = {
        {8, false, 0},   // no movement, no Scroll
        {13, true, 5},
        {3, true, 0},    // back past the start stops at 0
        {2, true, 0},    // outward again: Scroll, the thumb stays
        {60, true, 30},
        {40, true, 30},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(m.dragThumb(r.pointer), r.scroll) << r.pointer;
        EXPECT_DOUBLE_EQ(m.thumbPos(), r.at) << r.pointer;
        // The redraw puts the thumb under the pointer: the next move counts from there.
        m.grabThumb(8);
    }
}

TEST_F(ScrollbarModelTest, APartsLookFollowsThePointerAndTheHeldFlags)
{
    auto over = [](Part which) { return [which](Part p) { return p == which; }; };
    ScrollbarModel::Frame f = redraw(over(Part::First));
    EXPECT_EQ(f.parts[0].look, Look::Hover);
    EXPECT_TRUE(f.parts[0].tracking);
    EXPECT_EQ(f.parts[0].edgeFlags, 5);

    m.held().up = true;
    f = redraw(over(Part::First));
    EXPECT_EQ(f.parts[0].look, Look::Pressed);
    EXPECT_EQ(f.parts[0].edgeFlags, 10);
    EXPECT_FALSE(f.parts[0].tracking);
    // Held but the pointer away: normal; another part under the pointer does
    // not light up while this one is held.
    f = redraw(over(Part::Second));
    EXPECT_EQ(f.parts[0].look, Look::Normal);
    EXPECT_EQ(f.parts[2].look, Look::Normal);
    m.held().up = false;
    m.held().pageDown = true;
    f = redraw(over(Part::Thumb));
    EXPECT_EQ(f.parts[1].look, Look::Normal);
    m.held().pageDown = false;
    m.held().thumb = true;
    f = redraw(over(Part::Thumb));
    EXPECT_EQ(f.parts[1].look, Look::Pressed);
}

TEST_F(ScrollbarModelTest, SkinPartsTakeTheirPicturesSize)
{
    m.setPicture(Part::Thumb, Look::Normal, picture(17, 27));
    redraw();
    // Not shown until its flag is on.
    EXPECT_EQ(m.thumbRect().size(), QSizeF(17, 17));
    m.setUsePicture(Part::Thumb, true);
    ScrollbarModel::Frame f = redraw();
    EXPECT_TRUE(f.parts[1].skin);
    EXPECT_EQ(f.parts[1].picture, m.picture(Part::Thumb, Look::Normal));
    EXPECT_EQ(m.thumbRect().size(), QSizeF(17, 27));
    EXPECT_DOUBLE_EQ(m.travel(), 20.0);
    EXPECT_EQ(m.minimumLength(), 17 + 17 + 27 + 10);

    // Buttons in skin mode size from their pictures and move the track.
    m.setUsePicture(Part::First, true);
    m.setPicture(Part::First, Look::Normal, picture(15, 21));
    redraw();
    EXPECT_EQ(m.firstRect(), QRect(0, 0, 15, 21));
    EXPECT_EQ(m.trackRect(), QRect(0, 21, 17, 43));

    // A state without a picture keeps the size the part had and stays blank.
    f = redraw([](Part p) { return p == Part::First; });
    EXPECT_TRUE(f.parts[0].picture.isNull());
    EXPECT_EQ(m.firstRect().size(), QSize(15, 21));
    EXPECT_TRUE(f.parts[0].tracking);
}

TEST_F(ScrollbarModelTest, ArrowGlyphs)
{
    // Vertical 17 wide: centre (9, 9); the up arrow covers rows 7 to 10, the
    // widest row from x = 5 to 11 (end points are left out).
    struct Row { qint32 orientation; bool first; bool pressed; QLine widest; QLine narrowest; };
    const Row rows[] = {
        {0, true, false, {5, 10, 12, 10}, {8, 7, 9, 7}},
        {0, true, true, {6, 11, 13, 11}, {9, 8, 10, 8}},
        {0, false, false, {5, 6, 12, 6}, {8, 9, 9, 9}},
        {1, true, false, {10, 5, 10, 12}, {7, 8, 7, 9}},
        {1, false, false, {6, 5, 6, 12}, {9, 8, 9, 9}},
    };
    for (const Row &r : rows) {
        m.setOrientation(r.orientation);
        resize(r.orientation == 0 ? 17 : 81, r.orientation == 0 ? 81 : 17);
        const auto segs = m.arrowSegments(r.first, r.pressed);
        EXPECT_EQ(segs[r.first ? 3 : 0], r.widest) << r.orientation << r.first << r.pressed;
        EXPECT_EQ(segs[r.first ? 0 : 3], r.narrowest) << r.orientation << r.first << r.pressed;
    }
}

TEST_F(ScrollbarModelTest, BackgroundTilesCoverTheTrack)
{
    EXPECT_TRUE(m.backgroundTiles().empty());
    m.setBackgroundPicture(picture(10, 10));
    std::vector<QPoint> expected;
    for (int y : {0, 10, 20, 30, 40})
        for (int x : {0, 10})
            expected.emplace_back(x, y);
    EXPECT_EQ(m.backgroundTiles(), expected);
    // A picture at least as large as the track: one tile.
    m.setBackgroundPicture(picture(17, 47));
    EXPECT_EQ(m.backgroundTiles(), std::vector<QPoint>{QPoint(0, 0)});
}

TEST_F(ScrollbarModelTest, MinimumLengthIsThePartsPlusTen)
{
    EXPECT_EQ(m.minimumLength(), 61);
    m.setOrientation(1);
    resize(200, 30);
    EXPECT_EQ(m.minimumLength(), 61);
}

TEST_F(ScrollbarModelTest, StepPropertiesRoundHalfToEven)
{
    struct Row { double stored; qint16 read; };
    const Row rows[] = {{3, 3}, {2.5, 2}, {3.5, 4}, {-1.5, -2}, {1e9, 32767}};
    for (const Row &r : rows) {
        m.setSmallChange(r.stored);
        m.setLargeChange(r.stored);
        EXPECT_EQ(m.SmallChange(), r.read) << r.stored;
        EXPECT_EQ(m.LargeChange(), r.read) << r.stored;
    }
    // The steps themselves use the stored value.
    m.setSmallChange(2.5);
    EXPECT_DOUBLE_EQ(m.smallStep(), 0.75);
}
