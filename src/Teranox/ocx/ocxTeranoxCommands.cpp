// The everyday commands on one amplifier: power, mute, attenuation of one or
// all channels, a whole state at once, solo, and the two change counters that
// every setting command advances.
//
// Each command holds its device's channel for its requests, stores what it
// sends in the record whatever the amplifier answers, and reports success only
// for an acknowledged request. A failed request leaves the fault countdown alone.
#include "ocxTeranox.h"
#include "ocxTeranoxReplies.h"

#include "Clock.h"
#include "ProtocolConst.h"
#include "clsProtocol.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr qint32 kCounterWrap = 65535;

bool isVW(const Amplifiers &rec)
{
    return rec.deviceModel->InnerModel() == Device_Model::MODEL_VW_Amplifier;
}

// A V/W amplifier takes its attenuation in 2 dB steps, 15 for 0 dB down to 0
// for 30 dB. A single fader rounds half steps to the even one; a whole set
// rounds down (an odd value counts as the next even one), as the amplifier's
// own panel does.
qint16 vwWireSingle(qint16 value)
{
    return static_cast<qint16>(std::nearbyint((30.0 - value) / 2.0));
}

qint16 vwWireSet(qint16 value)
{
    const qint32 even = value % 2 != 0 ? value + 1 : value;
    return static_cast<qint16>((30 - even) / 2);
}

// What an amplifier missed of one group setting, after a command for it: a
// group's that did not reach it while on line is missed; any other that
// reached it, or any group's, replaces what was missed.
template <typename T>
void noteMissed(std::optional<T> &missed, const T &value, bool blnGroupFunction, bool reached, bool onLine)
{
    if (blnGroupFunction && onLine && !reached)
        missed = value;
    else if (blnGroupFunction || reached)
        missed.reset();
}

// A channel number the record and the request can carry (0: every channel).
void requireChannel(qint16 channel)
{
    if (channel < 0 || channel > 6)
        throw CommonError(CommonError::Kind::SubscriptOutOfRange);
}

// One byte on the wire.
void requireByte(qint32 value)
{
    if (value < 0 || value > 255)
        throw CommonError(CommonError::Kind::InvalidArgument);
}

int channelsOf(const Amplifiers &rec)
{
    return std::clamp<int>(rec.intNChannel, 1, 6);
}

// A mute of the channel given and not taken yet, the PC's own or a group's.
bool mutePending(const Amplifiers &rec, int c)
{
    const GivenRow row = givenMute(c);
    return (rec.udtGiven[row] == 1 && !rec.udtGiven.acked[static_cast<std::size_t>(row)])
           || rec.udtGroupMissed.mute[static_cast<std::size_t>(c)] == true;
}

// A level of the channel given and not taken yet, the PC's own or a group's.
bool levelPending(const Amplifiers &rec, int c)
{
    const GivenRow row = givenVolume(c);
    return (rec.udtGiven[row] && !rec.udtGiven.acked[static_cast<std::size_t>(row)])
           || rec.udtGroupMissed.volume.has_value();
}

// The channel's level the record shows is one the PC held only off line and
// dropped going on line as slave: until the amplifier's first status, the
// channel would play at whatever level the amplifier holds.
bool levelDropped(const Amplifiers &rec, int c)
{
    return !rec.blnInitialized && rec.udtGiven.dropped[static_cast<std::size_t>(givenVolume(c))];
}

// Whether the test holds for the channel (0: for any channel).
template <typename Test>
bool anyChannel(const Amplifiers &rec, int channel, Test pending)
{
    for (int c = 1; c <= channelsOf(rec); ++c) {
        if ((channel == 0 || channel == c) && pending(rec, c))
            return true;
    }
    return false;
}

// Whether a level for the channel (0: every channel) waits for a mute.
bool levelWaits(const Amplifiers &rec, int channel)
{
    return anyChannel(rec, channel, mutePending);
}

// Whether an unmute of the channel (0: every channel) waits for its level.
bool unmuteWaits(const Amplifiers &rec, int channel)
{
    return anyChannel(rec, channel, levelPending);
}

