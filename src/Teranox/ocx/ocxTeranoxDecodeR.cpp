// The road of a status reply: the dispatch by model family, and the R-series
// status decoder, which stores the readings, resets the fault countdown,
// decides by the change counters whether the amplifier's settings are taken
// over or the record's are pushed back, compares the DSP checksums and queues
// the block reads that differ, and raises the control's events.
//
// Every event and every command run the event loop or a host's handler, which
// may change the table: the record is looked up again by id after each.
#include "ocxTeranoxReplies.h"

#include "CLogFile.h"
#include "Clock.h"
#include "DSPChannelSetting.h"
#include "Tools.h"
#include "clsProtocol.h"

using namespace ocx_replies;

namespace {

constexpr quint32 kLockLevelEveryMs = 10000;
constexpr int kShortestRStatus = 40;

} // namespace

void ocxTeranox::clsAmp_StatusArrival(qint16 intIdDevice, const QByteArray &strReturn)
{
    trappedReply("clsAmp_StatusArrival", strReturn, [&] {
        const Device_Model family = tools().GetDeviceModelFromPrefix(strReturn);
        if (family == Device_Model::MODEL_UNKNOWN)
            return;
        // The decoders act on what they get: only what statuses confirmed reaches them.
        QByteArray taken;
        StatusHeld held;
        if (!StatusConfirmed(intIdDevice, strReturn, taken, held))
            return;
        // Reset on every way out, a decoder's error included.
        struct Holding
        {
            StatusHeld &now;
            StatusHeld before;
            ~Holding() { now = before; }
        } holding{m_statusHeld, m_statusHeld};
        m_statusHeld = held;
        if (ModelType::IsRSeries(family))
            StatusArrival_r(intIdDevice, taken);
        else if (family == Device_Model::MODEL_VW_Amplifier)
            StatusArrival_Vw(intIdDevice, taken);
        else if (family == Device_Model::MODEL_TAVO)
            StatusArrival_TAVO(intIdDevice, taken);
    });
}

QByteArray ocxTeranox::PrefixEliminator(const QByteArray &strReturn)
{
    QByteArray result;
    trappedReply("PrefixEliminator", strReturn, [&] {
        const Device_Model family = tools().GetDeviceModelFromPrefix(strReturn);
        const bool prefixed = family != Device_Model::MODEL_UNKNOWN && family != Device_Model::MODEL_VW_Amplifier;
        result = prefixed ? strReturn.mid(2) : strReturn;
    });
    return result;
}

bool ocxTeranox::TakeReportedModel(qint16 intIdDevice, Real_Device_Model reported, bool &blnFull)
{
    Amplifiers *rec = &device(intIdDevice);
    if (rec->deviceModel->ID() != reported) {
        rec->deviceModel.edit().InitializeByRealModel(reported);
        SetDeviceLimit(*rec);
        blnFull = true;
        raise(&ocxTeranox::MismatchFound, intIdDevice);
        rec = &device(intIdDevice);
    }
    if (rec->deviceModel->IsEqual(*rec->uiDeviceModel))
        return true;
    if (blnFull)
        raise(&ocxTeranox::StatusChanged, intIdDevice, CloneAmp(intIdDevice));
    return false;
}

