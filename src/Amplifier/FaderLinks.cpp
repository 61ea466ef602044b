/*
 * Moves linked faders together: the moved fader tells where the group's first fader would stand,
 * and the others are placed at their stored offsets from that point, clamped to the travel.
 */
#include "FaderLinks.h"

#include <VexaSlider.h>

namespace monitor {

void placeClamped(VexaSlider *fader, int target)
{
    if (target >= fader->Valori())
        fader->setValue(fader->Valori());
    else if (target < 0)
        fader->setValue(0);
    else
        fader->setValue(static_cast<qint16>(target));
}

void followAll(const std::array<VexaSlider *, 4> &faders, int moved, const std::array<qint16, 3> &offsets,
               const Refresh &refresh)
{
    // t0 stays unclamped so that the spacing survives the end stops: with offsets[0] = 4 and
    // Valori 15, fader 1 at 13 gives t0 = 17, so fader 0 stops at 15 while fader 1 keeps 13.
    const int t0 = moved == 0 ? faders[0]->Value() : faders[static_cast<size_t>(moved)]->Value() +
                                                         offsets[static_cast<size_t>(moved - 1)];
    for (int j = 0; j < 4; ++j) {
        const int target = j == 0 ? t0 : t0 - offsets[static_cast<size_t>(j - 1)];
        placeClamped(faders[static_cast<size_t>(j)], target);
        refresh(j);
    }
}

void followPair(VexaSlider *firstFader, VexaSlider *secondFader, int firstIndex, bool movedIsFirst, qint16 offset,
                bool forced, const Refresh &refresh)
{
    // A forced pair ignores offset and refreshes the partner only, not the moved fader.
    if (forced) {
        VexaSlider *other = movedIsFirst ? secondFader : firstFader;
        other->setValue((movedIsFirst ? firstFader : secondFader)->Value());
        refresh(movedIsFirst ? firstIndex + 1 : firstIndex);
        return;
    }
    const int t = movedIsFirst ? firstFader->Value() : secondFader->Value() + offset;
    placeClamped(firstFader, t);
    refresh(firstIndex);
    placeClamped(secondFader, t - offset);
    refresh(firstIndex + 1);
}

} // namespace monitor
