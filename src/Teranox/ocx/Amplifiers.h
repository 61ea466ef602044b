#pragma once
// The network control's record of one amplifier (Amplifiers), its event-list
// entry (typeEvent) and their enumerations. The host declares variables of
// these types, so the fields keep their names, order, types and bounds.
//
// A record is a value: copying one is cheap (a flat block, implicitly shared
// texts and event list) and the copy shares nothing that can change under it.
// The object fields (models, DSP and TAVO configurations) are shared between
// copies until one side changes its object: edit() first gives that side a
// clone of its own (see RecordObject).
#include "CommonEnums.h"
#include "CommonError.h"
#include "DSPConfig.h"
#include "ModelType.h"
#include "TAVOChannelSettings.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <array>
#include <memory>
#include <optional>

enum class EventConst : qint32 {
    C_TEMPERATURE_HIGH = 1,
    C_TEMPERATURE_NORMAL = 2,
    C_MAINS_LOST = 3,
    C_MAINS_OK = 4,
    C_PROTECTION_ON = 5,
    C_PROTECTION_OFF = 6,
};

// Temperature events name channel pairs, protection events single channels;
// mains events carry 0, which is no member.
enum class ChannelConst : qint32 {
    C_CH1 = 1,
    C_CH2 = 2,
    C_CH3 = 3,
    C_CH4 = 4,
    C_CH5 = 5,
    C_CH6 = 6,
    C_CH12 = 12,
    C_CH34 = 34,
    C_CH56 = 56,
};

// What an amplifier missed of its groups' settings: per setting the value
// still to be given, or none.
struct GroupSettingsMissed
{
    std::array<std::optional<bool>, 7> mute{}; // by channel 1..6
    std::optional<bool> on;
    std::optional<qint16> volume;

    bool any() const
    {
        for (const auto &m : mute) {
            if (m)
                return true;
        }
        return on.has_value() || volume.has_value();
    }
    bool operator==(const GroupSettingsMissed &) const = default;
};

// What the operator gave an amplifier that did not take it yet: a command
// given before the record held any state read from it, or whose frame did
// not reach it. One row per setting, each the value still to be given (in
// the record's own form), or none. The rows are listed once in
// ocxTeranoxGiven.cpp with the record field each stands for.
enum class GivenRow : int {
    Power,
    Mute1,
    Mute2,
    Mute3,
    Mute4,
    Mute5,
    Mute6,
    Volume1,
    Volume2,
    Volume3,
    Volume4,
    Volume5,
    Volume6,
    InputGain1,
    InputGain2,
    MaxOutputVoltage1,
    MaxOutputVoltage2,
    MaxMainsCurrent,
    ClipLimiter1,
    ClipLimiter2,
    Gate1,
    Gate2,
    IdleTime,
    InputSelection,
    Count
};

inline GivenRow givenMute(int channel)
{
    return static_cast<GivenRow>(static_cast<int>(GivenRow::Mute1) + channel - 1);
}
inline GivenRow givenVolume(int channel)
{
    return static_cast<GivenRow>(static_cast<int>(GivenRow::Volume1) + channel - 1);
}

struct GivenSettings
{
    static constexpr std::size_t kRows = static_cast<std::size_t>(GivenRow::Count);
    std::array<std::optional<qint32>, kRows> row{};
    // The operator's own command of a row still to go (given on line to an
    // amplifier that had not answered, or kept from a saved system), not the
    // PC's state as master: it outlives going on line as slave.
    std::array<bool, kRows> asked{};
    // The record's value of a row was set by the PC (a command or a system
    // loaded) since its amplifier's state was last taken over. A row whose
    // value was neither read from the amplifier nor set is made up.
    std::array<bool, kRows> set{};
    // Taken by the amplifier, not yet shown by a status: a status older than
    // the acknowledgement may still come (a late reply lands on the request
    // after its own), and is no word against it. Asked again once when a
    // status shows otherwise (resent), then waited for a few statuses more
    // (misses) before what the statuses show is taken.
    std::array<bool, kRows> acked{};
    std::array<bool, kRows> resent{};
    std::array<quint8, kRows> misses{};
    // Put on the wire and no acknowledgement heard: the amplifier may have
    // taken it, and something there undone it since.
    std::array<bool, kRows> unheard{};
    // A level the operator gave a muted V/W channel: the amplifier holds it,
    // the record keeps the channel's recorded level beside it.
    std::array<bool, kRows> aside{};
    // A level given aside that a status showed the amplifier holds: the
    // level the channel plays at once it is unmuted, which the record then
    // shows (its row no longer given, nothing else tells it).
    std::array<std::optional<qint32>, kRows> asideHeld{};
    // A level the PC held only off line (or gave as master unconfirmed),
    // no longer given since the control went on line as slave: the record
    // shows it until the amplifier's first status replaces it with its own.
    std::array<bool, kRows> dropped{};

