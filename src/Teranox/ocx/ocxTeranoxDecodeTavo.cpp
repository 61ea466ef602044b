// The TAVO status decoder: the live readings of the one channel, the change
// counters, and the checksums of the channel's three settings blocks, each
// compared with the stored configuration; a block that differs is read back
// (the read-back replies are handled with the TAVO settings).
#include "ocxTeranoxReplies.h"

#include "CLogFile.h"
#include "Clock.h"
#include "DspSettings.h"
#include "TAVOLimiters.h"
#include "Tools.h"
#include "clsProtocol.h"

using namespace ocx_replies;

namespace {

constexpr int kShortestTavoStatus = 38;
// Statuses that may go by before one shows the PC's frames counted: the
// first after their acknowledgements may be a late reply from before them,
// at the counter the last one showed (one further back tells itself, and
// counts none). A batch of frames acknowledged that the next status does not
// show counted never will be: the amplifier that answers did not count them,
// and a change of its own that brings its counter there later is no frame
// of the PC's.
constexpr int kStatusesToShowOwnFrames = 1;
// The change counter's 16 bits.
constexpr qint32 kCounterSpan = 65536;
// One of the channel's settings blocks, as the status reports it and the
// stored configuration holds it.
struct TavoStatusBlock
{
    int selector;
    const char *logText;
    LogLevels logLevel;
    const char *dumpFile;
};

constexpr TavoStatusBlock kBlocks[] = {
    {1, "TAVO DSP Channel common Settings  changed", LogLevels::All, "TavoChannelMine.txt"},
    {3, "TAVO DSP Channel limiters Settings  changed", LogLevels::Debugging, "TavoChannelLimMine.txt"},
    {4, "TAVO DSP Channel equalizer Settings  changed", LogLevels::Debugging, "TavoChannelEqMine.txt"},
};

// Whether the status shows a mute or a power that the PC's frames do not
// explain: a power other than one of the PC's the amplifier acknowledged and
// no status showed yet, or a mute other than the record's, which shows what
// the last status did or what a frame the amplifier took set since (not one
// still to go, nor a group's the amplifier missed).
bool deniesTakenSetting(const Amplifiers &rec, const Amplifiers &status)
{
    const auto taken = [&](GivenRow row) {
        return rec.udtGiven[row] && rec.udtGiven.acked[static_cast<std::size_t>(row)];
    };
    if (taken(GivenRow::Power) && (*rec.udtGiven[GivenRow::Power] != 0) != status.blnOn)
        return true;
    const GivenRow mute = givenMute(1);
    const bool toGo = rec.udtGiven[mute] && !taken(mute);
    const bool missed = rec.udtGroupMissed.mute[0].has_value() || rec.udtGroupMissed.mute[1].has_value();
    return rec.blnInitialized && !rec.blnChangedOnOffLine && !toGo && !missed
           && rec.blnMute0 != status.blnLastReadMute0;
}

} // namespace

qint16 ocxTeranox::ConvertAsciiByteToInt(QByteArrayView strAsciiByte) const
{
    const int value = hexValue(strAsciiByte.constData(), strAsciiByte.size());
    if (value > 0xFFFF)
        throw OverflowError();
    return static_cast<qint16>(static_cast<quint16>(value));
}

void ocxTeranox::ParseTavoStatus(Amplifiers &udtAmp, const QByteArray &strReturn) const
{
    const auto field = [&](int position, int length) {
        return ConvertAsciiByteToInt(midView(strReturn, position - 1, length));
    };
    const auto word = [&](int position) { return field(position, 2) * 256 + field(position + 2, 2); };
    udtAmp.blnMute0 = field(3, 2) != 0;
    udtAmp.blnLastReadMute0 = field(3, 2) != 0;
    udtAmp.intTemp0 = field(5, 2);
    udtAmp.blnProtection0 = field(7, 2) != 0;
    const int state = field(9, 2);
    udtAmp.blnOn = (state & 2) != 0;
    udtAmp.blnReady0 = udtAmp.blnReady1 = (state & 4) != 0;
    udtAmp.blnEnergySaving = (state & 32) != 0;
    udtAmp.blnSignal0 = field(11, 2) != 0;
    udtAmp.dblZOut[0] = word(17) * 0.01;
    const int limiters = field(23, 2);
    udtAmp.blnClipLimiter[0] = (limiters & 1) != 0;
    udtAmp.blnPowerLimiter[0] = (limiters & 2) != 0;
    udtAmp.blnCurrentClamp[0] = (limiters & 4) != 0;
    udtAmp.blnCurrentLimiter[0] = (limiters & 8) != 0;
    udtAmp.blnThermalLimiter[0] = (limiters & 16) != 0;
    udtAmp.blnExcursionLimiter[0] = (limiters & 32) != 0;
    auto config = std::make_shared<TAVOChannelSettings>();
    config->Append(std::make_shared<TAVOChannelSetting>());
    udtAmp.objTAVOConfig.reset(config);
    const auto channel = config->Item(1);
    channel->setExtGain(field(25, 2) / 10.0);
    udtAmp.lngChangeCounter = word(29);
    channel->setSettingsCRC(word(33));
    channel->TAVOLimiter()->setSettingsCRC(word(37));
    channel->Equalizer()->setSettingsCRC(word(41));
    // The status has no mains bit: a TAVO amplifier that answers has mains.
    udtAmp.blnMains = true;
    udtAmp.blnLastReadOn = true;
}

