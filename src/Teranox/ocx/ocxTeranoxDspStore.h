#pragma once
// Reaching the stored DSP settings of a record by channel and filter position,
// for the DSP setters, getters and realignments of the network control. A
// missing object is an error (CommonError), never a null to trip over later.
#include "Amplifiers.h"

#include <cmath>
#include <limits>

namespace dspstore {

// A double rounded to a whole 32-bit number, a half to the even neighbour.
inline qint32 wholeLong(double value)
{
    const double r = std::nearbyint(value);
    if (!(r >= std::numeric_limits<qint32>::min() && r <= std::numeric_limits<qint32>::max()))
        throw CommonError(CommonError::Kind::Overflow);
    return static_cast<qint32>(r);
}

// The processor's input multiplexer that an input selection routes: 1 for the
// two AES3 inputs, 3 for the two Cobranet inputs, 0 otherwise.
inline qint32 inputMux(qint32 code)
{
    return code == 2 || code == 3 ? 1 : code == 4 || code == 5 ? 3 : 0;
}

inline bool isTavo(const Amplifiers &rec)
{
    return rec.deviceModel->InnerModel() == Device_Model::MODEL_TAVO;
}

// Channel intChannel (from 1) of an R-series configuration.
inline DSPChannelSetting &channel(const DSPConfig &config, qint16 intChannel)
{
    const auto channels = config.ChannelsSettings();
    const auto item = channels ? channels->Item(intChannel) : nullptr;
    if (!item)
        throw CommonError(CommonError::Kind::SubscriptOutOfRange);
    return *item;
}

inline TAVOChannelSetting &tavoChannel(const TAVOChannelSettings &config, qint16 intChannel)
{
    const auto item = config.Item(intChannel);
    if (!item)
        throw CommonError(CommonError::Kind::SubscriptOutOfRange);
    return *item;
}

// Position intItem (from 1) of a filter list: 1 low-pass, 2 high-pass, band + 2.
inline DspSetting &filter(const DspSettings &list, qint32 intItem)
{
    const auto item = list.Item(intItem);
    if (!item)
        throw CommonError(CommonError::Kind::SubscriptOutOfRange);
    return *item;
}

// The filter list of a channel: the TAVO channel's equalizer for a TAVO
// model, else the R-series channel's. blnEdit first takes the record's own
// copy of the configuration (see RecordObject::edit).
inline DspSettings &filterList(Amplifiers &rec, qint16 intChannel, bool blnEdit)
{
    std::shared_ptr<DspSettings> list;
    if (isTavo(rec)) {
        const TAVOChannelSettings &config = blnEdit ? rec.objTAVOConfig.edit() : rec.objTAVOConfig.get();
        list = tavoChannel(config, intChannel).Equalizer();
    } else {
        const DSPConfig &config = blnEdit ? rec.objDspConfig.edit() : rec.objDspConfig.get();
        list = channel(config, intChannel).DspFilterSettings();
    }
    if (!list)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return *list;
}

} // namespace dspstore
