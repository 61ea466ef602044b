// The remaining single-request commands: the R-series settings and the input
// selection (stored in the record and counted as changes), the clock, a
// channel's temperature value and LED, the requests whose answers come back as
// events (status, temperatures, samples), and three record setters that send
// nothing.
#include "ocxTeranox.h"
#include "ocxTeranoxDspStore.h"

#include "Clock.h"
#include "Wait.h"
#include "clsProtocol.h"

#include <initializer_list>

namespace {

// Takes the wide type so that the qint16 settings and an enumeration's integer code both arrive
// unchanged. It throws instead of returning a flag: the caller is left at once, before it holds
// the channel or sends anything. 0 and 255 pass, -1 and 256 do not.
void requireByte(qint32 value)
{
    if (value < 0 || value > 255)
        throw CommonError(CommonError::Kind::InvalidArgument);
}

// Day, month, year, hour, minute and second in decimal, run together, as the
// amplifier's clock takes them ("8320241457" for 8 March 2024 14:05:07).
QByteArray clockText(const QDateTime &now)
{
    QByteArray text;
    // The order of this list is the order in the text. The numbers are not padded, so the length
    // varies with the moment: 14:05:07 adds "1457", not "140507".
    for (int v : {now.date().day(), now.date().month(), now.date().year(), now.time().hour(), now.time().minute(),
                  now.time().second()})
        text += QByteArray::number(v);
    return text;
}

} // namespace

// The common path of the requests that leave no setting in the record. The send function runs
// while the channel is held, and its answer becomes the result through finish; if the body is left
// earlier, the result stays false.
bool ocxTeranox::plainRequest(const char *procedure, qint16 intIdDevice, const std::function<qint16()> &send,
                              RequestStep step)
{
    bool result = false;
    trapped(procedure, [&] {
        ChannelHold hold(*this, intIdDevice);
        // Only a LookUp request makes sure of a record first; with the other steps the device
        // table is left as it is.
        if (step == RequestStep::LookUp)
            findOrAddDevice(intIdDevice);
        m_intTrasmissionState = 2;
        result = finish(survive(send));
        // The samples' reply has been handled by now; its event may still be queued.
        if (result && step == RequestStep::ProcessOnce)
            survive([] { platform::processPendingEvents(); });
    });
    return result;
}

// For arguments found wrong before trapped is entered: logs the InvalidArgument error that
// requireByte would throw, with no wait for the channel. The false it returns lets a bool command
// end in one statement; the preset commands ignore it and return 0.
bool ocxTeranox::refuse(const char *procedure)
{
    logError(procedure, CommonError(CommonError::Kind::InvalidArgument));
    return false;
}

// ---- stored settings ---------------------------------------------------------------

bool ocxTeranox::SetRSettings(qint16 intIdDevice, qint16 intInGain1, qint16 intInGain2, qint16 intMaxOutVoltage1,
                              qint16 intMaxOutVoltage2, bool blnClipLimiter1, bool blnClipLimiter2, bool blnGate1,
                              bool blnGate2, qint16 intMaxMainsCurrent, qint16 intIdleTime)
{
    bool result = false;
    // All ten settings travel as one block, so a caller changing one must pass the present values
    // of the other nine. A new setting has to be added to the request, to the asked record and to
    // the row list alike.
    trapped("SetRSettings", [&] {
        // A value a byte (or the idle time's 15 bits) cannot carry would reach
        // the amplifier as another setting.
        for (qint16 v : {intInGain1, intInGain2, intMaxOutVoltage1, intMaxOutVoltage2, intMaxMainsCurrent})
            requireByte(v);
        // A qint16 cannot exceed 32767, so only the negative side needs a test. AlignAmp clamps to
        // the same range before it calls: a stored 40000 arrives here as 32767.
        if (intIdleTime < 0)
            throw CommonError(CommonError::Kind::InvalidArgument);
        ChannelHold hold(*this, intIdDevice);
        findOrAddDevice(intIdDevice);
        if (!modelMatches(intIdDevice))
            return;
        m_intTrasmissionState = 2;
        const qint16 r = survive([&] {
            return proto().SetRSettings(intIdDevice, intInGain1, intInGain2, intMaxOutVoltage1, intMaxOutVoltage2,
                                        blnClipLimiter1, blnClipLimiter2, blnGate1, blnGate2, intMaxMainsCurrent,
                                        intIdleTime);
        });
        // Runs whatever the answer was; r is handed on here and to StoreGiven, so a request that
        // failed passes through both as well.
        IncrementChangeCounter(intIdDevice, false, r);
        // A scratch record, not one of the table: only the fields named in the row list below are
        // filled, the others keep their defaults and must not be stored from it.
        Amplifiers asked;
        asked.intInputGain[0] = intInGain1;
        asked.intInputGain[1] = intInGain2;
        asked.intMaxOutputVoltage[0] = intMaxOutVoltage1;
        asked.intMaxOutputVoltage[1] = intMaxOutVoltage2;
        asked.blnClipLimiter[0] = blnClipLimiter1;
        asked.blnClipLimiter[1] = blnClipLimiter2;
        asked.blnGate[0] = blnGate1;
        asked.blnGate[1] = blnGate2;
        asked.intMaxMainsCurrent = intMaxMainsCurrent;
        asked.lngIdleTime = intIdleTime;
        // The block carries every setting; what the operator changed are the
        // values other than those the record holds.
        StoreGiven(intIdDevice, asked,
                   {GivenRow::InputGain1, GivenRow::InputGain2, GivenRow::MaxOutputVoltage1,
                    GivenRow::MaxOutputVoltage2, GivenRow::MaxMainsCurrent, GivenRow::ClipLimiter1,
                    GivenRow::ClipLimiter2, GivenRow::Gate1, GivenRow::Gate2, GivenRow::IdleTime},
                   r, true);
        result = finish(r);
    });
    return result;
}

