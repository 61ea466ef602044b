/*
 * Checks the panel in two ways: through its lamps, read back as a string of 1s and 0s, and through
 * its geometry and rendered pixels. The model's positions are compared with a second, hand-written
 * table. The fixture tests cover the state setters, the index mapping of the ready lamps, the
 * one-way change to two channels, the fit of the captions and the stored setting. The last test
 * renders three panels side by side to a screenshot and looks for caption ink in the first.
 */
#include "Vexavisualcommander.h"

#include <Screenshot.h>
#include <Twips.h>

#include <QFontInfo>
#include <QHBoxLayout>
#include <gtest/gtest.h>

namespace {

using Led = PanelModel::Led;

// Lamps lit, in their order down the panel, as 1s and 0s.
std::string lamps(const Vexavisualcommander &p)
{
    std::string out;
    for (const auto &e : PanelModel::elements())
        out += p.led(e.led)->Value() ? '1' : '0';
    return out;
}

// GoogleTest builds a new fixture for each test, so each one starts with a dark four-channel
// panel. That matters because the two-channel layout cannot be undone on a panel already switched.
class PanelTest : public ::testing::Test
{
protected:
    PanelTest() { twips::setDpiOverride(96); }
    ~PanelTest() override { twips::setDpiOverride(0); }
    Vexavisualcommander panel;
};

TEST(PanelModelTest, LampsAndCaptionsSitWhereDesigned)
{
    struct Row { Led led; QPointF led_at; const char *caption; QPointF caption_at; };
    // Written out again rather than taken from the model, so that a slip in either table makes the
    // test fail.
    const Row rows[] = {
        {Led::Remote, {90, 262}, "On line", {345, 270}},
        {Led::Power, {90, 652}, "Power", {345, 660}},
        {Led::Mains, {90, 1042}, "Mains", {360, 1050}},
        {Led::Solo, {90, 1432}, "Solo", {360, 1455}},
        {Led::Ready0, {90, 1822}, "Ch 1+2 ready", {360, 1845}},
        {Led::Bridged0, {90, 2212}, "Ch 1+2 bridged", {360, 2235}},
        {Led::Ready1, {90, 2602}, "Ch 3+4 ready", {360, 2610}},
        {Led::Bridged1, {90, 2977}, "Ch 3+4 bridged", {360, 3000}},
    };
    PanelModel m;
    for (const Row &r : rows) {
        EXPECT_EQ(PanelModel::ledRect(r.led), QRectF(r.led_at, QSizeF(180, 210)));
        EXPECT_EQ(PanelModel::element(r.led).caption, QString::fromLatin1(r.caption));
        EXPECT_EQ(PanelModel::element(r.led).captionAt, r.caption_at);
        EXPECT_TRUE(m.visible(r.led));
    }
    EXPECT_EQ(m.upperBackground(), QRectF(-5895, -270, 9930, 2130));
    EXPECT_EQ(m.lowerBackground(), QRectF(-5895, 1860, 9930, 2310));
    m.useTwoChannelLayout();
    // Both slices share one left edge and must move together, or the picture would show a step
    // where they meet.
    EXPECT_EQ(m.upperBackground().left(), -4440);
    EXPECT_EQ(m.lowerBackground().left(), -4440);
    EXPECT_FALSE(m.visible(Led::Ready1));
    EXPECT_FALSE(m.visible(Led::Bridged1));
    EXPECT_TRUE(m.visible(Led::Bridged0));
}

TEST_F(PanelTest, StartsDarkWithItsLampsNamed)
{
    EXPECT_EQ(panel.objectName(), "Vexavisualcommander");
    EXPECT_EQ(lamps(panel), "00000000");
    EXPECT_EQ(panel.Sfondo(), 1);
    EXPECT_FALSE(panel.model().twoChannel());
    EXPECT_EQ(panel.led(Led::Remote)->objectName(), "ledRemote");
    EXPECT_EQ(panel.led(Led::Ready1)->objectName(), "ledReady");
    EXPECT_EQ(panel.led(Led::Ready1)->property("Index").toInt(), 1);
    EXPECT_EQ(panel.led(Led::Bridged0)->property("Index").toInt(), 0);
    // Both lamps of a pair of channels share one object name, so a search by name finds two and
    // only Index tells them apart.
    EXPECT_EQ(panel.findChildren<PicToggle *>("ledBridged").size(), 2);
    // At 15 twips to the pixel, 1432 / 15 = 95.5 comes out as 95, and the lamp's 180 by 210 twips
    // as 12 by 14.
    EXPECT_EQ(panel.led(Led::Solo)->geometry(), QRect(6, 95, 12, 14)); // 90, 1432 twips
}

TEST_F(PanelTest, SingleStatesAreStoredAndLit)
{
    panel.setRemote(true);
    panel.setMains(true);
    EXPECT_EQ(lamps(panel), "10100000");
    panel.setPowerOn(true);
    panel.setSolo(true);
    panel.setMains(false);
    // Mains goes dark while the other three stay lit, which shows that no setter disturbs another
    // lamp.
    EXPECT_EQ(lamps(panel), "11010000");
    EXPECT_TRUE(panel.Remote());
    EXPECT_TRUE(panel.PowerOn());
    EXPECT_TRUE(panel.Solo());
    EXPECT_FALSE(panel.Mains());
    panel.setIntIdDevice(17);
    EXPECT_EQ(panel.intIdDevice(), 17);
}

TEST_F(PanelTest, FourChannelReadyIndicesRunTheOtherWayRound)
{
    // "Ch 1+2 ready" is the 5th lamp, "Ch 3+4 ready" the 7th.
    ASSERT_TRUE(panel.setReady(0, true));
    // Index 0 is translated to slot 1, so the 7th lamp lights and the getter finds the state under
    // 1, not 0.
    EXPECT_EQ(lamps(panel), "00000010"); // "Ch 3+4 ready"
    EXPECT_TRUE(panel.Ready(1));
    EXPECT_FALSE(panel.Ready(0));
    ASSERT_TRUE(panel.setReady(1, true));
    EXPECT_EQ(lamps(panel), "00001010"); // "Ch 1+2 ready" too
    EXPECT_TRUE(panel.Ready(0));
    panel.setReady(0, false);
    panel.setReady(1, false);
    bool ok = false;
    // 5 is not 1, so it lands in slot 1 just as index 0 does.
    EXPECT_TRUE(panel.setReady(5, true)); // any other index: "Ch 3+4 ready", no error
    EXPECT_EQ(lamps(panel), "00000010");
    panel.Ready(5, &ok);
    EXPECT_FALSE(ok); // the getter reads slots 0 and 1 only
    panel.Ready(1, &ok);
    EXPECT_TRUE(ok);
}

TEST_F(PanelTest, BridgedLivesInTheLampsAndRefusesOtherPairs)
{
    EXPECT_TRUE(panel.setBridged(1, true));
    EXPECT_EQ(lamps(panel), "00000001");
    EXPECT_TRUE(panel.Bridged(1));
    EXPECT_FALSE(panel.Bridged(0));
    for (qint16 bad : {qint16(-1), qint16(2), qint16(3)}) {
        EXPECT_FALSE(panel.setBridged(bad, true)) << bad;
        // Starts true, so the check below passes only if the getter itself writes false.
        bool ok = true;
        EXPECT_FALSE(panel.Bridged(bad, &ok));
        EXPECT_FALSE(ok);
    }
    // The refused calls have left the lamps as they were.
    EXPECT_EQ(lamps(panel), "00000001");
}

TEST_F(PanelTest, TwoChannelLayoutHidesPairOneForGood)
{
    panel.SetNumCanali(2);
    EXPECT_TRUE(panel.model().twoChannel());
    // isHidden() reports an explicit hide(). isVisible() would not do here, being false for each
    // child while the panel itself is not shown.
    EXPECT_TRUE(panel.led(Led::Ready1)->isHidden());
    EXPECT_TRUE(panel.led(Led::Bridged1)->isHidden());
    EXPECT_FALSE(panel.led(Led::Ready0)->isHidden());

    // Index is the lamp's own; pair 1 goes to the hidden lamp.
    EXPECT_TRUE(panel.setReady(1, true));
    EXPECT_TRUE(panel.Ready(1));
    EXPECT_TRUE(panel.led(Led::Ready1)->Value());
    // On two channels the index is not swapped, so the lamp of pair 0 stays dark.
    EXPECT_FALSE(panel.led(Led::Ready0)->Value());
    EXPECT_TRUE(panel.setReady(0, true));
    EXPECT_TRUE(panel.led(Led::Ready0)->Value());
    EXPECT_FALSE(panel.setReady(2, true));
    EXPECT_TRUE(panel.setBridged(1, true));
    EXPECT_TRUE(panel.Bridged(1)); // read back from the hidden lamp

    panel.SetNumCanali(4);
    EXPECT_FALSE(panel.model().twoChannel());
    EXPECT_TRUE(panel.led(Led::Ready1)->isHidden());
    EXPECT_FALSE(panel.model().visible(Led::Bridged1));
    // Back on the four-channel mapping.
    panel.setReady(1, false);
    // Ready0 was lit above by index 0 under the two-channel mapping; index 1 puts it out now,
    // which proves that the swapped mapping is back.
    EXPECT_FALSE(panel.led(Led::Ready0)->Value());
}

// The design's face is missing here, as on most machines: the captions are
// set in its stand-in, widened as the design is wide, and must still end
// inside the frame, clear of its line, of the lamps and of each other, in
// both layouts. Measured by the font and on the drawn panel.
TEST_F(PanelTest, CaptionsFitInsideTheFrameAndKeepClearOfEachOther)
{
    // QFontInfo names the face really in use, not the one asked for. The measurements below are
    // meant for this face, so another one is reported first.
    EXPECT_EQ(QFontInfo(panel.captionFont()).family(), QStringLiteral("DejaVu Sans"));
    const QRect frame = twips::toPixels(PanelModel::frame());
    // Four channels must come first, since the same panel cannot return from the two-channel
    // layout.
    for (const bool twoChannels : {false, true}) {
        if (twoChannels)
            panel.SetNumCanali(2);
        const QList<Vexavisualcommander::Caption> captions = panel.captions();
        ASSERT_EQ(captions.size(), twoChannels ? 6 : 8);
        for (const Vexavisualcommander::Caption &c : captions) {
            const std::string what = c.text.toStdString() + (twoChannels ? " (two channels)" : "");
            // The same limit as in fittedCaptionFont: with the frame's last column at 105, a
            // caption may end at 103 at the latest.
            EXPECT_LT(c.place.right(), frame.right() - 1) << what;
            EXPECT_GT(c.place.left(), frame.left()) << what;
            EXPECT_GE(c.place.top(), frame.top()) << what;
            EXPECT_LT(c.place.bottom(), frame.bottom()) << what;
            for (const Vexavisualcommander::Caption &other : captions) {
                if (other.led != c.led) {
                    EXPECT_FALSE(c.place.intersects(other.place)) << what << " / " << other.text.toStdString();
                }
                // Outside the test for another caption, so each caption is also checked against
                // its own lamp.
                EXPECT_FALSE(c.place.intersects(panel.led(other.led)->geometry())) << what;
            }
        }
        // No caption's ink reaches the frame's line or beyond: right of the
        // last caption column the caption rows show only the steel and the line.
        panel.show();
        const QImage img = testenv::render(&panel);
        for (const Vexavisualcommander::Caption &c : captions) {
            // (-1, -1) stands for no ink found. The first dark pixel ends both loops and is kept,
            // so that a failure prints where it is.
            QPoint ink(-1, -1);
            for (int y = c.place.top(); y <= c.place.bottom() && ink.x() < 0; ++y) {
                for (int x = frame.right() - 1; x < img.width() && ink.x() < 0; ++x) {
                    // The steel's darkest pixel has channels from 159 to 166, a lightness of about
                    // 162, so a value below 130 cannot come from the background.
                    if (img.pixelColor(x, y).lightness() < 130)
                        ink = QPoint(x, y);
                }
            }
            EXPECT_EQ(ink, QPoint(-1, -1)) << c.text.toStdString() << " has ink on or beyond the frame's line";
        }
    }
}

TEST_F(PanelTest, SfondoIsTheOnlyStoredSetting)
{
    widgets::PropertyBag bag;
    panel.WriteProperties(bag);
    // Sfondo still has its default of 1, and a default is not written.
    EXPECT_TRUE(bag.isEmpty());
    panel.setSfondo(3);
    panel.WriteProperties(bag);
    EXPECT_EQ(bag.names(), QStringList{"Sfondo"});
    Vexavisualcommander loaded;
    // 0 is neither the stored 3 nor the default 1, so each of the two loads below has to change
    // the value to pass.
    loaded.setSfondo(0);
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.Sfondo(), 3);
    // An empty bag brings the default back; the 3 loaded before must not survive.
    loaded.ReadProperties(widgets::PropertyBag{});
    EXPECT_EQ(loaded.Sfondo(), 1);
}

