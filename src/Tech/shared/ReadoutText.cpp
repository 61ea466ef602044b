#include "ReadoutText.h"

#include <cmath>

namespace tech {
namespace {

// The decimal text of a magnitude padded with "0" to width, then cut to width.
QString padded(quint64 magnitude, int width)
{
    return QString::number(magnitude).rightJustified(width, QLatin1Char('0')).left(width);
}

quint64 magnitudeOf(qint64 v)
{
    return v < 0 ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
}

} // namespace

QString threeDigitText(qint64 value)
{
    if (value < 0)
        return QLatin1Char('-') + padded(magnitudeOf(value), 2);
    return padded(magnitudeOf(value), 3);
}

SignedReading volumeVW(qint64 attenuation)
{
    const quint64 m = magnitudeOf(attenuation);
    return {padded(m, 2), m != 0 ? QStringLiteral("-") : QString()};
}

SignedReading volumeR(qint64 attenuation)
{
    if (attenuation >= 0)
        return volumeVW(attenuation);
    return {padded(magnitudeOf(attenuation), 2), QStringLiteral("+")};
}

std::optional<SignedReading> hubVoltage(double volts)
{
    if (!std::isfinite(volts))
        return std::nullopt;
    const double rounded = std::nearbyint(volts);
    // Formatted from the double, so that values beyond any integer type still
    // give their leading digits.
    const QString text = QString::number(std::fabs(rounded), 'f', 0);
    return SignedReading{text.rightJustified(3, QLatin1Char('0')).left(3),
                         rounded < 0 ? QStringLiteral("-") : QStringLiteral("+")};
}

} // namespace tech
