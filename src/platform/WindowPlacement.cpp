#include "WindowPlacement.h"

#include "OpenWindows.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform::placement {
namespace {

const char *const kAnchor = "placementAnchor";
const char *const kPlaced = "placementDone";
const char *const kStoredFrame = "placementStoredFrame";
const char *const kFrameTarget = "placementFrameTarget";
const char *const kArea = "placementArea";
// Cascaded windows step by about a title bar.
constexpr int kCascadeStep = 28;

QPointer<QWidget> &mainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

QMargins &knownFrame()
{
    // Until a window manager's frame has been measured: a title bar and a thin
    // border, as most window managers draw them.
    static QMargins margins(4, 28, 4, 4);
    return margins;
}

Anchor anchorOf(const QWidget *w)
{
    const QVariant v = w->property(kAnchor);
    return v.isValid() ? static_cast<Anchor>(v.toInt()) : Anchor::Automatic;
}

bool isDialog(const QWidget *w)
{
    const Qt::WindowType type = w->windowType();
    return qobject_cast<const QDialog *>(w) || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
}

bool isAmplifierWindow(const QWidget *w)
{
    return w->objectName().startsWith(QLatin1String("frmAmp"));
}

// The screen the window will be on: the one of the window it opens against,
// else the one it is on, else the primary one.
QRect areaFor(const QWidget *w, const QWidget *against)
{
    QScreen *screen = nullptr;
    if (against && against->screen())
        screen = against->screen();
    if (!screen)
        screen = w->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The screen that holds a stored point, whichever screen the window is on
// now; for a point no screen holds (a screen unplugged since it was stored),
// the nearest one.
QRect areaHolding(const QPoint &p, const QWidget *w)
{
    QScreen *nearest = nullptr;
    qint64 nearestDistance = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const qint64 dx = p.x() < g.left() ? g.left() - p.x() : std::max(0, p.x() - g.right());
        const qint64 dy = p.y() < g.top() ? g.top() - p.y() : std::max(0, p.y() - g.bottom());
        const qint64 distance = dx * dx + dy * dy;
        if (!nearest || distance < nearestDistance) {
            nearest = screen;
            nearestDistance = distance;
        }
    }
    return nearest ? nearest->availableGeometry() : areaFor(w, nullptr);
}

QMargins marginsOf(const QWidget *w)
{
    // A frameless window has no frame to allow for.
    if (w->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    const QWindow *handle = w->windowHandle();
    if (handle && handle->isVisible()) {
        const QMargins m = handle->frameMargins();
        if (!m.isNull()) {
            knownFrame() = m;
            return m;
        }
    }
    return knownFrame();
}

// Measures the frame on the main window once it is on the screen: the
// windows still to be shown get the same.
void measureFrame()
{
    if (const QWidget *main = mainWindow(); main && main->isVisible())
        marginsOf(main);
}

QRect frameOf(const QWidget *w)
{
    return w->geometry().marginsAdded(marginsOf(w));
}

// The other windows of the kind already open against the main window.
int amplifierWindowsOpen(const QWidget *except)
{
    int n = 0;
    for (QWidget *other : QApplication::topLevelWidgets()) {
        if (other != except && other->isVisible() && isAmplifierWindow(other))
            ++n;
    }
    return n;
}

QWidget *ownerOf(const QWidget *w)
{
    if (QWidget *parent = w->parentWidget()) {
        if (QWidget *top = parent->window(); top && top->isVisible())
            return top;
    }
    QWidget *active = QApplication::activeWindow();
    if (active && active != w && active->isVisible())
        return active;
    QWidget *main = mainWindow();
    return main && main != w && main->isVisible() ? main : nullptr;
}

// Windows placed before the window manager had drawn their frame: the frame
// they were placed with was the one last measured, or a guess.
QList<QPointer<QWidget>> &awaitingFrame()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// Once the window manager has framed the window, its own margins put the
// frame's top left exactly on a stored point, and keep the whole frame inside
// the area it was placed in, should they differ from the ones the window was
// placed with (a window of another kind, or none measured yet: a frame one
// pixel taller than the guess left the main window's bottom edge below a
// 1280x800 screen). False while the window has no frame yet.
bool settleOnFrame(QWidget *w)
{
    const QWindow *handle = w->windowHandle();
    const QMargins real = handle ? handle->frameMargins() : QMargins();
    if (real.isNull())
        return false;
    knownFrame() = real;
    QRect client = w->geometry();
    const QVariant target = w->property(kFrameTarget);
    if (target.isValid())
        client.moveTopLeft(target.toPoint() + QPoint(real.left(), real.top()));
    const QVariant area = w->property(kArea);
    if (area.isValid()) {
        QRect frame = fitInside(client.marginsAdded(real), area.toRect());
        client = frame.marginsRemoved(real);
        client.setSize(client.size().expandedTo(w->minimumSize()));
    }
    if (client != w->geometry())
        w->setGeometry(client);
    return true;
}

class Placer : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && !w->property(kPlaced).toBool())
                place(w);
        } else if (event->type() == QEvent::Resize && watched->isWidgetType()) {
            // A window that sizes itself in its own show handling (a message
            // box lays its text out there) was placed at the size it had
            // before: placed again at its real size before it reaches the
            // screen.
            auto *w = static_cast<QWidget *>(watched);
            const QWindow *handle = w->windowHandle();
            if (w->isWindow() && w->property(kPlaced).toBool() && !(handle && handle->isVisible())) {
                w->setProperty(kPlaced, false);
                place(w);
            }
        } else if (event->type() == QEvent::Expose && !awaitingFrame().isEmpty()) {
            // A window is exposed once it is on the screen, its frame drawn.
            QList<QPointer<QWidget>> &waiting = awaitingFrame();
            for (qsizetype i = waiting.size() - 1; i >= 0; --i) {
                QWidget *w = waiting.at(i);
                if (!w)
                    waiting.removeAt(i);
                else if (w->windowHandle() == watched && w->isVisible() && settleOnFrame(w))
                    waiting.removeAt(i);
            }
        }
        return false;
    }
};

} // namespace

