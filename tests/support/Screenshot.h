#pragma once
// Pictures of widgets for a person to look at: every GUI test can render a
// control in its main states into <build>/screenshots/<name>.png.
#include <QImage>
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

} // namespace testenv