qint32 ocxTeranox::StoredTavoCrc(const Amplifiers &rec, int block)
{
    TavoStoredCrcs &known = m_tavoStoredCrcs[rec.intIdDevice];
    if (known.revision != rec.objTAVOConfig.revision())
        known = TavoStoredCrcs{rec.objTAVOConfig.revision(), {}};
    std::optional<qint32> &crc = known.crc[static_cast<std::size_t>(block)];
    if (!crc) {
        const auto stored = rec.objTAVOConfig->Item(1);
        if (!stored)
            throw CommonError(CommonError::Kind::ObjectNotSet);
        crc = block == 0 ? stored->CalculateCrc() : block == 1 ? stored->CalculateLimitersCrc() : stored->CalculateEqCrc();
    }
    return *crc;
}

void ocxTeranox::OwnSettingFrames::take(quint64 taken, quint64 awaited)
{
    quint64 fresh = taken - this->taken;
    this->taken = taken;
    // Acknowledgements of tries the counter may have counted before it was
    // measured from; one no longer awaited will not come.
    const quint64 tooEarly = std::min(early, fresh);
    fresh -= tooEarly;
    early = std::min(early - tooEarly, awaited);
    // Acknowledgements that came after a status had counted their frames.
    const quint64 paid = std::min(owed, fresh);
    owed -= paid;
    fresh -= paid;
    if (fresh > 0)
        batches.push_back({fresh, 0});
}

bool ocxTeranox::CounterMovedByOwnFrames(qint16 intIdDevice, qint32 counter, int denied)
{
    OwnSettingFrames &own = m_ownSettingFrames[intIdDevice];
    const quint64 taken = proto().SettingFramesTaken(intIdDevice);
    const auto awaited = static_cast<quint64>(proto().SettingTriesAwaited(intIdDevice));
    // Measured from this status on.
    const auto startHere = [&] {
        own = OwnSettingFrames{};
        own.known = true;
        own.counter = counter;
        own.taken = taken;
        own.early = awaited;
    };
    if (!own.known || taken < own.taken) {
        startHere();
        return true;
    }
    own.take(taken, awaited);
    quint64 total = 0;
    for (const OwnSettingFrames::Batch &b : own.batches)
        total += b.frames;
    bool onlyOwn = true;
    bool wentBack = false;
    if (own.before) {
        if (counter != *own.before && !amplifierIsNewer(*own.before, counter))
            onlyOwn = false;
        own.before.reset();
    }
    if (counter != own.counter) {
        if (amplifierIsNewer(own.counter, counter)) {
            // Counted modulo its 16 bits. An amplifier that skips 0 at the
            // wrap shows one more than it took: that cannot be told from a
            // change the PC did not make, so it counts as one.
            const auto moved = static_cast<quint64>((counter - own.counter + kCounterSpan) % kCounterSpan);
            const quint64 expected = total - own.counted;
            own.counted = std::min(total, own.counted + moved);
            if (moved > expected)
                own.owed += moved - expected;
        } else {
            wentBack = true;
            // Gone back: a late status, or a reset. What it no longer shows
            // counted may still be counted.
            auto back = static_cast<quint64>(own.counter - counter);
            // Further back than the PC's own frames it showed lately: no
            // late status, but a reset or another unit at the id.
            if (back > own.counted + own.owed)
                onlyOwn = false;
            else if (onlyOwn)
                own.before = own.counter;
            const quint64 unowed = std::min(own.owed, back);
            own.owed -= unowed;
            back -= unowed;
            own.counted -= std::min(own.counted, back);
        }
        own.counter = counter;
    }
    // What the counter counted past the frames the amplifier acknowledged
    // is the PC's only while as many of its tries may still be found taken
    // (their acknowledgement late), of those the status does not deny: past
    // that, a change it did not make.
    if (own.owed > awaited - std::min(awaited, static_cast<quint64>(denied)))
        onlyOwn = false;
    // A status from before the last one (a late reply) is no word on what
    // came since.
    if (onlyOwn && !wentBack) {
        const bool mayBeLate = proto().StatusMayComeLate(intIdDevice);
        quint64 through = 0;
        for (OwnSettingFrames::Batch &b : own.batches) {
            through += b.frames;
            if (++b.statuses == 1 && own.counted < through && !mayBeLate)
                b.lagged = true;
        }
        while (!own.batches.empty() && own.batches.front().statuses > kStatusesToShowOwnFrames) {
            // Frames the amplifier acknowledged that its counter never showed
            // counted, past any late status: the amplifier that shows it is
            // not the one that took them (another unit at the id, or a
            // reset), and what the PC set there says nothing of this one.
            if (own.counted < own.batches.front().frames)
                onlyOwn = false;
            else if (own.batches.front().lagged)
                own.madeUp = true;
            own.counted -= std::min(own.counted, own.batches.front().frames);
            own.batches.pop_front();
        }
    }
    // A change the PC did not make: what it took before cannot be told from
    // it, and counts no more.
    if (!onlyOwn) {
        startHere();
        return false;
    }
    return onlyOwn;
}

