// What the host sees of a record: copies, the per-device properties that read
// or write single fields without traffic, and AlignAmp, which pushes the
// table's state to an amplifier whose reported state differs from it.
#include "ocxTeranox.h"

#include "Clock.h"

#include <algorithm>

namespace {

bool isChannel(qint16 channel)
{
    return channel >= 1 && channel <= 6;
}

} // namespace

Amplifiers ocxTeranox::CloneAmp(qint16 intIdDevice) const
{
    // A copy is a flat block plus shared references that copy on write (see
    // RecordObject), so every event can carry its own.
    const qint16 index = intFindDevice(intIdDevice);
    return index > 0 ? m_arrDevices[static_cast<std::size_t>(index)] : Amplifiers{};
}

void ocxTeranox::ReadStatus(qint16 intIdDevice, Amplifiers &udtAmp)
{
    udtAmp = CloneAmp(intIdDevice);
}

void ocxTeranox::AppendEvent(qint16 intIdDevice, ChannelConst intChannel, EventConst intEvent)
{
    constexpr qsizetype kMaxEvents = 30;
    QList<typeEvent> &list = device(intIdDevice).arrEvents;
    if (list.isEmpty())
        list.append(typeEvent{}); // element 0, never an entry
    if (list.size() - 1 >= kMaxEvents)
        list.removeAt(1);
    list.append(typeEvent{intChannel, intEvent, platform::currentDateTime()});
    raise(&ocxTeranox::NewEvent, intIdDevice, CloneAmp(intIdDevice));
}

// ---- per-device properties ------------------------------------------------------

void ocxTeranox::setVolumeArr(qint16 intIdDevice, qint16 intChannel, qint16 value)
{
    trapped("VolumeArr", [&] {
        if (Amplifiers *rec = findDevice(intIdDevice); rec && isChannel(intChannel))
            rec->Volume(intChannel) = value;
    });
}

qint16 ocxTeranox::Volume(qint16 intChannel, qint16 intIdDevice)
{
    qint16 result = 0;
    trapped("Volume", [&] {
        if (isChannel(intChannel))
            result = device(intIdDevice).Volume(intChannel);
    });
    return result;
}

bool ocxTeranox::MuteStatus(qint16 intChannel, qint16 intIdDevice)
{
    bool result = false;
    trapped("MuteStatus", [&] {
        if (!isChannel(intChannel))
            return;
        const Amplifiers &rec = device(intIdDevice);
        // While another amplifier is in solo this one's own mutes are the ones
        // it had before the solo muted it.
        const bool othersSolo = m_intSolo != 0 && m_intSolo != intIdDevice;
        result = othersSolo ? rec.MutePrecSolo(intChannel) : rec.Mute(intChannel);
    });
    return result;
}

void ocxTeranox::setOnOffArr(qint16 intIdDevice, bool value)
{
    trapped("OnOffArr", [&] {
        if (Amplifiers *rec = findDevice(intIdDevice))
            rec->blnOn = value;
    });
}

void ocxTeranox::SetInitialized(qint16 intIdDevice, bool value)
{
    trapped("SetInitialized", [&] {
        if (Amplifiers *rec = findDevice(intIdDevice))
            rec->blnInitialized = value;
    });
}

void ocxTeranox::setMuteArr(qint16 intIdDevice, qint16 intChannel, bool value)
{
    trapped("MuteArr", [&] {
        if (Amplifiers *rec = findDevice(intIdDevice); rec && isChannel(intChannel))
            rec->Mute(intChannel) = value;
    });
}

bool ocxTeranox::SignalStatus(qint16 intChannel, qint16 intIdDevice)
{
    bool result = false;
    trapped("SignalStatus", [&] {
        if (isChannel(intChannel))
            result = device(intIdDevice).Signal(intChannel);
    });
    return result;
}

bool ocxTeranox::ProtectionStatus(qint16 intChannel, qint16 intIdDevice)
{
    bool result = false;
    trapped("ProtectionStatus", [&] {
        if (intChannel == 0) {
            const Amplifiers &rec = device(intIdDevice);
            for (int c = 1; c <= 6; ++c)
                result = result || rec.Protection(c);
        } else if (isChannel(intChannel)) {
            result = device(intIdDevice).Protection(intChannel);
        }
    });
    return result;
}