bool ocxTeranox::SetInputSelect(qint16 intIdDevice, InputType enInputType)
{
    bool result = false;
    trapped("SetInputSelect", [&] {
        const qint32 code = toInt(enInputType);
        requireByte(code);
        // Unlike in SetRSettings, the record and the model are checked before the channel is held,
        // so a model that does not match ends the call without a wait.
        findOrAddDevice(intIdDevice);
        if (!modelMatches(intIdDevice))
            return;
        ChannelHold hold(*this, intIdDevice);
        m_intTrasmissionState = 2;
        const qint16 r = survive([&] { return proto().SetInputSelect(intIdDevice, enInputType); });
        IncrementChangeCounter(intIdDevice, false, r);
        // When NoteGiven declines, the record keeps its input selection and processor
        // configuration, but the caller still gets the result of the request itself.
        if (!NoteGiven(intIdDevice, GivenRow::InputSelection, code, r)) {
            result = finish(r);
            return;
        }
        // Looked up only now, after the waits: a reference taken before them might no longer point
        // at this device's record.
        Amplifiers &rec = device(intIdDevice);
        rec.InputSelection = enInputType;
        // With a processor, the stored configuration has to follow the input: code 3 clears the
        // global bypass, code 2 sets it, and the multiplexer is derived from the same code.
        if (rec.deviceModel->HasDSP()) {
            DSPConfig &config = rec.objDspConfig.edit();
            // Analog, AES3 and Cobranet, each without and with the processor.
            config.setGlobalByPass(code != 1 && code != 3 && code != 5);
            config.setInputMux(dspstore::inputMux(code));
        }
        result = finish(r);
    });
    return result;
}

// ---- requests that store nothing ------------------------------------------------------

bool ocxTeranox::SetTime(qint16 intIdDevice, QByteArray &strTime)
{
    return plainRequest("SetTime", intIdDevice, [&] {
        // The clock is read inside the request, once the channel is held, so the wait for the
        // channel does not make the time stale. The caller's text is filled in and shows
        // afterwards what was sent.
        if (strTime.isEmpty())
            strTime = clockText(platform::currentDateTime());
        return proto().SetTime(intIdDevice, strTime);
    });
}

bool ocxTeranox::SetTime(qint16 intIdDevice)
{
    // The empty text selects the PC's clock; the text that was sent is dropped.
    QByteArray text;
    return SetTime(intIdDevice, text);
}

bool ocxTeranox::SetTemperature(qint16 intIdDevice, qint16 intChannel, qint16 intStatus)
{
    // Channel 0 is accepted here besides 1 to 6, unlike in the per-channel record properties.
    if (intChannel < 0 || intChannel > 6 || intStatus < 0 || intStatus > 255)
        return refuse("SetTemperature");
    return plainRequest(
        "SetTemperature", intIdDevice,
        [&] { return proto().SetTemperature(intIdDevice, intChannel, intStatus); }, RequestStep::LookUp);
}