// Whether a switch-on waits: for a mute, or for the level of a channel it
// would leave unmuted.
bool switchOnWaits(const Amplifiers &rec)
{
    for (int c = 1; c <= channelsOf(rec); ++c) {
        if (mutePending(rec, c) || (levelPending(rec, c) && !rec.Mute(c)))
            return true;
    }
    return false;
}

} // namespace

// ---- power -----------------------------------------------------------------------

bool ocxTeranox::SetOnOff(qint16 intIdDevice, bool blnOn, bool blnGroupFunction, bool blnRealign, bool blnAlign)
{
    bool result = false;
    trapped("SetOnOff", [&] {
        ChannelHold hold(*this, intIdDevice);
        findOrAddDevice(intIdDevice);
        if (!modelMatches(intIdDevice))
            return;
        const bool align = blnGroupFunction && blnAlign;
        // A switch-on releases only what a group held.
        const bool wasHeld = device(intIdDevice).blnSByHeldByGroup;
        if (blnGroupFunction) {
            SettleStateBeforeGroupOperation(intIdDevice);
            // The group's standby holds from before it is sent: a status
            // that shows it is the group's doing.
            if (!blnOn)
                device(intIdDevice).blnSByHeldByGroup = true;
        }
        // A group switch-on leaves in standby an amplifier whose last own
        // power command put it there.
        if (blnOn && blnGroupFunction && !align && !device(intIdDevice).blnSByStatusBeforeGroupOperation) {
            device(intIdDevice).blnSByHeldByGroup = false;
            device(intIdDevice).udtGroupMissed.on.reset();
            m_intTrasmissionState = 1;
            result = true;
            return;
        }
        m_intTrasmissionState = 2;
        const bool waits = blnOn && m_blnOnLine && switchOnWaits(device(intIdDevice));
        const qint16 r = waits ? kNotSent : survive([&] { return proto().SetOnOff(intIdDevice, blnOn); });
        IncrementChangeCounter(intIdDevice, blnGroupFunction, r);
        const bool show = NoteGiven(intIdDevice, GivenRow::Power, blnOn ? 1 : 0, r, blnGroupFunction);
        Amplifiers &rec = device(intIdDevice);
        if (show)
            rec.blnOn = blnOn;
        if (!blnGroupFunction && !blnRealign) {
            KnowOwnState(rec);
            rec.blnSByStatusBeforeGroupOperation = blnOn;
        }
        // A power command whose acknowledgement may be the other power
        // state's stays given, waited for until a status shows it. The
        // operator's then replaces what a group missed, as one that reached
        // the amplifier does: both given, each would go at every status, the
        // amplifier switched on and off in turn, each acknowledgement in doubt
        // of the other's. A group's is missed as a lost one is, its hold kept
        // until a switch-on surely reached the amplifier: given as the
        // operator's own, the group's standby would become the amplifier's.
        const bool reached = ReachedAmplifier(r);
        const bool ownUnconfirmed = r == ProtocolConst::UNCONFIRMED && !blnGroupFunction;
        noteMissed(rec.udtGroupMissed.on, blnOn, blnGroupFunction, reached || ownUnconfirmed || (blnOn && !wasHeld),
                   m_blnOnLine);
        if (blnGroupFunction && blnOn && !rec.udtGroupMissed.on) {
            // Released once the switch-on has reached the amplifier.
            rec.blnSByHeldByGroup = false;
            if (align) {
                KnowOwnState(rec);
                rec.blnSByStatusBeforeGroupOperation = true;
            }
        }
        result = finish(r);
        // On line the next status reply shows the change; off line nothing
        // answers, so the host hears of it here.
        if (!m_blnOnLine) {
            if (result)
                rec.intConnected = m_intNumFaultConnected;
            raise(&ocxTeranox::StatusChanged, rec.intIdDevice, CloneAmp(intIdDevice));
        }
    });
    return result;
}

bool ocxTeranox::SetReset(qint16, qint16)
{
    return false;
}

// ---- mute ------------------------------------------------------------------------

