/*
 * Checks ctlStatusButton from outside, through its accessors and its click signal: pixel layout,
 * caption and lamp in both states, the disabled look, colours and stored properties. The fixture
 * builds a new control at a fixed 96 dpi and counts the clicks it reports. The last test does
 * without the fixture, because there the control belongs to a window that its own click handler
 * deletes.
 */
#include <controls/ctlStatusButton.h>

#include <PicToggle.h>
#include <TransPicBox.h>
#include <Twips.h>

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class StatusButtonTest : public ::testing::Test
{
protected:
    StatusButtonTest()
    {
        // The override comes before the control is built, so that the pixel figures in the tests
        // hold on a screen of another scale.
        twips::setDpiOverride(96);
        ctl = std::make_unique<ctlStatusButton>();
        QObject::connect(ctl.get(), &ctlStatusButton::click, [this] { ++clicks; });
    }
    // The 96 must not stay in force for tests that run later in the same process. Members are
    // destroyed after this body, so the control is still alive when the override is reset.
    ~StatusButtonTest() override { twips::setDpiOverride(0); }

    QImage led() const { return ctl->ledStatus()->picContainer()->Picture(); }
    QString caption() const { return ctl->cmdSetStatus()->text(); }

    std::unique_ptr<ctlStatusButton> ctl;
    int clicks = 0;
};

} // namespace

TEST_F(StatusButtonTest, ConstituentsAtTheirDesignPlaces)
{
    struct Row { QWidget *w; const char *name; QRect px; };
    const Row rows[] = {
        {ctl.get(), "ctlStatusButton", {0, 0, 87, 52}},
        {ctl->fraContainer(), "fraContainer", {0, 0, 85, 49}},
        {ctl->ledStatus(), "ledStatus", {8, 0, 12, 16}},
        {ctl->lblTitle(), "lblTitle", {24, -2, 48, 15}},
        {ctl->cmdSetStatus(), "cmdSetStatus", {6, 16, 73, 27}},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.w->objectName(), r.name);
        EXPECT_EQ(r.w->geometry(), r.px) << r.name;
    }
    // geometry() is relative to the parent, so the {8, 0} above is a place inside the frame.
    EXPECT_EQ(ctl->ledStatus()->parentWidget(), ctl->fraContainer());
}

TEST_F(StatusButtonTest, ANewControlIsOffAndStatusLightsTheLed)
{
    EXPECT_FALSE(ctl->Status());
    EXPECT_EQ(ctl->Title(), "Safe mode");
    EXPECT_EQ(ctl->lblTitle()->text(), "Safe mode");
    EXPECT_EQ(caption(), "On");
    EXPECT_EQ(led(), ctl->ledStatus()->DownPicture());
    // A QImage value of its own keeps the dark picture for comparison after the control has
    // switched to the lit one.
    const QImage grey = led();

    ctl->setStatus(true);
    EXPECT_EQ(caption(), "OFF");
    EXPECT_EQ(led(), ctl->ledStatus()->UpPicture());
    EXPECT_NE(led(), grey);
    // The lit lamp is green at its centre, the dark one grey.
    const QColor lit = led().pixelColor(6, 6), dark = grey.pixelColor(6, 6);
    EXPECT_GT(lit.green(), lit.red() + 60);
    EXPECT_LT(std::abs(dark.red() - dark.green()), 8);
}

