#pragma once
// The technical assistant window of an R-series amplifier: the R service
// panel polled every 200 ms, its commands carried out on the amplifier and
// mirrored into the amplifier's window, the memory read into its log, and the
// oscilloscope page's load-impedance measurement: a voltage and then a
// current capture of a channel, each taken coarse first and again fine when
// the signal is too small, drawn on the panel and compared.
#include "AssistantWindow.h"

#include <optional>

class VexaControlAssistant_R;

class frmAssistant_R : public AssistantWindow
{
    Q_OBJECT
public:
    frmAssistant_R();

    VexaControlAssistant_R *VexaControlAssistant1 = nullptr;

    bool isVwFamily() const override { return false; }
    void VoltCurrSamplesArrival(qint16 intIdDevice, QList<qint16> samples) override;
    QString EventoR2Str(qint16 intIdDevice, const QString &strEvento) const;

    // The measurement's steps, each on a capture of bytes 0..255.
    static bool IsEnough(const QList<qint16> &samples);
    static void DeTrend(QList<qint16> &samples);
    static QList<qint16> SelectDisplayWindow(qint16 n, const QList<qint16> &samples, bool fine);
    static void UnfoldFineSamples(QList<qint16> &samples);
    static void ExpandCoarseSamples(QList<qint16> &samples);
    // The load impedance in ohms; no value when the captures give none (too
    // short to measure, or a voltage capture shorter than the current one).
    static std::optional<double> ComputeLoadImpedance(const QList<qint16> &voltage, const QList<qint16> &current);
    // The load text of a measurement and of a poll value.
    static QString measuredImpedanceText(const std::optional<double> &z);
    static QString polledImpedanceText(double z);

protected:
    AssistantWindow *otherSeriesWindow(const Amplifiers &r) override;
    void ShowTestResults(const Amplifiers &r) override;
    void ClearReadings() override;
    void pushReadings(const Amplifiers &r) override;
    void stopVirtualTemperature() override;
    bool generalInformationLines(qint16 id, QStringList &lines) override;
    QString eventText(const QString &record) const override { return EventoR2Str(0, record); }
    bool followsPower(const QWidget *window) const override;

private:
    void mute(qint16 channel);
    void volumeChange(qint16 channel, qint16 value);
    void waveForm(qint16 channel, qint16 type, qint16 posNeg);
    void requestCapture(bool coarse);

    qint16 m_intWaveChannel = 0;
    qint16 m_intWaveType = 0;
    qint16 m_intWaveFreq = 0;
    qint16 m_intWavePosNeg = 0;
    qint16 m_intWaveVoltCurrent = 0;
    bool m_blnWaveFine = false;
    bool m_blnWaveBusy = false;
    QList<qint16> m_arrWaveVoltage;
    QList<qint16> m_arrWaveCurrent;
};
