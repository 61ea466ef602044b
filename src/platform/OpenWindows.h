#pragma once
// The program's open top-level windows in the order they were loaded: the list
// that windows are looked up and cycled through by name. A window adds itself
// when it is created (hidden windows count as loaded) and leaves when it is
// unloaded: explicitly with remove(), or at the latest when it is destroyed.
// Windows are identified by their objectName (their class name, "frmGroup").
#include <QList>
#include <QWidget>

namespace platform {

class OpenWindows
{
public:
    // Appends the window once; adding it again keeps its place.
    static void add(QWidget *window);
    static void remove(QWidget *window);
    static bool contains(const QWidget *window);
    // The live windows, in load order, indexed from 0.
    static QList<QWidget *> list();
};

} // namespace platform
