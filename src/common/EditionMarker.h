#pragma once
// The edition marker: a file named "oem" in the program folder whose first line
// is the code of a customer edition. No file, or any other text, is the maker's
// own edition.
#include "CommonEnums.h"

#include <QByteArray>

namespace EditionMarker {

// The codes of the two customer editions, compared whole and case-sensitively.
inline constexpr char kCastraneCode[] = "993c71e987608106687937b6127b8450";
inline constexpr char kBrevioCode[] = "7dc0133777c86db2fe9eced99fa6a213";

// The first line of a marker: the text up to the first carriage return (a line
// feed alone does not end it).
QByteArray firstLine(const QByteArray &content);

// The edition that these marker contents select.
CustomerVersion editionOf(const QByteArray &content);

// Reads the marker of the program folder now; every failure gives Quorvel.
CustomerVersion read();

} // namespace EditionMarker