bool ocxTeranox::SetLedTemperature(qint16 intIdDevice, qint16 intChannel, bool blnStatus)
{
    if (intChannel < 0 || intChannel > 6)
        return refuse("SetLedTemperature");
    return plainRequest("SetLedTemperature", intIdDevice,
                        [&] { return proto().SetLedTemperature(intIdDevice, intChannel, blnStatus); });
}

bool ocxTeranox::GetMeanTemperature(qint16 intIdDevice)
{
    bool result = false;
    trapped("GetMeanTemperature", [&] {
        // Does not go through plainRequest: it takes no channel hold of its own and makes no
        // record. The request queue calls it from the channel's poll tick.
        m_intTrasmissionState = 2;
        result = finish(survive([&] { return proto().GetTemperature(intIdDevice); }));
    });
    return result;
}

bool ocxTeranox::GetStatus(qint16 intIdDevice)
{
    // The return value is false on every path, sent or not, so it tells a caller nothing.
    trapped("GetStatus", [&] {
        // During a scan, devices not yet in the table may be asked too; otherwise an unknown
        // identifier sends nothing.
        if (!m_blnScanning && intFindDevice(intIdDevice) < 0)
            return;
        survive([&] { return proto().GetAmpStatus(intIdDevice, 0, false); });
    });
    return false;
}

void ocxTeranox::GetStatusViaCom(qint16 intIdDevice, bool blnForceUseCom)
{
    // Shares the procedure name of GetStatus, so the two cannot be told apart by it.
    trapped("GetStatus", [&] {
        if (!m_blnScanning && intFindDevice(intIdDevice) < 0)
            return;
        survive([&] { return proto().GetAmpStatus(intIdDevice, 120, blnForceUseCom); });
    });
}

bool ocxTeranox::GetVoltCurrSamples(qint16 intIdDevice, qint16 intNumChannel, qint16 intFreq, qint16 intNP,
                                    qint16 intVoltCurrent, bool blnDiv4)
{
    // ProcessOnce runs the pending events before the call returns, so the host's handlers may run
    // inside it, with the channel still held.
    return plainRequest(
        "GetVoltCurrSamples", intIdDevice,
        [&] { return proto().GetVoltCurrSamples(intIdDevice, intNumChannel, intFreq, intNP, intVoltCurrent, blnDiv4); },
        RequestStep::ProcessOnce);
}

bool ocxTeranox::GetSamples(qint16 intIdDevice, qint16 intNumChannel, qint16 intWaveType, qint16 intNP)
{
    return plainRequest(
        "GetSamples", intIdDevice,
        [&] { return proto().GetSamples(intIdDevice, intNumChannel, intWaveType, intNP); }, RequestStep::ProcessOnce);
}

// ---- record setters -------------------------------------------------------------------

void ocxTeranox::SetActivePreset(qint16 intIdDevice, const QString &strPresetName)
{
    trapped("SetActivePreset", [&] {
        findOrAddDevice(intIdDevice);
        Amplifiers &rec = device(intIdDevice);
        rec.strActivePresetName = strPresetName;
        // The name and the flag go together: the settings count as unchanged from the preset just
        // named.
        rec.blnPresetChanged = false;
    });
}

void ocxTeranox::SetChLink(qint16 intIdDevice, qint16 intChannel, bool blnValue)
{
    trapped("SetChLink", [&] {
        findOrAddDevice(intIdDevice);
        Amplifiers &rec = device(intIdDevice);
        // The number selects a link, not a channel: 1 the pair 1-2, 2 the pair 3-4, 0 the link of
        // all, which leaves both pair flags alone. Another number changes no flag.
        if (intChannel == 1)
            rec.blnCh12Link = blnValue;
        else if (intChannel == 2)
            rec.blnCh34Link = blnValue;
        else if (intChannel == 0)
            rec.blnLinkAll = blnValue;
    });
}

void ocxTeranox::SetSafe(qint16 intIdDevice, bool blnSafe)
{
    trapped("SetSafe", [&] {
        // Makes sure of a record first, where setters such as setOnOffArr pass over an unknown
        // device.
        findOrAddDevice(intIdDevice);
        device(intIdDevice).blnSafe = blnSafe;
    });
}
