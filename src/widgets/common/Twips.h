#pragma once
// Every position and size of the user interface is designed in twips (1/1440
// inch). Models keep twips; widgets convert to pixels here, at the edge, at the
// screen's logical resolution. Rectangles convert their edges, not their sizes,
// so that shapes that touch in twips still touch on screen.
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace twips {

constexpr double PerInch = 1440.0;

// Logical dots per inch of the primary screen (96 without a screen).
double dpiX();
double dpiY();
// Twips in one pixel (15 at 96 dpi).
double perPixelX();
double perPixelY();

// Twips to whole pixels (halves to even) and back.
int toPixelsX(double tw);
int toPixelsY(double tw);
double fromPixelsX(double px);
double fromPixelsY(double px);

QPoint toPixels(const QPointF &tw);
QRect toPixels(const QRectF &tw);
QSize toPixels(const QSizeF &tw);
QPointF fromPixels(const QPointF &px);
QSizeF fromPixels(const QSize &px);

// Points (1/72 inch) to twips, for text placed by twips.
constexpr double fromPoints(double pt) { return pt * 20.0; }

// Fixes the resolution instead of asking the screen (0 asks the screen again).
void setDpiOverride(double dpi);

} // namespace twips
