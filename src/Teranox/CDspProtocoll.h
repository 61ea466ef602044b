#pragma once
// The amplifiers' parameter sub-protocol: every request is an 'x' frame sent
// through one bound clsProtocol, whose send-and-wait runs the event loop.
//
// Request parameters: a two-character target ("03" R-series DSP, "04" TAVO
// processor, "00" front panel), the operation ("H" set, "G" read, "J" local
// editing status; two letters for the front panel) and fixed-width upper-case
// hexadecimal fields: parameter id (2), index (2) and channel (2) unless left
// out with -1, then the value of a set. Index and channel are the amplifier's
// own numbers, counted from 0. Reply parameters: the two-character model
// prefix, the target, the operation, then the payload (the acknowledgement
// byte of a set, the value in hexadecimal of a read).
//
// Results are ProtocolConst codes (OK 1 ... CANCELLED_FROM_USER 10). 0 means
// the operation failed before anything was sent (an argument that cannot be
// converted, or no protocol object bound); the failure is logged as
// "Errore in <member>: <description>" when the protocol object has a log.
// A read leaves its out-argument as the caller set it unless the result is OK.
//
// The one-parameter members are rows of ParameterTable.h over a few generic
// helpers; waits follow the lifetime rule of WaitScope.h.
#include "CommonError.h"
#include "ParameterTable.h"
#include "ProtocolConst.h"
#include "WaitScope.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class clsProtocol;
class DSPChannelSetting;
class DSPConfig;
class DspSettings;
class IProgressBar;
class TAVOChannelSetting;
class TAVOLimiters;
class Tools;

class CDspProtocoll : public QObject
{
    Q_OBJECT
public:
    explicit CDspProtocoll(QObject *parent = nullptr);
    ~CDspProtocoll() override;

    // Every request goes through this protocol object, whose log is this
    // object's log; replaces any earlier one. nullptr unbinds: every operation
    // then sends nothing and returns 0. The object is not taken over.
    void SetProtocollClass(clsProtocol *objProtocoll);

    // ---- amplifier-wide R-series DSP settings --------------------------------

    // dB, limited to -20..10, sent in tenths.
    qint16 SetAES3Gain(qint16 intDeviceId, double dblValue);
    // An AES3IfNoLink value, sent unchanged.
    qint16 SetAES3IfNoLink(qint16 intDeviceId, qint32 lngValue);
    // Limited to 0..2000.
    qint16 SetMainDelay(qint16 intDeviceId, qint32 lngValue);
    qint16 GetMainDelay(qint16 intDeviceId, qint32 &lngValue);
    qint16 GetAES3Gain(qint16 intDeviceId, double &dblValue);
    qint16 GetSourceSelection(qint16 intDeviceId, qint16 &intValue);
    // A SourceType value 0..2; anything else is sent as 0.
    qint16 SetSourceSelection(qint16 intDeviceId, qint32 lngValue);
    // Whether channel 1, channel 2 and the common settings were edited on the
    // amplifier's own panel.
    qint16 GetLocalEditingStatus(qint16 intDeviceId, bool &blnModifiedCh1, bool &blnModifiedCh2,
                                 bool &blnModifiedCommon);

    // ---- R-series channel parameters (target "03") ----------------------------

