#include "WindowPlacement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace platform::placement;

namespace {

const QRect kArea(0, 0, 1600, 1000);

std::string text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

} // namespace

TEST(WindowPlacement, AFrameIsBroughtInsideTheAreaTitleBarFirst)
{
    struct Case
    {
        const char *what;
        QRect frame;
        QRect expected;
    };
    const Case cases[] = {
        {"inside stays", QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},
        {"title bar above the top", QRect(100, -40, 400, 300), QRect(100, 0, 400, 300)},
        {"off the left", QRect(-300, 50, 400, 300), QRect(0, 50, 400, 300)},
        {"off the bottom right", QRect(1500, 900, 400, 300), QRect(1200, 700, 400, 300)},
        {"far off", QRect(5000, 5000, 400, 300), QRect(1200, 700, 400, 300)},
        {"larger than the area", QRect(-10, -10, 1800, 1200), QRect(0, 0, 1600, 1000)},
        {"taller than the area, low", QRect(200, 600, 400, 1400), QRect(200, 0, 400, 1000)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(fitInside(c.frame, kArea)), text(c.expected)) << c.what;
    // An area that does not start at the origin (a panel at the top).
    EXPECT_EQ(text(fitInside(QRect(10, 0, 400, 300), QRect(0, 30, 1600, 970))), text(QRect(10, 30, 400, 300)));
}

TEST(WindowPlacement, ADialogIsCentredOnItsOwnerAndStaysOnTheScreen)
{
    EXPECT_EQ(text(centredOn(QSize(400, 200), QRect(100, 100, 1000, 600), kArea)), text(QRect(400, 300, 400, 200)));
    // An owner near the edge: the dialog is moved in, not cut.
    EXPECT_EQ(text(centredOn(QSize(400, 200), QRect(1400, 900, 200, 100), kArea)), text(QRect(1200, 800, 400, 200)));
    // On the screen itself.
    EXPECT_EQ(text(centredOn(QSize(400, 200), kArea, kArea)), text(QRect(600, 400, 400, 200)));
}

TEST(WindowPlacement, AmplifierWindowsOpenBesideTheMainWindowOrCascadeOverIt)
{
    // Room on the right.
    EXPECT_EQ(text(besideOrCascaded(QSize(500, 400), QRect(0, 0, 900, 700), kArea, 0)), text(QRect(900, 0, 500, 400)));
    EXPECT_EQ(text(besideOrCascaded(QSize(500, 400), QRect(0, 0, 900, 700), kArea, 2)), text(QRect(900, 56, 500, 400)));
    // Room on the left only.
    EXPECT_EQ(text(besideOrCascaded(QSize(500, 400), QRect(700, 100, 900, 700), kArea, 0)),
              text(QRect(200, 100, 500, 400)));
    // No room beside it: over it, one step in and a step further for each
    // window already open, never off the screen.
    const QRect main(50, 20, 1500, 900);
    EXPECT_EQ(text(besideOrCascaded(QSize(800, 600), main, kArea, 0)), text(QRect(78, 48, 800, 600)));
    EXPECT_EQ(text(besideOrCascaded(QSize(800, 600), main, kArea, 1)), text(QRect(106, 76, 800, 600)));
    const QRect far = besideOrCascaded(QSize(800, 600), main, kArea, 40);
    EXPECT_TRUE(kArea.contains(far)) << text(far);
}

TEST(WindowPlacement, EveryWindowShownOpensInsideTheScreen)
{
    install();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    QWidget main;
    main.setObjectName(QStringLiteral("frmGroup"));
    main.setGeometry(area.x() - 100, area.y() - 50, 300, 200); // title bar above the screen
    setMainWindow(&main);
    main.show();
    // The frame the platform draws, as measured on the first framed window.
    const QMargins m = frameMargins();
    EXPECT_TRUE(area.contains(main.geometry().marginsAdded(m))) << text(main.geometry());

    // A dialog that gave itself a corner is centred on its owner.
    QDialog dialog(&main);
    dialog.setGeometry(0, 0, 120, 80);
    dialog.show();
    const QRect owner = main.geometry().marginsAdded(m);
    EXPECT_EQ(dialog.geometry().marginsAdded(m).center(), owner.center()) << text(dialog.geometry());

    // The login is centred on the screen, whoever opened it.
    QWidget login(&main, Qt::Dialog);
    login.resize(200, 100);
    setAnchor(&login, Anchor::Screen);
    login.show();
    EXPECT_EQ(login.geometry().marginsAdded(m).center(), area.center());

    // A stored position is kept where the screen allows it.
    QWidget stored;
    stored.setObjectName(QStringLiteral("frmAmp_R"));
    stored.setGeometry(area.x() + 20, area.y() + 40, 100, 100);
    setAnchor(&stored, Anchor::Stored);
    stored.show();
    EXPECT_EQ(stored.geometry().topLeft(), QPoint(area.x() + 20, area.y() + 40));
    QWidget lost;
    lost.setGeometry(area.right() + 500, area.bottom() + 500, 100, 100);
    setAnchor(&lost, Anchor::Stored);
    lost.show();
    EXPECT_TRUE(area.contains(lost.geometry().marginsAdded(m))) << text(lost.geometry());
    setMainWindow(nullptr);
}
