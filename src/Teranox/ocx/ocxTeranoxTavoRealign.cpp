// The replies to the read-backs of a TAVO amplifier's three settings blocks
// (channel, limiters, equalizer) and the realignments that answer them.
//
// A reply is taken into the stored configuration while the stored block has
// not been initialised or the amplifier changed it itself; otherwise the
// stored block prevails and every value that differs is sent back through
// its setter, one command at a time, each leaving a line on the log.
#include "ocxTeranox.h"

#include "CDspProtocoll.h"
#include "TavoTables.h"
#include "Ui.h"
#include "Wait.h"

namespace {

using namespace tavo;
using namespace tavo::path;
namespace R = tavo::row;
using TCS = TAVOChannelSetting;
using EMP = ElettroMechanicalLSParams;
using ELP = ElettricalLSParams;

// Ties one stored value to its setter, its name for the log, a function that reads it and one that
// compares it. The getters in Path are followed one after the other, as in PM, IC, Bandwidth. The
// row is kept by address, so it must be an object that lives as long as the table. The index is -1
// because these rows address neither a spare nor a limiter.
template <auto... Path>
constexpr RealignField field(const char *path, const SetterRow &setter)
{
    return {path, {&setter, -1, &valueOf<Path...>}, &differ<Path...>};
}

// The number is a template argument so that the getter, the comparison and the index given to the
// setter all come from one place. Only the text for the log is written separately.
template <qint16 Index>
constexpr RealignField spareField(const char *path)
{
    return {path, {&R::SpareParam, Index, &valueOf<&spare<Index>>}, &differ<&spare<Index>>};
}

// The single values that the amplifier's setters take as whole numbers are
// sent rounded.
template <auto... Path>
constexpr RealignField roundedField(const char *path, const SetterRow &setter)
{
    // Only the value sent is rounded. The comparison is the same differ as in field and works on
    // the values themselves.
    return {path, {&setter, -1, &roundedOf<Path...>}, &differ<Path...>};
}

// The channel block, in the order its values are compared and resent.
constexpr RealignField kChannelFields[] = {
    field<&TCS::PositivePolarity>("Polarity", R::Polarity),
    field<&TCS::Delay>("Delay", R::Delay),
    field<&TCS::EnergySaveSleepingTimes>("EnergySaveSleepingTimes", R::EnergySaveSleepingTimes),
    field<&TCS::EnergySaveThreshold>("EnergySaveSaveThreshold", R::EnergySaveThreshold),
    field<&TCS::IntGain>("InternalGain", R::Gain),
    field<&TCS::OverCurrentProtection>("OverCurrentProtection", R::OverCurrentProtection),
    field<&TCS::Mode>("Mode", R::DSPMode),
    field<&TCS::SafeMode>("SafeMode", R::SafeMode),
    roundedField<&TCS::SafeModeThreshold>("SafeModeThreshold", R::SafeModeThreshold),
    roundedField<&TCS::Rp>("Rp", R::RP),
    field<PM, IC, &ImpedanceControl::Bandwidth>("PressureMode.ImpedanceCtrl.Bandwidth", R::PressModeImpBw),
    field<PM, IC, &ImpedanceControl::AddedRE>("PressureMode.ImpedanceCtrl.AddedRE", R::PressModeImpAddedRe),
    field<PM, PC, &PressureControl::Bandwidth>("PressureMode.PressureCtrl.Bandwidth", R::PressModePressBw),
    field<PM, PC, &PressureControl::Slope>("PressureMode.PressureCtrl.Slope", R::PressModePressSlope),
    field<PM, PC, &PressureControl::FeedBackGain>("PressureMode.PressureCtrl.FeedBackGain", R::PressModePressGain),
    field<SM, &SpeakerModel::SoundSpeed>("SpeakerMode.SoundSpeed", R::SpeakModeSoundSpeed),
    field<SM, &SpeakerModel::RoMediumDensity>("SpeakerMode.RoMediumDensity", R::SpeakModeRoMedium),
    field<SM, &SpeakerModel::RefSpl>("SpeakerMode.RefSpl", R::SpeakModeSPL),
    field<SM, &SpeakerModel::Re>("SpeakerMode.Re", R::SpeakModeRe),
    field<SM, &SpeakerModel::Sd>("SpeakerMode.Sd", R::SpeakModeSD),
    field<SM, &SpeakerModel::RefEffNo>("SpeakerMode.RefEffNo", R::SpeakModeReEff),
    field<SM, EM, &EMP::Cms>("SpeakerMode.ElettroMechanical.Cms", R::SpeakModeEMCMS),
    field<SM, EM, &EMP::Mms>("SpeakerMode.ElettroMechanical.Mms", R::SpeakModeEMMMS),
    field<SM, EM, &EMP::Rms>("SpeakerMode.ElettroMechanical.Rms", R::SpeakModeEMRms),
    field<SM, EM, &EMP::Bl>("SpeakerMode.ElettroMechanical.Bl", R::SpeakModeEMBl),
    field<SM, EL, &ELP::Cmes>("SpeakerMode.Elettrical.Cmes", R::SpeakModeECMES),
    field<SM, EL, &ELP::Lces>("SpeakerMode.Elettrical.Lces", R::SpeakModeELCES),
    field<SM, EL, &ELP::Res>("SpeakerMode.Elettrical.Res", R::SpeakModeERe),
    field<PSM, &SpeakerModel::SoundSpeed>("PhysicalSpeakerMode.SoundSpeed", R::PhysicalSpeakModeSoundSpeed),
    field<PSM, &SpeakerModel::RoMediumDensity>("PhysicalSpeakerMode.RoMediumDensity", R::PhysicalSpeakModeRoMedium),
    field<PSM, &SpeakerModel::RefSpl>("PhysicalSpeakerMode.RefSpl", R::PhysicalSpeakModeSPL),
    field<PSM, &SpeakerModel::Re>("PhysicalSpeakerMode.Re", R::PhysicalSpeakModeRe),
    field<PSM, &SpeakerModel::Sd>("PhysicalSpeakerMode.Sd", R::PhysicalSpeakModeSD),
    field<PSM, &SpeakerModel::RefEffNo>("PhysicalSpeakerMode.RefEffNo", R::PhysicalSpeakModeReEff),
    field<PSM, EM, &EMP::Cms>("PhysicalSpeakerMode.ElettroMechanical.Cms", R::PhysicalSpeakModeEMCMS),
    field<PSM, EM, &EMP::Mms>("PhysicalSpeakerMode.ElettroMechanical.Mms", R::PhysicalSpeakModeEMMMS),
    field<PSM, EM, &EMP::Rms>("PhysicalSpeakerMode.ElettroMechanical.Rms", R::PhysicalSpeakModeEMRms),
    field<PSM, EM, &EMP::Bl>("PhysicalSpeakerMode.ElettroMechanical.Bl", R::PhysicalSpeakModeEMBl),
    field<PSM, EL, &ELP::Cmes>("PhysicalSpeakerMode.Elettrical.Cmes", R::PhysicalSpeakModeECMES),
    field<PSM, EL, &ELP::Lces>("PhysicalSpeakerMode.Elettrical.Lces", R::PhysicalSpeakModeELCES),
    field<PSM, EL, &ELP::Res>("PhysicalSpeakerMode.Elettrical.Res", R::PhysicalSpeakModeERe),
    spareField<0>("SpareParam(0)"),
    spareField<1>("SpareParam(1)"),
    spareField<2>("SpareParam(2)"),
    spareField<3>("SpareParam(3)"),
    spareField<4>("SpareParam(4)"),
    spareField<5>("SpareParam(5)"),
    spareField<6>("SpareParam(6)"),
    spareField<7>("SpareParam(7)"),
    spareField<8>("SpareParam(8)"),
    field<&TCS::GateAttenuation>("GateAttenuation", R::GateAttenuation),
    field<&TCS::GateThreshold>("GateThreshold", R::GateThreshold),
    field<&TCS::GateHoldTime>("GateHoldTime", R::GateHoldTime),
};

// The limiter realignment's order: neither the order of the types nor that
// of the limiter's properties.
constexpr LimiterKind kLimiterOrder[] = {
    {"ClipLimiter", TAVOLimitersType::ClipLimiter},   {"CurrentLimiter", TAVOLimitersType::CurrentLimiter},
    {"PowerLimiter", TAVOLimitersType::PowerLimiter}, {"CurrentClamp", TAVOLimitersType::CurrentClamp},
    {"ThermalLimiter", TAVOLimitersType::ThermalLimiter}, {"SpareLimiter1", TAVOLimitersType::Spare1},
    {"SpareLimiter2", TAVOLimitersType::Spare2},      {"SpareLimiter3", TAVOLimitersType::Spare3},
};

// Picks the reader from the getter's return type: a bool, as for Enable, is passed on as it is,
// and a number is rounded because the limiter setters take whole numbers. The choice is made at
// compile time, so a new limiter value needs only its line in the table.
template <auto Get>
constexpr LimiterField limiterField(const char *name, const SetterRow &setter)
{
    if constexpr (std::is_same_v<decltype(read<Get>(std::declval<const TAVOLimiter &>())), bool>)
        return {name, &setter, &differ<Get>, &valueOf<Get>};
    else
        return {name, &setter, &differ<Get>, &roundedOf<Get>};
}

// The order within one limiter. The whole list is gone through for a limiter before the next one
// starts, so eight limiters with six values give at most 48 commands.
constexpr LimiterField kLimiterFields[] = {
    limiterField<&TAVOLimiter::AttackTime>("AttackTime", R::LimiterAttackTime),
    limiterField<&TAVOLimiter::DecayTime>("DecayTime", R::LimiterDecayTime),
    limiterField<&TAVOLimiter::Threshold>("Threshold", R::LimiterThreshold),
    limiterField<&TAVOLimiter::GainFactor>("GainFactor", R::LimiterGainFactor),
    limiterField<&TAVOLimiter::Enable>("Enable", R::LimiterEnable),
    limiterField<&TAVOLimiter::DetectorFilterCutOff>("DetectorFilterCutOff", R::LimiterDetectorFilterCutoff),
};

// One statement of a realignment: a failure abandons it and the next one runs.
// The control's going away is no failure: it ends the whole run.
template <typename F>
void statement(F &&f)
{
    // Nothing is logged here. Each comparison, command and log line of a realignment is wrapped on
    // its own, so a command that throws still leaves its line on the log and the next value still
    // gets its turn.
    try {
        f();
    } catch (const std::exception &) {
    }
}

// For device 3 and the delay this gives "RealignTAVOChannelSettings - Device 3 Parameter:Delay".
QString realignLine(const char *operation, qint16 intIdDevice, const QString &path)
{
    return QLatin1String(operation) + QStringLiteral(" - Device ") + QString::number(intIdDevice)
        + QStringLiteral(" Parameter:") + path;
}

// The channel's own values, as a channel block carries them. What the block
// does not carry (the preset tag and version, the external gain, the tenth
// spare) is left as stored, and the equalizer and limiters are replies of
// their own. The loudspeakers are taken whole: the virtual one's Thiele-Small
// set was derived from the block's values as it was read, and one kept from
// before would describe a loudspeaker the amplifier no longer holds.
void takeChannelBlock(TAVOChannelSetting &stored, const TAVOChannelSetting &received)
{
    // The bound stops one short of SpareParamCount, which keeps the last spare as stored. The
    // spares taken here are the ones that kChannelFields compares, 0 to 8.
    for (qint16 i = 0; i + 1 < TAVOChannelSetting::SpareParamCount; ++i)
        stored.setSpareParam(i, received.SpareParam(i));
    // The values from here on are the ones kChannelFields compares when the stored block prevails.
    // The two lists have to cover the same values: one that is compared but not taken would be
    // sent back to the amplifier after its own change.
    stored.setDelay(received.Delay());
    stored.setPositivePolarity(received.PositivePolarity());
    stored.setMode(received.Mode());
    stored.setIntGain(received.IntGain());
    stored.setEnergySaveSleepingTimes(received.EnergySaveSleepingTimes());
    stored.setEnergySaveThreshold(received.EnergySaveThreshold());
    stored.setOverCurrentProtection(received.OverCurrentProtection());
    stored.setSafeMode(received.SafeMode());
    stored.setSafeModeThreshold(received.SafeModeThreshold());
    stored.setRp(received.Rp());
    stored.setGateAttenuation(received.GateAttenuation());
    stored.setGateThreshold(received.GateThreshold());
    stored.setGateHoldTime(received.GateHoldTime());
    // Cloned so that the stored setting does not share these objects with the reply. A later
    // change to one of them through a setter would otherwise alter the other as well.
    stored.setPressureMode(need(received.PressureMode()).Clone());
    stored.setSpeakerMode(need(received.SpeakerMode()).Clone());
    stored.setPhysicalSpeakerMode(need(received.PhysicalSpeakerMode()).Clone());
    // The amplifier's values are the stored ones now.
    stored.setChangedFromLocale(false);
}

} // namespace

