// The R-series DSP setters (common input settings, channel delays, gain,
// polarity, output damping, filter set, peak and power limiter) and the
// crossover and equalizer-band setters that R-series and TAVO channels share.
//
// Each sends one parameter through the DSP protocol object and stores the
// value as the caller gave it, whatever the amplifier answers: the stored
// configuration always holds what was last asked for, and the next
// realignment sends again what the amplifier did not take. The target is
// looked for before anything goes out, so a value is never sent that could
// not be kept.
#include "ocxTeranox.h"
#include "ocxTeranoxDspStore.h"

#include "CDspProtocoll.h"

using dspstore::wholeLong;

namespace {

// Upper limit SetDSPChDelay puts on a requested delay before rounding it, so 40000 becomes 32000.
// SetDSPMainDelay and SetDSPChAuxDelay do not apply it.
constexpr double kMaxChannelDelay = 32000.0;
// Returned in place of a send by setters whose value is just stored. They still pass the model
// check, the channel hold, the change counter and finish(), like a command the amplifier answered
// with OK.
constexpr qint16 kSentNothing = 1; // ProtocolConst OK: no request needed

// The list position of a band; 0 (no position: the setter's check fails)
// outside 1..16, where band 0 would otherwise land on the high-pass filter.
qint32 bandItem(qint32 lngEqNumber)
{
    // Band 1 gives item 3 and band 16 gives item 18. Without the range test band -1 would give
    // item 1, the low-pass filter.
    return lngEqNumber >= 1 && lngEqNumber <= 16 ? lngEqNumber + 2 : 0;
}

} // namespace

// ---- the command pattern ----------------------------------------------------------------

std::optional<bool> ocxTeranox::dspCommand(const char *procedure, qint16 intIdDevice, bool blnCountFailure,
                                           const DspRecordStep &check, const DspSend &send,
                                           const DspRecordStep &store)
{
    // Three outcomes leave here: true or false as finish() judged the answer, and empty when the
    // command was not run for this model or was cut short by an exception. Setters returning a
    // plain bool fold the empty case into false with value_or.
    std::optional<bool> result;
    // The send can wait, and this object may be destroyed meanwhile. The pointer then reads null,
    // and the code after the trap leaves the members alone.
    const QPointer<ocxTeranox> alive(this);
    // Set once the hold is taken. A command that fails in its check has not touched the
    // transmission state, so the state is not turned into a failure for it either.
    bool held = false;
    trapped(procedure, [&] {
        findOrAddDevice(intIdDevice);
        // A mismatch is no failure: nothing is sent, stored or counted, and the caller gets the
        // empty result.
        if (!modelMatches(intIdDevice))
            return;
        // The check throws when the channel or filter does not exist. It has to run before the
        // hold, the counter and the send, so that a bad channel number changes none of them.
        check(device(intIdDevice));
        // Lives until the end of the lambda, also when something below throws, so it spans the
        // send, the store and finish().
        ChannelHold hold(*this, intIdDevice);
        held = true;
        // A throw from the store skips finish() and would leave this value standing; the code
        // after the trap replaces it with 4.
        m_intTrasmissionState = 2;
        // Counted before the send, so a change the amplifier refuses counts too, as does one that
        // is stored without a request.
        IncrementDspChangeCounter(intIdDevice);
        // The answer is kept for finish() and is not looked at before the store. That order is
        // what lets a refused value stay in the configuration.
        const qint16 r = survive([&] { return send(dsp()); });
        store(device(intIdDevice)); // the waits may have changed the table
        const bool ok = finish(r);
        // Callers choose whether a refusal goes to FailedRequest. Gain, polarity, delay, decay,
        // output damping, the peak limiter and the crossover switch, alignment and slope ask for
        // it; the common settings, aux delay, power limiter, crossover frequency and equalizer
        // bands do not.
        if (!ok && blnCountFailure)
            survive([&] { FailedRequest(intIdDevice); });
        // Assigned last, so an exception in the store or in finish() leaves the result empty even
        // if the amplifier took the value.
        result = ok;
    });
    // A command that ended in its trap is a failed one, not one under way.
    if (alive && held && !result)
        m_intTrasmissionState = 4;
    // The test above asks whether a result exists, not whether it is true: a refused command holds
    // false, counts as finished and keeps the state finish() left.
    return result;
}

