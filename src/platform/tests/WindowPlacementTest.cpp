#include "WindowPlacement.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

using namespace platform::placement;

namespace {

const QRect kArea(0, 0, 1600, 1000);

std::string text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

std::string text(const QPoint &p)
{
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()).toStdString();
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

// A message box takes its size only in its own show handling, after the
// window was placed: it must still stand centred on the window that opened it.
TEST(WindowPlacement, AMessageBoxThatSizesItselfAsItShowsIsCentredOnItsOwner)
{
    install();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    main.setGeometry(area.x() + 100, area.y() + 100, 900, 600);
    setMainWindow(&main);
    main.show();
    const QMargins m = frameMargins();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning!"),
                    QStringLiteral("The character \"\u03A3\" (U+03A3) cannot be used: the program's files and the "
                                   "amplifiers hold only Western European (Windows-1252) characters."),
                    QMessageBox::Ok, &main);
    box.show();
    const QPoint owner = main.geometry().marginsAdded(m).center();
    const QPoint centre = box.geometry().marginsAdded(m).center();
    EXPECT_LE((centre - owner).manhattanLength(), 2) << text(box.geometry()) << " on " << text(main.geometry());
    box.hide();
    setMainWindow(nullptr);
}

// A stored point is the frame's top left, title bar included, whatever the
// window manager draws around the client area; only a frame that would leave
// the screen is moved, title bar first.
TEST(WindowPlacement, AStoredPointIsWhereTheFrameGoes)
{
    const QSize client(300, 200);
    struct Case
    {
        const char *what;
        QMargins margins;
        QPoint stored;
        QPoint frameAt;
    };
    const Case cases[] = {
        {"a thin border and a title bar", QMargins(1, 20, 1, 1), QPoint(107, 68), QPoint(107, 68)},
        {"a thick frame", QMargins(4, 28, 6, 8), QPoint(107, 68), QPoint(107, 68)},
        {"no frame", QMargins(), QPoint(107, 68), QPoint(107, 68)},
        {"at the top of the screen", QMargins(1, 20, 1, 1), QPoint(0, 0), QPoint(0, 0)},
        {"title bar above the screen", QMargins(1, 20, 1, 1), QPoint(104, -12), QPoint(104, 0)},
        {"off the bottom right", QMargins(4, 28, 6, 8), QPoint(1500, 900), QPoint(1290, 764)},
    };
    for (const Case &c : cases) {
        const QRect r = clientAtStoredFrame(c.stored, client, c.margins, kArea);
        EXPECT_EQ(r.size(), client) << c.what;
        // What a window's pos() gives: the client area's top left less the frame.
        EXPECT_EQ(text(r.topLeft() - QPoint(c.margins.left(), c.margins.top())), text(c.frameAt)) << c.what;
    }
}

namespace {

// An amplifier window that takes its stored position as it is first shown,
// when the placement has already placed it.
class LateStoredWindow : public QWidget
{
public:
    explicit LateStoredWindow(const QPoint &stored) : m_stored(stored) { setObjectName(QStringLiteral("frmAmp_R")); }

protected:
    void showEvent(QShowEvent *event) override
    {
        placeFrameAt(this, m_stored);
        QWidget::showEvent(event);
    }

private:
    QPoint m_stored;
};

} // namespace

// Closed and opened again at the place it closed at, a window comes back
// exactly there, frame included, whether it takes the stored point before it
// is shown or while it is: it never climbs by a title bar.
TEST(WindowPlacement, AWindowReopenedAtItsClosingPlaceComesBackThere)
{
    install();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        // The first window of all, before any frame was measured: its frame
        // is found on the screen and the window follows it.
        QWidget first;
        first.setObjectName(QStringLiteral("frmGroup"));
        first.resize(250, 150);
        placeFrameAt(&first, QPoint(area.x() + 30, area.y() + 20));
        first.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(text(first.frameGeometry().topLeft()), text(QPoint(area.x() + 30, area.y() + 20)));
    }
    QWidget main;
    main.setObjectName(QStringLiteral("frmGroup"));
    main.setGeometry(area.x() + 10, area.y() + 40, 300, 200);
    setMainWindow(&main);
    main.show();
    // The rounds below tell a frame's top left from its client area's only
    // where the platform draws a frame; the placement's frame is the one
    // measured on the main window.
    const QMargins drawn = main.windowHandle() ? main.windowHandle()->frameMargins() : QMargins();
    ASSERT_FALSE(drawn.isNull()) << "the test needs a platform that draws frames";
    EXPECT_EQ(frameMargins(), drawn);

    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "stored while shown" : "stored before shown");
        QPoint place(area.x() + 107, area.y() + 68);
        for (int round = 0; round < 4; ++round) {
            std::unique_ptr<QWidget> w;
            if (late) {
                w = std::make_unique<LateStoredWindow>(place);
            } else {
                w = std::make_unique<QWidget>();
                w->setObjectName(QStringLiteral("frmAmp_R"));
                placeFrameAt(w.get(), place);
            }
            w->resize(250, 150);
            w->show();
            EXPECT_EQ(text(w->frameGeometry().topLeft()), text(place)) << "round " << round;
            // As the window saves its place when it closes.
            place = w->pos();
        }
        EXPECT_EQ(text(place), text(QPoint(area.x() + 107, area.y() + 68)));
    }

    // A window on the screen moves at once, its frame to the point.
    QWidget shown;
    shown.setObjectName(QStringLiteral("frmDspEqualizer"));
    shown.resize(200, 100);
    shown.show();
    placeFrameAt(&shown, QPoint(area.x() + 220, area.y() + 130));
    EXPECT_EQ(text(shown.pos()), text(QPoint(area.x() + 220, area.y() + 130)));
    setMainWindow(nullptr);
}
