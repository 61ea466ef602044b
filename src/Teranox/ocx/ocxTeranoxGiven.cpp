// What the operator gave an amplifier that has not taken it yet: a command
// given before the amplifier's first status, or whose frame did not reach it,
// is noted by setting (one row each) and sent once a status has filled the
// record, where the amplifier holds something else. A record's made-up
// values (neither read from its amplifier nor set by the PC) are never sent,
// and a saved system names them, so that loading it does not make them the
// PC's.
#include "ocxTeranox.h"

#include "DSPChannelSetting.h"
#include "DSPChannelsSettings.h"
#include "DSPConfig.h"
#include "DspSettings.h"
#include "TAVOChannelSetting.h"
#include "TAVOLimiters.h"
#include "ProtocolConst.h"

#include <algorithm>

namespace {

// One setting of the record, in the record's own form.
struct GivenField
{
    GivenRow row;
    qint32 (*read)(const Amplifiers &);
    void (*write)(Amplifiers &, qint32);
};

template <int Channel>
constexpr GivenField muteField()
{
    return {givenMute(Channel), [](const Amplifiers &a) -> qint32 { return a.Mute(Channel) ? 1 : 0; },
            [](Amplifiers &a, qint32 v) { a.Mute(Channel) = v != 0; }};
}

template <int Channel>
constexpr GivenField volumeField()
{
    return {givenVolume(Channel), [](const Amplifiers &a) -> qint32 { return a.Volume(Channel); },
            [](Amplifiers &a, qint32 v) { a.Volume(Channel) = static_cast<qint16>(v); }};
}

template <int Element>
constexpr GivenField gainField()
{
    return {static_cast<GivenRow>(static_cast<int>(GivenRow::InputGain1) + Element),
            [](const Amplifiers &a) -> qint32 { return a.intInputGain[Element]; },
            [](Amplifiers &a, qint32 v) { a.intInputGain[Element] = static_cast<qint16>(v); }};
}

template <int Element>
constexpr GivenField voltageField()
{
    return {static_cast<GivenRow>(static_cast<int>(GivenRow::MaxOutputVoltage1) + Element),
            [](const Amplifiers &a) -> qint32 { return a.intMaxOutputVoltage[Element]; },
            [](Amplifiers &a, qint32 v) { a.intMaxOutputVoltage[Element] = static_cast<qint16>(v); }};
}

template <int Element>
constexpr GivenField clipField()
{
    return {static_cast<GivenRow>(static_cast<int>(GivenRow::ClipLimiter1) + Element),
            [](const Amplifiers &a) -> qint32 { return a.blnClipLimiter[Element] ? 1 : 0; },
            [](Amplifiers &a, qint32 v) { a.blnClipLimiter[Element] = v != 0; }};
}

template <int Element>
constexpr GivenField gateField()
{
    return {static_cast<GivenRow>(static_cast<int>(GivenRow::Gate1) + Element),
            [](const Amplifiers &a) -> qint32 { return a.blnGate[Element] ? 1 : 0; },
            [](Amplifiers &a, qint32 v) { a.blnGate[Element] = v != 0; }};
}

const GivenField kFields[] = {
    {GivenRow::Power, [](const Amplifiers &a) -> qint32 { return a.blnOn ? 1 : 0; },
     [](Amplifiers &a, qint32 v) { a.blnOn = v != 0; }},
    muteField<1>(), muteField<2>(), muteField<3>(), muteField<4>(), muteField<5>(), muteField<6>(),
    volumeField<1>(), volumeField<2>(), volumeField<3>(), volumeField<4>(), volumeField<5>(), volumeField<6>(),
    gainField<0>(), gainField<1>(), voltageField<0>(), voltageField<1>(),
    {GivenRow::MaxMainsCurrent, [](const Amplifiers &a) -> qint32 { return a.intMaxMainsCurrent; },
     [](Amplifiers &a, qint32 v) { a.intMaxMainsCurrent = static_cast<qint16>(v); }},
    clipField<0>(), clipField<1>(), gateField<0>(), gateField<1>(),
    {GivenRow::IdleTime, [](const Amplifiers &a) -> qint32 { return a.lngIdleTime; },
     [](Amplifiers &a, qint32 v) { a.lngIdleTime = v; }},
    {GivenRow::InputSelection, [](const Amplifiers &a) -> qint32 { return static_cast<qint32>(a.InputSelection); },
     [](Amplifiers &a, qint32 v) { a.InputSelection = static_cast<InputType>(v); }},
};
static_assert(std::size(kFields) == static_cast<std::size_t>(GivenRow::Count));

// The rows by the names a saved system gives them.
const char *const kRowNames[] = {
    "Power",      "Mute1",      "Mute2",      "Mute3",           "Mute4",           "Mute5",
    "Mute6",      "Volume1",    "Volume2",    "Volume3",         "Volume4",         "Volume5",
    "Volume6",    "InputGain1", "InputGain2", "MaxOutputVoltage1", "MaxOutputVoltage2", "MaxMainsCurrent",
    "ClipLimiter1", "ClipLimiter2", "Gate1",  "Gate2",           "IdleTime",        "InputSelection",
};
static_assert(std::size(kRowNames) == static_cast<std::size_t>(GivenRow::Count));
// The processor blocks, named beside the rows.
constexpr char kBlocks[] = "Blocks";

const GivenField &field(GivenRow row)
{
    return kFields[static_cast<std::size_t>(row)];
}

bool isRSettings(GivenRow row)
{
    return row >= GivenRow::InputGain1 && row <= GivenRow::IdleTime;
}

bool isMute(GivenRow row)
{
    return row >= GivenRow::Mute1 && row <= GivenRow::Mute6;
}

bool isVolume(GivenRow row)
{
    return row >= GivenRow::Volume1 && row <= GivenRow::Volume6;
}

int channelOf(GivenRow row)
{
    const int r = static_cast<int>(row);
    return isMute(row) ? r - static_cast<int>(GivenRow::Mute1) + 1 : r - static_cast<int>(GivenRow::Volume1) + 1;
}

bool isTavo(const Amplifiers &rec)
{
    return rec.deviceModel && rec.deviceModel->InnerModel() == Device_Model::MODEL_TAVO;
}

// The rows a record of its family holds at all.
bool holds(const Amplifiers &rec, GivenRow row)
{
    const Device_Model family = rec.deviceModel ? rec.deviceModel->InnerModel() : Device_Model::MODEL_UNKNOWN;
    const bool rSeries = ModelType::IsRSeries(family);
    if (isMute(row) || isVolume(row))
        return channelOf(row) <= std::max<qint16>(rec.intNChannel, 1);
    // Every R takes the input selection and its status shows it back, with
    // or without a processor.
    if (isRSettings(row) || row == GivenRow::InputSelection)
        return rSeries;
    return true;
}

// Whether a status tells what the amplifier holds of the row: a TAVO's
// status carries no volume, so what was given it is sent.
bool statusShows(const Amplifiers &rec, GivenRow row)
{
    return holds(rec, row) && !(isTavo(rec) && isVolume(row));
}

// Whether every status of the amplifier shows the row: an R status of the
// shorter kinds carries no idle time.
bool everyStatusShows(const Amplifiers &rec, GivenRow row)
{
    return statusShows(rec, row) && row != GivenRow::IdleTime;
}

// A value of the record that nobody read or set: what it held before its
// amplifier answered, or what it fills in where a status tells nothing.
bool madeUp(const Amplifiers &rec, GivenRow row)
{
    if (rec.udtGiven[row])
        return false;
    // A TAVO record counts its amplifier on while it is ready: that is
    // nobody's power state.
    if (isTavo(rec) && row == GivenRow::Power)
        return true;
    if (rec.udtGiven.set[static_cast<std::size_t>(row)])
        return false;
    return !(rec.blnEverRead && statusShows(rec, row));
}

// A row no longer given, nor waited for.
void clearRow(GivenSettings &given, GivenRow row)
{
    const auto i = static_cast<std::size_t>(row);
    given.row[i].reset();
    given.acked[i] = false;
    given.resent[i] = false;
    given.misses[i] = 0;
    given.unheard[i] = false;
    given.aside[i] = false;
}

// Statuses that show otherwise, after a row taken was asked again, before
// what they show is taken for what the amplifier holds.
constexpr int kMissesBeforeTaken = 3;

std::optional<GivenRow> rowNamed(const QByteArray &name)
{
    for (std::size_t i = 0; i < std::size(kRowNames); ++i) {
        if (name == kRowNames[i])
            return static_cast<GivenRow>(i);
    }
    return std::nullopt;
}

} // namespace

