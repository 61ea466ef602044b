#pragma once
// Numbers as the DSP editor windows read and write them: what the operator
// types (either decimal point, whatever the system uses), the general text of
// a value, and the 16-bit whole numbers the frequency grid takes.
#include <QString>
#include <QtGlobal>

namespace editornumbers {

// The value of a typed number: an optional sign and digits with at most one
// decimal point, written "," or "." whatever the system uses ("2,5" and "2.5"
// are both 2.5 in every locale); failing that, a number in the system's own
// format. False, *value untouched, for any other text.
bool typedNumber(const QString &text, double *value);

// The system's general text of a value: up to 15 significant digits, no
// trailing zeros, the system's decimal separator, no grouping.
QString generalText(double value);

// A double rounded half to even to a 16-bit whole number, held at the ends:
// the frequency grid takes 16-bit arguments.
qint32 gridArgument(double value);

} // namespace editornumbers
