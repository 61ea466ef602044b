// The stored DSP settings handed to the host: copies of a configuration and of
// a channel's filter list, and a channel's gain and polarity. Nothing here
// talks to an amplifier, holds a channel or adds a device.
#include "ocxTeranox.h"
#include "ocxTeranoxDspStore.h"

#include <optional>
#include <tuple>
#include <utility>

namespace {

// The gain and polarity (true: normal) of a channel, from the R-series
// configuration first (tavoFirst false) or from the TAVO settings first;
// nothing for an unknown device or a record that holds neither.
std::optional<std::pair<double, bool>> gainAndPolarity(const Amplifiers *rec, qint16 intChannel, bool tavoFirst)
{
    if (!rec || (!rec->objTAVOConfig && !rec->objDspConfig))
        return std::nullopt;
    if (rec->objTAVOConfig && (tavoFirst || !rec->objDspConfig)) {
        const TAVOChannelSetting &c = dspstore::tavoChannel(*rec->objTAVOConfig, intChannel);
        return std::pair{c.IntGain(), c.PositivePolarity()};
    }
    const DSPChannelSetting &c = dspstore::channel(*rec->objDspConfig, intChannel);
    return std::pair{c.Gain(), c.PositivPolarity()};
}

} // namespace

void ocxTeranox::GetGraphSettings(qint16 intIdDevice, qint16 intChannel, double &dblGain,
                                  bool &blnPositivePolarity)
{
    trapped("GetGraphSettings", [&] {
        if (const auto v = gainAndPolarity(findDevice(intIdDevice), intChannel, true))
            std::tie(dblGain, blnPositivePolarity) = *v;
    });
}

std::shared_ptr<DSPConfig> ocxTeranox::GetDspSettings(qint16 intIdDevice)
{
    std::shared_ptr<DSPConfig> copy;
    trapped("GetDspSettings", [&] {
        if (const Amplifiers *rec = findDevice(intIdDevice))
            copy = rec->objDspConfig.get().Clone();
    });
    return copy;
}

std::shared_ptr<DspSettings> ocxTeranox::GetDspChannelEqSettings(qint16 intIdDevice, qint16 intChannel)
{
    std::shared_ptr<DspSettings> copy;
    trapped("GetDspChannelEqSettings", [&] {
        const Amplifiers *rec = findDevice(intIdDevice);
        if (!rec || (!rec->objDspConfig && !rec->objTAVOConfig))
            return;
        const auto list = rec->objDspConfig ? dspstore::channel(*rec->objDspConfig, intChannel).DspFilterSettings()
                                            : dspstore::tavoChannel(*rec->objTAVOConfig, intChannel).Equalizer();
        if (!list)
            throw CommonError(CommonError::Kind::ObjectNotSet);
        copy = list->Clone();
    });
    return copy;
}

double ocxTeranox::GetDspChannelPhase(qint16 intIdDevice, qint16 intChannel)
{
    double phase = 0.0;
    trapped("GetDspChannelPhase", [&] {
        if (const auto v = gainAndPolarity(findDevice(intIdDevice), intChannel, false))
            phase = v->second ? -1.0 : 0.0;
    });
    return phase;
}

double ocxTeranox::GetDspChannelGain(qint16 intIdDevice, qint16 intChannel)
{
    double gain = 0.0;
    trapped("GetDspChannelGain", [&] {
        if (const auto v = gainAndPolarity(findDevice(intIdDevice), intChannel, false))
            gain = v->first;
    });
    return gain;
}
