#pragma once
// Numbers as the program shows them and as the user types them, in the user's
// locale (QLocale(), which follows LANG and which tests switch with
// QLocale::setDefault), and numbers in the program's text files.
//
// One writer and one reader, so that whatever the program shows reads back as
// the same number in every locale:
// - The writer gives the locale's form (its digits, decimal separator and
//   signs, bidi marks included) without group separators, and spells an
//   exponent with a letter the reader takes.
// - The reader takes that form in any locale, and also ASCII digits with "."
//   or "," as the decimal point: a value typed or stored under another locale
//   reads as the same number. Group separators are never read as such: "1,500"
//   is one and a half, as it always was for the program's own boxes.
// Nothing here goes through the C library's locale, which follows LANG once
// the application has started.
#include <QString>
#include <QStringView>

namespace platform {

// The value in the locale's form: 'g' (significant digits), 'f' (decimals) or
// 'e', as QString::number takes them. No group separators, no "-0".
QString localeNumber(double value, char format = 'g', int precision = 15);

// A whole number in the locale's form with at least minDigits digits, zeros
// in front: "07", "١٢", "-05".
QString localeWhole(qint64 value, int minDigits = 1);

// A text the program composes of ASCII digits and its own separators (a time
// "08:30", a file's date "2026-12-14") with the locale's digits in their
// place; every other character stays.
QString localeDigits(QStringView text);

// A text that comes from outside the program (an amplifier's firmware text,
// its counters and event lines) with its numbers in the locale's digits, as
// localeDigits gives them. Digits straight after a letter belong to a name
// ("R3", "Ch1", "SN00100001") and stay as they are.
QString numbersInLocaleDigits(QStringView text);

// A text that joins numbers with signs or words ("8,1 (8,6 - 6,7)", "-10db"),
// kept in its written order where the locale's digits run right to left: an
// Arabic-Indic number between brackets and dashes would otherwise pull them
// into its direction, and "٨٫١ (٨٫٦ - ٦٫٧)" would be drawn "(٦٫٧ - ٨٫٦) ٨٫١".
// Each number goes into a left-to-right isolate, and so does the whole text;
// digits straight after a letter belong to a name ("Ch1") and stay with it.
// The reader looks through the marks. A text without digits, and any text in
// a locale of ASCII digits, stays as it is.
QString inWrittenOrder(const QString &text);

// A caption, label or list entry with numbers in its wording ("Ch 1+2 ready",
// "1-2", "10KHz"): its numbers in the locale's digits as
// numbersInLocaleDigits gives them ("Ch1" stays a name), kept in their
// written order as inWrittenOrder keeps them, line by line.
QString captionInLocaleDigits(const QString &text);

// The value for a text file: ASCII digits and '-', 'e' for an exponent, and
// the locale's decimal separator when it is '.' or ',', else '.'; a file of
// single-byte text can hold nothing else, and either separator reads back.
QString fileNumber(double value, char format = 'g', int precision = 15);

// The text with the locale's digits, signs, decimal and exponent symbols in C
// notation (ASCII digits, '-', '+', '.', 'e'); ',' becomes '.', bidi marks go,
// and blank-like group separators become ' '. Every other character stays, so
// callers keep their own rules on what may follow a number.
QString toCNotation(QStringView text);

// A character that may be typed into a number box: an ASCII digit, ',', '.',
// '+' or '-', and what the reader takes of the locale's: its digits, decimal
// separator and minus signs (an Arabic keyboard types "٣٫٥", a Swedish text
// may bring "−3").
bool isNumberCharacter(QChar c);

// A numeric text: blanks around it, an optional sign, digits with at most one
// decimal separator and at least one digit, an optional exponent ("-1,5",
// " 12 ", ".5", "6.6E-05", "٣٫٥"), whose value a double holds (four hundred
// digits are no number: nothing could use them).
bool isNumeric(const QString &text);

// The value of a numeric text; false (and *value untouched) for any other text.
bool numericValue(const QString &text, double *value);

// The value rounded half to even to a 32-bit whole number; false when the text
// is not numeric or the number does not fit (an overflow).
bool numericToInt32(const QString &text, qint32 *value);

// The value of the number a text starts with, blanks anywhere ignored, as a
// typed box is read: "12,5 dB" is 12.5, "-" and "abc" are 0. An exponent
// (e, E, d, D) counts only with digits after it. Never -0, never infinite.
double leadingValue(const QString &text);

// As leadingValue, but a number beyond a double reads as infinity with its
// sign, for the callers that tell such a number apart from none.
double leadingValueOrInfinity(const QString &text);

} // namespace platform