void ocxTeranox::connectTavoEvents()
{
    // Without a protocol object there is nothing to connect to. The call therefore has to come
    // after m_clsDsp has been created.
    if (!m_clsDsp)
        return;
    // Qt adds a connection for every such call, so this method should run once per protocol
    // object; a second run would have each reply handled twice. With this as receiver, Qt drops
    // the connections when the control is destroyed.
    connect(m_clsDsp.get(), &CDspProtocoll::TAVODspChannelSettingsArrival, this,
            &ocxTeranox::clsDsp_TAVODspChannelSettingsArrival);
    connect(m_clsDsp.get(), &CDspProtocoll::TAVODspChannelLimiterSettingsArrival, this,
            &ocxTeranox::clsDsp_TAVODspChannelLimiterSettingsArrival);
    connect(m_clsDsp.get(), &CDspProtocoll::TAVODspChannelEqSettingsArrival, this,
            &ocxTeranox::clsDsp_TAVODspChannelEqSettingsArrival);
}

// ---- replies ------------------------------------------------------------------------------

void ocxTeranox::clsDsp_TAVODspChannelSettingsArrival(qint16 intIdDevice, qint16 intChannel,
                                                      std::shared_ptr<TAVOChannelSetting> objTAVOChSettings)
{
    // The three handlers differ only in the block they name and in the procedure name given to
    // trapped. All of them receive a whole channel setting, of which tavoSettingsArrival uses just
    // the part that belongs to the block.
    tavoSettingsArrival(TavoBlock::Channel, "clsDsp_TAVODspChannelSettingsArrival", intIdDevice, intChannel,
                        objTAVOChSettings);
}