bool ocxTeranox::ReachedAmplifier(qint16 r)
{
    using namespace ProtocolConst;
    return r == OK || r == UNKNOW_CODE;
}

bool ocxTeranox::NoteGiven(qint16 intIdDevice, GivenRow row, qint32 value, qint16 r, bool blnGroupFunction)
{
    Amplifiers *rec = findDevice(intIdDevice);
    if (!rec)
        return true;
    std::optional<qint32> &given = rec->udtGiven[row];
    const auto i = static_cast<std::size_t>(row);
    // A status that shows the row changed may show the PC's frame.
    if (const auto memory = m_statusMemory.find(intIdDevice); memory != m_statusMemory.end())
        memory->given[i] = true;
    // Given anew: the record no longer shows a level dropped going slave,
    // nor does the amplifier hold one given aside before.
    rec->udtGiven.dropped[i] = false;
    rec->udtGiven.asideHeld[i].reset();
    // A command of its own, not one sent again here, is asked afresh.
    if (!m_givingSettings.contains(intIdDevice)) {
        rec->udtGiven.resent[i] = false;
        rec->udtGiven.misses[i] = 0;
    }
    if (blnGroupFunction) {
        clearRow(rec->udtGiven, row);
        // The level a group gave is the PC's, as a status shows it on the
        // other families; a TAVO's status tells none, so it is the PC's
        // where the amplifier took it (off line, where it is the PC's state,
        // every command is). A group's mute or standby is never the
        // amplifier's own.
        if (isTavo(*rec) && isVolume(row)) {
            rec->udtGiven.set[i] = r == ProtocolConst::OK;
            if (r == ProtocolConst::OK && m_blnOnLine && !CounterWatched(intIdDevice)) {
                // Judged at its first status, as one of the PC's own.
                given = value;
                rec->udtGiven.acked[i] = true;
            }
        } else if (isVolume(row) && m_blnOnLine && r == ProtocolConst::OK && everyStatusShows(*rec, row)) {
            // Taken: waited for until a status shows it, as the operator's
            // own level is. The unit that answers next may not be the one
            // that took it (another at the id, showing the count and levels
            // the last status did): over a muted channel no push would ever
            // tell, and the record would keep a level nothing holds.
            given = value;
            rec->udtGiven.acked[i] = true;
            rec->udtGiven.asked[i] = false;
        }
        // Off line no status will show it: it is given as the operator's own
        // level off line is, as master where the amplifier holds another and
        // before an unmute asked over it; as slave the amplifier's level
        // replaces it, and that unmute is not sent to play the channel at a
        // level the operator never saw.
        if (isVolume(row) && !m_blnOnLine)
            given = value;
        // So is a group's mute off line: the record shows it, yet as nobody's
        // own it counts made up, and as master only the levels given off line
        // would go, to a channel the amplifier may play.
        if (isMute(row) && value != 0 && !m_blnOnLine) {
            given = value;
            rec->udtGiven.asked[i] = false;
        }
        return true;
    }
    rec->udtGiven.set[i] = true;
    rec->udtGiven.acked[i] = false;
    if (m_blnOnLine && ReachedAmplifier(r)) {
        // Taken: waited for until a status shows it, where one can.
        if (r == ProtocolConst::OK && everyStatusShows(*rec, row)) {
            given = value;
            rec->udtGiven.acked[i] = true;
            rec->udtGiven.asked[i] = false;
        } else if (r == ProtocolConst::OK && isTavo(*rec) && isVolume(row) && !CounterWatched(intIdDevice)) {
            // Taken before a status showed its change counter: a change at
            // the amplifier before that status counts unseen. Waited for
            // until the first status judges it (StatusArrival_TAVO).
            given = value;
            rec->udtGiven.acked[i] = true;
            rec->udtGiven.asked[i] = false;
        } else {
            clearRow(rec->udtGiven, row);
        }
    } else {
        // Until a status or an acknowledgement settles the row, any try of
        // it may have been taken, whatever was asked after it.
        if (m_blnOnLine && r != kNotSent)
            rec->udtGiven.unheard[i] = true;
        given = value;
        // Off line it is the PC's state, which an amplifier read as slave
        // replaces. Sent again here, it stays what it was: a row the record
        // gave as master is no one's asking, and as slave it does not go.
        if (!m_givingSettings.contains(intIdDevice))
            rec->udtGiven.asked[i] = m_blnOnLine;
    }
    return rec->blnInitialized || !m_blnOnLine || r == ProtocolConst::OK;
}

