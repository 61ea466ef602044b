/*
 * Drives the scroll bar control as an operator would and checks its events, value, looks and
 * painted pixels. Pointer sends presses and moves to the window under the cursor, the fake clock
 * fires the repeat and tracking timers when a test advances it, and the fixture logs each Change
 * and Scroll with its time and the value read inside the handler. At the design size the thumb has
 * 30 pixels of travel for 100 units, so one unit is 0.3 pixels and one page 3. The last tests
 * cover a window deleted by an event handler and the storing and loading of settings.
 */
#include "Pointer.h"
#include "Skin.h"

#include <controls/ctlScrollbar.h>

#include <Clock.h>
#include <OleColor.h>

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using Part = ctlScrollbar::Part;
using Look = ctlScrollbar::Look;

namespace {

// QImage equality also compares the format, so both sides are brought to one format before a
// comparison.
QImage rgb(const QImage &img) { return img.convertToFormat(QImage::Format_RGB32); }
QImage shown(QWidget *w) { return rgb(w->grab().toImage()); }
QColor sys(quint32 c) { return widgets::toQColor(c); }

// A host window with the bar at the design size, a fake clock for its timers
// and the pointer parked away from it. Every Scroll and Change is logged with
// the time and the Value a handler reads.
class ScrollbarTest : public ::testing::Test
{
protected:
    struct Event
    {
        std::string name;
        qint64 at;
        double valueInHandler;
    };

    // The window must be shown and exposed before the pointer moves, because Pointer looks for a
    // visible window under the point. start is taken last, so logged times count from the end of
    // the setup.
    ScrollbarTest()
    {
        host.resize(160, 220);
        bar = new ctlScrollbar(&host);
        bar->move(60, 40);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        ptr.moveTo(&host, QPoint(2, 2));
        QObject::connect(bar, &ctlScrollbar::Change, [this] { log.push_back({"Change", clock.monotonicMs(), bar->Value()}); });
        QObject::connect(bar, &ctlScrollbar::Scroll, [this] { log.push_back({"Scroll", clock.monotonicMs(), bar->Value()}); });
        start = clock.monotonicMs();
    }

    QWidget *part(Part p) const { return bar->part(p); }
    // The default point is the centre of a 17 x 17 part. It is in the part's own pixels, so for
    // the thumb the global position depends on where the thumb is at the time of the call.
    void onto(Part p, QPoint local = QPoint(8, 8)) { ptr.moveTo(part(p), local); }
    void ontoTrack(int along) { ptr.moveTo(bar->track(), QPoint(8, along)); }
    int count(const std::string &name) const
    {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const Event &e) { return e.name == name; }));
    }
    std::vector<qint64> times() const
    {
        std::vector<qint64> out;
        for (const Event &e : log)
            out.push_back(e.at - start);
        return out;
    }

    // Declared before the host, so the clock exists when the bar is created and still exists when
    // the host deletes it.
    platform::FakeClock clock;
    QWidget host;
    ctlScrollbar *bar = nullptr;
    testenv::Pointer ptr;
    std::vector<Event> log;
    qint64 start = 0;
};

} // namespace

TEST_F(ScrollbarTest, PartsAsDesigned)
{
    EXPECT_EQ(bar->objectName(), "ctlScrollbar");
    EXPECT_EQ(bar->size(), QSize(17, 81));
    EXPECT_EQ(part(Part::First)->objectName(), "Picture1");
    EXPECT_EQ(part(Part::Thumb)->objectName(), "Picture2");
    EXPECT_EQ(part(Part::Second)->objectName(), "Picture3");
    EXPECT_EQ(bar->track()->objectName(), "Picture4");
    EXPECT_EQ(part(Part::Thumb)->parentWidget(), bar->track());
    EXPECT_EQ(part(Part::First)->geometry(), QRect(0, 0, 17, 17));
    EXPECT_EQ(part(Part::Second)->geometry(), QRect(0, 64, 17, 17));
    EXPECT_EQ(bar->track()->geometry(), QRect(0, 17, 17, 47));
    EXPECT_EQ(part(Part::Thumb)->geometry(), QRect(0, 0, 17, 17));
    // 81 pixels less two 17-pixel buttons leave a track of 47; less the 17-pixel thumb that is 30
    // pixels for 100 units.
    EXPECT_DOUBLE_EQ(bar->model().pixelsPerUnit(), 0.3);
}