// Adds the channel lookup to dspCommand. The same lookup runs twice: before the send to prove that
// the channel exists, and after it to find the object to write, since a reference from the first
// could be stale after the waits.
std::optional<bool> ocxTeranox::dspChannelCommand(const char *procedure, qint16 intIdDevice, qint16 intChannel,
                                                  bool blnCountFailure, const DspSend &send,
                                                  const std::function<void(DSPChannelSetting &)> &store)
{
    // The check reads through get(), the store writes through edit(), which first gives the record
    // its own copy of the configuration. Writing through get() could change a configuration shared
    // with another holder.
    return dspCommand(
        procedure, intIdDevice, blnCountFailure,
        [&](Amplifiers &rec) { dspstore::channel(rec.objDspConfig.get(), intChannel); }, send,
        [&](Amplifiers &rec) { store(dspstore::channel(rec.objDspConfig.edit(), intChannel)); });
}

// For settings of the whole configuration, which need no channel. Refusals are not reported to
// FailedRequest, and a command that was not run looks the same to the caller as a refused one.
bool ocxTeranox::dspCommonCommand(const char *procedure, qint16 intIdDevice, const DspSend &send,
                                  const std::function<void(DSPConfig &)> &store)
{
    return dspCommand(
               procedure, intIdDevice, false, [](Amplifiers &rec) { rec.objDspConfig.get(); }, send,
               [&](Amplifiers &rec) { store(rec.objDspConfig.edit()); })
        .value_or(false);
}

// Serves both families with one setter: the caller passes a sender for each, and the check decides
// which of them runs. The item is the position in the filter list, counted from 1, while the
// senders carry their own zero-based wire numbers.
bool ocxTeranox::dspFilterCommand(const char *procedure, qint16 intIdDevice, qint16 intChannel, qint32 item,
                                  bool blnCountFailure, const DspSend &sendRSeries, const DspSend &sendTavo,
                                  const std::function<void(DspSetting &)> &store)
{
    // Written by the check and read by the send and the store, so the three agree on one family.
    // It stays valid because dspCommand calls them before it returns.
    bool tavo = false;
    return dspCommand(
               procedure, intIdDevice, blnCountFailure,
               [&](Amplifiers &rec) {
                   // The family must be known before the list is fetched and the request chosen.
                   // The lookup after it throws for a missing channel, list or item, and then
                   // nothing goes out.
                   tavo = dspstore::isTavo(rec);
                   dspstore::filter(dspstore::filterList(rec, intChannel, false), item);
               },
               [&](CDspProtocoll &d) { return tavo ? sendTavo(d) : sendRSeries(d); },
               [&](Amplifiers &rec) {
                   // The list of the family the request went to, also if the
                   // reported model changed during the waits.
                   if (dspstore::isTavo(rec) != tavo)
                       throw CommonError(CommonError::Kind::ObjectNotSet);
                   // Looked up anew with the edit flag set, so the value lands in the record's own
                   // copy. If the family changed, the throw above comes first: nothing is stored
                   // and the setter returns false.
                   store(dspstore::filter(dspstore::filterList(rec, intChannel, true), item));
               })
        .value_or(false);
}

// ---- common settings ---------------------------------------------------------------------

bool ocxTeranox::SetDSPMainDelay(qint16 intIdDevice, qint32 lngValue)
{
    // The lambdas capture the parameters by reference. That holds because the command runs to its
    // end inside this call; they must not be kept for later.
    return dspCommonCommand(
        "SetDspMainDelay", intIdDevice, [&](CDspProtocoll &d) { return d.SetMainDelay(intIdDevice, lngValue); },
        [&](DSPConfig &c) { c.setMainDelay(lngValue); });
}

bool ocxTeranox::SetDSPSourceSelection(qint16 intIdDevice, qint32 lngSource)
{
    // The request carries the plain number, the configuration the enum value of the same number.
    // No range is checked here.
    return dspCommonCommand(
        "SetDSPSourceSelection", intIdDevice,
        [&](CDspProtocoll &d) { return d.SetSourceSelection(intIdDevice, lngSource); },
        [&](DSPConfig &c) { c.setSourceMode(static_cast<SourceType>(lngSource)); });
}