void ocxTeranox::StoreGiven(qint16 intIdDevice, const Amplifiers &asked, std::initializer_list<GivenRow> rows,
                            qint16 r, bool onlyChanged)
{
    for (GivenRow row : rows) {
        const GivenField &f = field(row);
        const qint32 value = f.read(asked);
        const Amplifiers *rec = findDevice(intIdDevice);
        if (!rec)
            return;
        // A preset or system applied gives every row it holds, also one
        // equal to what a record never read holds by default.
        if (onlyChanged && !m_LoadingPreset && f.read(*rec) == value && !rec->udtGiven[row])
            continue;
        if (NoteGiven(intIdDevice, row, value, r))
            f.write(device(intIdDevice), value);
    }
}

bool ocxTeranox::HasGivenSettings(qint16 intIdDevice) const
{
    const qint16 index = intFindDevice(intIdDevice);
    return index > 0 && m_blnOnLine && !m_givingSettings.contains(intIdDevice)
           && m_arrDevices[static_cast<std::size_t>(index)].udtGiven.any();
}

bool ocxTeranox::GivenOnceItAnswers(qint16 intIdDevice, GivenRow row) const
{
    const qint16 index = intFindDevice(intIdDevice);
    if (index <= 0 || !m_blnOnLine || !modelMatches(intIdDevice))
        return false;
    const Amplifiers &rec = m_arrDevices[static_cast<std::size_t>(index)];
    return rec.udtGiven[row] && !rec.udtGiven.acked[static_cast<std::size_t>(row)];
}

