#include "Screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace testenv {

QString screenshotDir()
{
#ifdef CORVANTA_SCREENSHOT_DIR
    const QString dir = QStringLiteral(CORVANTA_SCREENSHOT_DIR);
#else
    const QString dir = QDir::current().filePath(QStringLiteral("screenshots"));
#endif
    QDir().mkpath(dir);
    return dir;
}

QImage render(QWidget *widget)
{
    return widget ? widget->grab().toImage() : QImage();
}

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QImage img = render(widget);
    if (img.isNull())
        return {};
    const QString path = QDir(screenshotDir()).filePath(name + QStringLiteral(".png"));
    return img.save(path, "PNG") ? path : QString();
}

} // namespace testenv