TEST_F(ScrollbarTest, AClickOnAnArrowStepsOnceAtTheRelease)
{
    onto(Part::Second);
    ptr.press();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(bar->look(Part::Second), Look::Pressed);
    // Short of the first repeat at 100 ms, so the single step comes from the release alone.
    clock.advance(50);
    ptr.release();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].name, "Change");
    EXPECT_EQ(log[0].valueInHandler, 0); // the handler still reads the previous value
    EXPECT_EQ(bar->Value(), 1);
    EXPECT_DOUBLE_EQ(bar->model().thumbPos(), 0.3);
    EXPECT_EQ(bar->look(Part::Second), Look::Hover);
}

TEST_F(ScrollbarTest, HoldingAnArrowRepeatsEvery100MsAndStepsAgainAtTheRelease)
{
    bar->setValue(50);
    onto(Part::First);
    ptr.press();
    clock.advance(350);
    ptr.release();
    // Three repeats fall within 350 ms and the release adds a fourth step. Each event is raised
    // before Value catches up, so the handlers read 50, 49, 48 and 47 while the bar ends at 46.
    EXPECT_EQ(times(), (std::vector<qint64>{100, 200, 300, 350}));
    ASSERT_EQ(log.size(), 4u);
    for (size_t i = 0; i < log.size(); ++i)
        EXPECT_EQ(log[i].valueInHandler, 50 - static_cast<double>(i));
    EXPECT_EQ(bar->Value(), 46);
}

TEST_F(ScrollbarTest, OffTheHeldButtonTheRepeatPausesAndTheReleaseStillSteps)
{
    onto(Part::Second);
    ptr.press();
    clock.advance(100);
    EXPECT_EQ(count("Change"), 1);
    // The pointer is over the track now, yet the arrow keeps the press: the track does not page
    // and the arrow does not repeat during the next 300 ms.
    ontoTrack(20);
    EXPECT_EQ(bar->look(Part::Second), Look::Normal);
    clock.advance(300);
    EXPECT_EQ(count("Change"), 1);
    onto(Part::Second, QPoint(4, 4));
    EXPECT_EQ(bar->look(Part::Second), Look::Pressed);
    clock.advance(100);
    EXPECT_EQ(count("Change"), 2);
    ptr.moveTo(&host, QPoint(5, 5));
    ptr.release();
    EXPECT_EQ(count("Change"), 3);
    EXPECT_EQ(bar->Value(), 3);
    // No event after the release shows that the repeat stopped with it, even though the button
    // came up off the arrow.
    clock.advance(300);
    EXPECT_EQ(count("Change"), 3);
}

TEST_F(ScrollbarTest, OtherButtonsRepeatButDoNotStepAtTheRelease)
{
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        log.clear();
        bar->setValue(0);
        onto(Part::Second);
        ptr.press(b);
        // Repeats come at 100 and 200 ms; the release at 250 would make a third Change if it
        // stepped like the left button's.
        clock.advance(250);
        ptr.release(b);
        clock.advance(200);
        EXPECT_EQ(count("Change"), 2) << b;
        EXPECT_EQ(bar->Value(), 2) << b;
    }
}

TEST_F(ScrollbarTest, DoubleClicks)
{
    // An arrow steps at both releases, the track pages once.
    onto(Part::Second);
    ptr.doubleClick();
    EXPECT_EQ(count("Change"), 2);
    EXPECT_EQ(bar->Value(), 2);
    ontoTrack(40);
    ptr.doubleClick();
    EXPECT_EQ(count("Change"), 3);
    EXPECT_EQ(bar->Value(), 12);
    clock.advance(500);
    EXPECT_EQ(count("Change"), 3);
}

TEST_F(ScrollbarTest, HoldingTheTrackPagesUntilTheThumbComesUnderThePointer)
{
    ontoTrack(40);
    ptr.press();
    EXPECT_TRUE(log.empty());
    // After seven pages the thumb covers 21 to 37, short of the pointer at 40, so paging goes on;
    // the 200 ms left after the eighth page at 800 ms must add nothing.
    clock.advance(1000);
    // 3 pixels a page: the eighth page puts the thumb (24 to 40) under the pointer.
    EXPECT_EQ(count("Change"), 8);
    EXPECT_EQ(bar->Value(), 80);
    EXPECT_EQ(part(Part::Thumb)->geometry().top(), 24);
    ptr.release(); // over the thumb now: no page
    EXPECT_EQ(count("Change"), 8);

    // Before the thumb: toward Min, and a click pages once at its release.
    log.clear();
    ontoTrack(3);
    ptr.click();
    EXPECT_EQ(count("Change"), 1);
    EXPECT_EQ(bar->Value(), 70);
}

