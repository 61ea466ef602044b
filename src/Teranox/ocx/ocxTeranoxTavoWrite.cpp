// The whole-channel write of a TAVO amplifier, with which the host applies a
// preset: the configuration becomes the device's stored one and goes out as
// three block commands; when those are not all answered, value by value
// through the setters, in a fixed order, stepping the host's progress bar.
#include "ocxTeranox.h"

#include "CDspProtocoll.h"
#include "IProgressBar.h"
#include "TavoTables.h"
#include "Wait.h"
#include "clsProtocol.h"

namespace {

using namespace tavo;
using namespace tavo::path;
namespace R = tavo::row;
using TCS = TAVOChannelSetting;
using EMP = ElettroMechanicalLSParams;
using ELP = ElettricalLSParams;
using L = TAVOLimiters;
using T = TAVOLimitersType;

template <auto... Path>
constexpr Field value(const SetterRow &setter, qint32 index = -1)
{
    return {&setter, index, &valueOf<Path...>};
}

template <auto... Path>
constexpr Field rounded(const SetterRow &setter, qint32 index = -1)
{
    return {&setter, index, &roundedOf<Path...>};
}

template <auto Limiter>
constexpr Field enable(T type)
{
    return value<LIM, Limiter, &TAVOLimiter::Enable>(R::LimiterEnable, toInt(type));
}

// The values that go out one by one before the equalizer, in this order.
// Left out, as the bulk write alone carries them: the safe mode, the gate,
// the spare parameters, the spare limiters, the detector cut-offs, and the
// thermal limiter's times and the other limiters' gain factors.
constexpr Field kWriteFields[] = {
    value<&TCS::Delay>(R::Delay),
    value<&TCS::Mode>(R::DSPMode),
    value<&TCS::PositivePolarity>(R::Polarity),
    value<&TCS::IntGain>(R::Gain),
    value<PM, IC, &ImpedanceControl::AddedRE>(R::PressModeImpAddedRe),
    value<PM, IC, &ImpedanceControl::Bandwidth>(R::PressModeImpBw),
    value<PM, PC, &PressureControl::Bandwidth>(R::PressModePressBw),
    value<PM, PC, &PressureControl::FeedBackGain>(R::PressModePressGain),
    value<PM, PC, &PressureControl::Slope>(R::PressModePressSlope),
    value<SM, EL, &ELP::Cmes>(R::SpeakModeECMES),
    value<SM, EL, &ELP::Lces>(R::SpeakModeELCES),
    value<SM, EL, &ELP::Res>(R::SpeakModeERe),
    value<SM, EM, &EMP::Bl>(R::SpeakModeEMBl),
    value<SM, EM, &EMP::Cms>(R::SpeakModeEMCMS),
    value<SM, EM, &EMP::Mms>(R::SpeakModeEMMMS),
    value<SM, EM, &EMP::Rms>(R::SpeakModeEMRms),
    value<SM, &SpeakerModel::SoundSpeed>(R::SpeakModeSoundSpeed),
    value<SM, &SpeakerModel::RoMediumDensity>(R::SpeakModeRoMedium),
    value<SM, &SpeakerModel::RefSpl>(R::SpeakModeSPL),
    value<SM, &SpeakerModel::Re>(R::SpeakModeRe),
    value<SM, &SpeakerModel::Sd>(R::SpeakModeSD),
    value<SM, &SpeakerModel::RefEffNo>(R::SpeakModeReEff),
    enable<&L::CurrentLimiter>(T::CurrentLimiter),
    rounded<LIM, &L::CurrentLimiter, &TAVOLimiter::Threshold>(R::LimiterThreshold, toInt(T::CurrentLimiter)),
    rounded<LIM, &L::CurrentLimiter, &TAVOLimiter::AttackTime>(R::LimiterAttackTime, toInt(T::CurrentLimiter)),
    rounded<LIM, &L::CurrentLimiter, &TAVOLimiter::DecayTime>(R::LimiterDecayTime, toInt(T::CurrentLimiter)),
    enable<&L::PowerLimiter>(T::PowerLimiter),
    rounded<LIM, &L::PowerLimiter, &TAVOLimiter::Threshold>(R::LimiterThreshold, toInt(T::PowerLimiter)),
    rounded<LIM, &L::PowerLimiter, &TAVOLimiter::AttackTime>(R::LimiterAttackTime, toInt(T::PowerLimiter)),
    rounded<LIM, &L::PowerLimiter, &TAVOLimiter::DecayTime>(R::LimiterDecayTime, toInt(T::PowerLimiter)),
    enable<&L::CurrentClamp>(T::CurrentClamp),
    rounded<LIM, &L::CurrentClamp, &TAVOLimiter::Threshold>(R::LimiterThreshold, toInt(T::CurrentClamp)),
    rounded<LIM, &L::CurrentClamp, &TAVOLimiter::AttackTime>(R::LimiterAttackTime, toInt(T::CurrentClamp)),
    rounded<LIM, &L::CurrentClamp, &TAVOLimiter::DecayTime>(R::LimiterDecayTime, toInt(T::CurrentClamp)),
    enable<&L::ClipLimiter>(T::ClipLimiter),
    rounded<LIM, &L::ClipLimiter, &TAVOLimiter::Threshold>(R::LimiterThreshold, toInt(T::ClipLimiter)),
    rounded<LIM, &L::ClipLimiter, &TAVOLimiter::AttackTime>(R::LimiterAttackTime, toInt(T::ClipLimiter)),
    rounded<LIM, &L::ClipLimiter, &TAVOLimiter::DecayTime>(R::LimiterDecayTime, toInt(T::ClipLimiter)),
    enable<&L::ThermalLimiter>(T::ThermalLimiter),
    rounded<LIM, &L::ThermalLimiter, &TAVOLimiter::Threshold>(R::LimiterThreshold, toInt(T::ThermalLimiter)),
    rounded<LIM, &L::ThermalLimiter, &TAVOLimiter::GainFactor>(R::LimiterGainFactor, toInt(T::ThermalLimiter)),
    value<&TCS::OverCurrentProtection>(R::OverCurrentProtection),
    value<&TCS::EnergySaveThreshold>(R::EnergySaveThreshold),
    value<&TCS::EnergySaveSleepingTimes>(R::EnergySaveSleepingTimes),
    value<PSM, EL, &ELP::Cmes>(R::PhysicalSpeakModeECMES),
    value<PSM, EL, &ELP::Lces>(R::PhysicalSpeakModeELCES),
    value<PSM, EL, &ELP::Res>(R::PhysicalSpeakModeERe),
    value<PSM, EM, &EMP::Cms>(R::PhysicalSpeakModeEMCMS),
    value<PSM, EM, &EMP::Bl>(R::PhysicalSpeakModeEMBl),
    value<PSM, EM, &EMP::Mms>(R::PhysicalSpeakModeEMMMS),
    value<PSM, EM, &EMP::Rms>(R::PhysicalSpeakModeEMRms),
    value<PSM, &SpeakerModel::Sd>(R::PhysicalSpeakModeSD),
    value<PSM, &SpeakerModel::Re>(R::PhysicalSpeakModeRe),
    value<PSM, &SpeakerModel::SoundSpeed>(R::PhysicalSpeakModeSoundSpeed),
    value<PSM, &SpeakerModel::RoMediumDensity>(R::PhysicalSpeakModeRoMedium),
    value<PSM, &SpeakerModel::RefEffNo>(R::PhysicalSpeakModeReEff),
    value<PSM, &SpeakerModel::RefSpl>(R::PhysicalSpeakModeSPL),
    rounded<&TCS::SafeModeThreshold>(R::SafeModeThreshold),
    rounded<&TCS::Rp>(R::RP),
};

constexpr qint16 kFixedSteps = static_cast<qint16>(std::size(kWriteFields) + 2 * std::size(kCrossoverFields));
constexpr qint16 kProgressMax = kFixedSteps + kBands * static_cast<qint16>(std::size(kBandFields));
static_assert(kFixedSteps == 67 && kProgressMax == 163);

constexpr qint16 kAllChannels = 1;

} // namespace