TEST_F(StatusButtonTest, AClickAsksTheHostAndChangesNothing)
{
    ctl->show();
    QTest::mouseClick(ctl->cmdSetStatus(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // The button toggles nothing by itself: status, caption and lamp stay as they were until the
    // host calls setStatus.
    EXPECT_FALSE(ctl->Status());
    EXPECT_EQ(caption(), "On");
    EXPECT_EQ(led(), ctl->ledStatus()->DownPicture());
}

TEST_F(StatusButtonTest, TextsApplyTheStatusAgain)
{
    // While the status is on, the button shows the disactivation text, so a new activation text
    // stays out of sight until the status goes off, and the other way round.
    ctl->setStatus(true);
    ctl->setDisactivationString("Unmute");
    EXPECT_EQ(caption(), "Unmute");
    ctl->setActivationString("Mute");
    EXPECT_EQ(caption(), "Unmute");
    ctl->setStatus(false);
    EXPECT_EQ(caption(), "Mute");
    ctl->setDisactivationString("Release");
    EXPECT_EQ(caption(), "Mute");
}

TEST_F(StatusButtonTest, DisabledGreysTheTitleAndTheButtonNotTheLed)
{
    // The lamp is lit first, so that a control which fell back to the dark picture when disabled
    // would fail the comparison below.
    ctl->setStatus(true);
    const QImage lit = led();
    ctl->setEnabled(false);
    EXPECT_FALSE(ctl->Enabled());
    EXPECT_FALSE(ctl->lblTitle()->isEnabled());
    EXPECT_FALSE(ctl->cmdSetStatus()->isEnabled());
    EXPECT_EQ(led(), lit);
    const QPalette pal = ctl->lblTitle()->palette();
    EXPECT_NE(pal.color(QPalette::Disabled, QPalette::WindowText), pal.color(QPalette::Active, QPalette::WindowText));
    ctl->show();
    QTest::mouseClick(ctl->cmdSetStatus(), Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
}

TEST_F(StatusButtonTest, ColoursReachTheFrameAndTheTitle)
{
    ctl->setBackColor(widgets::oleRgb(30, 34, 40));
    ctl->setForeColor(widgets::oleRgb(255, 200, 0));
    EXPECT_EQ(ctl->BackColor(), widgets::oleRgb(30, 34, 40));
    EXPECT_EQ(ctl->ForeColor(), widgets::oleRgb(255, 200, 0));
    for (QWidget *w : {static_cast<QWidget *>(ctl.get()), static_cast<QWidget *>(ctl->fraContainer()),
                       static_cast<QWidget *>(ctl->lblTitle())})
        EXPECT_EQ(w->palette().color(QPalette::Window), QColor(30, 34, 40)) << w->objectName().toStdString();
    EXPECT_EQ(ctl->lblTitle()->palette().color(QPalette::WindowText), QColor(255, 200, 0));
    EXPECT_EQ(ctl->fraContainer()->palette().color(QPalette::WindowText), QColor(255, 200, 0));
}

TEST_F(StatusButtonTest, StoredSettings)
{
    // A new control's "On" differs from the stored default "ON": it is written.
    widgets::PropertyBag fresh;
    ctl->WriteProperties(fresh);
    EXPECT_EQ(fresh.names(), QStringList{"ActivationString"});

    ctl->setStatus(true);
    ctl->setTitle("Mute");
    ctl->setEnabled(false);
    ctl->setBackColor(widgets::oleRgb(1, 2, 3));
    widgets::PropertyBag bag;
    ctl->WriteProperties(bag);
    // The lists are compared in order. ForeColor and DisactivationString are absent because they
    // still hold their defaults.
    EXPECT_EQ(bag.names(), (QStringList{"BackColor", "Title", "ActivationString", "Status", "Enabled"}));

    ctlStatusButton loaded;
    loaded.ReadProperties(bag);
    // Settings missing from the bag are asked for too and take their defaults; Status is in the
    // bag but is not requested.
    EXPECT_EQ(bag.readOrder(), (QStringList{"BackColor", "ForeColor", "Title", "ActivationString", "DisactivationString", "Enabled"}));
    EXPECT_FALSE(loaded.Status()); // the status is not read back
    EXPECT_EQ(loaded.Title(), "Mute");
    EXPECT_EQ(loaded.ActivationString(), "On");
    EXPECT_FALSE(loaded.Enabled());
    EXPECT_EQ(loaded.BackColor(), widgets::oleRgb(1, 2, 3));

    // A form that stores none of the texts.
    ctlStatusButton bare;
    bare.ReadProperties(widgets::PropertyBag());
    EXPECT_EQ(bare.Title(), "Safe mode");
    EXPECT_EQ(bare.ActivationString(), "ON");
    EXPECT_EQ(bare.DisactivationString(), "OFF");
    EXPECT_EQ(bare.cmdSetStatus()->text(), "ON");
    EXPECT_TRUE(bare.Enabled());
    EXPECT_EQ(bare.ForeColor(), widgets::oleRgb(255, 255, 255));
}

// The host's click handler may close the window the button sits in.
TEST(StatusButtonHostClosing, ClickHandlerDeletesTheWindow)
{
    auto *window = new QWidget;
    // The window owns the control as its parent, so deleting the window clears this QPointer.
    QPointer<ctlStatusButton> ctl = new ctlStatusButton(window);
    window->show();
    int clicks = 0;
    QObject::connect(ctl, &ctlStatusButton::click, [&] {
        ++clicks;
        // This runs inside the control's own signal, so the control must not touch its members
        // once click has returned.
        delete window;
    });
    QTest::mouseClick(ctl->cmdSetStatus(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ctl.isNull());
}