TEST_F(ScrollbarTest, ATrackPressOnOneSideDoesNotPageWhenReleasedOnTheOther)
{
    bar->setValue(50); // thumb 15 to 32 in the track
    ontoTrack(5);
    ptr.press();
    // 5 lies before the thumb and 45 after it. The clock stands still in between, so no repeat can
    // page while the button is held.
    ontoTrack(45);
    ptr.release();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(bar->Value(), 50);
}

TEST_F(ScrollbarTest, DraggingTheThumbScrollsAndStopsAtTheEnds)
{
    onto(Part::Thumb, QPoint(8, 8));
    ptr.press();
    EXPECT_EQ(bar->look(Part::Thumb), Look::Pressed);
    // The target is given in host coordinates, as the thumb's own coordinate system moves with it
    // during the drag: the pointer goes exactly 10 pixels down from the press.
    ptr.moveTo(&host, ptr.global() - host.mapToGlobal(QPoint()) + QPoint(0, 10));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].name, "Scroll");
    EXPECT_EQ(log[0].valueInHandler, 0);
    EXPECT_EQ(bar->Value(), 33); // 10 px at 0.3 px a unit

    ptr.moveTo(&host, QPoint(65, 200)); // far below the bar
    EXPECT_EQ(bar->Value(), 100);
    EXPECT_EQ(part(Part::Thumb)->geometry().top(), 30);
    ptr.moveTo(&host, QPoint(65, 210)); // further out: Scroll, no movement
    EXPECT_EQ(count("Scroll"), 3);
    EXPECT_EQ(bar->Value(), 100);

    ptr.moveTo(&host, QPoint(65, 3)); // far above
    EXPECT_EQ(bar->Value(), 0);
    ptr.release();
    // One Scroll for each of the four moves, the one without movement included; the release adds
    // none.
    EXPECT_EQ(count("Scroll"), 4);
    EXPECT_EQ(count("Change"), 0);
    EXPECT_EQ(bar->look(Part::Thumb), Look::Normal);
}

TEST_F(ScrollbarTest, AHorizontalBarWorksAlongItsWidth)
{
    bar->setOrientation(1);
    bar->resize(81, 17);
    EXPECT_EQ(part(Part::Second)->geometry(), QRect(64, 0, 17, 17));
    onto(Part::Second);
    ptr.press();
    clock.advance(150);
    ptr.release();
    EXPECT_EQ(bar->Value(), 2);
    onto(Part::Thumb, QPoint(8, 8));
    ptr.press();
    ptr.moveTo(part(Part::Thumb), QPoint(14, 8));
    ptr.release();
    // Two units are 0.6 pixels; 6.6 pixels at 0.3 a unit make 22.
    EXPECT_EQ(bar->Value(), 22); // 0.6 + 6 px
}

TEST_F(ScrollbarTest, HoverLookComesWithThePointerAndGoesAtTheNextTrackingTick)
{
    // The skin has a different picture for each look, so a grab of the part shows which look was
    // painted.
    testskin::apply(*bar);
    onto(Part::First);
    EXPECT_EQ(bar->look(Part::First), Look::Hover);
    EXPECT_TRUE(bar->tracking(Part::First));
    EXPECT_EQ(shown(part(Part::First)), rgb(bar->UpButtonHover()));
    clock.advance(20);
    EXPECT_EQ(bar->look(Part::First), Look::Hover); // still under the pointer

    ptr.moveTo(&host, QPoint(5, 5));
    // The look is dropped by the tracking tick, so the clock has to run a moment after the pointer
    // has left.
    clock.advance(1);
    EXPECT_EQ(bar->look(Part::First), Look::Normal);
    EXPECT_FALSE(bar->tracking(Part::First));
    EXPECT_EQ(shown(part(Part::First)), rgb(bar->UpButtonNormal()));

    onto(Part::Thumb);
    ptr.press();
    EXPECT_EQ(shown(part(Part::Thumb)), rgb(bar->ThumbButtonDown()));
    ptr.release();
    EXPECT_EQ(shown(part(Part::Thumb)), rgb(bar->ThumbButtonHover()));
}