void ocxTeranox::GiveSettings(qint16 intIdDevice, const Amplifiers &held)
{
    if (!HasGivenSettings(intIdDevice))
        return;
    const qint16 id = intIdDevice;
    {
        Amplifiers &rec = device(id);
        bool toSend = false;
        for (const GivenField &f : kFields) {
            const auto i = static_cast<std::size_t>(f.row);
            const std::optional<qint32> given = rec.udtGiven[f.row];
            if (!given)
                continue;
            // A level the operator gave a muted V/W channel is not the
            // record's; one given with a preset or a system is.
            const bool keepLevel = rec.udtGiven.aside[i];
            // What the amplifier holds already is given: nothing goes for it.
            if (!holds(rec, f.row) || (statusShows(rec, f.row) && f.read(held) == *given)) {
                if (!keepLevel)
                    f.write(rec, *given);
                const qint32 level = *given;
                clearRow(rec.udtGiven, f.row);
                // The channel plays it once unmuted: kept for that moment.
                if (keepLevel && holds(rec, f.row))
                    rec.udtGiven.asideHeld[i] = level;
                continue;
            }
            if (rec.udtGiven.acked[i]) {
                // An unmute the amplifier took is not asked again when its
                // statuses show the channel muted: it may have been muted
                // there since (its panel, a preset recalled at it), at a
                // level nobody gave here. Its statuses are believed instead.
                const bool unmute = isMute(f.row) && *given == 0;
                if (!rec.udtGiven.resent[i] && !unmute) {
                    // Taken, yet the status shows otherwise: it may be older
                    // than the acknowledgement, or the amplifier lost it.
                    // Asked once more.
                    rec.udtGiven.acked[i] = false;
                    rec.udtGiven.resent[i] = true;
                } else if (++rec.udtGiven.misses[i] >= kMissesBeforeTaken) {
                    // Its statuses keep showing otherwise: that is what it holds.
                    if (!keepLevel)
                        f.write(rec, f.read(held));
                    clearRow(rec.udtGiven, f.row);
                    // A level taken where the amplifier holds the channel
                    // muted was never heard: the channel keeps that mute,
                    // so that neither the record pushed back nor an unmute
                    // still to go plays it there.
                    if (isVolume(f.row) && !keepLevel && held.Mute(channelOf(f.row))) {
                        const GivenRow mute = givenMute(channelOf(f.row));
                        rec.Mute(channelOf(f.row)) = true;
                        if (rec.udtGiven[mute] == 0)
                            clearRow(rec.udtGiven, mute);
                    }
                    continue;
                } else if (!keepLevel) {
                    // The record shows what the amplifier took.
                    f.write(rec, *given);
                }
            }
            toSend = toSend || !rec.udtGiven.acked[i];
        }
        if (!toSend)
            return;
    }
    m_givingSettings.insert(id);
    const QPointer<ocxTeranox> alive(this);
    // What is to be sent: given and not waited for.
    const auto givenNow = [&](GivenRow row) -> std::optional<qint32> {
        const Amplifiers *rec = findDevice(id);
        if (!rec || rec->udtGiven.acked[static_cast<std::size_t>(row)])
            return std::nullopt;
        return rec->udtGiven[row];
    };
    const auto mutes = [&](bool on) {
        for (qint16 c = 1; c <= 6; ++c) {
            if (const auto m = givenNow(givenMute(c)); m && (*m != 0) == on)
                survive([&] { return SetMute(id, c, on); });
        }
    };
    trapped("GiveSettings", [&] {
        // A mute goes first, the levels next and an unmute last, as a preset
        // is applied: no channel plays at a level nobody gave, even for a
        // moment. A level given to a channel still muted is the record's all
        // the same (SetVolume keeps it there while settings are given). A
        // level, switch-on or unmute whose mute or level before it was not
        // taken stays given, unsent, for the next status (the commands hold
        // it back).
        mutes(true);
        bool settings = false;
        for (const GivenField &f : kFields)
            settings = settings || (isRSettings(f.row) && givenNow(f.row));
        if (settings) {
            // One block: what was given (taken or not) over what the
            // amplifier holds.
            Amplifiers t = held;
            if (const Amplifiers *rec = findDevice(id)) {
                for (const GivenField &f : kFields) {
                    if (const auto v = isRSettings(f.row) ? rec->udtGiven[f.row] : std::nullopt)
                        f.write(t, *v);
                }
            }
            const auto idle = static_cast<qint16>(std::clamp<qint32>(t.lngIdleTime, 0, 32767));
            survive([&] {
                return SetRSettings(id, t.intInputGain[0], t.intInputGain[1], t.intMaxOutputVoltage[0],
                                    t.intMaxOutputVoltage[1], t.blnClipLimiter[0], t.blnClipLimiter[1], t.blnGate[0],
                                    t.blnGate[1], t.intMaxMainsCurrent, idle);
            });
        }
        if (const auto input = givenNow(GivenRow::InputSelection))
            survive([&] { return SetInputSelect(id, static_cast<InputType>(*input)); });
        for (qint16 c = 1; c <= 6; ++c) {
            if (const auto v = givenNow(givenVolume(c)))
                survive([&] { return SetVolume(id, c, static_cast<qint16>(*v)); });
        }
        if (const auto on = givenNow(GivenRow::Power))
            survive([&] { return SetOnOff(id, *on != 0); });
        mutes(false);
    });
    if (alive)
        m_givingSettings.remove(id);
}

