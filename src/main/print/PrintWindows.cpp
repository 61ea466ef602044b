/*
 * Puts key filters on print windows and delays the deletion of discarded ones. While g_holds is
 * above zero, discard queues windows in g_pending; the end of the last hold passes them to
 * deleteLater.
 */
#include "PrintWindows.h"

#include "OpenWindows.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace printwindows {
namespace {
int g_holds = 0;
QList<QPointer<QWidget>> g_pending;
} // namespace

void previewKeys(QWidget *window, QObject *filter)
{
    window->installEventFilter(filter);
    // The search covers nested children but only those that exist now, so call this after building
    // the controls.
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->installEventFilter(filter);
}

void discard(QWidget *window)
{
    platform::OpenWindows::remove(window);
    window->hide();
    if (g_holds > 0)
        g_pending.append(window);
    else
        window->deleteLater();
}

DeletionHold::DeletionHold()
{
    ++g_holds;
}

DeletionHold::~DeletionHold()
{
    if (--g_holds > 0)
        return;
    const QList<QPointer<QWidget>> pending = std::exchange(g_pending, {});
    for (const QPointer<QWidget> &w : pending)
        if (w)
            w->deleteLater();
}

} // namespace printwindows
