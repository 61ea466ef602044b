/*
 * Converts between twips and pixels at a resolution looked up on each call, so a new override or
 * screen setting shows in the next conversion. The conversions share one path, through the twips
 * per pixel to screenDpi, and only the direction to pixels rounds.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace twips {
namespace {

double g_override = 0.0;

double screenDpi(bool horizontal)
{
    if (g_override > 0.0)
        return g_override;
    // The cast gives null without an application or with a console one, where there is no screen
    // to ask.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *s = QGuiApplication::primaryScreen()) {
            const double dpi = horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
            if (dpi > 0.0)
                return dpi;
        }
    }
    return 96.0;
}

// Under the default rounding mode, 22.5 twips at 96 dpi (1.5 pixels) and 37.5 twips (2.5 pixels)
// both give 2.
int round(double v) { return static_cast<int>(std::nearbyint(v)); }

} // namespace

double dpiX() { return screenDpi(true); }
double dpiY() { return screenDpi(false); }
double perPixelX() { return PerInch / dpiX(); }
double perPixelY() { return PerInch / dpiY(); }

int toPixelsX(double tw) { return round(tw / perPixelX()); }
int toPixelsY(double tw) { return round(tw / perPixelY()); }
double fromPixelsX(double px) { return px * perPixelX(); }
double fromPixelsY(double px) { return px * perPixelY(); }

QPoint toPixels(const QPointF &tw) { return {toPixelsX(tw.x()), toPixelsY(tw.y())}; }

QRect toPixels(const QRectF &tw)
{
    const int left = toPixelsX(tw.left());
    const int top = toPixelsY(tw.top());
    // At 96 dpi, left 7 and width 16 put the edges at pixels 0 and 2, so the width is 2, though 16
    // twips alone round to 1.
    const int right = toPixelsX(tw.left() + tw.width());
    const int bottom = toPixelsY(tw.top() + tw.height());
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

QSize toPixels(const QSizeF &tw) { return {toPixelsX(tw.width()), toPixelsY(tw.height())}; }
QPointF fromPixels(const QPointF &px) { return {fromPixelsX(px.x()), fromPixelsY(px.y())}; }
QSizeF fromPixels(const QSize &px) { return {fromPixelsX(px.width()), fromPixelsY(px.height())}; }

void setDpiOverride(double dpi) { g_override = dpi > 0.0 ? dpi : 0.0; }

} // namespace twips
