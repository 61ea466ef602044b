/*
 * Writes numbers with the digits, signs and decimal separator of the default QLocale, and reads
 * them back from typed text. Both directions pass through C notation: localeNumber translates what
 * cForm makes, and toCNotation prepares typed text for two readers. The strict one, used by
 * numericValue, wants the whole text to be one number; the lenient one, used by leadingValue,
 * takes the number at the start and ignores the rest. Other functions change the digits inside
 * finished captions and isolate the numbers so that right-to-left display keeps their order. The
 * locale is looked up anew in each call.
 */
#include "LocaleNumber.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// Marks that only steer the direction of text: right-to-left locales put them
// around signs and separators, and a reader must look through them.
bool isDirectionMark(char16_t c)
{
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E)
           || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

bool isMinus(char16_t c)
{
    // Besides the hyphen these are the minus sign, the figure and en dashes, and the small and
    // full-width hyphens.
    return c == u'-' || c == 0x2212 || c == 0x2012 || c == 0x2013 || c == 0xFE63 || c == 0xFF0D;
}

bool isDecimalSeparator(char16_t c)
{
    // Point and comma both count as decimal whatever the locale, so "1,234" reads as 1.234. A text
    // with both, such as "1.234,5", ends up with two points, and the strict reader refuses it.
    return c == u'.' || c == u',' || c == 0x066B || c == 0xFF0E || c == 0xFF0C;
}

bool isBlankSeparator(char16_t c)
{
    // Typographic spaces and the Arabic thousands sign. toCNotation makes each a plain blank,
    // which the strict reader refuses inside a number and the lenient one drops: 1 and 234 with
    // such a space between them are no number to numericValue, but 1234 to leadingValue.
    return c == 0x00A0 || c == 0x202F || c == 0x2009 || c == 0x066C;
}

QString withoutMarks(const QString &s)
{
    QString out;
    for (QChar c : s) {
        if (!isDirectionMark(c.unicode()))
            out.append(c);
    }
    return out;
}

// The locale's symbols the reader and the writer need, looked up once per call.
struct Symbols
{
    QLocale locale;
    QString zero;        // the locale's zero digit
    QString point;       // decimal separator
    QString minus;       // negative sign, bidi marks and all
    QString plus;
    QString exponent;    // what the writer puts before an exponent
    QString exponentIn;  // the locale's own exponent symbol, without marks
    QString group;       // a group separator that is neither '.' nor ','
};

Symbols symbols()
{
    Symbols s;
    s.zero = s.locale.zeroDigit();
    s.point = s.locale.decimalPoint();
    s.minus = s.locale.negativeSign();
    s.plus = s.locale.positiveSign();
    s.exponentIn = withoutMarks(s.locale.exponential());
    // Locales whose exponent symbol is a word or "×10^" would give a form that
    // few people type; a single letter reads the same everywhere.
    const bool letter = s.exponentIn.size() == 1 && s.exponentIn.at(0).isLetter()
                        && s.exponentIn.at(0).unicode() < 128;
    s.exponent = letter ? s.exponentIn : QStringLiteral("E");
    const QString group = withoutMarks(s.locale.groupSeparator());
    // A '.' or ',' is left out because the reader takes both as decimal; another separator, such
    // as an apostrophe, is kept so that toCNotation can turn it into a blank.
    if (group != QLatin1String(".") && group != QLatin1String(","))
        s.group = group;
    return s;
}

// The C notation of a value, never "-0", "-0.0" or "-0e+00".
QString cForm(double value, char format, int precision)
{
    // Negative zero compares equal to zero, so this replaces it with the positive one.
    if (value == 0.0)
        value = 0.0;
    QString c = QString::number(value, format, precision);
    // A small negative value can still round to zero: -0.04 with format 'f' and one decimal gives
    // "-0.0", which loses its sign here. The scan stops at an exponent, whose digits do not decide
    // whether the value is zero. "-inf" keeps its sign, as 'i' is neither '0' nor '.'.
    if (c.startsWith(QLatin1Char('-'))) {
        bool zero = true;
        for (qsizetype i = 1; i < c.size() && zero; ++i) {
            const QChar ch = c.at(i);
            if (ch == QLatin1Char('e') || ch == QLatin1Char('E'))
                break;
            zero = ch == QLatin1Char('0') || ch == QLatin1Char('.');
        }
        if (zero)
            c.remove(0, 1);
    }
    return c;
}