void ocxTeranox::GiveWholeRecord(Amplifiers &rec)
{
    for (const GivenField &f : kFields) {
        const auto i = static_cast<std::size_t>(f.row);
        // An unmute would play the channel at whatever level the amplifier
        // holds where the record only made one up: the channel keeps its own
        // mute until a level is given.
        const bool unmuteAtUnknownLevel = isMute(f.row) && f.read(rec) == 0
                                          && madeUp(rec, givenVolume(channelOf(f.row)));
        if (holds(rec, f.row) && !rec.udtGiven[f.row] && !madeUp(rec, f.row) && !unmuteAtUnknownLevel) {
            rec.udtGiven[f.row] = f.read(rec);
            rec.udtGiven.asked[i] = false;
        }
        // Nor is an unmute it took given again over a level the PC did not
        // give (made up, or read from a status that showed the channel
        // muted, as no status showed the unmute yet): it may have been muted
        // there since, at a level nobody gave here. Nor one asked over a
        // level the record showed only from off line and dropped going on
        // line as slave (KeepAskedSettings; its mute row comes before its
        // level's, which still tells): it would play whatever level the
        // amplifier holds, which the operator never saw. Nor any on a TAVO:
        // no status of a TAVO ever shows the level it would play, which may
        // have been changed there since (its panel, a preset recalled at it).
        if (isMute(f.row)) {
            const GivenRow level = givenVolume(channelOf(f.row));
            const auto l = static_cast<std::size_t>(level);
            const bool takenOverLevelNotGiven = rec.udtGiven[f.row] == 0 && rec.udtGiven.acked[i]
                                                && !rec.udtGiven[level] && !rec.udtGiven.set[l];
            if (takenOverLevelNotGiven || (unmuteAtUnknownLevel && (rec.udtGiven.dropped[l] || isTavo(rec))))
                clearRow(rec.udtGiven, f.row);
        }
        // Given as a whole: nothing is waited for.
        rec.udtGiven.dropped[i] = false;
        rec.udtGiven.acked[i] = false;
        rec.udtGiven.resent[i] = false;
        rec.udtGiven.misses[i] = 0;
    }
}

