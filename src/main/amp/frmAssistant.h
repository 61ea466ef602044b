#pragma once
// The technical assistant window of a V/W amplifier: the V/W service panel
// polled every 200 ms, its commands carried out on the amplifier and mirrored
// into the open V/W amplifier window, the memory read into its log. For more
// than two channels the panel's channel pairs are the amplifier's swapped
// (panel channel 1 is amplifier channel 3).
#include "AssistantWindow.h"

class VexaControlAssistant;

class frmAssistant : public AssistantWindow
{
    Q_OBJECT
public:
    frmAssistant();

    VexaControlAssistant *VexaControlAssistant1 = nullptr;

    bool isVwFamily() const override { return true; }
    void SamplesArrival(qint16 intIdDevice, QList<qint16> samples) override;
    QString Evento2Str(qint16 intIdDevice, const QString &strEvento) const;

    // The amplifier channel of a panel channel 1..4 (0: none).
    static qint16 amplifierChannel(qint16 panelChannel, qint16 channels);
    // The capture as it is drawn: the first 50 samples dropped, then cut or
    // filled to the length of the waveform type (type 2 also rescaled).
    static QList<qint16> trimSamples(QList<qint16> samples, qint16 waveType);

protected:
    AssistantWindow *otherSeriesWindow(const Amplifiers &r) override;
    void ShowTestResults(const Amplifiers &r) override;
    void ClearReadings() override;
    void pushReadings(const Amplifiers &r) override;
    void stopVirtualTemperature() override;
    bool generalInformationLines(qint16 id, QStringList &lines) override;
    QString eventText(const QString &record) const override { return Evento2Str(0, record); }
    bool followsPower(const QWidget *window) const override;

private:
    void mute(qint16 channel);
    void volumeChange(qint16 channel, qint16 volume);
    void setTemp(qint16 channel, qint16 value);
    void waveForm(qint16 channel, qint16 type, qint16 posNeg);

    qint16 m_intWaveChannel = 0;
    qint16 m_intWaveType = 0;
    bool m_blnWaveBusy = false;
};