bool ocxTeranox::SetDSPAES3Gain(qint16 intIdDevice, double dblValue)
{
    return dspCommonCommand(
        "SetDSPAES3Gain", intIdDevice, [&](CDspProtocoll &d) { return d.SetAES3Gain(intIdDevice, dblValue); },
        [&](DSPConfig &c) { c.setAes3Gain(dblValue); });
}

bool ocxTeranox::SetDSPAES3IfNoLink(qint16 intIdDevice, qint32 lngValue)
{
    // Stored as the enum value with the number that was sent, as in SetDSPSourceSelection.
    return dspCommonCommand(
        "SetDSPAES3IfNoLink", intIdDevice,
        [&](CDspProtocoll &d) { return d.SetAES3IfNoLink(intIdDevice, lngValue); },
        [&](DSPConfig &c) { c.setIfNoLink(static_cast<AES3IfNoLink>(lngValue)); });
}

// ---- channel settings ----------------------------------------------------------------------

bool ocxTeranox::SetDSPChAuxDelay(qint16 intIdDevice, qint16 intChannel, qint32 lngValue)
{
    // Channels count from 1 in the record and from 0 in the request: channel 1 is looked up as 1
    // and sent as 0. The other channel setters do the same.
    return dspChannelCommand(
               "SetDSPChAuxDelay", intIdDevice, intChannel, false,
               [&](CDspProtocoll &d) { return d.SetChAuxDelay(intIdDevice, intChannel - 1, lngValue); },
               [&](DSPChannelSetting &c) { c.setAuxDelay(lngValue); })
        .value_or(false);
}

std::optional<bool> ocxTeranox::SetDSPChPolarity(qint16 intIdDevice, qint16 intChannel, bool blnPositive)
{
    // The request takes the opposite sense of the stored flag: for blnPositive true it sends false
    // and stores true.
    return dspChannelCommand(
        "SetDSPChPolarity", intIdDevice, intChannel, true,
        [&](CDspProtocoll &d) { return d.SetPhase(intIdDevice, intChannel - 1, !blnPositive); },
        [&](DSPChannelSetting &c) { c.setPositivPolarity(blnPositive); });
}

std::optional<bool> ocxTeranox::SetDSPChDelay(qint16 intIdDevice, qint16 intChannel, double &dblValue)
{
    // Set when the request was out of range, so that the status event goes out after the command.
    // The event needs a result but not a true one, because a refused value has been stored as
    // well.
    bool limited = false;
    // The rounded delay, filled in the check and used by both the send and the store, so the
    // amplifier and the record get the same number.
    qint32 value = 0;
    const std::optional<bool> result = dspCommand(
        "SetDSPChDelay", intIdDevice, true,
        [&](Amplifiers &rec) {
            // Done in the check, after the model has matched: a command not meant for this model
            // leaves the caller's variable as it was. NaN fails both comparisons, passes through
            // and is stopped by wholeLong with an overflow error.
            if (dblValue > kMaxChannelDelay || dblValue < 0.0) {
                // Writes the limit back to the caller, who passed the variable by reference: -5
                // becomes 0 and 40000 becomes 32000. Rounding is not written back.
                dblValue = dblValue < 0.0 ? 0.0 : kMaxChannelDelay;
                limited = true;
            }
            // Rounds a half to the even neighbour: 2.5 is sent and stored as 2, 3.5 as 4. Such
            // rounding does not count as limiting and raises no event.
            value = wholeLong(dblValue);
            dspstore::channel(rec.objDspConfig.get(), intChannel);
        },
        [&](CDspProtocoll &d) { return d.SetChDelay(intIdDevice, intChannel - 1, value); },
        [&](Amplifiers &rec) { dspstore::channel(rec.objDspConfig.edit(), intChannel).setDelay(value); });
    // The host shows the value it asked for: tell it what was kept instead.
    if (limited && result)
        trapped("SetDSPChDelay", [&] { raise(&ocxTeranox::DspStatusChanged, intIdDevice, CloneAmp(intIdDevice)); });
    // The event above runs in a trap of its own, so trouble in it does not change what the command
    // reports.
    return result;
}