void ocxTeranox::KeepAskedSettings(Amplifiers &rec)
{
    std::array<bool, GivenSettings::kRows> dropped{};
    for (std::size_t i = 0; i < GivenSettings::kRows; ++i) {
        if (rec.udtGiven.asked[i])
            continue;
        dropped[i] = rec.udtGiven.row[i].has_value();
        clearRow(rec.udtGiven, static_cast<GivenRow>(i));
        // What no status tells is the PC's only as master: as slave it is
        // the amplifier's, unknown.
        if (!statusShows(rec, static_cast<GivenRow>(i)))
            rec.udtGiven.set[i] = false;
    }
    // An unmute asked over a level the PC held only off line would play the
    // channel at whatever level the amplifier holds, which the operator never
    // saw: the channel keeps its own mute. So it does for an unmute asked
    // before the amplifier's first status shows that level (SetMute).
    for (int c = 1; c <= 6; ++c) {
        const GivenRow mute = givenMute(c);
        const auto volume = static_cast<std::size_t>(givenVolume(c));
        if (dropped[volume] && rec.udtGiven[mute] == 0)
            clearRow(rec.udtGiven, mute);
        rec.udtGiven.dropped[volume] = dropped[volume];
    }
}

void ocxTeranox::ForgetTaken(Amplifiers &rec)
{
    for (const GivenField &f : kFields) {
        if (rec.udtGiven.acked[static_cast<std::size_t>(f.row)])
            clearRow(rec.udtGiven, f.row);
    }
}

void ocxTeranox::JudgeLevelsTakenUnwatched(Amplifiers &rec)
{
    bool unknown = false;
    for (int c = 1; c <= 6; ++c) {
        const GivenRow row = givenVolume(c);
        const auto i = static_cast<std::size_t>(row);
        if (!isTavo(rec) || !rec.udtGiven[row] || !rec.udtGiven.acked[i])
            continue;
        if (rec.blnChangedOnOffLine) {
            // As master the PC's level is given again: no status tells
            // whether the amplifier still holds it.
            rec.udtGiven.acked[i] = false;
            continue;
        }
        // As slave it may have been changed there since: unknown, made up.
        clearRow(rec.udtGiven, row);
        rec.udtGiven.set[i] = false;
        rec.Volume(c) = 0;
        unknown = true;
    }
    if (unknown)
        DropUnmutesAtUnknownLevels(rec);
}

