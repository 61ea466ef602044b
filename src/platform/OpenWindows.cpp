#include "OpenWindows.h"

#include <QCoreApplication>
#include <QPixmapCache>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace platform {
namespace {

std::vector<QPointer<QWidget>> &windows()
{
    static std::vector<QPointer<QWidget>> list;
    return list;
}

// The style keeps the pixmaps it drew (button faces, frames, combo boxes) in
// the application's pixmap cache, keyed by the palette they were drawn with.
// Our windows give their controls palettes of their own, so each new window
// draws under new keys and a closed window's pixmaps are never asked for
// again: left alone, every open and close added to the cache until its limit
// (10 MB). Once a window has left, the cache is emptied (once, after the
// events under way): the windows still open draw theirs again on their next
// paint.
void forgetStylePixmaps()
{
    // The application the emptying is queued on; a call queued on one that
    // has gone since never runs.
    static QPointer<QCoreApplication> queuedOn;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || queuedOn == app)
        return;
    queuedOn = app;
    QMetaObject::invokeMethod(
        app,
        [] {
            queuedOn = nullptr;
            QPixmapCache::clear();
        },
        Qt::QueuedConnection);
}

void prune()
{
    auto &l = windows();
    const auto gone = std::remove_if(l.begin(), l.end(), [](const QPointer<QWidget> &p) { return p.isNull(); });
    if (gone == l.end())
        return;
    l.erase(gone, l.end());
    forgetStylePixmaps();
}

} // namespace

void OpenWindows::add(QWidget *window)
{
    if (!window || contains(window))
        return;
    windows().emplace_back(window);
}

void OpenWindows::remove(QWidget *window)
{
    auto &l = windows();
    const auto gone = std::remove_if(l.begin(), l.end(),
                                     [window](const QPointer<QWidget> &p) { return p.isNull() || p.data() == window; });
    if (gone == l.end())
        return;
    l.erase(gone, l.end());
    forgetStylePixmaps();
}

bool OpenWindows::contains(const QWidget *window)
{
    prune();
    const auto &l = windows();
    return std::any_of(l.begin(), l.end(), [window](const QPointer<QWidget> &p) { return p.data() == window; });
}

QList<QWidget *> OpenWindows::list()
{
    prune();
    QList<QWidget *> out;
    for (const QPointer<QWidget> &p : windows())
        out.append(p.data());
    return out;
}

} // namespace platform
