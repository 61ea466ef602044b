/*
 * Exercises PicToggle, which shows one of two pictures in an inner picture box according to its
 * value, and TransPicBox, a picture box with a mask colour. The toggle tests click either the
 * inner box or the toggle itself, then compare the value, the picture shown and the value seen
 * inside the click handler. The box tests look at size, solid region, rendered pixels and where a
 * click lands. Both widgets are also written to a property bag and read back, with the names
 * written and the order of reading checked. The last test saves a picture of the main states.
 */
#include "PicToggle.h"
#include "TransPicBox.h"

#include <LedPicture.h>
#include <Screenshot.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QImage solid(QSize size, QColor colour)
{
    // RGB32 has no alpha channel, so only the mask colour can make a pixel of such a picture
    // transparent.
    QImage img(size, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels until it is filled.
    img.fill(colour);
    return img;
}

// A 20 x 20 blue square inside a 2-pixel red frame (24 x 24).
QImage redFramed()
{
    QImage img = solid(QSize(24, 24), Qt::red);
    // The temporary painter ends with this statement, so nothing is still painting on the image
    // when it is returned.
    QPainter(&img).fillRect(QRect(2, 2, 20, 20), Qt::blue);
    return img;
}

// A widget that counts the presses that reach it.
class Backdrop : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        ++presses;
        // Accepting keeps the press from going on to a parent, so one press is counted once.
        e->accept();
    }
};

// These are images, not pixmaps: they are built during static initialisation, before main() can
// have made the application object that a QPixmap needs.
const QImage kUp = widgets::ledPicture(QSize(12, 14), widgets::LedColour::Green, true);
const QImage kDown = widgets::ledPicture(QSize(12, 14), widgets::LedColour::Green, false);

class PicToggleTest : public ::testing::Test
{
protected:
    PicToggleTest()
    {
        toggle.setDownPicture(kDown);
        toggle.setUpPicture(kUp);
        toggle.resize(12, 14);
        // Records what a host would read from Value() while the click is being handled, which
        // tells whether the flip comes before or after it.
        QObject::connect(&toggle, &PicToggle::click, [this] { valuesSeenInClick.push_back(toggle.Value()); });
    }
    QImage shown() const { return toggle.picContainer()->Picture(); }

    PicToggle toggle;
    std::vector<bool> valuesSeenInClick;
};

TEST_F(PicToggleTest, CheckBoxModeRaisesClickBeforeTheValueFlips)
{
    toggle.setCheckBoxMode(true);
    // The value starts as false, so the down picture is the one on show.
    ASSERT_EQ(shown(), kDown);
    QTest::mouseClick(toggle.picContainer(), Qt::LeftButton, {}, QPoint(6, 7));
    EXPECT_EQ(valuesSeenInClick, std::vector<bool>{false});
    EXPECT_TRUE(toggle.Value());
    EXPECT_EQ(shown(), kUp);
    // QTest hands the event straight to the named widget, so the toggle gets this click itself
    // although the picture lies at that point.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(6, 7));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(valuesSeenInClick, (std::vector<bool>{false, true}));
    EXPECT_FALSE(toggle.Value());
    EXPECT_EQ(shown(), kDown);
}

TEST_F(PicToggleTest, PlainModeLeavesTheValueToTheHost)
{
    // Three clicks, since a value that flipped each time would end as true and be noticed.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(toggle.picContainer(), Qt::LeftButton, {}, QPoint(6, 7));
    EXPECT_EQ(valuesSeenInClick.size(), 3u);
    EXPECT_FALSE(toggle.Value());
    EXPECT_EQ(shown(), kDown);
    // Other buttons do not click.
    QTest::mouseClick(&toggle, Qt::RightButton, {}, QPoint(6, 7));
    EXPECT_EQ(valuesSeenInClick.size(), 3u);
}

