// The V/W-series status decoder and the three builders of a record's event
// list (temperature, mains, protection), which every family's decoder uses.
#include "ocxTeranoxReplies.h"

#include "Tools.h"
#include "clsProtocol.h"

using namespace ocx_replies;

namespace {

constexpr int kVwStatusLength = 28;

} // namespace

void ocxTeranox::StatusArrival_Vw(qint16 intIdDevice, const QByteArray &strReturn)
{
    // No trap of its own: an error ends the decode and is logged by the dispatch.
    const qint16 id = intIdDevice;
    const HexText s(strReturn);
    if (s.size() != kVwStatusLength)
        return;
    const StatusHeld held = m_statusHeld; // events below may decode other statuses
    const qint16 channels = DecodeChannelCount(strReturn);
    if (!findDevice(id)) {
        if (!m_blnScanning)
            return;
        ModelType found;
        found.Initialize(Device_Model::MODEL_VW_Amplifier, channels, false);
        survive([&] { AddDevice(id, found.ID()); });
    }
    Amplifiers *rec = &device(id);
    bool changed = false;
    bool full = false;
    if (rec->intConnected != m_intNumFaultConnected) {
        rec->intConnected = m_intNumFaultConnected;
        changed = true;
    }
    full = rec->blnForceUpdate;
    rec->blnForceUpdate = false;
    rec->blnEthernet = !proto().ChannelForDeviceIsCom(id);
    if (rec->blnEthernet)
        rec->strIpAddress = proto().GetChannelForDevice(id);
    if (rec->intNChannel != channels)
        full = true;
    rec->intNChannel = channels;

    ModelType reported;
    reported.Initialize(tools().GetDeviceModelFromPrefix(strReturn), channels, false);
    if (!TakeReportedModel(id, reported.ID(), full))
        return;
    rec = &device(id);

    static constexpr ChannelConst kPairs[] = {ChannelConst::C_CH12, ChannelConst::C_CH34, ChannelConst::C_CH56};
    qint16 temperatures[3];
    for (int p = 0; p < 3; ++p)
        temperatures[p] = ConvertiTemperatura(strReturn.mid(14 + 2 * p, 2));
    bool temperatureMoved = false;
    for (int p = 0; p < 3; ++p)
        temperatureMoved = temperatureMoved || temperatures[p] != rec->Temp(p + 1);
    if (temperatureMoved) {
        for (int p = 0; p < 3; ++p) {
            if (temperatures[p] != device(id).Temp(p + 1))
                UpdateEventTemp(id, kPairs[p], temperatures[p]);
        }
        rec = &device(id);
        for (int p = 0; p < 3; ++p)
            rec->Temp(p + 1) = temperatures[p];
        changed = true;
    }

    const int protections = s.byte(21);
    bool protectionMoved = false;
    for (int c = 1; c <= 6; ++c)
        protectionMoved = protectionMoved || rec->Protection(c) != ((protections >> (c - 1) & 1) != 0);
    if (protectionMoved) {
        for (int c = 1; c <= 6; ++c) {
            const bool now = (protections >> (c - 1) & 1) != 0;
            if (device(id).Protection(c) != now)
                UpdateEventProtection(id, static_cast<qint16>(c), now);
        }
        rec = &device(id);
        for (int c = 1; c <= 6; ++c)
            rec->Protection(c) = (protections >> (c - 1) & 1) != 0;
        changed = true;
    }

    const int state = s.byte(23);
    const bool mains = (state & 1) != 0;
    const bool ready[3] = {(state & 4) != 0, (state & 8) != 0, (state & 16) != 0};
    if (rec->blnMains != mains || rec->blnReady0 != ready[0] || rec->blnReady1 != ready[1]
        || rec->blnReady2 != ready[2]) {
        if (rec->blnMains != mains) {
            rec->blnMains = mains;
            UpdateEventMains(id);
            rec = &device(id);
        }
        rec->blnMains = mains;
        rec->blnReady0 = ready[0];
        rec->blnReady1 = ready[1];
        rec->blnReady2 = ready[2];
        changed = true;
    }

    const int signalBits = s.byte(25);
    bool signalMoved = false;
    for (int c = 1; c <= 6; ++c)
        signalMoved = signalMoved || rec->Signal(c) != ((signalBits >> (c - 1) & 1) != 0);
    if (signalMoved) {
        for (int c = 1; c <= 6; ++c)
            rec->Signal(c) = (signalBits >> (c - 1) & 1) != 0;
        changed = true;
    }
    rec->intConnected = m_intNumFaultConnected;

    const int mutes = s.byte(13);
    const bool on = (state & 2) != 0;
    // A level given aside that the amplifier no longer holds (its panel, a
    // preset recalled at it) is not the one the channel plays once unmuted.
    for (int c = 1; c <= 6; ++c) {
        std::optional<qint32> &aside = rec->udtGiven.asideHeld[static_cast<std::size_t>(givenVolume(c))];
        if (aside != vwVolume(s.byte(2 * c - 1)))
            aside.reset();
    }
    // A record not read yet takes the amplifier's state, also as master:
    // what the PC gives is then sent where the amplifier holds otherwise.
    const bool takenOver = !rec->blnInitialized;
    std::optional<Amplifiers> heard;
    if (held.settings) {
        // Judged at a status that agrees on them.
    } else if (takenOver) {
        // Judged before the levels read below count as known: an unmute
        // the PC gave no level for may have been taken and the channel
        // muted there since.
        JudgeUnmutesGivenUnwatched(*rec);
        // Nor does an unmute still to go play a level the amplifier holds
        // other than the one the record showed, the PC's or read from it
        // before: taken there (or by the unit before at the id), it may have
        // been muted since at a level nobody gave here (a preset recalled at
        // it, its panel). A level nobody read or set here was judged just
        // above.
        Amplifiers amp;
        amp.intNChannel = rec->intNChannel;
        for (int c = 1; c <= 6; ++c) {
            const bool shown = rec->blnEverRead || rec->udtGiven.set[static_cast<std::size_t>(givenVolume(c))];
            amp.Volume(c) = shown ? vwVolume(s.byte(2 * c - 1)) : rec->Volume(c);
        }
        DropUnmutesOverOtherLevels(*rec, amp);
        for (int c = 1; c <= 6; ++c) {
            rec->Volume(c) = vwVolume(s.byte(2 * c - 1));
            rec->Mute(c) = (mutes >> (c - 1) & 1) != 0;
        }
        rec->blnOn = on;
        rec->intIdDevice = id;
        rec->blnInitialized = true;
        rec->blnEverRead = true;
        full = true;
    } else {
        Amplifiers amp;
        amp.intIdDevice = id;
        amp.intNChannel = rec->intNChannel;
        for (int c = 1; c <= 6; ++c) {
            amp.Volume(c) = vwVolume(s.byte(2 * c - 1));
            amp.Mute(c) = (mutes >> (c - 1) & 1) != 0;
        }
        amp.blnOn = on;
        // While something given is still to go, that is all that is sent;
        // but not an unmute no acknowledgement confirmed over a level the
        // amplifier holds other than the record's: it may have taken the
        // unmute and been muted there since (its panel, a preset recalled
        // at it), at a level nobody gave here. The record shows the mute
        // the amplifier holds, so that nothing pushes the unmute either.
        if (rec->udtGiven.any() || m_givingSettings.contains(id)) {
            const GivenSettings before = rec->udtGiven;
            DropUnmutesOverOtherLevels(*rec, amp);
            for (int c = 1; c <= 6; ++c) {
                if (before[givenMute(c)] == 0 && !rec->udtGiven[givenMute(c)])
                    rec->Mute(c) = amp.Mute(c);
            }
            // A channel playing there that the record holds muted (its
            // panel, a late copy of an unmute sent before the mute) is
            // answered with the record's mute, as a status with nothing to
            // go is (AlignAmp); but before what is still to go, so that no
            // level or switch-on reaches it playing.
            for (int c = 1; c <= std::clamp<int>(rec->intNChannel, 1, 6); ++c) {
                const GivenRow mute = givenMute(c);
                if (rec->Mute(c) && !amp.Mute(c) && !rec->udtGiven[mute]) {
                    rec->udtGiven[mute] = 1;
                    rec->udtGiven.asked[static_cast<std::size_t>(mute)] = false;
                }
            }
            heard = amp;
        }
        else
            survive([&] { AlignAmp(amp); });
        rec = &device(id);
    }
    // What the amplifier reported, not what the record re-sent to it.
    if (!held.settings) {
        for (int c = 1; c <= 6; ++c)
            RefreshOwnMute(*rec, c, c, (mutes >> (c - 1) & 1) != 0);
        RefreshOwnPower(*rec, on);
    }
    rec->blnStatusBeforeGroupOperationKnown = true;

    UpdateTemperatureHistory(id, TemperaturePairs::ByChannels);

    if (full)
        raise(&ocxTeranox::StatusChanged, id, CloneAmp(id));
    else if (changed)
        raise(&ocxTeranox::ReadOnlyStatusChanged, id, CloneAmp(id));
    // Raised at every status while the condition holds, from the readings
    // as they stand after the decode.
    for (int p = 0; p < 3; ++p) {
        if (temperatureAlarm(device(id).Temp(p + 1)))
            raise(&ocxTeranox::TemperatureTreshold, id, static_cast<qint16>(p));
    }
    for (int c = 1; c <= 6; ++c) {
        if (device(id).Protection(c))
            raise(&ocxTeranox::Protection, id, static_cast<qint16>(c - 1));
    }
    rec = &device(id);
    rec->dblZOut.fill(kNoImpedanceVw);
    rec->dblZOutAverage.fill(kNoImpedanceVw);
    if (!held.settings)
        rec->blnChangedOnOffLine = false;
    NoteAnswered(id);
    if (!held.settings && HasGivenSettings(id))
        GiveSettings(id, heard ? *heard : CloneAmp(id));
}