void ocxTeranox::clsDsp_TAVODspChannelLimiterSettingsArrival(qint16 intIdDevice, qint16 intChannel,
                                                             std::shared_ptr<TAVOChannelSetting> objTAVOChSettings)
{
    tavoSettingsArrival(TavoBlock::Limiters, "clsDsp_TAVODspChannelLimiterSettingsArrival", intIdDevice, intChannel,
                        objTAVOChSettings);
}

void ocxTeranox::clsDsp_TAVODspChannelEqSettingsArrival(qint16 intIdDevice, qint16 intChannel,
                                                        std::shared_ptr<TAVOChannelSetting> objTAVOChSettings)
{
    tavoSettingsArrival(TavoBlock::Equalizer, "clsDsp_TAVODspChannelEqSettingsArrival", intIdDevice, intChannel,
                        objTAVOChSettings);
}

// Decides between the amplifier's values and the stored ones for one block. The first reply for a
// block finds it not initialised, so it is taken and the block marked. A later reply is realigned
// to the stored values, unless a mark says the amplifier changed them itself. A reply for an
// unknown device, or one that fails the checksum test, is dropped without touching anything.
void ocxTeranox::tavoSettingsArrival(TavoBlock block, const char *procedure, qint16 intIdDevice, qint16 intChannel,
                                     const std::shared_ptr<TAVOChannelSetting> &objTAVOChSettings)
{
    trapped(procedure, [&] {
        if (intFindDevice(intIdDevice) < 0)
            return;
        const TAVOChannelSetting &received = need(objTAVOChSettings);
        // A TAVO configuration holds one channel: whatever channel the reply
        // names, the first setting is the one tested, taken and marked.
        const auto stored = [&]() -> TAVOChannelSetting & {
            // A function and not a reference, because the record is looked up again after the
            // realignment. It goes through edit, so it is called only where something is about to
            // be written.
            return need(device(intIdDevice).objTAVOConfig.edit().Item(1));
        };
        // A read-only view for the tests. It is not used once the configuration has been opened
        // for writing or a realignment has run, since either may replace what it refers to.
        const TAVOChannelSetting &current = need(device(intIdDevice).objTAVOConfig->Item(1));
        // For each block the checksum worked out from the received values is set against the one
        // stored for that block. The limiters and the equalizer keep their own checksum in their
        // own object, while the channel's is in the setting itself.
        const bool whole = block == TavoBlock::Channel
                               ? blockAsReported(intIdDevice, received.CalculateCrc(), current.SettingsCRC())
                           : block == TavoBlock::Limiters
                               ? blockAsReported(intIdDevice, received.CalculateLimitersCrc(),
                                                 need(current.TAVOLimiter()).SettingsCRC())
                               : blockAsReported(intIdDevice, received.CalculateEqCrc(),
                                                 need(current.Equalizer()).SettingsCRC());
        if (!whole)
            return;
        // The channel's mark counts for all three blocks: while it is set, limiter and equalizer
        // replies are taken too. A channel reply clears it in takeChannelBlock.
        bool take = current.ChangedFromLocale();
        switch (block) {
        case TavoBlock::Channel:
            take = take || !current.Initialized();
            break;
        case TavoBlock::Limiters: {
            // The block's own mark counts too: a channel reply no longer clears
            // the other blocks, so an amplifier's change to them would
            // otherwise be undone once the channel reply had cleared the
            // channel's mark.
            const TAVOLimiters &limiters = need(current.TAVOLimiter());
            take = take || !limiters.Initialized() || limiters.ChangedFromLocale() != 0;
            break;
        }
        case TavoBlock::Equalizer: {
            const DspSettings &equalizer = need(current.Equalizer());
            // Either of the equalizer's own marks is enough to take the reply, by the same rule as
            // for the limiters.
            take = take || !equalizer.Initialized() || equalizer.ChangedFromLocale();
            break;
        }
        }
        if (take) {
            TAVOChannelSetting &target = stored();
            switch (block) {
            case TavoBlock::Channel:
                // Copies value by value, as the received setting also holds start values for
                // things the channel block does not carry.
                takeChannelBlock(target, received);
                break;
            case TavoBlock::Limiters:
                // Only the limiters are copied. The rest of the received setting does not belong
                // to this reply and is ignored.
                need(target.TAVOLimiter()).Copy(need(received.TAVOLimiter()));
                break;
            case TavoBlock::Equalizer:
                need(target.Equalizer()).Copy(need(received.Equalizer()));
                break;
            }
            // Sent after the block has been taken, so the copy handed to the host already holds
            // the new values.
            raise(&ocxTeranox::TAVOStatusChanged, intIdDevice, CloneAmp(intIdDevice));
        } else {
            switch (block) {
            case TavoBlock::Channel:
                // The stored values win here, so the configuration is not replaced. The host hears
                // of it through the events the realignment raises and not through
                // TAVOStatusChanged.
                survive([&] { RealignTAVOChannelSettings(received, intIdDevice, intChannel); });
                break;
            case TavoBlock::Limiters:
                survive([&] { RealignTAVOChannelLimiterSettings(need(received.TAVOLimiter()), intIdDevice, intChannel); });
                break;
            case TavoBlock::Equalizer:
                survive([&] { RealignTAVOChannelEqualizerSettings(need(received.Equalizer()), intIdDevice, intChannel); });
                break;
            }
        }
        // Looked up again: the device may have gone while the amplifier was realigned.
        if (intFindDevice(intIdDevice) < 0)
            return;
        // Both ways end here, so after the first reply has been dealt with the block counts as
        // initialised. An error while taking the values leaves the function earlier; the block
        // then stays unmarked and the next reply is taken again.
        TAVOChannelSetting &target = stored();
        switch (block) {
        case TavoBlock::Channel:
            target.setInitialized(true);
            break;
        case TavoBlock::Limiters:
            need(target.TAVOLimiter()).setInitialized(true);
            break;
        case TavoBlock::Equalizer:
            need(target.Equalizer()).setInitialized(true);
            break;
        }
    });
}