bool ocxTeranox::SetMute(qint16 intIdDevice, qint16 intChannel, bool blnMuteOn, bool blnGroupFunction,
                         bool blnRealign, bool blnAlign)
{
    bool result = false;
    trapped("SetMute", [&] {
        if (intChannel < 0)
            requireChannel(intChannel);
        findOrAddDevice(intIdDevice);
        if (!modelMatches(intIdDevice))
            return;
        if (intChannel > device(intIdDevice).intNChannel) {
            // The amplifier has no such channel: nothing to miss either.
            if (intChannel >= 1 && intChannel <= 6)
                device(intIdDevice).udtGroupMissed.mute[static_cast<std::size_t>(intChannel)].reset();
            result = true;
            return;
        }
        requireChannel(intChannel);
        ChannelHold hold(*this, intIdDevice);
        m_intTrasmissionState = 2;
        const bool align = blnGroupFunction && blnAlign;
        // The channels the command names (0: all of them).
        const auto named = [intChannel](int c) { return intChannel == 0 || intChannel == c; };
        // An unmute releases only what a group held, and unmutes what the
        // record showed muted: one of neither changes nothing where it is lost.
        // A group's unmute the amplifier missed left its mute there, which
        // the record no longer shows: that channel is still to be unmuted.
        const FixedArray<bool, 0, 6> wasHeld = device(intIdDevice).blnMuteHeldByGroup;
        std::array<bool, 7> wasMuted{};
        for (int c = 1; c <= channelsOf(device(intIdDevice)); ++c) {
            const Amplifiers &rec = device(intIdDevice);
            wasMuted[static_cast<std::size_t>(c)] =
                rec.Mute(c) || rec.udtGroupMissed.mute[static_cast<std::size_t>(c)] == false;
        }
        if (blnGroupFunction) {
            SettleStateBeforeGroupOperation(intIdDevice);
            // The group's mute holds from before it is sent: a status that
            // shows it is the group's doing.
            if (blnMuteOn) {
                for (int c = 1; c <= 6; ++c) {
                    if (named(c))
                        device(intIdDevice).blnMuteHeldByGroup[c] = true;
                }
            }
        }
        // A group unmute leaves muted a channel that its last own mute command muted.
        if (!blnMuteOn && blnGroupFunction && !align && device(intIdDevice).blnMuteStatusBeforeGroupOperation[intChannel]) {
            for (int c = 1; c <= 6; ++c) {
                if (named(c)) {
                    Amplifiers &rec = device(intIdDevice);
                    rec.blnMuteHeldByGroup[c] = false;
                    // An unmute the amplifier missed never reached it: the
                    // record shows again the mute it kept.
                    std::optional<bool> &missed = rec.udtGroupMissed.mute[static_cast<std::size_t>(c)];
                    if (missed == false)
                        rec.Mute(c) = true;
                    missed.reset();
                }
            }
            m_intTrasmissionState = 1;
            result = true;
            return;
        }
        // The operator's unmute of a channel whose level the record shows
        // only from off line would play the amplifier's own level, which the
        // operator never saw: that channel keeps its mute, and the others'
        // unmute goes once the status came.
        const bool unseen = !blnMuteOn && !blnGroupFunction && m_blnOnLine
                            && anyChannel(device(intIdDevice), intChannel, levelDropped);
        const bool waits = !blnMuteOn && m_blnOnLine && (unseen || unmuteWaits(device(intIdDevice), intChannel));
        const qint16 r =
            waits ? kNotSent : survive([&] { return proto().SetMute(intIdDevice, intChannel, blnMuteOn); });
        IncrementChangeCounter(intIdDevice, blnGroupFunction, r);
        // A group's mute whose acknowledgement may be another mute's is
        // waited for as the operator's own is, until a status shows it (the
        // levels after it wait too): given again as missed, each channel's
        // would take turns with the other's, each in doubt of the other's.
        const bool unconfirmed = r == ProtocolConst::UNCONFIRMED;
        for (int c = 1; c <= 6; ++c) {
            if (!named(c) || (unseen && levelDropped(device(intIdDevice), c)))
                continue;
            // The record shows a group's setting as given, whatever became of it.
            if (NoteGiven(intIdDevice, givenMute(c), blnMuteOn ? 1 : 0, r, blnGroupFunction && !unconfirmed)
                || blnGroupFunction)
                device(intIdDevice).Mute(c) = blnMuteOn;
            if (wasMuted[static_cast<std::size_t>(c)] && !device(intIdDevice).Mute(c) && isVW(device(intIdDevice)))
                ShowLevelAsideOnUnmute(device(intIdDevice), c);
        }
        hold.release();
        Amplifiers &rec = device(intIdDevice);
        if (!blnGroupFunction && !blnRealign) {
            KnowOwnState(rec);
            for (int c = 0; c <= 6; ++c) {
                if (named(c))
                    rec.blnMuteStatusBeforeGroupOperation[c] = blnMuteOn;
            }
        }
        const bool reached = ReachedAmplifier(r);
        for (int c = 1; c <= 6; ++c) {
            if (named(c))
                noteMissed(rec.udtGroupMissed.mute[static_cast<std::size_t>(c)], blnMuteOn, blnGroupFunction,
                           reached || unconfirmed
                               || (!blnMuteOn && !wasHeld[c] && !wasMuted[static_cast<std::size_t>(c)]),
                           m_blnOnLine);
        }
        if (blnGroupFunction && !blnMuteOn && (reached || !m_blnOnLine)) {
            // Released once the unmute has reached the amplifier; Enable's
            // unmute is the amplifier's own state too.
            for (int c = 0; c <= 6; ++c) {
                if (!named(c))
                    continue;
                if (c >= 1)
                    rec.blnMuteHeldByGroup[c] = false;
                if (align)
                    rec.blnMuteStatusBeforeGroupOperation[c] = false;
            }
        }
        result = finish(r);
        if (!m_blnOnLine && result)
            rec.intConnected = m_intNumFaultConnected;
        raise(&ocxTeranox::StatusChanged, rec.intIdDevice, CloneAmp(intIdDevice));
    });
    return result;
}

