#pragma once
// Fonts named by the panels' designs. Those Debian does not ship are replaced by
// a free font of similar look; this table is the one place that says which.
#include <QFont>
#include <QString>

namespace widgets {

// The installed family that stands in for a design's family (itself when no
// substitute is listed).
QString substituteFamily(const QString &designFamily);

// A font for a design's family and size in points, with the substitute's
// stretch where the original face was wider or narrower.
QFont designFont(const QString &designFamily, double points);

} // namespace widgets