// ---- the event list ----------------------------------------------------------------

namespace {

// Whether the newest entry of a kind (told by `sameKind`) already states `wanted`.
template <typename SameKind>
bool alreadyListed(const QList<typeEvent> &list, SameKind sameKind, EventConst wanted)
{
    for (qsizetype i = list.size() - 1; i >= 1; --i) {
        if (sameKind(list.at(i)))
            return list.at(i).intEvent == wanted;
    }
    return false;
}

} // namespace

void ocxTeranox::UpdateEventTemp(qint16 intIdDevice, ChannelConst intChannel, qint16 intTemp)
{
    trapped("UpdateEventTemp", [&] {
        const EventConst wanted = temperatureListedHigh(intTemp) ? EventConst::C_TEMPERATURE_HIGH : EventConst::C_TEMPERATURE_NORMAL;
        const auto samePair = [&](const typeEvent &e) { return e.intChannel == intChannel; };
        if (!alreadyListed(device(intIdDevice).arrEvents, samePair, wanted))
            AppendEvent(intIdDevice, intChannel, wanted);
    });
}

void ocxTeranox::UpdateEventMains(qint16 intIdDevice)
{
    trapped("UpdateEventMains", [&] {
        const Amplifiers &rec = device(intIdDevice);
        const EventConst wanted = rec.blnMains ? EventConst::C_MAINS_OK : EventConst::C_MAINS_LOST;
        const auto mainsEntry = [](const typeEvent &e) {
            return e.intEvent == EventConst::C_MAINS_LOST || e.intEvent == EventConst::C_MAINS_OK;
        };
        if (!alreadyListed(rec.arrEvents, mainsEntry, wanted))
            AppendEvent(intIdDevice, ChannelConst{0}, wanted);
    });
}

void ocxTeranox::UpdateEventProtection(qint16 intIdDevice, qint16 intChannel, bool blnState)
{
    trapped("UpdateEventProtection", [&] {
        const auto channel = static_cast<ChannelConst>(intChannel);
        const EventConst wanted = blnState ? EventConst::C_PROTECTION_ON : EventConst::C_PROTECTION_OFF;
        const auto sameChannel = [&](const typeEvent &e) { return e.intChannel == channel; };
        if (!alreadyListed(device(intIdDevice).arrEvents, sameChannel, wanted))
            AppendEvent(intIdDevice, channel, wanted);
    });
}
