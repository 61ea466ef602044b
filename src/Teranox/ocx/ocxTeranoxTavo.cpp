// The TAVO setters: one parameter of a TAVO amplifier's channel per call,
// sent through its parameter row and stored in the device's TAVO
// configuration whatever the amplifier answers. Every setter is one row of
// TavoTables.h run by the one command sequence below.
#include "ocxTeranox.h"

#include "CDspProtocoll.h"
#include "Clock.h"
#include "TavoTables.h"
#include "Tools.h"

#include <cmath>

#include <atomic>

namespace {

// The top of the range that tavoSet holds a delay to: 6000000 becomes 5000000, and -5 becomes 0.
// It is a double because std::clamp needs its three arguments to be of one type.
constexpr double kMaxDelay = 5000000;

// The coefficients command has no parameter row of its own (five floats in
// one request); it runs the same sequence with this description.
constexpr tavo::SetterRow kEqParams{"SetTAVOChEqParams", nullptr, false, true, false, tavo::Conv::AsIs,
                                    tavo::Conv::AsIs, nullptr, tavo::Special::None, tavo::Index::None, false};

} // namespace

// ---- the command sequence ------------------------------------------------------------

const TAVOChannelSetting &ocxTeranox::tavoChannel(qint16 intIdDevice, qint16 intChannel) const
{
    // The checks go from the outside in: the device, its TAVO configuration, then the channel
    // number. Channel 2 therefore gives SubscriptOutOfRange, but ObjectNotSet when the device
    // holds no configuration.
    const Amplifiers &rec = device(intIdDevice);
    if (!rec.objTAVOConfig)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    // A TAVO amplifier has one channel: a command for another would reach a
    // channel the amplifier does not have.
    if (intChannel != 1)
        throw CommonError(CommonError::Kind::SubscriptOutOfRange);
    // Item counts from 1, whereas the channel number given to the protocol counts from 0; tavoSet
    // and SetTAVOChEqParams subtract one for the wire.
    return tavo::need(rec.objTAVOConfig->Item(1));
}

// Takes no channel number because tavoCommand has already refused every channel but 1 through
// tavoChannel. The store function receives only the setting, so a row's put needs to know nothing
// of devices.
void ocxTeranox::tavoStore(qint16 intIdDevice, const std::function<void(TAVOChannelSetting &)> &store)
{
    TAVOChannelSetting &setting = tavo::need(device(intIdDevice).objTAVOConfig.edit().Item(1));
    // The stamp follows the store, so a store that throws leaves the time of the last setting as
    // it was.
    store(setting);
    // The status decoder leaves a block alone for a while after the control
    // set one of its values, so that it does not read back a change under way.
    setting.setTickLastSetting(static_cast<qint32>(platform::GetTickCount()));
}

void ocxTeranox::logTavoError(const tavo::SetterRow &how, const std::exception &e) const
{
    // With bareColon the error text follows the colon directly, otherwise after a space. For the
    // coefficients command the line begins "Errore in SetTAVOChEqParams".
    log(QStringLiteral("Errore in ") + QLatin1String(how.name) + (how.bareColon ? QStringLiteral(":") : QStringLiteral(": "))
            + errorText(e),
        LogLevels::Errors);
}

