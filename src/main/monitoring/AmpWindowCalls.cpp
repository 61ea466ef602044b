/*
 * Lets the monitoring call windows it holds only as QWidget pointers. The list calls try the
 * AmpInterf cast first; when it fails they look the member up by name in the meta-object, as
 * setZOut does from the start, and invoke it directly in the caller's thread. A null window yields
 * false or no value.
 */
#include "AmpWindowCalls.h"

#include "amp/AmpInterf.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QVariant>
#include <QWidget>

namespace ampwindow {
namespace {

// Asked first, so that a window without the member is skipped quietly.
bool hasMethod(const QWidget *window, const char *name)
{
    if (!window)
        return false;
    const QMetaObject *meta = window->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        if (meta->method(i).name() == name)
            return true;
    }
    return false;
}

} // namespace

bool hasKind(const QWidget *window, const char *kind)
{
    return window && window->objectName().left(6) == QLatin1String(kind);
}

std::optional<qint16> shortProperty(const QWidget *window, const char *name)
{
    if (!window)
        return std::nullopt;
    const QVariant value = window->property(name);
    bool ok = false;
    const int number = value.toInt(&ok);
    // The range is checked on the wider int: 40000 is refused here, while the cast alone would
    // turn it into -25536.
    if (!value.isValid() || !ok || number < -32768 || number > 32767)
        return std::nullopt;
    return static_cast<qint16>(number);
}

bool clearList(QWidget *window)
{
    if (auto *a = dynamic_cast<AmpInterf *>(window)) {
        a->AmpInterf_ClearList();
        return true;
    }
    return hasMethod(window, "AmpInterf_ClearList")
        && QMetaObject::invokeMethod(window, "AmpInterf_ClearList", Qt::DirectConnection);
}

bool addEvent(QWidget *window, const QString &text, const QString &dateText, qint16 type)
{
    if (auto *a = dynamic_cast<AmpInterf *>(window)) {
        a->AmpInterf_addEvent(text, dateText, type);
        return true;
    }
    // The argument types must match the window's declaration, otherwise invokeMethod finds no such
    // member and returns false.
    return hasMethod(window, "AmpInterf_addEvent")
        && QMetaObject::invokeMethod(window, "AmpInterf_addEvent", Qt::DirectConnection, Q_ARG(QString, text),
                                     Q_ARG(QString, dateText), Q_ARG(qint16, type));
}

bool setZOut(QWidget *window, double ohms)
{
    return hasMethod(window, "SetZOut") && QMetaObject::invokeMethod(window, "SetZOut", Qt::DirectConnection, Q_ARG(double, ohms));
}

} // namespace ampwindow