std::optional<bool> ocxTeranox::SetDSPChDecay(qint16 intIdDevice, qint16 intChannel, double dblValue)
{
    // Converted in the check, so a value beyond 32 bits or NaN throws before anything is sent.
    // Unlike the delay it is not limited, and the caller's value is not changed.
    qint32 value = 0;
    return dspCommand(
        "SetDSPChDecay", intIdDevice, true,
        [&](Amplifiers &rec) {
            value = wholeLong(dblValue);
            dspstore::channel(rec.objDspConfig.get(), intChannel);
        },
        [&](CDspProtocoll &d) { return d.SetChDecay(intIdDevice, intChannel - 1, value); },
        [&](Amplifiers &rec) { dspstore::channel(rec.objDspConfig.edit(), intChannel).setDecay(value); });
}

std::optional<bool> ocxTeranox::SetDSPChGain(qint16 intIdDevice, qint16 intChannel, double dblValue)
{
    // The gain is sent and stored as the double given, with neither rounding nor limiting here.
    return dspChannelCommand(
        "SetDSPChGain", intIdDevice, intChannel, true,
        [&](CDspProtocoll &d) { return d.SetChGain(intIdDevice, intChannel - 1, dblValue); },
        [&](DSPChannelSetting &c) { c.setGain(dblValue); });
}

std::optional<bool> ocxTeranox::SetDSPChFilterDefinition(qint16 intIdDevice, qint16 intChannel, qint32 lngValue)
{
    // One request covers the whole channel, while the record keeps the model code with each
    // filter; the store therefore writes it to the crossover and equalizer entries alike.
    return dspChannelCommand(
        "SetDSPChFilterDefinition", intIdDevice, intChannel, true,
        [&](CDspProtocoll &d) { return d.SetChFiltersDefinition(intIdDevice, intChannel - 1, lngValue); },
        [&](DSPChannelSetting &c) {
            const auto filters = c.DspFilterSettings();
            // The throw ends the command in its trap, and the caller gets the empty result instead
            // of true or false.
            if (!filters)
                throw CommonError(CommonError::Kind::ObjectNotSet);
            for (const auto &f : filters->NewEnum())
                f->model()->setModelCode(static_cast<enModelCode>(lngValue));
        });
}

bool ocxTeranox::SetDSPChROut(qint16 intIdDevice, qint16 intChannel, double dblValue)
{
    return dspChannelCommand(
               "SetDSPChROut", intIdDevice, intChannel, true,
               [&](CDspProtocoll &d) { return d.SetChDampingFactor(intIdDevice, intChannel - 1, dblValue); },
               [&](DSPChannelSetting &c) { c.OutSetting()->setAmpRout(dblValue); })
        .value_or(false);
}

bool ocxTeranox::SetDSPChMode(qint16 intIdDevice, qint16 intChannel, qint32 lngValue)
{
    // Mode and damping value sit in the same output object of the channel but travel as separate
    // requests, so setting one does not resend the other.
    return dspChannelCommand(
               "SetDSPChMode", intIdDevice, intChannel, true,
               [&](CDspProtocoll &d) { return d.SetChDampingMode(intIdDevice, intChannel - 1, lngValue); },
               [&](DSPChannelSetting &c) { c.OutSetting()->setMode(lngValue); })
        .value_or(false);
}

// ---- peak limiter ----------------------------------------------------------------------------

namespace {

// Both limiters have the same type, so one lookup serves both setter groups; the flag picks
// PowerLimiter() or Limiter(). A missing limiter throws, which the setters report as false.
LimiterSettings &limiterOf(DSPChannelSetting &channel, bool power)
{
    const auto limiter = power ? channel.PowerLimiter() : channel.Limiter();
    if (!limiter)
        throw CommonError(CommonError::Kind::ObjectNotSet);
    return *limiter;
}

} // namespace

bool ocxTeranox::SetDSPChLimiterDecay(qint16 intIdDevice, qint16 intChannel, qint32 lngValue)
{
    // What the protocol calls decay is kept as the limiter's release time. The power limiter
    // follows the same mapping.
    return dspChannelCommand(
               "SetDSPChLimiterDecay", intIdDevice, intChannel, true,
               [&](CDspProtocoll &d) { return d.SetChLimiterDecay(intIdDevice, intChannel - 1, lngValue); },
               [&](DSPChannelSetting &c) { limiterOf(c, false).setReleaseTime(lngValue); })
        .value_or(false);
}

