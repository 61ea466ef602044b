// The 32-band window: its sliders and their mappings, the settings they
// write, the optimizer and FLAT ALL, the dragged curve, the deferred redraw,
// the value tips and the window's life.
#include "dsp/Eq32Band.h"
#include "ProgramLocale.h"
#include "dsp/GraphPicture.h"
#include "MonitorLook.h"
#include "OpenWindows.h"
#include "Screenshot.h"
#include "Twips.h"
#include "controls/ctlScrollbar.h"
#include "dsp/frm32BandEq.h"

#include <Clock.h>

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Opens the real window for each test and runs it on a fake clock, so redraw ticks and the hiding
// of tips happen only when a test advances the time. The clock is a member, so it exists before
// SetUp opens the window and is still there when TearDown deletes it.
class Eq32WindowTest : public ::testing::Test
{
protected:
    // The texts the tests compare are those of the C locale.
    const testenv::ProgramLocale m_cLocale{"C"};

    void SetUp() override
    {
        w = Show32BandEq(nullptr);
        settle();
    }
    void TearDown() override
    {
        // Show32BandEq hands back a window that is still open, so one left behind would carry its
        // settings into the next test.
        for (QWidget *o : platform::OpenWindows::list())
            delete o;
    }

    // Lets the queued slider notices run and the redraw tick come.
    void settle()
    {
        // The order matters: the queued notices must reach the window before the clock moves, so
        // that the tick draws with the new settings.
        QCoreApplication::processEvents();
        clock.advance(10);
    }
    // Sliders count from 0 and the bands of the settings from 1, so band(20) goes with gain(21).
    ctlScrollbar *band(int index) const { return monitor::findIndexed<ctlScrollbar>(w, QStringLiteral("sldEq"), index); }
    ctlScrollbar *q() const { return w->findChild<ctlScrollbar *>(QStringLiteral("sldQ")); }
    QFrame *tip() const { return w->findChild<QFrame *>(QStringLiteral("picToolTip")); }
    QString tipText() const { return w->findChild<QLabel *>(QStringLiteral("lblToolTip"))->text(); }
    // The operator leaves a slider at a position (the bar tells of the change).
    void moveSlider(ctlScrollbar *bar, double position)
    {
        bar->setValue(position);
        emit bar->Change();
        settle();
    }
    void click(const char *button)
    {
        QTest::mouseClick(w->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        settle();
    }
    // button is the one that caused the event and buttons are those held after it. A move within a
    // drag therefore has NoButton with LeftButton held, and the release has LeftButton with none
    // held.
    void send(QWidget *target, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    }
    double gain(qint16 b) const { return w->settings()->Gain(b); }

    platform::FakeClock clock;
    QPointer<frm32BandEq> w;
};

} // namespace

TEST_F(Eq32WindowTest, OpensFlatWithQOneAndTheBandLabels)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("32 Band equalizer - Demo version"));
    for (int i = 0; i < 32; ++i) {
        // The gain is 15 - position / 10, so the middle position 150 is 0 dB and the top of the
        // slider is +15 dB.
        EXPECT_EQ(band(i)->Value(), 150) << i;
        EXPECT_EQ(band(i)->Max(), 300) << i;
        EXPECT_EQ(band(i)->y(), band(0)->y());
        if (i > 0) {
            EXPECT_EQ(band(i)->x(), band(i - 1)->x() + band(i - 1)->width());
        }
    }
    // Q falls from 2.0 at position 0 to 0.5 at 255, so 170 gives 2 - 170 * 1.5 / 255 = 1.0.
    EXPECT_EQ(q()->Value(), 170);
    EXPECT_EQ(q()->Max(), 255);
    EXPECT_EQ(q()->y(), band(0)->y());
    // The K also stands for the decimal point: 1K25 is 1250 Hz.
    const char *const labels[] = {"16",  "20",  "25",  "32",  "40",  "50",  "63",  "80",  "100", "125", "160",
                                  "200", "250", "320", "400", "500", "630", "800", "1K",  "1K25", "1K6", "2K",
                                  "2K5", "3K2", "4K",  "5K",  "6K3", "8K",  "10K", "12K5", "16K", "20K"};
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(monitor::findIndexed<QLabel>(w, QStringLiteral("Label"), i)->text(), QString::fromLatin1(labels[i]));
    // The graph spans 32 sliders plus 430 twips from the Shape's left edge.
    auto *graph = w->findChild<GraphPicture *>(QStringLiteral("picGraph"));
    EXPECT_EQ(graph->x(), w->findChild<QFrame *>(QStringLiteral("Shape"))->x());
    EXPECT_NEAR(graph->width(), twips::toPixelsX(32 * 300 + 430), 1);
    // The first tick handed the window's settings to the curve and drew.
    EXPECT_EQ(w->curve()->Settings(), w->settings());
    EXPECT_FALSE(w->redrawPending());
    EXPECT_EQ(w->settings()->Q(), 1.0);
}

