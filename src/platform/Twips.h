#pragma once
// Positions and sizes in twips (1/1440 inch) to and from pixels, at the logical
// resolution of the window's screen (of the primary screen without a window;
// 96 dots per inch when there is no screen at all). Whole values round half to
// even.
#include <QtGlobal>

class QWidget;

namespace platform {

double twipsPerPixelX(const QWidget *window = nullptr);
double twipsPerPixelY(const QWidget *window = nullptr);

qint32 pixelsToTwipsX(int pixels, const QWidget *window = nullptr);
qint32 pixelsToTwipsY(int pixels, const QWidget *window = nullptr);
int twipsToPixelsX(qint32 twips, const QWidget *window = nullptr);
int twipsToPixelsY(qint32 twips, const QWidget *window = nullptr);

} // namespace platform
