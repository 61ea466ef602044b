#pragma once
// Members of the amplifier and output damping windows that the monitoring
// reaches by name, late-bound through Qt's meta-object system, as the windows
// are found: by the first six characters of their objectName ("frmAmp",
// "frmOut") in the open-window registry. A window takes part by declaring
//   amplifier windows:  Q_PROPERTY(qint16 AmpInterf_IdDevice ...)
//                       Q_INVOKABLE void AmpInterf_ClearList()
//                       Q_INVOKABLE void AmpInterf_addEvent(const QString &text,
//                                           const QString &dateText, qint16 type)
//   damping windows:    Q_PROPERTY(qint16 AmplifierId ...), Q_PROPERTY(qint16 Channel ...)
//                       Q_INVOKABLE void SetZOut(double ohms)
// A member a window lacks is skipped (false), as a failing late-bound call was.
// The program's own amplifier windows are reached through their C++
// interface (AmpInterf) first.
#include <QString>
#include <QtGlobal>

#include <optional>

class QWidget;

namespace ampwindow {

// The window's kind: the first six characters of its name, with case.
bool hasKind(const QWidget *window, const char *kind);

// A 16-bit property of the window; nothing when it has none.
std::optional<qint16> shortProperty(const QWidget *window, const char *name);

bool clearList(QWidget *window);
bool addEvent(QWidget *window, const QString &text, const QString &dateText, qint16 type);
bool setZOut(QWidget *window, double ohms);

} // namespace ampwindow
