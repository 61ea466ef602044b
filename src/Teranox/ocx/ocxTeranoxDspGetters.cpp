// The stored DSP settings handed to the host: copies of a configuration and of
// a channel's filter list, and a channel's gain and polarity. Nothing here
// talks to an amplifier, holds a channel or adds a device.
#include "ocxTeranox.h"
#include "ocxTeranoxDspStore.h"

namespace {

// The gain and polarity of a channel, from the R-series configuration first
// (tavoFirst false) or from the TAVO settings first; false when the record
// holds neither.
bool gainAndPolarity(const Amplifiers &rec, qint16 intChannel, bool tavoFirst, double &gain, bool &positive)
{
    const bool useTavo = rec.objTAVOConfig && (tavoFirst || !rec.objDspConfig);
    if (useTavo) {
        const TAVOChannelSetting &c = dspstore::tavoChannel(*rec.objTAVOConfig, intChannel);
        gain = c.IntGain();
        positive = c.PositivePolarity();
        return true;
    }
    if (!rec.objDspConfig)
        return false;
    const DSPChannelSetting &c = dspstore::channel(*rec.objDspConfig, intChannel);
    gain = c.Gain();
    positive = c.PositivPolarity();
    return true;
}

} // namespace

void ocxTeranox::GetGraphSettings(qint16 intIdDevice, qint16 intChannel, double &dblGain,
                                  bool &blnPositivePolarity)
{
    trapped("GetGraphSettings", [&] {
        double gain = 0.0;
        bool positive = true;
        const Amplifiers *rec = findDevice(intIdDevice);
        if (rec && gainAndPolarity(*rec, intChannel, true, gain, positive)) {
            dblGain = gain;
            blnPositivePolarity = positive;
        }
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
        double gain = 0.0;
        bool positive = false;
        const Amplifiers *rec = findDevice(intIdDevice);
        if (rec && gainAndPolarity(*rec, intChannel, false, gain, positive))
            phase = positive ? -1.0 : 0.0;
    });
    return phase;
}

double ocxTeranox::GetDspChannelGain(qint16 intIdDevice, qint16 intChannel)
{
    double result = 0.0;
    trapped("GetDspChannelGain", [&] {
        double gain = 0.0;
        bool positive = false;
        const Amplifiers *rec = findDevice(intIdDevice);
        if (rec && gainAndPolarity(*rec, intChannel, false, gain, positive))
            result = gain;
    });
    return result;
}
