#pragma once
// Where the program's windows open. Every top-level window is placed once, as
// it is first shown, by one rule for the whole program:
//   - a window marked for the screen (the login, the wait window) opens in
//     the middle of the screen;
//   - a window that took a stored position (the layout store) keeps it: its
//     frame's top left, title bar included, lies where the stored point says,
//     which is what a window's x() and y() give when it closes; it is kept
//     on the screen that holds that point (the nearest screen when none
//     does any more), whichever screen the window was on before;
//   - a dialog opens centred on the window that opened it;
//   - an amplifier window opens beside the main window, or cascaded over it
//     when there is no room beside it;
//   - any other window keeps the place its code gave it, or opens over the
//     main window.
// Whatever the rule, the whole window, frame and title bar included, ends up
// inside the screen's available area (a window larger than the area is made
// smaller where it allows), so that its title bar can always be grabbed.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace platform::placement {

enum class Anchor {
    Automatic, // by the kind of window (see above)
    Screen,    // centred on the screen
    Stored,    // a stored position: kept, only brought inside the screen holding it
};

// Marks a window before it is first shown.
void setAnchor(QWidget *window, Anchor anchor);
// A stored position: the top left of the window's frame, title bar included
// (a window's pos() once on the screen). Before the window is first shown it
// is kept for then; afterwards the window moves there at once. Either way the
// window ends up inside the screen.
void placeFrameAt(QWidget *window, const QPoint &frameTopLeft);
// Where a window's frame has its top left now, as the window system has it:
// the point to store for placeFrameAt. A window's pos() can lag: it takes the
// frame from the last move Qt handled, and a window framed by the window
// manager after that, without moving, gives its client area's corner.
QPoint framePosition(const QWidget *window);
// The main window, which amplifier and parentless windows open against.
void setMainWindow(QWidget *window);

// Applies the rule to every top-level window of the application from now on.
void install();
// Places one window now, by the rule (install() does this on the first show).
void place(QWidget *window);

// ---- the geometry, for the rule and its tests -------------------------------

// The frame rectangle moved (and, when larger, cut down) to lie inside area.
QRect fitInside(const QRect &frame, const QRect &area);
// A frame of that size centred on `over`, then fitted inside area.
QRect centredOn(const QSize &frame, const QRect &over, const QRect &area);
// The frame of the n-th window opened against the main window's frame:
// beside it on the right or the left when the area has room there, otherwise
// cascaded over it, n steps down and to the right.
QRect besideOrCascaded(const QSize &frame, const QRect &main, const QRect &area, int n);

// The client area of a window whose frame, of these margins, has its top left
// at a stored point, brought inside area with the frame.
QRect clientAtStoredFrame(const QPoint &frameTopLeft, const QSize &client, const QMargins &margins,
                          const QRect &area);

// The frame around a window's client area as the window manager draws it;
// until a framed window has been seen, a usual title bar and border.
QMargins frameMargins();

} // namespace platform::placement
