#pragma once
// Linked faders follow the one the operator moves. Each linked fader keeps the
// distance to the group's first fader that it had when the link was made (the
// offsets), so a fader pushed against an end of its travel comes back to its
// place when the group moves back. Targets beyond the travel are clamped.
#include <QtGlobal>
#include <array>
#include <functional>

class VexaSlider;

namespace monitor {

// Puts a fader at target, clamped to 0..Valori.
void placeClamped(VexaSlider *fader, int target);

// Called for every fader that a follower has set, to rewrite its read-out.
using Refresh = std::function<void(int faderIndex)>;

// All four faders linked; moved is 0..3. offsets[k] is p0 - p(k+1) at link time.
void followAll(const std::array<VexaSlider *, 4> &faders, int moved, const std::array<qint16, 3> &offsets,
               const Refresh &refresh);

// A pair (first, second = first + 1) linked; offset is p(first) - p(second) at
// link time. A forced pair (bridged channels) has no offset: the partner takes
// the moved fader's position.
void followPair(VexaSlider *firstFader, VexaSlider *secondFader, int firstIndex, bool movedIsFirst, qint16 offset,
                bool forced, const Refresh &refresh);

} // namespace monitor