    std::optional<qint32> &operator[](GivenRow r) { return row[static_cast<std::size_t>(r)]; }
    const std::optional<qint32> &operator[](GivenRow r) const { return row[static_cast<std::size_t>(r)]; }
    bool any() const
    {
        for (const auto &v : row) {
            if (v)
                return true;
        }
        return false;
    }
    bool operator==(const GivenSettings &) const = default;
};

struct typeEvent
{
    ChannelConst intChannel{};
    EventConst intEvent{};
    QDateTime dtDate;

    bool operator==(const typeEvent &) const = default;
};

// A fixed array with the bounds Lo To Hi of its declaration. An index outside
// them raises CommonError (SubscriptOutOfRange) and touches nothing.
template <typename T, int Lo, int Hi>
class FixedArray
{
public:
    static_assert(Lo <= Hi);
    static constexpr int lower() { return Lo; }
    static constexpr int upper() { return Hi; }

    T &operator[](int i) { return m_v[slot(i)]; }
    const T &operator[](int i) const { return m_v[slot(i)]; }
    void fill(const T &value) { m_v.fill(value); }
    bool operator==(const FixedArray &) const = default;

private:
    static std::size_t slot(int i)
    {
        if (i < Lo || i > Hi)
            throw CommonError(CommonError::Kind::SubscriptOutOfRange);
        return static_cast<std::size_t>(i - Lo);
    }
    std::array<T, Hi - Lo + 1> m_v{};
};

// A record's own copy of an object it shares: its Clone, except that a TAVO
// configuration also keeps the bookkeeping its Clone starts afresh (each
// channel's checksum and its limiter set's checksum and marks), which the
// status decoder and the TAVO replies go by.
template <typename T>
std::shared_ptr<T> recordCopy(const T &object)
{
    return object.Clone();
}
std::shared_ptr<TAVOChannelSettings> recordCopy(const TAVOChannelSettings &object);

// An object field of a record. Copies of a record share the object until one
// of them changes it: edit() clones it first when another record still holds
// it, so a change never shows in another record. Read through -> (never
// copies); write only through edit(): a child reached through a read (a
// channel of ChannelsSettings(), say) may still be shared. A member that keeps
// a std::shared_ptr to the object of its own gets a clone on the record's next
// edit(), so nothing keeps one across a wait. Reaching an absent object raises
// CommonError (ObjectNotSet).
//
// revision() names the object's content: a number no other content had, new
// at every edit() and reset(), kept by copies. What is derived from the
// object (a block's checksum, say) holds while the revision is the same.
quint64 newRecordRevision();

template <typename T>
class RecordObject
{
public:
    RecordObject() = default;
    RecordObject(std::shared_ptr<T> object) : m_p(std::move(object)), m_revision(newRecordRevision()) {}

    explicit operator bool() const { return m_p != nullptr; }
    const T *operator->() const { return &get(); }
    const T &operator*() const { return get(); }
    const T &get() const
    {
        if (!m_p)
            throw CommonError(CommonError::Kind::ObjectNotSet);
        return *m_p;
    }
    T &edit()
    {
        if (!m_p)
            throw CommonError(CommonError::Kind::ObjectNotSet);
        if (m_p.use_count() > 1)
            m_p = recordCopy(*m_p);
        m_revision = newRecordRevision();
        return *m_p;
    }
    // A clone the caller owns (a settings window's own copy, say).
    std::shared_ptr<T> clone() const { return m_p ? m_p->Clone() : nullptr; }
    void reset(std::shared_ptr<T> object = nullptr)
    {
        m_p = std::move(object);
        m_revision = newRecordRevision();
    }
    quint64 revision() const { return m_revision; }
    // Whether two records hold the very same object (for tests and diagnostics).
    bool sharesWith(const RecordObject &other) const { return m_p && m_p == other.m_p; }

private:
    std::shared_ptr<T> m_p;
    quint64 m_revision = 0;
};

