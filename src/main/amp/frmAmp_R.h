/*
 * Declares a window that keeps almost no state of its own: apart from the DSP configuration,
 * values written through the interface go into the hosted control and are read back from there.
 * Getter and setter share one name and differ in their parameters, so AmpInterf_Volume(0) reads
 * and AmpInterf_Volume(0, 5) writes. The constructor takes no device; the id arrives later through
 * AmpInterf_IdDevice, and events use whatever id is set when they occur.
 */
#pragma once
// The window of one R-series amplifier: the R monitor control fills it; the
// window forwards the amplifier-window interface to the control (channels 0
// and 1, pair 0) and turns the control's events into commands of the network
// control and calls of the main window's procedures.
#include "AmpWindow.h"

// A forward declaration is enough here because the header only holds a pointer; code that uses the
// control's members has to include Amp_R.h.
class Amp_R;

class frmAmp_R : public AmpWindow
{
    Q_OBJECT
public:
    frmAmp_R();

    // The hosted control; the R assistant window sets its mute and volume.
    Amp_R *Amplifiermonitor1 = nullptr;

    // A fixed 0: the number given to the setter goes to the control and is not read back through
    // the interface.
    qint16 AmpInterf_NumCanali() const override { return 0; }
    void AmpInterf_NumCanali(qint16 v) override;
    qint16 AmpInterf_IdDevice() const override;
    void AmpInterf_IdDevice(qint16 v) override;
    QString AmpInterf_AmpName() const override;
    void AmpInterf_AmpName(const QString &v) override;
    QString AmpInterf_AmpModel() const override;
    void AmpInterf_AmpModel(const QString &v) override;
    // The model crosses the interface as a plain number and is cast to and from Device_Model at
    // the control.
    qint32 AmpInterf_RModel() const override;
    void AmpInterf_RModel(qint32 v) override;
    QString AmpInterf_Group() const override;
    void AmpInterf_Group(const QString &v) override;
    void AmpInterf_Solo(bool v) override;
    void AmpInterf_SetTemperatures(qint32 first, const QVector<qint32> &ticks, const QVector<quint8> &t12,
                                   const QVector<quint8> &t34, const QVector<quint8> &t56, qint16 next) override;
    // Temperature, ready and bridged count by channel pair, whereas volume, mute, protection and
    // signal count by channel. Pair 0 covers channels 0 and 1.
    qint16 AmpInterf_ChannelTemp(qint16 pair) const override;
    void AmpInterf_ChannelTemp(qint16 pair, qint16 v) override;
    bool AmpInterf_PowerOn() const override;
    void AmpInterf_PowerOn(bool v) override;
    qint16 AmpInterf_Volume(qint16 ch) const override;
    void AmpInterf_Volume(qint16 ch, qint16 v) override;
    bool AmpInterf_Mute(qint16 ch) const override;
    void AmpInterf_Mute(qint16 ch, bool v) override;
    bool AmpInterf_Protection(qint16 ch) const override;
    void AmpInterf_Protection(qint16 ch, bool v) override;
    void AmpInterf_Ready(qint16 pair, bool v) override;
    void AmpInterf_Bridged(qint16 pair, bool v) override;
    bool AmpInterf_Signal(qint16 ch) const override;
    void AmpInterf_Signal(qint16 ch, bool v) override;
    void AmpInterf_ClearList() override;
    qint16 AmpInterf_LevmonGroup1(qint16 ch) const override;
    void AmpInterf_LevmonGroup1(qint16 ch, qint16 v) override;
    qint16 AmpInterf_LevmonGroup2(qint16 ch) const override;
    void AmpInterf_LevmonGroup2(qint16 ch, qint16 v) override;
    void AmpInterf_addEvent(const QString &name, const QString &data, qint32 type) override;
    void AmpInterf_Mains(bool v) override;
    void AmpInterf_RemoteCtrl(bool v) override;
    qint16 AmpInterf_InputGain(qint16 ch) const override;
    void AmpInterf_InputGain(qint16 ch, qint16 v) override;
    qint16 AmpInterf_MaxOutputVoltage(qint16 ch) const override;
    void AmpInterf_MaxOutputVoltage(qint16 ch, qint16 v) override;
    qint16 AmpInterf_MaxMainsCurrent() const override;
    void AmpInterf_MaxMainsCurrent(qint16 v) override;
    bool AmpInterf_ClipLimiter(qint16 ch) const override;
    void AmpInterf_ClipLimiter(qint16 ch, bool v) override;
    bool AmpInterf_Gate(qint16 ch) const override;
    void AmpInterf_Gate(qint16 ch, bool v) override;
    double AmpInterf_Zout(qint16 ch) const override;
    void AmpInterf_Zout(qint16 ch, double v) override;
    // The reference is read and written: the window shares ownership of the object and hands the
    // same object back.
    void AmpInterf_SetDspSettings(std::shared_ptr<DSPConfig> &obj) override;
    qint32 AmpInterf_InputSelection() const override;
    void AmpInterf_InputSelection(qint32 v) override;
    bool AmpInterf_DspEnabled() const override;
    void AmpInterf_DspEnabled(bool v) override;
    qint16 AmpInterf_IdleTime() const override;
    void AmpInterf_IdleTime(qint16 v) override;
    void AmpInterf_SetActivePresetName(const QString &v) override;
    void AmpInterf_ChLink(qint16 link, bool v) override;
    void AmpInterf_SetCaption(const QString &v) override;
    void AmpInterf_SetNickVisible(bool v) override;
    void AmpInterf_SetAmpLockLevel(qint16 v) override;
    void AmpInterf_Safe(bool v) override;

protected:
    bool monitorShowsLevels() const override;
    bool monitorAutoClose() const override;
    void closing(qint16 device) override;

private:
    // Meant to be called once, from the constructor. A second call would connect every event
    // again, and one click would then send its command twice.
    void connectEvents();
    // Runs a command on the network control when there is one, then restarts
    // the deferred copy (when the window is still there).
    template <typename F>
    void command(F &&send, bool restart = true);

    // Empty until the first AmpInterf_SetDspSettings. It shares ownership of the configuration
    // that the control reads through a bare pointer, so it must not be reset while the control
    // still uses that pointer.
    std::shared_ptr<DSPConfig> m_dspSettings;
};
