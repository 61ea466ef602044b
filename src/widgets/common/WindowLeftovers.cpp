/*
 * An event filter on the application catches windows as they are shown or about to be deleted, and
 * clears what Qt would keep of them. Deletion leads to the style sheet caches, showing to the
 * focus links. Both cleanups can also be called directly and do nothing for a null window.
 */
#include "WindowLeftovers.h"

#include <QApplication>
#include <QEvent>
#include <QMetaMethod>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace widgets {
namespace {

// Nothing in it, but not empty: a widget with a sheet of its own is one the
// style sheet styles itself.
const QString kOwnSheet = QStringLiteral("/* */");

// The style sheet's style is a private class of Qt, so it can be recognised only by its class
// name.
bool drawnUnderStyleSheet(const QWidget *w)
{
    const QStyle *style = w->style();
    return style && style->inherits("QStyleSheetStyle");
}

class Watcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // The filter runs before the window itself receives the event, so at DeferredDelete its
        // child widgets still exist and can be visited.
        if ((type == QEvent::DeferredDelete || type == QEvent::Show) && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow()) {
                if (type == QEvent::DeferredDelete)
                    leaveStyleSheetCaches(w);
                else
                    dropStaleFocusLinks(w);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void leaveStyleSheetCaches(QWidget *window)
{
    if (!window)
        return;
    // Guarded pointers, because setting a sheet sends events whose handlers may delete other
    // widgets in the list; those turn null and are skipped.
    QList<QPointer<QWidget>> widgets;
    widgets.append(window);
    for (QWidget *w : window->findChildren<QWidget *>())
        widgets.append(w);
    for (const QPointer<QWidget> &w : widgets) {
        // The style sheet marks a widget it styles itself when it first takes
        // it on; those it forgets with the widget.
        if (!w || w->testAttribute(Qt::WA_StyleSheet) || !w->styleSheet().isEmpty() || !drawnUnderStyleSheet(w))
            continue;
        w->setStyleSheet(kOwnSheet);
    }
}

void dropStaleFocusLinks(QWidget *window)
{
    QWindow *handle = window ? window->windowHandle() : nullptr;
    // The active window's link is in use and must stay, or the application would stop following
    // the focus inside it.
    if (!handle || handle == QGuiApplication::focusWindow() || !qApp)
        return;
    disconnectIfPresent(handle, "focusObjectChanged(QObject*)", qApp, "_q_updateFocusObject(QObject*)");
}

bool disconnectIfPresent(const QObject *sender, const char *signal, const QObject *receiver, const char *slot)
{
    if (!sender || !receiver)
        return false;
    const QMetaObject *from = sender->metaObject();
    const QMetaObject *to = receiver->metaObject();
    // The lookup compares signatures as text, so spacing is normalised first; an unknown name
    // gives -1.
    const int signalIndex = from->indexOfSignal(QMetaObject::normalizedSignature(signal).constData());
    const int slotIndex = to->indexOfSlot(QMetaObject::normalizedSignature(slot).constData());
    if (signalIndex < 0 || slotIndex < 0)
        return false;
    // One call breaks all duplicates of the connection, so links gathered over several openings go
    // together.
    return QObject::disconnect(sender, from->method(signalIndex), receiver, to->method(slotIndex));
}

void watchWindowLeftovers()
{
    // The watcher is a child of the application and dies with it. The pointer then turns null, so
    // a later application object gets a watcher of its own, while a repeated call for the same one
    // adds nothing.
    static QPointer<Watcher> watcher;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || watcher)
        return;
    watcher = new Watcher(app);
    app->installEventFilter(watcher);
}

} // namespace widgets
