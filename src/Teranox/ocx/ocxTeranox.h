#pragma once
// The network control: the one component that talks to amplifiers. It owns the
// protocol object (serial line and UDP) and the parameter sub-protocol object
// bound to it, the communication log "CVXCommLog.txt", a 30 ms tick and the
// device table of Amplifiers records, and turns the host's calls into requests.
//
// Everything runs on the user-interface thread. Holding a channel and waiting
// for a reply run the event loop, so replies, ticks and host calls run inside
// any command; no member keeps a record reference or table index across such a
// wait, and a member whose wait saw the control destroyed returns without
// touching it.
//
// The members live in one file per concern:
//   ocxTeranox.cpp          creation, properties, on-line switch
//   ocxTeranoxChannel.cpp   holding channels, fault countdown, time-outs
//   ocxTeranoxDevices.cpp   the device table
//   ocxTeranoxRecord.cpp    record copies, per-device accessors, AlignAmp
//   ocxTeranoxCommands.cpp  power, mute, volume, solo, change counters
//   ocxTeranoxSettings.cpp  R-series settings, input selection, other commands
//   ocxTeranoxQueue.cpp     the per-channel request queue
//   ocxTeranoxInfo.cpp      information, technical information, counters
//   ocxTeranoxPresets.cpp   nickname, lock level, preset slots
//   ocxTeranoxDsp*.cpp      R-series DSP settings: setters, getters, replies, realignment
//   ocxTeranoxTavo*.cpp     TAVO settings: setters, replies, realignments, whole-channel write
//   ocxTeranoxPoll.cpp      the tick's look for devices, the poll, scans
//   ocxTeranoxDecodeR.cpp   status dispatch and the R-series status
//   ocxTeranoxDecodeVw.cpp  the V/W status and the event-list builders
//   ocxTeranoxDecodeTavo.cpp the TAVO status
//   ocxTeranoxHistory.cpp   temperature history, output-impedance learning
//   ocxTeranoxMeters.cpp    level meters, temperature series, samples
#include "Amplifiers.h"
#include "CommonEnums.h"
#include "ProtocolConst.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QPointer>
#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class CDspProtocoll;
class CLogFile;
class Command;
class DSPChannelSetting;
class DspSetting;
class DspSettings;
class DevicesCommands;
class DeviceCommands;
class IProgressBar;
class Tools;
class clsProtocol;

namespace tavo {
struct SetterRow;
struct Steps;
enum class EqSetter : quint8;
} // namespace tavo

namespace platform {
class Timer;
}

class ocxTeranox : public QObject
{
    Q_OBJECT
public:
    explicit ocxTeranox(QObject *parent = nullptr);
    ~ocxTeranox() override;

    // ---- lifecycle, properties, on-line switch (ocxTeranox.cpp) -------------

    // Kept for the host; nothing here reads it.
    bool blnDemo() const { return m_blnDemo; }
    void setBlnDemo(bool v) { m_blnDemo = v; }
    // While True the tick does nothing, time-outs are not counted and the
    // settings procedures skip their realignment.
    bool LoadingPreset() const { return m_LoadingPreset; }
    void setLoadingPreset(bool v) { m_LoadingPreset = v; }

    // Written when enLogLevel is within the log's level.
    void AddLog(const QString &strToLog, LogLevels enLogLevel);
    // The communication log (CVXCommLog.txt); its failures are signals of its own.
    CLogFile *CommLog() const { return m_objLog.get(); }
    // Its name in the program folder and its bound in lines, for whoever
    // writes to it before the control exists.
    static QString CommLogName() { return QStringLiteral("CVXCommLog.txt"); }
    static constexpr qint32 CommLogLines = 50000;
    // Every channel held / released; the tick goes on.
    void PauseTimer();
    void ResumeTimer();
    // A copy of the list of table indexes that AddDevice appends to.
    QList<qint16> Connected() const { return m_arrConnected; }
    // Kept for the host's interface; they do nothing (TimerEnable reads False).
    void setTimerEnable(bool) {}
    void setTimerInterval(qint16) {}
    bool TimerEnable() const { return false; }
    qint16 getSolo() const { return m_intSolo; }
    qint16 Z_AVERAGE_TIME() const { return m_intZAverageTime; }
    void setZ_AVERAGE_TIME(qint16 v) { m_intZAverageTime = v; }
    qint16 ComUsed() const { return m_intComUsed; }
    // Stores the number and (re)opens that serial port; True when it opened.
    bool CommPort(qint16 intNumCommPort);
    void ComStatus(qint16 &intNumConInUse, bool &blnOpen) const;
    // The countdown a device gets when it answers (5 by default).
    void setNumFaultConnected(qint16 v) { m_intNumFaultConnected = v; }
    // 0 while a command is under way, 1 after success, -1 before the first, 2 otherwise.
    qint16 TrasmissionStatus();
    qint16 LogLevel() const { return m_intLogLevel; }
    void setLogLevel(qint16 v);
    // Requests sent to / time-outs counted for an id (100: all ids; 0 for an
    // id the counters do not keep).
    qint64 PacketSent(qint16 intIdDevice) const;
    qint64 TimeoutReceived(qint16 intIdDevice) const;
    bool EnableAutoSearch() const { return m_blnAutoSearch; }
    void setEnableAutoSearch(bool v);
    bool OnLine() const { return m_blnOnLine; }
    void setOnLine(bool v);
    bool UseSocket() const { return m_blnUseSocket; }
    void setUseSocket(bool v);
    // On line: marks every record and configuration as the PC's (False) or
    // the amplifiers' (blnReadFromAmp True) to prevail; off line changes no record.
    void SetOnLine(bool blnOnLine, bool blnReadFromAmp);
    // Ends every channel's request at once (each raises a time-out).
    void StopLastOperation();
    // The tick off and every channel held / every channel released and the tick on.
    void StopTimer();
    void RestartTimer();
    // Shared with the caller (the firmware update sends through it).
    clsProtocol *ProtocollClass() const { return m_clsamp.get(); }

    // ---- channel arbitration, fault countdown (ocxTeranoxChannel.cpp) -------

    // The device's countdown to the threshold (True) or to 0; nothing is sent.
    void Connect(qint16 intIdDevice, bool blnValue);
    // Whether a channel is kept from the poll: its own mark (PauseTimer,
    // StopTimer, the serial probes) or a command holding it now.
    bool ChannelHeld(const QString &strChannelId) const;

    // ---- device table (ocxTeranoxDevices.cpp) -------------------------------

    void ForceUpdate(qint16 intIdDevice);
    void AddDevice(qint16 intIdDevice, Real_Device_Model model = Real_Device_Model::REAL_MODEL_UNKNOWN);
    void RemoveDevice(qint16 intIdDevice);
    void RemoveAllDevice();
    void OpenDevice(qint16 intIdDevice);
    void CloseDevice(qint16 intIdDevice);
    void CheckGainReduction(qint16 intIdDevice, qint16 intChannel);
    void StopCheckingGainReduction(qint16 intIdDevice, qint16 intChannel);
    bool IsConnected(qint16 intIdDevice);
    bool IsReady(qint16 intIdDevice);
    // Refuses (logged, nothing changed) a new id that another record already
    // has, except a placeholder id given as such: its record gives way.
    void ChangeIdDevice(qint16 intOldId, qint16 intNewId, bool blnIsGhostId = false);
    // Table index 1.. of the id, -1 when absent.
    qint16 intFindDevice(qint16 intIdDevice) const;
    bool blnFindAvailableGhostID(qint16 intBaseID, qint16 &intOutId) const;
    void SetAverage(qint16 intIdDevice, qint16 intChannel, float sngAverage);
    void SetDeviceModel(qint16 intIdDevice, Real_Device_Model model = Real_Device_Model::REAL_MODEL_UNKNOWN,
                        bool blnSetLimits = true);
    void SetDeviceLimit(Amplifiers &objDevice);
    void SetNChannel(qint16 intIdDevice, qint16 intNChannel);
    QString GetModelDescription(qint16 intIdDevice);
    void SetCurrentGroup(qint16 intIdDevice, const QString &strGroupName);
    // What the groups hold on the amplifier now (mute of every channel,
    // standby); the host tells it whenever that changes without a group
    // command: a system loaded, an amplifier registered or moved. A release
    // the amplifier has not taken yet keeps its setting held. A hold only of
    // groups whose release is going out (blnMuteReleasing,
    // blnStandbyReleasing) keeps such a release to be given: it is the
    // release's own, not a group holding the setting again.
    void SetGroupHold(qint16 intIdDevice, bool blnMute, bool blnStandby, bool blnMuteReleasing = false,
                      bool blnStandbyReleasing = false);
    // Group settings the amplifier is to be given as it answers, as if it
    // had missed them (an amplifier that joins groups).
    void SetGroupSettingsMissed(qint16 intIdDevice, const GroupSettingsMissed &udtMissed);
    bool RequestDeviceModel(qint16 intIdDevice, Real_Device_Model &realDevice);
    // The record as the PC wants it: with what is still to be given to the
    // amplifier in place of what the record shows (what a saved system holds).
    void ReadGivenStatus(qint16 intIdDevice, Amplifiers &udtAmp);
    // Whether a setting the amplifier has not taken waits for it to answer:
    // given and not taken yet, on line, to an amplifier whose statuses are
    // read (of the model configured for it). As it answers, it is sent where
    // the amplifier holds otherwise.
    bool GivenOnceItAnswers(qint16 intIdDevice, GivenRow row) const;
    // Whether the PC's own settings are going out to the device now: a
    // group's setting it missed waits for the next status, which shows what
    // they left to give.
    bool GivingSettings(qint16 intIdDevice) const { return m_givingSettings.contains(intIdDevice); }
    // What a saved system says of the device's settings beside their values:
    // those neither read from the amplifier nor set by the PC (the record's
    // made-up values; "Blocks" for its processor blocks), and those the
    // operator asked that the amplifier has not taken yet. By row name.
    void SavedSettingsMarks(qint16 intIdDevice, QByteArrayList &unset, QByteArrayList &asked) const;
    // The same, read back with a system whose settings were just applied to
    // the device: what was unset is not given to the amplifier (nor is it its
    // own state), what was asked is given as it answers, also as slave.
    void SettingsLoaded(qint16 intIdDevice, const QByteArrayList &unset, const QByteArrayList &asked);