    qint16 SetPhase(qint16 intDeviceId, qint16 intChannel, bool blnReversed);
    qint16 GetPhase(qint16 intDeviceId, qint16 intChannel, bool &blnReversed);
    qint16 SetChDelay(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    qint16 GetChDelay(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue);
    qint16 SetChLimiterOn(qint16 intDeviceId, qint16 intChannel, bool blnValue);
    qint16 GetChLimiterOn(qint16 intDeviceId, qint16 intChannel, bool &blnValue);
    qint16 SetChLimiterThreshold(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    qint16 GetChLimiterThreshold(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue);
    qint16 SetChLimiterAttack(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    qint16 GetChLimiterAttack(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue);
    qint16 SetChLimiterDecay(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    qint16 GetChLimiterDecay(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue);
    qint16 SetChAuxDelay(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    qint16 SetChGain(qint16 intDeviceId, qint16 intChannel, double dblValue);
    // Whole dB.
    qint16 GetChGain(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue);
    qint16 SetChDampingFactor(qint16 intDeviceId, qint16 intChannel, double dblValue);
    qint16 GetChDampingFactor(qint16 intDeviceId, qint16 intChannel, double &dblValue);
    qint16 SetChDampingMode(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    qint16 GetChDampingMode(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue);
    qint16 SetChFiltersDefinition(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    // -1 when the amplifier reports the filter as defined, else 0.
    qint16 GetChFiltersDefinition(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, qint32 &lngValue);
    qint16 SetChPeakHoldTime(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    qint16 GetChPeakHoldTime(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue);
    qint16 SetChPeakDecayTime(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    qint16 GetChPeakDecayTime(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue);
    // The amplifier has no such parameter: nothing is sent, the result is OK.
    qint16 SetChDecay(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);

    // ---- R-series band parameters (band 0..15) --------------------------------

    qint16 SetChEqActive(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, bool blnValue);
    qint16 GetChEqActive(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, bool &blnValue);
    // A TypeCode value, sent unchanged.
    qint16 SetChEqType(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, qint32 lngValue);
    qint16 GetChEqType(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, qint32 &lngValue);
    qint16 SetChEqFreq(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, qint32 lngValue);
    qint16 GetChEqFreq(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, qint32 &lngValue);
    qint16 SetChEqQ(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValue);
    qint16 GetChEqQ(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double &dblValue);
    qint16 SetChEqGain(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValue);
    qint16 GetChEqGain(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double &dblValue);
    qint16 SetChEqSlope(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValue);

    // ---- R-series crossover parameters (crossover 0..1 when set) --------------

    qint16 SetChXOverActive(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, bool blnValue);
    qint16 GetChXOverActive(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, bool &blnValue);
    qint16 SetChXOverAlignment(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, qint32 lngValue);
    qint16 GetChXOverAlignment(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, qint32 &lngValue);
    qint16 SetChXOverSlope(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, qint32 lngValue);
    qint16 GetChXOverSlope(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, qint32 &lngValue);
    qint16 SetChXOverCutOff(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, qint32 lngValue);
    qint16 GetChXOverCutOff(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, qint32 &lngValue);

    // ---- TAVO channel parameters (target "04", set only) ----------------------

    qint16 SetTAVOPhase(qint16 intDeviceId, qint16 intChannel, bool blnReversed);
    qint16 SetTAVOChDelay(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    qint16 SetTAVOChGain(qint16 intDeviceId, qint16 intChannel, double dblValue);
    qint16 SetTAVOChGateHoldTime(qint16 intDeviceId, qint16 intChannel, double dblValue);
    qint16 SetTAVOChGateThreshold(qint16 intDeviceId, qint16 intChannel, double dblValue);
    qint16 SetTAVOChGateAttenuation(qint16 intDeviceId, qint16 intChannel, double dblValue);
    qint16 SetTAVOChEqActive(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, bool blnValue);
    qint16 SetTAVOChEqType(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, qint32 lngValue);
    qint16 SetChEqFloatFreq(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValue);
    qint16 SetChEqFloatQ(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValue);
    qint16 SetChEqFloatGain(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValue);
    qint16 SetTAVOChEqGain(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValue);
    // Band 0..31.
    qint16 SetChEqFloatSlope(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValue);
    qint16 SetTAVOChXOverActive(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, bool blnValue);
    qint16 SetTAVOChXOverAlignment(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, qint32 lngValue);
    qint16 SetTAVOChXOverSlope(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, qint32 lngValue);
    qint16 SetTAVOChXOverCutOff(qint16 intDeviceId, qint16 intChannel, qint32 lngXOver, qint32 lngValue);

    // ---- settings blocks -------------------------------------------------------
    //
    // intChannel selects the block: 0 the R-series common block, 1 and 2 the
    // channel blocks, 3 the TAVO limiter block, 4 the TAVO equalizer block.

    // Reads block 0, 1 or 2 into objToReturn (the channel blocks into its
    // channels 1 and 2). Other selectors send nothing and return 0. A block
    // the codec refuses leaves objToReturn as it was and gives
    // UNKNOW_PARAMETER_FORMAT.
    qint16 ReadDspSettings(qint16 intIdDevice, qint16 intChannel, DSPConfig &objToReturn);
    // Asks for a block without waiting; it arrives as one of the settings
    // signals below.
    void ReadDspSettingsAsinck(qint16 intIdDevice, qint16 intChannel);
    void ReadTAVOSettingsAsinck(qint16 intIdDevice, qint16 intChannel);
    // Reads the common block and both channel blocks into a new configuration.
    qint16 ReadAllDSPSettings(qint16 intIdDevice, std::shared_ptr<DSPConfig> &objToReturn);

    // Writes the three blocks of an R-series configuration (common, channel 1,
    // channel 2) or of a TAVO channel (channel, limiters, equalizer), stopping
    // at the first block not acknowledged; the progress bar, when given,
    // counts the blocks sent.
    qint16 SetAllDspParams(qint16 intDeviceId, const DSPConfig &objToSet,
                           std::shared_ptr<IProgressBar> prbAvanzamento);
    qint16 SetAllTAVOParams(qint16 intDeviceId, const TAVOChannelSetting &objToSet,
                            std::shared_ptr<IProgressBar> prbAvanzamento);

    // ---- R-series power limiter ----------------------------------------------

    qint16 SetChPowerLimiterOn(qint16 intDeviceId, qint16 intChannel, bool blnValue);
    qint16 GetChPowerLimiterOn(qint16 intDeviceId, qint16 intChannel, bool &blnValue);
    // Limited to 10..4000.
    qint16 SetChPowerLimiterThreshold(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    qint16 GetChPowerLimiterThreshold(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue);
    // Limited to 0..32000.
    qint16 SetChPowerLimiterAttack(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    qint16 GetChPowerLimiterAttack(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue);
    // Limited to 10..32000.
    qint16 SetChPowerLimiterDecay(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    qint16 GetChPowerLimiterDecay(qint16 intDeviceId, qint16 intChannel, qint32 &lngValue);

    // ---- DSP memory cells: gain reduction, limiter readings, 32-band equalizer
    //
    // Channels are 1 and 2 here; other numbers are taken to the nearer one,
    // and where the channel is a reference the caller gets it back so.

    qint16 GetGainreduction(qint16 intIdDevice, qint16 &intChannel, double &dblGainReduction);
    qint16 GetGainreductionAsinck(qint16 intIdDevice, qint16 &intChannel);
    // Gain reduction, output power and overhead of both channels, in one
    // request answered by DspLimiterParametersArrival.
    qint16 GetAllDspLimiterParamAsinck(qint16 intIdDevice);
    // Band 1..32, gain in dB (-15..15).
    qint16 SetDspEqBandGain(qint16 intIdDevice, qint16 &intChannel, qint16 intBandNumber, double dblGainValue);
    qint16 GetDspEqBandGain(qint16 intIdDevice, qint16 intChannel, qint16 intBandNumber, double &dblGainReaded);
    qint16 GetDspEqBandsGainAsynck(qint16 intIdDevice, qint16 intChannel);
    // The 32 gains of arrDblValues[0..31]; fewer than 32 send nothing.
    qint16 SetDspEqBandsGainAsynck(qint16 intIdDevice, qint16 intChannel, const QList<double> &arrDblValues);
    qint16 SetDspEqBandsByPass(qint16 intIdDevice, qint16 intChannel, bool blnByPass);
    qint16 GetDspEqBandsByPass(qint16 intIdDevice, qint16 intChannel, bool &blnByPass);

    // ---- front panel: nickname, lock level, presets ----------------------------

    // The first 20 characters are sent.
    qint16 SetAmpNickName(qint16 intIdDevice, const QString &strNickName, bool blnDisplay);
    qint16 ReadAmpNickName(qint16 intIdDevice, QString &strNickName, bool &blnDisplay);
    // Answered by AmpNickNameArrival; always 0.
    qint16 ReadAmpNickNameAsynk(qint16 intIdDevice);
    // Answered by AmpLockLevelArrival; always 0.
    qint16 ReadAmpProtectionLevelAsync(qint16 intIdDevice);
    // An enLockLevel value and the lock code; the code is made 6 characters
    // long (zeros in front, then cut) and handed back so.
    qint16 SetAmpProtectionLevel(qint16 intIdDevice, qint16 intLevel, QString &strPasswd);
    // Slots 0..49 in the amplifier, 0..149 on the smart card: which hold a
    // preset, and the names of those that do.
    qint16 ReadPreset(qint16 intIdDevice, bool blnSmartCard, QList<bool> &arrBlnPresetStatus,
                      QStringList &arrStrPresetName);
    // A reply too short for every slot, or not made of hexadecimal digits, is
    // UNKNOW_PARAMETER_FORMAT (0 when shorter than 7 characters).
    qint16 ReadPresetStatus(qint16 intIdDevice, bool blnSmartCard, QList<bool> &arrBlnPresetStatus);
    qint16 GetPresetName(qint16 intIdDevice, bool blnSmartCard, qint16 intPresetId, QString &strPresetName);
    // The first 40 characters of the name are sent.
    qint16 SavePreset(qint16 intIdDevice, bool blnSmartCard, qint16 intPresetId, const QString &strPresetName);
    qint16 LoadPreset(qint16 intIdDevice, bool blnSmartCard, qint16 intPresetId);

    // ---- TAVO channel setters (target "04", nothing read back) -----------------
    //
    // Limiters are addressed by their TAVOLimitersType value (0..7; any other
    // selects 0).

    qint16 SetTavoChLimiterEnable(qint16 intDeviceId, qint16 intChannel, qint32 enmLimiterType, qint32 lngValue);
    qint16 SetTavoChLimiterThreshold(qint16 intDeviceId, qint16 intChannel, qint32 enmLimiterType, qint32 lngValue);
    qint16 SetTavoChLimiterFilterDetectorCutoff(qint16 intDeviceId, qint16 intChannel, qint32 enmLimiterType,
                                                qint32 lngValue);
    qint16 SetTavoChLimiterGain(qint16 intDeviceId, qint16 intChannel, qint32 enmLimiterType, qint32 lngValue);
    qint16 SetTavoChLimiterAttackTime(qint16 intDeviceId, qint16 intChannel, qint32 enmLimiterType, qint32 lngValue);
    qint16 SetTavoChLimiterDecayTime(qint16 intDeviceId, qint16 intChannel, qint32 enmLimiterType, qint32 lngValue);
    qint16 SetTavoChESaveThreshold(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    qint16 SetTavoChESaveSleepingTimes(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    qint16 SetTavoChOverCurrentProt(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    qint16 SetTavoChDSPMode(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    qint16 SetTavoChSafeMode(qint16 intDeviceId, qint16 intChannel, bool blnEnabled);
    qint16 SetTavoChSafeModeThreshold(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    qint16 SetTavoChRP(qint16 intDeviceId, qint16 intChannel, qint32 lngValue);
    qint16 SetTavoChPressModeImpControlBW(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChPressModeImpControlAddedRE(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChPressModePressControlBW(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChPressModePressControlSlope(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChPressModePressControlGain(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChSpeakerModeSoundSpeed(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChSpeakerModeRoMedium(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChSpeakerModeSpl(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChSpeakerModeRE(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChSpeakerModeSD(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChSpeakerModeReEff(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChSpeakerModeEMCms(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChSpeakerModeEMMms(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChSpeakerModeEMRms(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChSpeakerModeEMBl(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChSpeakerModeECmes(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChSpeakerModeELCes(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChSpeakerModeERe(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChPhysicalSpeakerModeSoundSpeed(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChPhysicalSpeakerModeRoMedium(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChPhysicalSpeakerModeSpl(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChPhysicalSpeakerModeRE(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChPhysicalSpeakerModeSD(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChPhysicalSpeakerModeReEff(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChPhysicalSpeakerModeEMCms(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChPhysicalSpeakerModeEMMms(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChPhysicalSpeakerModeEMRms(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChPhysicalSpeakerModeEMBl(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChPhysicalSpeakerModeECmes(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChPhysicalSpeakerModeELCes(qint16 intDeviceId, qint16 intChannel, float sngValue);
    qint16 SetTavoChPhysicalSpeakerModeERe(qint16 intDeviceId, qint16 intChannel, float sngValue);
    // intSpareNumber is sent as given (-1 leaves it out).
    qint16 SetTavoChSpareParam(qint16 intDeviceId, qint16 intChannel, qint16 intSpareNumber, float sngValue);
    // The biquad coefficients of band 0..15, sent to the DSP target "03".
    qint16 SetTAVOChEqParams(qint16 intDeviceId, qint16 intChannel, qint32 lngEqNumber, double dblValueA1,
                             double dblValueA2, double dblValueB0, double dblValueB1, double dblValueB2);

signals:
    // Each settings object is new, made for that reply; the receiver may keep it.
    void TAVODspChannelSettingsArrival(qint16 intIdDevice, qint16 intChannel,
                                       std::shared_ptr<TAVOChannelSetting> objTAVOChSettings);
    void TAVODspChannelLimiterSettingsArrival(qint16 intIdDevice, qint16 intChannel,
                                              std::shared_ptr<TAVOChannelSetting> objTAVOChSettings);
    void TAVODspChannelEqSettingsArrival(qint16 intIdDevice, qint16 intChannel,
                                         std::shared_ptr<TAVOChannelSetting> objTAVOChSettings);
    void DspChannelSettingsArrival(qint16 intIdDevice, qint16 intChannel,
                                   std::shared_ptr<DSPChannelSetting> objDspChSettings);
    void DspCommonSettingsArrival(qint16 intIdDevice, std::shared_ptr<DSPConfig> objDsp);
    void DspGainReductionArrival(qint16 intIdDevice, qint16 intChannel, double dblGainReduction);
    void DspLimiterParametersArrival(qint16 intIdDevice, double dblGainReductionCh1, double dblOutPowerCh1,
                                     double dblOverHeadCh1, double dblGainReductionCh2, double dblOutPowerCh2,
                                     double dblOverHeadCh2);
    // 32 gains (band 1 first) and the equalizer's Q.
    void DSP32BandsParametersArrival(qint16 intIdDevice, qint16 intChannel, const QList<double> &arrDblGain,
                                     double dblQ);
    void AmpNickNameArrival(qint16 intIdDevice, const QString &strAmpName, bool blnShow);
    void AmpLockLevelArrival(qint16 intIdDevice, qint16 intLevel);

private:
    friend class CDspProtocollProbe; // tests reach the senders and builders through it

    // ---- senders: up to C_NUM_RETRAY tries (one when the time-out is 0),
    // stopping at OK or CANCELLED_FROM_USER; on OK strReturn becomes the
    // reply's payload, otherwise it is what the protocol object handed back.
    qint16 InviaStringaDiProtocollo(qint16 intIdDevice, const QByteArray &strCommand, const QByteArray &strParameters,
                                    QByteArray &strReturn, bool blnControllaAck, qint32 lngTimeOut,
                                    qint16 intQueriedChannel);
    qint16 InviaStringaDiProtocolloTAVO(qint16 intIdDevice, const QByteArray &strCommand,
                                        const QByteArray &strParameters, QByteArray &strReturn, bool blnControllaAck,
                                        qint32 lngTimeOut, qint16 intQueriedChannel);
    qint16 InviaStringaDiProtocolloFront(qint16 intIdDevice, const QByteArray &strCommand,
                                         const QByteArray &strParameters, QByteArray &strReturn,
                                         bool blnControllaAck, qint32 lngTimeOut);

    // ---- builders ------------------------------------------------------------

    qint16 SetDSPParameter(qint16 intIdDevice, qint32 lngParamId, qint32 lngIndex, qint32 lngChannel,
                           qint32 lngValue);
    qint16 SetTAVOParameter(qint16 intIdDevice, qint32 lngParamId, qint32 lngIndex, qint32 lngChannel,
                            qint32 lngValue);
    qint16 SetTAVOLongParameter(qint16 intIdDevice, qint32 lngParamId, qint32 lngIndex, qint32 lngChannel,
                                qint32 lngValue);
    qint16 SetTAVOFloatParameter(qint16 intIdDevice, qint32 lngParamId, qint32 lngIndex, qint32 lngChannel,
                                 float sngValue);
    qint16 SetTAVOFloatParameters(qint16 intIdDevice, qint32 lngParamId, qint32 lngIndex, qint32 lngChannel,
                                  const QList<float> &arrSngValues);
    qint16 GetDSPParameter(qint16 intIdDevice, qint32 lngParamId, qint32 lngIndex, qint32 lngChannel,
                           QByteArray &strValue);
    static QByteArray FormatHex(qint32 lngValue, qint16 intNDigit);

    // ---- helpers -------------------------------------------------------------

    // The generic members of the parameter rows: a set (the float form sends a
    // float as given), and a read into a bool, a whole number or a double
    // (a 16-bit result that does not fit is UNKNOW_PARAMETER_FORMAT).
    qint16 SetParameter(const ParameterRow &row, qint16 intDeviceId, qint16 intChannel, qint32 lngIndex,
                        double dblValue);
    qint16 SetParameterAsFloat(const ParameterRow &row, qint16 intDeviceId, qint16 intChannel, qint32 lngIndex,
                               float sngValue);
    template <typename Out>
    qint16 GetParameter(const ParameterRow &row, qint16 intDeviceId, qint16 intChannel, qint32 lngIndex,
                        Out &value);
    friend qint16 SendParameter(CDspProtocoll &dsp, const ParameterRow &row, qint16 intDeviceId, qint16 intChannel,
                                qint32 lngIndex, double dblValue);

    // Parameter id, then index and channel unless -1.
    static QByteArray ParameterFields(qint32 lngParamId, qint32 lngIndex, qint32 lngChannel);
    qint16 Send(const QByteArray &strTarget, qint16 intIdDevice, const QByteArray &strCommand,
                const QByteArray &strParameters, QByteArray &strReturn, bool blnControllaAck, qint32 lngTimeOut,
                qint16 intQueriedChannel, qsizetype payloadFrom);
    qint16 SetTAVOValue(const char *strName, qint16 intIdDevice, const QByteArray &strParameters);
    // Reads one parameter and, on OK, the number its payload holds (a payload
    // of up to four digits a 16-bit two's-complement number). A payload that
    // is not a hexadecimal number is logged under strName and gives
    // UNKNOW_PARAMETER_FORMAT.
    // An acknowledgement alone is a result with no number.
    qint16 ReadNumber(const char *strName, qint16 intIdDevice, qint32 lngParamId, qint32 lngIndex,
                      qint32 lngChannel, std::optional<qint32> &lngNumber);
    qint16 ReadPayload(const char *strName, const QByteArray &strPayload, qint16 intResult,
                       std::optional<qint32> &lngNumber);
    void LogError(const char *strName, const QString &strDescription) const;
    // A name for the amplifier as its bytes. A character the amplifier cannot
    // hold is never sent as '?': false, logged under strName, and intResult
    // UNKNOW_PARAMETER_FORMAT, so that nothing goes out.
    bool amplifierText(const char *strName, const QString &strText, QByteArray &bytes, qint16 &intResult) const;
    // Runs body(result) as one call of this object and traps its errors:
    // logged under strName, and the result is what body had set by then (0
    // before any exchange). When a handler destroyed this object during a
    // wait, the outermost call of it on the stack returns CANCELLED_FROM_USER.
    template <typename Body>
    qint16 Trap(const char *strName, Body &&body);
    void LogDebug(const QString &strText) const;

    // Conversions of the values sent (rounding half to even). A value that does
    // not fit (beyond a Long, or a float, or not a number) throws CommonError
    // (Overflow): nothing is sent.
    static qint32 RoundToLong(double dblValue);
    static float ToSingle(double dblValue);
    Tools &tools();

    // ---- settings blocks ------------------------------------------------------

    // Block code of a selector for the synchronous reads, or empty.
    static QByteArray BlockCode(qint16 intChannel);
    // Sends one block read and judges its data: a block when it is two
    // characters or more (blnBlock), else the acknowledgement's code for one
    // character, NACK for none.
    qint16 ReadBlock(qint16 intIdDevice, const QByteArray &strCode, QByteArray &strData, bool &blnBlock);
    // Writes the three blocks through the sender of the target.
    qint16 WriteBlocks(const char *strName, qint16 intDeviceId, bool blnTavo, const QByteArray (&arrBlocks)[3],
                       const std::shared_ptr<IProgressBar> &prbAvanzamento);
    // The block wrappers: false (and logged) when the codec refuses the block.
    bool ParseGlobalParameters(const QByteArray &strBlock, DSPConfig &objToReturn);
    bool ParseChannelParameters(const QByteArray &strBlock, DSPChannelSetting &objToReturn);
    bool ParseTAVOChannelParameters(const QByteArray &strBlock, TAVOChannelSetting &objToReturn);
    bool ParseTAVOChannelLimParameters(const QByteArray &strBlock, TAVOLimiters &objToReturn);
    bool ParseTAVOChannelEqParameters(const QByteArray &strBlock, DspSettings &objToReturn);
    bool DumpTavoBlock(const char *strName, const QByteArray &strBlock, const QString &strFileName);
    void ParseBlockReply(qint16 intIdDevice, qint16 intChannel, const QByteArray &strPrefix, const QByteArray &strData);
    void ParseMemoryReply(qint16 intIdDevice, const QByteArray &strData);
    void ParseFrontReply(qint16 intIdDevice, const QByteArray &strData);

    // ---- memory cells -----------------------------------------------------------

    // The two-byte command of a cell (address limited to 0..1023 first, and
    // handed back so).
    static QByteArray GetDspCommand(qint16 &intAddress, bool blnWrite);
    static qint16 GetAddressFromCommand(const QByteArray &strCommand, bool &blnWrite);
    // Cell value of a 32-band gain in dB, and back.
    qint32 GainToCell(double dblGain);
    double CellToGain(qint32 lngCell);
    static qint16 MemoryChannel(qint16 intChannel);
    qint16 SendMemory(qint16 intIdDevice, const QByteArray &strParameters, QByteArray &strData, qint32 lngTimeOut);

    // ---- front panel -----------------------------------------------------------

    // Fills the flags from a preset status reply; false when the reply runs
    // out or holds something other than hexadecimal digits.
    bool ExtractPresetStatusFromString(const QByteArray &strData, QList<bool> &arrBlnPresetStatus);
    qint16 SendFront(qint16 intIdDevice, const QByteArray &strCommand, const QByteArray &strParameters,
                     QByteArray &strData, bool blnControllaAck, qint32 lngTimeOut);

private slots:
    // Every 'x' reply to a request sent without acknowledgement check: the
    // settings blocks, memory cells and front-panel data become the signals
    // above. Never sends.
    void m_objProtocoll_DSPStatusArrival(qint16 intIdDevice, qint16 intChannel, const QByteArray &strReturn);

private:
    QPointer<clsProtocol> m_objProtocoll;
    std::unique_ptr<Tools> m_tools;
    Lifetime m_life;
};

template <typename Body>
qint16 CDspProtocoll::Trap(const char *strName, Body &&body)
{
    return m_life.guard(ProtocolConst::CANCELLED_FROM_USER, [&](WaitScope &) {
        qint16 result = 0;
        try {
            body(result);
        } catch (const std::exception &e) {
            LogError(strName, QString::fromLocal8Bit(e.what()));
        }
        return result;
    });
}

template <typename Out>
qint16 CDspProtocoll::GetParameter(const ParameterRow &row, qint16 intDeviceId, qint16 intChannel, qint32 lngIndex,
                                   Out &value)
{
    return Trap(row.name, [&](qint16 &result) {
        std::optional<qint32> number;
        result = ReadNumber(row.name, intDeviceId, row.id, ParameterTable::Index(row, lngIndex), intChannel, number);
        if (result != ProtocolConst::OK || !number)
            return;
        const double read = ParameterTable::FromNumber(row, *number);
        if constexpr (std::is_same_v<Out, bool>) {
            value = read != 0;
        } else if constexpr (std::is_same_v<Out, qint16>) {
            if (read < -32768 || read > 32767) {
                LogError(row.name, QString::fromLatin1(CommonError::descriptionOf(CommonError::Kind::Overflow)));
                result = ProtocolConst::UNKNOW_PARAMETER_FORMAT;
                return;
            }
            value = static_cast<qint16>(read);
        } else {
            value = static_cast<Out>(read);
        }
    });
}
