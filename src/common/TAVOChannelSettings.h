#pragma once
// The channel settings of one TAVO amplifier, position 1 for its first
// channel.
#include "ObjectList.h"
#include "TAVOChannelSetting.h"

#include <memory>

class ModelType;

class TAVOChannelSettings : public ObjectList<TAVOChannelSetting>
{
public:
    TAVOChannelSettings() = default;
    TAVOChannelSettings(const TAVOChannelSettings &) = delete;
    TAVOChannelSettings &operator=(const TAVOChannelSettings &) = delete;

    // A new list of clones of the entries, in the same order.
    std::shared_ptr<TAVOChannelSettings> Clone() const;

    // Replaces the entries by one new channel setting per channel of the
    // model, each with the model's equalizer layout.
    void InitializeDspSettings(const ModelType &model);
};
