/*
 * Checks the fader at two levels: SliderModel alone, in twips and without a window, and VexaSlider
 * driven by simulated mouse and key input. In the widget tests a fake clock stands in for waiting,
 * so timeouts come during clock.advance, and a Recorder logs both signals with their time and the
 * value at that moment. Most of the numbers rest on one layout of 15 steps of 100 twips: a thumb
 * top placed at y gives 15 - y / 100, rounded and kept within 0 to 15.
 */
#include "VexaSlider.h"

#include <Clock.h>
#include <Screenshot.h>
#include <Twips.h>

#include <QHBoxLayout>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Track 1500 twips (15 steps of 100) under a 135-twip thumb: 1635 twips,
// 109 pixels at 96 dpi (15 twips a pixel).
constexpr int FaderHeightPx = 109;

class SliderModelTest : public ::testing::Test
{
protected:
    SliderModelTest()
    {
        // The control height has to be set before layout, which derives the track and the step
        // from it.
        m.setControlHeight(1635);
        m.layout();
        m.setValue(0);
    }
    SliderModel m;
};

TEST_F(SliderModelTest, LayoutFollowsTheThumbAndTheControlHeight)
{
    EXPECT_DOUBLE_EQ(m.trackTop(), 67.5);
    EXPECT_DOUBLE_EQ(m.trackHeight(), 1500);
    EXPECT_DOUBLE_EQ(m.step(), 100);
    // The track is centred: 137.5 + 100 / 2 = 187.5, half of the 375-twip width.
    EXPECT_EQ(m.trackRect(), QRectF(137.5, 67.5, 100, 1500));
    EXPECT_EQ(m.lineTop(), QPointF(180, 67.5));
    EXPECT_EQ(m.lineBottom(), QPointF(180, 1567.5));
    // Position 0 puts the thumb's centre on the track's bottom, Valori on its top.
    EXPECT_DOUBLE_EQ(m.thumbRect().center().y(), 1567.5);
    m.setValue(15);
    EXPECT_DOUBLE_EQ(m.thumbRect().center().y(), 67.5);
    EXPECT_EQ(m.thumbRect().left(), 0);
}

TEST_F(SliderModelTest, PlacingTakesTheNearestStepHalvesToEven)
{
    struct Row { double centreBelowTop; qint16 value; };
    // The 150 row cannot tell rounding to even from rounding up, as both give 14. The 250 row can:
    // 12.5 would round up to 13 but goes to the even 12.
    const Row rows[] = {
        {149, 14},  // 15 - 1.49
        {150, 14},  // 13.5 -> 14
        {250, 12},  // 12.5 -> 12
        {1449, 1},  // 0.51 -> 1
        {0, 15},    // the track's top
        {1500, 0},  // the track's bottom
    };
    for (const Row &r : rows) {
        // The pointer marks the thumb's top edge: with the track's top at half
        // the thumb's height, a top at y puts the centre y below the track's top.
        m.placeFromY(r.centreBelowTop);
        EXPECT_EQ(m.Value(), r.value) << "centre " << r.centreBelowTop;
        // The thumb snaps to the step grid.
        EXPECT_DOUBLE_EQ(m.thumbRect().center().y(), 67.5 + (15 - r.value) * 100.0);
    }
}

TEST_F(SliderModelTest, PlacingBeyondTheTrackStopsAtItsEnds)
{
    // Without the stop at the top this would be 15 + 500 / 100 = 20.
    EXPECT_EQ(m.placeFromY(-500), 15);
    EXPECT_EQ(m.placeFromY(1500), 0); // the first place past the last allowed top
    EXPECT_EQ(m.placeFromY(99999), 0);
    EXPECT_EQ(m.placeFromY(1499.9), 0);
}

TEST_F(SliderModelTest, FewerStepsLeaveTheValueAndDrawTheThumbAboveTheTrack)
{
    m.setValue(12);
    // Eight steps on the same track are 1500 / 8 = 187.5 twips each, so value 12 puts the thumb's
    // centre at 67.5 + (8 - 12) * 187.5 = -682.5.
    m.setValori(8);
    m.layout();
    m.setValue(m.Value());
    EXPECT_EQ(m.Value(), 12);
    EXPECT_LT(m.thumbRect().center().y(), m.trackTop());
}

