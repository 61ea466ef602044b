#pragma once
// The service and diagnostic panel of one R-series amplifier (one pair of
// channels). Besides what the V/W panel shows it has a second power-bus
// readout, the mains voltage and current, the hub voltage, the IGBT, Boost and
// V Aux lamps and the load impedances.
//
// The interface, in order: CancellaTesto, AggiugiTesto, chkTest, ClearMains,
// ClearTest, Connected, Protection (base); IGBT, Boost, Vaux (here); Signal,
// IdDevice, VPPower, VPAux, Clock, Ready, VNPower, VNAux, PowerOn, MainPresence,
// Volume, VolumeSlider, VolumeSliderButtonDown, Temperature, TimerVirtualTemp12,
// DisegnaAssi (base); DisegnaFormaDOnda (here); Mute (base); MainsV, MainsI,
// Z1, Z2, Z1Osc, Z2Osc, Vext (here); ReadOnly (base). The fourteen events are
// the base's signals.
#include <OleColor.h>
#include <TechAssistantBase.h>

#include <span>

class VexaControlAssistant_R : public TechAssistantBase
{
    Q_OBJECT
public:
    explicit VexaControlAssistant_R(QWidget *parent = nullptr);
    ~VexaControlAssistant_R() override;

    void setIGBT(bool value);
    void setBoost(bool value);
    void setVaux(bool value);

    // Draws one trace of a channel 1 or 2 in a colour with a gain around the
    // mid level, over a cleared scale (blnClear) or over what is shown. False,
    // with nothing drawn, for another channel; false for an empty array (after
    // drawing the scale when clearing).
    bool DisegnaFormaDOnda(qint16 intNumCanale, std::span<const qint16> arrSamples, double dblGain,
                           widgets::OleColor lngColor, bool blnClear);

    void setMainsV(qint16 value);
    void setMainsI(qint16 value);
    void setZ1(const QString &text);
    void setZ2(const QString &text);
    void setZ1Osc(const QString &text);
    void setZ2Osc(const QString &text);
    // Hub voltage to the nearest volt (halves to even). A value that is not a
    // finite number is refused: false, nothing changes.
    bool setVext(double value);

protected:
    DigitRow *powerRow(qint16 index, bool positive) const override;

private:
    DigitRow *m_power2P = nullptr, *m_power2N = nullptr;
    DigitRow *m_mainsV = nullptr, *m_mainsI = nullptr, *m_vHub = nullptr;
    QLabel *m_vHubSign = nullptr;
    ShapeLamp *m_igbt = nullptr, *m_boost = nullptr, *m_vaux = nullptr;
    QLabel *m_z1 = nullptr, *m_z2 = nullptr, *m_z1Osc = nullptr, *m_z2Osc = nullptr;
};
