#pragma once
// Lamp pictures drawn in code, standing in for the bitmaps of the original
// panels: a round lamp in a dark bezel that fills its box, so it needs no
// transparent colour.
#include <QColor>
#include <QImage>
#include <QSize>

namespace widgets {

// Lamp colours used across the panels.
namespace LedColour {
inline const QColor Green{40, 220, 60};
inline const QColor Amber{255, 176, 0};
inline const QColor Red{235, 30, 30};
} // namespace LedColour

// A lamp of the given colour, lit or dark, sized in pixels.
QImage ledPicture(const QSize &px, const QColor &colour, bool lit);

} // namespace widgets
