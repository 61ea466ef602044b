#pragma once
// Slider position <-> engineering value. A slider runs from 0 to `steps`; the
// linear pair spreads [lo, hi] evenly over the steps, the logarithmic pair gives
// fine steps near lo and coarse ones near hi (for Q and bandwidth). Results are
// not rounded: a caller that sets a slider rounds the result itself.
//
// Defined for steps >= 1, hi > lo, 0 <= pos <= steps in the logarithmic pair
// and a positive argument of Log10; outside that the results follow the IEEE
// arithmetic (infinities, not-a-number), nothing is raised.
#include <QtGlobal>

namespace MathUtils {

// ln(x) / ln(10).
double Log10(double x);

// lo + (hi - lo) / steps * pos. Not clamped.
double SliderToValue(double pos, double lo, double hi, qint16 steps);

// Clamps `value` into [lo, hi] in the caller's variable (not a number becomes
// lo) and returns its position.
double ValueToSlider(double &value, double lo, double hi, qint16 steps);

// lo + (hi - lo) * (1 - Log10(steps - pos + 1) / Log10(steps + 1)).
double LogSliderToValue(double pos, double lo, double hi, qint16 steps);

// The inverse of LogSliderToValue for value clamped into [lo, hi]; the
// caller's variable is not changed. steps + 1 is a 16-bit sum: steps 32767
// raises an overflow (CommonError).
double ValueToLogSlider(double value, double lo, double hi, qint16 steps);

} // namespace MathUtils