// ---- realignments ---------------------------------------------------------------------------

void ocxTeranox::RealignTAVOChannelSettings(const TAVOChannelSetting &objReceived, qint16 intIdDevice,
                                            qint16 intChannel)
{
    static constexpr const char *kOperation = "RealignTAVOChannelSettings";
    const platform::BusyCursor busy;
    // The reply carries neither the preset tag and version nor the external
    // gain: the stored ones stay (the reply holds start values there).
    if (intFindDevice(intIdDevice) >= 0) {
        // A failure in a host's handler ends only this statement, and the comparison goes ahead.
        statement([&] { raise(&ocxTeranox::RealignDSPSetting, intIdDevice, intChannel); });
        // Looked up at each use, never kept: commands run and events are processed between two
        // fields, and the device's record may be replaced or removed meanwhile.
        const auto stored = [&]() -> const TAVOChannelSetting & {
            return need(device(intIdDevice).objTAVOConfig->Item(intChannel));
        };
        for (const RealignField &f : kChannelFields) {
            bool differs = true; // a comparison that cannot be made counts as a difference
            // If the comparison throws, differs keeps its start value true and the stored value is
            // sent. An unneeded command does less harm than a difference left standing.
            statement([&] { differs = f.differs(objReceived, stored()); });
            if (!differs)
                continue;
            statement([&] {
                // The value comes from the stored setting, not from the reply. With a received
                // delay of 100 and a stored one of 250, the setter gets 250.
                const double value = f.field.value(stored());
                // The setter runs the full command sequence, with its channel check, change
                // counter and store. It therefore writes the value back into the configuration,
                // and a threshold that was rounded for sending is stored rounded. A differing mode
                // also brings the mute and the 200 delay into the middle of the run.
                survive([&] { tavoSet(*f.field.setter, intIdDevice, intChannel, value, f.field.index); });
            });
            // Written whether or not the command succeeded, as it is a statement of its own and
            // the setter's answer is not looked at.
            statement([&] { log(realignLine(kOperation, intIdDevice, QLatin1String(f.path)), LogLevels::Debugging); });
            // A run can take many commands, and this lets waiting events through after each one.
            // Handlers may then run in the middle of the loop.
            statement([&] { survive([] { platform::processPendingEvents(); }); });
        }
    }
    // Outside the device check, so the end is announced even when the device was not found and no
    // field was compared.
    statement([&] { raise(&ocxTeranox::RealignDSPSettingEnded, intIdDevice, intChannel); });
}