    // ---- record copies, per-device accessors (ocxTeranoxRecord.cpp) --------

    // A copy of the device's record (the empty record for an unknown id).
    void ReadStatus(qint16 intIdDevice, Amplifiers &udtAmp);
    // Pushes the table's state where the record read from the amplifier differs.
    void AlignAmp(const Amplifiers &udtAmp);
    // Channels 1..6. Setters ignore unknown devices and other channels; getters
    // give 0 / False for another channel, and log an unknown device.
    void setVolumeArr(qint16 intIdDevice, qint16 intChannel, qint16 value);
    qint16 Volume(qint16 intChannel, qint16 intIdDevice);
    bool MuteStatus(qint16 intChannel, qint16 intIdDevice);
    void setOnOffArr(qint16 intIdDevice, bool value);
    void SetInitialized(qint16 intIdDevice, bool value);
    void setMuteArr(qint16 intIdDevice, qint16 intChannel, bool value);
    bool SignalStatus(qint16 intChannel, qint16 intIdDevice);
    // Channel 0: any channel in protection.
    bool ProtectionStatus(qint16 intChannel, qint16 intIdDevice);

    // ---- power, mute, volume, solo (ocxTeranoxCommands.cpp) ----------------

    // blnAlign with blnGroupFunction: the group's settings brought to the
    // amplifier as its Enable does. Nothing is left out for the amplifier's
    // own state, and a switch-on or unmute becomes its own state too.
    bool SetOnOff(qint16 intIdDevice, bool blnOn, bool blnGroupFunction = false, bool blnRealign = false,
                  bool blnAlign = false);
    // Does nothing.
    bool SetReset(qint16 intIdDevice, qint16 intChannel);
    qint16 ActiveSolo() const { return m_intSolo; }
    void SetSolo(qint16 intIdDevice, bool blnValue);
    // Channel 0 is every channel.
    bool SetMute(qint16 intIdDevice, qint16 intChannel, bool blnMuteOn, bool blnGroupFunction = false,
                 bool blnRealign = false, bool blnAlign = false);
    bool SetVolume(qint16 intIdDevice, qint16 intChannel, qint16 intValue);
    // A group function (the group panel's attenuation) leaves a record not
    // yet read from its amplifier to be taken over, as group power and mute do.
    bool SetVolumes(qint16 intIdDevice, qint16 intChannel1, qint16 intChannel2, qint16 intChannel3,
                    qint16 intChannel4, qint16 intChannel5, qint16 intChannel6, bool blnGroupFunction = false);
    bool SendStatus(qint16 intIdDevice, bool blnPowerOn, qint16 intV0, qint16 intV1, qint16 intV2, qint16 intV3,
                    qint16 intV4, qint16 intV5, bool blnMute0, bool blnMute1, bool blnMute2, bool blnMute3,
                    bool blnMute4, bool blnMute5);

    // ---- R-series settings and other commands (ocxTeranoxSettings.cpp) -----

    bool SetRSettings(qint16 intIdDevice, qint16 intInGain1, qint16 intInGain2, qint16 intMaxOutVoltage1,
                      qint16 intMaxOutVoltage2, bool blnClipLimiter1, bool blnClipLimiter2, bool blnGate1,
                      bool blnGate2, qint16 intMaxMainsCurrent, qint16 intIdleTime);
    bool SetInputSelect(qint16 intIdDevice, InputType enInputType);
    // An empty text is replaced by the PC's date and time, and handed back.
    bool SetTime(qint16 intIdDevice, QByteArray &strTime);
    bool SetTime(qint16 intIdDevice);
    bool SetTemperature(qint16 intIdDevice, qint16 intChannel, qint16 intStatus);
    bool SetLedTemperature(qint16 intIdDevice, qint16 intChannel, bool blnStatus);
    bool GetMeanTemperature(qint16 intIdDevice);
    // Sends without waiting: always False.
    bool GetStatus(qint16 intIdDevice);
    bool GetVoltCurrSamples(qint16 intIdDevice, qint16 intNumChannel, qint16 intFreq, qint16 intNP,
                            qint16 intVoltCurrent, bool blnDiv4 = true);
    bool GetSamples(qint16 intIdDevice, qint16 intNumChannel, qint16 intWaveType, qint16 intNP);
    void SetActivePreset(qint16 intIdDevice, const QString &strPresetName);
    void SetChLink(qint16 intIdDevice, qint16 intChannel, bool blnValue);
    void SetSafe(qint16 intIdDevice, bool blnSafe);

    // ---- request queue (ocxTeranoxQueue.cpp) -------------------------------

    // Queues one request on the device's channel; False when the device has no
    // channel, the same request is pending, or 100 are.
    bool AsyncCmd(qint16 intIdDevice, ProtocolCmd ProtCmd, qint16 vrtParameter1);
    // The presence request '?', waiting up to 120 ms.
    bool SearchDevice(qint16 intIdDevice);

    // ---- information, counters, nickname, lock, presets ---------------------
    // (ocxTeranoxInfo.cpp, ocxTeranoxPresets.cpp)

    // Writes the information text (38 characters) and the serial numbers of
    // the amplifier and of its control card (6 each); after an accepted write
    // the record's mutes and volumes are cleared.
    bool SetInfomation(qint16 intIdDevice, const QString &strInformations, const QString &strSnAmp,
                       const QString &strSnCard);
    // Requests whose replies come back as InformtionArrival, LifeTimeArrival,
    // LifeTurnOn, LifeNumProt, LastEvent and EventAddr; True when answered.
    bool GetInfomation(qint16 intIdDevice);
    bool GetLifeTime(qint16 intIdDevice);
    bool GetNumTurnOn(qint16 intIdDevice);
    bool GetNumProt(qint16 intIdDevice);
    bool GetLastEvent(qint16 intIdDevice);
    bool GetEventAddr(qint16 intIdDevice, qint16 intAddr);
    // Sent without waiting on a channel the caller found free; the reply is
    // decoded into the record and raises TechInfoArrival.
    void GetTechInformation(qint16 intIdDevice);
    // The reply's text as it came (model prefix included); empty after a time-out.
    bool GetInfomationSync(qint16 intIdDevice, QByteArray &strInformation);

    // Stored at once, then sent (also for a device the table lacks).
    void SetAmpNickName(qint16 intIdDevice, const QString &strAmpName, bool blnShow);
    // A device in the table only; its show flag goes with the new name.
    void ChangeNick(qint16 intIdDevice, const QString &strName);
    void SetAmpOriginalId(qint16 intIdDevice, qint16 intOriginalId);
    // True when the amplifier accepted level and code; the code comes back
    // fitted to six characters.
    bool SetLockLevel(qint16 intIdDevice, qint16 intLockLevel, QString &strPassword);
    // Slots 0..49 of the amplifier's memory (blnSC False) or 0..149 of its
    // smart card: which hold a preset, and their names. Result codes of
    // ProtocolConst; 0 after an error or a slot number outside the medium.
    qint16 GetPresetList(qint16 intIdDevice, bool blnSC, QList<bool> &arrBlnPresetStatus,
                         QStringList &arrStrPresetName);
    // Marks the device's settings as not read, so that the status decoder
    // reads back what the amplifier now holds.
    qint16 LoadPresetFromList(qint16 intIdDevice, bool blnSC, qint16 intPresetNumber);
    qint16 SavePresetInList(qint16 intIdDevice, bool blnSC, qint16 intPresetNumber, const QString &strPresetName);
    // ---- R-series DSP settings (ocxTeranoxDspSetters.cpp, ocxTeranoxDspGetters.cpp,
    //      ocxTeranoxDspRealign.cpp) -------------------------------------------
    //
    // Channels count from 1, bands from 1 to 16; blnHp picks the high-pass
    // crossover filter. A setter sends its one parameter (the protocol object
    // limits and scales it for the wire) and stores the value as given,
    // whatever the amplifier answers; it sends nothing when the reported model
    // is not the configured one or the stored settings lack the target
    // (configuration, channel or band: logged). The std::optional results are
    // empty when no request was made or an error ended the setter.

