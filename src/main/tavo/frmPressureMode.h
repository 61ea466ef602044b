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
#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class TAVOChannelSetting;
class ctlStatusButton;

class frmPressureMode : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(qint16 AmplifierId READ AmplifierId WRITE setAmplifierId)
    Q_PROPERTY(qint16 Channel READ Channel WRITE setChannel)
public:
    static frmPressureMode *instance();
    ~frmPressureMode() override;

    bool Confirmed() const { return m_confirmed; }
    void setConfirmed(bool v) { m_confirmed = v; }
    qint16 AmplifierId() const { return m_amplifierId; }
    void setAmplifierId(qint16 v) { m_amplifierId = v; }
    qint16 Channel() const { return m_channel; }
    void setChannel(qint16 v) { m_channel = v; }

    void SetParameters(const TAVOChannelSetting &setting);

    float IcBandwidth() const { return m_icBandwidth; }
    float IcAddedRe() const { return m_icAddedRe; }
    float PcBandwidth() const { return m_pcBandwidth; }
    float PcSlope() const { return m_pcSlope; }
    float PcGain() const { return m_pcGain; }

    Q_INVOKABLE void ShowTavoSafeMode(bool value);

    void cmdApply_Click();
    void cmdConferma_Click();
    void cmdAnnulla_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    frmPressureMode();
    void build();
    void load();
    void unload();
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
    ctlStatusButton *m_btSafe = nullptr;
    QLabel *m_lblError = nullptr;
    qint16 m_amplifierId = 0;
    qint16 m_channel = 0;
    bool m_confirmed = false;
    bool m_loaded = false;
    float m_icBandwidth = 0, m_icAddedRe = 0, m_pcBandwidth = 0, m_pcSlope = 0, m_pcGain = 0;
};