TEST(SliderModelEdges, NoStepsOrNoTrackMakeTheFaderInert)
{
    SliderModel noSteps;
    noSteps.setValori(0);
    noSteps.setControlHeight(1635);
    noSteps.layout();
    EXPECT_TRUE(noSteps.inert());
    EXPECT_EQ(noSteps.placeFromY(300), 0);

    SliderModel low;
    low.setControlHeight(100); // lower than the thumb
    low.layout();
    EXPECT_TRUE(low.inert());
    // The height left over, 100 - 135, would be negative; the track stops at 0 instead.
    EXPECT_EQ(low.trackHeight(), 0);
}

// Records the fader's events with the time and position the host would see.
struct Recorder
{
    // The lambdas capture this and the connections have no receiver object that would end them, so
    // a recorder must stay at its address for as long as the slider can emit.
    explicit Recorder(VexaSlider &s)
    {
        QObject::connect(&s, &VexaSlider::SliderMove, [this, &s] { log.push_back({"move", now(), s.Value()}); });
        QObject::connect(&s, &VexaSlider::SliderChange, [this, &s] { log.push_back({"change", now(), s.Value()}); });
    }
    struct Entry { std::string what; qint64 at; qint16 value; };
    static qint64 now() { return platform::monotonicMs(); }
    int count(const std::string &what) const
    {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const Entry &e) { return e.what == what; }));
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto &e : log)
            out.push_back(e.what);
        return out;
    }
    std::vector<Entry> log;
};

class VexaSliderTest : public ::testing::Test
{
protected:
    VexaSliderTest()
    {
        // The override must come before the slider is built, because the constructor turns the
        // thumb's width into pixels: 375 / 15 = 25.
        twips::setDpiOverride(96);
        slider = std::make_unique<VexaSlider>();
        slider->resize(25, FaderHeightPx);
        slider->show();
        rec = std::make_unique<Recorder>(*slider);
    }
    ~VexaSliderTest() override { twips::setDpiOverride(0); }

    // Pixel point of a place in twips.
    static QPoint px(double xTw, double yTw) { return twips::toPixels(QPointF(xTw, yTw)); }
    QPoint thumbCentre() const { return twips::toPixels(slider->model().thumbRect().center()); }

    // Declared first, so the clock exists before the slider's timer is created and is destroyed
    // after it.
    platform::FakeClock clock;
    std::unique_ptr<VexaSlider> slider;
    std::unique_ptr<Recorder> rec;
};

TEST_F(VexaSliderTest, StartsAsCreated)
{
    EXPECT_EQ(slider->objectName(), "VexaSlider");
    EXPECT_EQ(slider->Valori(), 15);
    EXPECT_EQ(slider->Value(), 0);
    EXPECT_FALSE(slider->ButtonDown());
    EXPECT_TRUE(slider->Enabled());
    EXPECT_EQ(slider->width(), 25); // 375 twips
    EXPECT_DOUBLE_EQ(slider->model().step(), 100);
}

TEST_F(VexaSliderTest, PlainClickOnTheThumbMovesOnlyOnRelease)
{
    const QPoint c = thumbCentre();
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, c);
    EXPECT_TRUE(slider->ButtonDown());
    EXPECT_TRUE(rec->log.empty());
    // The release alone raises the move and arms the timer, so the 500 ms below count from here.
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, c);
    EXPECT_FALSE(slider->ButtonDown());
    EXPECT_EQ(rec->names(), std::vector<std::string>{"move"});
    clock.advance(499);
    EXPECT_EQ(rec->count("change"), 0);
    clock.advance(1);
    EXPECT_EQ(rec->names(), (std::vector<std::string>{"move", "change"}));
    EXPECT_EQ(slider->Value(), 0);
}