bool ocxTeranox::CounterWatched(qint16 intIdDevice) const
{
    const auto it = m_ownSettingFrames.constFind(intIdDevice);
    return it != m_ownSettingFrames.constEnd() && it->known;
}

bool ocxTeranox::ShowsSwitchNotSent(qint16 intIdDevice, const Amplifiers &status) const
{
    const auto it = m_tavoShown.constFind(intIdDevice);
    if (it == m_tavoShown.constEnd() || StatusIsLate(intIdDevice, status))
        return false;
    const quint32 now = platform::GetTickCount();
    const quint32 window = platform::tickElapsed(it->tick, now) + static_cast<quint32>(clsProtocol::LateAckMs);
    const auto sent = [&](quint8 letter, bool on) {
        const std::optional<quint32> at = proto().LastSwitchSent(intIdDevice, letter, on);
        return at && platform::tickElapsed(*at, now) <= window;
    };
    return (status.blnLastReadMute0 != it->mute && !sent('m', status.blnLastReadMute0))
           || (status.blnOn != it->on && !sent('p', status.blnOn));
}

bool ocxTeranox::DeniesUnmutePastOwnFrames(qint16 intIdDevice, const Amplifiers &rec, const Amplifiers &status) const
{
    const auto it = m_tavoShown.constFind(intIdDevice);
    if (it == m_tavoShown.constEnd() || !status.blnLastReadMute0 || rec.udtGiven[givenMute(1)] != 0
        || !amplifierIsNewer(it->counter, status.lngChangeCounter))
        return false;
    const auto moved = static_cast<quint64>((status.lngChangeCounter - it->counter + kCounterSpan) % kCounterSpan);
    const quint64 taken = proto().SettingFramesTaken(intIdDevice);
    return moved > taken - std::min(it->taken, taken);
}

bool ocxTeranox::StatusIsLate(qint16 intIdDevice, const Amplifiers &status) const
{
    const auto it = m_tavoShown.constFind(intIdDevice);
    return it != m_tavoShown.constEnd() && amplifierIsNewer(status.lngChangeCounter, it->counter);
}

void ocxTeranox::NoteShown(qint16 intIdDevice, const Amplifiers &status, bool countRestarted)
{
    if (StatusIsLate(intIdDevice, status) && !countRestarted)
        return;
    m_tavoShown.insert(intIdDevice, TavoShown{status.lngChangeCounter, status.blnLastReadMute0, status.blnOn,
                                              platform::GetTickCount(), proto().SettingFramesTaken(intIdDevice)});
}

