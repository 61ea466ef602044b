/*
 * Grabs widgets into images and writes them as PNG files, either one widget alone or several
 * windows composed into one picture. A null widget becomes a null image, and a failed save becomes
 * an empty path, so callers need to check only the returned string.
 */
#include "Screenshot.h"

#include <QDir>
#include <QPainter>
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

QString saveScreenScreenshot(const QList<QWidget *> &windows, const QString &name)
{
    // The offscreen platform draws no frames: a plain bar stands for each.
    constexpr int bar = 22;
    // The smallest rectangle around all windows and their bars; null entries are skipped. It stays
    // empty when no window is left to draw.
    QRect area;
    for (QWidget *w : windows) {
        if (w)
            area |= w->geometry().adjusted(0, -bar, 0, 0);
    }
    if (area.isEmpty())
        return {};
    QImage screen(area.size(), QImage::Format_RGB32);
    screen.fill(QColor(58, 64, 72));
    QPainter p(&screen);
    for (QWidget *w : windows) {
        if (!w)
            continue;
        // Screen coordinates become picture coordinates: a lone 200x100 window at (100,50) gives
        // an area from (100,28), so it is drawn at (0,22) under its bar.
        const QPoint at = w->geometry().topLeft() - area.topLeft();
        const QRect title(at.x(), at.y() - bar, w->width(), bar);
        p.fillRect(title, QColor(32, 36, 42));
        p.setPen(QColor(230, 232, 236));
        p.drawText(title.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
        p.drawImage(at, render(w));
    }
    p.end();
    const QString path = QDir(screenshotDir()).filePath(name + QStringLiteral(".png"));
    return screen.save(path, "PNG") ? path : QString();
}

} // namespace testenv