// A power or mute button's handler may close the window the toggle sits in
// (directly, or through a wait in which the window goes): the check-box flip
// that follows the click must not reach for the toggle.
TEST(PicToggleHostClosing, ClickHandlerDeletesTheWindow)
{
    for (bool onPicture : {true, false}) {
        auto *window = new QWidget;
        // The QPointer turns null when the window takes the toggle with it, so the test can ask
        // about the toggle without touching freed memory.
        QPointer<PicToggle> t = new PicToggle(window);
        t->setCheckBoxMode(true);
        t->setDownPicture(kDown);
        t->resize(12, 14);
        int clicks = 0;
        QObject::connect(t, &PicToggle::click, [&] {
            ++clicks;
            // Runs while mouseClick() is still delivering the event, so the toggle is gone before
            // its own mouse handling has returned.
            delete window;
        });
        // The two branches have different pointer types; casting one to the common base gives the
        // conditional a single type.
        QWidget *target = onPicture ? static_cast<QWidget *>(t->picContainer()) : t.data();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(6, 7));
        EXPECT_EQ(clicks, 1) << onPicture;
        EXPECT_TRUE(t.isNull()) << onPicture;
    }
}

TEST_F(PicToggleTest, APictureShowsOnlyInItsState)
{
    const QImage otherUp = widgets::ledPicture(QSize(12, 14), widgets::LedColour::Red, true);
    // The value is false, so the new up picture is stored but not shown until setValue(true).
    toggle.setUpPicture(otherUp);
    EXPECT_EQ(shown(), kDown);
    toggle.setValue(true);
    EXPECT_EQ(shown(), otherUp);
    EXPECT_EQ(toggle.picContainer()->size(), QSize(12, 14));
}

TEST_F(PicToggleTest, TheInnerBoxTakesThePicturesSizeAtTheTopLeft)
{
    toggle.resize(40, 30);
    // The toggle is 40 x 30 but the box stays 12 x 14, which leaves the point (30, 20) outside the
    // picture.
    EXPECT_EQ(toggle.picContainer()->geometry(), QRect(0, 0, 12, 14));
    // A click beside the picture is the toggle's own: one click either way.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(valuesSeenInClick.size(), 1u);
}

TEST_F(PicToggleTest, MaskColourLivesInTheInnerBox)
{
    // 16777215 is white, all three colour bytes at 255; the 255 set next is pure red.
    EXPECT_EQ(toggle.MaskColor(), 16777215u);
    toggle.setMaskColor(255);
    EXPECT_EQ(toggle.MaskColor(), 255u);
    EXPECT_EQ(toggle.picContainer()->MaskColor(), 255u);
}

TEST(PicToggleSettings, WrittenWithoutDefaultsAndReadInOrder)
{
    PicToggle stored;
    stored.setUpPicture(kUp);
    stored.setValue(true);
    widgets::PropertyBag bag;
    stored.WriteProperties(bag);
    // The null down picture, the white mask colour and the switched-off check-box mode equal their
    // defaults and are left out.
    EXPECT_EQ(bag.names(), (QStringList{"UpPicture", "Value"}));

    bag.WriteProperty("DownPicture", QVariant::fromValue(kDown));
    bag.WriteProperty("MaskColor", 255u);
    PicToggle loaded;
    loaded.ReadProperties(bag);
    // Names the bag does not hold are asked for too: CheckBoxMode was never written, yet it is in
    // the list and reads as false.
    EXPECT_EQ(bag.readOrder(), (QStringList{"MaskColor", "DownPicture", "UpPicture", "Value", "CheckBoxMode"}));
    EXPECT_TRUE(loaded.Value());
    EXPECT_FALSE(loaded.CheckBoxMode());
    EXPECT_EQ(loaded.picContainer()->Picture(), kUp); // the up picture right after loading
    EXPECT_EQ(loaded.MaskColor(), 255u);
}