// A text of C characters read strictly: the whole of it is one number.
bool strictValue(const QString &c, double *value)
{
    qsizetype b = 0;
    qsizetype e = c.size();
    const auto blank = [](QChar ch) { return ch == QLatin1Char(' ') || ch == QLatin1Char('\t'); };
    while (b < e && blank(c.at(b)))
        ++b;
    while (e > b && blank(c.at(e - 1)))
        --e;
    QString n;
    qsizetype i = b;
    if (i < e && (c.at(i) == QLatin1Char('+') || c.at(i) == QLatin1Char('-'))) {
        if (c.at(i) == QLatin1Char('-'))
            n.append(QLatin1Char('-'));
        ++i;
    }
    n.append(QLatin1Char('0')); // so that ".5" and "-.5" read
    bool digits = false;
    bool point = false;
    for (; i < e; ++i) {
        const QChar ch = c.at(i);
        if (ch.isDigit()) {
            n.append(ch);
            digits = true;
        } else if (ch == QLatin1Char('.') && !point) {
            point = true;
            n.append(ch);
        } else {
            break;
        }
    }
    if (!digits)
        return false;
    // "5." becomes "05.0" here, before any exponent is added.
    if (n.endsWith(QLatin1Char('.')))
        n.append(QLatin1Char('0'));
    if (i < e && (c.at(i) == QLatin1Char('e') || c.at(i) == QLatin1Char('E'))) {
        n.append(QLatin1Char('e'));
        ++i;
        if (i < e && (c.at(i) == QLatin1Char('+') || c.at(i) == QLatin1Char('-')))
            n.append(c.at(i++));
        const qsizetype first = i;
        while (i < e && c.at(i).isDigit())
            n.append(c.at(i++));
        // An exponent letter needs digits: "1e" and "1e+" are refused here, while the lenient
        // reader takes both as 1.
        if (i == first)
            return false;
    }
    // Whatever is left over refuses the text: a unit, a second point, or a blank between digits.
    if (i != e)
        return false;
    bool ok = false;
    const double v = n.toDouble(&ok);
    // A number too large for a double, such as "1e999", is refused instead of given as infinity.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v == 0.0 ? 0.0 : v;
    return true;
}

} // namespace

// Swaps each character of the C form for the locale's symbol, so 1.5 becomes "1,5" where the
// decimal separator is a comma. No group separators are put in, and infinity and NaN come back as
// Qt writes them.
QString localeNumber(double value, char format, int precision)
{
    const QString c = cForm(value, format, precision);
    if (!std::isfinite(value))
        return c;
    const Symbols s = symbols();
    // Unicode keeps the ten digits of a script in a row, so adding 0 to 9 to the zero gives each
    // one: with a zero of U+0660, '7' becomes U+0667. A zero that takes two UTF-16 units does not
    // fit this sum, and ASCII digits are used then.
    const char16_t zero = s.zero.size() == 1 ? s.zero.at(0).unicode() : u'0';
    QString out;
    out.reserve(c.size() + 4);
    for (QChar ch : c) {
        const char16_t u = ch.unicode();
        if (u >= u'0' && u <= u'9')
            out.append(QChar(char16_t(zero + (u - u'0'))));
        else if (u == u'.')
            out.append(s.point);
        else if (u == u'-')
            out.append(s.minus);
        else if (u == u'+')
            out.append(s.plus);
        else if (u == u'e' || u == u'E')
            out.append(s.exponent);
        else
            out.append(ch);
    }
    return out;
}

QString localeWhole(qint64 value, int minDigits)
{
    // Negating the smallest qint64 would overflow. Adding 1 first gives -9223372036854775807,
    // whose negation fits, and the 1 is added back in unsigned arithmetic.
    const quint64 magnitude = value < 0 ? quint64(-(value + 1)) + 1 : quint64(value);
    QString digits = QString::number(magnitude);
    // The width counts digits only, so -5 with minDigits 3 becomes "-005".
    if (digits.size() < minDigits)
        digits.prepend(QString(minDigits - digits.size(), QLatin1Char('0')));
    if (value < 0)
        digits.prepend(QLatin1Char('-'));
    const Symbols s = symbols();
    const char16_t zero = s.zero.size() == 1 ? s.zero.at(0).unicode() : u'0';
    QString out;
    for (QChar ch : digits) {
        const char16_t u = ch.unicode();
        if (u >= u'0' && u <= u'9')
            out.append(QChar(char16_t(zero + (u - u'0'))));
        else
            out.append(s.minus);
    }
    return out;
}

QString localeDigits(QStringView text)
{
    const QString zeroText = QLocale().zeroDigit();
    const char16_t zero = zeroText.size() == 1 ? zeroText.at(0).unicode() : u'0';
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        out.append(u >= u'0' && u <= u'9' ? QChar(char16_t(zero + (u - u'0'))) : ch);
    }
    return out;
}

