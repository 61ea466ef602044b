#pragma once
// The modal dialog that edits the pressure model of a TAVO amplifier channel:
// the impedance control (bandwidth, added resistance) and the pressure control
// (bandwidth, slope, feedback gain). Values outside a box's range are brought
// to the nearest limit (the box turns red) and sent; a box that holds no
// number blocks Apply. Apply asks the channel into safe mode, sends the five
// values and shows them in the open TAVO window; Ok applies and closes.
//
// The program has one instance (instance()); closing hides it and keeps its
// values for the next opening.
#include "TavoDialog.h"

class QComboBox;
class QLineEdit;
class TAVOChannelSetting;

class frmPressureMode : public tavoeditors::TavoDialog
{
    Q_OBJECT
public:
    static frmPressureMode *instance() { return tavoeditors::oneInstance<frmPressureMode>(); }
    // Use instance(): the program has one.
    frmPressureMode();


    void SetParameters(const TAVOChannelSetting &setting);

    float IcBandwidth() const { return m_icBandwidth; }
    float IcAddedRe() const { return m_icAddedRe; }
    float PcBandwidth() const { return m_pcBandwidth; }
    float PcSlope() const { return m_pcSlope; }
    float PcGain() const { return m_pcGain; }

    void cmdApply_Click();
    void cmdConferma_Click();
    void cmdAnnulla_Click();

protected:
    void onLoad() override;

private:
    // The Enter and leave handling of a range-checked box.
    void checkBox(QLineEdit *box);

    struct Field
    {
        QLineEdit *box;
        double max, min;
    };
    QList<Field> m_fields; // added Re, impedance bandwidth, pressure bandwidth, gain
    QLineEdit *m_txtICBandwidth = nullptr, *m_txtICAddedRE = nullptr, *m_txtPCBandwidth = nullptr,
              *m_txtPCGain = nullptr;
    QComboBox *m_cmbPCSlope = nullptr;
    float m_icBandwidth = 0, m_icAddedRe = 0, m_pcBandwidth = 0, m_pcSlope = 0, m_pcGain = 0;
};
