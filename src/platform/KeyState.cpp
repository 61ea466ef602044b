#include "KeyState.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>

namespace platform {
namespace {

// Sees key events on their way to any of the program's widgets; it never
// consumes one, so the widget with the focus still gets its Page Up.
class KeyWatcher : public QObject
{
public:
    QSet<int> down;
    QSet<int> pressed;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto *k = static_cast<QKeyEvent *>(event);
            // A key event may pass several widgets on its way up; a set takes it once.
            if (!k->isAutoRepeat() && watched->isWidgetType()) {
                if (event->type() == QEvent::KeyPress) {
                    down.insert(k->key());
                    pressed.insert(k->key());
                } else {
                    down.remove(k->key());
                }
            }
        }
        return false;
    }
};

KeyWatcher *watcher()
{
    static QPointer<KeyWatcher> w;
    if (!w && QCoreApplication::instance()) {
        w = new KeyWatcher;
        w->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(w);
    }
    return w;
}

} // namespace

bool KeyState::pressedSinceLastAsk(Qt::Key key)
{
    KeyWatcher *w = watcher();
    if (!w)
        return false;
    const bool was = w->pressed.remove(key);
    return was || w->down.contains(key);
}

} // namespace platform