TEST(TransPicBoxTest, NewBoxShowsItsOwnPictureAutoSized)
{
    TransPicBox box;
    EXPECT_EQ(box.objectName(), "TransPicBox");
    EXPECT_TRUE(box.AutoSize());
    EXPECT_EQ(box.Appearance(), pbAppearance::ThreeD);
    EXPECT_EQ(box.BackStyle(), pbBackStyle::Transparent);
    EXPECT_EQ(box.BorderStyle(), pbBorderstyle::NoBorder);
    EXPECT_EQ(box.Picture(), TransPicBox::defaultPicture());
    EXPECT_EQ(box.size(), QSize(32, 32));
}

TEST(TransPicBoxTest, AutoSizedBoxReturnsToThePicturesSize)
{
    QWidget host;
    host.resize(200, 200);
    auto *box = new TransPicBox(&host);
    box->setPicture(redFramed());
    // A hidden widget gets its resize event only when it is shown. The host has to be visible for
    // the box to answer the resize() below at once.
    host.show();
    box->resize(80, 50);
    EXPECT_EQ(box->size(), QSize(24, 24));

    box->setAutoSize(false);
    box->resize(80, 50);
    EXPECT_EQ(box->size(), QSize(80, 50));
    // Switching auto-size on takes the picture's size straight away, without waiting for another
    // resize.
    box->setAutoSize(true);
    EXPECT_EQ(box->size(), QSize(24, 24));
    // No picture: the holder keeps its size.
    box->setPicture(QImage());
    EXPECT_EQ(box->size(), QSize(24, 24));
}

TEST(TransPicBoxTest, MaskColourPixelsAreNeitherDrawnNorClicked)
{
    Backdrop host;
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, QColor(0, 200, 0));
    host.setPalette(pal);
    host.resize(60, 60);
    auto *box = new TransPicBox(&host);
    // Red is the frame's colour, so the 2-pixel frame drops out and only the blue square from (2,
    // 2) to (21, 21) stays solid.
    box->setMaskColor(widgets::oleRgb(255, 0, 0));
    box->setPicture(redFramed());
    box->move(10, 10);
    int boxClicks = 0;
    QObject::connect(box, &TransPicBox::click, [&] { ++boxClicks; });
    host.show();
    // The clicks below go through the native window, which exists only once the host is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    EXPECT_FALSE(box->solidRegion().contains(QPoint(0, 0)));
    EXPECT_TRUE(box->solidRegion().contains(QPoint(2, 2)));
    EXPECT_EQ(box->solidRegion().boundingRect(), QRect(2, 2, 20, 20));

    const QImage seen = testenv::render(&host);
    // The box sits at (10, 10), so this is its pixel (1, 1), inside the frame; (20, 20) is its
    // pixel (10, 10), in the blue square.
    EXPECT_EQ(seen.pixelColor(11, 11), QColor(0, 200, 0)); // the frame shows the host
    EXPECT_EQ(seen.pixelColor(20, 20), QColor(Qt::blue));

    // Through the window, as an operator's click arrives.
    QWindow *win = host.windowHandle();
    // Sent to the window and not to a widget, so Qt itself picks the receiver and the box's shape
    // counts.
    QTest::mouseClick(win, Qt::LeftButton, {}, QPoint(11, 11)); // a red pixel
    EXPECT_EQ(host.presses, 1);
    EXPECT_EQ(boxClicks, 0);
    QTest::mouseClick(win, Qt::LeftButton, {}, QPoint(20, 20)); // a blue one
    // Still 1: the box took this press and did not pass it on to its parent.
    EXPECT_EQ(host.presses, 1);
    EXPECT_EQ(boxClicks, 1);

    // Opaque: the whole box is there.
    box->setBackStyle(pbBackStyle::Opaque);
    // The same point as the first click, which now belongs to the box because the mask colour no
    // longer counts.
    QTest::mouseClick(win, Qt::LeftButton, {}, QPoint(11, 11));
    EXPECT_EQ(boxClicks, 2);
    EXPECT_EQ(testenv::render(&host).pixelColor(11, 11), QColor(Qt::red));
}

