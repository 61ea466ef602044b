#include "Pointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testenv {
namespace {

// Takes a release that has no window left to go to.
class Sink : public QWidget
{
protected:
    void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }
};

QWindow *windowAt(QPoint global)
{
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->geometry().contains(global))
            return w;
    return nullptr;
}

} // namespace

void Pointer::moveTo(QWidget *w, QPoint local) { moveToGlobal(w->mapToGlobal(local)); }

void Pointer::moveToGlobal(QPoint global)
{
    m_global = global;
    QCursor::setPos(global);
    if (QWindow *win = windowAt(global))
        QTest::mouseMove(win, win->mapFromGlobal(global));
    QCoreApplication::processEvents();
}

void Pointer::press(Qt::MouseButton b)
{
    if (QWindow *win = windowAt(m_global))
        QTest::mousePress(win, b, {}, win->mapFromGlobal(m_global));
}

void Pointer::release(Qt::MouseButton b)
{
    if (QWindow *win = windowAt(m_global)) {
        QTest::mouseRelease(win, b, {}, win->mapFromGlobal(m_global));
        return;
    }
    // The window went away under the pointer: the button still comes up, so
    // that later presses do not carry it.
    Sink sink;
    QTest::mouseRelease(&sink, b);
}

void Pointer::click(Qt::MouseButton b)
{
    press(b);
    release(b);
}

void Pointer::doubleClick(Qt::MouseButton b)
{
    if (QWindow *win = windowAt(m_global))
        QTest::mouseDClick(win, b, {}, win->mapFromGlobal(m_global));
}

} // namespace testenv