// Runs one command from checks to stored value. The prepare function validates the value and
// returns the steps, a send and a store with a few flags; it must change nothing on the amplifier
// or in the configuration, because a throw from it is treated as a command that never started. The
// answer has three forms: no value when nothing was sent or an error came before the result,
// otherwise true or false from finish.
std::optional<bool> ocxTeranox::tavoCommand(const tavo::SetterRow &how, qint16 intIdDevice, qint16 intChannel,
                                            const std::function<tavo::Steps()> &prepare)
{
    std::optional<bool> result;
    bool muted = false;
    // True from the moment the transmission state is set to 2 until finish has dealt with the
    // result. The error handler sets state 4 only in that stretch, so a refused value leaves the
    // state of an earlier command alone.
    bool underWay = false;
    try {
        findOrAddDevice(intIdDevice);
        if (!modelMatches(intIdDevice))
            return result;
        // A row with needsConfig gives up here without a log line. Without that flag a missing
        // configuration gets as far as tavoChannel, which throws ObjectNotSet, and the error is
        // logged.
        if (how.needsConfig && !device(intIdDevice).objTAVOConfig)
            return result;
        // Called for its checks alone; the setting it returns is not used.
        tavoChannel(intIdDevice, intChannel);
        // Runs before the mute, the change counter and the send, so a value refused here leaves
        // all three untouched.
        const tavo::Steps steps = prepare();

        // A device that is already muted is left as it is. The muted flag then stays false, and
        // the end of this method does not unmute a channel that somebody else had muted.
        if (steps.muteAround && !device(intIdDevice).blnMute0) {
            survive([&] { SetMute(intIdDevice, intChannel, true, false, false); });
            muted = true;
        }
        // The hold lives until the try block is left, by whichever way, so it is released before
        // the unmute further down.
        ChannelHold hold(*this, intIdDevice);
        m_intTrasmissionState = 2;
        underWay = true;
        // The row decides which of the two change counters moves. It moves before the send, so a
        // command that then fails has been counted too.
        if (how.dspCounter)
            IncrementDspChangeCounter(intIdDevice);
        else
            IncrementChangeCounter(intIdDevice);
        // A store that throws here keeps the command from being sent at all.
        if (steps.storeFirst)
            tavoStore(intIdDevice, steps.store);
        // The result is kept aside and judged only after the store, which is how a refusal by the
        // amplifier still leaves the new value in the configuration.
        const qint16 r = survive(steps.send);
        if (!steps.storeFirst)
            tavoStore(intIdDevice, steps.store);
        // From here on the result is set, so an error in FailedRequest or in the event below is
        // logged but no longer changes the answer.
        result = finish(r);
        underWay = false;
        if (!*result && how.failedRequest)
            survive([&] { FailedRequest(intIdDevice); });
        // Set by tavoSet when it had to limit a delay: the host asked for one value and the
        // configuration now holds another.
        if (steps.announce)
            raise(&ocxTeranox::TAVOStatusChanged, intIdDevice, CloneAmp(intIdDevice));
    } catch (const ControlGone &) {
        // Leaves at once, with no log line, no change of state and no unmute, since each of those
        // would use the control that is going away.
        return result;
    } catch (const std::exception &e) {
        // A command cut short is a failed one: the host must not read it as under way.
        if (underWay)
            m_intTrasmissionState = 4;
        logTavoError(how, e);
        // An error before the result: the delay setter says False, the
        // others give no value, as when nothing was sent.
        if (!result && how.special == tavo::Special::Delay)
            result = false;
    }
    // Whatever happened, a channel muted for the mode change is unmuted again.
    if (muted) {
        // This has a try block of its own because it runs after the main one: an error in unmuting
        // is logged and the result already reached is still returned.
        try {
            survive([&] { tools().Delay(200); });
            survive([&] { SetMute(intIdDevice, intChannel, false, false, false); });
        } catch (const ControlGone &) {
        } catch (const std::exception &e) {
            logTavoError(how, e);
        }
    }
    return result;
}