void ocxTeranox::RestartOwnFrames(qint16 intIdDevice, bool keepCounter)
{
    const auto it = m_ownSettingFrames.find(intIdDevice);
    if (it == m_ownSettingFrames.end())
        return;
    if (!keepCounter) {
        m_ownSettingFrames.erase(it);
        return;
    }
    // Counted from the counter last seen: the frames it takes from here on,
    // and those it acknowledged that no status showed counted yet. The
    // amplifier that took them shows them past that counter; another unit
    // at the id, whose counter may stand where the PC's frames since would
    // leave this one's, never does. An acknowledgement still awaited may be
    // of a frame that counter showed counted already.
    OwnSettingFrames &own = *it;
    own.take(proto().SettingFramesTaken(intIdDevice), static_cast<quint64>(proto().SettingTriesAwaited(intIdDevice)));
    quint64 unshown = 0;
    for (const OwnSettingFrames::Batch &b : own.batches)
        unshown += b.frames;
    unshown -= std::min(own.counted, unshown);
    own.batches.clear();
    if (unshown > 0)
        own.batches.push_back({unshown, 0});
    own.counted = 0;
    own.owed = 0;
    own.before.reset();
    own.early = static_cast<quint64>(proto().SettingTriesAwaited(intIdDevice));
}

void ocxTeranox::StatusArrival_TAVO(qint16 intIdDevice, const QByteArray &strReturn)
{
    trappedReply("StatusArrival_TAVO", strReturn, [&] {
        const qint16 id = intIdDevice;
        if (strReturn.size() < kShortestTavoStatus)
            return;
        // Its change counter counts its blocks too: they wait with its settings.
        const StatusHeld held = m_statusHeld; // events below may decode other statuses
        if (!findDevice(id)) {
            if (!m_blnScanning)
                return;
            ModelType found;
            found.Initialize(Device_Model::MODEL_TAVO, 1, true);
            survive([&] { AddDevice(id, found.ID()); });
        }
        Amplifiers *rec = &device(id);
        bool reading = false;
        bool localChange = false;
        rec->blnEthernet = !proto().ChannelForDeviceIsCom(id);
        if (rec->blnEthernet)
            rec->strIpAddress = proto().GetChannelForDevice(id);
        bool full = rec->blnForceUpdate;
        rec->blnForceUpdate = false;
        if (rec->intConnected != m_intNumFaultConnected)
            reading = true;
        rec->intConnected = m_intNumFaultConnected;
        if (rec->intNChannel != 1)
            reading = true;
        rec->intNChannel = 1;

        ModelType reported;
        reported.Initialize(tools().GetDeviceModelFromPrefix(strReturn), 1, true);
        if (!TakeReportedModel(id, reported.ID(), full))
            return;
        rec = &device(id);

        Amplifiers scratch;
        ParseTavoStatus(scratch, strReturn);

        if (rec->blnEnergySaving != scratch.blnEnergySaving) {
            reading = true;
            rec->blnEnergySaving = scratch.blnEnergySaving;
        }
        if (rec->intTemp0 != scratch.intTemp0) {
            UpdateEventTemp(id, ChannelConst::C_CH12, scratch.intTemp0);
            rec = &device(id);
            reading = true;
            rec->intTemp0 = scratch.intTemp0;
        }
        if (rec->blnProtection0 != scratch.blnProtection0) {
            reading = true;
            UpdateEventProtection(id, 1, scratch.blnProtection0);
            rec = &device(id);
            rec->blnProtection0 = scratch.blnProtection0;
        }
        if (rec->blnReady0 != scratch.blnReady0) {
            reading = true;
            rec->blnReady0 = scratch.blnReady0;
        }
        rec->blnReady1 = rec->blnReady0;
        if (rec->blnMains != scratch.blnMains) {
            rec->blnMains = scratch.blnMains;
            UpdateEventMains(id);
            rec = &device(id);
        }
        // The amplifier counts as on while it is ready; its own on bit goes
        // only to the comparison below.
        if (rec->blnOn != scratch.blnReady0)
            rec->blnOn = scratch.blnReady0;
        rec->blnMains = scratch.blnMains;
        if (rec->blnSignal0 != scratch.blnSignal0) {
            reading = true;
            rec->blnSignal0 = scratch.blnSignal0;
        }

        // Whether its change counter counted nothing but the PC's own frames:
        // judged at every status taken.
        bool onlyOwnFrames = true;
        // Its settings wait for another status, or are those of a status
        // that came late: neither taken over nor judged nor pushed against.
        bool settingsHeld = held.settings;
        // The PC's frames shown counted only after a change it did not make
        // may have made up for them.
        bool ownMadeUp = false;
        if (!held.settings) {
            const bool firstCount = !CounterWatched(id);
            const bool behind = StatusIsLate(id, scratch);
            const bool switchNotSent = ShowsSwitchNotSent(id, scratch);
            const bool unmuteDenied = DeniesUnmutePastOwnFrames(id, *rec, scratch);
            const int denied = proto().SettingTriesDenied(id, scratch.blnLastReadMute0, scratch.blnOn);
            onlyOwnFrames = CounterMovedByOwnFrames(id, scratch.lngChangeCounter, denied);
            // Behind the last one, and no further back than the PC's own
            // frames since (further, it is another unit, or a reset): sent
            // before it, it came late, and shows what the amplifier held then.
            const bool late = behind && onlyOwnFrames;
            settingsHeld = late;
            // A mute or a power its status shows that the PC's frames do
            // not explain, with no try of the PC's left to land there: a
            // change the PC did not make, which the counter counted all the
            // same, in place of one of the PC's (another unit at the id
            // whose count stands where the PC's frames would leave this
            // one's, and a preset recalled at it): what it counted is no
            // longer the PC's. Counted afresh from this status.
            if (onlyOwnFrames && !late && deniesTakenSetting(*rec, scratch) && proto().SettingTriesAwaited(id) == 0) {
                onlyOwnFrames = false;
                // The PC's mute and standby are still asked once more, as
                // a setting taken that a status denies is: they make
                // nothing louder. Its unmute and switch-on are not.
                for (const GivenRow row : {givenMute(1), GivenRow::Power}) {
                    const auto i = static_cast<std::size_t>(row);
                    const std::optional<qint32> given = rec->udtGiven[row];
                    if (given && (*given != 0) == (row != GivenRow::Power) && !rec->udtGiven.resent[i]) {
                        rec->udtGiven.acked[i] = false;
                        rec->udtGiven.resent[i] = true;
                    }
                }
                RestartOwnFrames(id, false);
                CounterMovedByOwnFrames(id, scratch.lngChangeCounter, denied);
            }
            // A mute or a power the PC sent nothing to set since the last
            // status, which that one did not show: set there (its panel, a
            // preset recalled at it, another control, another unit), however
            // its counter stands, which the PC's tries still awaited may
            // explain. What it counted is no longer the PC's. So with an
            // unmute of the PC's the status denies where the counter moved
            // past what the amplifier acknowledged.
            if (onlyOwnFrames && (switchNotSent || unmuteDenied)) {
                onlyOwnFrames = false;
                RestartOwnFrames(id, false);
                CounterMovedByOwnFrames(id, scratch.lngChangeCounter, denied);
            }
            if (onlyOwnFrames)
                ownMadeUp = std::exchange(m_ownSettingFrames[id].madeUp, false);
            NoteShown(id, scratch, !onlyOwnFrames);
            if (firstCount) {
                JudgeLevelsTakenUnwatched(*rec);
                JudgeUnmutesGivenUnwatched(*rec);
            }
        }

        if (rec->blnInitialized && !settingsHeld) {
            if (rec->intV0 != 0)
                full = true;
            if (rec->blnLastReadMute0 != scratch.blnLastReadMute0)
                full = true;
            rec->blnLastReadMute0 = scratch.blnLastReadMute0;
            rec->blnLastReadOn = scratch.blnLastReadOn;
            // Its one channel is all its channels: a group's mute of
            // channel 1 reads element 1. Its own power is the on bit of its
            // status, which a standby at its front panel clears.
            RefreshOwnMute(*rec, 0, 1, scratch.blnLastReadMute0);
            RefreshOwnMute(*rec, 1, 1, scratch.blnLastReadMute0);
            RefreshOwnPower(*rec, scratch.blnOn);
            scratch.intNChannel = rec->intNChannel;
            scratch.intIdDevice = id;
            if (rec->intInputGain[0] != 0)
                full = true;
            for (auto field : {&Amplifiers::blnClipLimiter, &Amplifiers::blnCurrentLimiter,
                               &Amplifiers::blnCurrentClamp, &Amplifiers::blnPowerLimiter,
                               &Amplifiers::blnThermalLimiter}) {
                if ((rec->*field)[0] != (scratch.*field)[0])
                    full = true;
                (rec->*field)[0] = (scratch.*field)[0];
            }
            // The record's counter runs with the PC's commands, taken or
            // not: a change the PC did not make may leave the two equal (a
            // refused command, or the PC's skip of 0 at the wrap).
            const bool changedElsewhere =
                amplifierIsNewer(rec->lngChangeCounter, scratch.lngChangeCounter) || !onlyOwnFrames;
            if (changedElsewhere && !rec->blnChangedOnOffLine) {
                localChange = true;
                rec->blnInitialized = false;
                ForgetTaken(*rec);
                // A change the PC did not make: the level it set may be
                // gone, and the status tells none.
                if (!onlyOwnFrames) {
                    rec->udtGiven.set[static_cast<std::size_t>(GivenRow::Volume1)] = false;
                    DropUnmutesAtUnknownLevels(*rec);
                }
            } else {
                rec->lngChangeCounter = scratch.lngChangeCounter;
                // Its mute is what its statuses show where nothing of the
                // PC's is still waited for: the counter cannot tell a frame
                // of the PC's it took from another it counted in its place
                // (an acknowledgement late for an earlier try taken for a
                // later one's), and no push below gives one channel's mute.
                // While something given is still to go, that is all that is sent.
                if (!rec->udtGiven.any() && !m_givingSettings.contains(id)) {
                    rec->blnMute0 = scratch.blnLastReadMute0;
                    survive([&] { AlignAmp(scratch); });
                }
                rec = &device(id);
                full = false;
            }
        }

        const double extGain = scratch.objTAVOConfig->Item(1)->ExtGain();
        if (!settingsHeld && rec->objTAVOConfig && rec->objTAVOConfig->Item(1)->ExtGain() != extGain) {
            full = true;
            rec->objTAVOConfig.edit().Item(1)->setExtGain(extGain);
        }

        if (!rec->blnInitialized && !settingsHeld) {
            full = true;
            // Its status tells no volume: the record's is unknown, made up,
            // until one is set. One the PC set stays while the change
            // counter counted nothing else (a command sent again after a
            // late acknowledgement counts twice there).
            // A change the PC did not make may have replaced it since: as
            // master it is given again, as slave it is unknown.
            // An unmute of the PC's that may have been taken (its
            // acknowledgement lost) may have been undone there since, with
            // the level, by a change the counter cannot tell from the PC's
            // tries still awaited: over a level nobody knows, it is not sent
            // again.
            const auto volume = static_cast<std::size_t>(GivenRow::Volume1);
            if ((!onlyOwnFrames || ownMadeUp) && rec->udtGiven.set[volume] && !rec->udtGiven[GivenRow::Volume1]) {
                if (rec->blnChangedOnOffLine)
                    rec->udtGiven[GivenRow::Volume1] = rec->intV0;
                else
                    rec->udtGiven.set[volume] = false;
            }
            DropUnmutesAtUnknownLevels(*rec);
            if (!rec->udtGiven.set[volume])
                rec->intV0 = 0;
            rec->blnMute0 = scratch.blnLastReadMute0;
            rec->blnLastReadMute0 = rec->blnMute0;
            rec->blnLastReadOn = true;
            rec->blnOn = true;
            RefreshOwnMute(*rec, 0, 1, scratch.blnLastReadMute0);
            RefreshOwnMute(*rec, 1, 1, scratch.blnLastReadMute0);
            // It counts as on; its own power is what its status's on bit says.
            RefreshOwnPower(*rec, scratch.blnOn);
            rec->intIdDevice = id;
            rec->blnInitialized = true;
            rec->lngChangeCounter = scratch.lngChangeCounter;
            rec->intInputGain[0] = 0;
            rec->blnClipLimiter[0] = scratch.blnClipLimiter[0];
            rec->blnCurrentLimiter[0] = scratch.blnCurrentLimiter[0];
            rec->blnCurrentClamp[0] = scratch.blnCurrentClamp[0];
            rec->blnPowerLimiter[0] = scratch.blnPowerLimiter[0];
            raise(&ocxTeranox::StatusManuallyChanged, id, CloneAmp(id));
            rec = &device(id);
        }

        // The stored blocks count as the PC's while its state is to be
        // pushed, but for those it only made up.
        if (rec->blnChangedOnOffLine && !settingsHeld) {
            MarkGivenBlocks(*rec);
            rec->blnInitialized = true;
        }

        const auto reportedChannel = scratch.objTAVOConfig->Item(1);
        const qint32 reportedCrc[] = {reportedChannel->SettingsCRC(), reportedChannel->TAVOLimiter()->SettingsCRC(),
                                      reportedChannel->Equalizer()->SettingsCRC()};
        for (int b = 0; b < 3 && !settingsHeld; ++b) {
            const TavoStatusBlock &block = kBlocks[b];
            const auto stored = rec->objTAVOConfig->Item(1);
            if (!stored)
                throw CommonError(CommonError::Kind::ObjectNotSet);
            // Within the grace time of a setting the block is not compared:
            // its checksum is not needed then.
            if (!withinSettingGrace(stored->TickLastSetting()) && StoredTavoCrc(*rec, b) != reportedCrc[b]) {
                log(QLatin1String(block.logText), block.logLevel);
                if (m_objLog && m_objLog->LogLevel() == toInt(LogLevels::Debugging)) {
                    const QByteArray text = b == 0 ? tools().GetTAVOChannelProtocolString(*stored)
                                            : b == 1 ? tools().GetTAVOChannelLimProtocolString(*stored->TAVOLimiter())
                                                     : tools().GetTAVOChannelEqProtocolString(*stored->Equalizer());
                    tools().printString(text, QLatin1String(block.dumpFile));
                }
                const bool changedAtAmplifier = localChange && !rec->blnChangedOnOffLine;
                const auto edited = rec->objTAVOConfig.edit().Item(1);
                if (b == 0) {
                    edited->setChangedFromLocale(changedAtAmplifier);
                    edited->setSettingsCRC(reportedCrc[b]);
                } else if (b == 1) {
                    edited->TAVOLimiter()->setChangedFromLocale(changedAtAmplifier ? 1 : 0);
                    edited->TAVOLimiter()->setSettingsCRC(reportedCrc[b]);
                } else {
                    edited->Equalizer()->setChangedFromLocale(changedAtAmplifier);
                    edited->Equalizer()->setSettingsCRC(reportedCrc[b]);
                }
                AsyncCmd(rec->intIdDevice, ProtocolCmd::ProtocolCmd_GetTAVODspStatus, static_cast<qint16>(block.selector));
                continue;
            }
            // Written only when it changes: an edit clones the configuration
            // while an event's copy still shares it.
            const bool initialized = b == 0 ? stored->Initialized()
                                     : b == 1 ? stored->TAVOLimiter()->Initialized()
                                              : stored->Equalizer()->Initialized();
            if (initialized)
                continue;
            const auto edited = rec->objTAVOConfig.edit().Item(1);
            if (b == 0)
                edited->setInitialized(true);
            else if (b == 1)
                edited->TAVOLimiter()->setInitialized(true);
            else
                edited->Equalizer()->setInitialized(true);
        }

        UpdateTemperatureHistory(id, TemperaturePairs::TavoOne);
        rec = &device(id);

        if (rec->dblZOut[0] != scratch.dblZOut[0])
            full = true;
        rec->dblZOut[0] = scratch.dblZOut[0];
        UpdateImpedanceLearning(id, 1, full);

        if (!settingsHeld)
            rec->blnChangedOnOffLine = false;
        rec->blnStatusBeforeGroupOperationKnown = true;
        // Read from now on; not before the blocks above were judged.
        rec->blnEverRead = true;
        if (rec->strInformation.isEmpty())
            AsyncCmd(id, ProtocolCmd::ProtocolCmd_GetInfomation, 0);
        if (full)
            raise(&ocxTeranox::StatusChanged, id, CloneAmp(id));
        else if (reading)
            raise(&ocxTeranox::ReadOnlyStatusChanged, id, CloneAmp(id));
        NoteAnswered(id);
        if (!settingsHeld && HasGivenSettings(id)) {
            // Its power is the on bit of its status, its mute the mute byte.
            scratch.intIdDevice = id;
            GiveSettings(id, scratch);
        }
        if (!findDevice(id))
            return;
        const bool hot = temperatureAlarm(device(id).intTemp0);
        const bool protectedNow = device(id).blnProtection0;
        if (hot)
            raise(&ocxTeranox::TemperatureTreshold, id, qint16(0));
        if (protectedNow)
            raise(&ocxTeranox::Protection, id, qint16(0));
    });
}