TEST_F(VexaSliderTest, ClickOnTheTrackJumpsTheThumbsTopEdgeThere)
{
    // y 30 px = 450 twips: thumb top 450, centre 517.5, 4.5 steps down -> 10.5 -> 10.
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(12, 30));
    EXPECT_FALSE(slider->ButtonDown());
    EXPECT_EQ(slider->Value(), 10);
    EXPECT_DOUBLE_EQ(slider->model().thumbRect().center().y(), 67.5 + 5 * 100.0);
    clock.advance(100);
    // The press started no hold, yet its release still raises the second move, with the value
    // unchanged.
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(12, 30));
    clock.advance(1000);
    ASSERT_EQ(rec->names(), (std::vector<std::string>{"move", "move", "change"}));
    // Re-arming on the release did not restart the countdown from the press.
    EXPECT_EQ(rec->log[2].at - rec->log[0].at, 500);
    EXPECT_EQ(rec->log[2].value, 10);
}

TEST_F(VexaSliderTest, PressOutsideTheThumbJumpsButNeverDrags)
{
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(12, 30));
    // At 5 pixels, or 75 twips, a drag would give 15 - 0.75, rounded to 14. Without a hold the
    // move handler returns before placing anything.
    QTest::mouseMove(slider.get(), QPoint(12, 5));
    EXPECT_EQ(slider->Value(), 10);
    EXPECT_EQ(rec->count("move"), 1);
}

TEST_F(VexaSliderTest, DraggingSendsAChangeEveryTimeRepeatAndOneAfterTheRelease)
{
    QPoint at = thumbCentre();
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, at);
    // Three seconds of small moves up and down, one every 50 ms.
    for (int i = 0; i < 60; ++i) {
        // Two pixels are 30 twips, less than a third of a step, so many of these moves leave the
        // value as it was. SliderMove is raised for them all the same.
        at.setY(20 + (i % 40) * 2);
        QTest::mouseMove(slider.get(), at);
        clock.advance(50);
    }
    EXPECT_EQ(rec->count("move"), 60);
    const int duringDrag = rec->count("change");
    // A timeout leaves the one-shot timer idle until the next move arms it. That move comes at the
    // same 50 ms mark, so the period stays at 500 ms.
    EXPECT_EQ(duringDrag, 6); // at 500, 1000, ... 3000 ms after the first move
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, at);
    clock.advance(600);
    EXPECT_EQ(rec->count("change"), duringDrag + 1);
    EXPECT_EQ(rec->log.back().what, "change");
    EXPECT_EQ(rec->log.back().value, slider->Value());
    // Changes came no closer together than the interval.
    qint64 last = -100000;
    for (const auto &e : rec->log)
        if (e.what == "change") {
            EXPECT_GE(e.at - last, 500);
            last = e.at;
        }
}

TEST_F(VexaSliderTest, DragMovesTheThumbTopToThePointerAndRaisesMoveAfterArming)
{
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, thumbCentre());
    // The thumb was taken at its centre, but no grab offset is kept: its top goes to 450 twips,
    // which gives 10. With the offset of 67.5 the top would be at 382.5 and the value 11.
    QTest::mouseMove(slider.get(), QPoint(12, 30));
    EXPECT_EQ(slider->Value(), 10);
    EXPECT_TRUE(slider->ButtonDown());
    QTest::mouseMove(slider.get(), QPoint(12, -40)); // above the control
    EXPECT_EQ(slider->Value(), 15);
    QTest::mouseMove(slider.get(), QPoint(12, 500)); // below it
    EXPECT_EQ(slider->Value(), 0);
}

TEST_F(VexaSliderTest, RightClickRaisesMoveAndChangeOnReleaseOnly)
{
    slider->setValue(7);
    QTest::mousePress(slider.get(), Qt::RightButton, {}, QPoint(12, 30));
    EXPECT_TRUE(rec->log.empty());
    // The press handler ignores the right button, while the release handler does not look at which
    // button it was.
    QTest::mouseRelease(slider.get(), Qt::RightButton, {}, QPoint(12, 30));
    clock.advance(500);
    EXPECT_EQ(rec->names(), (std::vector<std::string>{"move", "change"}));
    EXPECT_EQ(slider->Value(), 7);
}