// ---- attenuation -------------------------------------------------------------------

bool ocxTeranox::SetVolume(qint16 intIdDevice, qint16 intChannel, qint16 intValue)
{
    bool result = false;
    trapped("SetVolume", [&] {
        requireChannel(intChannel);
        ChannelHold hold(*this, intIdDevice);
        findOrAddDevice(intIdDevice);
        if (!modelMatches(intIdDevice))
            return;
        const bool vw = isVW(device(intIdDevice));
        const bool channel = intChannel >= 1;
        // A muted V/W channel keeps its recorded attenuation. Not so a level
        // given again with the settings of a preset or a system, which go to
        // a channel still muted on purpose: the record holds it, or the next
        // status would push the channel's old level back once it is unmuted.
        const GivenRow row = channel ? givenVolume(intChannel) : GivenRow::Volume1;
        const GivenSettings &given = device(intIdDevice).udtGiven;
        const bool giving = channel && m_givingSettings.contains(intIdDevice) && given[row]
                            && !given.aside[static_cast<std::size_t>(row)];
        const bool aside = vw && channel && device(intIdDevice).Mute(intChannel) && !giving;
        const bool store = !aside;
        const qint16 wire = vw ? vwWireSingle(intValue) : intValue;
        requireByte(wire);
        m_intTrasmissionState = 2;
        const qint16 stored = vw ? ocx_replies::vwVolume(wire) : intValue;
        // A record not read from its amplifier shows the value once it is taken.
        const bool shown = device(intIdDevice).blnInitialized || !m_blnOnLine;
        if (store && channel && shown)
            device(intIdDevice).Volume(intChannel) = stored;
        // A level given aside leaves the record's level what it was: the
        // PC's only if it was before, made up where nobody read or set it.
        const bool wasSet = device(intIdDevice).udtGiven.set[static_cast<std::size_t>(row)];
        const bool waits = m_blnOnLine && levelWaits(device(intIdDevice), intChannel);
        const qint16 r = waits ? kNotSent
                               : survive([&] { return proto().SetVolume(intIdDevice, intChannel, wire); });
        IncrementChangeCounter(intIdDevice, false, r);
        if (channel && NoteGiven(intIdDevice, row, stored, r) && store && !shown)
            device(intIdDevice).Volume(intChannel) = stored;
        if (channel && aside)
            device(intIdDevice).udtGiven.set[static_cast<std::size_t>(row)] = wasSet;
        // Still to be given, or waited for: a level given aside stays aside.
        if (channel) {
            GivenSettings &noted = device(intIdDevice).udtGiven;
            noted.aside[static_cast<std::size_t>(row)] = aside && noted[row].has_value();
        }
        // A group's level the amplifier missed is replaced on this channel
        // only: the others still owe it, and an unmute over one of them must
        // wait until it is taken. It is given them as the operator's own
        // level is, except where the operator gave one since (a group's
        // level replaces those given before it).
        const std::optional<qint16> groupLevel = device(intIdDevice).udtGroupMissed.volume;
        noteMissed(device(intIdDevice).udtGroupMissed.volume, intValue, false, ReachedAmplifier(r), m_blnOnLine);
        if (channel && groupLevel && !device(intIdDevice).udtGroupMissed.volume) {
            const qint16 level = vw ? ocx_replies::vwVolume(vwWireSet(*groupLevel)) : *groupLevel;
            for (qint16 c = 1; c <= channelsOf(device(intIdDevice)); ++c) {
                if (c != intChannel && !device(intIdDevice).udtGiven[givenVolume(c)])
                    NoteGiven(intIdDevice, givenVolume(c), level, kNotSent);
            }
        }
        result = finish(r);
    });
    return result;
}

