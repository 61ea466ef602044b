/*
 * Builds and duplicates the channel list, appending finished channels in order.
 */
#include "TAVOChannelSettings.h"
#include "ModelType.h"

std::shared_ptr<TAVOChannelSettings> TAVOChannelSettings::Clone() const
{
    auto copy = std::make_shared<TAVOChannelSettings>();
    for (const auto &entry : m_items)
        copy->Append(entry->Clone());
    return copy;
}

void TAVOChannelSettings::InitializeDspSettings(const ModelType &model)
{
    // Without this a second call would add to the earlier channels; a channel count of zero leaves
    // the list empty.
    Clear();
    const qint16 channels = model.Channels();
    for (qint32 i = 1; i <= channels; ++i) {
        auto channel = std::make_shared<TAVOChannelSetting>();
        channel->SetFilterType(model);
        Append(channel);
    }
}