QString numbersInLocaleDigits(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const char16_t u = text.at(i).unicode();
        if (u < u'0' || u > u'9') {
            out.append(text.at(i++));
            continue;
        }
        // The run is taken whole so that one look at the character before it decides for all its
        // digits: "Ch12" stays as it is, while "12" after a blank changes.
        qsizetype end = i;
        while (end < text.size() && text.at(end).unicode() >= u'0' && text.at(end).unicode() <= u'9')
            ++end;
        const QStringView run = text.mid(i, end - i);
        if (i > 0 && text.at(i - 1).isLetter())
            out.append(run);
        else
            out.append(localeDigits(run));
        i = end;
    }
    return out;
}

QString inWrittenOrder(const QString &text)
{
    // ASCII digits keep their place in a left-to-right text by themselves.
    if (QLocale().zeroDigit() == QLatin1String("0"))
        return text;
    constexpr QChar isolate(char16_t(0x2066)), popIsolate(char16_t(0x2069));
    // isDigit() knows the decimal digits of other scripts too, so text already in the locale's
    // digits is recognised.
    const auto digitAt = [&](qsizetype i) { return i >= 0 && i < text.size() && text.at(i).isDigit(); };
    const auto markAt = [&](qsizetype i) { return i >= 0 && i < text.size() && isDirectionMark(text.at(i).unicode()); };
    QString out;
    bool any = false;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size();) {
        if (!digitAt(i)) {
            out.append(text.at(i++));
            continue;
        }
        // Digits straight after a letter belong to a name ("Ch1", "SN001")
        // and stay with it.
        if (i > 0 && text.at(i - 1).isLetter()) {
            while (digitAt(i))
                out.append(text.at(i++));
            continue;
        }
        // The number's sign, with the marks the locale puts around it, goes
        // along with it.
        qsizetype start = i;
        // The sign and its marks were already copied to out, one for one, so before moves back by
        // their count and truncate() below removes them. For "-5", i is 1 and start becomes 0:
        // before drops from 1 to 0, and the isolate then holds "-5" without a second sign ahead of
        // it.
        qsizetype before = out.size();
        qsizetype j = i - 1;
        while (markAt(j))
            --j;
        if (j >= 0 && isMinus(text.at(j).unicode())) {
            --j;
            while (markAt(j))
                --j;
            before -= i - (j + 1);
            start = j + 1;
        }
        // Digits, and a separator only with a digit after it.
        qsizetype end = i;
        // In "1.5." the first point has a digit after it and joins the number; the last one stays
        // outside the isolate.
        while (end < text.size()) {
            if (digitAt(end)) {
                ++end;
            } else if (isDecimalSeparator(text.at(end).unicode()) && digitAt(end + 1)) {
                end += 2;
            } else {
                break;
            }
        }
        out.truncate(before);
        out.append(isolate);
        out.append(QStringView(text).mid(start, end - start));
        out.append(popIsolate);
        any = true;
        i = end;
    }
    if (!any)
        return text;
    // The outer isolate keeps words and numbers in written order among themselves, even in a
    // right-to-left paragraph.
    return isolate + out + popIsolate;
}

QString captionInLocaleDigits(const QString &text)
{
    // A line break ends every isolate opened before it: each line keeps its
    // own order.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = inWrittenOrder(numbersInLocaleDigits(line));
    return lines.join(QLatin1Char('\n'));
}

// Only a decimal comma is taken from the locale: digits and sign stay ASCII, and where the
// locale's separator is anything else the '.' remains.
QString fileNumber(double value, char format, int precision)
{
    QString c = cForm(value, format, precision);
    if (QLocale().decimalPoint() == QLatin1String(","))
        c.replace(QLatin1Char('.'), QLatin1Char(','));
    return c;
}

