#pragma once
// What the panels' numeric readouts show for a value pushed by the host: the
// glyphs of the digits and, for readouts with one, the text of the sign label.
// Readouts are left-padded with "0"; a value too long for its digits shows its
// leading characters. A negative value is shown with its sign rather than
// refused: a minus glyph in front of the magnitude, or the sign label.
#include <QString>
#include <optional>

namespace tech {

// Three digits (rails, temperature, mains): 5 -> "005", 1234 -> "123",
// -5 -> "-05", -123 -> "-12".
QString threeDigitText(qint64 value);

struct SignedReading
{
    QString digits; // one glyph per digit
    QString sign;   // text of the sign label
};

// Volume readout of a V/W panel: the attenuation's magnitude in two digits and
// "-" in front of it unless it is 0 (6 and -6 both show "-" 0 6).
SignedReading volumeVW(qint64 attenuation);

// Volume readout of an R panel: the attenuation as written, "-" in front of it
// unless 0; a negative attenuation is a gain and shows "+" and its magnitude.
SignedReading volumeR(qint64 attenuation);

// Hub-voltage readout: the value to the nearest integer (halves to even) in
// three digits with "+" (or "-" for a negative value and its magnitude).
// Nothing for a value that is not a number or not finite.
std::optional<SignedReading> hubVoltage(double volts);

} // namespace tech
