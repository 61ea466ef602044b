#include "LocaleNumber.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace platform {
namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The text in C notation ("-1234.5") when it is numeric in the user's locale.
bool normalise(const QString &text, QString *out)
{
    const QLocale locale;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text.at(b)))
        ++b;
    while (e > b && isBlank(text.at(e - 1)))
        --e;
    QString c;
    qsizetype i = b;
    if (i < e && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        if (text.at(i) == QLatin1Char('-'))
            c.append(QLatin1Char('-'));
        ++i;
    }
    bool digits = false;
    bool point = false;
    while (i < e) {
        const QChar ch = text.at(i);
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            c.append(ch);
            digits = true;
            ++i;
        } else if (!decimal.isEmpty() && QStringView(text).mid(i).startsWith(decimal)) {
            if (point)
                return false;
            point = true;
            c.append(QLatin1Char('.'));
            i += decimal.size();
        } else if (!point && !group.isEmpty() && QStringView(text).mid(i).startsWith(group)) {
            i += group.size();
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    // "1." and ".5" are numbers; spell them out for the C reader.
    if (c.endsWith(QLatin1Char('.')))
        c.append(QLatin1Char('0'));
    const qsizetype first = c.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (c.mid(first, 1) == QLatin1String("."))
        c.insert(first, QLatin1Char('0'));
    *out = c;
    return true;
}

} // namespace

bool isNumeric(const QString &text)
{
    double ignored = 0;
    return numericValue(text, &ignored);
}

bool numericValue(const QString &text, double *value)
{
    QString c;
    if (!normalise(text, &c))
        return false;
    bool ok = false;
    const double v = c.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool numericToInt32(const QString &text, qint32 *value)
{
    double v = 0;
    if (!numericValue(text, &v))
        return false;
    const double r = std::nearbyint(v);
    if (r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
        return false;
    *value = static_cast<qint32>(r);
    return true;
}

} // namespace platform