TEST_F(VexaSliderTest, HostValueIsIgnoredWhileTheThumbIsHeld)
{
    slider->setValue(5);
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, thumbCentre());
    slider->setValue(12);
    EXPECT_EQ(slider->Value(), 5);
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, thumbCentre());
    slider->setValue(12);
    EXPECT_EQ(slider->Value(), 12);
    EXPECT_TRUE(rec->log.size() == 1); // the release's move; setting raises nothing
    // Unchecked: beyond the range the thumb leaves the track.
    slider->setValue(20);
    EXPECT_EQ(slider->Value(), 20);
    EXPECT_LT(slider->model().thumbRect().top(), 0);
}

// The host sends the new value from its SliderChange handler and waits for the
// amplifier; the window may close meanwhile and take the fader with it.
TEST(VexaSliderHostClosing, ChangeHandlerDeletesTheWindow)
{
    platform::FakeClock clock;
    auto *window = new QWidget;
    QPointer<VexaSlider> s = new VexaSlider(window);
    s->resize(25, FaderHeightPx);
    int changes = 0;
    // Deleting the window also deletes the slider and the timer it holds by value, from within
    // that timer's own timeout.
    QObject::connect(s, &VexaSlider::SliderChange, [&] {
        ++changes;
        delete window;
    });
    QTest::mouseClick(s.data(), Qt::LeftButton, {}, QPoint(12, 5));
    clock.advance(1000);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(s.isNull());
    // Runs the clock on after the timer is gone, so that a timeout left registered would show up
    // here.
    clock.advance(1000);
}

TEST_F(VexaSliderTest, ArrowKeysStepAtMostOncePer100Ms)
{
    slider->setValue(13);
    // Auto-repeat every 30 ms for 600 ms.
    for (int t = 0; t <= 600; t += 30) {
        QTest::keyPress(slider.get(), Qt::Key_Up);
        clock.advance(30);
    }
    // Accepted at 0, 120, 240, 360, 480, 600 ms (more than 100 ms apart).
    EXPECT_EQ(rec->count("move"), 6);
    // The first two accepted keys go from 13 to 15. The other four change nothing but still raise
    // SliderMove, which makes six.
    EXPECT_EQ(slider->Value(), 15); // stays at the top
    EXPECT_EQ(rec->log.back().value, 15);
    clock.advance(600);
    EXPECT_GE(rec->count("change"), 1);

    rec->log.clear();
    clock.advance(200);
    QTest::keyPress(slider.get(), Qt::Key_Down);
    EXPECT_EQ(slider->Value(), 14);
    // One step down, 100 twips, is still level with the 135-twip thumb. The key's point must not
    // pass for a press on the thumb, which would start a hold instead of moving it.
    EXPECT_FALSE(slider->ButtonDown());
}

TEST_F(VexaSliderTest, OtherKeysOnlyArmTheChange)
{
    slider->setValue(4);
    QTest::keyPress(slider.get(), Qt::Key_A);
    clock.advance(500);
    EXPECT_EQ(rec->names(), std::vector<std::string>{"change"});
    EXPECT_EQ(slider->Value(), 4);
    // A key within 100 ms of the last accepted one is ignored altogether.
    clock.advance(50);
    // This key is accepted 550 ms after the first and arms the second change. It also starts the
    // throttle for the arrow key 40 ms later, since all keys share one last tick.
    QTest::keyPress(slider.get(), Qt::Key_B);
    clock.advance(40);
    QTest::keyPress(slider.get(), Qt::Key_Up);
    clock.advance(1000);
    EXPECT_EQ(rec->count("change"), 2);
    EXPECT_EQ(rec->count("move"), 0);
}