bool ocxTeranox::SetDSPChLimiterAttackTime(qint16 intIdDevice, qint16 intChannel, qint32 lngValue)
{
    return dspChannelCommand(
               "SetDSPChLimiterAttackTime", intIdDevice, intChannel, true,
               [&](CDspProtocoll &d) { return d.SetChLimiterAttack(intIdDevice, intChannel - 1, lngValue); },
               [&](DSPChannelSetting &c) { limiterOf(c, false).setAttackTime(lngValue); })
        .value_or(false);
}

bool ocxTeranox::SetDSPChLimiterGainReduction(qint16 intIdDevice, qint16 intChannel, qint32 lngValue)
{
    // No frame goes out for the gain reduction, yet the change is counted and the model checked as
    // for a sent one.
    return dspChannelCommand(
               "SetDSPChLimiterGainReduction", intIdDevice, intChannel, true,
               [](CDspProtocoll &) { return kSentNothing; },
               [&](DSPChannelSetting &c) { limiterOf(c, false).setGainReduction(lngValue); })
        .value_or(false);
}

bool ocxTeranox::SetDSPChLimiterVMaxOut(qint16 intIdDevice, qint16 intChannel, qint32 lngValue)
{
    // The value goes out as the limiter threshold and is kept as VMaxOut; look for it under that
    // name in the record.
    return dspChannelCommand(
               "SetDSPChLimiterVMaxOut", intIdDevice, intChannel, true,
               [&](CDspProtocoll &d) { return d.SetChLimiterThreshold(intIdDevice, intChannel - 1, lngValue); },
               [&](DSPChannelSetting &c) { limiterOf(c, false).setVMaxOut(lngValue); })
        .value_or(false);
}

bool ocxTeranox::SetDSPChLimiterAutoTime(qint16 intIdDevice, qint16 intChannel, bool blnValue)
{
    // Stored without a request, in the same way as the gain reduction.
    return dspChannelCommand(
               "SetDSPChLimiterAutoTime", intIdDevice, intChannel, true,
               [](CDspProtocoll &) { return kSentNothing; },
               [&](DSPChannelSetting &c) { limiterOf(c, false).setAutoTime(blnValue); })
        .value_or(false);
}

bool ocxTeranox::SetDSPChLimiterEnabled(qint16 intIdDevice, qint16 intChannel, bool blnValue)
{
    return dspChannelCommand(
               "SetDSPChLimiterEnabled", intIdDevice, intChannel, true,
               [&](CDspProtocoll &d) { return d.SetChLimiterOn(intIdDevice, intChannel - 1, blnValue); },
               [&](DSPChannelSetting &c) {
                   // The switch is kept twice, in the limiter and in the channel, and both must
                   // change together. The limiter comes first: if it is missing, the throw leaves
                   // the channel's flag untouched too.
                   limiterOf(c, false).setEnable(blnValue);
                   c.setEnableLimiter(blnValue);
               })
        .value_or(false);
}

// ---- power limiter ---------------------------------------------------------------------------

bool ocxTeranox::SetDSPChPowerLimiterDecay(qint16 intIdDevice, qint16 intChannel, qint32 lngValue)
{
    // The power limiter setters pass false for counting, so a refusal reaches the caller as false
    // but not FailedRequest, unlike in the peak limiter group.
    return dspChannelCommand(
               "SetDSPChPowerLimiterDecay", intIdDevice, intChannel, false,
               [&](CDspProtocoll &d) { return d.SetChPowerLimiterDecay(intIdDevice, intChannel - 1, lngValue); },
               [&](DSPChannelSetting &c) { limiterOf(c, true).setReleaseTime(lngValue); })
        .value_or(false);
}