void setAnchor(QWidget *window, Anchor anchor)
{
    if (window)
        window->setProperty(kAnchor, static_cast<int>(anchor));
}

void placeFrameAt(QWidget *window, const QPoint &frameTopLeft)
{
    if (!window)
        return;
    setAnchor(window, Anchor::Stored);
    window->setProperty(kStoredFrame, frameTopLeft);
    // A window on the screen already, or placed already (one that takes its
    // stored position while it is first shown), moves now, by the same rule.
    if (window->isVisible() || window->property(kPlaced).toBool()) {
        window->setProperty(kPlaced, false);
        place(window);
        return;
    }
    // Before its native window exists, Qt takes a move as the frame's place
    // too; the rule refines it as the window is first shown.
    window->move(frameTopLeft);
}

QPoint framePosition(const QWidget *window)
{
    if (!window)
        return {};
    if (!window->isWindow() || window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return window->pos();
    const QWindow *handle = window->windowHandle();
    if (handle && handle->isVisible()) {
        const QMargins m = handle->frameMargins();
        if (!m.isNull())
            return window->geometry().topLeft() - QPoint(m.left(), m.top());
    }
    return window->pos();
}

void setMainWindow(QWidget *window)
{
    mainWindow() = window;
}

void install()
{
    static QPointer<Placer> placer;
    if (placer || !qApp)
        return;
    placer = new Placer(qApp);
    qApp->installEventFilter(placer);
}

void place(QWidget *w)
{
    if (!w || !w->isWindow())
        return;
    const Qt::WindowType type = w->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
        return;
    if (w->isMaximized() || w->isFullScreen() || w->isMinimized())
        return;
    w->setProperty(kPlaced, true);

    measureFrame();
    const QMargins margins = marginsOf(w);
    const QRect frame = frameOf(w);
    QWidget *main = mainWindow();
    QRect target;
    QRect area;
    switch (anchorOf(w)) {
    case Anchor::Screen:
        area = areaFor(w, nullptr);
        target = centredOn(frame.size(), area, area);
        break;
    case Anchor::Stored: {
        const QVariant stored = w->property(kStoredFrame);
        const QPoint at = stored.isValid() ? stored.toPoint() : frame.topLeft();
        area = areaHolding(at, w);
        target = clientAtStoredFrame(at, w->size(), margins, area).marginsAdded(margins);
        break;
    }
    case Anchor::Automatic:
        if (isDialog(w) && !isAmplifierWindow(w)) {
            QWidget *owner = ownerOf(w);
            area = areaFor(w, owner);
            target = centredOn(frame.size(), owner ? frameOf(owner) : area, area);
        } else if (isAmplifierWindow(w) && main && main != w && main->isVisible()) {
            area = areaFor(w, main);
            target = besideOrCascaded(frame.size(), frameOf(main), area, amplifierWindowsOpen(w));
        } else if (w->testAttribute(Qt::WA_Moved) || !main || main == w || !main->isVisible()) {
            area = areaFor(w, nullptr);
            target = fitInside(frame, area);
        } else {
            area = areaFor(w, main);
            target = centredOn(frame.size(), frameOf(main), area);
        }
        break;
    }
    // The client area is what is set: a move() of a window that exists but is
    // not yet on the screen places its client area, not its frame, where it
    // is told (X11), which put every title bar a frame's height higher than
    // meant, and above the screen for a window at its top.
    QRect client = target.marginsRemoved(margins);
    client.setSize(client.size().expandedTo(w->minimumSize()));
    w->setGeometry(client);
    w->setProperty(kArea, area);
    if (anchorOf(w) == Anchor::Stored)
        w->setProperty(kFrameTarget, target.topLeft());
    else
        w->setProperty(kFrameTarget, QVariant());
    if (w->windowFlags().testFlag(Qt::FramelessWindowHint))
        return;
    const QPointer<QWidget> guarded(w);
    if (!settleOnFrame(w) && !awaitingFrame().contains(guarded))
        awaitingFrame().append(guarded);
}

QRect fitInside(const QRect &frame, const QRect &area)
{
    QRect r = frame;
    if (r.width() > area.width())
        r.setWidth(area.width());
    if (r.height() > area.height())
        r.setHeight(area.height());
    // The right and bottom edges first, then the left and top ones: when
    // something must stay off the screen it is the far side, never the title
    // bar.
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

QRect centredOn(const QSize &frame, const QRect &over, const QRect &area)
{
    QRect r(QPoint(0, 0), frame);
    r.moveCenter(over.center());
    return fitInside(r, area);
}

QRect besideOrCascaded(const QSize &frame, const QRect &main, const QRect &area, int n)
{
    const int step = kCascadeStep * std::max(0, n);
    QRect r(QPoint(0, 0), frame);
    if (area.right() - main.right() >= frame.width()) {
        r.moveTopLeft(QPoint(main.right() + 1, main.top() + step));
    } else if (main.left() - area.left() >= frame.width()) {
        r.moveTopRight(QPoint(main.left() - 1, main.top() + step));
    } else {
        // Over the main window: the first one a step in, so that the main
        // window's title stays in sight, each next one a step further.
        r.moveTopLeft(main.topLeft() + QPoint(kCascadeStep + step, kCascadeStep + step));
        // A cascade that would run off the screen starts again at the top.
        if (r.bottom() > area.bottom() || r.right() > area.right())
            r.moveTopLeft(main.topLeft() + QPoint(kCascadeStep, kCascadeStep));
    }
    return fitInside(r, area);
}

QRect clientAtStoredFrame(const QPoint &frameTopLeft, const QSize &client, const QMargins &margins,
                          const QRect &area)
{
    const QRect frame = QRect(QPoint(0, 0), client).marginsAdded(margins);
    return fitInside(QRect(frameTopLeft, frame.size()), area).marginsRemoved(margins);
}

QMargins frameMargins()
{
    measureFrame();
    return knownFrame();
}

} // namespace platform::placement