QString toCNotation(QStringView text)
{
    // Nothing is refused here: a character that no test knows is copied as it stands, and the
    // readers judge the result. Direction marks are dropped first, so they cannot split a number.
    const Symbols s = symbols();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const char16_t u = text.at(i).unicode();
        const QStringView rest = text.mid(i);
        if (isDirectionMark(u)) {
            ++i;
        } else if (text.at(i).isDigit() && text.at(i).digitValue() >= 0) {
            out.append(QChar(char16_t(u'0' + text.at(i).digitValue())));
            ++i;
        } else if (isMinus(u)) {
            out.append(QLatin1Char('-'));
            ++i;
        } else if (u == u'+' || u == 0xFF0B) {
            out.append(QLatin1Char('+'));
            ++i;
        } else if (isDecimalSeparator(u)) {
            out.append(QLatin1Char('.'));
            ++i;
        } else if (!s.point.isEmpty() && rest.startsWith(s.point)) {
            out.append(QLatin1Char('.'));
            i += s.point.size();
        } else if (!s.exponentIn.isEmpty() && s.exponentIn.size() > 1 && rest.startsWith(s.exponentIn)) {
            // Only a symbol longer than one character needs translating; a plain 'E' falls through
            // to the copy at the end, and both readers know it.
            out.append(QLatin1Char('e'));
            i += s.exponentIn.size();
        } else if (rest.startsWith(u"\u00D710^")) {
            // The four characters of the power-of-ten form become one 'e', whatever the locale:
            // "1.5×10^3" turns into "1.5e3".
            out.append(QLatin1Char('e'));
            i += 4;
        } else if (isBlankSeparator(u)) {
            out.append(QLatin1Char(' '));
            ++i;
        } else if (!s.group.isEmpty() && rest.startsWith(s.group)) {
            out.append(QLatin1Char(' '));
            i += s.group.size();
        } else {
            out.append(text.at(i));
            ++i;
        }
    }
    return out;
}

bool isNumberCharacter(QChar c)
{
    // Judges one character alone, so an exponent letter, a blank or a direction mark does not
    // count. ASCII is settled without asking the locale.
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= u'0' && u <= u'9') || u == u',' || u == u'.' || u == u'+' || u == u'-';
    if (c.isDigit() && c.digitValue() >= 0)
        return true;
    if (isMinus(u) || isDecimalSeparator(u))
        return true;
    const QString point = withoutMarks(QLocale().decimalPoint());
    return point.size() == 1 && point.at(0) == c;
}

bool isNumeric(const QString &text)
{
    double ignored = 0;
    return numericValue(text, &ignored);
}

bool numericValue(const QString &text, double *value)
{
    return strictValue(toCNotation(text), value);
}

bool numericToInt32(const QString &text, qint32 *value)
{
    double v = 0;
    if (!numericValue(text, &v))
        return false;
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    // The range is tested on the rounded value, before a cast that is undefined outside it:
    // 2147483647.4 passes, but 2147483647.5 rounds to 2147483648 and fails.
    const double r = std::nearbyint(v);
    if (r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
        return false;
    *value = static_cast<qint32>(r);
    return true;
}

double leadingValue(const QString &text)
{
    // A number beyond a double counts as none: "1e999" gives 0 here and infinity from the function
    // below.
    const double v = leadingValueOrInfinity(text);
    return std::isfinite(v) ? v : 0.0;
}

double leadingValueOrInfinity(const QString &text)
{
    // Blanks go first, even those inside the number, so "1 234 V" becomes "1234V" and reads as
    // 1234.
    QString t;
    const QString c = toCNotation(text);
    t.reserve(c.size());
    for (QChar ch : c) {
        if (ch != QLatin1Char(' ') && ch != QLatin1Char('\t') && ch != QLatin1Char('\n') && ch != QLatin1Char('\r'))
            t.append(ch);
    }
    QString n;
    qsizetype i = 0;
    const qsizetype size = t.size();
    if (i < size && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
        if (t.at(i) == QLatin1Char('-'))
            n.append(QLatin1Char('-'));
        ++i;
    }
    n.append(QLatin1Char('0'));
    bool digits = false;
    while (i < size && t.at(i).isDigit()) {
        n.append(t.at(i++));
        digits = true;
    }
    if (i < size && t.at(i) == QLatin1Char('.')) {
        n.append(QLatin1Char('.'));
        ++i;
        while (i < size && t.at(i).isDigit()) {
            n.append(t.at(i++));
            digits = true;
        }
        // Completes "5." to "05.0"; after other decimals the extra zero changes nothing.
        n.append(QLatin1Char('0'));
    }
    if (!digits)
        return 0;
    if (i < size) {
        const QChar x = t.at(i).toLower();
        if (x == QLatin1Char('e') || x == QLatin1Char('d')) {
            qsizetype j = i + 1;
            QString exponent(QLatin1Char('e'));
            if (j < size && (t.at(j) == QLatin1Char('+') || t.at(j) == QLatin1Char('-')))
                exponent.append(t.at(j++));
            const qsizetype first = j;
            while (j < size && t.at(j).isDigit())
                exponent.append(t.at(j++));
            // The exponent counts only when digits follow: "1 dB" is "1dB" by now, its 'd' looks
            // like an exponent but 'B' is no digit, and the result stays 1. "1d3" gives 1000.
            if (j > first)
                n.append(exponent);
        }
    }
    // QString::toDouble gives the infinity with ok false for a number beyond a double.
    const double v = n.toDouble();
    if (std::isnan(v))
        return 0;
    return v == 0.0 ? 0.0 : v;
}

} // namespace platform