// Builds the steps for a setter that has a parameter row and hands them to tavoCommand. Every
// value travels as a double, which holds each qint32 and the 0 or 1 of a switch exactly. The index
// is looked at only for rows that address a spare parameter or a limiter. When limited is given,
// it receives the delay after limiting.
std::optional<bool> ocxTeranox::tavoSet(const tavo::SetterRow &row, qint16 intIdDevice, qint16 intChannel,
                                        double value, qint32 index, double *limited)
{
    return tavoCommand(row, intIdDevice, intChannel, [&] {
        switch (row.index) {
        case tavo::Index::None:
            break;
        case tavo::Index::Spare:
            // The valid indexes are 0 to SpareParamCount - 1. A bad spare index is reported as
            // SubscriptOutOfRange, a bad limiter index below as InvalidArgument.
            if (index < 0 || index >= TAVOChannelSetting::SpareParamCount)
                throw CommonError(CommonError::Kind::SubscriptOutOfRange);
            break;
        case tavo::Index::Limiter:
            if (index < 0 || index >= TAVOLimiters::LimiterCount)
                throw CommonError(CommonError::Kind::InvalidArgument);
            break;
        }
        // Nothing a number cannot say is sent or stored.
        if (!std::isfinite(value))
            throw CommonError(CommonError::Kind::Overflow);
        tavo::Steps steps;
        if (row.special == tavo::Special::Delay) {
            // The finite check above must come first: NaN compares false with both bounds, so the
            // clamp would let it through.
            const double clamped = std::clamp(value, 0.0, kMaxDelay);
            // Compared before value is overwritten. A delay of -5 becomes 0 and is announced; a
            // delay of 200 stays as it is and is not.
            steps.announce = clamped != value;
            value = clamped;
            if (limited)
                *limited = clamped;
        }
        // Only the DSP mode row asks for the channel to be silent during the change.
        steps.muteAround = row.special == tavo::Special::DspMode;
        // The stored and the sent form are converted separately from the same value, as a row may
        // name a different conversion for each.
        const double stored = tavo::convert(row.store, value);
        double sent = tavo::convert(row.send, value);
        if (row.special == tavo::Special::FeedBackGain) {
            // The factor the dB value gives, worked out on a scratch control so
            // that a value without one is refused before anything changes.
            PressureControl scratch;
            // The stored dB value goes in and the linear factor comes out, replacing what the
            // row's send conversion gave. The configuration keeps the dB value.
            scratch.setFeedBackGain(static_cast<float>(stored));
            sent = scratch.FeedBackGainLin();
            steps.storeFirst = true;
        }
        // Channel 1 of the control is channel 0 on the wire.
        const qint16 wireChannel = static_cast<qint16>(intChannel - 1);
        // Copies are captured, not references, because this runs after prepare has returned and
        // its locals are gone. The row is held by reference and outlives the command.
        steps.send = [this, &row, intIdDevice, wireChannel, index, sent] {
            return SendParameter(dsp(), *row.param, intIdDevice, wireChannel, index, sent);
        };
        steps.store = [&row, index, stored](TAVOChannelSetting &s) { row.put(s, index, stored); };
        return steps;
    });
}

// ---- channel values -------------------------------------------------------------------

