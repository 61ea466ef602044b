#pragma once
// Numbers as the user types them, in the user's locale (QLocale(), which tests
// switch with QLocale::setDefault): the numeric test that settings readers and
// input checks use, and the value of a text that passes it.
//
// A numeric text is: blanks around it, an optional sign, digits with the
// locale's grouping separators and at most one decimal separator, and at least
// one digit ("-1.234,5" in a "," locale, " 12 ", ".5"), whose value a double holds
// (four hundred digits are no number: nothing could use them).
#include <QString>

namespace platform {

bool isNumeric(const QString &text);

// The value of a numeric text; false (and *value untouched) for any other text.
bool numericValue(const QString &text, double *value);

// The value rounded half to even to a 32-bit whole number; false when the text
// is not numeric or the number does not fit (an overflow).
bool numericToInt32(const QString &text, qint32 *value);

} // namespace platform