TEST(PanelPictures, RenderLayoutsAndStates)
{
    twips::setDpiOverride(96);
    QWidget host;
    auto *row = new QHBoxLayout(&host);
    auto add = [&](bool twoChannels, bool all) {
        auto *p = new Vexavisualcommander(&host);
        // Pins the designed size, so that the row layout cannot stretch the panel.
        p->setFixedSize(p->size());
        if (twoChannels)
            p->SetNumCanali(2);
        p->setRemote(all);
        p->setPowerOn(all);
        p->setMains(true);
        p->setSolo(all);
        for (qint16 pair = 0; pair < 2; ++pair) {
            // With all false only pair 1 is ready, which on four channels lights "Ch 1+2 ready".
            p->setReady(pair, all || pair == 1);
            p->setBridged(pair, all);
        }
        row->addWidget(p);
        return p;
    };
    Vexavisualcommander *first = add(false, false);
    add(false, true);
    add(true, true);
    host.show();
    const QString path = testenv::saveScreenshot(&host, QStringLiteral("Vexavisualcommander_layouts"));
    ASSERT_FALSE(path.isEmpty());
    // Captions are drawn in their colour on the light background.
    const QImage img = testenv::render(first);
    bool captionInk = false;
    // "On line" starts at 345, 270 twips, which is pixel 23, 18. The steel's blue is never below
    // 166 there, so a blue under 150 has to be caption ink.
    for (int y = 18; y < 26 && !captionInk; ++y)
        for (int x = 23; x < 60 && !captionInk; ++x)
            captionInk = img.pixelColor(x, y).blue() < 150;
    EXPECT_TRUE(captionInk);
    twips::setDpiOverride(0);
}

} // namespace
