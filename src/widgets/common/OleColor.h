#pragma once
// Colours as the controls store them: a 32-bit number blue x 65536 + green x 256
// + red, or a system colour (high bit set, low byte the system colour index).
// System colours resolve to the classic desktop scheme, so panels look the same
// whatever the Linux desktop theme is.
#include <QColor>
#include <QtGlobal>

namespace widgets {

using OleColor = quint32;

constexpr OleColor oleRgb(int r, int g, int b)
{
    return static_cast<OleColor>((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF));
}

namespace SystemColor {
constexpr OleColor Flag = 0x80000000u;
constexpr OleColor InactiveCaption = Flag | 3;
constexpr OleColor Menu = Flag | 4;
constexpr OleColor WindowBackground = Flag | 5;
constexpr OleColor WindowFrame = Flag | 6;
constexpr OleColor WindowText = Flag | 8;
constexpr OleColor ButtonFace = Flag | 15;
constexpr OleColor ButtonShadow = Flag | 16;
constexpr OleColor ButtonText = Flag | 18;
constexpr OleColor Highlight3D = Flag | 20;
constexpr OleColor DarkShadow3D = Flag | 21;
} // namespace SystemColor

constexpr bool isSystemColor(OleColor c) { return (c & SystemColor::Flag) != 0; }

// The colour to paint with (system colours resolved; an unknown system index gives black).
QColor toQColor(OleColor c);
// The stored number of an RGB colour.
OleColor fromQColor(const QColor &c);

} // namespace widgets