bool ocxTeranox::SetDSPChPowerLimiterEnabled(qint16 intIdDevice, qint16 intChannel, bool blnValue)
{
    return dspChannelCommand(
               "SetDSPChPowerLimiterEnabled", intIdDevice, intChannel, false,
               [&](CDspProtocoll &d) { return d.SetChPowerLimiterOn(intIdDevice, intChannel - 1, blnValue); },
               [&](DSPChannelSetting &c) {
                   // Same pair of flags as for the peak limiter, and the same order for the same
                   // reason.
                   limiterOf(c, true).setEnable(blnValue);
                   c.setEnablePowerLimiter(blnValue);
               })
        .value_or(false);
}

bool ocxTeranox::SetDSPChPowerLimiterAttackTime(qint16 intIdDevice, qint16 intChannel, qint32 lngValue)
{
    return dspChannelCommand(
               "SetDSPChPowerLimiterAttackTime", intIdDevice, intChannel, false,
               [&](CDspProtocoll &d) { return d.SetChPowerLimiterAttack(intIdDevice, intChannel - 1, lngValue); },
               [&](DSPChannelSetting &c) { limiterOf(c, true).setAttackTime(lngValue); })
        .value_or(false);
}

bool ocxTeranox::SetDSPChPowerLimiterThreshold(qint16 intIdDevice, qint16 intChannel, qint32 lngValue)
{
    // Stored in the VMaxOut field of the power limiter's own settings object, so it does not
    // overwrite the peak limiter's threshold.
    return dspChannelCommand(
               "SetDSPChPowerLimiterThreshold", intIdDevice, intChannel, false,
               [&](CDspProtocoll &d) {
                   return d.SetChPowerLimiterThreshold(intIdDevice, intChannel - 1, lngValue);
               },
               [&](DSPChannelSetting &c) { limiterOf(c, true).setVMaxOut(lngValue); })
        .value_or(false);
}

// ---- stored only ---------------------------------------------------------------------------

void ocxTeranox::SetDspChShowGain(qint16 intIdDevice, qint16 intChannel, bool blnValue)
{
    // Goes around dspCommand: no model check, no hold, no change count and no request. A missing
    // channel throws inside the trap, and the caller is not told.
    trapped("SetDspChShowGain", [&] {
        findOrAddDevice(intIdDevice);
        dspstore::channel(device(intIdDevice).objDspConfig.edit(), intChannel).setShowGain(blnValue);
    });
}

void ocxTeranox::dspLinkSetter(const char *procedure, qint16 intIdDevice, qint16 intChannel,
                               const std::function<void(Amplifiers &, int)> &store)
{
    // The link settings are plain fields of the amplifier record, not part of the DSP
    // configuration, so no channel object is looked up and no model is checked.
    trapped(procedure, [&] {
        findOrAddDevice(intIdDevice);
        // Guards the callbacks, which take anything other than 1 for channel 2: without it channel
        // 3 would overwrite the fields of channel 2. Other channels are ignored without an error.
        if (intChannel == 1 || intChannel == 2)
            store(device(intIdDevice), intChannel);
    });
}

void ocxTeranox::SetPowerLimiterLink(qint16 intIdDevice, qint16 intChannel, bool blnValue, qint16 intFactor)
{
    // The conditional picks the field itself, not a copy of it, so the assignment writes into the
    // record. Flag and factor are stored together for the one channel.
    dspLinkSetter("SetPowerLimiterLink", intIdDevice, intChannel, [&](Amplifiers &rec, int ch) {
        (ch == 1 ? rec.blnLinkPowerLimiterCh1 : rec.blnLinkPowerLimiterCh2) = blnValue;
        (ch == 1 ? rec.intLinkFactorPowerLimiterCh1 : rec.intLinkFactorPowerLimiterCh2) = intFactor;
    });
}

void ocxTeranox::SetPeakLimiterLink(qint16 intIdDevice, qint16 intChannel, bool blnValue, qint16 intFactor)
{
    // Works as the power limiter link does, on the peak limiter's own fields; the two links are
    // independent.
    dspLinkSetter("SetPeakLimiterLink", intIdDevice, intChannel, [&](Amplifiers &rec, int ch) {
        (ch == 1 ? rec.blnLinkPeakLimiterCh1 : rec.blnLinkPeakLimiterCh2) = blnValue;
        (ch == 1 ? rec.intLinkFactorPeakLimiterCh1 : rec.intLinkFactorPeakLimiterCh2) = intFactor;
    });
}

