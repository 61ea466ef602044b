#pragma once
// The pictures of the preview's toolbar buttons, drawn here rather than taken
// from any image set: 16 x 16 at the screen's resolution.
#include <QIcon>

// The picture of toolbar button `index` (0 Redraw, 1 Zoom in, 2 Zoom out,
// 3 Print, 4 Printer settings, 5 First, 6 Previous, 7 Next, 8 Last, 10 Close).
QIcon previewButtonIcon(int index);