struct Amplifiers
{
    qint16 intIdDevice = 0;
    qint16 intOriginalIdDevice = 0;
    RecordObject<ModelType> deviceModel;
    RecordObject<ModelType> uiDeviceModel;
    bool blnPresent = false;
    qint16 intConnected = 0;
    bool blnLastReadOn = false;
    bool blnOn = false;
    bool blnSwitchOn = false;
    bool blnReady0 = false;
    bool blnReady1 = false;
    bool blnReady2 = false;
    bool blnMains = false;
    bool blnProtection0 = false;
    bool blnProtection1 = false;
    bool blnProtection2 = false;
    bool blnProtection3 = false;
    bool blnProtection4 = false;
    bool blnProtection5 = false;
    bool blnIdleCh1 = false;
    bool blnIdleCh2 = false;
    bool blnSignal0 = false;
    bool blnSignal1 = false;
    bool blnSignal2 = false;
    bool blnSignal3 = false;
    bool blnSignal4 = false;
    bool blnSignal5 = false;
    bool blnLastReadMute0 = false;
    bool blnLastReadMute1 = false;
    bool blnLastReadMute2 = false;
    bool blnLastReadMute3 = false;
    bool blnLastReadMute4 = false;
    bool blnLastReadMute5 = false;
    bool blnMute0 = false;
    bool blnMute1 = false;
    bool blnMute2 = false;
    bool blnMute3 = false;
    bool blnMute4 = false;
    bool blnMute5 = false;
    bool blnMutePrecSolo0 = false;
    bool blnMutePrecSolo1 = false;
    bool blnMutePrecSolo2 = false;
    bool blnMutePrecSolo3 = false;
    bool blnMutePrecSolo4 = false;
    bool blnMutePrecSolo5 = false;
    qint16 intTemp0 = 0;
    qint16 intTemp1 = 0;
    qint16 intTemp2 = 0;
    qint16 intTemp3 = 0;
    qint16 intTemp4 = 0;
    qint16 intTemp5 = 0;
    qint16 intV0 = 0;
    qint16 intV1 = 0;
    qint16 intV2 = 0;
    qint16 intV3 = 0;
    qint16 intV4 = 0;
    qint16 intV5 = 0;
    FixedArray<qint16, 0, 1> intInputGain;
    FixedArray<qint16, 0, 1> intMaxOutputVoltage;
    qint16 intMaxMainsCurrent = 0;
    FixedArray<bool, 0, 1> blnClipLimiter;
    FixedArray<bool, 0, 1> blnPowerLimiter;
    FixedArray<bool, 0, 1> blnCurrentLimiter;
    FixedArray<bool, 0, 1> blnCurrentClamp;
    FixedArray<bool, 0, 1> blnExcursionLimiter;
    FixedArray<bool, 0, 1> blnGate;
    FixedArray<bool, 0, 1> blnThermalLimiter;
    qint16 intA12p = 0;
    qint16 intA12m = 0;
    qint16 intA34p = 0;
    qint16 intA34m = 0;
    qint16 intA56p = 0;
    qint16 intA56m = 0;
    qint16 intP12p = 0;
    qint16 intP12m = 0;
    qint16 intP34p = 0;
    qint16 intP34m = 0;
    qint16 intP56p = 0;
    qint16 intP56m = 0;
    qint16 int5V = 0;
    qint16 intMainsV = 0;
    qint16 intMainsI = 0;
    qint16 intVext = 0;
    FixedArray<qint16, 1, 2> intPowP;
    FixedArray<qint16, 1, 2> intPowN;
    bool blnPS_Vaux = false;
    bool blnPS_IGBT = false;
    bool blnPS_Boost = false;
    bool blnCk12 = false;
    bool blnCk34 = false;
    bool blnCk56 = false;
    FixedArray<double, 0, 1> dblZOut;
    FixedArray<double, 0, 1> dblZOutAverage;
    FixedArray<double, 0, 1> dblZOutAverageTemp;
    FixedArray<qint32, 0, 1> lngZFirstTickArrived;
    FixedArray<qint32, 0, 1> lngZAverageCont;
    FixedArray<qint16, 0, 1> intZAverageTime;
    FixedArray<FixedArray<double, 0, 4>, 0, 1> dblZOutHistory;
    FixedArray<double, 0, 1> dblZOutPrevious;
    qint16 intNChannel = 0;
    bool blnInitialized = false;
    qint32 lngChangeCounter = 0;
    qint16 intPuntTempIn = 0;
    FixedArray<quint8, 1, 60> btArrTemp12;
    FixedArray<quint8, 1, 60> btArrTemp34;
    FixedArray<quint8, 1, 60> btArrTemp56;
    FixedArray<qint32, 1, 60> lngArrTempTick;
    qint32 lngFirstTempTick = 0;
    // Lower bound 0; element 0 is never an event. An empty list is a record
    // without an event list (the record of an unknown device).
    QList<typeEvent> arrEvents;
    RecordObject<DSPConfig> objDspConfig;
    RecordObject<TAVOChannelSettings> objTAVOConfig;
    InputType InputSelection{};
    qint32 lngIdleTime = 0;
    QString strActivePresetName;
    bool blnPresetChanged = false;
    bool blnCh12Link = false;
    bool blnCh34Link = false;
    bool blnLinkAll = false;
    double dblGainReductionCh1 = 0.0;
    double dblGainReductionCh2 = 0.0;
    double dblOverHeadCh1 = 0.0;
    double dblOverHeadCh2 = 0.0;
    double dblOutPowerCh1 = 0.0;
    double dblOutPowerCh2 = 0.0;
    bool blnLinkPowerLimiterCh1 = false;
    bool blnLinkPowerLimiterCh2 = false;
    bool blnLinkPeakLimiterCh1 = false;
    bool blnLinkPeakLimiterCh2 = false;
    qint16 intLinkFactorPeakLimiterCh1 = 0;
    qint16 intLinkFactorPeakLimiterCh2 = 0;
    qint16 intLinkFactorPowerLimiterCh1 = 0;
    qint16 intLinkFactorPowerLimiterCh2 = 0;
    qint32 lngQueries = 0;
    bool blnChangedOnOffLine = false;
    bool blnReadedNick = false;
    QString strAmpNick;
    bool blnShowNick = false;
    QString strGroupName;
    FixedArray<bool, 0, 6> blnMuteStatusBeforeGroupOperation;
    bool blnSByStatusBeforeGroupOperation = false;
    // Whether the two fields above hold the amplifier's own state yet: a
    // record's defaults are nobody's command. The first status read from the
    // amplifier settles them, and so does a group command that reaches a
    // record not yet taken over.
    bool blnStatusBeforeGroupOperationKnown = false;
    // What a group holds on the amplifier, from the enabled group's mute or
    // standby until its release: a status that shows it is the group's
    // doing, never the amplifier's own state. Mute by channel 1..6.
    FixedArray<bool, 0, 6> blnMuteHeldByGroup;
    bool blnSByHeldByGroup = false;
    // The group settings sent while the amplifier was away or whose frames
    // it did not take: given again as it answers, until one reaches it. A
    // newer command for the same setting, a group's or its own, replaces
    // one; a release missed keeps the setting held meanwhile.
    GroupSettingsMissed udtGroupMissed;
    // Whether the amplifier has answered a status since the record was made,
    // the network went on line or the amplifier last stopped answering.
    bool blnAnswering = false;
    // ---- what is given to the amplifier, and whether its state was ever read
    // The commands given that the amplifier has not taken yet (see
    // GivenSettings): given as it answers, where it holds otherwise, after
    // its status filled the record. A group's command is no row here: what
    // the amplifier missed of its groups is udtGroupMissed.
    GivenSettings udtGiven;
    // The record's power, mutes, volumes and settings were read from the
    // amplifier at least once; until then they are the record's made-up
    // defaults, which are never sent.
    bool blnEverRead = false;
    // Its processor blocks were written whole by the operator (a preset, a
    // system loaded), not only made up with the record: as master they are
    // the PC's.
    bool blnBlocksGiven = false;
    // Its processor blocks were all read from the amplifier once (or found
    // by their checksums to be what it holds), not only its status: kept
    // when going on line again has them read afresh.
    bool blnBlocksRead = false;
    ::enLockLevel enLockLevel{};
    bool blnReadLockLevel = false;
    qint32 lngLastReadedLockLevel = 0;
    bool blnSafe = false;
    bool blnEnergySaving = false;
    bool blnForceUpdate = false;
    bool blnEthernet = false;
    QString strIpAddress;
    bool blnExist = false;
    QString strInformation;