void ocxTeranox::RealignTAVOChannelLimiterSettings(const TAVOLimiters &objReceived, qint16 intIdDevice,
                                                   qint16 intChannel)
{
    static constexpr const char *kOperation = "RealignTAVOChannelLimiterSettings";
    const platform::BusyCursor busy;
    if (intFindDevice(intIdDevice) >= 0) {
        statement([&] { raise(&ocxTeranox::RealignDSPSetting, intIdDevice, intChannel); });
        for (const LimiterKind &kind : kLimiterOrder) {
            // Goes from the device to the one limiter of this kind, again at each use. The
            // received side is picked by the same type, so the order of the table has no influence
            // on which two limiters are compared.
            const auto stored = [&]() -> const TAVOLimiter & {
                const TAVOChannelSetting &channel = need(device(intIdDevice).objTAVOConfig->Item(intChannel));
                return need(need(channel.TAVOLimiter()).limiterOf(kind.type));
            };
            for (const LimiterField &f : kLimiterFields) {
                bool differs = true;
                // If the reply has no limiter of this kind, the throw inside the statement leaves
                // differs true, and the stored values of that limiter are sent.
                statement([&] { differs = f.differs(need(objReceived.limiterOf(kind.type)), stored()); });
                if (!differs)
                    continue;
                statement([&] {
                    const double value = f.value(stored());
                    // The limiter is chosen by the index made from its type, not by its place in
                    // kLimiterOrder; tavoSet checks that index against LimiterCount.
                    survive([&] { tavoSet(*f.setter, intIdDevice, intChannel, value, toInt(kind.type)); });
                });
                // The path for the first entry reads "TAVOLimiter.ClipLimiter.AttackTime".
                statement([&] {
                    log(realignLine(kOperation, intIdDevice,
                                    QStringLiteral("TAVOLimiter.") + QLatin1String(kind.name) + QLatin1Char('.')
                                        + QLatin1String(f.name)),
                        LogLevels::Debugging);
                });
            }
        }
    }
    statement([&] { raise(&ocxTeranox::RealignDSPSettingEnded, intIdDevice, intChannel); });
}