void ocxTeranox::RealignTAVOSettings(qint16 intIdDevice, const TAVOChannelSetting &objTAVOConfig,
                                     std::shared_ptr<IProgressBar> prbAvanzamento)
{
    if (Amplifiers *rec = findDevice(intIdDevice))
        rec->blnBlocksGiven = true;
    static constexpr const char *kOperation = "RealignTAVOSettings";
    const QPointer<ocxTeranox> alive(this);
    const auto report = [&](const QString &what) {
        m_intTrasmissionState = 4;
        log(QLatin1String(kOperation) + QStringLiteral(" - Device ") + QString::number(intIdDevice) + QStringLiteral(": ")
                + what,
            LogLevels::Errors);
    };
    // The requests of the write that outlive their time-out, counted while it
    // runs: the fault countdown does not move for every setter, and a silent
    // amplifier would otherwise hold the write for minutes.
    int timeouts = 0;
    QMetaObject::Connection counting;
    if (m_clsamp) {
        counting = connect(m_clsamp.get(), &clsProtocol::Timeout, this, [&timeouts, intIdDevice](qint16 id, const QString &) {
            if (id == intIdDevice)
                ++timeouts;
        });
    }
    const struct Disconnect
    {
        QMetaObject::Connection &c;
        ~Disconnect() { QObject::disconnect(c); }
    } disconnect{counting};

    trapped(kOperation, [&] {
        findOrAddDevice(intIdDevice);
        m_intTrasmissionState = 2;
        if (intFindDevice(intIdDevice) < 0) {
            report(QStringLiteral("not in the device table"));
            return;
        }
        // The host's object may change or go during the waits: the write
        // works on a copy of its own.
        const std::shared_ptr<TAVOChannelSetting> source = objTAVOConfig.Clone();
        {
            auto settings = std::make_shared<TAVOChannelSettings>();
            auto channel = objTAVOConfig.Clone();
            settings->Append(channel);
            channel->setInitialized(true);
            need(channel->TAVOLimiter()).setInitialized(true);
            need(channel->Equalizer()).setInitialized(true);
            device(intIdDevice).objTAVOConfig.reset(settings);
        }
        const auto silent = [&] { return m_blnOnLine && device(intIdDevice).intConnected <= 0; };
        if (silent()) {
            report(QStringLiteral("the amplifier does not answer, nothing written"));
            return;
        }
        if (survive([&] { return dsp().SetAllTAVOParams(intIdDevice, *source, prbAvanzamento); }) == 1) {
            m_intTrasmissionState = 1;
            return;
        }

        // Value by value.
        if (prbAvanzamento) {
            prbAvanzamento->setMax(kProgressMax);
            prbAvanzamento->setMin(0);
            prbAvanzamento->setValue(0);
            prbAvanzamento->setVisible(true);
        }
        qint16 step = 0;
        int unanswered = 0;
        // After each value: the progress bar, then a stop when the amplifier
        // is known not to answer (its countdown run out, or as many values in
        // a row gone unanswered), then one turn of the event loop.
        const auto next = [&](const std::function<bool()> &write) {
            const int before = timeouts;
            const bool written = write();
            ++step;
            if (prbAvanzamento)
                prbAvanzamento->setValue(prbAvanzamento->Value() + 1);
            unanswered = !written && timeouts > before ? unanswered + 1 : 0;
            if (silent() || (m_blnOnLine && unanswered >= std::max<int>(1, m_intNumFaultConnected))) {
                report(QStringLiteral("the amplifier does not answer, write stopped after step %1 of %2")
                           .arg(step)
                           .arg(kProgressMax));
                return false;
            }
            survive([] { platform::processPendingEvents(); });
            return true;
        };
        for (const Field &f : kWriteFields) {
            const bool goOn = next([&] {
                const double v = f.value(*source);
                return survive([&] { return tavoSet(*f.setter, intIdDevice, kAllChannels, v, f.index); }).value_or(false);
            });
            if (!goOn)
                return;
        }
        const DspSettings &equalizer = need(source->Equalizer());
        const auto writeEq = [&](qint32 position, const EqField &f, qint32 selector) {
            return next([&] {
                const double v = f.value(need(equalizer.Item(position)));
                return survive([&] { return tavoEqualizerSetter(f.setter, intIdDevice, kAllChannels, selector, v); });
            });
        };
        for (qint32 position = 1; position < kFirstBandPosition; ++position) {
            for (const EqField &f : kCrossoverFields) {
                if (!writeEq(position, f, position - 1))
                    return;
            }
        }
        const qint16 last = toInteger(equalizer.Count());
        for (qint16 position = kFirstBandPosition; position <= last; ++position) {
            for (const EqField &f : kBandFields) {
                if (!writeEq(position, f, position - kFirstBandPosition + 1))
                    return;
            }
        }
    });
    // A run cut short by an error is a failed one.
    if (alive && m_intTrasmissionState == 2)
        m_intTrasmissionState = 4;
}