void ocxTeranox::JudgeUnmutesGivenUnwatched(Amplifiers &rec)
{
    // An unmute whose acknowledgement was lost may have been taken, and the
    // channel muted there after it (its panel, a preset recalled at it, at a
    // level of its own): a counter first seen now, or a V/W's first status,
    // which has no counter, cannot tell which came first. As slave the
    // amplifier's own state prevails: sent again, the unmute would play a
    // level nobody gave here. Where the PC holds a level for the channel
    // that goes first, and the unmute after it. As master the PC's state is
    // given again, in the same order; but not, on a TAVO, an unmute over a
    // level nobody gave here (a group's level is noted as the PC's): no
    // status of a TAVO ever shows the level it would play, which may have
    // been changed there since the PC last saw the channel playing. (A V/W's
    // first status shows it; a V/W's record does not note per channel the
    // level the operator gave every channel at once.)
    if (!rec.blnChangedOnOffLine || isTavo(rec))
        DropUnmutesAtUnknownLevels(rec);
}

void ocxTeranox::DropUnmutesAtUnknownLevels(Amplifiers &rec, bool onlyUnheard)
{
    for (int c = 1; c <= std::clamp<int>(rec.intNChannel, 1, 6); ++c) {
        const GivenRow mute = givenMute(c);
        if (onlyUnheard && !rec.udtGiven.unheard[static_cast<std::size_t>(mute)])
            continue;
        if (rec.udtGiven[mute] == 0 && madeUp(rec, givenVolume(c)))
            clearRow(rec.udtGiven, mute);
    }
}

void ocxTeranox::DropUnmutesOverOtherLevels(Amplifiers &rec, const Amplifiers &held)
{
    for (int c = 1; c <= std::clamp<int>(rec.intNChannel, 1, 6); ++c) {
        const GivenRow mute = givenMute(c);
        if (rec.udtGiven[mute] == 0 && !rec.udtGiven[givenVolume(c)] && held.Volume(c) != rec.Volume(c))
            clearRow(rec.udtGiven, mute);
    }
}

void ocxTeranox::ShowLevelAsideOnUnmute(Amplifiers &rec, int channel)
{
    // A level given aside to a muted V/W channel is the one the amplifier
    // holds (or takes before the unmute goes): unmuted, the channel plays
    // it, and the record's level would be one it does not hold, pushed back
    // later as if it were the PC's.
    const GivenRow row = givenVolume(channel);
    const auto i = static_cast<std::size_t>(row);
    if (rec.udtGiven[row] && rec.udtGiven.aside[i]) {
        rec.Volume(channel) = static_cast<qint16>(*rec.udtGiven[row]);
        rec.udtGiven.aside[i] = false;
        rec.udtGiven.set[i] = true;
    } else if (const std::optional<qint32> level = rec.udtGiven.asideHeld[i]) {
        rec.Volume(channel) = static_cast<qint16>(*level);
        rec.udtGiven.set[i] = true;
    }
    rec.udtGiven.asideHeld[i].reset();
}

void ocxTeranox::ReadGivenStatus(qint16 intIdDevice, Amplifiers &udtAmp)
{
    ReadStatus(intIdDevice, udtAmp);
    for (const GivenField &f : kFields) {
        if (const auto v = udtAmp.udtGiven[f.row])
            f.write(udtAmp, *v);
    }
}

