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
//   ocxTeranoxPoll.cpp      the tick's look for devices, the poll, scans
//   ocxTeranoxDecodeR.cpp   status dispatch and the R-series status
//   ocxTeranoxDecodeVw.cpp  the V/W status and the event-list builders
//   ocxTeranoxDecodeTavo.cpp the TAVO status
//   ocxTeranoxHistory.cpp   temperature history, output-impedance learning
//   ocxTeranoxMeters.cpp    level meters, temperature series, samples
#include "Amplifiers.h"
#include "CommonEnums.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class CDspProtocoll;
class CLogFile;
class Command;
class DevicesCommands;
class IProgressBar;
class Tools;
class clsProtocol;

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
    qint32 PacketSent(qint16 intIdDevice) const;
    qint32 TimeoutReceived(qint16 intIdDevice) const;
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
    // Refuses (logged, nothing changed) a new id that another record already has.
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
    bool RequestDeviceModel(qint16 intIdDevice, Real_Device_Model &realDevice);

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

    bool SetOnOff(qint16 intIdDevice, bool blnOn, bool blnGroupFunction = false, bool blnRealign = false);
    // Does nothing.
    bool SetReset(qint16 intIdDevice, qint16 intChannel);
    qint16 ActiveSolo() const { return m_intSolo; }
    void SetSolo(qint16 intIdDevice, bool blnValue);
    // Channel 0 is every channel.
    bool SetMute(qint16 intIdDevice, qint16 intChannel, bool blnMuteOn, bool blnGroupFunction = false,
                 bool blnRealign = false);
    bool SetVolume(qint16 intIdDevice, qint16 intChannel, qint16 intValue);
    bool SetVolumes(qint16 intIdDevice, qint16 intChannel1, qint16 intChannel2, qint16 intChannel3,
                    qint16 intChannel4, qint16 intChannel5, qint16 intChannel6);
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
    qint16 ConvertAsciiByteToInt(const QByteArray &strAsciiByte) const;

signals:
    void DeviceNotConnected(qint16 intIdDevice);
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
    void ComError();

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
    void logError(const char *procedure, const std::exception &e) const;

    // Runs a member's body with its error trap: an error is logged as
    // "Errore in <procedure>: <description>" and ends the body; a destruction
    // of the control during one of its waits ends it silently.
    template <typename F>
    void trapped(const char *procedure, F &&body);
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
    void IncrementChangeCounter(qint16 intIdDevice);
    void IncrementDspChangeCounter(qint16 intIdDevice);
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

    // --- polling, status decoders, meters, temperatures, impedance learning ---

    // The tick's look for devices without a channel (and lost ones).
    void RediscoverDevices(qint16 intTick);
    bool QueryStatus(const QString &strChannelId);
    bool IsNotTavoDevice(qint16 intIdDevice) const;
    bool QueryVuMeter(const QString &strChannelId);
    bool QueryGainReduction(const QString &strChannelId);
    // The technical-information request 'T', sent without waiting.
    void AskTechInformation(qint16 intIdDevice);
    bool ManageAsincCommand(const QString &strChannelId);
    void sendQueuedRequest(const Command &request);
    void clsamp_QueryRemoteDeviceTick(const QString &strRemoteDeviceId);
    void connectPollEvents();

    void clsAmp_StatusArrival(qint16 intIdDevice, const QByteArray &strReturn);
    void StatusArrival_r(qint16 intIdDevice, const QByteArray &strReturn);
    void StatusArrival_Vw(qint16 intIdDevice, const QByteArray &strReturn);
    void StatusArrival_TAVO(qint16 intIdDevice, const QByteArray &strReturn);
    void ParseTavoStatus(Amplifiers &udtAmp, const QByteArray &strReturn) const;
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

    // A reply handler's error trap: "Errore in <procedure>: <reply> <description>".
    template <typename F>
    void trappedReply(const char *procedure, const QByteArray &strReply, F &&body);

    // The poll's counters and rotating positions, shared by all channels.
    qint16 m_intPollCounter = 0;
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
void ocxTeranox::trapped(const char *procedure, F &&body)
{
    const QPointer<ocxTeranox> alive(this);
    try {
        body();
    } catch (const ControlGone &) {
    } catch (const std::exception &e) {
        if (alive)
            logError(procedure, e);
    }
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
