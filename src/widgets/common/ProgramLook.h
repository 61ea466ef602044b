#pragma once
// The program's one look: the dark instrument panel of the amplifier windows,
// given to every window and dialog whose colours are the system's own (the
// ones no design fixes). Colours a window sets itself stay as they are.
#include <QPalette>

namespace widgets {

// The panel's colours for every role of the palette, active and inactive,
// and dimmed for disabled controls.
QPalette programPalette();

// The style and palette for the whole application; call once at start.
void applyProgramLook();

} // namespace widgets