bool ocxTeranox::SetVolumes(qint16 intIdDevice, qint16 intChannel1, qint16 intChannel2, qint16 intChannel3,
                            qint16 intChannel4, qint16 intChannel5, qint16 intChannel6, bool blnGroupFunction)
{
    bool result = false;
    trapped("SetVolumes", [&] {
        const std::array<qint16, 6> values{intChannel1, intChannel2, intChannel3, intChannel4, intChannel5, intChannel6};
        ChannelHold hold(*this, intIdDevice);
        findOrAddDevice(intIdDevice);
        if (!modelMatches(intIdDevice))
            return;
        const bool vw = isVW(device(intIdDevice));
        std::array<qint16, 6> wire{};
        for (std::size_t i = 0; i < 6; ++i) {
            wire[i] = vw ? vwWireSet(values[i]) : values[i];
            requireByte(wire[i]);
        }
        // What the amplifier can hold: what it reports back is then no change
        // to be sent again. A record not read from its amplifier shows it
        // once it is taken.
        std::array<qint16, 6> stored{};
        for (std::size_t i = 0; i < 6; ++i)
            stored[i] = vw ? ocx_replies::vwVolume(wire[i]) : values[i];
        const bool shown = device(intIdDevice).blnInitialized || !m_blnOnLine || blnGroupFunction;
        if (shown) {
            Amplifiers &rec = device(intIdDevice);
            for (int c = 1; c <= 6; ++c)
                rec.Volume(c) = stored[static_cast<std::size_t>(c - 1)];
        }
        m_intTrasmissionState = 2;
        const bool waits = m_blnOnLine && levelWaits(device(intIdDevice), 0);
        // A level's acknowledgement that may be the late one of an earlier
        // level (UNCONFIRMED) leaves the level not taken, on every family: it
        // is given again at the next status (a TAVO's shows none), or waits
        // for a status that shows it, and an unmute after it waits too.
        const qint16 r = waits ? kNotSent : survive([&] {
            return proto().SetVolumes(intIdDevice, wire[0], wire[1], wire[2], wire[3], wire[4], wire[5]);
        });
        IncrementChangeCounter(intIdDevice, blnGroupFunction, r);
        // A group's level whose acknowledgement may be another level's is
        // waited for as the operator's own is, until a status shows it: given
        // again as missed, it would take turns with that other level, each
        // acknowledgement in doubt of the other's, and never be taken.
        const bool unconfirmed = r == ProtocolConst::UNCONFIRMED;
        for (int c = 1; c <= 6; ++c) {
            const qint16 v = stored[static_cast<std::size_t>(c - 1)];
            if (NoteGiven(intIdDevice, givenVolume(c), v, r, blnGroupFunction && !unconfirmed) && !shown)
                device(intIdDevice).Volume(c) = v;
        }
        noteMissed(device(intIdDevice).udtGroupMissed.volume, values[0], blnGroupFunction,
                   ReachedAmplifier(r) || unconfirmed, m_blnOnLine);
        result = finish(r);
    });
    return result;
}

// ---- a whole state -------------------------------------------------------------------

