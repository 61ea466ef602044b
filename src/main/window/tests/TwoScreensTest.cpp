// Two screens side by side, as this executable's offscreen platform is
// configured (two-screens.json): "left" at 0,0 and "right" at 1600,0, each
// 1600x1000. A window comes back on the screen its stored place lies on, not
// on the one it first opened on, and a place that no screen holds any more
// comes back on the nearest one.
#include "PlantFixture.h"

#include "amp/AmpWindows.h"
#include "public/Public.h"

#include <Twips.h>
#include <WindowPlacement.h>

#include <QGuiApplication>
#include <QScreen>

namespace {

std::string text(const QPoint &p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()).toStdString(); }

QString screenName(const QPoint &p)
{
    for (QScreen *s : QGuiApplication::screens()) {
        if (s->geometry().contains(p))
            return s->name();
    }
    return QStringLiteral("none");
}

class TwoScreensTest : public PlantTest
{
protected:
    void SetUp() override
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        ASSERT_EQ(screens.size(), 2) << "needs QT_QPA_PLATFORM=offscreen:configfile=<this folder>/two-screens.json";
        ASSERT_EQ(screens.at(0)->geometry(), QRect(0, 0, 1600, 1000));
        ASSERT_EQ(screens.at(1)->geometry(), QRect(1600, 0, 1600, 1000));
        // As the program does before its first window.
        platform::placement::install();
        PlantTest::SetUp();
    }
};

} // namespace

TEST_F(TwoScreensTest, AnAmplifierWindowComesBackOnTheScreenOfItsStoredPlace)
{
    // The main window on the left screen, with room beside it: the window
    // first opens there, then takes its stored place as it is shown.
    main->setGeometry(40, 60, 700, 500);
    ASSERT_EQ(screenName(main->frameGeometry().topLeft()).toStdString(), "left");

    // Opened once for its size.
    emit GroupAdministrator1()->AmpSelected(1);
    ASSERT_EQ(ampwindows::AmpWindowsOf(1).size(), 1);
    const QSize frame = ampwindows::AmpWindowsOf(1).first()->frameGeometry().size();
    ampwindows::AmpWindowsOf(1).first()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const struct
    {
        const char *what;
        QPoint stored;
        QPoint expected;
        const char *screen;
    } cases[] = {
        {"on the right screen", {2100, 300}, {2100, 300}, "right"},
        {"on the left screen", {200, 300}, {200, 300}, "left"},
        {"over the right screen's far edge", {3100, 300}, {3200 - frame.width(), 300}, "right"},
        {"over the left screen's bottom", {900, 900}, {900, 1000 - frame.height()}, "left"},
        // Where a screen was unplugged since: the nearest one.
        {"right of both", {5000, 300}, {3200 - frame.width(), 300}, "right"},
        {"below the right one", {2100, 1700}, {2100, 1000 - frame.height()}, "right"},
        {"left of both", {-900, 300}, {0, 300}, "left"},
    };
    for (const auto &c : cases) {
        SaveFormPosition(QStringLiteral("frmAmp_R"), 1, 0, qRound(twips::fromPixelsX(c.stored.x())),
                         qRound(twips::fromPixelsY(c.stored.y())));
        emit GroupAdministrator1()->AmpSelected(1);
        const QList<QPointer<QWidget>> open = ampwindows::AmpWindowsOf(1);
        ASSERT_EQ(open.size(), 1) << c.what;
        const QPointer<QWidget> window = open.first();
        QCoreApplication::processEvents();
        ASSERT_TRUE(window);
        EXPECT_EQ(text(window->frameGeometry().topLeft()), text(c.expected)) << c.what;
        EXPECT_EQ(screenName(window->frameGeometry().topLeft()).toStdString(), c.screen) << c.what;
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TwoScreensTest, AWindowGivenItsStoredPlaceBeforeItIsShownComesBackThere)
{
    for (const QPoint stored : {QPoint(2100, 300), QPoint(5000, 300)}) {
        QWidget window;
        window.setObjectName(QStringLiteral("frmDspEqualizer"));
        window.resize(300, 200);
        platform::placement::placeFrameAt(&window, stored);
        window.show();
        QCoreApplication::processEvents();
        const QPoint expected = stored.x() < 3200 ? stored : QPoint(3200 - window.frameGeometry().width(), 300);
        EXPECT_EQ(text(window.frameGeometry().topLeft()), text(expected));
    }
}
