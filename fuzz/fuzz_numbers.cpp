// Numbers typed by the user (locale numbers) and the text conversion:
// arbitrary text is judged consistently under the locales operators run the
// program in, the strict and the leading reader agree, a number the program
// writes (on screen or in a file) reads back, and every byte survives the
// code page.
#include "AnsiText.h"
#include "FuzzSupport.h"
#include "LocaleNumber.h"

#include <QLocale>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {
// Point and comma decimals, U+2212 minus, bidi marks, Arabic-Indic, Persian
// and Devanagari digits.
const char *const kLocales[] = {"C", "en_US", "de_DE", "it_IT", "sv_SE", "fi_FI", "he_IL", "ar_EG", "fa_IR", "mr_IN"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::needApplication();
    fuzz::Input in(data, size);
    const quint8 choice = in.byte();
    const char *name = kLocales[(choice & 0x7f) % std::size(kLocales)];
    QLocale::setDefault(QLatin1String(name) == QLatin1String("C") ? QLocale::c() : QLocale(QLatin1String(name)));
    // The top bit reads the rest as UTF-8 (the locale's own digits and marks),
    // else as the code page of the program's files.
    const bool utf8 = choice & 0x80;

    double number = 0;
    const QByteArray raw = in.bytes(8);
    if (raw.size() == 8)
        std::memcpy(&number, raw.constData(), 8);
    const QByteArray bytes = in.rest();

    // Bytes to text and back.
    fuzz::check(platform::toAnsi(platform::fromAnsi(bytes)) == bytes, "every byte survives the code page", bytes);

    // Arbitrary text: numeric exactly when it has a value; a whole number
    // exactly when that value rounds into a Long.
    const QString text = utf8 ? QString::fromUtf8(bytes) : platform::fromAnsi(bytes);
    double value = 0;
    const bool numeric = platform::isNumeric(text);
    fuzz::check(platform::numericValue(text, &value) == numeric, "numeric and value agree", bytes);
    qint32 whole = 0;
    if (numeric && std::isfinite(value)) {
        const double r = std::nearbyint(value);
        const bool fits = r >= -2147483648.0 && r <= 2147483647.0;
        fuzz::check(platform::numericToInt32(text, &whole) == fits, "a whole number exactly when it fits", bytes);
        if (fits)
            fuzz::check(whole == static_cast<qint32>(r), "the whole number", bytes);
    }
    // The leading reader takes the whole of a numeric text as the strict one does.
    if (numeric)
        fuzz::check(platform::leadingValue(text) == value, "the leading value of a numeric text is its value", bytes);
    const double leading = platform::leadingValue(text);
    fuzz::check(std::isfinite(leading) && !(leading == 0 && std::signbit(leading)), "a leading value is finite, never -0",
                bytes);

    // A number as the program writes it, on screen or in a file, reads back
    // whole and as itself.
    if (std::isfinite(number)) {
        for (const char format : {'g', 'f', 'e'}) {
            if (format == 'f' && std::fabs(number) >= 1e15)
                continue;
            const int precision = format == 'g' ? 15 : 6;
            bool inRange = false;
            const double shown = QString::number(number, format, precision).toDouble(&inRange);
            // DBL_MAX to 15 digits rounds beyond a double: no number to show.
            if (!inRange)
                continue;
            for (const QString &written : {platform::localeNumber(number, format, precision),
                                           platform::fileNumber(number, format, precision)}) {
                double back = 0;
                fuzz::check(platform::numericValue(written, &back), "a written number is numeric", written.toUtf8());
                fuzz::check(back == shown, "a written number reads back as itself", written.toUtf8());
                fuzz::check(platform::leadingValue(written) == shown, "a written number leads with itself",
                            written.toUtf8());
            }
        }
    }
    return 0;
}