void ocxTeranox::StatusArrival_r(qint16 intIdDevice, const QByteArray &strReturn)
{
    trappedReply("StatusArrival_r", strReturn, [&] {
        const qint16 id = intIdDevice;
        const HexText s(strReturn);
        if (s.size() < kShortestRStatus)
            return;
        const StatusHeld held = m_statusHeld; // events below may decode other statuses
        bool full = false;
        bool changed = false;
        if (Amplifiers *known = findDevice(id)) {
            full = known->blnForceUpdate;
            known->blnForceUpdate = false;
        } else {
            if (!m_blnScanning)
                return;
            ModelType found;
            found.Initialize(tools().GetDeviceModelFromPrefix(strReturn), 2, DecodeDspFlag(strReturn));
            survive([&] { AddDevice(id, found.ID()); });
            full = true;
        }
        Amplifiers *rec = &device(id);

        rec->blnEthernet = !proto().ChannelForDeviceIsCom(id);
        if (rec->blnEthernet)
            rec->strIpAddress = proto().GetChannelForDevice(id);
        if (rec->intConnected != m_intNumFaultConnected)
            changed = true;
        rec->intConnected = m_intNumFaultConnected;
        if (rec->intNChannel != 2)
            changed = true;
        rec->intNChannel = 2;

        // The model: the DSP flag is only in a text long enough to carry it.
        bool dsp = false;
        if (s.size() <= 43) {
            full = full || rec->deviceModel->HasDSP();
        } else {
            dsp = s.bit(43, 3);
            full = full || dsp != rec->deviceModel->HasDSP();
        }
        ModelType reported;
        reported.Initialize(tools().GetDeviceModelFromPrefix(strReturn), 2, dsp);
        if (!TakeReportedModel(id, reported.ID(), full))
            return;
        rec = &device(id);

        const qint16 temperature = static_cast<qint16>(s.byte(9));
        if (temperature != rec->intTemp0) {
            UpdateEventTemp(id, ChannelConst::C_CH12, temperature);
            rec = &device(id);
            changed = true;
            rec->intTemp0 = temperature;
        }

        const int protections = s.byte(11);
        const bool p1 = (protections & 15) != 0;
        const bool p2 = (protections & 240) != 0;
        if (p1 != rec->blnProtection0 || p2 != rec->blnProtection1) {
            changed = true;
            if (p1 != rec->blnProtection0)
                UpdateEventProtection(id, 1, p1);
            if (p2 != device(id).blnProtection1)
                UpdateEventProtection(id, 2, p2);
            rec = &device(id);
            rec->blnProtection0 = p1;
            rec->blnProtection1 = p2;
        }

        const int state = s.byte(13);
        const bool mains = (state & 1) != 0;
        const bool on = (state & 2) != 0;
        const bool idle1 = (state & 16) != 0;
        const bool idle2 = (state & 32) != 0;
        const bool ready = (state & 4) != 0 || idle1 || idle2; // an idle channel counts as ready
        if (rec->blnReady0 != ready || rec->blnIdleCh1 != idle1 || rec->blnMains != mains || rec->blnIdleCh2 != idle2) {
            changed = true;
            if (rec->blnMains != mains) {
                rec->blnMains = mains;
                UpdateEventMains(id);
                rec = &device(id);
            }
            rec->blnMains = mains;
            rec->blnReady0 = ready;
            rec->blnReady1 = ready;
            rec->blnReady2 = ready;
            rec->blnIdleCh1 = idle1;
            rec->blnIdleCh2 = idle2;
        }

        const int signalBits = s.byte(15);
        if (rec->blnSignal0 != ((signalBits & 1) != 0) || rec->blnSignal1 != ((signalBits & 2) != 0))
            changed = true;
        rec->blnSignal0 = (signalBits & 1) != 0;
        rec->blnSignal1 = (signalBits & 2) != 0;
        if (on != rec->blnLastReadOn)
            changed = true;

        const bool longText = s.size() > 45;
        const qint32 counter = s.word(39);
        // What the amplifier holds, for what was given to it.
        std::optional<Amplifiers> heard;
        if (rec->blnInitialized && !held.settings) {
            // What the amplifier holds, for pushing the record back where it differs.
            Amplifiers amp;
            const auto compare = [&full](auto reportedValue, auto storedValue) {
                if (reportedValue != storedValue)
                    full = true;
            };
            amp.intV0 = static_cast<qint16>(s.byte(3));
            amp.intV1 = static_cast<qint16>(s.byte(5));
            compare(amp.intV0, rec->intV0);
            compare(amp.intV1, rec->intV1);
            const int mutes = s.byte(7);
            const bool mute1 = (mutes & 1) != 0;
            const bool mute2 = (mutes & 2) != 0;
            compare(mute1, rec->blnLastReadMute0);
            compare(mute2, rec->blnLastReadMute1);
            rec->blnLastReadMute0 = mute1;
            rec->blnLastReadMute1 = mute2;
            amp.blnLastReadMute0 = amp.blnMute0 = mute1;
            amp.blnLastReadMute1 = amp.blnMute1 = mute2;
            compare(on, rec->blnLastReadOn);
            RefreshOwnMute(*rec, 1, 1, mute1);
            RefreshOwnMute(*rec, 2, 2, mute2);
            RefreshOwnPower(*rec, on);
            rec->blnLastReadOn = on;
            amp.blnLastReadOn = amp.blnOn = on;
            amp.intNChannel = rec->intNChannel;
            amp.intIdDevice = id;
            amp.lngChangeCounter = counter;
            if (longText) {
                amp.InputSelection = static_cast<InputType>(s.byte(45));
                compare(amp.InputSelection, rec->InputSelection);
            }
            amp.intInputGain[0] = static_cast<qint16>(s.byte(27));
            amp.intInputGain[1] = static_cast<qint16>(s.byte(29));
            amp.intMaxOutputVoltage[0] = static_cast<qint16>(s.byte(31));
            amp.intMaxOutputVoltage[1] = static_cast<qint16>(s.byte(33));
            amp.intMaxMainsCurrent = static_cast<qint16>(s.byte(35));
            const int switches = s.byte(37);
            amp.blnClipLimiter[0] = (switches & 1) != 0;
            amp.blnClipLimiter[1] = (switches & 2) != 0;
            amp.blnGate[0] = (switches & 4) != 0;
            amp.blnGate[1] = (switches & 8) != 0;
            for (int c = 0; c <= 1; ++c) {
                compare(amp.intInputGain[c], rec->intInputGain[c]);
                compare(amp.intMaxOutputVoltage[c], rec->intMaxOutputVoltage[c]);
                compare(amp.blnClipLimiter[c], rec->blnClipLimiter[c]);
                compare(amp.blnGate[c], rec->blnGate[c]);
            }
            compare(amp.intMaxMainsCurrent, rec->intMaxMainsCurrent);
            if (longText) {
                amp.lngIdleTime = s.word(47);
                compare(amp.lngIdleTime, rec->lngIdleTime);
            }
            // A counter gone back is another unit (or a reset): what the
            // record holds was read from or given to the unit before, and is
            // never written onto this one, as slave or master. Only what the
            // operator asked and no amplifier took is still to go.
            const bool counted =
                (amplifierIsNewer(rec->lngChangeCounter, counter) && !rec->blnChangedOnOffLine) || held.counterWentBack;
            // So is a setting changed there that the PC gave nothing of since
            // the status before, whatever the count (another unit's may show
            // no more than the PC's frames explain). What the PC gave since
            // is no word of the amplifier's: taken, it is waited for still.
            if (counted || held.changedThere) {
                rec->blnInitialized = false; // taken over below
                if (counted)
                    ForgetTaken(*rec);
                // Nor does an unmute no acknowledgement confirmed play a
                // level the amplifier took since.
                DropUnmutesOverOtherLevels(*rec, amp);
                if (held.counterWentBack)
                    AvoidDspSettingsOverwrite(id);
                rec = &device(id);
            } else {
                rec->lngChangeCounter = counter;
                // While something given is still to go, that is all that is sent.
                // What a group missed is given by the groups as it answers
                // (AnsweredAgain), each setting alone: the record, which
                // shows the group's setting already, is not pushed over it
                // meanwhile, which would send power, mutes and levels the
                // group never asked (and, as slave, nobody did).
                if (rec->udtGiven.any() || m_givingSettings.contains(id))
                    heard = amp;
                else if (!rec->udtGroupMissed.any())
                    survive([&] { AlignAmp(amp); });
                rec = &device(id);
                full = false;
            }
        }

        if (elapsedSince(rec->lngLastReadedLockLevel) > kLockLevelEveryMs || !rec->blnReadLockLevel) {
            rec->blnReadLockLevel = true;
            rec->lngLastReadedLockLevel = static_cast<qint32>(platform::GetTickCount());
            AsyncCmd(id, ProtocolCmd::protocolCmd_GetAmpLockLevel, 0);
        }

        if (!rec->blnInitialized && !held.settings) {
            full = true;
            if (!rec->blnReadedNick) {
                rec->blnReadedNick = true;
                AsyncCmd(id, ProtocolCmd::protocolCmd_GetAmpNickName, 0);
            }
            // Nor does an unmute still to go play the level the amplifier
            // holds where the one the record showed was taken and given no
            // longer: a preset recalled there, or its panel, changed it since.
            // A level nobody read or set here tells nothing of the sort, even
            // where it happens to match: an unmute put on the wire may have
            // been taken and the channel muted there since, at a level of its
            // own. One held back until now was not: it plays the level this
            // status shows, the amplifier's own.
            DropUnmutesAtUnknownLevels(*rec, true);
            Amplifiers amp;
            amp.intNChannel = rec->intNChannel;
            amp.intV0 = static_cast<qint16>(s.byte(3));
            amp.intV1 = static_cast<qint16>(s.byte(5));
            DropUnmutesOverOtherLevels(*rec, amp);
            const int mutes = s.byte(7);
            rec->intV0 = static_cast<qint16>(s.byte(3));
            rec->intV1 = static_cast<qint16>(s.byte(5));
            rec->blnMute0 = rec->blnLastReadMute0 = (mutes & 1) != 0;
            rec->blnMute1 = rec->blnLastReadMute1 = (mutes & 2) != 0;
            rec->blnOn = rec->blnLastReadOn = on;
            RefreshOwnMute(*rec, 1, 1, rec->blnMute0);
            RefreshOwnMute(*rec, 2, 2, rec->blnMute1);
            RefreshOwnPower(*rec, on);
            rec->intIdDevice = id;
            rec->blnInitialized = true;
            rec->lngChangeCounter = counter;
            if (longText) {
                rec->InputSelection = static_cast<InputType>(s.byte(45));
                rec->lngIdleTime = s.word(47);
            }
            rec->intInputGain[0] = static_cast<qint16>(s.byte(27));
            rec->intInputGain[1] = static_cast<qint16>(s.byte(29));
            rec->intMaxOutputVoltage[0] = static_cast<qint16>(s.byte(31));
            rec->intMaxOutputVoltage[1] = static_cast<qint16>(s.byte(33));
            rec->intMaxMainsCurrent = static_cast<qint16>(s.byte(35));
            const int switches = s.byte(37);
            rec->blnClipLimiter[0] = (switches & 1) != 0;
            rec->blnClipLimiter[1] = (switches & 2) != 0;
            rec->blnGate[0] = (switches & 4) != 0;
            rec->blnGate[1] = (switches & 8) != 0;
            if (rec->deviceModel->HasDSP()) {
                DSPConfig &config = rec->objDspConfig.edit();
                config.setCounter(s.word(51));
                const auto channels = config.ChannelsSettings();
                for (qint32 n = 1; n <= 2; ++n) {
                    const auto channel = channels ? channels->Item(n) : nullptr;
                    if (!channel)
                        throw CommonError(CommonError::Kind::ObjectNotSet);
                    channel->setSettingsCRC(s.word(55 + 4 * (n - 1)));
                }
                config.setCommonSettingsCRC(s.word(63));
            }
            raise(&ocxTeranox::StatusManuallyChanged, id, CloneAmp(id));
            rec = &device(id);
        }

        if (rec->deviceModel->HasDSP() && !held.processor) {
            const qint32 dspCounter = s.word(51);
            const qint32 reportedCrc[] = {s.word(63), s.word(55), s.word(59)}; // common, channel 1, channel 2
            const bool offLine = rec->blnChangedOnOffLine;
            const auto fromAmplifier = [&](const DSPConfig &config) {
                return dspCounter > config.Counter() && !offLine;
            };
            // The stored configuration is written only where a value changes:
            // an edit clones it while an event's copy still shares it.
            const auto markInitialized = [&](qint32 n) {
                const DSPConfig &config = *rec->objDspConfig;
                const bool done = n == 0 ? config.Initialized() : config.ChannelsSettings()->Item(n)->Initialized();
                if (done)
                    return;
                DSPConfig &edited = rec->objDspConfig.edit();
                if (n == 0)
                    edited.setInitialized(true);
                else
                    edited.ChannelsSettings()->Item(n)->setInitialized(true);
            };
            if (!rec->objDspConfig || !rec->objDspConfig->ChannelsSettings()
                || rec->objDspConfig->ChannelsSettings()->Count() < 2)
                throw CommonError(CommonError::Kind::ObjectNotSet);
            // The PC's blocks are to be sent, but for those it only made up.
            if (offLine)
                MarkGivenBlocks(*rec);
            const bool justSet = withinSettingGrace(rec->objDspConfig->TickLastSetting());
            if (justSet || reportedCrc[0] == rec->objDspConfig->CalculateCrc()) {
                markInitialized(0);
            } else {
                log(QStringLiteral("DSP common Settings  changed"), LogLevels::All);
                DSPConfig &config = rec->objDspConfig.edit();
                config.setChangedFromLocale(fromAmplifier(config));
                config.setCommonSettingsCRC(reportedCrc[0]);
                AsyncCmd(id, ProtocolCmd::ProtocolCmd_GetDspStatus, 0);
            }
            for (qint16 n = 1; n <= 2; ++n) {
                const auto stored = rec->objDspConfig->ChannelsSettings()->Item(n);
                if (!justSet && reportedCrc[n] != stored->CalculateCrc()) {
                    log(QStringLiteral("DSP Settings Ch%1 changed").arg(n), LogLevels::All);
                    DSPConfig &config = rec->objDspConfig.edit();
                    config.setChangedFromLocale(fromAmplifier(config));
                    config.ChannelsSettings()->Item(n)->setSettingsCRC(reportedCrc[n]);
                    AsyncCmd(id, ProtocolCmd::ProtocolCmd_GetDspStatus, n);
                } else {
                    markInitialized(n);
                }
            }
            if (rec->objDspConfig->Counter() != dspCounter)
                rec->objDspConfig.edit().setCounter(dspCounter);
        }

        UpdateTemperatureHistory(id, TemperaturePairs::ROne);
        rec = &device(id);

        const double z1 = (s.byte(19) * 256 + s.byte(21)) * 0.01;
        const double z2 = (s.byte(23) * 256 + s.byte(25)) * 0.01;
        if (z1 != rec->dblZOut[0] || z2 != rec->dblZOut[1])
            full = true;
        rec->dblZOut[0] = z1;
        rec->dblZOut[1] = z2;
        UpdateImpedanceLearning(id, 2, full);

        // What the PC changed off line is judged once the amplifier's settings are.
        if (!held.settings && !held.processor)
            rec->blnChangedOnOffLine = false;
        rec->blnStatusBeforeGroupOperationKnown = true;
        // Read from now on; not before the blocks above were judged, nor
        // while its settings wait (the record holds none of them).
        if (!held.settings)
            rec->blnEverRead = true;
        if (full)
            raise(&ocxTeranox::StatusChanged, id, CloneAmp(id));
        else if (changed)
            raise(&ocxTeranox::ReadOnlyStatusChanged, id, CloneAmp(id));
        NoteAnswered(id);
        if (!held.settings && HasGivenSettings(id))
            GiveSettings(id, heard ? *heard : CloneAmp(id));
        if (!findDevice(id))
            return;
        rec = &device(id);
        const bool hot = temperatureAlarm(rec->intTemp0);
        const bool protected1 = rec->blnProtection0;
        const bool protected2 = rec->blnProtection1;
        if (hot)
            raise(&ocxTeranox::TemperatureTreshold, id, qint16(0));
        if (protected1)
            raise(&ocxTeranox::Protection, id, qint16(0));
        if (protected2)
            raise(&ocxTeranox::Protection, id, qint16(1));
    });
}