// ---- crossover filters ---------------------------------------------------------------------
//
// The low-pass filter is item 1 and crossover 0 on the wire, the high-pass
// filter item 2 and crossover 1.

bool ocxTeranox::SetDspChXOverActive(qint16 intIdDevice, qint16 intChannel, bool blnHp, bool blnValue)
{
    const qint32 x = blnHp ? 1 : 0;
    // Both senders are handed over and dspFilterCommand runs one of them. For the high-pass filter
    // of channel 2 the check looks up item 2, and the request carries channel 1 and crossover 1.
    return dspFilterCommand(
        "SetDspChXOverActive", intIdDevice, intChannel, x + 1, true,
        [&](CDspProtocoll &d) { return d.SetChXOverActive(intIdDevice, intChannel - 1, x, blnValue); },
        [&](CDspProtocoll &d) { return d.SetTAVOChXOverActive(intIdDevice, intChannel - 1, x, blnValue); },
        [&](DspSetting &f) { f.setEnabled(blnValue); });
}

bool ocxTeranox::SetDspChXOverAlignment(qint16 intIdDevice, qint16 intChannel, bool blnHp, qint32 lngValue)
{
    const qint32 x = blnHp ? 1 : 0;
    // The alignment number is sent as it is and kept as the shape code of the filter.
    return dspFilterCommand(
        "SetDspChXOverAlignment", intIdDevice, intChannel, x + 1, true,
        [&](CDspProtocoll &d) { return d.SetChXOverAlignment(intIdDevice, intChannel - 1, x, lngValue); },
        [&](CDspProtocoll &d) { return d.SetTAVOChXOverAlignment(intIdDevice, intChannel - 1, x, lngValue); },
        [&](DspSetting &f) { f.Shape()->setShapeCode(static_cast<enShapeType>(lngValue)); });
}

bool ocxTeranox::SetDspChXOverSlope(qint16 intIdDevice, qint16 intChannel, bool blnHp, qint32 lngValue)
{
    const qint32 x = blnHp ? 1 : 0;
    // The slope is a whole number here, while SetDspChEqSlope passes a double; both end in
    // setSlope of the filter entry.
    return dspFilterCommand(
        "SetDspChXOverSlope", intIdDevice, intChannel, x + 1, true,
        [&](CDspProtocoll &d) { return d.SetChXOverSlope(intIdDevice, intChannel - 1, x, lngValue); },
        [&](CDspProtocoll &d) { return d.SetTAVOChXOverSlope(intIdDevice, intChannel - 1, x, lngValue); },
        [&](DspSetting &f) { f.setSlope(lngValue); });
}

bool ocxTeranox::SetDspChXOverFreq(qint16 intIdDevice, qint16 intChannel, bool blnHp, qint32 lngValue)
{
    const qint32 x = blnHp ? 1 : 0;
    // Passes false for counting, unlike the other three crossover setters, so a refused frequency
    // is not reported to FailedRequest.
    return dspFilterCommand(
        "SetDspChXOverFreq", intIdDevice, intChannel, x + 1, false,
        [&](CDspProtocoll &d) { return d.SetChXOverCutOff(intIdDevice, intChannel - 1, x, lngValue); },
        [&](CDspProtocoll &d) { return d.SetTAVOChXOverCutOff(intIdDevice, intChannel - 1, x, lngValue); },
        [&](DspSetting &f) { f.setFrequency(lngValue); });
}

// ---- equalizer bands -------------------------------------------------------------------------
//
// Band n is item n + 2 and band n - 1 on the wire. The TAVO processor takes
// frequency, Q, gain and slope as floating-point parameters.

bool ocxTeranox::SetDspChEqFreq(qint16 intIdDevice, qint16 intChannel, qint32 lngEqNumber, qint32 lngValue)
{
    // For band 3 of channel 1 the check looks up item 5, and the request carries channel 0 and
    // band 2. A band outside the range fails in the check, before the hold, and the setter returns
    // false with nothing sent.
    return dspFilterCommand(
        "SetDspChEqFreq", intIdDevice, intChannel, bandItem(lngEqNumber), false,
        [&](CDspProtocoll &d) { return d.SetChEqFreq(intIdDevice, intChannel - 1, lngEqNumber - 1, lngValue); },
        [&](CDspProtocoll &d) {
            // The conversion loses nothing, as a double holds any 32-bit integer exactly; the
            // record keeps the whole number for both families.
            return d.SetChEqFloatFreq(intIdDevice, intChannel - 1, lngEqNumber - 1, static_cast<double>(lngValue));
        },
        [&](DspSetting &f) { f.setFrequency(lngValue); });
}

