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
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <exception>
#include <memory>

class clsProtocol;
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
    qint16 ReadNumber(const char *strName, qint16 intIdDevice, qint32 lngParamId, qint32 lngIndex,
                      qint32 lngChannel, qint32 &lngNumber);
    qint16 ReadPayload(const char *strName, const QByteArray &strPayload, qint16 intResult, qint32 &lngNumber);
    void LogError(const char *strName, const QString &strDescription) const;
    // Runs body(result) and traps its errors: logged under strName, and the
    // result is what body had set by then (0 before any exchange).
    template <typename Body>
    qint16 Trap(const char *strName, Body &&body);
    void LogDebug(const QString &strText) const;

    // Conversions of the values sent and read. Limits take a value below the
    // range to its low end and above it to its high end; rounding is half to
    // even. A value that does not fit (beyond a Long, or a float, or not a
    // number) throws CommonError (Overflow): nothing is sent.
    static double Limit(double dblValue, double dblMin, double dblMax);
    static qint32 RoundToLong(double dblValue);
    static float ToSingle(double dblValue);
    Tools &tools();

private slots:
    // Every 'x' reply to a request sent without acknowledgement check; its
    // decoding into settings events belongs to the settings reads.
    void m_objProtocoll_DSPStatusArrival(qint16 intIdDevice, qint16 intChannel, const QByteArray &strReturn);

private:
    QPointer<clsProtocol> m_objProtocoll;
    std::unique_ptr<Tools> m_tools;
};

template <typename Body>
qint16 CDspProtocoll::Trap(const char *strName, Body &&body)
{
    qint16 result = 0;
    try {
        body(result);
    } catch (const std::exception &e) {
        LogError(strName, QString::fromLocal8Bit(e.what()));
    }
    return result;
}
