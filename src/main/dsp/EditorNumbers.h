#pragma once
// Numbers as the DSP editor windows read and write them: what the operator
// types (either decimal point, whatever the system uses), the general text of
// a value, and the 16-bit whole numbers the frequency grid takes.
#include <QString>
#include <QtGlobal>

namespace editornumbers {

// The value of a typed number: the whole text one number, in the system's
// own form (its digits, separator and minus signs) or with "," or "." as the
// decimal point whatever the system uses ("2,5" and "2.5" are both 2.5 in
// every locale). False, *value untouched, for any other text.
bool typedNumber(const QString &text, double *value);

// The system's general text of a value: up to 15 significant digits, no
// trailing zeros, the system's digits, signs and decimal separator, no grouping.
QString generalText(double value);

// A double rounded half to even to a 16-bit whole number, held at the ends:
// the frequency grid takes 16-bit arguments.
qint32 gridArgument(double value);

} // namespace editornumbers
