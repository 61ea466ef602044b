#pragma once
// The mouse as the operator moves it, for offscreen tests: the cursor moves
// (so what asks where the pointer is sees it there), and presses, moves and
// releases enter at the window under the cursor, so Qt routes them as it does
// on a desktop: to the widget under the pointer, or to the one that holds the
// press.
#include <QPoint>
#include <Qt>

class QWidget;

namespace testenv {

class Pointer
{
public:
    // Moves onto a point of a widget (its own pixels), with the buttons held.
    void moveTo(QWidget *w, QPoint local);
    void moveToGlobal(QPoint global);
    void press(Qt::MouseButton b = Qt::LeftButton);
    void release(Qt::MouseButton b = Qt::LeftButton);
    void click(Qt::MouseButton b = Qt::LeftButton);
    // Press, release, and a second press and release that Qt takes as a double click.
    void doubleClick(Qt::MouseButton b = Qt::LeftButton);
    QPoint global() const { return m_global; }

private:
    QPoint m_global;
};

} // namespace testenv
