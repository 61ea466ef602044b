// Numbers typed by the user (locale numbers) and the text conversion:
// arbitrary text is judged consistently under "." and "," locales, a number
// formatted in the locale reads back, and every byte survives the code page.
#include "AnsiText.h"
#include "FuzzSupport.h"
#include "LocaleNumber.h"

#include <QLocale>
#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::needApplication();
    fuzz::Input in(data, size);
    const bool comma = in.byte() & 1;
    QLocale::setDefault(comma ? QLocale(QLocale::German, QLocale::Germany) : QLocale(QLocale::English, QLocale::UnitedStates));

    double number = 0;
    const QByteArray raw = in.bytes(8);
    if (raw.size() == 8)
        std::memcpy(&number, raw.constData(), 8);
    const QByteArray bytes = in.rest();

    // Bytes to text and back.
    fuzz::check(platform::toAnsi(platform::fromAnsi(bytes)) == bytes, "every byte survives the code page", bytes);

    // Arbitrary text: numeric exactly when it has a value; a whole number
    // exactly when that value rounds into a Long.
    const QString text = platform::fromAnsi(bytes);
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

    // A number as the locale writes it reads back.
    if (std::isfinite(number) && std::fabs(number) < 1e15) {
        const QString written = QLocale().toString(number, 'f', 6);
        double back = 0;
        fuzz::check(platform::numericValue(written, &back), "a written number is numeric", written.toUtf8());
        fuzz::check(std::fabs(back - std::nearbyint(number * 1e6) / 1e6) <= 1e-6 * std::max(1.0, std::fabs(number)),
                    "a written number reads back", written.toUtf8());
    }
    return 0;
}