// ---- pushing the table's state ------------------------------------------------------

void ocxTeranox::AlignAmp(const Amplifiers &udtAmp)
{
    trapped("AlignAmp", [&] {
        // The commands below wait: each step looks the record up afresh.
        const qint16 id = udtAmp.intIdDevice;
        if (intFindDevice(id) < 0)
            return;
        bool ready = false;
        {
            const Amplifiers &T = device(id);
            if (T.intNChannel == 2)
                ready = T.blnReady0;
            else if (T.intNChannel == 4)
                ready = T.blnReady0 && T.blnReady1;
            else
                ready = T.blnReady0 && T.blnReady1 && T.blnReady2;
        }

        const qint16 n = udtAmp.intNChannel;
        if (n == 2 || n == 4 || n == 6) {
            const Amplifiers &T = device(id);
            bool push = udtAmp.blnOn != T.blnOn;
            for (int c = 1; c <= n; ++c) {
                if (ready && !T.Mute(c) && udtAmp.Volume(c) != T.Volume(c))
                    push = true;
                if (udtAmp.Mute(c) != T.Mute(c))
                    push = true;
            }
            if (push) {
                std::array<qint16, 6> v{};
                std::array<bool, 6> m{};
                for (int c = 1; c <= n; ++c) {
                    v[static_cast<std::size_t>(c - 1)] = T.Volume(c);
                    m[static_cast<std::size_t>(c - 1)] = T.Mute(c);
                }
                const qint16 target = T.intIdDevice;
                const bool on = T.blnOn;
                survive([&] {
                    return SendStatus(target, on, v[0], v[1], v[2], v[3], v[4], v[5], m[0], m[1], m[2], m[3], m[4],
                                      m[5]);
                });
            }
        }

        {
            const Amplifiers &T = device(id);
            if (T.deviceModel->HasDSP() && udtAmp.InputSelection != T.InputSelection) {
                const qint16 target = T.intIdDevice;
                const InputType input = T.InputSelection;
                survive([&] { return SetInputSelect(target, input); });
            }
        }

        const Amplifiers &T = device(id);
        const Device_Model family = T.deviceModel->InnerModel();
        if (family == Device_Model::MODEL_TAVO || family == Device_Model::MODEL_VW_Amplifier)
            return;
        const bool differs = udtAmp.intMaxOutputVoltage[0] != T.intMaxOutputVoltage[0]
                             || udtAmp.lngIdleTime != T.lngIdleTime
                             || udtAmp.intMaxOutputVoltage[1] != T.intMaxOutputVoltage[1]
                             || udtAmp.blnClipLimiter[0] != T.blnClipLimiter[0]
                             || udtAmp.blnClipLimiter[1] != T.blnClipLimiter[1]
                             || udtAmp.blnGate[0] != T.blnGate[0] || udtAmp.blnGate[1] != T.blnGate[1]
                             || udtAmp.intInputGain[0] != T.intInputGain[0]
                             || udtAmp.intInputGain[1] != T.intInputGain[1]
                             || udtAmp.intMaxMainsCurrent != T.intMaxMainsCurrent;
        if (!differs)
            return;
        // The request carries at most 32767 minutes; a stored time beyond it
        // (an amplifier may report up to 65535) is sent as the largest one
        // rather than failing the push.
        const auto idle = static_cast<qint16>(std::clamp<qint32>(T.lngIdleTime, 0, 32767));
        const Amplifiers t = T; // the settings as they are now; the request waits
        survive([&] {
            return SetRSettings(t.intIdDevice, t.intInputGain[0], t.intInputGain[1], t.intMaxOutputVoltage[0],
                                t.intMaxOutputVoltage[1], t.blnClipLimiter[0], t.blnClipLimiter[1], t.blnGate[0],
                                t.blnGate[1], t.intMaxMainsCurrent, idle);
        });
    });
}
