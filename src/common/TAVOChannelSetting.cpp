/*
 * Creates, duplicates and checksums the settings of one amplifier channel. The constructor makes
 * the five children and their starting values; SetFilterType then fills the equalizer, which
 * starts empty. Clone relies on Copy, and Copy replaces the children with clones instead of
 * sharing them. The checksum methods build a protocol string through Tools from the values held at
 * that moment and run CalculateCrc16 over it.
 */
#include "TAVOChannelSetting.h"
#include "CommonError.h"
#include "ModelType.h"
#include "StandardFilterList.h"
#include "Tools.h"

namespace {

// Turns a null child into ObjectNotSet instead of a null dereference, giving Copy the same check
// for all its children.
template <typename T>
std::shared_ptr<T> cloneOf(const std::shared_ptr<T> &child)
{
    if (!child)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return child->Clone();
}

// Switches the limiter on as well as setting its values. The detector filter cut-off is not
// touched and keeps its default of 0.
void setUp(TAVOLimiter &l, float threshold, float attackTime, float decayTime, float gainFactor)
{
    l.setEnable(true);
    l.setThreshold(threshold);
    l.setAttackTime(attackTime);
    l.setDecayTime(decayTime);
    l.setGainFactor(gainFactor);
}

} // namespace

// The children have to exist before the body runs, since it hands this object to Tools and then
// writes through the pressure and limiter pointers.
TAVOChannelSetting::TAVOChannelSetting()
    : m_pressureMode(std::make_shared<PressureModel>())
    , m_speakerMode(std::make_shared<SpeakerModel>())
    , m_physicalSpeakerMode(std::make_shared<SpeakerModel>())
    , m_equalizer(std::make_shared<DspSettings>())
    , m_tavoLimiter(std::make_shared<TAVOLimiters>())
{
    // The virtual loudspeaker starts with the Thiele-Small values of its
    // default electro-mechanical ones; the physical one keeps an empty set.
    Tools().CalculateThieleSmall(*this);

    m_pressureMode->ImpedanceCtrl()->setAddedRE(1.0f);
    m_pressureMode->ImpedanceCtrl()->setBandwidth(1000.0f);
    m_pressureMode->PressureCtrl()->setBandwidth(300.0f);
    m_pressureMode->PressureCtrl()->setSlope(6.0f);
    m_pressureMode->PressureCtrl()->setFeedBackGain(-100.0f);

    // Arguments run threshold, attack, decay, gain factor: the current limiter gets threshold 18
    // and attack 2000. The three spare limiters are not set up and stay off.
    setUp(*m_tavoLimiter->CurrentLimiter(), 18, 2000, 0, 0);
    setUp(*m_tavoLimiter->PowerLimiter(), 330, 8000, 0, 0);
    setUp(*m_tavoLimiter->CurrentClamp(), 80, 734, 0, 0);
    setUp(*m_tavoLimiter->ClipLimiter(), 130, 734, 0, 0);
    setUp(*m_tavoLimiter->ThermalLimiter(), 70, 0, 0, 10000);
}

std::size_t TAVOChannelSetting::spareSlot(qint16 intIndex)
{
    // The sign is tested before the cast, which would turn -1 into a huge index. With ten slots, 9
    // passes and 10 throws.
    if (intIndex < 0 || intIndex >= SpareParamCount)
        throw CommonError(CommonError::Kind::SubscriptOutOfRange);
    return static_cast<std::size_t>(intIndex);
}

float TAVOChannelSetting::SpareParam(qint16 intIndex) const
{
    return m_spareParam[spareSlot(intIndex)];
}

void TAVOChannelSetting::setSpareParam(qint16 intIndex, float v)
{
    m_spareParam[spareSlot(intIndex)] = v;
}

void TAVOChannelSetting::SetFilterType(const ModelType &model)
{
    if (!m_equalizer)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    // Refills the existing list object, so a caller already holding the Equalizer pointer sees the
    // new layout.
    StandardFilterList::build(*m_equalizer, model);
}

std::shared_ptr<TAVOChannelSetting> TAVOChannelSetting::Clone() const
{
    // A new object's SettingsCRC is 0 and Copy keeps it.
    auto copy = std::make_shared<TAVOChannelSetting>();
    // Copy swaps the defaults the constructor just made for clones of this object's children.
    copy->Copy(*this);
    return copy;
}

void TAVOChannelSetting::Copy(const TAVOChannelSetting &objToCopy)
{
    // The children are cloned first, so a source that lacks one leaves this
    // object as it was.
    auto pressureMode = cloneOf(objToCopy.m_pressureMode);
    auto speakerMode = cloneOf(objToCopy.m_speakerMode);
    auto physicalSpeakerMode = cloneOf(objToCopy.m_physicalSpeakerMode);
    auto equalizer = cloneOf(objToCopy.m_equalizer);
    auto tavoLimiter = cloneOf(objToCopy.m_tavoLimiter);

    // Plain values are carried over one by one, so a member added to the class is lost in Clone
    // and Copy until it is listed here. m_settingsCrc is left out on purpose of the documented
    // contract.
    m_spareParam = objToCopy.m_spareParam;
    m_delay = objToCopy.m_delay;
    m_positivePolarity = objToCopy.m_positivePolarity;
    m_mode = objToCopy.m_mode;
    m_extGain = objToCopy.m_extGain;
    m_intGain = objToCopy.m_intGain;
    m_energySaveSleepingTimes = objToCopy.m_energySaveSleepingTimes;
    m_energySaveThreshold = objToCopy.m_energySaveThreshold;
    m_overCurrentProtection = objToCopy.m_overCurrentProtection;
    m_tickLastSetting = objToCopy.m_tickLastSetting;
    m_presetTag = objToCopy.m_presetTag;
    m_presetVersion = objToCopy.m_presetVersion;
    m_initialized = objToCopy.m_initialized;
    m_changedFromLocale = objToCopy.m_changedFromLocale;
    m_safeMode = objToCopy.m_safeMode;
    m_safeModeThreshold = objToCopy.m_safeModeThreshold;
    m_rp = objToCopy.m_rp;
    m_gateAttenuation = objToCopy.m_gateAttenuation;
    m_gateThreshold = objToCopy.m_gateThreshold;
    m_gateHoldTime = objToCopy.m_gateHoldTime;

    // Only pointer moves remain, and these cannot throw. A former child is destroyed here unless
    // someone else still holds it.
    m_pressureMode = std::move(pressureMode);
    m_speakerMode = std::move(speakerMode);
    m_physicalSpeakerMode = std::move(physicalSpeakerMode);
    m_equalizer = std::move(equalizer);
    m_tavoLimiter = std::move(tavoLimiter);
}

const DspSettings &TAVOChannelSetting::equalizerOrThrow() const
{
    if (!m_equalizer)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return *m_equalizer;
}

const TAVOLimiters &TAVOChannelSetting::limitersOrThrow() const
{
    if (!m_tavoLimiter)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return *m_tavoLimiter;
}

qint32 TAVOChannelSetting::CalculateEqCrc() const
{
    const Tools tools;
    return tools.CalculateCrc16(tools.GetTAVOChannelEqProtocolString(equalizerOrThrow()));
}

qint32 TAVOChannelSetting::CalculateLimitersCrc() const
{
    const Tools tools;
    return tools.CalculateCrc16(tools.GetTAVOChannelLimProtocolString(limitersOrThrow()));
}

qint32 TAVOChannelSetting::CalculateCrc() const
{
    const Tools tools;
    // Passes the whole object, unlike the two methods above, which check and pass a single child.
    return tools.CalculateCrc16(tools.GetTAVOChannelProtocolString(*this));
}