TEST_F(VexaSliderTest, KeyThrottleSurvivesTheTickWrap)
{
    // The 32-bit tick count is 64 ms short of returning to 0, so 90 ms later it reads 26. The
    // elapsed time must still come out as 90, which is too soon, and 20 ms later as 110.
    clock.setTickCount(0xFFFFFFC0u);
    QTest::keyPress(slider.get(), Qt::Key_Up);
    EXPECT_EQ(slider->Value(), 1);
    clock.advance(90); // wraps
    QTest::keyPress(slider.get(), Qt::Key_Up);
    EXPECT_EQ(slider->Value(), 1);
    clock.advance(20);
    QTest::keyPress(slider.get(), Qt::Key_Up);
    EXPECT_EQ(slider->Value(), 2);
}

TEST_F(VexaSliderTest, TimeRepeatSetsTheIntervalAndRefusesNonPositive)
{
    EXPECT_TRUE(slider->setTimeRepeat(100));
    EXPECT_FALSE(slider->setTimeRepeat(0));
    EXPECT_FALSE(slider->setTimeRepeat(-5));
    // Press and release fall at the same clock time and share one countdown. It runs for 100 ms,
    // which shows that the refused values left the interval alone.
    QTest::mouseClick(slider.get(), Qt::LeftButton, {}, QPoint(12, 30));
    clock.advance(99);
    EXPECT_EQ(rec->count("change"), 0);
    clock.advance(1);
    EXPECT_EQ(rec->count("change"), 1);
}

TEST_F(VexaSliderTest, DisabledOrInertFadersTakeNoInput)
{
    slider->setEnabled(false);
    EXPECT_FALSE(slider->Enabled());
    QTest::mouseClick(slider.get(), Qt::LeftButton, {}, QPoint(12, 30));
    QTest::keyPress(slider.get(), Qt::Key_Up);
    slider->setEnabled(true);
    EXPECT_EQ(slider->Value(), 0);

    // With no steps the handlers themselves turn input away: press, release and key check inert()
    // before they emit or arm anything.
    slider->setValori(0);
    QTest::mouseClick(slider.get(), Qt::LeftButton, {}, QPoint(12, 30));
    clock.advance(1000);
    QTest::keyPress(slider.get(), Qt::Key_Down);
    clock.advance(1000);
    // Covers both halves, since a change armed while the slider was disabled would also have come
    // out during the two advances.
    EXPECT_TRUE(rec->log.empty());
    EXPECT_EQ(slider->Value(), 0);
}

TEST_F(VexaSliderTest, ValoriLaysOutAgainWithoutClamping)
{
    slider->setValue(15);
    slider->setValori(30);
    EXPECT_DOUBLE_EQ(slider->model().step(), 50);
    EXPECT_EQ(slider->Value(), 15);
    EXPECT_DOUBLE_EQ(slider->model().thumbRect().center().y(), 67.5 + 15 * 50.0);
    // The step is now 150 and value 15 puts the thumb's top at (10 - 15) * 150 = -750. The key
    // places it at -600, still above the track, so the value stops at 10.
    slider->setValori(10);
    EXPECT_EQ(slider->Value(), 15);
    // The next movement brings it back into range.
    QTest::keyPress(slider.get(), Qt::Key_Down);
    EXPECT_LE(slider->Value(), 10);
}

TEST(VexaSliderPictures, RenderMainStates)
{
    twips::setDpiOverride(96);
    QWidget host;
    host.setStyleSheet(QString());
    auto *row = new QHBoxLayout(&host);
    // The value 18 is past the 15 steps: its thumb spans -300 to -165 twips, wholly above the
    // control, so that fader shows only its track.
    for (qint16 v : {qint16(0), qint16(5), qint16(10), qint16(15), qint16(18)}) {
        auto *s = new VexaSlider(&host);
        s->setFixedHeight(FaderHeightPx);
        s->setValue(v);
        row->addWidget(s);
    }
    host.resize(200, FaderHeightPx + 20);
    host.show();
    // The assertions cover only that a picture is saved and can be loaded; what it shows is not
    // compared with anything.
    const QString path = testenv::saveScreenshot(&host, QStringLiteral("VexaSlider_positions"));
    ASSERT_FALSE(path.isEmpty());
    const QImage img(path);
    EXPECT_FALSE(img.isNull());
    twips::setDpiOverride(0);
}

} // namespace
