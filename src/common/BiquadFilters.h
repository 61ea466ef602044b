#pragma once
// The second-order sections that realise one filter, in order. It has no
// Clone of its own: DspSetting::Clone copies the sections one by one.
#include "BiquadFilter.h"
#include "ObjectList.h"

class BiquadFilters : public ObjectList<BiquadFilter>
{
public:
    BiquadFilters() = default;
    BiquadFilters(const BiquadFilters &) = delete;
    BiquadFilters &operator=(const BiquadFilters &) = delete;
};