bool ocxTeranox::SetDspChEqType(qint16 intIdDevice, qint16 intChannel, qint32 lngEqNumber, qint32 lngValue)
{
    // The type is a code, not a quantity, so the TAVO request carries the same integer as the
    // R-series one.
    return dspFilterCommand(
        "SetDspChEqType", intIdDevice, intChannel, bandItem(lngEqNumber), false,
        [&](CDspProtocoll &d) { return d.SetChEqType(intIdDevice, intChannel - 1, lngEqNumber - 1, lngValue); },
        [&](CDspProtocoll &d) { return d.SetTAVOChEqType(intIdDevice, intChannel - 1, lngEqNumber - 1, lngValue); },
        [&](DspSetting &f) { f.EType()->setCode(static_cast<TypeCode>(lngValue)); });
}

bool ocxTeranox::SetDspChEqActive(qint16 intIdDevice, qint16 intChannel, qint32 lngEqNumber, bool blnActive)
{
    // Switches the band through its enabled flag alone; frequency, gain and the other stored
    // values stay for when it is switched on again.
    return dspFilterCommand(
        "SetDspChEqActive", intIdDevice, intChannel, bandItem(lngEqNumber), false,
        [&](CDspProtocoll &d) { return d.SetChEqActive(intIdDevice, intChannel - 1, lngEqNumber - 1, blnActive); },
        [&](CDspProtocoll &d) {
            return d.SetTAVOChEqActive(intIdDevice, intChannel - 1, lngEqNumber - 1, blnActive);
        },
        [&](DspSetting &f) { f.setEnabled(blnActive); });
}

bool ocxTeranox::SetDspChEqQ(qint16 intIdDevice, qint16 intChannel, qint32 lngEqNumber, double dblValue)
{
    // Kept in the QBw field of the filter, unrounded for both families.
    return dspFilterCommand(
        "SetDspChEqQ", intIdDevice, intChannel, bandItem(lngEqNumber), false,
        [&](CDspProtocoll &d) { return d.SetChEqQ(intIdDevice, intChannel - 1, lngEqNumber - 1, dblValue); },
        [&](CDspProtocoll &d) { return d.SetChEqFloatQ(intIdDevice, intChannel - 1, lngEqNumber - 1, dblValue); },
        [&](DspSetting &f) { f.setQBw(dblValue); });
}

bool ocxTeranox::SetDspChEqGain(qint16 intIdDevice, qint16 intChannel, qint32 lngEqNumber, double dblValue)
{
    // This is the gain of one band; the channel gain is a separate value, set by SetDSPChGain.
    return dspFilterCommand(
        "SetDspChEqGain", intIdDevice, intChannel, bandItem(lngEqNumber), false,
        [&](CDspProtocoll &d) { return d.SetChEqGain(intIdDevice, intChannel - 1, lngEqNumber - 1, dblValue); },
        [&](CDspProtocoll &d) { return d.SetChEqFloatGain(intIdDevice, intChannel - 1, lngEqNumber - 1, dblValue); },
        [&](DspSetting &f) { f.setGain(dblValue); });
}

bool ocxTeranox::SetDspChEqSlope(qint16 intIdDevice, qint16 intChannel, qint32 lngEqNumber, double dblValue)
{
    // The store is the same for both families, so a getter or realignment reads the slope from one
    // field whichever request carried it.
    return dspFilterCommand(
        "SetDspChEqSlope", intIdDevice, intChannel, bandItem(lngEqNumber), false,
        [&](CDspProtocoll &d) { return d.SetChEqSlope(intIdDevice, intChannel - 1, lngEqNumber - 1, dblValue); },
        [&](CDspProtocoll &d) {
            return d.SetChEqFloatSlope(intIdDevice, intChannel - 1, lngEqNumber - 1, dblValue);
        },
        [&](DspSetting &f) { f.setSlope(dblValue); });
}