TEST_F(Eq32WindowTest, MovingOneSliderRereadsEveryGainAndQ)
{
    // The order of the rows counts: the third puts slider 4 back to 0 dB before slider 9 is tried,
    // because each pass expects 0 dB in all the other bands. Position 123 gives 15 - 12.3 = 2.7.
    const struct
    {
        int index;
        double position;
        double gain;
        const char *tip;
    } cases[] = {{4, 0, 15.0, "15"}, {4, 300, -15.0, "-15"}, {4, 150, 0.0, "0"}, {9, 123, 2.7, "2.7"},
                 {9, 151, -0.1, "-0.1"}};
    for (const auto &c : cases) {
        moveSlider(band(c.index), c.position);
        for (int i = 0; i < 32; ++i) {
            const double want = i == c.index ? c.gain : 0.0;
            EXPECT_NEAR(gain(static_cast<qint16>(i + 1)), want, 1e-9) << c.index << " " << i;
        }
        EXPECT_EQ(band(c.index)->toolTip(), QString::fromLatin1(c.tip));
        EXPECT_EQ(band(0)->toolTip(), QStringLiteral("0"));
        EXPECT_NEAR(w->settings()->Q(), 1.0, 1e-12);
    }
    moveSlider(q(), 0);
    EXPECT_NEAR(w->settings()->Q(), 2.0, 1e-12);
    moveSlider(q(), 255);
    EXPECT_NEAR(w->settings()->Q(), 0.5, 1e-12);

    // A click on a slider's lower button is one step: 0.1 dB down.
    const int computed = w->curve()->gainComputations();
    // The press and release together must cost a single new computation of the gain curve, counted
    // from the number read just before.
    QTest::mouseClick(band(20)->part(ctlScrollbar::Part::Second), Qt::LeftButton);
    settle();
    EXPECT_EQ(band(20)->Value(), 151);
    EXPECT_NEAR(gain(21), -0.1, 1e-9);
    EXPECT_EQ(w->curve()->gainComputations(), computed + 1) << "the curve was drawn with the new gains";
}

TEST_F(Eq32WindowTest, TheOptimizerKeepsTheExactGainsAndTheSlidersShowThemRounded)
{
    Eq32Band *curve = w->curve();
    // The signal is emitted by hand in place of a mouse drag and sets a sine of up to 5 dB as the
    // desired curve, which fitted gains will hardly meet in whole tenths.
    for (qint16 b = 1; b <= 32; ++b)
        emit curve->GainChanged(b, 5 * std::sin(b / 3.0), 0, 0);
    settle();
    click("cmdApplyDesired");

    // A second curve object repeats the fit on a clone, so the window's own settings stay
    // untouched. The clone already holds the fitted gains, so the exact match also shows that
    // fitting again from them changes nothing.
    Eq32Band reference;
    reference.setSettings(w->settings()->Clone());
    reference.GetGainFromDesired();
    bool fractional = false;
    for (qint16 b = 1; b <= 32; ++b) {
        const double g = gain(b);
        EXPECT_EQ(g, reference.Settings()->Gain(b)) << b;
        // The position is rounded to the nearest step, halves upward: a gain of 2.74 gives 122.6
        // and so position 123, which stands for 2.7 dB.
        EXPECT_EQ(band(b - 1)->Value(), std::floor((15 - g) * 10 + 0.5)) << b;
        fractional = fractional || std::fabs(g * 10 - std::nearbyint(g * 10)) > 1e-6;
    }
    EXPECT_TRUE(fractional) << "some fitted gain is not a multiple of 0.1 dB";
    // The one computation came with the redraw after the desired gains were set; the button used
    // that result again.
    EXPECT_EQ(curve->fitComputations(), 1) << "the desired curve did not change";

    // The next slider change re-reads every gain from the sliders.
    moveSlider(band(0), band(0)->Value());
    // The slider was given the position it already had, so the change notice alone makes the
    // window replace the exact gains by the rounded ones.
    for (qint16 b = 1; b <= 32; ++b)
        EXPECT_NEAR(gain(b) * 10, std::nearbyint(gain(b) * 10), 1e-6) << b;
}

