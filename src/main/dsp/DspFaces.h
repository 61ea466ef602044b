#pragma once
// The drawn faces of the limiter and 32-band windows (the lit and unlit
// picture toggles, the skin of the 32-band sliders) and the way both windows
// show numbers.
#include <QImage>
#include <QSize>
#include <QString>

class ctlScrollbar;

namespace dspfaces {

// A push-button face with a lamp and a caption: the lamp glows while lit.
QImage toggleFace(const QSize &px, const QString &text, bool lit);

// Gives a vertical scroll bar the look of a narrow mixing-desk fader: a
// dark slot with a centre line, a fader cap as thumb and small arrow buttons,
// each part in its normal, pointer-over and pressed state.
void applyFaderSkin(ctlScrollbar *bar);

// A number as the program shows a plain number: up to 12 significant digits,
// the user's digits, signs and decimal separator, no grouping ("0", "-2.7",
// "1234.5").
QString plainNumber(double value);
// A number with one decimal ("0.0" format): "6.5", "-0.3", "12.0".
QString oneDecimal(double value);

} // namespace dspfaces