    // The six-member groups by channel number 1 to 6 (blnMute0 is channel 1).
    // Another channel raises CommonError (SubscriptOutOfRange).
    bool &Mute(int channel);
    bool Mute(int channel) const;
    bool &MutePrecSolo(int channel);
    bool MutePrecSolo(int channel) const;
    bool &LastReadMute(int channel);
    bool LastReadMute(int channel) const;
    bool &Signal(int channel);
    bool Signal(int channel) const;
    bool &Protection(int channel);
    bool Protection(int channel) const;
    qint16 &Volume(int channel);
    qint16 Volume(int channel) const;
    qint16 &Temp(int channel);
    qint16 Temp(int channel) const;
};

namespace amplifiers_detail {

template <typename T>
using Six = std::array<T Amplifiers::*, 6>;

inline constexpr Six<bool> kMute{&Amplifiers::blnMute0, &Amplifiers::blnMute1, &Amplifiers::blnMute2,
                                 &Amplifiers::blnMute3, &Amplifiers::blnMute4, &Amplifiers::blnMute5};
inline constexpr Six<bool> kMutePrecSolo{&Amplifiers::blnMutePrecSolo0, &Amplifiers::blnMutePrecSolo1,
                                         &Amplifiers::blnMutePrecSolo2, &Amplifiers::blnMutePrecSolo3,
                                         &Amplifiers::blnMutePrecSolo4, &Amplifiers::blnMutePrecSolo5};
inline constexpr Six<bool> kLastReadMute{&Amplifiers::blnLastReadMute0, &Amplifiers::blnLastReadMute1,
                                         &Amplifiers::blnLastReadMute2, &Amplifiers::blnLastReadMute3,
                                         &Amplifiers::blnLastReadMute4, &Amplifiers::blnLastReadMute5};
inline constexpr Six<bool> kSignal{&Amplifiers::blnSignal0, &Amplifiers::blnSignal1, &Amplifiers::blnSignal2,
                                   &Amplifiers::blnSignal3, &Amplifiers::blnSignal4, &Amplifiers::blnSignal5};
inline constexpr Six<bool> kProtection{&Amplifiers::blnProtection0, &Amplifiers::blnProtection1,
                                       &Amplifiers::blnProtection2, &Amplifiers::blnProtection3,
                                       &Amplifiers::blnProtection4, &Amplifiers::blnProtection5};
inline constexpr Six<qint16> kVolume{&Amplifiers::intV0, &Amplifiers::intV1, &Amplifiers::intV2,
                                     &Amplifiers::intV3, &Amplifiers::intV4, &Amplifiers::intV5};
inline constexpr Six<qint16> kTemp{&Amplifiers::intTemp0, &Amplifiers::intTemp1, &Amplifiers::intTemp2,
                                   &Amplifiers::intTemp3, &Amplifiers::intTemp4, &Amplifiers::intTemp5};

template <typename T>
T Amplifiers::*pick(const Six<T> &group, int channel)
{
    if (channel < 1 || channel > 6)
        throw CommonError(CommonError::Kind::SubscriptOutOfRange);
    return group[static_cast<std::size_t>(channel - 1)];
}

} // namespace amplifiers_detail

