#pragma once
// The channels of an R-series DSP configuration; position i holds channel i.
#include "DSPChannelSetting.h"
#include "ObjectList.h"

class DSPChannelsSettings : public ObjectList<DSPChannelSetting>
{
public:
    DSPChannelsSettings() = default;
    DSPChannelsSettings(const DSPChannelsSettings &) = delete;
    DSPChannelsSettings &operator=(const DSPChannelsSettings &) = delete;

    // A new list holding a clone of each channel in order.
    std::shared_ptr<DSPChannelsSettings> Clone() const
    {
        auto copy = std::make_shared<DSPChannelsSettings>();
        for (const auto &channel : m_items)
            copy->Append(channel->Clone());
        return copy;
    }
};
