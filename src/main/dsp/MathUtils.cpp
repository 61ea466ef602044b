/*
 * Converts between slider positions and values, evenly or logarithmically; the conversions to a
 * position clamp the value first.
 */
#include "MathUtils.h"

#include "CommonError.h"

#include <cmath>
#include <limits>

namespace MathUtils {

namespace {

// Lower bound first and negated, so that a value that does not compare ends at lo.
double clamped(double value, double lo, double hi)
{
    if (!(value >= lo))
        return lo;
    if (value > hi)
        return hi;
    return value;
}

} // namespace

double Log10(double x)
{
    return std::log(x) / std::log(10.0);
}

double SliderToValue(double pos, double lo, double hi, qint16 steps)
{
    return lo + (hi - lo) / steps * pos;
}

double ValueToSlider(double &value, double lo, double hi, qint16 steps)
{
    value = clamped(value, lo, hi);
    return (value - lo) / ((hi - lo) / steps);
}

double LogSliderToValue(double pos, double lo, double hi, qint16 steps)
{
    // With steps 99, pos 0 gives 1 - 2/2, so lo; pos 90 gives 1 - 1/2, the middle of the range.
    return lo + (hi - lo) * (1.0 - Log10(steps - pos + 1.0) / Log10(steps + 1.0));
}

double ValueToLogSlider(double value, double lo, double hi, qint16 steps)
{
    // Tested before the narrowing below, because 32768 does not fit a qint16.
    if (steps == std::numeric_limits<qint16>::max())
        throw CommonError(CommonError::Kind::Overflow);
    const double v = clamped(value, lo, hi);
    const double span = Log10(static_cast<double>(static_cast<qint16>(steps + 1)));
    return steps - (std::pow(10.0, span * (1.0 - (v - lo) / (hi - lo))) - 1.0);
}

} // namespace MathUtils
