#pragma once
// The amplifier window of a TAVO amplifier. It always shows channel 1: the
// live state (safe mode and mute buttons, state lights, nine level meters with
// read-outs, limiter lights and gain reductions), the channel settings as the
// network control stores them (delay, gains, polarity, processing mode, the
// loudspeaker and pressure model summaries) and the last preset's name.
//
// The main window drives it from outside through the amplifier-window members
// (AmpInterf_...), updateTAVOParams and ShowTavoSafeMode, and finds it by its
// name and the Qt properties AmplifierId and Channel. The operator's changes go
// out through the network control after the channel was asked into safe mode.
#include "amp/AmpInterf.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class PicToggle;
class QLabel;
class QLineEdit;
class QRadioButton;
class QFrame;
class TAVOChannelSetting;
class ctlHoldValue;
class ctlStatusButton;
class vexalevmon;

namespace tavoeditors {
class ClickPicture;
}

class frmAmpTAVO : public QWidget, public AmpInterf
{
    Q_OBJECT
    Q_PROPERTY(qint16 AmplifierId READ AmplifierId WRITE setAmplifierId)
    Q_PROPERTY(qint16 Channel READ Channel WRITE setChannel)
public:
    explicit frmAmpTAVO(QWidget *owner = nullptr);
    ~frmAmpTAVO() override;

    qint16 AmplifierId() const { return m_amplifierId; }
    void setAmplifierId(qint16 v) { m_amplifierId = v; }
    qint16 Channel() const { return m_channel; }
    void setChannel(qint16 v) { m_channel = v; }

    Q_INVOKABLE void ShowTavoSafeMode(bool value);
    Q_INVOKABLE void UpdateLoudSpeakerParameters(double dblRe, double dblSd, double dblQes, double dblQms, double dblVas,
                                                 double dblQts, double dblFs);
    Q_INVOKABLE void UpdatePressureMode(double dblAddedRe, double dblIcBandWidth, double dblPcBandWidth, double dblPcGain,
                                        double dblPcSlope);
    void updateTAVOParams(const TAVOChannelSetting &setting);

    // ---- amplifier-window members (channel indexes from 0) ----
    qint16 AmpInterf_IdDevice() const override { return m_amplifierId; }
    void AmpInterf_IdDevice(qint16 intIdDevice) override { m_amplifierId = intIdDevice; }
    QString AmpInterf_AmpName() const override { return {}; }
    void AmpInterf_AmpName(const QString &name) override { setWindowTitle(name); }
    void AmpInterf_SetCaption(const QString &text) override { setWindowTitle(text); }
    void AmpInterf_ESaveStatus(bool value) override;
    float AmpInterf_ExtGain() const override;
    void AmpInterf_ExtGain(float value) override;
    bool AmpInterf_SafeMode() const override;
    void AmpInterf_SafeMode(bool value) override { ShowTavoSafeMode(value); }
    bool AmpInterf_Mute(qint16 index) const override;
    void AmpInterf_Mute(qint16 index, bool value) override;
    void AmpInterf_Protection(qint16 index, bool value) override;
    void AmpInterf_Ready(qint16 index, bool value) override;
    void AmpInterf_Signal(qint16 index, bool value) override;
    void AmpInterf_ChannelTemp(qint16 index, qint16 value) override;
    // Whether the amplifier is on and answering: only then is there a
    // temperature to show.
    bool AmpInterf_PowerOn() const override { return m_poweredOn; }
    void AmpInterf_PowerOn(bool value) override { m_poweredOn = value; }
    bool AmpInterf_RemoteCtrl() const override { return m_answering; }
    void AmpInterf_RemoteCtrl(bool value) override { m_answering = value; }
    void AmpInterf_LevmonGroup1(qint16 index, qint16 value) override;
    void AmpInterf_LevmonGroup2(qint16 index, qint16 value) override;
    void AmpInterf_SetLimiterState(qint16 intClipLimiter, qint16 intPowerLimiter, qint16 intCurrentClamp,
                                   qint16 intCurrentLimiter, qint16 intThermalLimiter, qint16 intExcursionLimiter) override;

    // ---- the operator's commands ----
    void btMute_Click();
    void btSafe_Click();
    void delayUsEnter();
    void delayMmEnter();
    void delayInchEnter();
    void StepDelay(QLineEdit *box, bool up);
    void intGainEnter();
    void optDspCh1Polarity_Click(int index);
    void optMode_Click(int index);
    void cmdAdvanced_Click();
    void imgDspCh1Eq1_Click();
    void imgLoudSpeaker_Click();
    void imgPressureMode_Click();
    void cmdLoadPreset_Click();
    void cmdSave_Click();

    // Lights round(20 x min(value, full scale) / full scale) of the meter's 21 segments.
    static void SetMeterLevel(vexalevmon *meter, double value, double fullScale);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void buildMeters();
    void buildSettings();
    void load();
    void ShowModePicture();
    void SnapDelayToSamples();
    void SetDelayTabStops(bool on);
    void setGainSum(double sum);
    int chosenMode() const;

    struct Meter
    {
        vexalevmon *meter = nullptr;
        ctlHoldValue *readout = nullptr;
        PicToggle *lamp = nullptr;
        QLabel *reduction = nullptr;
    };
    enum Column { Input, Pressure, Output, PkCurrent, AvgCurrent, PkPower, AvgPower, Excursion, Temp, Columns };
    std::array<Meter, Columns> m_meters;

    ctlStatusButton *m_btSafe = nullptr, *m_btMute = nullptr;
    PicToggle *m_ledReady = nullptr, *m_ledProtect = nullptr, *m_ledTemp = nullptr, *m_ledESave = nullptr,
              *m_ledSignal = nullptr, *m_ledLimit = nullptr;
    QLineEdit *m_txtUs = nullptr, *m_txtMm = nullptr, *m_txtInch = nullptr, *m_txtIntGain = nullptr,
              *m_txtExtGain = nullptr, *m_txtSelectedPreset = nullptr;
    QLabel *m_lblDspGainCh1 = nullptr;
    std::array<QRadioButton *, 2> m_optPolarity{}, m_optMode{};
    std::array<QFrame *, 2> m_linePolarity{};
    QWidget *m_picSpeakerModel = nullptr, *m_picPressureModel = nullptr;
    QLabel *m_lblRE = nullptr, *m_lblSd = nullptr, *m_lblQes = nullptr, *m_lblQms = nullptr, *m_lblQts = nullptr,
           *m_lblFs = nullptr, *m_lblVAS = nullptr;
    QLabel *m_lblICAddedRE = nullptr, *m_lblICBandwidth = nullptr, *m_lblPCGain = nullptr, *m_lblPCSlope = nullptr,
           *m_lblPCBandwidth = nullptr;
    tavoeditors::ClickPicture *m_imgLoudSpeaker = nullptr, *m_imgPressureMode = nullptr, *m_imgDspCh1Eq1 = nullptr;
    QWidget *m_cmdAdvanced = nullptr;

    qint16 m_amplifierId = 0;
    qint16 m_channel = 0;
    bool m_poweredOn = true;
    bool m_answering = true;
    bool m_blnUpdating = false;
    bool m_loaded = false;
    int m_mode = 0; // the mode option chosen before a click
};
