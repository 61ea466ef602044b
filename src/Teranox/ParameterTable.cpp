/*
 * Turns a table row and a caller's number into the fields of a request, and a number read back
 * into the value to store. Whole and Single both start from Scaled, so limits and scale work alike
 * for every builder, and they differ only in rounding and in the range they accept. Nothing here
 * keeps state.
 */
#include "ParameterTable.h"
#include "CommonError.h"
#include "ProtocolFrame.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace ParameterTable {

qint32 Index(const ParameterRow &row, qint32 index)
{
    switch (row.index) {
    case ParamIndex::None: return -1;
    case ParamIndex::Band: return std::clamp(index, 0, 15);
    case ParamIndex::Band32: return std::clamp(index, 0, 31);
    case ParamIndex::XOver: return std::clamp(index, 0, 1);
    case ParamIndex::Limiter: return index >= 0 && index <= 7 ? index : 0;
    case ParamIndex::AsGiven: return index;
    }
    return index;
}

double Scaled(const ParameterRow &row, double value)
{
    // A value below the limits goes to the low end, above them to the high
    // end; a value that is not a number stays so (and cannot be sent).
    const auto limit = [&](double v) {
        if (!row.limits.any())
            return v;
        if (v < row.limits.low)
            return row.limits.low;
        if (v > row.limits.high)
            return row.limits.high;
        return v;
    };
    // The order decides the unit of the limits. SetChGain limits first: 20 becomes 15, then 150.
    // SetChEqGain scales first: 20 becomes 200, then 150.
    if (row.scale.first)
        return limit(value * row.scale.factor);
    return limit(value) * row.scale.factor;
}

qint32 Whole(const ParameterRow &row, double value)
{
    const double rounded = std::nearbyint(Scaled(row, value));
    // Written as a negated range test so that a NaN, which fails every comparison, throws as well
    // instead of reaching the cast.
    if (!(rounded >= std::numeric_limits<qint32>::min() && rounded <= std::numeric_limits<qint32>::max()))
        throw CommonError(CommonError::Kind::Overflow);
    return static_cast<qint32>(rounded);
}

float Single(const ParameterRow &row, double value)
{
    const double scaled = Scaled(row, value);
    if (!std::isfinite(scaled) || std::fabs(scaled) > FLT_MAX)
        throw CommonError(CommonError::Kind::Overflow);
    return static_cast<float>(scaled);
}

QByteArray Fields(qint32 id, qint32 index, qint32 channel)
{
    QByteArray fields = ProtocolFrame::FormatFixedHex(id, 2);
    // An index of -1 passed through an AsGiven row is dropped here too.
    if (index != -1)
        fields += ProtocolFrame::FormatFixedHex(index, 2);
    if (channel != -1)
        fields += ProtocolFrame::FormatFixedHex(channel, 2);
    return fields;
}

QByteArray WholeText(const ParameterRow &row, qint32 value)
{
    return ProtocolFrame::FormatFixedHex(value, row.builder == ParamBuilder::SetDSPParameter ? 4 : 8);
}

double FromNumber(const ParameterRow &row, qint32 number)
{
    switch (row.read) {
    case ParamRead::Number: return number;
    case ParamRead::Flag: return number != 0 ? 1 : 0;
    case ParamRead::Tenths: return number / 10.0;
    case ParamRead::WholeTenths: return std::nearbyint(number / 10.0);
    case ParamRead::Defined: return number != 0 ? -1 : 0;
    }
    return number;
}

} // namespace ParameterTable