TEST(TransPicBoxTest, AnAllMaskPictureLetsEverythingThrough)
{
    Backdrop host;
    host.resize(60, 60);
    auto *box = new TransPicBox(&host);
    // The default mask colour is white, so every pixel of this picture is left out.
    box->setPicture(solid(QSize(20, 20), Qt::white));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // QWidget::setMask() takes an empty region as no mask at all, so a box without a single solid
    // pixel is a case of its own.
    EXPECT_TRUE(box->solidRegion().isEmpty());
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(host.presses, 1);
}

TEST(TransPicBoxSettings, WrittenWithoutDefaultsAndReadInOrder)
{
    TransPicBox box;
    widgets::PropertyBag bag;
    box.setPicture(QImage());
    box.WriteProperties(bag);
    // A null picture is the default for storing, although a new box shows a picture of its own;
    // without setPicture(QImage()) the bag would not be empty.
    EXPECT_TRUE(bag.isEmpty());

    box.setBackStyle(pbBackStyle::Opaque);
    box.setBorderStyle(pbBorderstyle::FixedSingle);
    box.setPicture(redFramed());
    box.setAutoSize(false);
    box.WriteProperties(bag);
    // Appearance and MaskColor were not changed and so are missing here, but loading still asks
    // for them.
    EXPECT_EQ(bag.names(), (QStringList{"BackStyle", "BorderStyle", "Picture", "AutoSize"}));

    TransPicBox loaded;
    loaded.ReadProperties(bag);
    EXPECT_EQ(bag.readOrder(), (QStringList{"Appearance", "BackStyle", "BorderStyle", "MaskColor", "Picture", "AutoSize"}));
    EXPECT_EQ(loaded.BackStyle(), pbBackStyle::Opaque);
    EXPECT_EQ(loaded.BorderStyle(), pbBorderstyle::FixedSingle);
    EXPECT_EQ(loaded.Picture(), redFramed());
    EXPECT_FALSE(loaded.AutoSize());
}

TEST(FliporaPictures, RenderMainStates)
{
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    // A patterned background makes it visible where a transparent box lets the host through.
    pal.setBrush(QPalette::Window, QBrush(QColor(60, 70, 90), Qt::Dense4Pattern));
    host.setPalette(pal);
    auto *row = new QHBoxLayout(&host);
    const QColor colours[] = {widgets::LedColour::Green, widgets::LedColour::Amber, widgets::LedColour::Red};
    for (const QColor &c : colours)
        for (bool lit : {false, true}) {
            auto *t = new PicToggle(&host);
            t->setDownPicture(widgets::ledPicture(QSize(12, 14), c, false));
            t->setUpPicture(widgets::ledPicture(QSize(12, 14), c, true));
            t->setValue(lit);
            // A fixed size keeps the layout from stretching the toggle beyond its picture.
            t->setFixedSize(12, 14);
            row->addWidget(t);
        }
    for (pbBackStyle style : {pbBackStyle::Transparent, pbBackStyle::Opaque}) {
        auto *b = new TransPicBox(&host);
        // The same picture in both styles: the first box shows only the blue square, the second
        // its red frame as well.
        b->setMaskColor(widgets::oleRgb(255, 0, 0));
        b->setPicture(redFramed());
        b->setBackStyle(style);
        row->addWidget(b);
    }
    auto *framed = new TransPicBox(&host);
    framed->setBackStyle(pbBackStyle::Opaque);
    framed->setBorderStyle(pbBorderstyle::FixedSingle);
    row->addWidget(framed);
    host.resize(320, 60);
    host.show();
    // Only the result of saving is checked; no pixels are compared.
    EXPECT_FALSE(testenv::saveScreenshot(&host, QStringLiteral("Flipora_states")).isEmpty());
}

} // namespace
