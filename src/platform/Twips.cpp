/*
 * Converts pixels to twips and back by a per-axis factor, 1440 over the screen's dots per inch,
 * looked up afresh on each call.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace platform {
namespace {

QScreen *screenOf(const QWidget *window)
{
    if (window && window->screen())
        return window->screen();
    // Without a GUI application no primary screen is asked for, and dpi() falls back to 96.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::primaryScreen();
    return nullptr;
}

double dpi(const QWidget *window, bool horizontal)
{
    const QScreen *s = screenOf(window);
    const double d = s ? (horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY()) : 96.0;
    // Zero here would make the twips factor infinite.
    return d > 0 ? d : 96.0;
}

qint32 toTwips(int pixels, double perPixel)
{
    return static_cast<qint32>(std::nearbyint(pixels * perPixel));
}

int toPixels(qint32 twips, double perPixel)
{
    // At 120 dpi (12 twips per pixel) 30 twips are 2.5 pixels and give 2, while 42 are 3.5 and
    // give 4.
    return static_cast<int>(std::nearbyint(twips / perPixel));
}

} // namespace

double twipsPerPixelX(const QWidget *window) { return 1440.0 / dpi(window, true); }
double twipsPerPixelY(const QWidget *window) { return 1440.0 / dpi(window, false); }

qint32 pixelsToTwipsX(int pixels, const QWidget *window) { return toTwips(pixels, twipsPerPixelX(window)); }
qint32 pixelsToTwipsY(int pixels, const QWidget *window) { return toTwips(pixels, twipsPerPixelY(window)); }
int twipsToPixelsX(qint32 twips, const QWidget *window) { return toPixels(twips, twipsPerPixelX(window)); }
int twipsToPixelsY(qint32 twips, const QWidget *window) { return toPixels(twips, twipsPerPixelY(window)); }

} // namespace platform