TEST_F(ScrollbarTest, SettingValueRaisesNoEventAndTellsTheHost)
{
    QStringList changed;
    QObject::connect(bar, &ctlScrollbar::PropertyChanged, [&](const QString &n) { changed << n; });
    // 150 is held to Max, which puts the thumb at 30 pixels; the check at the end relies on that.
    bar->setValue(150);
    bar->setMin(10);
    bar->setSmallChange(3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(changed, (QStringList{"Value", "Min", "SmallChange"}));
    EXPECT_EQ(bar->SmallChange(), 3);
    // The thumb stayed at the track's end: with Min 10 it stands for 100 still.
    EXPECT_EQ(bar->Value(), 100);
}

TEST_F(ScrollbarTest, TheBarKeepsRoomForItsParts)
{
    struct Row { qint32 orientation; QSize asked; QSize got; };
    // 61 is the three 17-pixel parts plus 10. A shorter request is raised to it along the bar, and
    // the size across is left as asked.
    const Row rows[] = {
        {0, {17, 40}, {17, 61}},
        {0, {17, 61}, {17, 61}},
        {0, {17, 120}, {17, 120}},
        {1, {30, 17}, {61, 17}},
    };
    for (const Row &r : rows) {
        bar->setOrientation(r.orientation);
        bar->resize(r.asked);
        EXPECT_EQ(bar->size(), r.got) << r.asked.width() << "x" << r.asked.height();
    }
    EXPECT_EQ(bar->minimumSizeHint(), QSize(61, 1));
}

TEST_F(ScrollbarTest, EdgeDrawnArrowsAndEdges)
{
    // The up arrow: rows 7 to 10, 1, 3, 5 and 7 pixels wide around x = 8.
    const QColor glyph = sys(widgets::SystemColor::ButtonText);
    // Looks at rows and columns 2 to 14 only, so that edge pixels of the same colour as the glyph
    // are not taken for it.
    const auto arrowPixels = [&](const QImage &img) {
        std::vector<QPoint> out;
        for (int y = 2; y < 15; ++y)
            for (int x = 2; x < 15; ++x)
                if (img.pixelColor(x, y) == glyph)
                    out.emplace_back(x, y);
        return out;
    };
    std::vector<QPoint> up;
    for (int i = 0; i < 4; ++i)
        for (int x = 8 - i; x <= 8 + i; ++x)
            up.emplace_back(x, 7 + i);
    EXPECT_EQ(arrowPixels(shown(part(Part::First))), up);
    // Pressed, the glyph sits one pixel right and down.
    onto(Part::First);
    ptr.press();
    std::vector<QPoint> pressed;
    for (const QPoint &p : up)
        pressed.push_back(p + QPoint(1, 1));
    EXPECT_EQ(arrowPixels(shown(part(Part::First))), pressed);
    ptr.release();
    ptr.moveTo(&host, QPoint(5, 5));
    clock.advance(1);

    using namespace widgets::SystemColor;
    const QColor light = sys(Flag | 22), white = sys(Highlight3D), shadow = sys(ButtonShadow),
                 dark = sys(DarkShadow3D), face = sys(ButtonFace);
    // Two outer and two inner pixels tell the edge styles apart: 4 and 5 have an outer edge only,
    // so the inner pixels show the face, and 6 has no edge.
    struct Row { qint32 style; QColor outerTopLeft, innerTopLeft, innerBottomRight, outerBottomRight; };
    const Row rows[] = {
        {0, light, white, shadow, dark},
        {1, shadow, dark, light, white},
        {2, light, dark, light, dark},
        {3, shadow, white, shadow, white},
        {4, light, face, face, dark},
        {5, shadow, face, face, white},
        {6, face, face, face, face},
    };
    for (const Row &r : rows) {
        // The pointer is off the thumb and nothing is held, so the thumb has its Normal look and
        // StateNormal decides its edge.
        bar->setStateNormal(r.style);
        const QImage img = shown(part(Part::Thumb));
        EXPECT_EQ(img.pixelColor(0, 0), r.outerTopLeft) << r.style;
        EXPECT_EQ(img.pixelColor(1, 1), r.innerTopLeft) << r.style;
        EXPECT_EQ(img.pixelColor(15, 15), r.innerBottomRight) << r.style;
        EXPECT_EQ(img.pixelColor(16, 16), r.outerBottomRight) << r.style;
        EXPECT_EQ(img.pixelColor(16, 0), r.outerBottomRight) << r.style;
    }
}

TEST_F(ScrollbarTest, TrackColourLinesAndTiles)
{
    bar->setValue(100); // the thumb out of the way, at the bottom
    bar->setTrackColor(widgets::oleRgb(10, 20, 30));
    QImage img = shown(bar->track());
    EXPECT_EQ(img.pixelColor(0, 5), sys(widgets::SystemColor::ButtonShadow));
    EXPECT_EQ(img.pixelColor(16, 5), sys(widgets::SystemColor::ButtonShadow));
    EXPECT_EQ(img.pixelColor(8, 5), QColor(10, 20, 30));

    QImage tile(10, 10, QImage::Format_RGB32);
    tile.fill(QColor(200, 0, 0));
    tile.setPixelColor(0, 0, QColor(0, 200, 0));
    bar->setBackgroundPicture(tile);
    img = shown(bar->track());
    // Rows stop at 20 because the thumb covers the track from 30 on.
    for (int y : {0, 10, 20})
        for (int x : {0, 10})
            EXPECT_EQ(img.pixelColor(x, y), QColor(0, 200, 0)) << x << "," << y;
    EXPECT_EQ(img.pixelColor(16, 5), QColor(200, 0, 0)); // the tiles cover the lines
}

// Min equal to Max: arrows, pages and drags still raise their events, the
// value stays Min and nothing divides by zero.
TEST_F(ScrollbarTest, AnEmptyRangeTakesInputWithoutMoving)
{
    bar->setMin(5);
    bar->setMax(5);
    EXPECT_EQ(bar->Value(), 5);
    onto(Part::Second);
    ptr.click();
    ontoTrack(40);
    ptr.click();
    onto(Part::Thumb, QPoint(8, 8));
    ptr.press();
    ptr.moveTo(part(Part::Thumb), QPoint(8, 30));
    ptr.release();
    // The arrow click and the track click give one Change each, and the single drag move gives the
    // one Scroll.
    EXPECT_EQ(count("Change"), 2);
    EXPECT_EQ(count("Scroll"), 1);
    EXPECT_EQ(bar->Value(), 5);
    EXPECT_EQ(part(Part::Thumb)->geometry().top(), 0);
}

// Deleting the window inside a handler destroys the bar while it is still raising the event. Code
// in the control that runs after an event must therefore not touch the bar's members without
// knowing that it still exists, and no repeat may stay behind.
TEST(ScrollbarHostClosing, HandlersMayCloseTheWindow)
{
    platform::FakeClock clock;
    testenv::Pointer ptr;
    for (const char *event : {"Change", "Scroll"}) {
        auto *window = new QWidget;
        window->resize(120, 160);
        // The window owns the bar. QPointer turns null when the bar is destroyed, so the deletion
        // can be checked without reading a dangling pointer.
        QPointer<ctlScrollbar> bar = new ctlScrollbar(window);
        bar->move(40, 20);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        int raised = 0;
        const auto closeWindow = [&] {
            ++raised;
            delete window;
        };
        if (std::string(event) == "Change") {
            QObject::connect(bar, &ctlScrollbar::Change, closeWindow);
            ptr.moveTo(bar->part(ctlScrollbar::Part::Second), QPoint(8, 8));
            ptr.press();
            clock.advance(500); // the first repeat closes the window
        } else {
            QObject::connect(bar, &ctlScrollbar::Scroll, closeWindow);
            ptr.moveTo(bar->part(ctlScrollbar::Part::Thumb), QPoint(8, 8));
            ptr.press();
            ptr.moveTo(bar->part(ctlScrollbar::Part::Thumb), QPoint(8, 20));
        }
        EXPECT_EQ(raised, 1) << event;
        EXPECT_TRUE(bar.isNull()) << event;
        // No window is left under the pointer, so Pointer sends this release to a widget of its
        // own, and the next round starts with no button held.
        ptr.release();
        clock.advance(500);
    }
}

namespace {

// Both the order in which ReadProperties asks and the order in which a full set is written. Value
// follows Min and Max, so it is read when the range is already known.
const QStringList kStoredOrder{"StateOver", "StateNormal", "StateDown", "Min", "Max", "Value", "TrackColor",
                               "SmallChange", "LargeChange", "UsePictureUp", "UsePictureDown", "UsePictureThumb",
                               "UpButtonNormal", "UpButtonHover", "UpButtonDown", "DownButtonNormal",
                               "DownButtonHover", "DownButtonDown", "ThumbButtonNormal", "ThumbButtonHover",
                               "ThumbButtonDown", "BackgroundPicture", "Orientation"};

} // namespace

TEST(ScrollbarSettings, DefaultsAreNotStoredAndAnEmptyBagGivesThem)
{
    ctlScrollbar fresh;
    widgets::PropertyBag bag;
    fresh.WriteProperties(bag);
    EXPECT_TRUE(bag.isEmpty()) << bag.names().join(",").toStdString();

    ctlScrollbar loaded;
    loaded.ReadProperties(bag);
    EXPECT_EQ(bag.readOrder(), kStoredOrder);
    EXPECT_EQ(loaded.Orientation(), 0);
    EXPECT_EQ(loaded.Min(), 0);
    EXPECT_EQ(loaded.Max(), 100);
    EXPECT_EQ(loaded.Value(), 0);
    EXPECT_EQ(loaded.SmallChange(), 1);
    EXPECT_EQ(loaded.LargeChange(), 10);
    EXPECT_EQ(loaded.StateDown(), 1);
    EXPECT_EQ(loaded.TrackColor(), 0x80000014u);
    EXPECT_TRUE(loaded.ThumbButtonDown().isNull());
}

TEST(ScrollbarSettings, EverySettingRoundTripsAndTheValueSnapsToWholeUnits)
{
    ctlScrollbar stored;
    stored.setOrientation(1);
    stored.resize(81, 17);
    // Orientation is set first because apply draws the pictures for the orientation it finds.
    testskin::apply(stored);
    stored.setStateOver(3);
    stored.setStateNormal(4);
    stored.setStateDown(2);
    stored.setMin(-20);
    stored.setMax(80);
    stored.setTrackColor(widgets::oleRgb(24, 27, 32));
    stored.setSmallChange(2);
    stored.setLargeChange(25);
    widgets::PropertyBag bag;
    stored.WriteProperties(bag);
    // Value is in the bag already, as the thumb at the start stands for Min, -20, which is not the
    // default; writing it again keeps its place among the names.
    bag.WriteProperty("Value", 22.3); // as a designer would have typed it
    QStringList expected = kStoredOrder;
    EXPECT_EQ(bag.names(), expected);

    ctlScrollbar loaded;
    QStringList notices;
    QObject::connect(&loaded, &ctlScrollbar::PropertyChanged, [&](const QString &n) { notices << n; });
    loaded.resize(81, 17);
    loaded.ReadProperties(bag);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(loaded.Orientation(), 1);
    EXPECT_EQ(loaded.StateOver(), 3);
    EXPECT_EQ(loaded.StateNormal(), 4);
    EXPECT_EQ(loaded.StateDown(), 2);
    EXPECT_EQ(loaded.Min(), -20);
    EXPECT_EQ(loaded.Max(), 80);
    // 22.3 is 42.3 units above Min; 42 whole units from -20 give 22.
    EXPECT_EQ(loaded.Value(), 22); // Min plus a whole number of units
    EXPECT_EQ(loaded.TrackColor(), widgets::oleRgb(24, 27, 32));
    EXPECT_EQ(loaded.SmallChange(), 2);
    EXPECT_EQ(loaded.LargeChange(), 25);
    EXPECT_TRUE(loaded.UsePictureUp() && loaded.UsePictureDown() && loaded.UsePictureThumb());
    EXPECT_EQ(loaded.UpButtonNormal(), stored.UpButtonNormal());
    EXPECT_EQ(loaded.DownButtonHover(), stored.DownButtonHover());
    EXPECT_EQ(loaded.ThumbButtonDown(), stored.ThumbButtonDown());
    EXPECT_EQ(loaded.BackgroundPicture(), stored.BackgroundPicture());

    // A loaded value outside the range is held to it; a stored step of 2.5 reads 2.
    widgets::PropertyBag odd{{"Value", 250.0}, {"SmallChange", 2.5}};
    ctlScrollbar again;
    again.ReadProperties(odd);
    EXPECT_EQ(again.Value(), 100);
    EXPECT_EQ(again.SmallChange(), 2);
}
