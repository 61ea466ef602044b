#pragma once
// What the toolkit would keep of a window for as long as the program runs:
// two records of its own that it fills as windows come and go but never
// empties for some of them. Operators open and close windows all day, for
// weeks; each of these is small, and each grew without end.
//
// The style sheet's caches. The style sheet keeps what it worked out for each
// widget (its rules, what it draws with) under the widget's address, and
// forgets a widget when it is destroyed, but only a widget it styles itself.
// The widgets it styles through another one (the viewport of a list or tree,
// the edit field of a combo box or spin box, a combo box's popup frame) are
// entered when they are drawn and never forgotten: each list a window drew on
// a background of its sheet left about a kilobyte behind.
//
// The focus link. Each time a window becomes the active one, the toolkit
// links it to the application so that the application follows the focus
// inside it, and it undoes the link when the window loses that place. A
// window that closes while active, with another taking its place, keeps its
// link; shown again it is linked once more. A dialog that lives on between
// openings (as the TAVO editors do) gathered one more link with every opening.
#include <QObject>

class QWidget;

namespace widgets {

// Just before `window` is deleted: each widget in it that the style sheet
// styles through another one is given a sheet of its own that says nothing.
// The style sheet then drops what it held for the widget, takes it as one it
// styles, and forgets it with it. The window is no longer shown by then, so
// nothing changes on the screen.
void leaveStyleSheetCaches(QWidget *window);

// As `window` is shown and is not the active window: the links it kept from
// earlier openings are undone. It is linked again when it becomes active,
// and a window that is not active needs none.
void dropStaleFocusLinks(QWidget *window);

// Disconnects a connection made by name (SIGNAL/SLOT) to a slot that is no
// part of the toolkit's promise (a private one): only when the sender has that
// signal and the receiver that slot; otherwise nothing happens and nothing is
// printed, since a toolkit without the slot has no such connection to undo.
// Signatures as written in SIGNAL()/SLOT(), without their codes. True when a
// connection was undone.
bool disconnectIfPresent(const QObject *sender, const char *signal, const QObject *receiver, const char *slot);

// Watches the application's windows: deleted later (closed with
// delete-on-close) or shown, they have the above done. Installed once for
// each application object.
void watchWindowLeftovers();

} // namespace widgets
