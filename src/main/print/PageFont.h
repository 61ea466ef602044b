#pragma once
// Fonts of the printed page. Sizes are in page units (1/567 cm, a twip: a
// point is 20 of them), so that a text measures the same while a report is laid
// out, on the preview at any zoom and on paper. The page's font names are
// mapped to installed families as the rest of the user interface maps them.
#include <QFont>
#include <QString>

namespace pagefont {

constexpr double UnitsPerPoint = 20.0;

// A font whose em is `units` page units high (rounded to a whole unit).
QFont make(const QString &name, double units, bool bold, bool italic, bool underline);

// Width of the text, in the font's units.
double textWidth(const QFont &font, const QString &text);
// Height of a line and the distance from its top to its baseline, in the
// font's units: they cover a capital and the digits of the locale as drawn
// by the font that draws them, so that the lines of a sheet stay clear of
// each other in every digit system.
double textHeight(const QFont &font);
double ascent(const QFont &font);

} // namespace pagefont
