/*
 * Wraps the platform's locale number routines and rounds doubles into the 16-bit range.
 */
#include "EditorNumbers.h"

#include "LocaleNumber.h"

#include <cmath>

namespace editornumbers {

bool typedNumber(const QString &text, double *value)
{
    return platform::numericValue(text, value);
}

QString generalText(double value)
{
    return platform::localeNumber(value, 'g', 15);
}

qint32 gridArgument(double value)
{
    const double r = std::nearbyint(value);
    // Written negated so that not a number also ends at -32768.
    if (!(r >= -32768.0))
        return -32768;
    return r > 32767.0 ? 32767 : static_cast<qint32>(r);
}

} // namespace editornumbers