bool ocxTeranox::SendStatus(qint16 intIdDevice, bool blnPowerOn, qint16 intV0, qint16 intV1, qint16 intV2,
                            qint16 intV3, qint16 intV4, qint16 intV5, bool blnMute0, bool blnMute1, bool blnMute2,
                            bool blnMute3, bool blnMute4, bool blnMute5)
{
    bool result = false;
    trapped("SendStatus", [&] {
        const std::array<qint16, 6> volumes{intV0, intV1, intV2, intV3, intV4, intV5};
        const std::array<bool, 6> mutes{blnMute0, blnMute1, blnMute2, blnMute3, blnMute4, blnMute5};
        // Each inner command holds the channel itself as well.
        ChannelHold hold(*this, intIdDevice);
        bool ok = true;
        // The mutes go first, the levels next, the power, the unmutes last:
        // a channel the amplifier plays that the state holds muted (its
        // panel, an unmute the line held back) is muted before its level
        // moves. Each waits for what precedes it (the commands hold it back).
        const auto pushMutes = [&](bool on) {
            for (qint16 c = 1; c <= 6; ++c) {
                if (mutes[static_cast<std::size_t>(c - 1)] == on
                    && !survive([&] { return SetMute(intIdDevice, c, on, false, true); }))
                    ok = false;
            }
        };
        pushMutes(true);
        if (!survive([&] { return SetVolumes(intIdDevice, intV0, intV1, intV2, intV3, intV4, intV5); }))
            ok = false;
        if (!survive([&] { return SetOnOff(intIdDevice, blnPowerOn, false, true); }))
            ok = false;
        pushMutes(false);
        if (ok) {
            Amplifiers &rec = device(intIdDevice);
            rec.intConnected = m_intNumFaultConnected;
            rec.blnOn = blnPowerOn;
            for (int c = 1; c <= 6; ++c) {
                rec.Volume(c) = volumes[static_cast<std::size_t>(c - 1)];
                rec.Mute(c) = mutes[static_cast<std::size_t>(c - 1)];
            }
        }
        result = ok;
    });
    return result;
}

// ---- solo ------------------------------------------------------------------------------

void ocxTeranox::SetSolo(qint16 intIdDevice, bool blnValue)
{
    trapped("SetSolo", [&] {
        // The other amplifiers as the solo starts or ends; each is looked up
        // again as its turn comes, since every mute waits.
        QList<qint16> others;
        for (std::size_t i = 1; i < m_arrDevices.size(); ++i) {
            if (m_arrDevices[i].intIdDevice != intIdDevice)
                others.append(m_arrDevices[i].intIdDevice);
        }
        if (!blnValue) {
            m_intSolo = 0;
            for (qint16 id : others)
                survive([&] { DisattivaSolo(id); });
            raise(&ocxTeranox::StatusChanged, intIdDevice, CloneAmp(intIdDevice));
        } else if (m_intSolo != 0) {
            // The solo moves: the old amplifier is muted with its mutes kept,
            // the new one gets its own back; every other stays muted.
            const qint16 old = m_intSolo;
            survive([&] { AttivaSolo(old); });
            survive([&] { DisattivaSolo(intIdDevice); });
            m_intSolo = intIdDevice;
        } else {
            m_intSolo = intIdDevice;
            for (qint16 id : others)
                survive([&] { AttivaSolo(id); });
            raise(&ocxTeranox::StatusChanged, intIdDevice, CloneAmp(intIdDevice));
        }
    });
}

void ocxTeranox::AttivaSolo(qint16 intIdDevice)
{
    trapped("AttivaSolo", [&] {
        Amplifiers &rec = device(intIdDevice);
        for (int c = 1; c <= 6; ++c)
            rec.MutePrecSolo(c) = rec.Mute(c);
        // A solo's mute is for the while of the solo: never the amplifier's own.
        survive([&] { SetMute(intIdDevice, 0, true, false, true); });
    });
}

void ocxTeranox::DisattivaSolo(qint16 intIdDevice)
{
    trapped("DisattivaSolo", [&] {
        const Amplifiers &rec = device(intIdDevice);
        const int n = rec.intNChannel == 2 ? 2 : rec.intNChannel == 4 ? 4 : 6;
        std::array<bool, 6> kept{};
        bool all = true;
        bool none = true;
        for (int c = 1; c <= n; ++c) {
            kept[static_cast<std::size_t>(c - 1)] = rec.MutePrecSolo(c);
            all = all && rec.MutePrecSolo(c);
            none = none && !rec.MutePrecSolo(c);
        }
        if (none || all) {
            survive([&] { SetMute(intIdDevice, 0, all, false, true); });
            return;
        }
        for (qint16 c = 1; c <= n; ++c)
            survive([&] { SetMute(intIdDevice, c, kept[static_cast<std::size_t>(c - 1)], false, true); });
    });
}