    bool SetDSPMainDelay(qint16 intIdDevice, qint32 lngValue);
    bool SetDSPChAuxDelay(qint16 intIdDevice, qint16 intChannel, qint32 lngValue);
    bool SetDSPSourceSelection(qint16 intIdDevice, qint32 lngSource);
    bool SetDSPAES3Gain(qint16 intIdDevice, double dblValue);
    bool SetDSPAES3IfNoLink(qint16 intIdDevice, qint32 lngValue);
    std::optional<bool> SetDSPChPolarity(qint16 intIdDevice, qint16 intChannel, bool blnPositive);
    // Limited to 0..32000 first, handed back so; a limited value is reported
    // with DspStatusChanged.
    std::optional<bool> SetDSPChDelay(qint16 intIdDevice, qint16 intChannel, double &dblValue);
    // The amplifier has no decay parameter: stored and counted, nothing sent.
    std::optional<bool> SetDSPChDecay(qint16 intIdDevice, qint16 intChannel, double dblValue);
    std::optional<bool> SetDSPChGain(qint16 intIdDevice, qint16 intChannel, double dblValue);
    // The model code of every filter of the channel.
    std::optional<bool> SetDSPChFilterDefinition(qint16 intIdDevice, qint16 intChannel, qint32 lngValue);
    bool SetDSPChROut(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetDSPChMode(qint16 intIdDevice, qint16 intChannel, qint32 lngValue);
    bool SetDSPChLimiterDecay(qint16 intIdDevice, qint16 intChannel, qint32 lngValue);
    bool SetDSPChLimiterAttackTime(qint16 intIdDevice, qint16 intChannel, qint32 lngValue);
    // The amplifier has no parameter for these two: stored and counted, nothing sent.
    bool SetDSPChLimiterGainReduction(qint16 intIdDevice, qint16 intChannel, qint32 lngValue);
    bool SetDSPChLimiterAutoTime(qint16 intIdDevice, qint16 intChannel, bool blnValue);
    bool SetDSPChLimiterVMaxOut(qint16 intIdDevice, qint16 intChannel, qint32 lngValue);
    bool SetDSPChLimiterEnabled(qint16 intIdDevice, qint16 intChannel, bool blnValue);
    bool SetDSPChPowerLimiterDecay(qint16 intIdDevice, qint16 intChannel, qint32 lngValue);
    bool SetDSPChPowerLimiterEnabled(qint16 intIdDevice, qint16 intChannel, bool blnValue);
    bool SetDSPChPowerLimiterAttackTime(qint16 intIdDevice, qint16 intChannel, qint32 lngValue);
    bool SetDSPChPowerLimiterThreshold(qint16 intIdDevice, qint16 intChannel, qint32 lngValue);
    // Stored only (the link fields in the record); channels 1 and 2.
    void SetDspChShowGain(qint16 intIdDevice, qint16 intChannel, bool blnValue);
    void SetPowerLimiterLink(qint16 intIdDevice, qint16 intChannel, bool blnValue, qint16 intFactor);
    void SetPeakLimiterLink(qint16 intIdDevice, qint16 intChannel, bool blnValue, qint16 intFactor);
    // Crossover filters and equalizer bands of R-series and TAVO channels; the
    // reported model picks the command set and the stored list.
    bool SetDspChXOverActive(qint16 intIdDevice, qint16 intChannel, bool blnHp, bool blnValue);
    bool SetDspChXOverAlignment(qint16 intIdDevice, qint16 intChannel, bool blnHp, qint32 lngValue);
    bool SetDspChXOverSlope(qint16 intIdDevice, qint16 intChannel, bool blnHp, qint32 lngValue);
    bool SetDspChXOverFreq(qint16 intIdDevice, qint16 intChannel, bool blnHp, qint32 lngValue);
    bool SetDspChEqFreq(qint16 intIdDevice, qint16 intChannel, qint32 lngEqNumber, qint32 lngValue);
    bool SetDspChEqType(qint16 intIdDevice, qint16 intChannel, qint32 lngEqNumber, qint32 lngValue);
    bool SetDspChEqActive(qint16 intIdDevice, qint16 intChannel, qint32 lngEqNumber, bool blnActive);
    bool SetDspChEqQ(qint16 intIdDevice, qint16 intChannel, qint32 lngEqNumber, double dblValue);
    bool SetDspChEqGain(qint16 intIdDevice, qint16 intChannel, qint32 lngEqNumber, double dblValue);
    bool SetDspChEqSlope(qint16 intIdDevice, qint16 intChannel, qint32 lngEqNumber, double dblValue);

    // What is stored, never the amplifier. Copies are the caller's; an unknown
    // id gives nothing (0, outputs untouched), a missing channel is logged.
    void GetGraphSettings(qint16 intIdDevice, qint16 intChannel, double &dblGain, bool &blnPositivePolarity);
    std::shared_ptr<DSPConfig> GetDspSettings(qint16 intIdDevice);
    std::shared_ptr<DspSettings> GetDspChannelEqSettings(qint16 intIdDevice, qint16 intChannel);
    // -1 for normal polarity, 0 for reversed.
    double GetDspChannelPhase(qint16 intIdDevice, qint16 intChannel);
    double GetDspChannelGain(qint16 intIdDevice, qint16 intChannel);

    // The next replies of both channels and of the common block are taken
    // over instead of realigned.
    void AvoidDspSettingsOverwrite(qint16 intIdDevice);
    // Makes a clone of objDspConfig the device's stored configuration and
    // writes it to the amplifier: as three blocks, else parameter by
    // parameter (intCh 1 or 2: that channel only), stepping the progress bar
    // when one is given.
    void RealignDspSettings(qint16 intIdDevice, const DSPConfig &objDspConfig,
                            std::shared_ptr<IProgressBar> prbAvanzamento = {}, qint16 intCh = 0);
    // ---- TAVO settings (ocxTeranoxTavo*.cpp) ---------------------------------
    //
    // One setter per value of a TAVO amplifier's one channel (channel 1). Each
    // holds the device's channel, counts the change, sends one parameter and
    // stores the value in the device's TAVO configuration whatever the answer,
    // so the configuration holds the last value asked for. Arguments the
    // amplifier or the configuration cannot take (another channel, a limiter
    // type outside 0-7, a spare index outside 0-9, a value its type cannot
    // hold) are refused before anything is sent, with an error line on the log.
    // A setter that returns an optional gives no value when nothing was sent.

    bool SetTAVOChDSPMode(qint16 intIdDevice, qint16 intChannel, qint16 intMode);
    bool SetTAVOChSafeMode(qint16 intIdDevice, qint16 intChannel, bool blnEnabled);
    bool SetTAVOChSafeModeThreshold(qint16 intIdDevice, qint16 intChannel, qint32 lngValue);
    bool SetTAVOChRP(qint16 intIdDevice, qint16 intChannel, qint32 lngValue);
    // Sent rounded, stored as given.
    bool SetTAVOChEnergySaveThreshold(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChEnergySaveSleepingTimes(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChOverCurrentProtection(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChPressModeImpBw(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChPressModeImpAddedRe(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChPressModePressBw(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChPressModePressSlope(qint16 intIdDevice, qint16 intChannel, double dblValue);
    // dB; the amplifier receives the linear factor (0 at -100 dB and below).
    bool SetTAVOChPressModePressGain(qint16 intIdDevice, qint16 intChannel, double dblValue);
    std::optional<bool> SetTAVOChPolarity(qint16 intIdDevice, qint16 intChannel, bool blnPositive);
    // Limited to 0..5,000,000 (written back into dblValue); a limited value is
    // announced with TAVOStatusChanged.
    std::optional<bool> SetTAVOChDelay(qint16 intIdDevice, qint16 intChannel, double &dblValue);
    std::optional<bool> SetTAVOChGain(qint16 intIdDevice, qint16 intChannel, double dblValue);
    std::optional<bool> SetTAVOChGateHoldTime(qint16 intIdDevice, qint16 intChannel, double dblValue);
    std::optional<bool> SetTAVOChGateThreshold(qint16 intIdDevice, qint16 intChannel, double dblValue);
    std::optional<bool> SetTAVOChGateAttenuation(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOSpareParam(qint16 intIdDevice, qint16 intChannel, qint16 intSpareParam, double dblValue);

    // The loudspeaker model the channel imitates (SpeakerMode) and the one
    // connected (PhysicalSpeakerMode); every value a float.
    bool SetTAVOChSpeakModeEMCMS(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChSpeakModeEMMMS(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChSpeakModeEMRms(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChSpeakModeEMBl(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChSpeakModeECMES(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChSpeakModeELCES(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChSpeakModeERe(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChSpeakModeSoundSpeed(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChSpeakModeRoMedium(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChSpeakModeSD(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChSpeakModeSPL(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChSpeakModeRe(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChSpeakModeReEff(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChPhysicalSpeakModeEMCMS(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChPhysicalSpeakModeEMMMS(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChPhysicalSpeakModeEMRms(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChPhysicalSpeakModeEMBl(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChPhysicalSpeakModeECMES(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChPhysicalSpeakModeELCES(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChPhysicalSpeakModeERe(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChPhysicalSpeakModeSoundSpeed(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChPhysicalSpeakModeRoMedium(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChPhysicalSpeakModeSD(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChPhysicalSpeakModeSPL(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChPhysicalSpeakModeRe(qint16 intIdDevice, qint16 intChannel, double dblValue);
    bool SetTAVOChPhysicalSpeakModeReEff(qint16 intIdDevice, qint16 intChannel, double dblValue);

    // One setting of one of the eight limiters.
    bool SetTavoChLimiterEnable(qint16 intIdDevice, qint16 intChannel, TAVOLimitersType enmLimiterType, bool blnEnable);
    bool SetTavoChLimiterAttackTime(qint16 intIdDevice, qint16 intChannel, TAVOLimitersType enmLimiterType, qint32 lngValue);
    bool SetTavoChLimiterDecayTime(qint16 intIdDevice, qint16 intChannel, TAVOLimitersType enmLimiterType, qint32 lngValue);
    bool SetTavoChLimiterThreshold(qint16 intIdDevice, qint16 intChannel, TAVOLimitersType enmLimiterType, qint32 lngValue);
    bool SetTavoChLimiterGainFactor(qint16 intIdDevice, qint16 intChannel, TAVOLimitersType enmLimiterType, qint32 lngValue);
    bool SetTavoChLimiterDetectorFilterCutoff(qint16 intIdDevice, qint16 intChannel, TAVOLimitersType enmLimiterType,
                                              qint32 lngValue);

    // The biquad coefficients of band 1-16, stored as floats a1 a2 b0 b1 b2 0.
    bool SetTAVOChEqParams(qint16 intIdDevice, qint16 intChannel, qint32 lngEqNumber, double dblA1, double dblA2,
                           double dblB0, double dblB1, double dblB2);

    // Applies a whole channel configuration: it becomes the device's stored
    // configuration and goes out as three blocks, or value by value when the
    // blocks are not all answered; the progress bar (may be null) follows.
    // A write that finds the amplifier silent stops, with a line on the log
    // and TrasmissionStatus reporting the failure.
    void RealignTAVOSettings(qint16 intIdDevice, const TAVOChannelSetting &objTAVOConfig,
                             std::shared_ptr<IProgressBar> prbAvanzamento);
    // --- polling, status decoders, meters, temperatures, impedance learning ---

    // Asks ids 1 to 99 in turn for their status, 120 ms each.
    void Start();
    // One level-meter request without waiting; its result code.
    qint16 GetLevmon(qint16 intIdDevice);
    // Asks ids 1 to 99 over the serial line (after a broadcast on the network),
    // adding whoever answers; True when a device of the table is connected
    // afterwards. The bar, when given, shows the progress. The tick stays off
    // and every channel held until the end (also after an error: then False
    // and the host restarts them).
    bool ScanNetwork(const std::shared_ptr<IProgressBar> &prbAvanzamento = nullptr);
    // Every learnt output impedance is forgotten and learnt anew.
    void RestartLearning();
    // The signed 16-bit value of hexadecimal digits ("FF" 255, "FFFF" -1);
    // throws (type mismatch, overflow) for an empty, non-hexadecimal or
    // too long text.
    qint16 ConvertAsciiByteToInt(QByteArrayView strAsciiByte) const;

signals:
    void DeviceNotConnected(qint16 intIdDevice);
    // The first status of an amplifier since its record was made, the
    // network went on line or it stopped answering, and every status while
    // it has missed a group setting (udtGroupMissed); raised once the status
    // is decoded, so the record holds what the amplifier reported.
    void AnsweredAgain(qint16 intIdDevice);
    void LevmonArrival(qint16 intIdDevice, qint16 intIn0, qint16 intIn1, qint16 intIn2, qint16 intIn3, qint16 intIn4,
                       qint16 intIn5, qint16 intOut0, qint16 intOut1, qint16 intOut2, qint16 intOut3, qint16 intOut4,
                       qint16 intOut5);
    void TAVOGainReductionArrival(qint16 intIdDevice, qint16 intChannel, qint16 intGainRed1, qint16 intGainRed2,
                                  qint16 intGainRed3, qint16 intGainRed4, qint16 intGainRed5, qint16 intGainRed6,
                                  qint16 intGainRed7, qint16 intGainRed8);
    // Part of the interface; never raised.
    void IdTimeOut(qint16 intIdDevice);
    void StatusChanged(qint16 intIdDevice, const Amplifiers &udtAmp);
    void RealignDSPSetting(qint16 intIdDevice, qint16 intChannel);
    void RealignDSPSettingEnded(qint16 intIdDevice, qint16 intChannel);
    void ReadOnlyStatusChanged(qint16 intIdDevice, const Amplifiers &udtAmp);
    void StatusManuallyChanged(qint16 intIdDevice, const Amplifiers &udtAmp);
    void TemperaturesChanged(qint16 intIdDevice, const Amplifiers &udtAmp);
    void NewEvent(qint16 intIdDevice, const Amplifiers &udtAmp);
    void TechInfoArrival(qint16 intIdDevice, const Amplifiers &udtAmp);
    void Protection(qint16 intIdDevice, qint16 intChannel);
    void TemperatureTreshold(qint16 intIdDevice, qint16 intChannel);
    void SamplesArrival(qint16 intIdDevice, const QList<qint16> &arrSamples);
    void VoltCurrSamplesArrival(qint16 intIdDevice, const QList<qint16> &arrSamples);
    void InformtionArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void LifeTimeArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void LifeTurnOn(qint16 intIdDevice, const QByteArray &strReturn);
    void LifeNumProt(qint16 intIdDevice, const QByteArray &strReturn);
    void EventAddr(qint16 intIdDevice, const QByteArray &strReturn);
    void LastEvent(qint16 intIdDevice, const QByteArray &strReturn);
    void MismatchFound(qint16 intIdDevice);
    void TemperatureArrival(qint16 intIdDevice, const QList<qint16> &arrTemperature);
    void DspStatusChanged(qint16 intIdDevice, const Amplifiers &udtAmp);
    void TAVOStatusChanged(qint16 intIdDevice, const Amplifiers &udtAmp);
    void DspGainReductionArrived(qint16 intIdDevice, qint16 intChannel, double dblValue);
    void DspLimiterParametersArrival(qint16 intIdDevice, double dblGainReductionCh1, double dblOutPowerCh1,
                                     double dblOverHeadCh1, double dblGainReductionCh2, double dblOutPowerCh2,
                                     double dblOverHeadCh2);
    void AmpNickNameArrival(qint16 intIdDevice, const QString &strAmpName, bool blnShow);
    void AmpLockLevelArrival(qint16 intIdDevice, qint16 intLevel);
    // The serial port was lost (raised once per loss) / is open again.
    void ComError();
    void ComRestored();

    // The container's notice that a property changed ("LogLevel", "OnLine", ...).
    void PropertyChanged(const QString &strPropertyName);

private:
    friend class ocxTeranoxProbe; // tests look at the table, the tick and the holds through it

    // Thrown after a wait or an event whose handler destroyed the control: the
    // member unwinds to its entry without touching the control again.
    struct ControlGone
    {
    };

    // Holds the device's channel for its life: waits (running the event loop)
    // until no request is in flight on it, then marks it held; releases that
    // same channel at the end of the scope or at release(), also on an error.
    class ChannelHold
    {
    public:
        ChannelHold(ocxTeranox &control, qint16 intIdDevice);
        ~ChannelHold() { release(); }
        ChannelHold(const ChannelHold &) = delete;
        ChannelHold &operator=(const ChannelHold &) = delete;
        void release();

    private:
        QPointer<ocxTeranox> m_control;
        qint16 m_id;
        QString m_channel;
        bool m_held = false;
    };

    // ---- shared steps ----

    clsProtocol &proto() const;
    CDspProtocoll &dsp() const;
    Tools &tools();
    void log(const QString &text, LogLevels level) const;
    void logError(const char *procedure, const std::exception &e, const QByteArray *strReply = nullptr) const;
    // The description an error is logged with.
    static QString errorText(const std::exception &e);

    // Runs a member's body with its error trap: an error is logged as
    // "Errore in <procedure>: <description>" (with the reply text, when
    // given, before the description) and ends the body; a destruction of the
    // control during one of its waits ends it silently.
    template <typename F>
    void trapped(const char *procedure, F &&body, const QByteArray *strReply = nullptr);
    // Runs what may run the event loop or a host's handler (a request, a wait,
    // an event, a nested member); throws ControlGone when the control went.
    template <typename F>
    auto survive(F &&f) -> decltype(f());
    template <typename... Args, typename... Values>
    void raise(void (ocxTeranox::*event)(Args...), Values &&...values);

    // The table record of an id; CommonError (SubscriptOutOfRange) when absent.
    Amplifiers &device(qint16 intIdDevice);
    const Amplifiers &device(qint16 intIdDevice) const;
    Amplifiers *findDevice(qint16 intIdDevice);
    // Adds the id with an unknown model when the table lacks it (may wait).
    void findOrAddDevice(qint16 intIdDevice);
    // Whether the reported model is the configured one.
    bool modelMatches(qint16 intIdDevice) const;
    // Transmission state 1 (True) or 4 (False) from a request's result.
    bool finish(qint16 result);

    // ---- channel arbitration (ocxTeranoxChannel.cpp) ----

    // Waits until the device's channel can be held, holds it and returns its
    // identifier ("" when the device reaches no channel that could be marked).
    QString WaitEngageDeviceChannel(qint16 intIdDevice);
    // Ends one hold of that channel; the last one clears its mark.
    void ReleaseCommDeviceChannel(qint16 intIdDevice, const QString &strChannelId);
    void FailedRequest(qint16 intIdDevice);
    void clsamp_Timeout(qint16 intIdDevice, const QString &strCommand);
    void clsamp_ComError();
    void clsamp_ComRestored();
    // Called by the reply handlers with the device that answered; nothing to do.
    void DeviceAnswered(qint16) {}

    // ---- tick (ocxTeranoxPoll.cpp) ----

    void tmrVuMeter_Timer();
    void PollChannelTick(const QString &strChannelId);
    void connectProtocolEvents();

    // ---- records (ocxTeranoxRecord.cpp) ----

    Amplifiers CloneAmp(qint16 intIdDevice) const;
    // Appends an entry to the device's event list (30 at most, the oldest
    // dropped) and raises NewEvent; whether a state is worth an entry is the
    // status decoders' to say.
    void AppendEvent(qint16 intIdDevice, ChannelConst intChannel, EventConst intEvent);

    // ---- commands (ocxTeranoxCommands.cpp, ocxTeranoxSettings.cpp) ----

    void AttivaSolo(qint16 intIdDevice);
    void DisattivaSolo(qint16 intIdDevice);
    // Counts a change. No command makes a record that has not been read from
    // its amplifier the control's own: its defaults (standby, no
    // attenuation) are no state of the amplifier, and the next status takes
    // the amplifier's over; what the command set is given after it
    // (NoteGiven). The group flag is kept for the callers.
    // `r`: the command's result, where it was sent.
    void IncrementChangeCounter(qint16 intIdDevice, bool blnGroupFunction = false, std::optional<qint16> r = {});
    // Before a group power or mute command on line: a record whose state
    // before group operations is still its defaults gets "on, not muted",
    // since its amplifier's own is not known and a status taken over after
    // the command would show the group's state instead.
    void SettleStateBeforeGroupOperation(qint16 intIdDevice);
    // A status's mute of one channel (into element of the state before group
    // operations) and its power become the amplifier's own state, except
    // where they show what a group holds on it: that stays as it was, or
    // counts as not muted and on while no own state is known yet.
    static void RefreshOwnMute(Amplifiers &rec, int element, int channel, bool blnMuted);
    static void RefreshOwnPower(Amplifiers &rec, bool blnOn);
    // Marks the own state known, what no command or status set yet as on
    // and unmuted.
    static void KnowOwnState(Amplifiers &rec);
    // The end of a decoded status: AnsweredAgain when the amplifier had not
    // been answering or has missed a group setting.
    void NoteAnswered(qint16 intIdDevice);
    void IncrementDspChangeCounter(qint16 intIdDevice);

    // ---- what is given to an amplifier that has not taken it (ocxTeranoxGiven.cpp) ----

    // Whether a request reached the amplifier (result r): it answered, and
    // not with a refusal. A refused frame (NAK, or ENQ for a frame it could
    // not read) is taken as one lost: what must wait for it waits, and it
    // goes again at the next status.
    static bool ReachedAmplifier(qint16 r);
    // A frame that could make a channel heard goes only once what must
    // precede it was taken: a mute before the level and the switch-on, the
    // level before the unmute (and before a switch-on of a channel left
    // unmuted). Else it is not sent, and is noted as given with this result
    // just as a frame that did not reach the amplifier is: it goes again at
    // the next status, after what it waits for.
    static constexpr qint16 kNotSent = ProtocolConst::UNKNOW_RESULT;
    // After a command for one setting, with its request's result r: notes it
    // as given while the amplifier has not taken it (off line, or its frame
    // did not reach it or was refused); once the amplifier took it, waits for a status that
    // shows it (a status older than the acknowledgement may come first),
    // where a status can; forgets it when the amplifier answered otherwise. A
    // group's command replaces it (what a group's amplifier missed is
    // udtGroupMissed). True when the record may show the value: it holds the
    // amplifier's state, or the amplifier took it, or off line.
    bool NoteGiven(qint16 intIdDevice, GivenRow row, qint32 value, qint16 r, bool blnGroupFunction = false);
    // NoteGiven for the rows of `asked`, each stored in the record where it
    // may show. With onlyChanged a row the record holds already and that is
    // not given is left alone: the caller sent what it showed with the one
    // value the operator changed. While a preset is applied every row is given.
    void StoreGiven(qint16 intIdDevice, const Amplifiers &asked, std::initializer_list<GivenRow> rows, qint16 r,
                    bool onlyChanged);
    // Once a status filled the record: sends what was given and the
    // amplifier (as `held` says it holds) does not hold yet, nothing else.
    void GiveSettings(qint16 intIdDevice, const Amplifiers &held);
    // Whether GiveSettings has something to do for the device now.
    bool HasGivenSettings(qint16 intIdDevice) const;
    // As master: what the record holds is all given, but what it only made up.
    static void GiveWholeRecord(Amplifiers &rec);
    // As slave: only what the operator asked is still given.
    static void KeepAskedSettings(Amplifiers &rec);
    // What the amplifier took and no status showed yet is no longer waited
    // for: a change at its panel since replaces it.
    static void ForgetTaken(Amplifiers &rec);
    // At the first status that shows a TAVO's change counter: a level it
    // took before then is given again as master, and unknown as slave.
    static void JudgeLevelsTakenUnwatched(Amplifiers &rec);
    // An unmute still to go to a channel whose level is unknown would play
    // it at a level nobody gave: the channel keeps its mute until one is.
    // Only those the amplifier may have taken, where `onlyUnheard`.
    static void DropUnmutesAtUnknownLevels(Amplifiers &rec, bool onlyUnheard = false);
    // Where the amplifier's settings are taken over (a change the PC did not
    // make, or another unit): an unmute still to go was asked over the
    // record's level, and may have been taken and undone there since. Over
    // another level the amplifier (as `held` says) holds now, the channel
    // keeps its mute, unless a level given goes first.
    static void DropUnmutesOverOtherLevels(Amplifiers &rec, const Amplifiers &held);
    // The record of a V/W channel just unmuted shows the level given it aside.
    static void ShowLevelAsideOnUnmute(Amplifiers &rec, int channel);
    // At the first status that shows a TAVO's change counter, or at a V/W's
    // first status, as slave: an unmute no acknowledgement confirmed may
    // have been taken and undone there since; it goes only after a level
    // the PC knows.
    static void JudgeUnmutesGivenUnwatched(Amplifiers &rec);
    // As master: the stored processor blocks count as the PC's, to be sent
    // where the amplifier holds others, when they were read once or written
    // whole (a preset, a system loaded); otherwise the record only made them
    // up, and the amplifier's are read.
    void MarkGivenBlocks(Amplifiers &rec);
    // Whether the record's processor blocks are the amplifier's, read once:
    // a status read alone reads none of them.
    static bool BlocksRead(const Amplifiers &rec);
    // The devices GiveSettings is sending to now: the statuses meanwhile
    // neither start it again nor push the record.
    QSet<qint16> m_givingSettings;

    void GetStatusViaCom(qint16 intIdDevice, bool blnForceUseCom);
    // A request that holds the channel and sets the transmission state but
    // stores and counts nothing (clock, temperatures, samples); it may first
    // add the device to the table, or afterwards let the reply's event run.
    enum class RequestStep { None, LookUp, ProcessOnce };
    bool plainRequest(const char *procedure, qint16 intIdDevice, const std::function<qint16()> &send,
                      RequestStep step = RequestStep::None);
    // Logs an argument the request cannot carry; False.
    bool refuse(const char *procedure);

    // ---- device table helpers (ocxTeranoxDevices.cpp) ----

    static qint16 DecodeChannelCount(const QByteArray &text);
    static bool DecodeDspFlag(const QByteArray &text);

    // ---- owned objects, in the order they are made ----

    std::unique_ptr<clsProtocol> m_clsamp;
    std::unique_ptr<CDspProtocoll> m_clsDsp;
    std::unique_ptr<platform::Timer> m_tmrVuMeter;
    std::unique_ptr<CLogFile> m_objLog;
    std::unique_ptr<Tools> m_objTools;
    std::unique_ptr<DevicesCommands> m_objDevicesCommands;

    // ---- tables; element 0 of each is never an entry ----

    std::vector<Amplifiers> m_arrDevices{Amplifiers{}};
    // Where the record of each id 0 to 255 was last found (0: not known). The
    // poll and every reply find a record by its id, and the records are
    // large: a walk over them all costs more than the rest of a reply.
    // Forgotten whenever records are added, removed or change their id.
    mutable std::array<qint16, 256> m_devicePositions{};
    void forgetDevicePositions() { m_devicePositions.fill(0); }
    QList<qint16> m_arrConnected{0};
    QList<qint16> m_arrOpenDevices{0};
    QList<udtCheckGainReduction> m_arrGainReductionChecks{udtCheckGainReduction{}};

    // ---- state ----

    bool m_blnDemo = false;
    bool m_LoadingPreset = false;
    bool m_blnOnLine = false;
    bool m_blnUseSocket = false;
    bool m_blnAutoSearch = false;
    qint16 m_intNumFaultConnected = 5;
    qint16 m_intZAverageTime = 0;
    qint16 m_intTrasmissionState = -1;
    qint16 m_intLogLevel = 0;
    qint16 m_intComUsed = 0;
    bool m_blnScanning = false;
    qint16 m_intSolo = 0;
    // The periodic tick's counter, 0..2000.
    qint16 m_intTimerTick = 0;
    // Commands holding each channel now. A hold is counted, not flagged, and is
    // released on the channel it was taken on, so a nested command cannot free
    // a channel that an outer one still holds, and a device that got its own
    // channel during a command cannot leave the serial line held.
    QHash<QString, int> m_channelHolds;
    // The stored TAVO blocks' checksums of each device, as of one revision of
    // its configuration; a block not yet asked for is not computed.
    struct TavoStoredCrcs
    {
        quint64 revision = 0;
        std::array<std::optional<qint32>, 3> crc;
    };
    QHash<qint16, TavoStoredCrcs> m_tavoStoredCrcs;
    // The PC's own setting frames an amplifier took (acknowledged) and what
    // its change counter has shown of them: the counter last seen, the
    // frames taken (in batches, with the statuses seen since each was
    // taken) still expected, how many of the oldest of them the counter
    // has counted, and what it counted beyond them while tries of the PC's
    // still await their acknowledgement. A batch no status has shown
    // counted for a few statuses is a change the PC did not make (another
    // unit, a reset): after such a change it is measured afresh from that
    // status.
    struct OwnSettingFrames
    {
        bool known = false;
        qint32 counter = 0;
        quint64 taken = 0;
        struct Batch
        {
            quint64 frames = 0;
            int statuses = 0;
            // Its first status, which no request left unanswered could have
            // made a late one, did not show it counted.
            bool lagged = false;
        };
        std::deque<Batch> batches;
        quint64 counted = 0;
        quint64 owed = 0;
        // Tries awaited when the count started: the counter may have counted
        // them already, so their acknowledgements are no frames to come.
        quint64 early = 0;
        // The counter before it went back at the last status: a late status
        // is followed by one that shows it again, a reset or another unit
        // at the id is not.
        std::optional<qint32> before;
        // A batch that lagged was shown counted at a later status: a change
        // the PC did not make may have made up what the amplifier that
        // answers never counted (another unit at the id), so what no status
        // shows of the PC's settings (a TAVO's level) is in doubt.
        bool madeUp = false;
        // Notes the frames acknowledged since last noted (`taken` in all,
        // `awaited` tries still unanswered) as a batch still to be shown
        // counted, but for late acknowledgements of frames the counter may
        // have counted before or already showed counted.
        void take(quint64 taken, quint64 awaited);
    };
    QHash<qint16, OwnSettingFrames> m_ownSettingFrames;
    // At a decoded TAVO status: whether its change counter, at `counter`
    // now, moved by no more than the PC's own setting frames it took since
    // it last showed them counted (a try acknowledged late counts, one
    // refused or never acknowledged does not, nor one of the `denied` the
    // status shows otherwise). Notes what it shows counted.
    bool CounterMovedByOwnFrames(qint16 intIdDevice, qint32 counter, int denied);
    // The count of the PC's frames starts afresh: for another amplifier at
    // the id from its first status on, or (keepCounter) for the same one
    // from the counter last seen, with none of the frames taken so far but
    // those no status showed counted yet, which are still to be shown.
    void RestartOwnFrames(qint16 intIdDevice, bool keepCounter);
    // Whether a status has shown the amplifier's change counter since its
    // count of the PC's frames last started: before that, the counter
    // cannot tell the PC's changes from the amplifier's own.
    bool CounterWatched(qint16 intIdDevice) const;
    // What the last TAVO status judged showed of the mute and the power,
    // with its change counter and when it came.
    struct TavoShown
    {
        qint32 counter = 0;
        bool mute = false;
        bool on = false;
        quint32 tick = 0;
        quint64 taken = 0; // the PC's frames it had acknowledged then
    };
    QHash<qint16, TavoShown> m_tavoShown;
    // Whether a TAVO status shows muted its channel, which the record still
    // gives an unmute of the PC's that may have been taken (its answer not
    // heard), with its counter moved since the last status past the frames
    // the amplifier acknowledged since: taken, the unmute was undone by a
    // change the PC did not make, which may have set the level too. No try
    // of the PC's still awaited vouches for that move.
    bool DeniesUnmutePastOwnFrames(qint16 intIdDevice, const Amplifiers &rec, const Amplifiers &status) const;
    // Whether a TAVO status shows a mute or a power other than the last one
    // did that no frame of the PC's can have set: none carrying it went out
    // since shortly before that status (a frame held back on the line may
    // land after the status that followed it). A late status is not judged.
    bool ShowsSwitchNotSent(qint16 intIdDevice, const Amplifiers &status) const;
    // Whether a TAVO status shows an older change counter than the last one
    // judged did: sent before it, it came late, and denies nothing.
    bool StatusIsLate(qint16 intIdDevice, const Amplifiers &status) const;
    // Notes what the status shows, for the next one to be judged against;
    // a late one only where the count of the PC's frames started afresh at it.
    void NoteShown(qint16 intIdDevice, const Amplifiers &status, bool countRestarted);

    // ---- what is taken from a status (ocxTeranoxStatusCheck.cpp) ----
    // A status is taken only whole and as the answer of its own request, and
    // nothing is acted on from one status: whatever could take the record
    // over, push it back, list an event or raise an alarm or a mismatch must
    // be decided the same by the next status (one more is asked at once,
    // within a budget). Readings decide nothing and never hold a status back.

    // Installs the checks below into the protocol object.
    void installReplyChecks();
    // Whether a reply's text is whole for its letter: the exact length of its
    // family, hexadecimal where hexadecimal is due.
    bool ReplyIsWhole(qint16 intIdDevice, quint8 letter, const QByteArray &params);
    // Whether a device bound to another channel may be bound where a reply in
    // its name came from: only one unknown or lost.
    bool MayRebind(qint16 intIdDevice);
    // Whether the status goes on to its family's decoder: it answers a status
    // request, and its model was confirmed. `strTaken` is then what the
    // decoder gets: each thing the status decides (a setting or the counter
    // and the settings it counts, each alarm and event condition) as two
    // statuses in a row agreed on it or as last confirmed, its readings as
    // read; `held`, what of it the decoder leaves alone. A status deciding
    // anything anew is asked again at once, at most once between two of the
    // device's own poll turns.
    // What of a status taken still waits for a second status: its settings
    // (with the change counter that counts them, or a V/W setting), the
    // processor's counter and block checksums. The decoders neither compare
    // nor take over nor push what is held, and judge it at a later status.
    struct StatusHeld
    {
        bool settings = false;
        bool processor = false;
        // The change counter went back from what this amplifier showed
        // before, or stood there while what it counts changed: another unit
        // at the id, or the same one reset. What the record holds was never
        // this amplifier's.
        bool counterWentBack = false;
        // A setting changed since the status before that the PC gave none
        // of since: changed there (its panel, another control, another unit
        // whose count shows no more than the PC's frames explain), taken over.
        bool changedThere = false;
    };
    bool StatusConfirmed(qint16 intIdDevice, const QByteArray &strReturn, QByteArray &strTaken, StatusHeld &held);
    // Whether a channel whose mute the record still gives may yet be unmuted
    // by a copy of an unmute of the PC's, held back on the line, that lands
    // after the status being handled was asked.
    bool UnmuteMayUndoMute(qint16 intIdDevice);
    // What the status being decoded holds back (none for a decoder called directly).
    StatusHeld m_statusHeld;
    // Whether the device's status requests are being answered (a device whose
    // statuses never arrive counts as not answering, whatever else it answers).
    bool StatusesArrive(qint16 intIdDevice) const;
    // One status request of the device that got no answer at all.
    void NoteStatusMissed(qint16 intIdDevice);
    void clsamp_BadReply(qint16 intIdDevice, const QString &strCommand, int intInARow);
    // What a failure counted by the fault countdown was: nothing heard of the
    // device, or replies of it that stay bad.
    enum class Failure { Silence, BadReplies };
    // One failure of the device for the fault countdown, as a time-out counts
    // it (the body of clsamp_Timeout).
    void CountTimeOut(qint16 intIdDevice, Failure failure = Failure::Silence);
    // Lowers the fault countdown by one (the body of FailedRequest). Silence
    // takes it to 0 only once it has lasted (SilentLongEnough).
    void LowerCountdown(qint16 intIdDevice, Failure failure = Failure::Silence);
    // Something of the device arrived, whole or damaged, in answer to the
    // letter: it is there.
    void NoteAnswer(qint16 intIdDevice, quint8 letter);
    // How long a device must have been silent, besides failing as often as
    // the fault threshold, to be reported lost: a link time-out to its first
    // failure, then twice what it takes from there to the threshold's last
    // with each request waiting out its time-out back to back (5.4 s for 5).
    // A device asked many times a second (over the network) meets the
    // threshold's run of failures by chance on a noisy link, in minutes; one
    // asked a few times a minute (on a shared line) has been silent that
    // long by then.
    qint32 SilenceMs() const;
    // Whether nothing was heard of the device for SilenceMs() (while its
    // statuses go unanswered, nothing of its statuses), or nothing at all
    // since what the control learnt of it began.
    bool SilentLongEnough(qint16 intIdDevice) const;
    // What was learnt of one device's statuses.
    struct StatusMemory
    {
        QByteArray decoded; // the last status decoded, each row as confirmed
        QByteArray before;  // the last status that came whole, as it came
        bool pending = false; // a row of it awaits a second status agreeing
        qint32 counter = -1;  // change counter of the last status decoded
        bool askedAgain = false; // asked again since the device's last own poll turn
        // Status requests in a row that got no answer at all. A device whose
        // statuses do not arrive is silent, however much else it answers:
        // twice the fault threshold less one of them in a row (as many as
        // silence takes when asked back to back, SilenceMs) tell so. Over the
        // network statuses are asked several times a second, and noise that
        // keeps one request in a dozen from its answer makes runs of the
        // threshold's length within minutes. A damaged status is an answer
        // (only the amplifier asked answers on its line, only the one at its
        // address over the network), so it starts the count again; so does a
        // whole one.
        int missed = 0;
        // Damaged statuses since the last whole one: SpoiledFactor times the
        // fault threshold is a device whose statuses never arrive whole. A
        // line that loses one byte in fifty spoils two statuses in three of
        // amplifiers that work, so these weigh far less than silence.
        static constexpr int SpoiledFactor = 8;
        int spoiled = 0;
        bool badPending = false; // the last request ended by a bad reply
        // Platform ticks of the device's last answer of any kind, and of its
        // last status, whole or damaged.
        std::optional<quint32> heardAt;
        std::optional<quint32> statusHeardAt;
        // The settings the PC gave since the status whose settings were
        // judged last (sent or not): a change there may be the PC's own, one
        // elsewhere is the amplifier's, whatever its counter shows.
        std::array<bool, GivenSettings::kRows> given{};
    };
    QHash<qint16, StatusMemory> m_statusMemory;
    // The queue's request of the device's channel put first (ocxTeranoxQueue.cpp);
    // false when it was pending already or the queue is full.
    bool AsyncCmdFirst(qint16 intIdDevice, ProtocolCmd ProtCmd, qint16 vrtParameter1);
    // The queue of the device's channel (made when missing); null while the
    // device has no channel.
    std::shared_ptr<DeviceCommands> deviceQueue(qint16 intIdDevice);
    // Takes a pending request of the device off its channel's queue.
    void DropQueued(qint16 intIdDevice, ProtocolCmd ProtCmd, qint16 vrtParameter1);

    // ---- information, counters, nickname, lock, presets ----
    // (ocxTeranoxInfo.cpp, ocxTeranoxPresets.cpp)

    void connectInfoEvents();
    // trapped() for the reply handlers whose error line carries the reply:
    // "Errore in <procedure>: <reply> <description>".
    template <typename F>
    void trappedReply(const char *procedure, const QByteArray &strReply, F &&body);
    // Technical information: the dispatch by model prefix and the decoders of
    // the R and the V/W layout. A reply of a device the table lacks is
    // decoded only during a scan, which adds the device.
    void clsamp_TechInformationArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void TechInformationArrival_R(qint16 intIdDevice, const QByteArray &strReturn);
    void TechInformationArrival_Vw(qint16 intIdDevice, const QByteArray &strReturn);
    // The record of a device that sent a technical-information reply, added
    // during a scan; nullptr when it is to be ignored.
    Amplifiers *techInfoRecord(qint16 intIdDevice);
    void clsamp_InformationArrival(qint16 intIdDevice, const QByteArray &strReturn);
    // The counter and event replies, relayed as text without the model prefix.
    void relayReply(const char *procedure, void (ocxTeranox::*event)(qint16, const QByteArray &),
                    qint16 intIdDevice, const QByteArray &strReturn);
    // A request that waits for its reply without holding the channel.
    bool counterRequest(const char *procedure, const std::function<qint16()> &send);
    void ClearDeviceReadings(qint16 intIdDevice);
    void clsDsp_AmpNickNameArrival(qint16 intIdDevice, const QString &strAmpName, bool blnShow);
    void clsDsp_AmpLockLevelArrival(qint16 intIdDevice, qint16 intLevel);
    // The preset methods' frame: the channel held, the device found or added.
    qint16 presetRequest(const char *procedure, qint16 intIdDevice, const std::function<qint16()> &send);
    // ---- R-series DSP settings (ocxTeranoxDsp*.cpp) ----

    using DspRecordStep = std::function<void(Amplifiers &)>;
    using DspSend = std::function<qint16(CDspProtocoll &)>;
    // The command of every DSP setter: find or add the device, model check,
    // the stored target looked for (check), hold the channel, state 2, count
    // the change, send, store into the record looked up again, state 1 or 4,
    // FailedRequest when asked, release. Empty when nothing was sent or an
    // error ended it (the state then ends at 4 once the channel was held);
    // a value also means the control is still there.
    std::optional<bool> dspCommand(const char *procedure, qint16 intIdDevice, bool blnCountFailure,
                                   const DspRecordStep &check, const DspSend &send, const DspRecordStep &store);
    std::optional<bool> dspChannelCommand(const char *procedure, qint16 intIdDevice, qint16 intChannel,
                                          bool blnCountFailure, const DspSend &send,
                                          const std::function<void(DSPChannelSetting &)> &store);
    bool dspCommonCommand(const char *procedure, qint16 intIdDevice, const DspSend &send,
                          const std::function<void(DSPConfig &)> &store);
    // item: 1 low-pass, 2 high-pass, band + 2.
    bool dspFilterCommand(const char *procedure, qint16 intIdDevice, qint16 intChannel, qint32 item,
                          bool blnCountFailure, const DspSend &sendRSeries, const DspSend &sendTavo,
                          const std::function<void(DspSetting &)> &store);
    void dspLinkSetter(const char *procedure, qint16 intIdDevice, qint16 intChannel,
                       const std::function<void(Amplifiers &, int)> &store);

    void connectDspEvents();
    void clsDsp_DspChannelSettingsArrival(qint16 intIdDevice, qint16 intChannel,
                                          std::shared_ptr<DSPChannelSetting> objDspChSettings);
    void RealignDspChannelSettings(const DSPChannelSetting &objDspChSettings, qint16 intIdDevice, qint16 intChannel);
    void clsDsp_DspCommonSettingsArrival(qint16 intIdDevice, std::shared_ptr<DSPConfig> objDsp);
    void RealignDspCommonSettings(const DSPConfig &objDsp, qint16 intIdDevice);
    void clsDsp_DspGainReductionArrival(qint16 intIdDevice, qint16 intChannel, double dblGainReduction);
    void clsDsp_DspLimiterParametersArrival(qint16 intIdDevice, double dblGainReductionCh1, double dblOutPowerCh1,
                                            double dblOverHeadCh1, double dblGainReductionCh2,
                                            double dblOutPowerCh2, double dblOverHeadCh2);
    // One realignment step: sends the stored value when the reply's differs.
    // False when the realignment is to stop: the device left the table or
    // no longer counts as connected.
    bool realignStep(qint16 intIdDevice, const std::function<double()> &replyValue,
                     const std::function<double()> &storedValue, const std::function<void(double)> &send);
    // The parameter-by-parameter write of RealignDspSettings.
    void WriteDspParameters(qint16 intIdDevice, const DSPConfig &objSource,
                            const std::shared_ptr<IProgressBar> &prbAvanzamento, qint16 intCh);
    // Realignments under way, by device and channel (0 the common block): a
    // reply for one of them waits for the next read instead of nesting.
    QSet<QPair<qint16, qint16>> m_dspRealignments;
    // ---- TAVO settings (ocxTeranoxTavo*.cpp) ----

    friend class ocxTeranoxTavoProbe; // the TAVO tests reach the replies and realignments through it

    // The common command sequence of the TAVO setters: find the device, model
    // and argument checks (prepare() builds what to send and store, throwing
    // for what cannot be sent), hold the channel, count, send, store, result.
    std::optional<bool> tavoCommand(const tavo::SetterRow &how, qint16 intIdDevice, qint16 intChannel,
                                    const std::function<tavo::Steps()> &prepare);
    // A setter of the tables (index: the spare index or limiter type). The
    // delay's limited value is written back through limited.
    std::optional<bool> tavoSet(const tavo::SetterRow &row, qint16 intIdDevice, qint16 intChannel, double value,
                                qint32 index = -1, double *limited = nullptr);
    // The stored channel setting the setters write (Item(1)); the channel must be 1.
    const TAVOChannelSetting &tavoChannel(qint16 intIdDevice, qint16 intChannel) const;
    void tavoStore(qint16 intIdDevice, const std::function<void(TAVOChannelSetting &)> &store);
    void logTavoError(const tavo::SetterRow &how, const std::exception &e) const;

    // The crossover and band setters the TAVO line shares with the R series,
    // by kind: lngSelector is 0 / 1 (low- / high-pass) or the band 1-16.
    bool tavoEqualizerSetter(tavo::EqSetter setter, qint16 intIdDevice, qint16 intChannel, qint32 lngSelector,
                             double dblValue);

    // Replies to the read-backs of the three TAVO blocks, and the
    // realignments that send the stored block back.
    void connectTavoEvents();
    enum class TavoBlock { Channel, Limiters, Equalizer };
    void tavoSettingsArrival(TavoBlock block, const char *procedure, qint16 intIdDevice, qint16 intChannel,
                             const std::shared_ptr<TAVOChannelSetting> &objTAVOChSettings);
    void clsDsp_TAVODspChannelSettingsArrival(qint16 intIdDevice, qint16 intChannel,
                                              std::shared_ptr<TAVOChannelSetting> objTAVOChSettings);
    void clsDsp_TAVODspChannelLimiterSettingsArrival(qint16 intIdDevice, qint16 intChannel,
                                                     std::shared_ptr<TAVOChannelSetting> objTAVOChSettings);
    void clsDsp_TAVODspChannelEqSettingsArrival(qint16 intIdDevice, qint16 intChannel,
                                                std::shared_ptr<TAVOChannelSetting> objTAVOChSettings);
    void RealignTAVOChannelSettings(const TAVOChannelSetting &objReceived, qint16 intIdDevice, qint16 intChannel);
    void RealignTAVOChannelLimiterSettings(const TAVOLimiters &objReceived, qint16 intIdDevice, qint16 intChannel);
    void RealignTAVOChannelEqualizerSettings(const DspSettings &objReceived, qint16 intIdDevice, qint16 intChannel);
    // --- polling, status decoders, meters, temperatures, impedance learning ---

    // The tick's look for devices without a channel (and lost ones).
    void RediscoverDevices(qint16 intTick);
    bool QueryStatus(const QString &strChannelId);
    bool IsNotTavoDevice(qint16 intIdDevice) const;
    bool QueryVuMeter(const QString &strChannelId);
    bool QueryGainReduction(const QString &strChannelId);
    bool ManageAsincCommand(const QString &strChannelId);
    void sendQueuedRequest(const Command &request);
    void clsamp_QueryRemoteDeviceTick(const QString &strRemoteDeviceId);
    void connectPollEvents();

    void clsAmp_StatusArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void StatusArrival_r(qint16 intIdDevice, const QByteArray &strReturn);
    void StatusArrival_Vw(qint16 intIdDevice, const QByteArray &strReturn);
    void StatusArrival_TAVO(qint16 intIdDevice, const QByteArray &strReturn);
    void ParseTavoStatus(Amplifiers &udtAmp, const QByteArray &strReturn) const;
    // The CRC-16 of a stored TAVO block (0 channel, 1 limiters, 2 equalizer)
    // of the record's Item(1), computed once per revision of its configuration.
    qint32 StoredTavoCrc(const Amplifiers &rec, int block);
    // Whether a processor block read back is the one the amplifier's status
    // reported (by its checksum); logged when it is not.
    bool blockAsReported(qint16 intIdDevice, qint32 blockCrc, qint32 reportedCrc);
    // A reply's text without the model prefix of the R series and TAVO (the
    // V/W series writes none); for the meter, sample, information and counter
    // handlers.
    QByteArray PrefixEliminator(const QByteArray &strReturn);
    // The decoders' model checks: a reported model other than the record's
    // becomes the record's (MismatchFound); False when the record's model is
    // not the one configured for the id (StatusChanged when a full update is
    // due): then nothing of the status is taken.
    bool TakeReportedModel(qint16 intIdDevice, Real_Device_Model reported, bool &blnFull);
    // The event-list builders: an entry (and NewEvent) only when the newest
    // entry of the same kind does not already state the condition.
    void UpdateEventTemp(qint16 intIdDevice, ChannelConst intChannel, qint16 intTemp);
    void UpdateEventMains(qint16 intIdDevice);
    void UpdateEventProtection(qint16 intIdDevice, qint16 intChannel, bool blnState);
    // Which temperature pairs a family's history keeps: R and TAVO one
    // reading (R clears the other two pairs, TAVO leaves them), V/W up to three.
    enum class TemperaturePairs { ROne, TavoOne, ByChannels };
    void UpdateTemperatureHistory(qint16 intIdDevice, TemperaturePairs pairs);
    void UpdateImpedanceLearning(qint16 intIdDevice, int intChannels, bool &blnFull);

    void clsamp_LevmonArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void clsamp_TemperatureArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void clsamp_GetSamplesArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void clsamp_GetVoltCurrArrival(qint16 intIdDevice, const QByteArray &strReturn);
    qint16 ConvertiTemperatura(const QByteArray &strRaw);

    // The poll's counter, one per channel: a single counter stepped by every
    // channel in turn locks each channel to one phase of it whenever their
    // number is a multiple of five, and an amplifier whose window asks for
    // meters would then never be asked its status again.
    QHash<QString, qint16> m_pollCounters;
    // The rotating positions, shared by all channels.
    qint16 m_intStatusIndex = 0;
    qint16 m_intVuMeterIndex = 0;
    qint16 m_intGainIndex = 0;
    // Per device id 0..100: the next status visit asks for technical information.
    std::array<bool, 101> m_arrAskTechInfo{};
    // A look for lost devices is under way: a tick run inside one of its
    // waits does not start another (the passes would nest without bound).
    bool m_blnRediscovering = false;
};

template <typename F>
void ocxTeranox::trapped(const char *procedure, F &&body, const QByteArray *strReply)
{
    const QPointer<ocxTeranox> alive(this);
    try {
        body();
    } catch (const ControlGone &) {
    } catch (const std::exception &e) {
        if (alive)
            logError(procedure, e, strReply);
    }
}

template <typename F>
void ocxTeranox::trappedReply(const char *procedure, const QByteArray &strReply, F &&body)
{
    trapped(procedure, std::forward<F>(body), &strReply);
}

template <typename F>
auto ocxTeranox::survive(F &&f) -> decltype(f())
{
    const QPointer<ocxTeranox> alive(this);
    if constexpr (std::is_void_v<decltype(f())>) {
        f();
        if (!alive)
            throw ControlGone{};
    } else {
        auto result = f();
        if (!alive)
            throw ControlGone{};
        return result;
    }
}

template <typename... Args, typename... Values>
void ocxTeranox::raise(void (ocxTeranox::*event)(Args...), Values &&...values)
{
    survive([&] { (this->*event)(std::forward<Values>(values)...); });
}