// Works through the equalizer in the order low-pass, preset tag and version, high-pass, bands. The
// settings are addressed by position, 1 and 2 for the crossover filters and from
// kFirstBandPosition for the bands, while the setters want a filter choice or a band number. Each
// call of realign is therefore given both.
void ocxTeranox::RealignTAVOChannelEqualizerSettings(const DspSettings &objReceived, qint16 intIdDevice,
                                                     qint16 intChannel)
{
    static constexpr const char *kOperation = "RealignTAVOChannelEqualizerSettings";
    const platform::BusyCursor busy;
    if (intFindDevice(intIdDevice) >= 0) {
        statement([&] { raise(&ocxTeranox::RealignDSPSetting, intIdDevice, intChannel); });
        const auto stored = [&](qint32 position) -> const DspSetting & {
            const TAVOChannelSetting &channel = need(device(intIdDevice).objTAVOConfig->Item(intChannel));
            return need(need(channel.Equalizer()).Item(position));
        };
        // Compares one value at one position and sends the stored one if they differ. The position
        // finds the setting on both sides and appears in the log; the selector only goes to the
        // setter. Mixing them up would compare one filter and change another.
        const auto realign = [&](qint32 position, const EqField &f, qint32 selector) {
            bool differs = true;
            statement([&] { differs = f.differs(need(objReceived.Item(position)), stored(position)); });
            if (!differs)
                return;
            statement([&] {
                const double value = f.value(stored(position));
                survive([&] { tavoEqualizerSetter(f.setter, intIdDevice, intChannel, selector, value); });
            });
            statement([&] {
                log(realignLine(kOperation, intIdDevice,
                                QStringLiteral("Equalizer.Item(") + QString::number(position) + QLatin1Char(')')
                                    + QLatin1String(f.path)),
                    LogLevels::Debugging);
            });
            statement([&] { survive([] { platform::processPendingEvents(); }); });
        };
        // Position 1 is the low-pass filter, which the setters know as selector 0. The high-pass
        // filter below is position 2 with selector 1.
        for (const EqField &f : kCrossoverFields)
            realign(1, f, 0);
        // The reply carries the preset tag and version once, in the low-pass
        // filter's place; the high-pass filter's in a reply are start values,
        // and the stored ones stay.
        const auto storedLowPass = [&]() -> DspSetting & {
            TAVOChannelSetting &channel = need(device(intIdDevice).objTAVOConfig.edit().Item(intChannel));
            return need(need(channel.Equalizer()).Item(1));
        };
        // These two go the other way from everything else here: the received tag and version
        // overwrite the stored ones, and nothing is sent. They are separate statements, so one is
        // still stored when the other fails.
        statement([&] { storedLowPass().setPresetTag(need(objReceived.Item(1)).PresetTag()); });
        statement([&] { storedLowPass().setPresetVersion(need(objReceived.Item(1)).PresetVersion()); });
        for (const EqField &f : kCrossoverFields)
            realign(2, f, 1);
        // Stays 0 if the count cannot be read, and the band loop then does not run.
        qint16 last = 0;
        statement([&] { last = toInteger(objReceived.Count()); });
        // The reply's count sets the end, so a stored band beyond it is neither compared nor sent.
        for (qint16 position = kFirstBandPosition; position <= last; ++position) {
            for (const EqField &f : kBandFields)
                realign(position, f, position - kFirstBandPosition + 1);
        }
    }
    statement([&] { raise(&ocxTeranox::RealignDSPSettingEnded, intIdDevice, intChannel); });
}