// ---- change counters -------------------------------------------------------------------

void ocxTeranox::IncrementChangeCounter(qint16 intIdDevice, bool, std::optional<qint16> r)
{
    trapped("IncrementChangeCounter", [&] {
        Amplifiers *rec = findDevice(intIdDevice);
        if (!rec)
            return;
        // An R counts only what it took: a frame lost or refused left its
        // counter where it was, and a record's counter run ahead would read
        // the amplifier's own next change as older than the record.
        if (m_blnOnLine && r && *r != ProtocolConst::OK && rec->deviceModel
            && ModelType::IsRSeries(rec->deviceModel->InnerModel()))
            return;
        // The record's state stays what was read from the amplifier: a
        // command given before its first status is given once it answers.
        if (!m_blnOnLine)
            rec->blnChangedOnOffLine = true;
        // 1 .. 65535, then 1 again: 0 never follows 65535.
        if (++rec->lngChangeCounter > kCounterWrap)
            rec->lngChangeCounter -= kCounterWrap;
    });
}

void ocxTeranox::SettleStateBeforeGroupOperation(qint16 intIdDevice)
{
    Amplifiers *rec = findDevice(intIdDevice);
    if (!rec || rec->blnStatusBeforeGroupOperationKnown || !m_blnOnLine)
        return;
    // Off line the command reaches no amplifier: the state to be taken over
    // on line is still the amplifier's own. What its own commands set is
    // known already.
    KnowOwnState(*rec);
}

void ocxTeranox::KnowOwnState(Amplifiers &rec)
{
    // One own command makes the whole own state known: what it did not set
    // counts as on and unmuted, not as the record's unread defaults (a
    // standby nobody commanded).
    if (rec.blnStatusBeforeGroupOperationKnown)
        return;
    rec.blnMuteStatusBeforeGroupOperation.fill(false);
    rec.blnSByStatusBeforeGroupOperation = true;
    rec.blnStatusBeforeGroupOperationKnown = true;
}

void ocxTeranox::RefreshOwnMute(Amplifiers &rec, int element, int channel, bool blnMuted)
{
    if (blnMuted && rec.blnMuteHeldByGroup[channel]) {
        if (!rec.blnStatusBeforeGroupOperationKnown)
            rec.blnMuteStatusBeforeGroupOperation[element] = false;
        return;
    }
    rec.blnMuteStatusBeforeGroupOperation[element] = blnMuted;
}

void ocxTeranox::RefreshOwnPower(Amplifiers &rec, bool blnOn)
{
    if (!blnOn && rec.blnSByHeldByGroup) {
        if (!rec.blnStatusBeforeGroupOperationKnown)
            rec.blnSByStatusBeforeGroupOperation = true;
        return;
    }
    rec.blnSByStatusBeforeGroupOperation = blnOn;
}

void ocxTeranox::NoteAnswered(qint16 intIdDevice)
{
    Amplifiers *rec = findDevice(intIdDevice);
    if (!rec)
        return;
    const bool again = !rec->blnAnswering;
    rec->blnAnswering = true;
    // Only while something is missed does a status cost more than itself.
    if (again || rec->udtGroupMissed.any())
        raise(&ocxTeranox::AnsweredAgain, intIdDevice);
}

void ocxTeranox::IncrementDspChangeCounter(qint16 intIdDevice)
{
    trapped("IncrementDspChangeCounter", [&] {
        Amplifiers *rec = findDevice(intIdDevice);
        if (!rec)
            return;
        if (!rec->objDspConfig || rec->objTAVOConfig) {
            IncrementChangeCounter(intIdDevice);
            return;
        }
        DSPConfig &config = rec->objDspConfig.edit();
        qint32 counter = config.Counter() + 1;
        config.setTickLastSetting(static_cast<qint32>(platform::GetTickCount()));
        if (counter > kCounterWrap)
            counter -= kCounterWrap;
        config.setCounter(counter);
    });
}