#define CORVANTA_AMPLIFIERS_CHANNEL_MEMBER(Name, Type, Group)                                                          \
    inline Type &Amplifiers::Name(int channel) { return this->*amplifiers_detail::pick(amplifiers_detail::Group, channel); } \
    inline Type Amplifiers::Name(int channel) const                                                                    \
    {                                                                                                                  \
        return this->*amplifiers_detail::pick(amplifiers_detail::Group, channel);                                      \
    }
CORVANTA_AMPLIFIERS_CHANNEL_MEMBER(Mute, bool, kMute)
CORVANTA_AMPLIFIERS_CHANNEL_MEMBER(MutePrecSolo, bool, kMutePrecSolo)
CORVANTA_AMPLIFIERS_CHANNEL_MEMBER(LastReadMute, bool, kLastReadMute)
CORVANTA_AMPLIFIERS_CHANNEL_MEMBER(Signal, bool, kSignal)
CORVANTA_AMPLIFIERS_CHANNEL_MEMBER(Protection, bool, kProtection)
CORVANTA_AMPLIFIERS_CHANNEL_MEMBER(Volume, qint16, kVolume)
CORVANTA_AMPLIFIERS_CHANNEL_MEMBER(Temp, qint16, kTemp)
#undef CORVANTA_AMPLIFIERS_CHANNEL_MEMBER

Q_DECLARE_METATYPE(Amplifiers)
Q_DECLARE_METATYPE(typeEvent)