// Turns the setter named in an equalizer table into a call of the matching public method, giving
// each the type it takes. The answer is that method's own; the realignment does not look at it.
bool ocxTeranox::tavoEqualizerSetter(tavo::EqSetter setter, qint16 intIdDevice, qint16 intChannel,
                                     qint32 lngSelector, double dblValue)
{
    // The TAVO line shares the crossover and band setters with the R series;
    // the reported model sends them down the TAVO path. For a crossover the
    // selector picks the filter (0 low-pass, else high-pass), for a band it is
    // the band number.
    const bool blnHp = lngSelector != 0;
    // The cast cuts off any fraction, so 99.9 would become 99; a whole number passes unchanged.
    // The quality, gain and band slope cases use dblValue instead and keep their fraction.
    const auto lngWhole = static_cast<qint32>(dblValue);
    switch (setter) {
    case tavo::EqSetter::XOverActive:
        // A switch arrives as a number like every other value, and anything but 0 means on.
        return SetDspChXOverActive(intIdDevice, intChannel, blnHp, dblValue != 0);
    case tavo::EqSetter::XOverAlignment:
        return SetDspChXOverAlignment(intIdDevice, intChannel, blnHp, lngWhole);
    case tavo::EqSetter::XOverSlope:
        return SetDspChXOverSlope(intIdDevice, intChannel, blnHp, lngWhole);
    case tavo::EqSetter::XOverFreq:
        return SetDspChXOverFreq(intIdDevice, intChannel, blnHp, lngWhole);
    case tavo::EqSetter::EqActive:
        return SetDspChEqActive(intIdDevice, intChannel, lngSelector, dblValue != 0);
    case tavo::EqSetter::EqType:
        return SetDspChEqType(intIdDevice, intChannel, lngSelector, lngWhole);
    case tavo::EqSetter::EqFreq:
        return SetDspChEqFreq(intIdDevice, intChannel, lngSelector, lngWhole);
    case tavo::EqSetter::EqQ:
        return SetDspChEqQ(intIdDevice, intChannel, lngSelector, dblValue);
    case tavo::EqSetter::EqGain:
        return SetDspChEqGain(intIdDevice, intChannel, lngSelector, dblValue);
    case tavo::EqSetter::EqSlope:
        return SetDspChEqSlope(intIdDevice, intChannel, lngSelector, dblValue);
    }
    // Reached only by a setter value that has no case above. The switch has no default, so a
    // compiler that checks enum switches can point out a new enumerator that was forgotten here.
    return false;
}
