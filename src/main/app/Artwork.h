#pragma once
// The program's pictures, drawn here: the splash of each edition, the logos of
// the about box, the window icon and the toolbar buttons. Nothing is taken
// from an image set; everything scales with the screen's resolution.
#include "CommonEnums.h"

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace Artwork {

// The splash picture of an edition, at the given size in pixels.
QPixmap splash(CustomerVersion edition, const QSize &size, qreal devicePixelRatio = 1.0);

// The maker's logo mark, and the logo of the edition that shows its own.
QPixmap makerLogo(int sidePixels, qreal devicePixelRatio = 1.0);
QPixmap editionLogo(int sidePixels, qreal devicePixelRatio = 1.0);

// The program's window icon.
QIcon programIcon();

// The picture of a toolbar button by its key ("loadSystem", "newSystem",
// "saveSystem", "newAmp", "NewGroup", "EditAmp", "DelAmp", "TestAmps",
// "Scheduler", "Assistant"); a null icon for any other key.
QIcon toolbarIcon(const QString &key);

} // namespace Artwork