void ocxTeranox::SavedSettingsMarks(qint16 intIdDevice, QByteArrayList &unset, QByteArrayList &asked) const
{
    unset.clear();
    asked.clear();
    const qint16 index = intFindDevice(intIdDevice);
    if (index <= 0)
        return;
    const Amplifiers &rec = m_arrDevices[static_cast<std::size_t>(index)];
    for (const GivenField &f : kFields) {
        const auto i = static_cast<std::size_t>(f.row);
        if (!holds(rec, f.row))
            continue;
        if (madeUp(rec, f.row))
            unset << kRowNames[i];
        else if (rec.udtGiven[f.row] && rec.udtGiven.asked[i])
            asked << kRowNames[i];
    }
    if (!BlocksRead(rec) && !rec.blnBlocksGiven)
        unset << kBlocks;
}

void ocxTeranox::SettingsLoaded(qint16 intIdDevice, const QByteArrayList &unset, const QByteArrayList &asked)
{
    trapped("SettingsLoaded", [&] {
        Amplifiers *rec = findDevice(intIdDevice);
        if (!rec)
            return;
        for (const QByteArray &name : unset) {
            if (name == kBlocks) {
                rec->blnBlocksGiven = false;
                continue;
            }
            const std::optional<GivenRow> row = rowNamed(name);
            if (!row)
                continue;
            const auto i = static_cast<std::size_t>(*row);
            clearRow(rec->udtGiven, *row);
            rec->udtGiven.set[i] = false;
            // Nor is it the amplifier's own state a group release returns
            // to: a standby or mute nobody commanded is none, until a status
            // tells what the amplifier holds.
            if (*row == GivenRow::Power)
                rec->blnSByStatusBeforeGroupOperation = true;
            else if (isMute(*row))
                rec->blnMuteStatusBeforeGroupOperation[channelOf(*row)] = false;
        }
        for (const QByteArray &name : asked) {
            const std::optional<GivenRow> row = rowNamed(name);
            if (row && rec->udtGiven[*row])
                rec->udtGiven.asked[static_cast<std::size_t>(*row)] = true;
        }
    });
}

bool ocxTeranox::BlocksRead(const Amplifiers &rec)
{
    // A status was read and each block was then read from the amplifier, or
    // found by its checksum to be what the amplifier holds. Blocks whose
    // reads had not come back when the amplifier stopped answering are still
    // the record's own making.
    if (rec.blnBlocksRead)
        return true;
    if (!rec.blnEverRead)
        return false;
    if (rec.deviceModel && rec.deviceModel->HasDSP() && rec.objDspConfig && rec.objDspConfig->ChannelsSettings()) {
        const DSPConfig &config = rec.objDspConfig.get();
        if (!config.Initialized())
            return false;
        const auto channels = config.ChannelsSettings();
        for (qint32 c = 1; c <= 2 && c <= channels->Count(); ++c) {
            if (!channels->Item(c)->Initialized())
                return false;
        }
    }
    if (rec.objTAVOConfig && rec.objTAVOConfig->Item(1)) {
        const auto channel = rec.objTAVOConfig->Item(1);
        if (!channel->Initialized() || (channel->TAVOLimiter() && !channel->TAVOLimiter()->Initialized())
            || (channel->Equalizer() && !channel->Equalizer()->Initialized()))
            return false;
    }
    return true;
}

void ocxTeranox::MarkGivenBlocks(Amplifiers &rec)
{
    // Blocks never read and never written whole are the record's own
    // making: the amplifier's are read instead.
    const bool given = BlocksRead(rec) || rec.blnBlocksGiven;
    if (rec.deviceModel && rec.deviceModel->HasDSP() && rec.objDspConfig && rec.objDspConfig->ChannelsSettings()) {
        DSPConfig &config = rec.objDspConfig.edit();
        config.setInitialized(given);
        const auto channels = config.ChannelsSettings();
        for (qint32 c = 1; c <= 2 && c <= channels->Count(); ++c)
            channels->Item(c)->setInitialized(given);
    }
    if (rec.objTAVOConfig && rec.objTAVOConfig->Item(1)) {
        const auto channel = rec.objTAVOConfig.edit().Item(1);
        if (!channel->TAVOLimiter() || !channel->Equalizer())
            throw CommonError(CommonError::Kind::ObjectNotSet);
        channel->setInitialized(given);
        channel->TAVOLimiter()->setInitialized(given);
        channel->Equalizer()->setInitialized(given);
    }
}
