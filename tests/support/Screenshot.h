#pragma once
// Pictures of widgets for a person to look at: every GUI test can render a
// control in its main states into <build>/screenshots/<name>.png.
#include <QImage>
#include <QList>
#include <QString>

class QWidget;

namespace testenv {

// The folder the pictures go to (created on demand).
QString screenshotDir();

// Renders the widget (and its children) and saves it; returns the file path,
// or an empty string when nothing could be written.
QString saveScreenshot(QWidget *widget, const QString &name);

// Renders the widget into an image without saving it.
QImage render(QWidget *widget);

// Renders several top-level windows as they lie on the screen, the later ones
// over the earlier, each under a title bar with its caption, and saves the
// picture; returns the file path, or an empty string when nothing could be
// written.
QString saveScreenScreenshot(const QList<QWidget *> &windows, const QString &name);

} // namespace testenv