TEST_F(Eq32WindowTest, FlatAllClearsGainsAndTheDrawnCurveButKeepsQ)
{
    // Position 51 is a Q of 2 - 0.3 = 1.7, away from the default, so a reset of Q would show
    // below.
    moveSlider(q(), 51);
    for (qint16 b : {3, 17, 30})
        emit w->curve()->GainChanged(b, -7.5, 0, 0);
    click("cmdApplyDesired");
    click("cmdFlatAll");
    for (qint16 b = 1; b <= 32; ++b) {
        EXPECT_EQ(gain(b), 0.0);
        EXPECT_EQ(w->settings()->DesiredGain(b), 0.0);
        EXPECT_EQ(band(b - 1)->Value(), 150);
    }
    EXPECT_NEAR(w->settings()->Q(), 1.7, 1e-12);
    EXPECT_EQ(q()->Value(), 51);
    // Clearing the stored numbers is not enough: the fitted curve has to be computed again from
    // the zero gains.
    for (double v : w->curve()->MagFit())
        EXPECT_NEAR(v, 0.0, 1e-9);
}

TEST_F(Eq32WindowTest, DraggingTheCurveStoresTheDesiredGainAndRedrawsOnceATick)
{
    Eq32Band *curve = w->curve();
    const int fits = curve->fitComputations();
    // The last of the 25 notices carries 0.4 * 24 = 9.6 dB. Each is stored at once, but they share
    // one pending redraw.
    for (int k = 0; k < 25; ++k)
        emit curve->GainChanged(12, 0.4 * k, 0, 0);
    EXPECT_TRUE(w->redrawPending());
    EXPECT_DOUBLE_EQ(w->settings()->DesiredGain(12), 9.6);
    EXPECT_TRUE(tip()->isVisible());
    EXPECT_EQ(tipText(), QLocale().toString(9.6, 'f', 1) + QStringLiteral(" dB"));
    clock.advance(10);
    // The second tick finds nothing pending, so the count of fits stays one above the start.
    clock.advance(10);
    EXPECT_EQ(curve->fitComputations(), fits + 1);
    EXPECT_FALSE(w->redrawPending());

    // No band under the pointer: nothing changes and no tip shows.
    clock.advance(1000);
    // The tip of the drag must be gone first, or the check after the next two notices could not
    // tell an old tip from a new one.
    ASSERT_FALSE(tip()->isVisible());
    emit curve->GainChanged(0, 5.0, 0, 0);
    emit curve->GainChanged(-1, 5.0, 0, 0);
    EXPECT_FALSE(w->redrawPending());
    EXPECT_FALSE(tip()->isVisible());
    EXPECT_DOUBLE_EQ(w->settings()->DesiredGain(1), 0.0);

    // Through the mouse: a press on band 20's dot and a drag up to +6 dB.
    auto *graph = w->findChild<GraphPicture *>(QStringLiteral("picGraph"));
    // Band 20 is the one labelled 1K25. The graph's coordinates are the logarithm of the frequency
    // across and thousandths of a dB upward, so y = 6000 is +6 dB; the press is at 0 because the
    // band's desired gain is still 0.
    const double x = Eq32Band::FreqToLog(1250);
    send(graph, QEvent::MouseButtonPress, curve->toPixels({x, 0}), Qt::LeftButton, Qt::LeftButton);
    send(graph, QEvent::MouseMove, curve->toPixels({x, 6000}), Qt::NoButton, Qt::LeftButton);
    send(graph, QEvent::MouseButtonRelease, curve->toPixels({x, 6000}), Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(w->settings()->DesiredGain(20), 6.0, 1e-9);
    EXPECT_EQ(tipText(), QLocale().toString(6.0, 'f', 1) + QStringLiteral(" dB"));
    // The tip sits at the pointer, 100 twips to its right.
    const QPoint pointer = graph->mapTo(w, curve->toPixels({x, 6000}).toPoint());
    EXPECT_NEAR(tip()->x(), pointer.x() + twips::toPixelsX(100), 1);
    EXPECT_NEAR(tip()->y(), pointer.y(), 1);
}

TEST_F(Eq32WindowTest, TipsFollowTheThumbAndHideAfterASecond)
{
    ctlScrollbar *bar = band(2);
    QWidget *thumb = bar->part(ctlScrollbar::Part::Thumb);
    send(thumb, QEvent::MouseButtonPress, QPointF(8, 10), Qt::LeftButton, Qt::LeftButton);
    send(thumb, QEvent::MouseMove, QPointF(8, 40), Qt::NoButton, Qt::LeftButton);
    // Runs the queued notice while the button is still down, as it would during a real drag.
    QCoreApplication::processEvents();
    send(thumb, QEvent::MouseButtonRelease, QPointF(8, 40), Qt::LeftButton, Qt::NoButton);
    settle();
    const double position = bar->Value();
    EXPECT_GT(position, 150);
    const double g = 15 - position / 10;
    EXPECT_NEAR(gain(3), g, 1e-9) << "a drag changes the settings as it goes";
    ASSERT_TRUE(tip()->isVisible());
    EXPECT_EQ(tipText(), QLocale().toString(g, 'f', 1) + QStringLiteral(" dB"));
    // The thumb's travel leaves out 300 twips at each end of the bar, and the tip follows the
    // thumb along the rest. At position 150 this is exactly half the bar's height.
    const double topTw = twips::fromPixelsY(bar->y()) + 300 + position / 300 * (twips::fromPixelsY(bar->height()) - 600);
    EXPECT_NEAR(tip()->y(), twips::toPixelsY(topTw), 1);
    EXPECT_NEAR(tip()->x(), bar->x() + bar->width() + twips::toPixelsX(50), 1);
    clock.advance(1000);
    EXPECT_FALSE(tip()->isVisible());

    QWidget *qThumb = q()->part(ctlScrollbar::Part::Thumb);
    send(qThumb, QEvent::MouseButtonPress, QPointF(8, 10), Qt::LeftButton, Qt::LeftButton);
    send(qThumb, QEvent::MouseMove, QPointF(8, 11), Qt::NoButton, Qt::LeftButton);
    send(qThumb, QEvent::MouseButtonRelease, QPointF(8, 11), Qt::LeftButton, Qt::NoButton);
    settle();
    EXPECT_TRUE(tip()->isVisible());
    // The Q tip has no unit. Its number is read from the settings because the position reached by
    // a drag of one pixel depends on the bar's size.
    EXPECT_EQ(tipText(), QLocale().toString(w->settings()->Q(), 'f', 1));
}

TEST_F(Eq32WindowTest, OneWindowAtATimeEachStartingFromTheDefaults)
{
    EXPECT_EQ(Show32BandEq(nullptr), w.data());
    moveSlider(band(7), 40);
    moveSlider(q(), 0);
    emit w->curve()->GainChanged(9, 4, 0, 0);
    w->close();
    // Closing only posts the deletion, and processEvents would not deliver it here, so the test
    // sends the deferred delete itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());

    w = Show32BandEq(nullptr);
    settle();
    EXPECT_EQ(band(7)->Value(), 150);
    EXPECT_EQ(q()->Value(), 170);
    EXPECT_EQ(w->settings()->Q(), 1.0);
    for (qint16 b = 1; b <= 32; ++b) {
        EXPECT_EQ(gain(b), 0.0);
        EXPECT_EQ(w->settings()->DesiredGain(b), 0.0);
    }
}

TEST_F(Eq32WindowTest, Screenshot)
{
    // Makes a picture and compares nothing. The desired gains stand in band order, from 16 Hz to
    // 20 kHz.
    const double desired[32] = {4, 4.5, 5, 5, 4, 3, 1.5, 0, -1, -2, -2.5, -3, -3, -2.5, -1.5, 0,
                                1, 2, 2.5, 3, 3, 2.5, 2, 1, 0, -1, -2, -3, -4, -5, -6, -7};
    for (qint16 b = 1; b <= 32; ++b)
        emit w->curve()->GainChanged(b, desired[b - 1], 0, 0);
    click("cmdApplyDesired");
    moveSlider(band(8), band(8)->Value() + 25); // the gains' curve leaves the fit a little
    // The notices above have shown the tip and too little time has passed to hide it, so it would
    // cover part of the picture.
    tip()->setVisible(false);
    testenv::saveScreenshot(w, QStringLiteral("frm32BandEq"));
}