bool ocxTeranox::SetTAVOChDSPMode(qint16 d, qint16 c, qint16 v)
{
    // With value_or(false) the host cannot tell a command that was not sent from one that failed.
    // The setters that return an optional, such as polarity and gain, keep the two apart.
    return tavoSet(tavo::row::DSPMode, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChSafeMode(qint16 d, qint16 c, bool v)
{
    return tavoSet(tavo::row::SafeMode, d, c, v ? 1 : 0).value_or(false);
}
bool ocxTeranox::SetTAVOChSafeModeThreshold(qint16 d, qint16 c, qint32 v)
{
    return tavoSet(tavo::row::SafeModeThreshold, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChRP(qint16 d, qint16 c, qint32 v)
{
    return tavoSet(tavo::row::RP, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChEnergySaveThreshold(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::EnergySaveThreshold, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChEnergySaveSleepingTimes(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::EnergySaveSleepingTimes, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChOverCurrentProtection(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::OverCurrentProtection, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChPressModeImpBw(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::PressModeImpBw, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChPressModeImpAddedRe(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::PressModeImpAddedRe, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChPressModePressBw(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::PressModePressBw, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChPressModePressSlope(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::PressModePressSlope, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChPressModePressGain(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::PressModePressGain, d, c, v).value_or(false);
}
std::optional<bool> ocxTeranox::SetTAVOChPolarity(qint16 d, qint16 c, bool v)
{
    return tavoSet(tavo::row::Polarity, d, c, v ? 1 : 0);
}
std::optional<bool> ocxTeranox::SetTAVOChDelay(qint16 d, qint16 c, double &v)
{
    // The value is passed by copy and the address of v separately, so v can be overwritten with
    // the limited delay while the command is prepared. The host's variable thus changes even if
    // the amplifier then refuses the command.
    return tavoSet(tavo::row::Delay, d, c, v, -1, &v);
}
std::optional<bool> ocxTeranox::SetTAVOChGain(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::Gain, d, c, v);
}
std::optional<bool> ocxTeranox::SetTAVOChGateHoldTime(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::GateHoldTime, d, c, v);
}
std::optional<bool> ocxTeranox::SetTAVOChGateThreshold(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::GateThreshold, d, c, v);
}
std::optional<bool> ocxTeranox::SetTAVOChGateAttenuation(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::GateAttenuation, d, c, v);
}
bool ocxTeranox::SetTAVOSpareParam(qint16 d, qint16 c, qint16 i, double v)
{
    // The spare number counts from 0 and is checked in tavoSet, inside the command sequence, so a
    // bad one is logged and answered with false.
    return tavoSet(tavo::row::SpareParam, d, c, v, i).value_or(false);
}

// ---- loudspeaker models ---------------------------------------------------------------

bool ocxTeranox::SetTAVOChSpeakModeEMCMS(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::SpeakModeEMCMS, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChSpeakModeEMMMS(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::SpeakModeEMMMS, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChSpeakModeEMRms(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::SpeakModeEMRms, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChSpeakModeEMBl(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::SpeakModeEMBl, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChSpeakModeECMES(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::SpeakModeECMES, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChSpeakModeELCES(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::SpeakModeELCES, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChSpeakModeERe(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::SpeakModeERe, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChSpeakModeSoundSpeed(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::SpeakModeSoundSpeed, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChSpeakModeRoMedium(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::SpeakModeRoMedium, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChSpeakModeSD(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::SpeakModeSD, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChSpeakModeSPL(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::SpeakModeSPL, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChSpeakModeRe(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::SpeakModeRe, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChSpeakModeReEff(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::SpeakModeReEff, d, c, v).value_or(false);
}
// From here the same thirteen values are set for the physical loudspeaker. Each setter differs
// from its twin above only in the row it names, and naming the twin's row would still compile.
bool ocxTeranox::SetTAVOChPhysicalSpeakModeEMCMS(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::PhysicalSpeakModeEMCMS, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChPhysicalSpeakModeEMMMS(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::PhysicalSpeakModeEMMMS, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChPhysicalSpeakModeEMRms(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::PhysicalSpeakModeEMRms, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChPhysicalSpeakModeEMBl(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::PhysicalSpeakModeEMBl, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChPhysicalSpeakModeECMES(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::PhysicalSpeakModeECMES, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChPhysicalSpeakModeELCES(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::PhysicalSpeakModeELCES, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChPhysicalSpeakModeERe(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::PhysicalSpeakModeERe, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChPhysicalSpeakModeSoundSpeed(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::PhysicalSpeakModeSoundSpeed, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChPhysicalSpeakModeRoMedium(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::PhysicalSpeakModeRoMedium, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChPhysicalSpeakModeSD(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::PhysicalSpeakModeSD, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChPhysicalSpeakModeSPL(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::PhysicalSpeakModeSPL, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChPhysicalSpeakModeRe(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::PhysicalSpeakModeRe, d, c, v).value_or(false);
}
bool ocxTeranox::SetTAVOChPhysicalSpeakModeReEff(qint16 d, qint16 c, double v)
{
    return tavoSet(tavo::row::PhysicalSpeakModeReEff, d, c, v).value_or(false);
}

// ---- limiters ---------------------------------------------------------------------------

bool ocxTeranox::SetTavoChLimiterEnable(qint16 d, qint16 c, TAVOLimitersType t, bool v)
{
    // The limiter type becomes the row index through toInt, and tavoSet refuses an index outside 0
    // to LimiterCount - 1 before anything is sent.
    return tavoSet(tavo::row::LimiterEnable, d, c, v ? 1 : 0, toInt(t)).value_or(false);
}
bool ocxTeranox::SetTavoChLimiterAttackTime(qint16 d, qint16 c, TAVOLimitersType t, qint32 v)
{
    return tavoSet(tavo::row::LimiterAttackTime, d, c, v, toInt(t)).value_or(false);
}
bool ocxTeranox::SetTavoChLimiterDecayTime(qint16 d, qint16 c, TAVOLimitersType t, qint32 v)
{
    return tavoSet(tavo::row::LimiterDecayTime, d, c, v, toInt(t)).value_or(false);
}
bool ocxTeranox::SetTavoChLimiterThreshold(qint16 d, qint16 c, TAVOLimitersType t, qint32 v)
{
    return tavoSet(tavo::row::LimiterThreshold, d, c, v, toInt(t)).value_or(false);
}
bool ocxTeranox::SetTavoChLimiterGainFactor(qint16 d, qint16 c, TAVOLimitersType t, qint32 v)
{
    return tavoSet(tavo::row::LimiterGainFactor, d, c, v, toInt(t)).value_or(false);
}
bool ocxTeranox::SetTavoChLimiterDetectorFilterCutoff(qint16 d, qint16 c, TAVOLimitersType t, qint32 v)
{
    return tavoSet(tavo::row::LimiterDetectorFilterCutoff, d, c, v, toInt(t)).value_or(false);
}

// ---- band coefficients --------------------------------------------------------------------

bool ocxTeranox::SetTAVOChEqParams(qint16 intIdDevice, qint16 intChannel, qint32 lngEqNumber, double dblA1,
                                   double dblA2, double dblB0, double dblB1, double dblB2)
{
    // Goes to tavoCommand directly, since tavoSet would follow the parameter pointer that is null
    // in this description.
    return tavoCommand(kEqParams, intIdDevice, intChannel, [&] {
               // A band outside 1-16 would land on a crossover filter or nowhere.
               if (lngEqNumber < 1 || lngEqNumber > tavo::kBands)
                   throw CommonError(CommonError::Kind::SubscriptOutOfRange);
               // The order is A1, A2, B0, B1, B2. The sixth element is always 0 and is only
               // stored; the request carries the first five.
               const QList<float> coefficients{tavo::toSingle(dblA1), tavo::toSingle(dblA2), tavo::toSingle(dblB0),
                                               tavo::toSingle(dblB1), tavo::toSingle(dblB2), 0.0f};
               // Band 1 sits at kFirstBandPosition in the stored equalizer and band 16 fifteen
               // places later. In the request the same bands are 0 and 15.
               const qint32 position = lngEqNumber + tavo::kFirstBandPosition - 1;
               const auto band = [position](const TAVOChannelSetting &s) -> BiquadFilter & {
                   return tavo::need(tavo::need(tavo::need(tavo::need(s.Equalizer()).Item(position)).Filters()).Item(1));
               };
               // Walks to the band's filter once before anything is sent, so a configuration
               // without it fails here and not in the store after the send.
               band(tavoChannel(intIdDevice, intChannel));
               tavo::Steps steps;
               steps.send = [=, this] {
                   return dsp().SetTAVOChEqParams(intIdDevice, static_cast<qint16>(intChannel - 1), lngEqNumber - 1,
                                                  coefficients[0], coefficients[1], coefficients[2], coefficients[3],
                                                  coefficients[4]);
               };
               steps.store = [=](TAVOChannelSetting &s) { band(s).SetArray(coefficients); };
               return steps;
           })
        .value_or(false);
}

// ---- a record's copy of its TAVO configuration -------------------------------------------

quint64 newRecordRevision()
{
    // The increment is one atomic step, so two threads never get the same number. The first number
    // handed out is 1.
    static std::atomic<quint64> last{0};
    return ++last;
}

// Clones the settings and then sets the checksums and limiter marks again from the source. The
// reply handling reads these to decide whether a block is taken or sent back, so a copy must agree
// with its source in them.
std::shared_ptr<TAVOChannelSettings> recordCopy(const TAVOChannelSettings &object)
{
    auto copy = object.Clone();
    for (qint32 i = 1; i <= object.Count(); ++i) {
        // Items count from 1 on both sides, and a pair with either item empty is skipped.
        const auto from = object.Item(i);
        const auto to = copy->Item(i);
        if (!from || !to)
            continue;
        to->setSettingsCRC(from->SettingsCRC());
        if (from->TAVOLimiter() && to->TAVOLimiter()) {
            to->TAVOLimiter()->setSettingsCRC(from->TAVOLimiter()->SettingsCRC());
            to->TAVOLimiter()->setChangedFromLocale(from->TAVOLimiter()->ChangedFromLocale());
            to->TAVOLimiter()->setInitialized(from->TAVOLimiter()->Initialized());
        }
    }
    return copy;
}
