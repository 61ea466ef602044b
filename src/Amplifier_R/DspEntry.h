#pragma once
// The arithmetic of the DSP page's typed entries: reading a typed number,
// rounding, the text a number is written back as, the gain faders' mapping
// and the delay units (time, distance by the speed of sound, the 96 kHz
// sample grid of the channel delays).
#include <QString>
#include <QtGlobal>

namespace dspentry {

constexpr double SpeedOfSound = 340.0;      // m/s: 1 ms is 340 mm
constexpr double FeetPerMetre = 3.2808399;
constexpr double InchesPerMm = 0.0393700787;
constexpr double SampleRate = 96000.0;
constexpr double SampleUs = 1000000.0 / SampleRate;
constexpr double MaxDelayMs = 2000.0;       // main and auxiliary delays
constexpr double MaxChannelDelayUs = 32000.0; // what the amplifier takes for a channel delay

// The number the text starts with, in the locale's form or with "," or "." as
// the decimal point; blanks are skipped; no number reads as 0. "1,5" is 1.5
// in every locale.
double ReadDecimal(const QString &text);

// Rounded to n decimals, halves to the even digit.
double roundTo(double v, int decimals);

// A number in the user's locale form: no fixed decimals, no grouping, no "-0".
QString numberText(double v);

// The gain faders: clamp to [minVal, maxVal], then the fader position (not
// rounded) that stands for the gain; and back.
double ReverseScaleVal(double value, double minVal, double maxVal, qint16 NDiv);
double PositionToValue(qint32 position, double minVal, double maxVal, qint16 NDiv);
// The stored fader position of a gain: ReverseScaleVal rounded, halves to even.
qint16 gainPosition(double value, double minVal, double maxVal, qint16 NDiv);

// Milliseconds: whole, at most MaxDelayMs and never below 0.
double boundedMs(double ms);
// Microseconds: a whole number of samples, then whole microseconds, within 0..MaxChannelDelayUs.
double snappedUs(double us);

// Shown values of the secondary boxes.
double metresOfMs(double ms);
double feetOfMs(double ms);
double mmOfUs(double us);
double inchesOfUs(double us);
// Base values from a secondary box (unrounded).
double msOfMetres(double m);
double msOfFeet(double ft);
double usOfMm(double mm);
double usOfInches(double in);

} // namespace dspentry
