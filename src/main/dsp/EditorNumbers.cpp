#include "EditorNumbers.h"

#include "LocaleNumber.h"

#include <QLocale>
#include <cmath>

namespace editornumbers {

bool typedNumber(const QString &text, double *value)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
        ++i;
    bool digits = false;
    bool point = false;
    QString c = t.left(i) == QLatin1String("-") ? QStringLiteral("-0") : QStringLiteral("0");
    for (; i < t.size(); ++i) {
        const QChar ch = t.at(i);
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            digits = true;
            c.append(ch);
        } else if ((ch == QLatin1Char(',') || ch == QLatin1Char('.')) && !point) {
            point = true;
            c.append(QLatin1Char('.'));
        } else {
            // Not a plain number: perhaps one in the system's format ("1,234.5").
            return platform::numericValue(text, value);
        }
    }
    if (!digits)
        return false;
    if (c.endsWith(QLatin1Char('.')))
        c.append(QLatin1Char('0'));
    bool ok = false;
    const double v = c.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

QString generalText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    QString t = QString::number(value, 'g', 15);
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        t.replace(QLatin1Char('.'), point);
    return t;
}

qint32 gridArgument(double value)
{
    const double r = std::nearbyint(value);
    if (!(r >= -32768.0))
        return -32768;
    return r > 32767.0 ? 32767 : static_cast<qint32>(r);
}

} // namespace editornumbers
