#pragma once
// A skin for the scroll bar, drawn here: dark rounded buttons with a light
// arrow that lights up blue under the pointer, a brushed thumb with grip
// lines, and a fine dotted tile for the track.
#include <QImage>

class ctlScrollbar;

namespace testskin {

enum class State { Normal, Hover, Pressed };

// 17 x 17: an arrow toward Min (first) or Max.
QImage button(bool vertical, bool first, State s);
// 17 x 27 along a vertical bar, 27 x 17 along a horizontal one.
QImage thumb(bool vertical, State s);
// An 8 x 8 tile.
QImage background();
// Every picture of the bar's orientation, and the three skin flags on.
void apply(ctlScrollbar &bar);

} // namespace testskin
